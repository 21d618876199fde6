// The new game's set-up against its stand-in (the game's own code with TAMROK_TEST_ROM), played
// frame by frame: the creation cursor wrapping at 0 and 7, the pages turned only from page 6 and
// held between 6 and 30 (pages 5, 6, 12, 29, 30 and 31 at the start), B over A in one pass, a
// cancelled name entry and then an accepted one, and the member written into each slot; the same
// from drawn slots, pages, party bytes and registers under drawn keys.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/town/creation/creation_rig.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

constexpr std::uint32_t kNewGameSetup = 0x34AD05;
constexpr std::uint32_t kStandInEnd = 0x34AEB6;  // draw_race_icon_cursor follows the set-up

// The creation stand-ins with the set-up's stand-in laid over its own room.
const std::vector<std::uint8_t>& setup_rom() {
  static const std::vector<std::uint8_t> rom = [] {
    std::vector<std::uint8_t> image = creation::standin_rom();
    const std::vector<std::uint8_t> setup = load_cartridge("new_game_setup_standins");
    for (std::uint32_t at = kNewGameSetup; at < kStandInEnd; ++at) {
      EXPECT_EQ(image[at], 0xFF) << "the creation stand-ins hold code in the set-up's room";
      image[at] = setup[at];
    }
    return image;
  }();
  return rom;
}

struct Start {
  std::uint8_t slot = 0, page = 0;
};

// The frame of the set-up's first key read (after the fade, which reads the keypad for 16
// frames, the screen and one presented frame), and the frames from the key that ends a
// cancelled name entry to the set-up's next key read.
constexpr std::uint64_t kFirstPass = 17;
constexpr std::uint64_t kBackFromName = 1;

// `keys`, each held for one frame, from five frames after the first key read on, three frames
// apart.
std::vector<KeyStep> steps_of(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> steps;
  std::uint64_t frame = kFirstPass + 5;
  for (const std::uint16_t k : keys) {
    steps.push_back({frame, k});
    steps.push_back({frame + 1, 0});
    frame += 3;
  }
  return steps;
}

// The hooks the set-up fires under `steps`: the screen's Event 26 {1} and, when it ends, {0};
// Value 7 on each frame's key read; around each name entry {0} and then {1}. The name entry
// reads every key that follows its A: Start accepts the name, B deletes a character or, on an
// empty field, cancels. Its own hooks fire on both sides and are not the set-up's.
std::vector<ExpectedHook> hooks_of(const std::vector<KeyStep>& steps) {
  using Kind = HookRecorder::Kind;
  const int screen = static_cast<int>(game::hooks::Event::new_game_menu);
  const int keys = static_cast<int>(game::hooks::Value::new_game_keys);
  const auto held = [&steps](std::uint64_t frame) {
    std::uint16_t k = 0;
    for (const KeyStep& s : steps) {
      if (s.frame <= frame) k = s.keys;
    }
    return k;
  };
  std::vector<ExpectedHook> hooks = {{Kind::event, screen, {1, 0, 0}}};
  bool naming = false;
  int typed = 0;
  std::uint64_t next_read = kFirstPass;
  for (std::uint64_t frame = kFirstPass; frame < kFirstPass + 400; ++frame) {
    const std::uint16_t k = held(frame);
    if (!naming) {
      if (frame < next_read) continue;
      hooks.push_back({Kind::value, keys, {0, 0, 0}});
      if ((k & Wsc::kKeyB) != 0) break;
      if ((k & Wsc::kKeyA) != 0) {
        hooks.push_back({Kind::event, screen, {0, 0, 0}});
        naming = true;
        typed = 0;
      }
      continue;
    }
    if (frame > 0 && held(frame - 1) == k) continue;  // the name entry sees each press once
    if ((k & Wsc::kKeyStart) != 0) {
      hooks.push_back({Kind::event, screen, {1, 0, 0}});
      break;
    }
    if ((k & Wsc::kKeyB) != 0) {
      if (typed == 0) {
        hooks.push_back({Kind::event, screen, {1, 0, 0}});
        naming = false;
        next_read = frame + kBackFromName;
      } else {
        --typed;
      }
    } else if ((k & Wsc::kKeyA) != 0 && typed < 4) {
      ++typed;
    }
  }
  hooks.push_back({Kind::event, screen, {0, 0, 0}});
  return hooks;
}

DiffCase setup_case(const Start& start, const std::vector<std::uint16_t>& keys) {
  DiffCase c = creation::creation_case(
      kNewGameSetup,
      {// The set-up's own callees.
       0x3503BE, 0x3491A8, 0x3491E1, 0x34028E, 0x340582, 0x34AEB6, 0x34AEE2, 0x34AFB4, 0x34075B,
       0x34078A, 0x340009, 0x34005C, 0x3DD434, 0x34B35C, 0x3402BC, 0x345E8D, 0x345EB7,
       // What the type screens and the name entry call through the cartridge.
       menu::kDrawText, menu::kDrawTilemap, 0x340503, 0x3412F6, 0x347D06, 0x348518, 0x34B566,
       0x34B59F, 0x34B6A2, 0x34B730, 0x34B779},
      [start](emu::Wsc& wsc) {
        creation::load_texts(wsc);
        route_vblank_interrupt(wsc, 0x340000 | creation::kVblankHandler);
        // The party's records hold values of their own, so that a member written into the
        // wrong place or with a wrong byte shows.
        for (int i = 0; i < 4 * 31; ++i)
          wsc.ram[0xD000 + i] = static_cast<std::uint8_t>(0x41 + 7 * i);
        wsc.cpu.ax = static_cast<std::uint16_t>(0x3C00 | start.slot);
        wsc.cpu.bx = static_cast<std::uint16_t>(0x5A00 | start.page);
        wsc.cpu.cx = 0x1357;
        wsc.cpu.dx = 0x2468;
        wsc.cpu.si = 0x0F0F;
        wsc.cpu.di = 0x7531;
        wsc.cpu.bp = 0x0BB0;
        wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
      });
  c.rom = case_cartridge(setup_rom());
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.keys = steps_of(keys);
  c.hooks = hooks_of(c.keys);
  c.frame_budget = c.keys.back().frame + 120;
  return c;
}

