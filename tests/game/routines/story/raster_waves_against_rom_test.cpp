// The wave and shake raster handlers of the battle screen and the nuclear bomb against the code
// they replace (the game's own with TAMROK_TEST_ROM, else the stand-ins of story_rig.asm),
// entered as the handheld enters them, from states drawn around their line and compare bounds.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kBattleRasterWave = 0x364CBC;
constexpr std::uint32_t kNuclearFlash = 0x377EFA;
constexpr std::uint32_t kNuclearWave = 0x377F50;
constexpr std::uint32_t kRandomByte = 0x3401BD;
constexpr std::uint32_t kRandomTable = 0x340BD7;
constexpr std::uint32_t kWaveTable = 0x340CD7;

// The stand-ins with the library's two tables filled: random bytes that all differ, and wave
// words whose low bytes run over both signs, so that a wrong index or a lost sign shows.
const std::vector<std::uint8_t>& raster_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    std::vector<std::uint8_t> bytes = load_cartridge("story_rig");
    Draw d(0x5EED);
    const std::vector<std::uint8_t> randoms = d.distinct_bytes(256);
    const std::vector<std::uint8_t> samples = d.distinct_bytes(256);
    for (int i = 0; i < 256; ++i) {
      bytes[kRandomTable + i] = randoms[i];
      bytes[kWaveTable + 2 * i] = samples[i];
      bytes[kWaveTable + 2 * i + 1] = static_cast<std::uint8_t>(i ^ 0xA5);
    }
    return case_cartridge(std::move(bytes));
  }();
  return rom;
}

// The wave's bytes (phase, amplitude, the next row's offsets) at `base`, the rest of the handler's
// world at random.
void wave_bytes(Draw& d, emu::Wsc& wsc, std::uint32_t base) {
  wsc.out8(0x60, 0x80);  // colour mode: all 64 KiB of RAM
  wsc.ram[base + 0xD6B5] = d.byte();
  wsc.ram[base + 0xD6B6] = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0xFE, 0xFF, d.byte()});
  wsc.ram[base + 0xD6B7] = d.byte();
  wsc.ram[base + 0xD6B8] = d.byte();
  for (std::uint16_t p = 0x10; p <= 0x13; ++p) wsc.out8(p, d.byte());
  wsc.ram[0xC80A] = d.byte();
  wsc.ram[0xC80B] = d.byte();
  wsc.ram[0xC80C] = d.byte();
  wsc.ram[0xC80D] = d.byte();
  d.registers(wsc);
}

// A row on the Y offset's edge: the amplitude at its largest and the phase chosen so that the
// row's sample gives an offset r with f + r at `limit`, one below or one above it. Returns f
// (0-78), or nothing when the drawn sample would put f outside the wave's rows.
std::optional<std::uint8_t> edge_row(Draw& d, emu::Wsc& wsc, std::uint32_t base, int limit) {
  const std::uint8_t index = d.byte();
  const auto sample = static_cast<std::int8_t>(raster_rom()[kWaveTable + 2 * index]);
  const int r = (sample * 127) >> 11;
  const int f = limit - r + d.one_of<int>({-1, 0, 1});
  if (f < 0 || f > 78) return std::nullopt;
  wsc.ram[base + 0xD6B6] = 0xFF;
  wsc.ram[base + 0xD6B5] = static_cast<std::uint8_t>(index - 16 * f);
  return static_cast<std::uint8_t>(f);
}

// The battle wave reads its compare and its bytes in segment 0; the stack is elsewhere, so a
// handler that took SS instead would read other bytes.
TEST(RasterWavesAgainstRom, BattleWaveAroundItsCompareBounds) {
  DiffCase c = registered_case(kBattleRasterWave);
  c.rom = raster_rom();
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    wave_bytes(d, wsc, 0);
    for (int i = 0; i < 4; ++i) wsc.ram[0x1000 + 0xD6B5 + i] = d.byte();
    wsc.cpu.ss = 0x0100;
    wsc.cpu.sp = 0x1000;
    wsc.line = d.byte(0, 158);
    wsc.out8(0x03,
             d.one_of<std::uint8_t>({0, 1, 60, 76, 77, 78, 79, 80, 141, 142, 143, 144, 0xFF,
                                     d.byte()}));
    if (d.chance(1, 2)) {
      if (const auto f = edge_row(d, wsc, 0, 78)) wsc.out8(0x03, *f);
    }
  });
}

