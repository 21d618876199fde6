// Battle screens (bank 0x36): the lower battle screen's boxes and lists. The four member boxes
// (frames on screen 0; name, HP and the small counter on screen 1), a member's three visible item
// rows with the chosen item's description line, and the enemy groups with the enemies left in
// each.

#include <algorithm>

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kBoxOrigin = 0xDC73;  // column, row of the current box's text
constexpr std::uint16_t kBoxRecord = 0xDC79;  // word: the current member record
constexpr std::uint16_t kPresentMembers = 0xDC1A;
constexpr std::uint16_t kStandingMembers = 0xDC1B;
constexpr std::uint16_t kSavedColour = 0xDCD3;
constexpr std::uint16_t kListScroll = 0xDC72;
constexpr std::uint16_t kKnockedOutText = 0x1948;  // 0x8000: drawn in place of the HP
constexpr std::uint16_t kTextSegment = 0x8000;
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint8_t kEmptyMember = 0xFF;
constexpr std::uint16_t kHighestHp = 999;
constexpr std::uint8_t kHighestUses = 99;
constexpr std::uint8_t kUnlimitedUses = 254;
constexpr std::uint8_t kEmptySlot = 255;
constexpr std::uint16_t kTargetNames = 0xD62F;
constexpr std::uint16_t kBoxCells = 0x0407;  // CL 7 columns, CH 4 rows

void shift_in(Machine& m, std::uint16_t bits, bool bit) {
  m.wr8(0, bits, static_cast<std::uint8_t>(m.rd8(0, bits) << 1 | (bit ? 1 : 0)));
}

// A text drawn in colour `colour` (the text colour flag kept in 0xDCD3 meanwhile), every
// register kept around it.
template <class Draw>
void draw_in_colour(Machine& m, std::uint8_t colour, Draw&& draw) {
  keeping_registers(m, [&] {
    m.wr8(0, kSavedColour, m.rd8(0, kTextColourFlag));
    m.wr8(0, kTextColourFlag, colour);
    draw();
    m.wr8(0, kTextColourFlag, m.rd8(0, kSavedColour));
  });
}

// Five digits of AX at 0:0xDC7B, compacted; AX = the count, DS:SI at the digits.
void compact_digits(Machine& m, std::uint16_t value) {
  m.regs->ax = value;
  m.regs->ds = 0;
  m.regs->si = kDigitScratch;
  number_to_digits_core(m);
  m.regs->ax = static_cast<std::uint16_t>(compact_battle_digits_core(m));
}

// Whether member k's HP shows in battle digits: an ailment, or a stat below the member's own,
// unless the transformation menu shows that member.
bool hp_in_battle_digits(Machine& m, std::uint8_t k) {
  if (m.rd8(0, kTransformMenuOpen) == 1 && m.rd8(0, kTransformMember) == k) return false;
  if (m.rd8(0, static_cast<std::uint16_t>(battle_actor_record(k) + kActorStatus)) != 0) return true;
  battle_actor_below_requirement_core(m);
  return m.al() != 0;
}

// Member k's name, HP and counter in colour `colour` from the box origin.
void draw_member_box_text(Machine& m, std::uint8_t k, std::uint8_t colour) {
  const std::uint16_t origin = m.rd16(0, kBoxOrigin);
  m.regs->ax = 4;
  m.regs->si = static_cast<std::uint16_t>(m.regs->si + kMemberName);
  m.regs->bx = origin;
  draw_glyph_string_core(m);
  const std::uint16_t hp = m.rd16(0, static_cast<std::uint16_t>(battle_actor_record(k) + kActorHp));
  m.regs->ax = hp;
  if (hp == 0) {
    draw_in_colour(m, colour, [&m, origin] {
      m.regs->ax = 1;
      m.regs->ds = kTextSegment;
      m.regs->si = kKnockedOutText;
      m.regs->bx = static_cast<std::uint16_t>(origin + 0x0101);
      draw_text_alt_core(m);
    });
  } else {
    shift_in(m, kStandingMembers, true);
    m.regs->ax = std::min(hp, kHighestHp);
    m.regs->si = kDigitScratch;
    number_to_digits_core(m);
    blank_pad_and_extract_digits_core(m);
    const bool battle_digits = hp_in_battle_digits(m, k);
    m.regs->ax = 3;
    m.regs->si = kDigitScratch;
    m.regs->bx = static_cast<std::uint16_t>(origin + 0x0101);
    m.regs->dx = colour;
    if (battle_digits) {
      draw_battle_digit_row_core(m);
    } else {
      draw_numeral_string_core(m);
    }
  }
  m.regs->dx = colour;
  m.set_al(0xD1);
  m.regs->bx = static_cast<std::uint16_t>(origin + 0x0201);
  draw_glyph_tile_core(m);
  m.set_al(0xCF);
  m.regs->bx = static_cast<std::uint16_t>(origin + 0x0202);
  draw_glyph_tile_core(m);
  m.regs->si = m.rd16(0, kBoxRecord);
  compact_digits(m, m.rd8(0, static_cast<std::uint16_t>(m.regs->si + kEquipmentFlags)) & 0x0F);
  m.regs->bx = static_cast<std::uint16_t>(origin + 0x0203);
  m.regs->dx = colour;
  draw_numeral_string_core(m);
}

