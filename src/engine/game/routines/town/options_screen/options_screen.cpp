// The options screen of the field menu, bank 0x34 (0x347223-0x3476C7): its frame and labels, the
// value column read from `field_options` and `dialogue_speed`, the side panels the option
// sub-menus open beside it, the list of the field-menu categories a Y key can open, and the
// cursor sprite that every option menu (and the load screens) places from a position table.

#include <algorithm>

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/options_screen/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kOffScreen = 0x00E0;     // x 0xE0, y 0: below the picture's right edge
constexpr std::uint16_t kKeptPosition = 0x014A;  // the last list cursor's position word
constexpr std::uint16_t kPrimaryCursor = 0xD843;
constexpr std::uint16_t kSecondaryCursor = 0xD844;
constexpr std::uint8_t kLastNamedCategory = 9;

constexpr std::uint16_t at(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

constexpr TextKey key(int number) {
  return static_cast<TextKey>(number);
}

// Puts back every register but FLAGS, for the routines that preserve them.
void put_back_registers(Machine& m, const emu::V30MZRegisters& saved) {
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

// The text of `text_key` at `position` of map `screen`; DS as it was.
void draw_key(Machine& m, TextKey text_key, std::uint16_t position, std::uint16_t screen = 0) {
  const std::uint16_t ds = m.regs->ds;
  draw_key_text(m, text_key, screen, position);
  m.regs->ds = ds;
}

void draw_window_at(Machine& m, std::uint16_t position, int width, int height) {
  m.regs->ax = 0;
  m.regs->bx = position;
  m.regs->cx = static_cast<std::uint16_t>(height << 8 | width);
  draw_window_core(m);
}

void hide_cursor(Machine& m, std::uint16_t sprite) {
  m.regs->ax = sprite;
  m.regs->bx = kOffScreen;
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

struct PanelText {
  int key;
  std::uint16_t position;
};

struct Panel {
  const PanelText* texts;
  int count;
};

constexpr PanelText kAbbreviatedTexts[] = {{125, at(6, 16)}};
constexpr PanelText kFullTexts[] = {
    {126, at(6, 16)}, {127, at(9, 18)}, {128, at(10, 14)}, {129, at(12, 16)}};
constexpr PanelText kCenteredTexts[] = {{130, at(9, 16)}};
constexpr PanelText kSpeedTexts[] = {{132, at(9, 13)}, {133, at(8, 13)}, {134, at(8, 25)}};
constexpr PanelText kOrderTexts[] = {
    {135, at(6, 14)}, {136, at(8, 14)}, {137, at(10, 14)}, {138, at(12, 14)}};
constexpr Panel kPanels[] = {{kAbbreviatedTexts, 1},
                             {kFullTexts, 4},
                             {kCenteredTexts, 1},
                             {kSpeedTexts, 3},
                             {kOrderTexts, 4}};

TextKey category_key(std::uint8_t category) {
  return key(text_keys::party_menu_category_0 + std::min(category, kLastNamedCategory));
}

}  // namespace

void dialogue_cursor_core(Machine& m, std::uint16_t index_address, std::uint16_t sprite) {
  const std::uint8_t index = m.rd8(m.regs->ss, index_address);
  const std::uint16_t position =
      m.rd16(m.regs->cs, static_cast<std::uint16_t>(m.regs->di + 2 * index));
  m.wr16(m.regs->ss, kKeptPosition, position);
  m.regs->bx = position;
  m.regs->ax = sprite;
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

void draw_options_primary_cursor_call_core(Machine& m) {
  dialogue_cursor_core(m, kPrimaryCursor, 4);
}

void draw_options_primary_cursor(Machine& m) {
  draw_options_primary_cursor_call_core(m);
  computed::near_return(m);
}

void draw_options_secondary_cursor_core(Machine& m) {
  dialogue_cursor_core(m, kSecondaryCursor, 8);
}

void draw_options_secondary_cursor(Machine& m) {
  draw_options_secondary_cursor_core(m);
  computed::near_return(m);
}

void draw_option_label(Machine& m) {
  if (computed::bit_and<std::uint8_t>(m, m.al(), m.ah()) == 0) std::swap(m.regs->si, m.regs->di);
  m.regs->ax = 0;
  draw_text_core(m);
  computed::near_return(m);
}

void option_values_core(Machine& m) {
  const std::uint8_t options = m.rd8(m.regs->ss, kFieldOptions);
  if ((options & kDashOn) == 0) {
    draw_key(m, key(117), at(4, 23));
  } else {
    draw_key(m, key(118), at(4, 20));
    draw_key(m, key((options & kDashWhileReleased) != 0 ? 119 : 120), at(4, 23));
  }
  draw_key(m, key((options & kAutoTargetOn) != 0 ? 121 : 122), at(6, 23));
  draw_key(m, key((options & kMonsterPreviewOn) != 0 ? 123 : 124), at(8, 23));
  m.regs->dx = static_cast<std::uint16_t>(m.rd8(m.regs->ss, kDialogueSpeed) + 1);
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = 0;
  m.regs->bx = at(10, 25);
  draw_bcd_left_core(m);
}

void draw_option_values(Machine& m) {
  if (!texts_or_decline(
          m, {key(117), key(118), key(119), key(120), key(121), key(122), key(123), key(124)})) {
    return;
  }
  option_values_core(m);
  computed::near_return(m);
}

void draw_options_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  for (const std::uint16_t sprite : {0, 4, 8}) hide_cursor(m, sprite);
  draw_window_at(m, at(0, 1), 28, 18);
  draw_window_at(m, at(2, 1), 28, 14);
  draw_window_at(m, at(0, 1), 7, 3);
  draw_window_at(m, at(16, 1), 28, 2);
  draw_key(m, key(109), at(1, 2));
  draw_key(m, key(110), at(1, 14));
  for (int i = 0; i < 6; ++i) draw_key(m, key(111 + i), at(4 + 2 * i, 4));
  option_values_core(m);
  put_back_registers(m, saved);
}

void draw_options_screen(Machine& m) {
  if (!texts_or_decline(
          m, {key(109), key(110), key(111), key(112), key(113), key(114), key(115), key(116),
              key(117), key(118), key(119), key(120), key(121), key(122), key(123), key(124)})) {
    return;
  }
  draw_options_screen_core(m);
  computed::near_return(m);
}

void draw_dialogue_member_name_core(Machine& m) {
  const std::uint8_t category = m.dl();
  const std::uint16_t screen = m.al();
  const std::uint16_t position = m.regs->bx;
  const std::uint16_t ds = m.regs->ds;
  const TextKey name = category_key(static_cast<std::uint8_t>(category & 0x7F));
  m.regs->ax = screen;
  m.regs->bx = position;
  // tamrok: a category past 9 (only an edited save holds one) shows no name: the cartridge
  // reads its text pointer past the end of the ten-word table at CS:0x76B3, from code bytes.
  if (category <= kLastNamedCategory) {
    const std::uint32_t pointer = text(m, name);
    m.regs->ds = pointer_segment(pointer);
    m.regs->si = pointer_offset(pointer);
    draw_text_core(m);
    text_done(m, name);
  }
  m.regs->ds = ds;
  m.regs->dx = static_cast<std::uint16_t>(2 * category);
}

void draw_dialogue_member_name(Machine& m) {
  const std::uint8_t category = m.dl();
  if (category <= kLastNamedCategory && !texts_or_decline(m, {category_key(category)})) return;
  draw_dialogue_member_name_core(m);
  computed::near_return(m);
}

void draw_option_panel_core(Machine& m, int kind) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  // The secondary cursor (one 16 x 16 sprite, entries 8-11) leaves the picture, but beside the
  // dash button mode menu, whose own cursor it is. The entries after it are not the panel's.
  if (kind != 1) hide_cursor(m, 8);
  draw_window_at(m, at(2, 12), 17, 14);
  const Panel& panel = kPanels[kind];
  for (int i = 0; i < panel.count; ++i) {
    draw_key(m, key(panel.texts[i].key), panel.texts[i].position);
  }
  if (kind == 4) {
    for (int i = 0; i < 4; ++i) {
      m.set_dl(m.rd8(m.regs->ss, static_cast<std::uint16_t>(kPartyOrder + i)));
      m.set_al(0);
      m.regs->bx = at(6 + 2 * i, 22);
      draw_dialogue_member_name_core(m);
    }
  }
  put_back_registers(m, saved);
}

// A registered panel shows only texts it can give; otherwise the cartridge's routine draws it.
bool option_panel_texts_or_decline(Machine& m, int kind) {
  const Panel& panel = kPanels[kind];
  for (int i = 0; i < panel.count; ++i) {
    if (!texts_or_decline(m, {key(panel.texts[i].key)})) return false;
  }
  if (kind != 4) return true;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t category = m.rd8(m.regs->ss, static_cast<std::uint16_t>(kPartyOrder + i));
    if (category <= kLastNamedCategory && !texts_or_decline(m, {category_key(category)})) {
      return false;
    }
  }
  return true;
}

