// The field map decoder: round trips through the host's LZ encoder into battery RAM, hand-built
// streams for the ends of a stream (an empty one, a run, missing input, stale reader bits), the
// host's output limit, and the decoder and bit reader against their stand-ins.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/lz.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/routines/field/field_map/routines.h"

namespace tamrok::test {
namespace {

using field_map::Rig;

constexpr std::uint16_t kStream = 0x4000;  // DS:SI of the compressed data in the tests
constexpr std::uint16_t kBitsLeft = 0xD6FA;
constexpr std::uint16_t kCurrentByte = 0xD6FB;
constexpr std::uint16_t kRing = 0xD6FE;

// Codes of the stream, most significant bit first.
struct Bits {
  std::vector<std::uint8_t> bytes;
  int used = 0;
  Bits& put(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<std::uint8_t>(0x80 >> (used % 8));
      ++used;
    }
    return *this;
  }
  Bits& literal(std::uint8_t byte) { return put(1, 1).put(byte, 8); }
  Bits& copy(unsigned position, unsigned length) {
    return put(0, 1).put(position, 12).put(length - 2, 4);
  }
  Bits& end() { return put(0, 13); }
};

// An 80 × 80 cell grid as maps have them: an 8-cell border of one metatile, rooms of runs inside.
std::vector<std::uint8_t> sample_grid() {
  std::vector<std::uint8_t> grid(6400, 0x11);
  for (int y = 8; y < 72; ++y) {
    for (int x = 8; x < 72; ++x) {
      grid[static_cast<std::size_t>(y * 80 + x)] =
          static_cast<std::uint8_t>(((x / 5) * 3 + (y / 7) * 11 + (x * y) % 3) & 0xFF);
    }
  }
  return grid;
}

void put_stream(Rig& r, const std::vector<std::uint8_t>& stream) {
  for (std::size_t i = 0; i < stream.size(); ++i) {
    r.rig.set_ram8(static_cast<std::uint16_t>(kStream + i), stream[i]);
  }
}

// Decodes `stream` (CX = `count`) into battery RAM from offset 0; the decoded bytes up to `span`.
std::vector<std::uint8_t> decode(Rig& r, const std::vector<std::uint8_t>& stream,
                                 std::uint16_t count, std::size_t span,
                                 std::uint32_t limit = game::kNoOutputLimit) {
  put_stream(r, stream);
  r.m.regs->ds = 0;
  r.m.regs->si = kStream;
  r.m.regs->cx = count;
  r.m.regs->es = field_map::kMapSegment;
  r.m.regs->di = 0;
  game::decompress_field_map_core(r.m, limit);
  return std::vector<std::uint8_t>(r.rig.wsc().sram.begin(),
                                   r.rig.wsc().sram.begin() + static_cast<std::ptrdiff_t>(span));
}

TEST(FieldMapDecoder, RoundTripsThroughTheHostEncoderIntoBatteryRam) {
  std::vector<std::uint8_t> attributes(4096);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    attributes[i] = static_cast<std::uint8_t>((i / 64 + i % 64 / 9) & 31);
  }
  std::vector<std::uint8_t> noise(1500);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : noise)
    b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs = {
      {"80 x 80 cell grid", sample_grid()},
      {"64 x 64 attributes", attributes},
      {"noise", noise},
      {"one byte", {0x42}},
  };
  for (const auto& [what, input] : inputs) {
    Rig r;
    for (std::uint16_t i = 0; i < 0x4000; ++i) r.map(i) = 0xEE;
    const std::vector<std::uint8_t> stream = game::lz_pack(input);
    ASSERT_LT(stream.size(), 0x8000u) << what;
    r.m.regs->ax = 0x1234;
    r.m.regs->bx = 0x5678;
    r.m.regs->dx = 0x9ABC;
    const std::vector<std::uint8_t> out =
        decode(r, stream, static_cast<std::uint16_t>(stream.size()), input.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), input) << what;
    EXPECT_EQ(out.back(), 0xEE) << what << ": a byte past the map written";
    EXPECT_EQ(r.m.regs->ax, 0x1234) << what;
    EXPECT_EQ(r.m.regs->bx, 0x5678) << what;
    EXPECT_EQ(r.m.regs->cx, stream.size()) << what;
    EXPECT_EQ(r.m.regs->dx, 0x9ABC) << what;
    EXPECT_EQ(r.m.regs->si, kStream) << what;
    EXPECT_EQ(r.m.regs->di, 0) << what;
    EXPECT_EQ(r.rig.ram16(0xD6F6), kStream) << what << ": the stream's start";
  }
}

TEST(FieldMapDecoder, HandBuiltStreams) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> stream;
    int count;  // CX; -1 for the stream's size
    std::vector<std::uint8_t> out;
  };
  const Case cases[] = {
      {"only the end mark", Bits().end().bytes, -1, {}},
      {"a copy from the write position minus one repeats the last byte",
       Bits().literal(0x7A).copy(1, 5).end().bytes,
       -1,
       {0x7A, 0x7A, 0x7A, 0x7A, 0x7A, 0x7A}},
      {"a copy overlapping itself",
       Bits().literal(1).literal(2).copy(1, 6).end().bytes,
       -1,
       {1, 2, 1, 2, 1, 2, 1, 2}},
      // Input cut inside the second literal: its last two bits read 0, then flag and position 0.
      {"input running out in mid-code", Bits().literal(0xFF).literal(0xFF).bytes, 2, {0xFF, 0xFC}},
  };
  for (const Case& c : cases) {
    Rig r;
    for (std::uint16_t i = 0; i < 16; ++i) r.map(i) = 0xEE;
    const auto count = static_cast<std::uint16_t>(c.count < 0 ? c.stream.size() : c.count);
    const std::vector<std::uint8_t> out = decode(r, c.stream, count, c.out.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.out) << c.what;
    EXPECT_EQ(out.back(), 0xEE) << c.what << ": decoded past the stream's end";
  }
}

