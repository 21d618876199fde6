// The equipment tab's two screens, bank 0x34 (0x343749 and 0x343822 the review screen, 0x344633
// and 0x344758 the edit screen): one layout of windows around the selected member's details
// (sprite, name, race, HP, condition, hearts, four stats and eight equipment slots) with arrows
// to switch members; the edit screen adds the bag or the key items beside the slots.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

// Index 0-3 of a 31-byte member record at 0xD000. An index of 4 would land on 0xD07C, where the
// bag begins. The creation step cursor uses this same byte as its index.
constexpr std::uint16_t kSelectedMember = 0xD853;
constexpr std::uint16_t kFirstPickSide = 0xD854;
constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kRightArrow = 0x3068;  // 0x9000: 2x2 map words
constexpr std::uint16_t kLeftArrow = 0x3078;
constexpr std::uint16_t kTwoByTwo = 0x0202;
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kMemberSprite = 24;
constexpr std::uint8_t kShownAtMost = 99;

constexpr std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF));
}

std::uint16_t plus(std::uint16_t a, int b) {
  return static_cast<std::uint16_t>(a + b);
}

// Works only while the text keys of a screen stay numbered consecutively from its first one.
TextKey key_at(TextKey first, int k) {
  return static_cast<TextKey>(first + k);
}

// Where one screen puts the member's details.
struct DetailsLayout {
  std::uint16_t screen;  // AL of the member's lines
  std::uint16_t sprite;  // position word: y in the high byte
  std::uint16_t name, race, hp_text, hp, condition, max_hp, hearts_text, hearts;
  int stat_label_row, stat_row_step, stat_label_column, stat_value_column, stat_digit_column;
  int stat_value_row_offset;  // the value line's row after the label's
  std::uint16_t left_arrow, right_arrow;
  TextKey first_key;  // the HP line's key; hearts, then label and value of each stat follow
};

constexpr DetailsLayout kReview{.screen = 0,
                                .sprite = 0x2020,
                                .name = cell(4, 8),
                                .race = cell(4, 13),
                                .hp_text = cell(5, 8),
                                .hp = cell(5, 12),
                                .condition = cell(5, 14),
                                .max_hp = cell(5, 16),
                                .hearts_text = cell(5, 18),
                                .hearts = cell(5, 20),
                                .stat_label_row = 7,
                                .stat_row_step = 2,
                                .stat_label_column = 17,
                                .stat_value_column = 19,
                                .stat_digit_column = 21,
                                .stat_value_row_offset = 1,
                                .left_arrow = cell(4, 1),
                                .right_arrow = cell(4, 27),
                                .first_key = text_keys::draw_equipment_review_member_1};
constexpr DetailsLayout kEdit{.screen = 1,
                              .sprite = 0x0458,
                              .name = cell(3, 4),
                              .race = cell(3, 9),
                              .hp_text = cell(4, 4),
                              .hp = cell(4, 8),
                              .condition = cell(4, 10),
                              .max_hp = cell(4, 12),
                              .hearts_text = cell(4, 14),
                              .hearts = cell(4, 16),
                              .stat_label_row = 1,
                              .stat_row_step = 1,
                              .stat_label_column = 19,
                              .stat_value_column = 23,
                              .stat_digit_column = 25,
                              .stat_value_row_offset = 0,
                              .left_arrow = cell(3, 1),
                              .right_arrow = cell(3, 27),
                              .first_key = text_keys::draw_equipment_edit_member_1};

const DetailsLayout& layout_of(int mode) {
  return mode == 0 ? kReview : kEdit;
}

// `value` as `digits` BCD digits ending at `at` on screen AL of `ax`.
void draw_number(Machine& m, std::uint16_t value, std::uint16_t ax, std::uint16_t at, int digits) {
  m.regs->dx = value;
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = ax;
  m.regs->bx = at;
  m.regs->cx = static_cast<std::uint16_t>(digits);
  draw_bcd_number_core(m);
}