// The shake draws two random offsets on lines 78-139 and none before or after.
TEST(RasterWavesAgainstRom, NuclearFlashAroundItsLineBounds) {
  DiffCase c = registered_case(kNuclearFlash);
  c.rom = raster_rom();
  c.callees = {registered_row(kRandomByte)};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    wave_bytes(d, wsc, 0);
    wsc.line = d.one_of<int>({0, 76, 77, 78, 79, 138, 139, 140, 141, 158, d.byte(0, 158)});
    wsc.out8(0x03, d.byte());
  });
}

// The nuclear wave reads its line and its bytes in the stack's segment, and drops the Y offset
// where the line plus the offset reaches 70.
TEST(RasterWavesAgainstRom, NuclearWaveAroundItsLineBounds) {
  DiffCase c = registered_case(kNuclearWave);
  c.rom = raster_rom();
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    wsc.cpu.ss = 0x0100;
    wsc.cpu.sp = 0x1000;
    wave_bytes(d, wsc, 0x1000);
    for (int i = 0; i < 4; ++i) wsc.ram[0xD6B5 + i] = d.byte();
    wsc.line = d.one_of<int>({0, 60, 68, 69, 70, 71, 77, 78, 79, 80, 158, d.byte(0, 158)});
    wsc.out8(0x03, d.byte());
    if (d.chance(1, 2)) {
      if (const auto f = edge_row(d, wsc, 0x1000, 70)) wsc.line = *f;
    }
  });
}

// The Y offset's limit met exactly, from one line below and one above it, with offsets of
// either sign: the nuclear wave's 70 by the line, the battle wave's 78 by the compare.
TEST(RasterWavesAgainstRom, TheYOffsetsLimitFromBothSides) {
  struct Handler {
    std::uint32_t address;
    int limit;
    std::uint32_t base;  // where the wave's bytes lie: segment 0, or SS = 0x0100
  };
  for (const Handler h : {Handler{kNuclearWave, 70, 0x1000}, Handler{kBattleRasterWave, 78, 0}}) {
    int above = 0, below = 0;  // the first two offsets of each sign the table gives
    for (int index = 0; index < 256; ++index) {
      const auto sample = static_cast<std::int8_t>(raster_rom()[kWaveTable + 2 * index]);
      const int r = (sample * 127) >> 11;
      if (r == 0 || (r > 0 ? above++ : below++) >= 2) continue;
      for (const int delta : {-1, 0, 1}) {
        const int f = h.limit - r + delta;
        if (f < 0 || f > 78) continue;
        SCOPED_TRACE("row " + std::to_string(f) + ", offset " + std::to_string(r));
        DiffCase c = registered_case(h.address);
        c.rom = raster_rom();
        c.setup = [h, index, f](emu::Wsc& wsc) {
          wsc.out8(0x60, 0x80);
          wsc.cpu.ss = 0x0100;
          wsc.cpu.sp = 0x1000;
          wsc.ram[h.base + 0xD6B5] = static_cast<std::uint8_t>(index - 16 * f);
          wsc.ram[h.base + 0xD6B6] = 0xFF;
          wsc.line = h.address == kNuclearWave ? f : 100;
          wsc.out8(0x03, h.address == kNuclearWave ? 0x33 : static_cast<std::uint8_t>(f));
        };
        TAMROK_EXPECT_SAME_AS_ROM(c);
      }
    }
  }
}

}  // namespace
}  // namespace tamrok::test