// With nothing to read, the first read answers 0 but leaves 0xD6FB alone, and the next reads
// take its stale bits: the old byte 0x80 becomes the position 0x800 of a two-byte copy.
TEST(FieldMapDecoder, AnEmptyInputReadsTheReadersStaleByte) {
  Rig r;
  r.rig.set_ram8(kCurrentByte, 0x80);
  r.rig.set_ram8(kRing + 0x800, 0x5A);
  r.rig.set_ram8(kRing + 0x801, 0x5B);
  r.map(2) = 0xEE;
  const std::vector<std::uint8_t> out = decode(r, {}, 0, 3);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x5A, 0x5B, 0xEE}));
}

TEST(FieldMapDecoder, EveryDecodeStartsItsRingAtOneAndRepeatsFromTheSameRegisters) {
  Rig r;
  // The copy reads ring position 1: the literal only when the write position restarted at 1.
  const std::vector<std::uint8_t> stream = Bits().literal(0x33).copy(1, 3).end().bytes;
  const std::vector<std::uint8_t> first = decode(r, stream, 6, 4);
  r.rig.set_ram8(kRing + 1, 0x99);
  for (std::uint16_t i = 0; i < 4; ++i) r.map(i) = 0;
  game::decompress_field_map_core(r.m);  // SI, CX and DI as the first decode found them
  const std::vector<std::uint8_t> second(r.rig.wsc().sram.begin(), r.rig.wsc().sram.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::uint8_t>{0x33, 0x33, 0x33, 0x33}));
  EXPECT_EQ(second, first);
}

TEST(FieldMapDecoder, TheOutputLimitStopsTheDecodeThere) {
  for (const std::uint32_t limit : {0u, 1u, 10u, 6400u}) {
    Rig r;
    for (std::uint16_t i = 0; i < 0x2000; ++i) r.map(i) = 0xEE;
    const std::vector<std::uint8_t> grid = sample_grid();
    const std::vector<std::uint8_t> stream = game::lz_pack(grid);
    const std::vector<std::uint8_t> out =
        decode(r, stream, static_cast<std::uint16_t>(stream.size()), 6401, limit);
    for (std::uint32_t i = 0; i < limit; ++i) ASSERT_EQ(out[i], grid[i]) << "limit " << limit;
    EXPECT_EQ(out[limit], 0xEE) << "limit " << limit << ": written past it";
  }
}

TEST(FieldMapDecoderAgainstRom, DecoderAndBitReader) {
  const std::vector<std::uint8_t> packed = game::lz_pack(sample_grid());
  struct Case {
    std::string what;
    std::uint32_t address;
    std::vector<std::uint8_t> stream;
    std::uint16_t cx;
    std::uint8_t bits_left = 1, current = 0;
    std::uint16_t bytes_left = 0;
    std::uint16_t es = field_map::kMapSegment;
  };
  const Case cases[] = {
      {"decompress_field_map, a cell grid", 0x351797, packed,
       static_cast<std::uint16_t>(packed.size())},
      {"decompress_field_map into RAM", 0x351797, Bits().literal(9).copy(1, 17).end().bytes, 5, 1,
       0, 0, 0},
      {"decompress_field_map, empty input", 0x351797, {}, 0, 1, 0xC1},
      {"decompress_field_map, input cut short", 0x351797, packed, 40},
      {"bitstream_read_bits, 12 bits", 0x351801, {0xA5, 0x3C}, 12, 1, 0, 2},
      {"bitstream_read_bits, 3 bits of the current byte", 0x351801, {}, 3, 5, 0xB7, 0},
      {"bitstream_read_bits, past the input", 0x351801, {0x81}, 20, 1, 0, 1},
      {"bitstream_read_bit, fetching", 0x35180E, {0x80}, 0, 1, 0, 1},
      {"bitstream_read_bit, input spent", 0x35180E, {0x80}, 0, 1, 0x40, 0},
      {"bitstream_read_byte", 0x35185C, {0x5A, 0xC3}, 0, 3, 0xE0, 2},
  };
  for (const Case& k : cases) {
    DiffCase c = field_map::field_case(k.address, [k](emu::Wsc& wsc) {
      for (std::size_t i = 0; i < k.stream.size(); ++i) wsc.ram[kStream + i] = k.stream[i];
      for (unsigned i = 0; i < 0x1000; ++i) wsc.ram[kRing + i] = static_cast<std::uint8_t>(i * 13);
      wsc.ram[kBitsLeft] = k.bits_left;
      wsc.ram[kCurrentByte] = k.current;
      wsc.ram[0xD6F8] = static_cast<std::uint8_t>(k.bytes_left);
      wsc.ram[0xD6F9] = static_cast<std::uint8_t>(k.bytes_left >> 8);
      wsc.cpu.ax = 0x1111;
      wsc.cpu.bx = 0x2222;
      wsc.cpu.cx = k.cx;
      wsc.cpu.dx = 0x4321;
      wsc.cpu.si = kStream;
      wsc.cpu.es = k.es;
      wsc.cpu.di = k.es == 0 ? 0x6000 : 0x0000;
      wsc.cpu.bp = 0x7777;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