constexpr std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, S = Wsc::kKeyStart;
constexpr std::uint16_t X1 = Wsc::kKeyX1, X2 = Wsc::kKeyX2, X3 = Wsc::kKeyX3, X4 = Wsc::kKeyX4;

TEST(NewGameSetupAgainstRom, KeysAndPagesAtTheirEdges) {
  struct Case {
    const char* what;
    Start start;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"B at once", {0, 0}, {B}},
      {"X1 wraps 0 to 7, X3 wraps 7 to 0, seven more reach 7",
       {3, 0},
       {X1, X3, X3, X3, X3, X3, X3, X3, X3, B}},
      {"page 5: X2 and X4 turn nothing", {0, 5}, {X2, X4, B}},
      {"page 6: X4 stays, X2 to 7, X4 back to 6", {1, 6}, {X4, X2, X4, B}},
      {"page 29: X2 to 30, X2 stays, X4 to 29", {2, 29}, {X2, X2, X4, B}},
      {"page 31: X2 gives 30, X4 29", {2, 31}, {X2, X4, B}},
      {"X2 with X4: X4 lowers; X1 with X2: the cursor moves, the page stays",
       {0, 12},
       {X2 | X4, X1 | X2, B}},
      {"A with B: B cancels", {0, 0}, {A | B, B}},
      {"slot 2: A with X3 opens the name entry", {2, 0}, {A | X3, S}},
      {"slot 0: A, a code, Start", {0, 0}, {X3, A, A, S}},
      {"slot 3 on page 30: the last type", {3, 30}, {X1, A, S}},
      {"a cancelled name, then X3 and a fresh name", {1, 0}, {A, A, B, B, X3, A, A, S}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(setup_case(k.start, k.keys));
  }
}

TEST(NewGameSetupAgainstRom, RandomKeys) {
  // Drawn presses of every key the set-up and the name entry read, some together, then Start and
  // B so that every script ends; from a drawn slot, page (the edges as often as any other), party
  // bytes, creation cursor and registers. Each state scripts its own keys, so each is a case of
  // its own; the seeds follow TAMROK_DIFF_SEED and TAMROK_DIFF_STATES.
  const std::uint16_t kKeys[] = {A, A, B, X1, X2, X3, X4, S, Wsc::kKeyY2};
  std::vector<std::uint64_t> seeds;
  if (const char* chosen = std::getenv("TAMROK_DIFF_SEED"); chosen != nullptr && *chosen) {
    seeds.push_back(std::strtoull(chosen, nullptr, 0));
  }
  int count = 5;
  if (const char* times = std::getenv("TAMROK_DIFF_STATES"); times != nullptr && *times) {
    count *= std::max(1, std::atoi(times));
  }
  for (int i = 0; i < count; ++i) seeds.push_back(0x62D00 + static_cast<std::uint64_t>(i));
  for (const std::uint64_t seed : seeds) {
    Draw d(seed);
    std::vector<std::uint16_t> keys;
    const int presses = static_cast<int>(d.in(2, 10));
    for (int i = 0; i < presses; ++i) {
      std::uint16_t k = kKeys[d.in(0, std::size(kKeys) - 1)];
      if (d.chance(1, 5)) k |= kKeys[d.in(0, std::size(kKeys) - 1)];
      keys.push_back(k);
    }
    keys.push_back(S);
    keys.push_back(B);
    const Start start{d.byte(0, 3),
                      d.one_of<std::uint8_t>({0, 5, 6, 7, 29, 30, 31, d.byte(0, 31)})};
    DiffCase c = setup_case(start, keys);
    const auto setup = c.setup;
    const std::uint64_t state_seed = d.in(0, 0xFFFFFFFF);
    c.setup = [setup, state_seed, start](emu::Wsc& wsc) {
      setup(wsc);
      Draw state(state_seed);
      state.registers(wsc);
      wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | start.slot);
      wsc.cpu.bx = static_cast<std::uint16_t>((wsc.cpu.bx & 0xFF00) | start.page);
      for (int i = 0; i < 4 * 31; ++i) wsc.ram[0xD000 + i] = state.byte();
      wsc.ram[0xD841] = state.byte();
    };
    char seed_text[64];
    std::snprintf(seed_text, sizeof seed_text, "random state, TAMROK_DIFF_SEED=0x%llX",
                  static_cast<unsigned long long>(seed));
    SCOPED_TRACE(seed_text);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
