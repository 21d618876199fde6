// The inventory tab's screen, bank 0x34 (0x342B08-0x342C8A): the windows and headings, the
// member sprites parked below the screen, the eight bag rows with their counts and the nine key
// items with icon and name only.

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

// Draws the inventory tab from the bag and key-item lists in RAM, whose entries are two bytes
// each, id and then uses. The screen routine parks the member sprites, draws the windows, and then
// places headings, bag rows, pictures and key items inside them. Arguments travel in emulated
// registers, with the cell in BX. The wrappers whose cores draw keyed texts check for those texts
// first.
constexpr std::uint8_t kEmptySlot = 0xFF;
// Ids 252 to 255 get no key-item row.
constexpr std::uint8_t kFirstHiddenItem = 0xFC;
constexpr std::uint16_t kGraphicsSegment = 0x9000;
constexpr std::uint16_t kBagPicture = 0x3040;  // 2x2 map words
constexpr int kBagRows = 8;
constexpr int kKeyItemRows = 9;

// The row goes in the high byte and the column in the low one: cell(12, 5) is 0x0C05.
std::uint16_t cell(int row, int column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

// The registers a routine keeps for its caller (all but FLAGS).
void restore_all_but_flags(Machine& m, const emu::V30MZRegisters& saved) {
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

}  // namespace

void draw_inventory_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->bx = cell(4, 4);
  for (int k = 0; k < kBagRows; ++k) {
    // Read through DS, so draw_item_entry_core must leave DS at 0 for the next row. Empty slots
    // are passed on unchecked.
    m.regs->dx = m.rd16(m.regs->ds, static_cast<std::uint16_t>(kBagItems + 2 * k));
    draw_item_entry_core(m);
    m.regs->ax = 0;
    // Sets the cell for the next pass: rows 4 to 11 are drawn, and BX is left at row 12.
    m.regs->bx = cell(5 + k, 4);
  }
}

void draw_inventory_items_core(Machine& m) {
  draw_inventory_core(m);
}

void draw_inventory_items(Machine& m) {
  draw_inventory_items_core(m);
  computed::near_return(m);
}

void draw_key_items_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  draw_key_text(m, text_keys::draw_key_items_1, 0, cell(3, 18));
  for (int k = 0; k < kKeyItemRows; ++k) {
    const std::uint16_t word = m.rd16(0, static_cast<std::uint16_t>(kKeyItems + 2 * k));
    const auto id = static_cast<std::uint8_t>(word);
    const auto uses = static_cast<std::uint8_t>(word >> 8);
    // A skipped entry leaves a gap, since the row depends on k alone: entry 2 belongs to row 7
    // whatever comes before it.
    if (uses == kEmptySlot || id >= kFirstHiddenItem) continue;
    m.regs->ax = 0;
    m.regs->bx = cell(5 + k, 19);
    m.regs->dx = word;
    draw_item_icon_core(m);
    const std::uint32_t record = name_record(m, NameTable::items, id);
    m.regs->ds = pointer_segment(record);
    m.regs->si = pointer_offset(record);
    // No cell is set for the name: AX and BX are used as draw_item_icon_core leaves them.
    draw_text_core(m);
  }
  restore_all_but_flags(m, saved);
}

void draw_key_items(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_key_items_1})) return;
  draw_key_items_core(m);
  computed::near_return(m);
}

void draw_inventory_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  for (int member = 0; member < 4; ++member) {
    m.regs->ax = static_cast<std::uint16_t>(8 + 4 * member);
    // Steps both bytes at once: 0, 0x0204, 0x0408, 0x060C.
    m.regs->dx = static_cast<std::uint16_t>(0x0204 * member);
    m.regs->bx = 0x9600;
    set_sprite_16x16_core(m);
  }
  struct Window {
    int row, column, width, height;
  };
  // The two list windows stand side by side, columns 1 to 16 and 17 to 28. The last one frames the
  // description line on row 16.
  constexpr Window kWindows[] = {
      {0, 1, 28, 15}, {2, 1, 16, 14}, {2, 17, 12, 14}, {0, 1, 8, 3}, {16, 1, 28, 2}};
  for (const Window& w : kWindows) {
    m.regs->ax = 0;
    m.regs->bx = cell(w.row, w.column);
    // Height in the high byte, width in the low one: 28 by 15 gives 0x0F1C.
    m.regs->cx = static_cast<std::uint16_t>(w.height << 8 | w.width);
    draw_window_core(m);
  }
  draw_key_text(m, text_keys::draw_inventory_screen_1, 0, cell(1, 3));
  draw_key_text(m, text_keys::draw_inventory_screen_2, 1, cell(0, 9));
  draw_key_text(m, text_keys::draw_inventory_screen_3, 1, cell(12, 5));
  draw_inventory_core(m);
  m.regs->ds = kGraphicsSegment;
  m.regs->si = kBagPicture;
  m.regs->ax = 1;
  m.regs->bx = cell(13, 4);
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
  const std::uint32_t icon = text(m, text_keys::inventory_screen_icon);
  m.regs->ds = pointer_segment(icon);
  m.regs->si = pointer_offset(icon);
  m.regs->ax = 1;
  m.regs->bx = cell(12, 4);
  // Limits the drawing to one character of the text.
  m.regs->cx = 1;
  draw_text_n_white_core(m);
  m.regs->ds = saved.ds;
  draw_key_items_core(m);
  restore_all_but_flags(m, saved);
}

void draw_inventory_screen(Machine& m) {
  // Includes the key-item heading, because the core draws that list too.
  if (!texts_or_decline(m, {text_keys::draw_inventory_screen_1, text_keys::draw_inventory_screen_2,
                            text_keys::draw_inventory_screen_3, text_keys::draw_key_items_1,
                            text_keys::inventory_screen_icon})) {
    return;
  }
  draw_inventory_screen_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
