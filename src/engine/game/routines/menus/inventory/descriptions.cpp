// The description line below the item menus, bank 0x34 (0x348262 for the menu context at
// 0xD83F, and 0x348284-0x348487, the game's description-handler table): the 26-byte description of
// the item under the cursor copied into the buffer at 0xD80F and drawn on screen 1, row 16, column
// 2; the list's two extra rows and the item menu's commands show texts of their own.

#include <initializer_list>

#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

// Turns the menu's cursor state in RAM into one line of text at row 16. The item handlers pick a
// side, a row and a list, copy 26 bytes into the description buffer and let draw_line print it.
// The command texts skip the buffer and are drawn straight from their text pointer. Cores take
// their input from emulated registers and RAM. Every wrapper whose core draws first checks that
// the texts are available, then runs the core and returns to the caller.
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kDescriptionSegment = 0x9000;
constexpr std::uint16_t kDescriptions = 0x53E0;  // 27 bytes per item
// The stride between records, one byte more than the 26 that are copied.
constexpr std::uint8_t kDescriptionBytes = 27;
constexpr std::uint8_t kBlankDescription = 255;
constexpr std::uint16_t kLineLength = 26;
constexpr std::uint16_t kLineCell = 0x1002;  // row 16, column 2
constexpr std::uint16_t kSideIndex0 = 0xD842;
constexpr std::uint16_t kSideIndex1 = 0xD843;
constexpr std::uint16_t kCurrentSide = 0xD852;
constexpr std::uint16_t kSelectedMember = 0xD853;
constexpr std::uint16_t kKeyItemMode = 0xD855;
constexpr std::uint8_t kNoEquipmentChange = 0x40;  // equipment_flags bit 6
constexpr std::uint16_t kMenuContext = 0xD83F;
constexpr std::uint8_t kCommandContext = 7;

// The description handlers return only when called from their own bank's code.
void return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

// List entries take two bytes, the item id and then its uses, so entry 3 lies 6 bytes into the
// list.
std::uint16_t word_address(std::uint16_t list, std::uint8_t index) {
  return static_cast<std::uint16_t>(list + 2 * index);
}

// The selected member's equipment words start 15 bytes into the record: slot 2 is at record + 19.
// The member number is read through SS, not DS.
std::uint16_t member_slot(Machine& m, std::uint8_t slot) {
  const std::uint8_t member = m.rd8(m.regs->ss, kSelectedMember);
  return static_cast<std::uint16_t>(member_record(member) + 15 + 2 * slot);
}

// The record of the word at DS:address: its item, or the blank one.
std::uint8_t record_of(Machine& m, std::uint16_t address) {
  // An entry with uses 0xFF is empty whatever its id says, so uses is tested first. Ids 252 to 255
  // also give the blank record; 251 is the last id with a record of its own. The compare calls
  // only set the emulated FLAGS, while the C++ tests make the choice.
  const std::uint8_t id = m.rd8(m.regs->ds, address);
  const std::uint8_t uses = m.rd8(m.regs->ds, static_cast<std::uint16_t>(address + 1));
  computed::compare<std::uint8_t>(m, uses, 0xFF);
  if (uses == 0xFF) return kBlankDescription;
  computed::compare<std::uint8_t>(m, id, 251);
  return id > 251 ? kBlankDescription : id;
}

// Copies 26 bytes from DS:SI and an 0xFF end into the buffer, with ES and DS kept on the stack.
void copy_line(Machine& m, const TextKey* key) {
  // DS and ES are popped in the reverse order below, so the caller gets its own segments back and
  // can go on reading menu state through DS. DI must already hold the buffer's offset, and without
  // a key SI must already point at the record.
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ds);
  if (key != nullptr) {
    const std::uint32_t t = text(m, *key);
    m.regs->ds = pointer_segment(t);
    m.regs->si = pointer_offset(t);
  } else {
    m.regs->ds = kDescriptionSegment;
  }
  m.regs->ax = 0;
  m.regs->cx = kLineLength;
  m.regs->es = 0;
  copy_bytes_terminated_core(m);
  // The text is released only after its bytes have been copied.
  if (key != nullptr) text_done(m, *key);
  m.regs->ds = computed::pop(m);
  m.regs->es = computed::pop(m);
}

void copy_record(Machine& m, std::uint8_t record) {
  // The product is 16 bits wide, so the highest record fits: 255 * 27 = 6885 (0x1AE5), which puts
  // the blank record at 0x6EC5.
  m.regs->ax = computed::multiply<std::uint8_t>(m, record, kDescriptionBytes);
  m.regs->si = static_cast<std::uint16_t>(kDescriptions + m.regs->ax);
  copy_line(m, nullptr);
}