void draw_arrow(Machine& m, std::uint16_t words, std::uint16_t ax, std::uint16_t at) {
  // DS and SI are not put back, so a caller that needs them must save them or load them again.
  m.regs->ds = kTableSegment;
  m.regs->si = words;
  m.regs->ax = ax;
  m.regs->bx = at;
  m.regs->cx = kTwoByTwo;
  draw_tilemap_core(m);
}

void clear_arrow(Machine& m, std::uint16_t ax, std::uint16_t at) {
  m.regs->ax = ax;
  m.regs->bx = at;
  m.regs->cx = kTwoByTwo;
  m.regs->dx = kBlankCell;
  fill_screen_rect_core(m);
}

void window(Machine& m, int row, int column, int width, int height) {
  m.regs->ax = 0;
  m.regs->bx = cell(row, column);
  // The size word has the height in the high byte, the reverse of the parameter order: width 28
  // and height 18 give CX 0x121C.
  m.regs->cx = cell(height, width);
  draw_window_core(m);
}

void restore_all_but_flags(Machine& m, const emu::V30MZRegisters& saved) {
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

// Every key a screen's member details may show.
bool details_texts_or_decline(Machine& m, int mode) {
  // Ten consecutive keys: HP, hearts, then a label and a value for each of four stats. The
  // fixed-slot mark is asked for whatever the member's flags, because equipment_rows_core draws it
  // without checking.
  const TextKey first = layout_of(mode).first_key;
  return texts_or_decline(
      m, {key_at(first, 0), key_at(first, 1), key_at(first, 2), key_at(first, 3), key_at(first, 4),
          key_at(first, 5), key_at(first, 6), key_at(first, 7), key_at(first, 8), key_at(first, 9),
          text_keys::draw_member_equipment_rows_1});
}

}  // namespace

