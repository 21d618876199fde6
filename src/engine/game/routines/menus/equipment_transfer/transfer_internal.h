#pragma once

// What the equipment transfer panel's two files share: the panel's work bytes and the byte
// helpers its routines read them with (all through DS, which the panel keeps at 0).

#include <cstdint>

#include "game/routines/menus/equipment_items/routines.h"  // the list bytes and the record lookup
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::game::transfer {

inline constexpr std::uint16_t kBagCursor = 0xD843;     // the right list's cursor
inline constexpr std::uint16_t kListSelector = 0xD852;  // 0 the member's slots, 1 the bag
inline constexpr std::uint16_t kSelectedMember = 0xD853;
inline constexpr std::uint16_t kSlotsLocked = 0xD856;  // the member has no usable slot
inline constexpr std::uint16_t kPressedKeys = 0xC806;

inline constexpr std::uint16_t kFirstSlot = 0xD00F;  // member 0's equipment
inline constexpr std::uint16_t kEquipmentFlags = 10;
inline constexpr std::uint8_t kAllSlots = 0x80;       // equipment_flags bit 7
inline constexpr std::uint8_t kLastFourSlots = 0x20;  // bit 5
inline constexpr std::uint8_t kEmpty = 0xFF;
inline constexpr std::uint8_t kNoFirstChoice = 0xFF;
inline constexpr std::uint8_t kCrystalRow = 8;

inline constexpr std::uint16_t kKeyA = 0x04;
inline constexpr std::uint16_t kKeyB = 0x08;
inline constexpr std::uint16_t kKeysUpDown = 0x50;
inline constexpr std::uint16_t kKeyDown = 0x40;
inline constexpr std::uint16_t kKeyRight = 0x20;
inline constexpr std::uint16_t kKeyLeft = 0x80;
inline constexpr std::uint16_t kKeyY2 = 0x200;
inline constexpr std::uint16_t kKeysY2Y4 = 0xA00;

// The position of the refusal line: screen 1, row 16, column 2.
inline constexpr std::uint16_t kErrorScreen = 1;
inline constexpr std::uint16_t kErrorCell = 0x1002;

inline bool carry(const Machine& m) {
  return (m.regs->flags & emu::V30MZ::kCF) != 0;
}

inline void set_carry(Machine& m, bool value) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~emu::V30MZ::kCF) |
                                             (value ? emu::V30MZ::kCF : 0));
}

inline std::uint8_t byte_at(Machine& m, std::uint16_t address) {
  return m.rd8(m.regs->ds, address);
}

inline void put_byte(Machine& m, std::uint16_t address, std::uint8_t value) {
  m.wr8(m.regs->ds, address, value);
}

// CMP BYTE [address], value: true when equal.
inline bool byte_is(Machine& m, std::uint16_t address, std::uint8_t value) {
  const std::uint8_t held = byte_at(m, address);
  computed::compare<std::uint8_t>(m, held, value);
  return held == value;
}

// At the entry of the natives: true when every text the panel shows is available; otherwise the
// native declines and the cartridge's code runs the panel.
bool panel_texts_or_decline(Machine& m);

}  // namespace tamrok::game::transfer