// Item row r (screen row 11 + r) of member `member`'s list scrolled by `scroll`.
void draw_item_row(Machine& m, std::uint8_t member, std::uint8_t scroll, int r) {
  const auto row = static_cast<std::uint8_t>(11 + r);
  const auto slot =
      static_cast<std::uint16_t>(battle_actor_record(member) + kActorSlots + 2 * (scroll + r));
  const std::uint8_t id = m.rd8(0, slot);
  const std::uint8_t uses = m.rd8(0, static_cast<std::uint16_t>(slot + 1));
  const bool empty = uses == kEmptySlot || (uses == kUnlimitedUses && id == kUnlimitedUses);
  m.set_dl(empty ? kNoItem : id);
  m.regs->bx = cell_position(3, row);
  keeping_registers(m, [&m] { draw_class_icon_or_label_core(m); });
  if (empty) {
    draw_key_text_alt(m, text_keys::draw_actor_item_list_6, cell_position(4, row));
    draw_key_text_alt(m, text_keys::draw_actor_item_list_7, cell_position(12, row));
    return;
  }
  const std::uint32_t name = name_record(m, NameTable::items, id);
  m.regs->ax = 1;
  m.regs->bx = cell_position(4, row);
  m.regs->ds = pointer_segment(name);
  m.regs->si = pointer_offset(name);
  draw_text_alt_core(m);
  if (uses == kUnlimitedUses) {
    draw_key_text_alt(m, text_keys::draw_actor_item_list_5, cell_position(12, row));
    return;
  }
  compact_digits(m, std::min(uses, kHighestUses));
  std::uint16_t at = cell_position(12, row);
  if (uses <= 9) {
    const std::uint16_t count = m.regs->ax;
    draw_key_text_alt(m, text_keys::draw_actor_item_list_4, at);
    at = cell_position(13, row);
    m.regs->ax = count;
  }
  m.regs->ds = 0;
  m.regs->si = kDigitScratch;
  m.regs->bx = at;
  m.regs->dx = m.rd8(0, kTextColourFlag);
  draw_numeral_string_core(m);
}

}  // namespace

void battle_screens::draw_key_text_alt(Machine& m, TextKey key, std::uint16_t at) {
  const std::uint32_t words = text(m, key);
  m.regs->ax = 1;
  m.regs->bx = at;
  m.regs->ds = pointer_segment(words);
  m.regs->si = pointer_offset(words);
  draw_text_alt_core(m);
  text_done(m, key);
}

void draw_battle_member_boxes_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint16_t which = m.regs->ax;
    const std::uint8_t mask = which < 4      ? static_cast<std::uint8_t>(1 << which)
                              : which == 254 ? 0
                                             : 15;
    for (int k = 0; k < 4; ++k) {
      m.regs->ax = 0;
      m.regs->bx = cell_position(1 + 7 * k, 14);
      m.regs->cx = kBoxCells;
      if ((mask >> k & 1) != 0) {
        draw_window_core(m);
      } else {
        draw_tile_box_border_core(m);
      }
    }
    // The box loop leaves BX one box past the last; an empty first slot's label starts there.
    m.regs->bx = cell_position(1 + 7 * 4, 14);
    m.set_dl(mask);
    draw_battle_skill_list_core(m);
  });
}

void draw_battle_member_boxes(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_battle_skill_list_1})) return;
  draw_battle_member_boxes_core(m);
  computed::near_return(m);
}

