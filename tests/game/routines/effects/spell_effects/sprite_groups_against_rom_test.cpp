// The sprite groups and grids, the song's placement, the riddle and the song against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), in the animation world. The groups' and
// grids' flags are left open by their descriptions (the harness's table declares them).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/riddle_world.h"

namespace tamrok::test {
namespace {

using namespace effect_world;

constexpr std::uint32_t kPrepares[] = {0x374FE7, 0x37559C, 0x376940, 0x3751D9,
                                       0x375817, 0x3766D8, 0x3753FD};
constexpr std::uint32_t kGrids[] = {0x375041, 0x3755F6, 0x376998, 0x375232,
                                    0x376731, 0x375870, 0x375455};
constexpr std::uint32_t kAdjustments[] = {0x37507D, 0x37526C, 0x375632,
                                          0x3758AC, 0x37676B, 0x3769D4};

// An anchor table in RAM at 0:0x3000, distinct bytes.
void pairs_in_ram(emu::Wsc& wsc) {
  for (std::uint16_t at = 0x3000; at < 0x3200; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + 3);
  }
}

// Each member of each shape at the edges: the base, a wrapping group, a wrapping pattern.
TEST(SpriteGroupsAgainstRom, EveryMember) {
  struct Args {
    std::uint16_t ax, si;
  };
  const Args args[] = {{0x0000, 0x3000}, {0x0501, 0x3010}, {0xFF10, 0x3002}, {0x091A, 0x3100}};
  for (const std::uint32_t address : kPrepares) {
    for (const Args& a : args) {
      SCOPED_TRACE(std::string(registered_row(address).name) + " AX " + std::to_string(a.ax));
      TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {}, [a](emu::Wsc& wsc) {
        wsc.out8(0xC2, 0xDC);
        wsc.cpu.ax = a.ax;
      }));
    }
  }
  for (const std::uint32_t address : kGrids) {
    for (const Args& a : args) {
      SCOPED_TRACE(std::string(registered_row(address).name) + " AX " + std::to_string(a.ax));
      TAMROK_EXPECT_SAME_AS_ROM(
          effect_case(address, {.groups = 2, .target = 1, .ds = 0}, [a](emu::Wsc& wsc) {
            pairs_in_ram(wsc);
            wsc.cpu.ax = a.ax;
            wsc.cpu.si = a.si;
          }));
    }
  }
  struct Layout {
    std::uint8_t groups, target;
  };
  for (const std::uint32_t address : kAdjustments) {
    for (const Layout l : {Layout{1, 0}, Layout{2, 0}, Layout{3, 1}, Layout{3, 2}}) {
      SCOPED_TRACE(std::string(registered_row(address).name) + " groups " +
                   std::to_string(l.groups) + " target " + std::to_string(l.target));
      TAMROK_EXPECT_SAME_AS_ROM(effect_case(address, {.groups = l.groups, .target = l.target},
                                            [](emu::Wsc& wsc) { wsc.ram[0xDCBC] = 0x20; }));
    }
  }
}

// Random registers, groups and targets on every grid and prepare.
TEST(SpriteGroupsAgainstRom, RandomStates) {
  std::vector<std::uint32_t> all(std::begin(kGrids), std::end(kGrids));
  all.insert(all.end(), std::begin(kPrepares), std::end(kPrepares));
  for (const std::uint32_t address : all) {
    SCOPED_TRACE(registered_row(address).name);
    DiffCase c = effect_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      pairs_in_ram(wsc);
      wsc.out8(0xC2, d.one_of<std::uint8_t>({0xDA, 0xDB, 0xDC}));
      wsc.cpu.ds = 0;
      wsc.cpu.si = static_cast<std::uint16_t>(0x3000 + d.byte(0, 0x40));
      wsc.ram[0xD6D4] = d.byte(0, 4);
      wsc.ram[0xDC00] = d.byte(0, 3);
    });
  }
}

TEST(SpriteGroupsAgainstRom, SongPlacement) {
  for (const std::uint16_t bx : {0x0000, 0x12FE, 0x00FF}) {
    for (const std::uint16_t ds : {0x0000, 0x2000}) {
      SCOPED_TRACE("BX " + std::to_string(bx) + " DS " + std::to_string(ds));
      TAMROK_EXPECT_SAME_AS_ROM(effect_case(0x375A31, {.groups = 3, .ds = ds, .bx = bx},
                                            [](emu::Wsc& wsc) { wsc.cpu.dx = 0x1234; }));
    }
  }
}

// The riddle's three parts over its tables (for the fade: absent groups, an absent row, the
// closing's bytes), and the song with two palette bytes.
TEST(RiddleAndSongAgainstRom, RiddleAndSong) {
  const Battle a{.groups = 2, .target = 1, .palette = 0, .item = 170, .ds = 0x0000};
  const Battle b{.groups = 3, .target = 2, .palette = 2, .item = 171, .ds = 0x0321, .bx = 0x00FF};
  for (const Battle& k : {a, b}) {
    for (const auto& [address, frames] :
         {std::pair{0x374F00u, 58}, std::pair{0x375100u, 46}, std::pair{0x3752F0u, 100}}) {
      DiffCase riddle = animation_case(address, k, frames);
      riddle.rom = case_cartridge(riddle_world::image());
      TAMROK_EXPECT_SAME_AS_ROM(riddle);
    }
    TAMROK_EXPECT_SAME_AS_ROM(animation_case(0x375930, k, 85));
  }
}

}  // namespace
}  // namespace tamrok::test
