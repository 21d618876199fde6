// The field menu's top level, bank 0x34 (0x341125, 0x34133A, 0x34198B): opening it from the field
// (Start, or a Y key with a category), the category list with the host's Options and Load rows,
// the handlers its categories reach by offset, and the palette fade played before the menu's
// transitions.

#include <algorithm>
#include <array>

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kOpenKeys = 0xD6FE;
constexpr std::uint16_t kDirectCategory = 0xD700;
constexpr std::uint16_t kCategoryHandlers = 0x1A63;  // CS: categories 1-7
constexpr std::uint16_t kDirectHandlers = 0x14AF;    // CS: categories 1-9 opened directly
constexpr std::uint16_t kCategoryPositions = 0x1A71;
constexpr std::uint16_t kRunLoadTab = 0x7747;
constexpr std::uint16_t kGameState = 0xD000;
constexpr std::size_t kGameStateBytes = 0x439;
constexpr std::uint16_t kPressedKeys = 0xC806;

constexpr std::uint16_t kKeyStart = 0x02;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeysClose = 0x0A;  // Start or B
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeysUpDown = 0x50;
constexpr std::uint8_t kSaveCategory = 7;
constexpr std::uint8_t kNoCategory = 9;

constexpr hooks::Args kNone{0, 0, 0};
constexpr hooks::Args kFrame{1, 0, 0};
constexpr hooks::Args kTabOpens{0, 2, 0};

bool in_bank(const Machine& m) {
  return m.regs->cs == kBank34Segment;
}

// One general DMA copy within segment 0 as the menu loads it.
void dma_copy(Machine& m, std::uint16_t source, std::uint16_t destination, std::uint16_t length) {
  const auto word = [&](std::uint8_t port, std::uint16_t value) {
    m.regs->ax = value;
    m.out8(port, static_cast<std::uint8_t>(value));
    m.out8(static_cast<std::uint8_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  };
  word(0x40, source);
  word(0x42, 0);
  word(0x44, destination);
  word(0x46, length);
  menu_port(m, 0x48, 0x80);
}

// Screen 0's map (0x1000) copied to 0x2000 so that the part the scroll shows starts at the map's
// origin: 16 rows of 16 blocks of 2 x 2 cells, wrapping within a row and within the map.
void relay_first_screen(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t es = m.regs->es;
  const std::uint8_t x = m.in8(0x10);
  const std::uint8_t y = m.in8(0x11);
  m.regs->ds = 0x0100;
  m.regs->es = 0x0200;
  m.regs->di = 0;
  m.regs->bx = static_cast<std::uint16_t>(128 * ((y >> 4) & 15) +
                                          4 * ((static_cast<std::uint8_t>(x - 8) >> 4) & 15));
  for (int row = 0; row < 16; ++row) {
    const std::uint16_t row_start = m.regs->bx;
    for (int block = 0; block < 16; ++block) {
      for (const std::uint16_t at : {0x00, 0x02, 0x40, 0x42}) {
        m.wr16(m.regs->es, static_cast<std::uint16_t>(m.regs->di + at),
               m.rd16(m.regs->ds, static_cast<std::uint16_t>(m.regs->bx + at)));
      }
      m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
      m.regs->bx = static_cast<std::uint16_t>((m.regs->bx + 4) & ~0x40);
    }
    m.regs->di = static_cast<std::uint16_t>((m.regs->di + 0x7F) & ~0x7F);
    m.regs->bx = static_cast<std::uint16_t>((row_start + 0x80) & ~0x800);
  }
  m.regs->ds = ds;
  m.regs->es = es;
}

void clear_screen_map(Machine& m, std::uint16_t map) {
  m.regs->ax = map;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
}

// The category a Y key opens: Y4 down to Y1, the first pressed whose byte names a category.
// tamrok: a byte above 9 (possible in an edited save) opens nothing, as 0 and 9 do; the
// cartridge would jump through its nine-entry table with it.
std::uint8_t y_key_category(Machine& m, std::uint16_t keys) {
  for (int bit = 11; bit >= 8; --bit) {
    if ((keys >> bit & 1) == 0) continue;
    const std::uint8_t category =
        m.rd8(m.regs->ds, static_cast<std::uint16_t>(kPartyOrder + bit - 8));
    if (category != 0 && category < kNoCategory) return category;
  }
  return 0;
}

void run_direct_category(Machine& m, std::uint8_t category) {
  m.wr8(m.regs->ds, kMenuCategory, category);
  m.regs->ax = static_cast<std::uint16_t>(2 * (category - 1));
  m.regs->bx = m.regs->ax;
  m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kDirectHandlers + m.regs->bx));
  tab_call(m, m.regs->si);
}