void draw_battle_skill_list_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->es = kTextSegment;
  m.wr16(0, kBoxRecord, kMembers);
  m.wr16(0, kDigitScreen, 1);
  m.wr16(0, kBoxOrigin, cell_position(2, 15));
  m.regs->cx = 0;
  const std::uint16_t caller_dx = m.regs->dx;
  for (std::uint8_t k = 0; k < 4; ++k) {
    const std::uint8_t colour = (caller_dx >> k & 1) != 0 ? 0 : 1;
    m.regs->dx = colour;
    m.regs->si = m.rd16(0, kBoxRecord);
    const bool present = m.rd8(0, m.regs->si) != kEmptyMember;
    shift_in(m, kPresentMembers, present);
    if (present) {
      draw_member_box_text(m, k, colour);
    } else {
      // The label stands one column left of and one row below the cell in BX: the box's own
      // origin, which the step after each box leaves there, or for the first box whatever the
      // caller left there.
      draw_in_colour(m, colour, [&m] {
        const auto at = static_cast<std::uint16_t>((m.bh() + 1) << 8 | ((m.bl() - 1) & 0xFF));
        draw_key_text_alt(m, text_keys::draw_battle_skill_list_1, at);
      });
    }
    m.wr16(0, kBoxRecord, static_cast<std::uint16_t>(m.rd16(0, kBoxRecord) + kMemberSize));
    m.wr8(0, kBoxOrigin, static_cast<std::uint8_t>(m.rd8(0, kBoxOrigin) + 7));
    m.regs->bx = m.rd16(0, kBoxOrigin);
    m.regs->dx = caller_dx;
    m.regs->cx = static_cast<std::uint16_t>(k + 1);
  }
}

void draw_battle_skill_list(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_battle_skill_list_1})) return;
  draw_battle_skill_list_core(m);
  computed::near_return(m);
}

void draw_actor_item_list_core(Machine& m) {
  const std::uint8_t member = m.al();
  count_actor_available_items_core(m);
  if (m.al() == 0) {
    for (int i = 0; i < 4; ++i) hide_sprite(m, i);
    draw_key_text_alt(m, text_keys::draw_actor_item_list_1, cell_position(2, 11));
    draw_key_text_alt(m, text_keys::draw_actor_item_list_2, cell_position(2, 12));
    return;
  }
  const std::uint8_t scroll = m.rd8(0, static_cast<std::uint16_t>(kCommandScrolls + member));
  m.wr8(0, kListScroll, scroll);
  for (int r = 0; r < 3; ++r) draw_item_row(m, member, scroll, r);
}

void draw_actor_item_list(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_actor_item_list_1, text_keys::draw_actor_item_list_2,
                            text_keys::draw_actor_item_list_4, text_keys::draw_actor_item_list_5,
                            text_keys::draw_actor_item_list_6, text_keys::draw_actor_item_list_7,
                            text_keys::draw_class_icon_or_label_1})) {
    return;
  }
  keeping_registers(m, [&m] { draw_actor_item_list_core(m); });
  computed::near_return(m);
}

void selected_equipment_name_or_placeholder_core(Machine& m) {
  clear_battle_field_tiles_core(m);
  m.set_al(m.rd8(0, kCurrentMember));
  const std::uint16_t slot = selected_battle_equipment_core(m);
  const auto id = static_cast<std::uint8_t>(slot);
  const auto uses = static_cast<std::uint8_t>(slot >> 8);
  m.set_al(uses);
  m.set_ah(uses);
  m.set_cl(id);
  if (uses == kEmptySlot) {
    const std::uint32_t words = text(m, text_keys::selected_equipment_name_or_placeholder_1);
    m.regs->ds = pointer_segment(words);
    m.regs->si = pointer_offset(words);
  } else {
    m.regs->ds = kGlyphSegment;
    m.regs->si = static_cast<std::uint16_t>(kDescriptions + 27 * id);
  }
  m.regs->ax = 1;
  m.regs->bx = cell_position(1, 1);
  draw_text_alt_core(m);
  text_done(m, text_keys::selected_equipment_name_or_placeholder_1);
}

void selected_equipment_name_or_placeholder(Machine& m) {
  if (!texts_or_decline(m, {text_keys::selected_equipment_name_or_placeholder_1})) return;
  selected_equipment_name_or_placeholder_core(m);
  computed::near_return(m);
}

void draw_party_status_row_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->ax = 0;
  const std::uint8_t groups = m.rd8(0, kGroupCount);
  // The group number lives in AX between the steps, as the loop's counter.
  for (std::uint8_t g = 0; g < groups; ++g) {
    const auto row = static_cast<std::uint8_t>(11 + g);
    m.regs->ax = g;
    m.regs->di = kTargetNames;
    build_party_name_core(m);
    m.regs->es = 0;
    m.regs->si = kTargetNames;
    m.regs->ds = kGlyphSegment;
    m.regs->cx = 1;
    m.regs->bx = cell_position(17, row);
    draw_status_icons_core(m);
    compact_digits(m, m.rd8(0, static_cast<std::uint16_t>(kGroupStanding + 2 * g)));
    m.regs->bx = cell_position(26, row);
    m.regs->dx = m.rd8(0, kTextColourFlag);
    draw_numeral_string_core(m);
    m.regs->ax = static_cast<std::uint16_t>(g + 1);
  }
}

void draw_party_status_row(Machine& m) {
  draw_party_status_row_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
