#pragma once

// What every field item effect of bank 0x35 shares: the calls into bank 0x34 with CS = 0x4000,
// the refusal through the unusable-item box and the success sound, both reported in CF. The key
// items (key_items/) refuse through the same box.

#include <cstdint>

#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::game::field_items {

inline constexpr std::uint16_t kFieldSegment = 0x5000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
// `wait_unusable_item_message`, bank 0x34: the box, a key wait, every register kept.
inline constexpr std::uint16_t kUnusableItemMessage = 0x281F;
inline constexpr std::uint8_t kUsedSound = 0x11;

// Member record fields, from DI.
inline constexpr std::uint16_t kStatus = 0;
inline constexpr std::uint16_t kHp = 6;
inline constexpr std::uint16_t kHpMax = 8;
inline constexpr std::uint16_t kEquipmentFlags = 10;
inline constexpr std::uint16_t kStrength = 11;
inline constexpr std::uint16_t kAgility = 13;
inline constexpr std::uint16_t kMagic = 14;
inline constexpr std::uint16_t kEquipment = 15;
// Item record bytes, from ES:BX.
inline constexpr std::uint16_t kPower = 4;
inline constexpr std::uint16_t kPassiveBits = 5;

inline constexpr std::uint8_t kDead = 0x01;
inline constexpr std::uint8_t kDeadOrStone = 0x03;

// STC or CLC: only CF changes.
inline void set_carry(Machine& m, bool carry) {
  if (carry) {
    m.regs->flags |= emu::V30MZ::kCF;
  } else {
    m.regs->flags &= static_cast<std::uint16_t>(~emu::V30MZ::kCF);
  }
}

// A bank-0x34 body run with CS = 0x4000, CS put back to bank 0x35 afterwards; false (CS left
// where the body put it) when the body handed control elsewhere.
inline bool library_call(Machine& m, void (*body)(Machine&)) {
  m.regs->cs = kLibrarySegment;
  body(m);
  if (m.regs->cs != kLibrarySegment) return false;
  m.regs->cs = kFieldSegment;
  return true;
}

// A bank-0x34 body run with CS = 0x4000 as the key items call them: CS = 0x5000 is put back
// afterwards whatever the body left in it.
inline void key_item_library_call(Machine& m, void (*body)(Machine&)) {
  m.regs->cs = kLibrarySegment;
  body(m);
  m.regs->cs = kFieldSegment;
}

// A far call-out into bank 0x34; false when the game did not come back to bank 0x35.
inline bool library_callout(Machine& m, std::uint16_t offset) {
  m.call_far(kLibrarySegment, offset);
  return m.regs->cs == kFieldSegment;
}

// The byte of the target's record at DI + `field`.
inline std::uint8_t member8(const Machine& m, std::uint16_t field) {
  return m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->di + field));
}
inline void set_member8(Machine& m, std::uint16_t field, std::uint8_t value) {
  m.wr8(m.regs->ds, static_cast<std::uint16_t>(m.regs->di + field), value);
}
// The byte of the item's record at ES:BX + `field`.
inline std::uint8_t item8(const Machine& m, std::uint16_t field) {
  return m.rd8(m.regs->es, static_cast<std::uint16_t>(m.regs->bx + field));
}

// TEST of the target's status against `mask`: true when one of the bits is set.
inline bool status_has(Machine& m, std::uint8_t mask) {
  const std::uint8_t status = member8(m, kStatus);
  computed::test<std::uint8_t>(m, status, mask);
  return (status & mask) != 0;
}

// The refusal of an item effect: AX = 0, the unusable-item box, CF = 1. The key items' refusal
// is AL = 0 and the box, each key item reporting it in CF its own way. False when the box did
// not return to bank 0x35.
bool refuse_field_item(Machine& m);
bool refuse_key_item(Machine& m);
// The success sound `sound` in AX through `play_menu_sound_preserving_registers`, then CF = 0.
bool field_item_used(Machine& m, std::uint8_t sound);

// A native's return: the far return only while the body left CS in bank 0x35.
inline void far_return_in_field(Machine& m) {
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}
inline void near_return_in_field(Machine& m) {
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

}  // namespace tamrok::game::field_items
