// The field map decoder and its bit reader, bank 0x35 (0x351797-0x35185C): an LZSS stream read
// most significant bit first from DS:SI, with a 4096-byte ring of recent output in work RAM. The
// reader's state lives in RAM (0xD6F6-0xD6FB), so ROM code that reads bit fields with the three
// bit routines sees the decoder's leftovers and the other way round.

#include "game/routines/field/field_map/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kStreamStart = 0xD6F6;
constexpr std::uint16_t kBytesLeft = 0xD6F8;
constexpr std::uint16_t kBitsLeft = 0xD6FA;  // bits left in the current byte, plus one
constexpr std::uint16_t kCurrentByte = 0xD6FB;
constexpr std::uint16_t kRing = 0xD6FE;
constexpr std::uint16_t kRingMask = 0x0FFF;

// One bit. Once the input is spent the fetching read answers 0 without touching the byte, so
// the reads after it take the stale bits of 0xD6FB until the count of bits comes round again.
std::uint8_t read_map_bit(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t count = m.rd8(ss, kBitsLeft);
  m.wr8(ss, kBitsLeft, static_cast<std::uint8_t>(count - 1));
  if (count == 1) {
    const std::uint16_t left = m.rd16(ss, kBytesLeft);
    if (left == 0) return 0;
    m.wr16(ss, kBytesLeft, static_cast<std::uint16_t>(left - 1));
    m.wr8(ss, kBitsLeft, 8);
    m.wr8(ss, kCurrentByte, m.rd8(m.regs->ds, m.regs->si));
    ++m.regs->si;
  }
  const std::uint8_t byte = m.rd8(ss, kCurrentByte);
  m.wr8(ss, kCurrentByte, static_cast<std::uint8_t>(byte << 1));
  return static_cast<std::uint8_t>(byte >> 7);
}

// The bit in AX as the bit routines leave it (AL = AH = the bit).
std::uint8_t read_map_bit_core(Machine& m) {
  const std::uint8_t bit = read_map_bit(m);
  m.regs->ax = static_cast<std::uint16_t>(bit * 0x0101);
  return bit;
}

std::uint16_t read_field(Machine& m, int bits) {
  std::uint16_t value = 0;
  for (int i = 0; i < bits; ++i) value = static_cast<std::uint16_t>(value << 1 | read_map_bit(m));
  return value;
}

}  // namespace

void decompress_field_map_core(Machine& m, std::uint32_t limit) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t es = m.regs->es;
  const std::uint16_t saved_ax = m.regs->ax;
  const std::uint16_t saved_si = m.regs->si;
  m.wr16(ss, kStreamStart, m.regs->si);
  m.wr16(ss, kBytesLeft, m.regs->cx);
  m.wr8(ss, kBitsLeft, 1);
  std::uint16_t ring = 1;
  std::uint16_t out = m.regs->di;
  std::uint32_t written = 0;
  // tamrok: `limit` bounds what a decode may write (load_field_map_core passes the size of its
  // grid); the registered native passes none, as the cartridge's callers expect.
  const auto emit = [&](std::uint8_t byte) {
    m.wr8(es, out, byte);
    m.wr8(ss, static_cast<std::uint16_t>(kRing + ring), byte);
    ++out;
    ring = (ring + 1) & kRingMask;
    ++written;
  };
  while (written < limit) {
    if (read_map_bit(m) != 0) {
      emit(static_cast<std::uint8_t>(read_field(m, 8)));
      continue;
    }
    std::uint16_t position = read_field(m, 12);
    if (position == 0) break;
    const int length = read_field(m, 4) + 2;
    // Byte by byte: a source that reaches the write position repeats what this copy wrote.
    for (int i = 0; i < length && written < limit; ++i) {
      emit(m.rd8(ss, static_cast<std::uint16_t>(kRing + position)));
      position = (position + 1) & kRingMask;
    }
  }
  m.regs->ax = saved_ax;
  m.regs->si = saved_si;
}

void decompress_field_map(Machine& m) {
  decompress_field_map_core(m);
  computed::near_return(m);
}

void bitstream_read_bits(Machine& m) {
  // CX = 0 reads 65,536 bits, as LOOP counts.
  do {
    const std::uint8_t bit = read_map_bit_core(m);
    m.regs->dx = static_cast<std::uint16_t>(m.regs->dx << 1 | bit);
  } while (--m.regs->cx != 0);
  computed::near_return(m);
}

void bitstream_read_bit(Machine& m) {
  read_map_bit_core(m);
  computed::near_return(m);
}

void bitstream_read_byte(Machine& m) {
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t bit = read_map_bit_core(m);
    m.set_dl(static_cast<std::uint8_t>(m.dl() << 1 | bit));
  }
  computed::near_return(m);
}

}  // namespace tamrok::game
