// The status magic's animations on the enemy pictures against their stand-ins (or the game's
// code with TAMROK_TEST_ROM), in the animation world with the tables and pictures of
// status_magic_world.h: the tremble's prepare and position routines at the edges of the picture
// sizes and offsets, the whole tremble, telekinesis and the curse eye, and the hypnotic gaze with
// its portraits part (whose portrait tints and fade back run through the battle screens' own
// bodies on both sides). The prepare's and position's flags are left open by their descriptions.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/effects/effect_cases.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/spell_effects/status_magic_world.h"

namespace tamrok::test {
namespace {

using namespace effect_world;
namespace sw = status_magic_world;

constexpr std::uint32_t kTremblePrepare = 0x376547;
constexpr std::uint32_t kTrembleGrid = 0x37658D;

// Every group's record `width` x `height`, and the block's place (column, row) in RAM 0xD524.
void pictures(emu::Wsc& wsc, std::uint8_t width, std::uint8_t height, std::uint16_t place) {
  for (int g = 0; g < 3; ++g) sw::picture_record(wsc, g, width, height);
  for (int at = 0; at < 12; ++at) wsc.ram[0xD526 + at] = wsc.ram[0xD500 + 12 * 2 + at];
  wsc.ram[0xD524] = static_cast<std::uint8_t>(place);
  wsc.ram[0xD525] = static_cast<std::uint8_t>(place >> 8);
}

DiffCase status_case(std::uint32_t address, const Battle& b,
                     std::function<void(emu::Wsc&)> more = {}) {
  DiffCase c = effect_case(address, b, std::move(more));
  c.rom = case_cartridge(sw::image());
  return c;
}

TEST(FormationTrembleAgainstRom, PrepareAndPositionAtTheEdges) {
  struct Edge {
    std::uint8_t width, height;
    std::uint16_t place;  // row, column
    std::uint16_t ax;     // the offsets: Y, X
  };
  const Edge edges[] = {{4, 3, 0x030C, 0x0000},
                        {9, 2, 0x0105, 0xFCFC},    // both offsets 4 back
                        {1, 1, 0x9000, 0x1D05},    // the closing's place
                        {16, 16, 0x03FF, 0x0302},  // 256 tiles: no word, 256 places; X wraps
                        {15, 17, 0x0105, 0xFCFC}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::to_string(e.width) + " x " + std::to_string(e.height));
    const auto setup = [e](emu::Wsc& wsc) {
      pictures(wsc, e.width, e.height, e.place);
      wsc.cpu.ax = e.ax;
      wsc.cpu.cx = 0x1357;
    };
    TAMROK_EXPECT_SAME_AS_ROM(status_case(kTremblePrepare, {.ds = 0x0123}, setup));
    TAMROK_EXPECT_SAME_AS_ROM(status_case(kTrembleGrid, {.ds = 0x0123}, setup));
  }
}

// Random offsets, places and pictures of up to 256 tiles.
TEST(FormationTrembleAgainstRom, RandomStates) {
  for (const std::uint32_t address : {kTremblePrepare, kTrembleGrid}) {
    SCOPED_TRACE(registered_row(address).name);
    DiffCase c = status_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      const std::uint8_t width = d.byte(1, 16);
      const std::uint8_t height = d.byte(1, 16);
      pictures(wsc, width, height, static_cast<std::uint16_t>(d.byte() << 8 | d.byte()));
    });
  }
}

struct Play {
  const char* name;
  std::uint32_t address;
  int frames;
  Battle battle;
};

TEST(StatusMagicAnimationsAgainstRom, WholeAnimations) {
  const Play plays[] = {
      {"tremble, three groups, target 0", 0x376350, 121, {.groups = 3, .target = 0}},
      {"tremble, three groups, target 1", 0x376350, 121, {.groups = 3, .target = 1}},
      {"tremble, two groups, target 0", 0x376350, 121, {.groups = 2, .target = 0, .ds = 0x0321}},
      {"telekinesis, three groups, target 2", 0x3765E0, 85, {.groups = 3, .target = 2}},
      {"telekinesis, two groups, target 0", 0x3765E0, 85, {.groups = 2, .bx = 0x00FF}},
      {"curse eye, two groups, target 1", 0x376810, 37, {.groups = 2, .target = 1}},
      {"curse eye, one group", 0x376810, 37, {.palette = 3, .item = 168, .ds = 0x0123}},
      {"gaze, three groups, target 2", 0x375490, 59, {.groups = 3, .target = 2, .item = 104}},
      {"gaze portraits, three groups, target 2", 0x3756E0, 83, {.groups = 3, .target = 2}},
      {"gaze portraits, two groups, target 1", 0x3756E0, 83, {.groups = 2, .target = 1}},
  };
  for (const Play& p : plays) {
    SCOPED_TRACE(p.name);
    const std::uint8_t width = p.battle.groups == 3 ? 4 : 9;
    DiffCase c = animation_case(p.address, p.battle, p.frames, [width](emu::Wsc& wsc) {
      for (int g = 0; g < 3; ++g) sw::picture_record(wsc, g, width, 2);
      sw::battle_palettes(wsc);
    });
    c.rom = case_cartridge(sw::image());
    c.callees.push_back(w::row_at(0x364AAC));  // load_battle_palette_display
    c.callees.push_back(w::row_at(0x36C804));  // load_formation_front_layer
    c.callees.push_back(w::row_at(0x36D079));  // copy_formation_palette_next
    c.callees.push_back(w::row_at(0x36D10E));  // apply_formation_portrait_tint1
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
