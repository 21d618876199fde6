// The wave and shake raster handlers of the battle screen and the nuclear bomb against the code
// they replace (the game's own with TAMROK_TEST_ROM, else the stand-ins of story_rig.asm),
// entered as the handheld enters them, from states drawn around their line and compare bounds.

#include <gtest/gtest.h>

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

// The battle wave reads its compare and its bytes in segment 0; the stack is elsewhere, so a
// handler that took SS instead would read other bytes.
TEST(RasterWavesAgainstRom, BattleWaveAroundItsCompareBounds) {
  DiffCase c = registered_case(kBattleRasterWave);
  c.rom = raster_rom();
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 100, [](Draw& d, emu::Wsc& wsc) {
    wave_bytes(d, wsc, 0);
    for (int i = 0; i < 4; ++i) wsc.ram[0x1000 + 0xD6B5 + i] = d.byte();
    wsc.cpu.ss = 0x0100;
    wsc.cpu.sp = 0x1000;
    wsc.line = d.byte(0, 158);
    wsc.out8(0x03,
             d.one_of<std::uint8_t>({0, 1, 60, 76, 77, 78, 79, 80, 141, 142, 143, 144, 0xFF,
                                     d.byte()}));
  });
}

// The shake draws two random offsets on lines 78-139 and none before or after.
TEST(RasterWavesAgainstRom, NuclearFlashAroundItsLineBounds) {
  DiffCase c = registered_case(kNuclearFlash);
  c.rom = raster_rom();
  c.callees = {registered_row(kRandomByte)};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 80, [](Draw& d, emu::Wsc& wsc) {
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
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 100, [](Draw& d, emu::Wsc& wsc) {
    wsc.cpu.ss = 0x0100;
    wsc.cpu.sp = 0x1000;
    wave_bytes(d, wsc, 0x1000);
    for (int i = 0; i < 4; ++i) wsc.ram[0xD6B5 + i] = d.byte();
    wsc.line = d.one_of<int>({0, 60, 68, 69, 70, 71, 77, 78, 79, 80, 158, d.byte(0, 158)});
    wsc.out8(0x03, d.byte());
  });
}

}  // namespace
}  // namespace tamrok::test