// Prints the buffer through whatever DS holds, so the caller must set DS to a segment where offset
// kDescriptionBuffer is the buffer just filled.
void draw_line(Machine& m) {
  m.regs->ax = 1;
  m.regs->bx = kLineCell;
  m.regs->si = kDescriptionBuffer;
  draw_text_core(m);
}

// What differs between the item lists' handlers. item_line chooses among these by side and row,
// and the handlers fill them by position, so the field order matters.
struct ItemLine {
  std::uint16_t side1_list;  // the list on side 1
  bool side0_member;         // side 0 lists the member's equipment (else the bag)
  TextKey row8, row9;        // the extra rows' texts on side 0
};

// The line for the cursor of an item list; `blank` forces the blank record.
void item_line(Machine& m, const ItemLine& list, bool blank) {
  // Each side keeps its own cursor index, and only the current side's index is used.
  const bool side1 = m.rd8(m.regs->ds, kCurrentSide) != 0;
  const std::uint8_t index = m.rd8(m.regs->ds, side1 ? kSideIndex1 : kSideIndex0);
  m.regs->di = kDescriptionBuffer;
  if (blank) {
    // Tested first, so a blocked member gets the blank line on the extra rows and on side 1 too.
    copy_record(m, kBlankDescription);
  } else if (!side1 && (index == 8 || index == 9)) {
    // Only side 0 has the extra rows. On side 1 an index of 8 is an ordinary entry, such as the
    // ninth key item.
    const TextKey key = index == 8 ? list.row8 : list.row9;
    copy_line(m, &key);
  } else {
    const std::uint16_t word = side1               ? word_address(list.side1_list, index)
                               : list.side0_member ? member_slot(m, index)
                                                   : word_address(kBagItems, index);
    copy_record(m, record_of(m, word));
  }
}

}  // namespace

// Serves several menus by context: 1 to 3 describe an item, 7 describes a command, and any other
// value draws nothing. The caller gets back all registers except FLAGS.
void draw_menu_selection_description_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->es = kDescriptionSegment;
  const std::uint8_t context = m.rd8(0, kMenuContext);
  if (context >= 1 && context <= 3) {
    const std::uint8_t member = m.rd8(m.regs->ss, kSelectedMember);
    const bool side1 = m.rd8(0, kCurrentSide) != 0;
    const std::uint8_t g = m.rd8(0, side1 ? kSideIndex1 : kSideIndex0);
    std::uint16_t word = 0;
    if (side1) {
      // Side 1 lists key items in context 1, the bag in context 2, and in context 3 whichever of
      // the two the key-item mode selects.
      const bool key_items = context == 1 || (context == 3 && m.rd8(0, kKeyItemMode) != 0);
      word = word_address(key_items ? kKeyItems : kBagItems, g);
    } else {
      // For rows 8 and 9 this address points past the eight real rows, but it is not read: the
      // extra-row branch below takes them first.
      word = context == 1 ? word_address(kBagItems, g) : member_slot(m, g);
    }
    m.regs->di = kDescriptionBuffer;
    const std::uint8_t flags =
        m.rd8(m.regs->ss, static_cast<std::uint16_t>(member_record(member) + 10));
    // Only context 3 honours the flag, and it comes before the extra rows, so those go blank as
    // well.
    if (context == 3 && (flags & kNoEquipmentChange) != 0) {
      copy_record(m, kBlankDescription);
    } else if (!side1 && (g == 8 || g == 9)) {
      // The item list's first extra row shows key 152 in the inventory and key 153 on the
      // equipment screens, and the other row the other text.
      const bool first = (g == 8) == (context == 1);
      // Row 8 in context 1 and row 9 in context 2 or 3 make both tests agree and give the first
      // text.
      const TextKey key = first ? text_keys::draw_inventory_item_description_1
                                : text_keys::draw_inventory_item_description_2;
      copy_line(m, &key);
    } else {
      copy_record(m, record_of(m, word));
    }
    // draw_line reads the buffer through DS, so DS has to be set before the call.
    m.regs->ds = context == 3 ? m.regs->ss : 0;
    m.regs->es = kDescriptionSegment;
    draw_line(m);
  } else if (context == kCommandContext) {
    constexpr TextKey kCommandKeys[5] = {
        text_keys::draw_inventory_command_description_1, text_keys::field_menu_label_0,
        text_keys::field_menu_label_1, text_keys::field_menu_label_2,
        text_keys::field_menu_label_3};
    const std::uint8_t command = m.rd8(0, kSideIndex0);
    // Commands above 4 fall back to entry 0, which keeps the index inside the five keys.
    const TextKey key = command > 4 ? kCommandKeys[0] : kCommandKeys[command];
    const std::uint32_t t = text(m, key);
    m.regs->ds = pointer_segment(t);
    m.regs->si = pointer_offset(t);
    m.regs->ax = 1;
    m.regs->bx = kLineCell;
    draw_text_core(m);
    // Released after drawing, because DS:SI points into the text itself until then.
    text_done(m, key);
  }
  // Restoring the saved registers would overwrite FLAGS, so the current value is carried across.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_menu_selection_description(Machine& m) {
  // Lists each text the core can ask for, so a key added to the core belongs here too. When the
  // check fails, neither the core nor the return runs.
  if (!texts_or_decline(m, {text_keys::draw_inventory_item_description_1,
                            text_keys::draw_inventory_item_description_2,
                            text_keys::draw_inventory_command_description_1,
                            text_keys::field_menu_label_0, text_keys::field_menu_label_1,
                            text_keys::field_menu_label_2, text_keys::field_menu_label_3})) {
    return;
  }
  draw_menu_selection_description_core(m);
  computed::near_return(m);
}

