// The nuclear bomb whole against its stand-in (or the game's code with TAMROK_TEST_ROM), in the
// nuclear world: the system library, the sound driver, the battle screens' formation loads and
// the two line-interrupt handlers serve both sides; the particle and palette routines run as
// each side has them. Every frame's sprites and palettes go into the history the VBlank
// interrupt keeps (the shared case's frame_history.h), and every flag is compared.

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

// Events 32 of the whole run: 16 of the fade, 200 converging, 1, 32 flashing, 150 of the blast,
// 32 of the white-out, 256 of the ripple and the closing's 1.
constexpr int kEvents = 688;

DiffCase bomb_case(const Battle& b, const std::vector<std::uint8_t>& random) {
  DiffCase c = effect_case(kNuclearBomb, b, [](emu::Wsc& wsc) {
    // The host's line-0 work would fall between a step's calls on one side and not on the
    // other (the interpreter takes lines for what the native does at once); it is no part of
    // the animation.
    wsc.line0_callback = nullptr;
    for (int at = 0xC200; at < 0xC3F4; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 13);
    wsc.out8(0x00, 0x27);
    wsc.out8(0x01, 0x35);
  });
  c.rom = case_cartridge(image(random));
  for (const std::uint32_t at :
       {0x340000u, 0x3401BDu, 0x3401D7u, 0x34032Du, 0x340607u, 0x340696u, 0x340839u, 0x3408C6u,
        0x340BC2u, 0x362E00u, 0x36CBE2u, 0x377EFAu, 0x377F50u}) {
    c.callees.push_back(w::row_at(at));
  }
  c.hooks = animation_hooks(kNuclearBomb, b, kEvents);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 900;
  return c;
}

// A random table whose bytes differ from entry to entry, registers and segments that differ.
TEST(NuclearBombAgainstRom, WholeAnimation) {
  std::vector<std::uint8_t> varied(256);
  for (int i = 0; i < 256; ++i) varied[i] = static_cast<std::uint8_t>(i * 97 + 31);
  struct Case {
    const char* what;
    Battle battle;
    std::vector<std::uint8_t> random;
  };
  const std::vector<Case> cases = {
      {"varied draws", {.palette = 0, .item = 72, .ds = 0x0123, .bx = 0x00FF}, varied},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(bomb_case(k.battle, k.random));
  }
}

}  // namespace
}  // namespace tamrok::test
