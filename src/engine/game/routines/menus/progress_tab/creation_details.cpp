// The creation type in detail, bank 0x34 (0x345661-0x3459C3): the preview beside the unlock
// browser's grid (name, large picture, hit points and stats, or a locked notice), the growth
// review's detail screen with the type's race, stats and starting equipment, and the description
// of the equipment item under the review's cursor.

#include <algorithm>

#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/progress_tab/creation_drawing.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/creation/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

using namespace creation_drawing;

// Shows the creation type under the grid cursor, as a small preview or as a full detail screen.
// Both have the type's data written into a template member record, then read hit points and stats
// back from it, with a layout table holding the positions that differ. The item description reads
// the equipment in that same template, so the panel must have been drawn for the current type
// first. Entries that draw texts by key check that these are available before drawing anything.
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kSlotCursor = 0xD845;
constexpr std::uint16_t kPage = 0xD852;
constexpr std::uint16_t kTemplate = 0xD8FE;  // the creation template, a member record
constexpr std::uint16_t kTemplateHp = kTemplate + 6;
constexpr std::uint16_t kTemplateStats = kTemplate + 11;      // strength, defense, agility, magic
constexpr std::uint16_t kTemplateEquipment = kTemplate + 15;  // eight [item id, uses] pairs
constexpr std::uint16_t kDescriptionCopy = 0xD80F;
constexpr std::uint8_t kDescriptionLength = 26;
constexpr std::uint8_t kEmptyItem = 0xFF;
constexpr std::uint8_t kFirstUnlistedItem = 0xFC;
constexpr std::uint8_t kRacesPerPage = 5;
// Stats are drawn two digits wide, so a higher one shows as 99; the template keeps its real value.
constexpr std::uint8_t kStatCap = 99;

constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kWindowInside = 0x1FD9;

// A number in the game's digit cells, `digits` wide.
void draw_digits(Machine& m, unsigned value, std::uint16_t screen, std::uint16_t position,
                 int digits) {
  // AX, BX and CX are loaded after the conversion, so nothing it does to them can spoil the
  // screen, position or width.
  m.regs->dx = static_cast<std::uint16_t>(value);
  decimal_to_bcd_clamped_core(m);
  m.regs->ax = screen;
  m.regs->bx = position;
  m.regs->cx = static_cast<std::uint16_t>(digits);
  draw_bcd_number_core(m);
}

// Both screens of the preview area blank: the picture's layer clear, the text layer the
// window's inside.
void clear_preview(Machine& m) {
  // Rows 3 to 16 and columns 2 to 9 on both screens: the picture, name, hit points, stats and the
  // two closing texts all start inside this area.
  fill(m, 1, at(3, 2), 8, 14, kBlankCell);
  fill(m, 0, at(3, 2), 8, 14, kWindowInside);
}

// Positions are cells as made by `at`, row in the high byte. The stat labels and values go to
// screen 1 whatever `screen` says.
struct PanelLayout {
  std::uint16_t screen;  // of the name and the hit points
  std::uint16_t name;
  int hp_key;
  std::uint16_t hp_label;
  std::uint16_t hp_digits;
  int stat_keys[4];
  std::uint16_t first_stat;
  int stat_step;  // rows between the labels
};

constexpr PanelLayout kDetailLayout{0,         at(13, 2),        73,        at(14, 3),
                                    at(14, 8), {74, 76, 78, 80}, at(4, 13), 2};
constexpr PanelLayout kPreviewLayout{1,         at(9, 2),         84,        at(10, 3),
                                     at(10, 8), {85, 86, 87, 88}, at(11, 3), 1};
constexpr int kStatValueKeys[4] = {75, 77, 79, 81};