// Redraws the member named at 0xD853 in the layout of `mode` (0 review, otherwise edit), reading
// everything from one record: status at 0, name at 1-4, race at 5, HP at 6, maximum HP at 8, flags
// and hearts at 10, stats at 11-14, slots from 15. Registers are left changed, DS included. The
// texts must be available before the call, which the wrappers ensure with
// details_texts_or_decline.
void selected_member_details_core(Machine& m, int mode) {
  const DetailsLayout& at = layout_of(mode);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t member = m.rd8(ss, kSelectedMember);
  const auto record = static_cast<std::uint16_t>(0xD000 + 31 * member);
  const TextKey hp_key = key_at(at.first_key, 0);
  const TextKey hearts_key = key_at(at.first_key, 1);

  // Entry 24 comes after the entries 8, 12, 16 and 20 that equipment_screen_core parks, so the
  // shown sprite does not replace a parked one; the tile word uses the same 0x0204 step.
  m.regs->ax = kMemberSprite;
  m.regs->dx = static_cast<std::uint16_t>(0x0204 * member);
  m.regs->bx = at.sprite;
  set_sprite_16x16_core(m);

  m.regs->ds = 0;
  m.regs->si = plus(record, 1);
  m.regs->cx = 4;
  m.regs->ax = at.screen;
  m.regs->bx = at.name;
  draw_text_n_white_core(m);

  // AL carries the race byte into the lookup, so the screen number goes into AX only afterwards.
  // DS:SI stays as the lookup leaves it, for the text draw to read.
  m.set_al(m.rd8(ss, plus(record, 5)));
  lookup_name_record_core(m);
  m.regs->ax = at.screen;
  m.regs->bx = at.race;
  draw_text_core(m);

  // A text with value tokens shows its numbers itself, so the separate digits are drawn only for a
  // text without them.
  const bool hp_token = has_value_tokens(m, hp_key);
  const bool hearts_token = has_value_tokens(m, hearts_key);
  {
    TextValues values;
    if (hp_token) {
      values.set(U"hp", decimal_text(m.rd16(ss, plus(record, 6)), 3));
      values.set(U"maxhp", member_maxhp(m, ss, record));
    }
    const std::uint16_t ds = m.regs->ds;
    const std::uint16_t si = m.regs->si;
    draw_key_text_n(m, hp_key, at.screen, at.hp_text, 7);
    m.regs->ds = ds;
    m.regs->si = si;
  }
  if (!hp_token) {
    draw_number(m, m.rd16(ss, plus(record, 6)), at.screen, at.hp, 3);
    draw_number(m, m.rd16(ss, plus(record, 8)), at.screen, at.max_hp, 3);
    // On the review screen the three digits of the maximum HP end at column 16 and fill columns
    // 14-16, and the three condition letters start at column 14. The abbreviation must therefore
    // be drawn after the number, or the number would cover it.
    const std::uint8_t status = m.rd8(ss, record);
    if (status != 0) {
      // The condition's abbreviation over the maximum HP.
      const std::uint16_t ds = m.regs->ds;
      const std::uint16_t si = m.regs->si;
      const std::uint16_t entry = condition_entry(m, status);
      m.regs->ds = m.regs->cs;
      m.regs->si = m.rd16(m.regs->cs, entry);
      m.regs->cx = 3;
      m.regs->ax = at.screen;
      m.regs->bx = at.condition;
      draw_text_n_dark_core(m);
      m.regs->ds = ds;
      m.regs->si = si;
    }
  }
  {
    TextValues values;
    if (hearts_token) values.set(U"hearts", member_hearts(m, ss, record));
    draw_key_text_n(m, hearts_key, at.screen, at.hearts_text, 2);
  }
  if (!hearts_token) {
    // Only the low four bits count hearts, 0-15; the same byte holds the flag 0x20 that fixes the
    // first four slots.
    m.regs->dx = m.rd8(ss, plus(record, 10)) & 0x0F;
    decimal_to_bcd_clamped_core(m);
    m.regs->ax = at.screen;
    m.regs->bx = at.hearts;
    draw_bcd_left_core(m);
  }
  for (int i = 0; i < 4; ++i) {
    // For i = 2: keys 6 and 7, record byte 13, and label row 11 with value row 12 on the review
    // screen, or row 3 for both on the edit screen.
    const int row = at.stat_label_row + at.stat_row_step * i;
    const TextKey label = key_at(at.first_key, 2 + 2 * i);
    const TextKey value_key = key_at(at.first_key, 3 + 2 * i);
    // Stat lines go to screen 0 in both layouts, while name, race, HP and hearts follow at.screen.
    draw_key_text_n(m, label, 0, cell(row, at.stat_label_column), 4);
    const std::uint8_t stat = m.rd8(ss, plus(record, 11 + i));
    // The field has two digits, so a stat of 120 shows as 99; the record keeps its own value.
    const std::uint8_t shown = stat > kShownAtMost ? kShownAtMost : stat;
    const bool value_token = has_value_tokens(m, value_key);
    {
      TextValues values;
      if (value_token) values.set(U"value", decimal_text(shown, 2));
      draw_key_text_n(m, value_key, 0, cell(row + at.stat_value_row_offset, at.stat_value_column),
                      1);
    }
    if (!value_token) {
      draw_number(m, shown, 0, cell(row + at.stat_value_row_offset, at.stat_digit_column), 2);
    }
  }

  m.regs->ax = 0;
  m.regs->cx = 8;
  m.regs->ds = 0;
  m.regs->bx = cell(7, 3);
  // SI must be the start of the record, not its slots: equipment_rows_core reads the flags at
  // offset 10 before it adds 15 itself.
  m.regs->si = record;
  equipment_rows_core(m);

  if (mode == 0 || m.rd8(ss, kFirstPickSide) != 0) {
    draw_arrow(m, kLeftArrow, at.screen, at.left_arrow);
    draw_arrow(m, kRightArrow, at.screen, at.right_arrow);
  } else {
    // A redraw through draw_equipment_edit_member starts from whatever is on the screen, so arrows
    // from an earlier call have to be erased, not just left undrawn.
    clear_arrow(m, at.screen, at.left_arrow);
    clear_arrow(m, at.screen, at.right_arrow);
  }
}

