// The system library's selection cursors, bank 0x34 (0x341A80-0x34B566): fourteen placements of
// the one cursor sprite, told apart by their index byte, position table, sprite entry, where they
// remember the position and the registers they leave. The routines do not bound the index: the
// menus keep it within their table's rows.

#include <algorithm>

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kListKept = 0x014A;      // the list cursors' position word
constexpr std::uint16_t kCreationKept = 0xD6FC;  // the creation cursors'
constexpr std::uint16_t kNotKept = 0;

constexpr std::uint16_t kRaceIndex = 0xD841;
constexpr std::uint16_t kClassIndex = 0xD842;
constexpr std::uint16_t kGenderIndex = 0xD843;
constexpr std::uint16_t kGrowthIndex = 0xD845;
constexpr std::uint16_t kBestiaryCategoryIndex = 0xD846;
constexpr std::uint16_t kBestiaryListIndex = 0xD847;
constexpr std::uint16_t kCreationStepIndex = 0xD853;
constexpr std::uint16_t kCreationSlot = 0xD852;

// The position of row `index` in the word table at CS:`table`.
std::uint16_t table_position(Machine& m, std::uint16_t index_address, std::uint16_t table) {
  const std::uint8_t index = m.rd8(m.regs->ss, index_address);
  return m.rd16(m.regs->cs, static_cast<std::uint16_t>(table + 2 * index));
}

// The sprite at `position` from entry `sprite`, the position remembered at `kept` (0: not).
void place_cursor(Machine& m, std::uint16_t position, std::uint16_t sprite, std::uint16_t kept) {
  if (kept != kNotKept) m.wr16(m.regs->ss, kept, position);
  m.regs->ax = sprite;
  m.regs->dx = kCursorTile;
  m.regs->bx = position;
  set_sprite_16x16_core(m);
}

// A list cursor whose table the routine names.
void draw_list_cursor(Machine& m, std::uint16_t index_address, std::uint16_t table,
                      std::uint16_t sprite) {
  place_cursor(m, table_position(m, index_address, table), sprite, kListKept);
}

// A creation cursor: AX = BX = the position, SI = the table; CX, DX and DI kept.
void draw_creation_cursor(Machine& m, std::uint16_t index_address, std::uint16_t table) {
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t dx = m.regs->dx;
  m.regs->si = table;
  const std::uint16_t position = table_position(m, index_address, table);
  place_cursor(m, position, 0, kCreationKept);
  m.regs->ax = position;
  m.regs->cx = cx;
  m.regs->dx = dx;
}

}  // namespace

void draw_race_select_cursor_core(Machine& m) {
  draw_list_cursor(m, kRaceIndex, m.regs->di, 0);
}

void draw_race_select_cursor(Machine& m) {
  draw_race_select_cursor_core(m);
  computed::near_return(m);
}

void draw_class_select_cursor_core(Machine& m) {
  draw_list_cursor(m, kClassIndex, m.regs->di, 24);
}

void draw_class_select_cursor(Machine& m) {
  draw_class_select_cursor_core(m);
  computed::near_return(m);
}

void draw_gender_select_cursor_core(Machine& m) {
  draw_list_cursor(m, kGenderIndex, m.regs->di, 28);
}

void draw_gender_select_cursor(Machine& m) {
  draw_gender_select_cursor_core(m);
  computed::near_return(m);
}

void draw_field_menu_cursor_core(Machine& m) {
  draw_list_cursor(m, kClassIndex, m.regs->di, 0);
}

void draw_field_menu_cursor(Machine& m) {
  draw_field_menu_cursor_core(m);
  computed::near_return(m);
}

void draw_class_review_cursor_core(Machine& m) {
  draw_list_cursor(m, kClassIndex, 0x5511, 0);
}

void draw_class_review_cursor(Machine& m) {
  draw_class_review_cursor_core(m);
  computed::near_return(m);
}

void draw_race_icon_cursor_core(Machine& m) {
  place_cursor(m, table_position(m, kRaceIndex, 0xAED2), 0, kNotKept);
}

void draw_race_icon_cursor(Machine& m) {
  draw_race_icon_cursor_core(m);
  computed::near_return(m);
}

