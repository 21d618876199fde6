// The nuclear bomb's particle and palette routines against their stand-ins (or the game's code
// with TAMROK_TEST_ROM), in the nuclear world: the system library's random, wave and sprite grid
// natives serve both sides, so that the comparison, random counter included, is of the routine
// alone. The set-ups and the clouds' frame leave their flags undefined; the rotations keep them.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/nuclear_world.h"

namespace tamrok::test {
namespace {

using namespace nuclear_world;

constexpr std::uint32_t kCloudSetUp = 0x377DDB;
constexpr std::uint32_t kClouds = 0x377DFE;
constexpr std::uint32_t kParticleSetUp = 0x377E6D;
constexpr std::uint32_t kBlastPalette = 0x377EC0;
constexpr std::uint32_t kFlashPalette = 0x377EE1;

// The random table with `draws` at the entries the next draws read (counter 0, VBlank count 0:
// entries 1, 2, ...), every other entry distinct from them.
std::vector<std::uint8_t> table_with(const std::vector<std::uint8_t>& draws) {
  std::vector<std::uint8_t> table(256);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 61 + 7);
  for (std::size_t k = 0; k < draws.size(); ++k) table[k + 1] = draws[k];
  return table;
}

DiffCase nuclear_case(std::uint32_t address, const std::vector<std::uint8_t>& random,
                      std::function<void(emu::Wsc&)> more = {}) {
  DiffCase c = effect_world::effect_case(address, {}, [more = std::move(more)](emu::Wsc& wsc) {
    wsc.ram[0xC80A] = 0;
    wsc.ram[0xC80B] = 0;
    wsc.ram[0xC80C] = 0;
    wsc.ram[0xC80D] = 0;
    for (int at = 0xC200; at < 0xC3F4; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 13);
    if (more) more(wsc);
  });
  c.rom = case_cartridge(image(random));
  for (const std::uint32_t callee : {0x3401BDu, 0x3401D7u, 0x340BC2u, 0x3408C6u}) {
    c.callees.push_back(w::row_at(callee));
  }
  return c;
}

TEST(NuclearBombAgainstRom, ParticleFieldSetUp) {
  struct Case {
    const char* what;
    std::uint8_t angle, life;
    std::uint16_t si;
  };
  const std::vector<Case> cases = {
      {"angle 0, shortest wait", 0, 0, 0xC200},
      {"angle 64: straight below, longest wait", 64, 0xFF, 0xC3EA},
      {"angle 128: negative cosine", 128, 1, 0xC20A},
      {"angle 192: negative sine", 192, 0xFE, 0xC214},
      {"angle 255 and life 127", 255, 0x7F, 0xC2F8},
      {"angle 1 and life 128", 1, 0x80, 0xC200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(
        nuclear_case(kParticleSetUp, table_with({k.angle, k.life}), [k](emu::Wsc& wsc) {
          wsc.cpu.si = k.si;
          wsc.cpu.cx = 0x0C0C;
          wsc.cpu.dx = 0x0D0D;
        }));
  }
}

TEST(NuclearBombAgainstRom, CloudSetUp) {
  struct Case {
    std::uint8_t x, y, life;
  };
  // Y's byte 0x7F rounds down to 32, 0x80 up to 32, 0xFF to 64; life bytes around the mask.
  const std::vector<Case> cases = {
      {0, 0, 0}, {0xFF, 0xFF, 0x3F}, {0x80, 0x7F, 0x40}, {0x7F, 0x80, 0xFF}, {1, 1, 0x3E},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("bytes " + std::to_string(k.x) + ", " + std::to_string(k.y) + ", " +
                 std::to_string(k.life));
    TAMROK_EXPECT_SAME_AS_ROM(nuclear_case(kCloudSetUp, table_with({k.x, k.y, k.life}),
                                           [](emu::Wsc& wsc) { wsc.cpu.si = 0xC21E; }));
  }
}

TEST(NuclearBombAgainstRom, SetUpsRandomly) {
  for (const std::uint32_t address : {kParticleSetUp, kCloudSetUp}) {
    SCOPED_TRACE(address == kParticleSetUp ? "particle" : "cloud");
    Draw table_draw(address);
    std::vector<std::uint8_t> table(256);
    for (std::uint8_t& b : table) b = table_draw.byte();
    DiffCase c = nuclear_case(address, table);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ss = 0;
      wsc.cpu.si = static_cast<std::uint16_t>(0xC200 + 10 * d.in(0, 49));
      wsc.ram[0xC80A] = d.byte();
      wsc.ram[0xC80C] = d.byte();
    });
  }
}

// The 32 clouds' lives as the frame finds them, and what the draws renew.
TEST(NuclearBombAgainstRom, CloudFrame) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> lives;  // records 0 on; the rest keep life 100
    std::vector<std::uint8_t> random;  // the renewals' draws
  };
  const std::vector<Case> cases = {
      {"lives 9 to 1: 8 drawn as 7 to 1, 1 renewed undrawn", {9, 8, 7, 6, 5, 4, 3, 2, 1}, {}},
      {"a renewal below 8 drawn at once", {1}, {0x11, 0x22, 0x06}},
      {"a renewal to 8 not drawn", {1}, {0x11, 0x22, 0x07}},
      {"life 0 wraps to 65535: not renewed", {0}, {}},
      {"all 32 young: 8 drawn, the rest untouched",
       std::vector<std::uint16_t>(32, 5),
       {}},
      {"eighth cloud last in the table", {2, 100, 3, 4, 5, 6, 7, 8, 2, 3, 100, 100, 2}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(nuclear_case(kClouds, table_with(k.random), [k](emu::Wsc& wsc) {
      for (int n = 0; n < 32; ++n) {
        const std::uint16_t life = n < static_cast<int>(k.lives.size()) ? k.lives[n] : 100;
        write_particle(wsc, n,
                       {static_cast<std::uint16_t>(0x1200 + 7 * n),
                        static_cast<std::uint16_t>(0x3400 + 3 * n), 0, 0, life});
      }
    }));
  }
}

TEST(NuclearBombAgainstRom, CloudFrameRandomly) {
  DiffCase c = nuclear_case(kClouds, table_with({}));
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ss = 0;
    wsc.ram[0xC80A] = d.byte();
    for (int n = 0; n < 32; ++n) {
      write_particle(wsc, n, {d.word(), d.word(), d.word(), d.word(), d.word(0, 12)});
    }
  });
}

TEST(NuclearBombAgainstRom, PaletteRotations) {
  for (const std::uint32_t address : {kBlastPalette, kFlashPalette}) {
    for (const bool down : {false, true}) {
      SCOPED_TRACE((address == kBlastPalette ? std::string("blast") : std::string("flash")) +
                   (down ? ", DF set" : ", DF clear"));
      TAMROK_EXPECT_SAME_AS_ROM(nuclear_case(address, table_with({}), [down](emu::Wsc& wsc) {
        for (int at = 0xC400; at < 0xC600; ++at) {
          wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + (at >> 8));
        }
        wsc.cpu.ds = 0x1234;
        wsc.cpu.es = 0x2345;
        if (down) wsc.cpu.flags |= emu::V30MZ::kDF;
      }));
    }
  }
}

}  // namespace
}  // namespace tamrok::test