// The type's hit points: the label, carrying them itself when its text has a value token.
void draw_panel_hp(Machine& m, const PanelLayout& layout) {
  const auto key = static_cast<TextKey>(layout.hp_key);
  const std::uint16_t hp = m.rd16(m.regs->ss, kTemplateHp);
  // The number is drawn once: inside the label when its text has a token, otherwise as three digit
  // cells at `hp_digits`.
  const bool token = has_value_tokens(m, key);
  {
    TextValues values;
    values.set(U"hp", decimal_text(hp, 3));
    draw_key_n(m, layout.hp_key, layout.screen, layout.hp_label, 2);
  }
  if (!token) draw_digits(m, hp, layout.screen, layout.hp_digits, 3);
}

void draw_panel_stats(Machine& m, const PanelLayout& layout, bool detail) {
  for (int i = 0; i < 4; ++i) {
    // Each 0x100 is one row, so the labels fall on rows 4, 6, 8 and 10 of the detail screen and on
    // rows 11 to 14 of the preview.
    const auto label = plus(layout.first_stat, layout.stat_step * i * 0x100);
    const unsigned stat = std::min(m.rd8(m.regs->ss, plus(kTemplateStats, i)), kStatCap);
    draw_key_n(m, layout.stat_keys[i], 1, label, 4);
    if (!detail) {
      // The preview has one row per stat, so the digits go on the label's own row, five columns to
      // the right.
      draw_digits(m, stat, 1, plus(label, 5), 2);
      continue;
    }
    // The detail screen puts the value under its label: for a label at row 4, column 13, the value
    // text starts at row 5, column 15 and the digits at column 17.
    const auto value_key = static_cast<TextKey>(kStatValueKeys[i]);
    const bool token = has_value_tokens(m, value_key);
    {
      TextValues values;
      values.set(U"value", decimal_text(stat, 2));
      draw_key_n(m, kStatValueKeys[i], 1, plus(label, 0x0102), 1);
    }
    if (!token) draw_digits(m, stat, 1, plus(label, 0x0104), 2);
  }
}

}  // namespace

// One missing text among keys 65 to 90 rejects the whole set, which serves the browser, the
// preview and the detail screen together.
bool creation_browser_texts_available(Machine& m) {
  for (int key = 65; key <= 90; ++key) {
    if (!text_available(m, static_cast<TextKey>(key))) return false;
  }
  return true;
}

void template_stats_panel_core(Machine& m, bool detail) {
  const PanelLayout& layout = detail ? kDetailLayout : kPreviewLayout;
  creation_type_index_core(m);
  // The type is kept aside because the name lookup needs it in AL again after the template has
  // been filled.
  const std::uint8_t type = m.al();
  m.regs->di = kTemplate;
  creation_template_core(m);

  m.set_al(type);
  lookup_name_record_core(m);
  m.regs->ax = layout.screen;
  m.regs->bx = layout.name;
  draw_text_core(m);

  draw_panel_hp(m, layout);
  draw_panel_stats(m, layout, detail);

  if (detail) {
    // The equipment is read through DS = 0 and the stats through SS, which is the same record only
    // while SS is 0. The eight pairs start at 0xD8FE + 15 = 0xD90D.
    m.regs->ds = 0;
    m.regs->si = kTemplateEquipment;
    m.regs->cx = 8;
    m.regs->ax = 1;
    m.regs->bx = at(4, 20);
    draw_item_entry_rows_core(m);
  } else {
    draw_key(m, 89, 1, at(15, 3));
    draw_key(m, 90, 1, at(16, 3));
  }
}

void draw_creation_unlock_preview_call_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  creation_type_index_core(m);
  creation_type_unlocked_core(m);
  // ZF set means the type is locked: the area is cleared and the notice drawn, with no highlighted
  // icon and no template filled. This path puts back DS alone, while the unlocked one restores
  // everything but the flags.
  if ((m.regs->flags & emu::V30MZ::kZF) != 0) {
    clear_preview(m);
    draw_key(m, 82, 0, at(10, 2));
    draw_key(m, 83, 1, at(16, 3));
    m.regs->ds = saved.ds;
    return;
  }
  creation_walking_icon_core(m);
  clear_preview(m);
  // Clearing the preview overwrote AX, so the type is worked out again for the picture, which
  // takes it from AL.
  creation_type_index_core(m);
  creation_large_graphic_core(m);
  template_stats_panel_core(m, false);
  put_back_registers(m, saved);
}