void draw_class_gender_icon_cursor_core(Machine& m) {
  // Two byte tables: x by the class, y by the gender.
  const std::uint8_t x =
      m.rd8(m.regs->cs, static_cast<std::uint16_t>(0xB58C + m.rd8(m.regs->ss, kClassIndex)));
  const std::uint8_t y =
      m.rd8(m.regs->cs, static_cast<std::uint16_t>(0xB596 + m.rd8(m.regs->ss, kGenderIndex)));
  place_cursor(m, static_cast<std::uint16_t>(y << 8 | x), 0, kNotKept);
}

void draw_class_gender_icon_cursor(Machine& m) {
  draw_class_gender_icon_cursor_core(m);
  computed::near_return(m);
}

void draw_creation_step_cursor_core(Machine& m) {
  draw_creation_cursor(m, kCreationStepIndex, 0x4564);
}

void draw_creation_step_cursor(Machine& m) {
  draw_creation_step_cursor_core(m);
  computed::near_return(m);
}

void draw_class_menu_cursor_core(Machine& m) {
  draw_creation_cursor(m, kClassIndex, 0x4F3E);
}

void draw_class_menu_cursor(Machine& m) {
  draw_class_menu_cursor_core(m);
  computed::near_return(m);
}

void draw_class_or_gender_cursor_core(Machine& m) {
  // The gender row of creation (slot 1) has its own table and index byte.
  if (m.rd8(m.regs->ss, kCreationSlot) == 1) {
    draw_creation_cursor(m, kGenderIndex, 0x292F);
  } else {
    draw_creation_cursor(m, kClassIndex, 0x291B);
  }
}

void draw_class_or_gender_cursor(Machine& m) {
  draw_class_or_gender_cursor_core(m);
  computed::near_return(m);
}

void draw_growth_review_cursor_core(Machine& m) {
  draw_list_cursor(m, kGrowthIndex, 0x5567, 4);
}

void draw_growth_review_cursor(Machine& m) {
  draw_growth_review_cursor_core(m);
  computed::near_return(m);
}

void draw_bestiary_category_cursor_core(Machine& m) {
  draw_list_cursor(m, kBestiaryCategoryIndex, 0x897E, 0);
}

void draw_bestiary_category_cursor(Machine& m) {
  draw_bestiary_category_cursor_core(m);
  computed::near_return(m);
}

void draw_bestiary_list_cursor_core(Machine& m) {
  draw_list_cursor(m, kBestiaryListIndex, 0x89A7, 4);
}

void draw_bestiary_list_cursor(Machine& m) {
  draw_bestiary_list_cursor_core(m);
  computed::near_return(m);
}

void draw_field_menu_label_core(Machine& m) {
  constexpr std::uint8_t kTranslatedRows = 6;
  constexpr std::uint16_t kCaptionPointers = 0x7281;  // CS: one word per row
  const std::uint16_t ds = m.regs->ds;
  const std::uint8_t row = m.rd8(m.regs->ss, kClassIndex);
  // Rows 0-5 have texts of their own; later rows read the ROM's pointer table, and the segment
  // put back is that of the last key.
  const TextKey key = static_cast<TextKey>(text_keys::field_menu_label_0 +
                                           std::min<std::uint8_t>(row, kTranslatedRows - 1));
  if (row < kTranslatedRows) {
    const std::uint32_t caption = text(m, key);
    m.regs->ds = pointer_segment(caption);
    m.regs->si = pointer_offset(caption);
  } else {
    m.regs->ds = m.regs->cs;
    m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kCaptionPointers + 2 * row));
  }
  m.regs->ax = 1;
  m.regs->bx = 0x1002;
  draw_text_core(m);
  text_done(m, key);
  m.regs->ds = ds;
}

void draw_field_menu_label(Machine& m) {
  // Rows 0-5 show a caption of their own; without its address the ROM routine draws it. Later
  // rows read the ROM's pointer table and need no text address.
  const std::uint8_t row = m.rd8(m.regs->ss, kClassIndex);
  if (row < 6 &&
      !texts_or_decline(m, {static_cast<TextKey>(text_keys::field_menu_label_0 + row)})) {
    return;
  }
  draw_field_menu_label_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