// The rows of the category list: the game's categories 1-5 (and 6 when the host lets its
// configuration row show), the host's Options row, save, and the host's Load row.
struct Layout {
  std::uint8_t native_rows;  // 5 or 6
  std::uint8_t extra;        // 0-2: none, Options, Options and Load
  std::uint8_t options_row() const { return native_rows; }
  std::uint8_t save_row() const { return static_cast<std::uint8_t>(native_rows + (extra >= 1)); }
  std::uint8_t load_row() const { return static_cast<std::uint8_t>(native_rows + 2); }
  std::uint8_t last_row() const { return static_cast<std::uint8_t>(native_rows + extra); }
};

Layout category_layout(Machine& m) {
  const bool config_row = hooks::should(hooks::VB::party_menu_extra_category, m, true, kNone);
  const int extra = hooks::filter(hooks::Value::party_menu_extra_entries, m, 0, kNone);
  return Layout{static_cast<std::uint8_t>(config_row ? 6 : 5),
                static_cast<std::uint8_t>(std::clamp(extra, 0, 2))};
}

// The game's cursor sprite stands on the native rows only: on a host row it stays on the last
// native position (the host draws its own rows and cursor).
void draw_category_cursor(Machine& m, const Layout& layout) {
  m.regs->di = kCategoryPositions;
  const std::uint8_t row = m.rd8(m.regs->ds, kCategoryCursor);
  if (layout.extra >= 1) {
    m.wr8(m.regs->ds, kCategoryCursor, std::min(row, layout.options_row()));
  }
  draw_race_select_cursor_core(m);
  if (layout.extra >= 1) m.wr8(m.regs->ds, kCategoryCursor, row);
}

void redraw_category_list(Machine& m, const Layout& layout) {
  draw_category_cursor(m, layout);
  far_wait_vblank(m);
  draw_party_overview_core(m);
  draw_play_time_core(m);
  menu_sprite_window(m, 0x18);
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
  menu_port(m, 0x10, 0x08);
  menu_port(m, 0x11, 0x00);
  menu_port(m, 0x12, 0x08);
  menu_port(m, 0x13, 0xFC);
  menu_port(m, 0x07, 0x32);
  menu_port(m, 0x00, 0x07);
  menu_port(m, 0x01, 0x00);
}

enum class LoadResult { loaded, cancelled, left_bank };

// The host's Load row: the load tab runs over a snapshot of the game state and the host names,
// which are put back when the tab is left without loading.
LoadResult run_load_row(Machine& m) {
  Session& session = Session::of(*m.wsc);
  std::array<std::uint8_t, kGameStateBytes> state{};
  for (std::size_t i = 0; i < state.size(); ++i) {
    state[i] = m.rd8(0, static_cast<std::uint16_t>(kGameState + i));
  }
  const PlayerNames names = session.player_names;
  hooks::emit(hooks::Event::party_menu, m, kTabOpens);
  m.call_near(kRunLoadTab);
  if (!in_bank(m)) return LoadResult::left_bank;
  m.regs->ds = m.regs->ss;
  if (m.rd8(m.regs->ds, kLoadCancelled) == 0) {
    session.field_menu_rebuild = 1;
    m.wr8(m.regs->ds, kMenuExit, 1);
    return LoadResult::loaded;
  }
  for (std::size_t i = 0; i < state.size(); ++i) {
    m.wr8(0, static_cast<std::uint16_t>(kGameState + i), state[i]);
  }
  session.player_names = names;
  m.wr8(m.regs->ds, kLoadCancelled, 0);
  m.wr8(m.regs->ds, kMenuExit, 0);
  prepare_party_menu_entry_core(m);
  return LoadResult::cancelled;
}

}  // namespace

void fade_menu_palettes(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  m.regs->cx = 16;
  for (int step = 0; step < 16; ++step) {
    computed::push(m, m.regs->cx);
    m.regs->ax = 0;
    m.regs->cx = 16;
    darken_palette_step_core(m);
    m.regs->cx = 2;
    wait_frames_core(m);
    dma_palettes_core(m);
    m.regs->cx = computed::pop(m);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }
  hooks::emit(hooks::Event::title_menu_scene, m, kNone);
  menu_restore(m);
  computed::near_return(m);
}

