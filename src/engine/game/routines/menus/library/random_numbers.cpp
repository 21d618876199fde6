// The system library's random numbers, bank 0x34 (entries 0x3401BD, 0x3401D7): draws from the
// cartridge's fixed 256-byte table, indexed by a counter that advances on every draw plus the
// VBlank counter, so two draws in one frame read neighbouring entries.

#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/computed_muldiv.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kRandomTable = 0x0BD7;
constexpr std::uint16_t kRandomCounter = 0xC80A;
constexpr std::uint16_t kVblankCounter = 0xC80C;

std::uint8_t next_random_byte(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto counter = static_cast<std::uint16_t>(m.rd16(ss, kRandomCounter) + 1);
  m.wr16(ss, kRandomCounter, counter);
  const auto index = static_cast<std::uint8_t>(counter + m.rd16(ss, kVblankCounter));
  return m.rd8(kLibrarySegment, static_cast<std::uint16_t>(kRandomTable + index));
}

}  // namespace

void random_byte_call_core(Machine& m) {
  m.regs->ax = next_random_byte(m);
}

void random_byte(Machine& m) {
  random_byte_call_core(m);
  computed::far_return(m);
}

void random_range_core(Machine& m) {
  const std::uint8_t low = m.al();
  const auto span = static_cast<std::uint8_t>(m.ah() - low);
  const std::uint8_t drawn = next_random_byte(m);
  // A byte multiplication: FLAGS are kept, but the multiplier's latch shows its overflow to a
  // later division as after any MUL.
  const std::uint16_t flags = m.regs->flags;
  const std::uint16_t product = computed::multiply<std::uint8_t>(m, span, drawn);
  m.regs->flags = flags;
  m.regs->ax = static_cast<std::uint8_t>(low + (product >> 8) + ((product >> 7) & 1));
}

void random_range(Machine& m) {
  random_range_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
