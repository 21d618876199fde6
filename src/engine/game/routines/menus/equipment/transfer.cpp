// Equipment transfer and replacement, bank 0x34 (0x3442D3-0x34437E, 0x3445E2): the rules the
// equipment tab's transfer step applies before two picked item words change places (the tower
// keys stay among the key items and the members; a member holds one item of each class; some
// items never leave a member), the stat bonuses of the items that leave and arrive, the swap
// itself, and the slots a member may change.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/equipment/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using emu::V30MZ;

namespace {

constexpr std::uint16_t kCursorSide0 = 0xD842;
constexpr std::uint16_t kCurrentSide = 0xD852;
constexpr std::uint16_t kSelectedMember = 0xD853;
constexpr std::uint16_t kFirstPickSide = 0xD854;
constexpr std::uint16_t kKeyItemMode = 0xD855;
constexpr std::uint16_t kEquipmentLocked = 0xD856;
constexpr std::uint16_t kSide1 = 0xD07C;  // the bag, then the key items: every side-1 word
constexpr std::uint8_t kEmpty = 0xFF;
constexpr std::uint8_t kFirstTowerKey = 17;
constexpr std::uint8_t kLastTowerKey = 19;
constexpr std::uint8_t kFirstFixedItem = 0x80;  // items a member's slot never gives up
constexpr std::uint8_t kLastFixedItem = 0xFB;

constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;  // 0x9000: one record offset per item
constexpr std::uint16_t kItemFlags = 0;
constexpr std::uint16_t kItemPower = 4;
constexpr std::uint16_t kItemPassive = 5;
constexpr std::uint8_t kClassBits = 0x3C;
constexpr std::uint8_t kDefenceOnly = 0x40;

// Member record fields.
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint16_t kStrength = 11;
constexpr std::uint16_t kDefence = 12;
constexpr std::uint16_t kAgility = 13;
constexpr std::uint16_t kMagic = 14;
constexpr std::uint16_t kSlots = 15;
constexpr std::uint8_t kSlotsLocked = 0x40;     // equipment_flags bit 6
constexpr std::uint8_t kFirstFourFixed = 0x20;  // bit 5
constexpr std::uint8_t kPassiveBonus = 10;

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>((m.regs->flags & ~V30MZ::kCF) | (carry ? V30MZ::kCF : 0));
}

std::uint8_t ss8(Machine& m, std::uint16_t address) {
  return m.rd8(m.regs->ss, address);
}

bool is_tower_key(std::uint8_t id) {
  return id >= kFirstTowerKey && id <= kLastTowerKey;
}

// A word the tower-key rule lets move: empty, or a tower key whatever its uses.
bool empty_or_tower_key(Machine& m, std::uint16_t word) {
  if (ss8(m, static_cast<std::uint16_t>(word + 1)) == kEmpty) return true;
  return is_tower_key(ss8(m, word));
}

// With SI at a side-1 word, SI and DI change places, so that SI is the member's slot.
void member_slot_first(Machine& m) {
  computed::compare<std::uint16_t>(m, m.regs->si, kSide1);
  if (m.regs->si >= kSide1) std::swap(m.regs->si, m.regs->di);
}

// The record of the member whose slots hold the word at `slot`.
std::uint16_t record_of_slot(std::uint16_t slot) {
  if (slot < 0xD02E) return 0xD000;
  if (slot < 0xD04D) return 0xD01F;
  if (slot < 0xD06C) return 0xD03E;
  return 0xD05D;
}

// BX := the record offset of item BL in the items table.
void item_record(Machine& m) {
  const auto at = static_cast<std::uint16_t>(kItemPointers + 2 * m.bl());
  m.regs->bx = static_cast<std::uint16_t>(
      table_at(m, Table::items, kTableSegment, at) |
      table_at(m, Table::items, kTableSegment, static_cast<std::uint16_t>(at + 1)) << 8);
}

std::uint8_t item_byte(Machine& m, std::uint16_t field) {
  return table_at(m, Table::items, kTableSegment, static_cast<std::uint16_t>(m.regs->bx + field));
}

// A member byte of the record at BP changed by `amount`, held within 0-255.
void change_stat(Machine& m, std::uint16_t field, std::uint8_t amount, bool add) {
  const auto at = static_cast<std::uint16_t>(m.regs->bp + field);
  const std::uint8_t value = ss8(m, at);
  std::uint8_t changed = add ? computed::add<std::uint8_t>(m, value, amount, 0)
                             : computed::subtract<std::uint8_t>(m, value, amount, 0);
  if ((m.regs->flags & V30MZ::kCF) != 0) changed = add ? 0xFF : 0;
  m.wr8(m.regs->ss, at, changed);
}

// The stat bonus of the word at `word` given to (or taken from) the member at BP: AL the item's
// flags, AH its power, then its passive kind.
void bonus(Machine& m, std::uint16_t word, bool add) {
  m.set_bl(ss8(m, word));
  if (ss8(m, static_cast<std::uint16_t>(word + 1)) == kEmpty) return;
  item_record(m);
  m.set_al(item_byte(m, kItemFlags));
  if ((m.al() & kClassBits) == 0) return;
  m.set_ah(item_byte(m, kItemPower));
  change_stat(m, kDefence, m.ah(), add);
  if ((m.al() & kDefenceOnly) != 0) return;
  m.set_al(item_byte(m, kItemPassive));
  switch (m.al()) {
    case 0:
      break;
    case 1:
      change_stat(m, kStrength, kPassiveBonus, add);
      break;
    case 2:
      change_stat(m, kAgility, kPassiveBonus, add);
      break;
    case 3:
      change_stat(m, kMagic, kPassiveBonus, add);
      break;
    default:
      change_stat(m, kStrength, kPassiveBonus, add);
      change_stat(m, kAgility, kPassiveBonus, add);
      break;
  }
}

}  // namespace

