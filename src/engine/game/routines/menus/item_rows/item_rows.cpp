// The system library's item rows, bank 0x34 (0x343B07, 0x347C51-0x347CF3): an item's icon cell
// (from the item icon table at 0x9000:0x6EE0 and the icon map words at 0x4000:0xC0E7), its name
// (name table 0 of the name records) and its count, right-aligned in two digits ending ten
// columns after the icon; whole rows, and runs of rows one screen row apart.

#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kItemIcons = 0x6EE0;  // 0x9000: one byte per item, 0xFF none
constexpr std::uint16_t kIconCells = 0xC0E7;  // 0x4000: one map word per icon
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint8_t kNoIcon = 0xFF;
constexpr std::uint16_t kBlankCell = 0x1FD9;
constexpr std::uint8_t kEmptySlot = 0xFF;
constexpr std::uint8_t kWithoutCount = 0xFE;
constexpr std::uint8_t kFirstHiddenItem = 0xFC;
constexpr std::uint16_t kNameColumns = 9;

// The count, or the text that stands in for it, ending at the cell BX.
void draw_count(Machine& m) {
  if (m.dh() == kWithoutCount) {
    const std::uint32_t text_pointer = text(m, text_keys::draw_item_count_1);
    m.regs->ds = pointer_segment(text_pointer);
    m.regs->si = pointer_offset(text_pointer);
    // The text starts one column left of the count's last digit.
    m.set_bl(static_cast<std::uint8_t>(m.bl() - 1));
    draw_text_core(m);
    text_done(m, text_keys::draw_item_count_1);
    return;
  }
  m.regs->dx = m.dh();
  decimal_to_bcd_clamped_core(m);
  m.regs->cx = 2;
  draw_bcd_number_core(m);
}

// Icon and name of the item word DX.
void draw_icon_and_name(Machine& m) {
  draw_item_icon_core(m);
  draw_item_name_core(m);
}

}  // namespace

void draw_item_icon_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t dx = m.regs->dx;
  m.regs->ds = kRecordSegment;
  m.regs->dx = m.dl();
  m.regs->si = computed::add<std::uint16_t>(m, m.dl(), kItemIcons, 0);
  const std::uint8_t icon = m.rd8(m.regs->ds, m.regs->si);
  m.regs->cx = 0x0101;
  // The callees may leave the flags of the compare and the cell address as they find them: the
  // caller reads the carry.
  computed::compare<std::uint8_t>(m, icon, kNoIcon);
  if (icon == kNoIcon) {
    m.regs->dx = kBlankCell;
    fill_screen_rect_core(m);
  } else {
    m.regs->ds = kBank34Segment;
    m.regs->si =
        computed::add<std::uint16_t>(m, static_cast<std::uint16_t>(2 * icon), kIconCells, 0);
    draw_tilemap_core(m);
  }
  m.regs->dx = dx;
  m.regs->ax = ax;
  m.regs->bx = computed::increment<std::uint16_t>(m, bx, false);
}

void draw_item_icon(Machine& m) {
  draw_item_icon_core(m);
  computed::near_return(m);
}

void draw_item_name_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint32_t record = name_record(m, NameTable::items, m.dl());
  m.regs->ds = pointer_segment(record);
  m.regs->si = pointer_offset(record);
  draw_text_core(m);
  m.regs->ax = ax;
  m.regs->bx = computed::add<std::uint16_t>(m, bx, kNameColumns, 0);
}

void draw_item_name(Machine& m) {
  draw_item_name_core(m);
  computed::near_return(m);
}

void draw_item_count(Machine& m) {
  draw_count(m);
  computed::near_return(m);
}

void draw_item_entry_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  computed::compare<std::uint8_t>(m, m.dh(), kEmptySlot);
  if (m.dh() != kEmptySlot) {
    computed::compare<std::uint8_t>(m, m.dl(), kFirstHiddenItem);
    if (m.dl() < kFirstHiddenItem) {
      draw_icon_and_name(m);
      draw_count(m);
    }
  }
  m.regs->ds = ds;
}

void draw_item_entry_call_core(Machine& m) {
  draw_item_entry_core(m);
}

void draw_item_entry(Machine& m) {
  draw_item_entry_core(m);
  computed::near_return(m);
}

void draw_item_without_count_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  computed::compare<std::uint16_t>(m, m.regs->dx, 0xFEFF);
  if (m.regs->dx <= 0xFEFF) {
    const auto masked = static_cast<std::uint8_t>(m.dl() & kFirstHiddenItem);
    computed::compare<std::uint8_t>(m, masked, kFirstHiddenItem);
    if (masked != kFirstHiddenItem) draw_icon_and_name(m);
  }
  m.regs->ds = ds;
}

void draw_item_without_count(Machine& m) {
  draw_item_without_count_core(m);
  computed::near_return(m);
}

void draw_item_entry_rows_core(Machine& m) {
  // LOOP semantics: a count of 0 runs 65,536 rows.
  unsigned rows = m.regs->cx == 0 ? 0x10000u : m.regs->cx;
  for (; rows > 0; --rows) {
    m.regs->dx = m.rd16(m.regs->ds, m.regs->si);
    const std::uint16_t ax = m.regs->ax;
    const std::uint16_t cx = m.regs->cx;
    const std::uint16_t si = m.regs->si;
    const std::uint16_t bx = m.regs->bx;
    draw_item_entry_core(m);
    m.regs->bx = computed::add<std::uint16_t>(m, bx, 0x100, 0);
    m.regs->ax = ax;
    m.regs->cx = static_cast<std::uint16_t>(cx - 1);
    m.regs->si = computed::add<std::uint16_t>(m, si, 2, 0);
  }
}

void draw_item_entry_rows_entry_core(Machine& m) {
  draw_item_entry_rows_core(m);
}

void draw_item_entry_rows(Machine& m) {
  draw_item_entry_rows_entry_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