namespace {

template <int kKind>
void draw_option_panel(Machine& m) {
  if (!option_panel_texts_or_decline(m, kKind)) return;
  draw_option_panel_core(m, kKind);
  computed::near_return(m);
}

}  // namespace

void draw_abbreviated_option_panel(Machine& m) {
  draw_option_panel<0>(m);
}
void draw_full_option_panel(Machine& m) {
  draw_option_panel<1>(m);
}
void draw_centered_option_panel(Machine& m) {
  draw_option_panel<2>(m);
}
void draw_dialogue_speed_panel(Machine& m) {
  draw_option_panel<3>(m);
}
void draw_dialogue_party_order_panel(Machine& m) {
  draw_option_panel<4>(m);
}

void draw_abbreviated_option_panel_call_core(Machine& m) {
  draw_option_panel_core(m, 0);
}
void draw_full_option_panel_call_core(Machine& m) {
  draw_option_panel_core(m, 1);
}
void draw_centered_option_panel_call_core(Machine& m) {
  draw_option_panel_core(m, 2);
}
void draw_dialogue_speed_panel_call_core(Machine& m) {
  draw_option_panel_core(m, 3);
}
void draw_dialogue_party_order_panel_call_core(Machine& m) {
  draw_option_panel_core(m, 4);
}

void draw_dialogue_member_list_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  draw_window_at(m, at(2, 21), 8, 14);
  for (std::uint8_t category = 1; category <= 9; ++category) {
    m.set_dl(category);
    m.set_al(0);
    m.regs->bx = at(4 + category, 23);
    draw_dialogue_member_name_core(m);
  }
  put_back_registers(m, saved);
}

void draw_dialogue_member_list(Machine& m) {
  for (std::uint8_t category = 1; category <= 9; ++category) {
    if (!texts_or_decline(m, {category_key(category)})) return;
  }
  draw_dialogue_member_list_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