// Draws nothing, so the line keeps what it showed before.
void ignore_menu_item_description_core(Machine&) {}

void ignore_menu_item_description(Machine& m) {
  return_in_bank(m);
}

// Side 0 is the bag and side 1 the key items.
void draw_inventory_item_description_core(Machine& m) {
  item_line(m,
            {kKeyItems, false, text_keys::draw_inventory_item_description_1,
             text_keys::draw_inventory_item_description_2},
            false);
  draw_line(m);
}

void draw_inventory_item_description(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_inventory_item_description_1,
                            text_keys::draw_inventory_item_description_2})) {
    return;
  }
  draw_inventory_item_description_core(m);
  return_in_bank(m);
}

// Side 0 is the member's equipment and side 1 the bag. The texts are passed in reverse, so row 8
// shows description 2.
void draw_equipment_item_description_core(Machine& m) {
  item_line(m,
            {kBagItems, true, text_keys::draw_equipment_item_description_2,
             text_keys::draw_equipment_item_description_1},
            false);
  draw_line(m);
}

void draw_equipment_item_description(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_equipment_item_description_1,
                            text_keys::draw_equipment_item_description_2})) {
    return;
  }
  draw_equipment_item_description_core(m);
  return_in_bank(m);
}

void draw_usable_equipment_description_core(Machine& m) {
  const std::uint8_t member = m.rd8(m.regs->ss, kSelectedMember);
  const std::uint8_t flags =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(member_record(member) + 10));
  const bool key_items = m.rd8(m.regs->ds, kKeyItemMode) != 0;
  item_line(
      m,
      {key_items ? kKeyItems : kBagItems, true, text_keys::draw_usable_equipment_description_2,
       text_keys::draw_usable_equipment_description_1},
      (flags & kNoEquipmentChange) != 0);
  // The lists and indices are read through the caller's DS; only the drawing uses SS, and DS is
  // then put back.
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = m.regs->ss;
  draw_line(m);
  m.regs->ds = ds;
}

void draw_usable_equipment_description(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_usable_equipment_description_1,
                            text_keys::draw_usable_equipment_description_2})) {
    return;
  }
  draw_usable_equipment_description_core(m);
  return_in_bank(m);
}

void draw_inventory_command_description_core(Machine& m) {
  const std::uint8_t command = m.rd8(m.regs->ds, kSideIndex0);
  // Command 0 and any value above 4 keep this first text.
  TextKey key = text_keys::draw_inventory_command_description_1;
  if (command == 1) key = text_keys::draw_inventory_command_description_2;
  if (command == 2) key = text_keys::draw_inventory_command_description_3;
  if (command == 3) key = text_keys::draw_inventory_command_description_4;
  if (command == 4) key = text_keys::field_menu_label_3;
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = kLineCell;
  draw_text_core(m);
  text_done(m, key);
}

void draw_inventory_command_description(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_inventory_command_description_1,
              text_keys::draw_inventory_command_description_2,
              text_keys::draw_inventory_command_description_3,
              text_keys::draw_inventory_command_description_4, text_keys::field_menu_label_3})) {
    return;
  }
  draw_inventory_command_description_core(m);
  return_in_bank(m);
}

}  // namespace tamrok::game