void draw_equipment_review_member(Machine& m) {
  // A decline returns before anything is drawn and without near_return, so the call is left as it
  // came in for the ROM routine.
  if (!details_texts_or_decline(m, 0)) return;
  selected_member_details_core(m, 0);
  computed::near_return(m);
}

void draw_equipment_edit_member(Machine& m) {
  if (!details_texts_or_decline(m, 1)) return;
  selected_member_details_core(m, 1);
  computed::near_return(m);
}

// Builds a whole screen: member graphics, parked sprites, windows, titles, then the selected
// member's details and, for the edit screen, the item list. Windows come before the text that lies
// inside them. Callers get their registers back except the flags.
void equipment_screen_core(Machine& m, int mode) {
  const emu::V30MZRegisters saved = *m.regs;
  load_party_menu_sprites_core(m);  // AX = 0, DS = 0: the four members' graphics
  for (int n = 0; n < 4; ++n) {
    // Parked below the screen until the details show the selected one.
    m.regs->ax = static_cast<std::uint16_t>(8 + 4 * n);
    m.regs->dx = static_cast<std::uint16_t>(0x0204 * n);
    m.regs->bx = cell(0x96, 0);
    set_sprite_16x16_core(m);
  }
  window(m, 0, 1, 28, 18);
  if (mode == 0) {
    window(m, 2, 1, 28, 14);
  } else {
    window(m, 0, 1, 28, 6);
  }
  // This small title frame shares its corner with larger windows, so it has to be drawn after
  // them; the title then goes on row 1.
  window(m, 0, 1, 7, 3);
  if (mode == 1) {
    // Rows 6-15 and columns 1-14 enclose the eight slot rows 7-14, leaving column 16 onward for
    // the item list.
    window(m, 6, 1, 14, 10);
    window(m, 16, 1, 28, 2);
    draw_key_text(m, text_keys::draw_equipment_edit_screen_1, 0, cell(1, 3));
  } else {
    window(m, 16, 1, 28, 2);
    draw_key_text(m, text_keys::draw_equipment_review_screen_1, 0, cell(1, 2));
    draw_key_text(m, text_keys::draw_equipment_review_screen_2, 1, cell(0, 9));
  }
  m.regs->ds = kTableSegment;
  m.regs->si = kRightArrow;
  m.regs->bx = cell(3, 27);
  m.regs->ax = 1;
  m.regs->cx = kTwoByTwo;
  selected_member_details_core(m, mode);
  // Drawn only with the whole screen: draw_equipment_edit_member redraws the details alone and
  // does not refresh this list.
  if (mode == 1) draw_equipment_inventory_core(m);
  restore_all_but_flags(m, saved);
}

void draw_equipment_review_screen_core(Machine& m) {
  equipment_screen_core(m, 0);
}

void draw_equipment_review_screen(Machine& m) {
  if (!details_texts_or_decline(m, 0) ||
      !texts_or_decline(m, {text_keys::draw_equipment_review_screen_1,
                            text_keys::draw_equipment_review_screen_2})) {
    return;
  }
  draw_equipment_review_screen_core(m);
  computed::near_return(m);
}

void draw_equipment_edit_screen_core(Machine& m) {
  equipment_screen_core(m, 1);
}

void draw_equipment_edit_screen(Machine& m) {
  // Both list headings are required, though the mode byte at 0xD855 selects just one of them when
  // the list is drawn.
  if (!details_texts_or_decline(m, 1) ||
      !texts_or_decline(
          m, {text_keys::draw_equipment_edit_screen_1, text_keys::draw_equipment_inventory_1,
              text_keys::draw_equipment_inventory_2})) {
    return;
  }
  draw_equipment_edit_screen_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