void open_party_menu_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  m.regs->ds = m.regs->ss;
  m.wr8(m.regs->ds, kMenuExit, 0);
  m.wr8(m.regs->ds, kLoadCancelled, 0);
  m.wr8(m.regs->ds, kDirectCategory, 0);
  m.wr16(m.regs->ds, kOpenKeys, m.regs->ax);
  bool opens = true;
  if (m.regs->ax != 0) {
    test_menu_categories_core(m);
    opens = (m.regs->flags & V30MZ::kCF) != 0;
  } else {
    m.wr8(m.regs->ds, kDirectCategory, m.bl());
  }
  if (opens) {
    // The field's sprites, palettes and second screen kept for the menu's close.
    dma_copy(m, 0xC000, 0xC200, 0x200);
    dma_copy(m, 0xC400, 0xC600, 0x200);
    dma_copy(m, 0x1800, 0x2800, 0x800);
    relay_first_screen(m);
    far_wait_vblank(m);
    menu_port(m, 0x10, 0x08);
    menu_port(m, 0x11, 0x00);
    menu_port(m, 0x12, 0x08);
    menu_port(m, 0x13, 0xFC);
    menu_port(m, 0x04, 0x01);
    menu_port(m, 0x07, 0x34);
    clear_screen_map(m, 0);
    clear_screen_map(m, 1);
    prepare_party_menu_entry_core(m);
    const std::uint16_t keys = m.rd16(m.regs->ds, kOpenKeys);
    std::uint8_t category = 0;
    if (keys == 0) {
      category = static_cast<std::uint8_t>(m.rd8(m.regs->ds, kDirectCategory) + 1);
      m.wr8(m.regs->ds, kDirectCategory, category);
    } else if ((keys & kKeyStart) == 0) {
      category = y_key_category(m, keys);
    }
    if (category != 0) {
      run_direct_category(m, category);
    } else {
      m.set_al(0);
      m.wr8(m.regs->ds, kMenuCategory, 0);
      select_party_menu_category_core(m);
    }
    // The category left the menu for other code: nothing is put back.
    if (!in_bank(m)) return;
  }
  menu_restore(m);
  m.regs->ax = m.rd8(m.regs->ss, kLoadCancelled);
}

void open_party_menu(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  open_party_menu_core(m);
  if (in_bank(m)) computed::far_return(m);
}

void select_party_menu_category_core(Machine& m) {
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_open(0));
  UiSceneScope scope{&m, hooks::Event::party_menu};
  const Layout layout = category_layout(m);
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.wr8(m.regs->ds, kCategoryCursor, 0);
  bool redraw = true;
  for (;;) {
    if (redraw) redraw_category_list(m, layout);
    redraw = false;
    draw_play_time_core(m);
    hooks::emit(hooks::Event::party_menu, m, kFrame);
    far_read_keypad(m);
    const auto keys = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::party_menu_keys, m, m.rd16(m.regs->ds, kPressedKeys), kNone));
    m.regs->ax = keys;
    m.set_dl(6);
    m.regs->si = kCategoryCursor;
    if ((keys & kKeysClose) != 0) {
      menu_sound(m, kSoundCancel);
      break;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      const std::uint8_t row = m.rd8(m.regs->ds, kCategoryCursor);
      m.set_al(row);
      if (layout.extra >= 1 && row == layout.options_row()) {
        hooks::emit(hooks::Event::party_menu_reselect, m, kNone);
        m.regs->ds = m.regs->ss;
        continue;
      }
      if (layout.extra == 2 && row == layout.load_row()) {
        const LoadResult result = run_load_row(m);
        if (result == LoadResult::left_bank) {
          scope.dismiss();
          hooks::emit(hooks::Event::party_menu, m, hooks::kSceneClose);
          return;
        }
        if (result == LoadResult::loaded) break;
        m.wr8(m.regs->ds, kCategoryCursor, row);
        hooks::emit(hooks::Event::party_menu, m, kFrame);
        m.regs->ds = m.regs->ss;
        redraw = true;
        continue;
      }
      const std::uint8_t category =
          row == layout.save_row() ? kSaveCategory : static_cast<std::uint8_t>(row + 1);
      m.wr8(m.regs->ds, kMenuCategory, category);
      m.regs->ax = static_cast<std::uint16_t>(2 * (category - 1));
      m.regs->bx = m.regs->ax;
      m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kCategoryHandlers + m.regs->bx));
      hooks::emit(hooks::Event::party_menu, m, kTabOpens);
      tab_call(m, m.regs->si);
      if (!in_bank(m)) {
        scope.dismiss();
        hooks::emit(hooks::Event::party_menu, m, hooks::kSceneClose);
        return;
      }
      m.regs->ds = m.regs->ss;
      if (m.rd8(m.regs->ds, kMenuExit) != 0) break;
      prepare_party_menu_entry_core(m);
      redraw = true;
      continue;
    }
    if ((keys & kKeysUpDown) != 0) {
      menu_move(m, (keys & kKeyUp) != 0, layout.last_row(), m.regs->ss);
      menu_sound(m, kSoundMove);
    }
    draw_category_cursor(m, layout);
    menu_present(m);
  }
  scope.dismiss();
  hooks::emit(hooks::Event::party_menu, m, hooks::kSceneClose);
}

void select_party_menu_category(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  select_party_menu_category_core(m);
  if (in_bank(m)) computed::near_return(m);
}

}  // namespace tamrok::game