void draw_creation_unlock_preview(Machine& m) {
  if (!creation_browser_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_creation_unlock_preview_call_core(m);
  computed::near_return(m);
}

// Draws the preview without testing the event flag or highlighting the grid icon, so the caller
// decides whether the type may be shown.
void draw_creation_selected_preview(Machine& m) {
  if (!creation_browser_texts_available(m)) {
    decline_native(m);
    return;
  }
  const emu::V30MZRegisters saved = *m.regs;
  clear_preview(m);
  creation_type_index_core(m);
  creation_large_graphic_core(m);
  template_stats_panel_core(m, false);
  put_back_registers(m, saved);
  computed::near_return(m);
}

void draw_creation_type_detail_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  open_creation_screen(m);
  window(m, at(12, 1), 10, 4);
  window(m, at(0, 11), 18, 18);
  window(m, at(0, 11), 18, 2);
  window(m, at(16, 1), 28, 2);
  window(m, at(0, 1), 10, 3);
  draw_key(m, 69, 0, at(1, 2));
  draw_key(m, 70, 1, at(0, 14));
  draw_key(m, 71, 1, at(14, 12));
  const std::uint16_t ss = m.regs->ss;
  // The race number runs across pages: page 2, row 3 is race 2 x 5 + 3 = 13.
  m.regs->ax = static_cast<std::uint16_t>(m.rd8(ss, kPage) * kRacesPerPage + m.rd8(ss, kRow));
  m.regs->bx = at(0, 20);
  draw_creation_race_label_core(m);
  draw_key(m, 72, 0, at(3, 12));
  template_stats_panel_core(m, true);
  // The panel leaves AX changed, so the type index is worked out again before the picture is
  // drawn.
  creation_type_index_core(m);
  creation_large_graphic_core(m);
  put_back_registers(m, saved);
}

void draw_creation_type_detail_screen(Machine& m) {
  if (!creation_browser_texts_available(m)) {
    decline_native(m);
    return;
  }
  draw_creation_type_detail_screen_core(m);
  computed::near_return(m);
}

void draw_creation_item_description_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = ss;
  // Each slot takes two bytes: cursor 3 reads the item id at 0xD90D + 6 = 0xD913 and its uses at
  // 0xD914. A slot counts as empty by the uses byte being 0xFF, whatever its id.
  const auto pair = static_cast<std::uint16_t>(kTemplateEquipment + 2 * m.rd8(ss, kSlotCursor));
  std::uint8_t item = m.rd8(ss, pair);
  // An empty slot, or an id past the item list, shows the blank description of item 255.
  if (m.rd8(ss, plus(pair, 1)) == kEmptyItem || item >= kFirstUnlistedItem) item = kEmptyItem;
  m.regs->ds = kRecordSegment;
  // Descriptions lie 27 bytes apart, so item 255 is at offset 6885 from the first. 26 bytes are
  // copied to work memory, and the text is drawn from that copy.
  m.regs->si = static_cast<std::uint16_t>(kDescriptions + 27 * item);
  m.regs->es = 0;
  m.regs->di = kDescriptionCopy;
  m.regs->ax = 0;
  m.regs->cx = kDescriptionLength;
  copy_bytes_terminated_core(m);
  m.regs->ds = ss;
  m.regs->si = kDescriptionCopy;
  m.regs->ax = 1;
  m.regs->bx = at(16, 2);
  draw_text_core(m);
}

void draw_creation_item_description(Machine& m) {
  draw_creation_item_description_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
