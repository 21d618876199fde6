// The bestiary list of the monster history screen, bank 0x34 (0x34889B): fourteen visible rows
// over the selected member's history, scrolled a row at a time when the cursor presses against
// the top or bottom row. The host may filter the keys; A has no action; B leaves.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kHeldKeys = 0xC806;
constexpr std::uint16_t kListCursor = 0xD847;
constexpr std::uint16_t kFirstShownRow = 0xD853;
constexpr std::uint16_t kRowCount = 0xD855;
constexpr std::uint8_t kLastVisibleRow = 13;
constexpr std::uint16_t kVisibleRows = 14;

constexpr std::uint16_t kKeyB = 0x0008;
constexpr std::uint16_t kKeyX1 = 0x0010;
constexpr std::uint16_t kKeyX3 = 0x0040;


constexpr hooks::Args kListShown{2, 0, 0};

// One step of the cursor; at the top or bottom row the list scrolls instead while rows remain.
void move_cursor(Machine& m, bool up) {
  std::uint8_t row = m.rd8(0, kListCursor);
  const std::uint16_t first = m.rd16(0, kFirstShownRow);
  if (up) {
    if (row > 0) {
      --row;
    } else if (first > 0) {
      m.wr16(0, kFirstShownRow, static_cast<std::uint16_t>(first - 1));
    }
  } else if (row < kLastVisibleRow) {
    ++row;
  } else if (first + kVisibleRows < m.rd16(0, kRowCount)) {
    m.wr16(0, kFirstShownRow, static_cast<std::uint16_t>(first + 1));
  }
  m.wr8(0, kListCursor, row);
}

}  // namespace

void browse_bestiary_list_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.wr8(0, kListCursor, 0);
  m.wr16(0, kFirstShownRow, 0);

  const std::uint16_t ds = m.regs->ds;
  const std::uint32_t caption = text(m, text_keys::browse_bestiary_list_1);
  m.regs->ds = pointer_segment(caption);
  m.regs->si = pointer_offset(caption);
  m.regs->ax = 1;
  m.regs->bx = 0x0B03;  // row 11, column 3
  draw_text_core(m);
  text_done(m, text_keys::browse_bestiary_list_1);
  m.regs->ds = ds;

  hooks::emit(hooks::Event::progress_menu, m, kListShown);
  draw_bestiary_list_cursor_core(m);
  dma_sprite_table_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
  dma_palettes_core(m);

  for (;;) {
    m.call_far(kBank34Segment, kReadKeypad);
    const auto keys = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::bestiary_keys, m, m.rd16(m.regs->ss, kHeldKeys), {0, 0, 0}));
    m.regs->ax = keys;
    m.set_dl(kLastVisibleRow);
    m.regs->si = kListCursor;
    if ((keys & kKeyB) != 0) break;
    if ((keys & (kKeyX1 | kKeyX3)) != 0) {
      move_cursor(m, (keys & kKeyX1) != 0);
      draw_monster_history_page_core(m);
      menu_sound(m, kSoundMove);
    }
    draw_bestiary_list_cursor_core(m);
    menu_present(m);
  }
  menu_sound(m, kSoundCancel);
}

void browse_bestiary_list(Machine& m) {
  if (!texts_or_decline(m, {text_keys::browse_bestiary_list_1})) return;
  browse_bestiary_list_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