void validate_key_item_transfer_core(Machine& m) {
  const std::uint16_t si = m.regs->si;
  const std::uint16_t di = m.regs->di;
  const std::uint8_t first_side = ss8(m, kFirstPickSide);
  computed::compare<std::uint8_t>(m, first_side, ss8(m, kCurrentSide));
  if (first_side == ss8(m, kCurrentSide)) {
    set_carry(m, false);  // a move within one side
    return;
  }
  member_slot_first(m);
  bool refused = false;
  if (ss8(m, kKeyItemMode) != 0) {
    // Among the key items only tower keys and empty places change places with a slot.
    refused = !empty_or_tower_key(m, m.regs->si) || !empty_or_tower_key(m, m.regs->di);
  } else {
    // A tower key never goes into the bag.
    refused = ss8(m, static_cast<std::uint16_t>(m.regs->si + 1)) != kEmpty &&
              is_tower_key(ss8(m, m.regs->si));
  }
  set_carry(m, refused);
  m.regs->si = si;
  m.regs->di = di;
}

void validate_key_item_transfer(Machine& m) {
  validate_key_item_transfer_core(m);
  computed::near_return(m);
}

void prepare_equipment_transfer_core(Machine& m) {
  const std::uint16_t si = m.regs->si;
  const std::uint16_t di = m.regs->di;
  m.set_al(ss8(m, kFirstPickSide));
  computed::compare<std::uint8_t>(m, m.al(), ss8(m, kCurrentSide));
  if (m.al() == ss8(m, kCurrentSide)) return;
  member_slot_first(m);
  replace_equipment_core(m);
  m.regs->si = si;
  m.regs->di = di;
}

void prepare_equipment_transfer(Machine& m) {
  prepare_equipment_transfer_core(m);
  computed::near_return(m);
}

void replace_equipment_core(Machine& m) {
  const std::uint16_t slot = m.regs->si;
  const std::uint16_t arriving = m.regs->di;
  m.regs->bp = m.regs->dx = record_of_slot(slot);
  const std::uint8_t held = ss8(m, slot);
  if (held >= kFirstFixedItem && held <= kLastFixedItem) {
    set_carry(m, true);
    return;
  }
  m.regs->ax = m.regs->es = kTableSegment;
  m.set_bl(ss8(m, arriving));
  if (ss8(m, static_cast<std::uint16_t>(arriving + 1)) != kEmpty) {
    item_record(m);
    m.set_ah(item_byte(m, kItemFlags));
    if ((m.ah() & kClassBits) != 0) {
      // A member holds one item of each class: the classes of the other slots' items.
      m.regs->bp = static_cast<std::uint16_t>(m.regs->dx + kSlots);
      m.regs->cx = 8;
      m.set_al(0);
      for (; m.regs->cx != 0;
           --m.regs->cx, m.regs->bp = static_cast<std::uint16_t>(m.regs->bp + 2)) {
        if (m.regs->bp == slot) continue;
        if (ss8(m, static_cast<std::uint16_t>(m.regs->bp + 1)) == kEmpty) continue;
        m.set_bl(ss8(m, m.regs->bp));
        item_record(m);
        m.set_bh(static_cast<std::uint8_t>(item_byte(m, kItemFlags) & kClassBits));
        m.set_al(static_cast<std::uint8_t>(m.al() | m.bh()));
      }
      if ((m.ah() & m.al()) != 0) {
        m.regs->bp = m.regs->dx;
        set_carry(m, true);
        return;
      }
      m.regs->bp = m.regs->dx;
    }
  }
  bonus(m, slot, false);
  bonus(m, arriving, true);
  set_carry(m, false);
}

void replace_equipment_stats_core(Machine& m) {
  replace_equipment_core(m);
}

void replace_equipment_stats(Machine& m) {
  replace_equipment_stats_core(m);
  computed::near_return(m);
}

void swap_equipment_records_core(Machine& m) {
  const std::uint16_t first = m.rd16(m.regs->ss, m.regs->si);
  const std::uint16_t second = m.rd16(m.regs->ss, m.regs->di);
  m.wr16(m.regs->ss, m.regs->si, second);
  m.wr16(m.regs->ss, m.regs->di, first);
}

void swap_equipment_records(Machine& m) {
  swap_equipment_records_core(m);
  computed::near_return(m);
}

void equipment_slot_bounds_core(Machine& m) {
  m.regs->dx = static_cast<std::uint16_t>((m.regs->dx & 0xFF00) | 31);
  m.regs->ax = computed::multiply<std::uint8_t>(m, ss8(m, kSelectedMember), m.dl());
  m.regs->si = static_cast<std::uint16_t>(0xD000 + m.regs->ax);
  m.set_al(ss8(m, static_cast<std::uint16_t>(m.regs->si + kEquipmentFlags)));
  const std::uint8_t cursor = ss8(m, kCursorSide0);
  m.set_bl(cursor);
  if ((m.al() & kSlotsLocked) != 0) {
    m.regs->dx = 0x0808;  // no slot: the selection cursor is hidden
    m.wr8(m.regs->ss, kEquipmentLocked, 1);
    return;
  }
  const bool first_four_fixed = (m.al() & kFirstFourFixed) != 0;
  m.regs->dx = first_four_fixed ? 0x0704 : 0x0700;
  m.wr8(m.regs->ss, kEquipmentLocked, 0);
  if (first_four_fixed && cursor <= 3) m.wr8(m.regs->ss, kCursorSide0, 4);
}

void equipment_slot_bounds(Machine& m) {
  equipment_slot_bounds_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
