#pragma once

// The steps the tests of the handler-driven effects, the choreography and the grid pictures
// share: states put together from small parts, cases compared against the stand-ins on
// scene_motion_world's field, and native calls from RAM with the effects they played counted.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/story/scenes/scene_motion_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::scene_steps {

using scene_motion_world::put16;
using scene_world::all;
using scene_world::Prepare;
using scene_world::ram16;
using scene_world::ram8;
using scene_world::view;

struct Effect {
  std::string what;
  std::uint32_t address;
  Prepare setup;
  std::uint64_t frames = 120;
};

// Each routine against its stand-in.
inline void expect_effects(std::initializer_list<Effect> effects) {
  for (const Effect& k : effects) {
    SCOPED_TRACE(k.what);
    DiffCase c = scene_motion_world::effects_case(k.address, k.setup, k.frames);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The registers and the words every scene routine may read, drawn at random.
inline void drawn_scene_state(Draw& d, emu::Wsc& wsc) {
  d.registers(wsc);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  wsc.cpu.ds = 0;
  put16(wsc, 0xD59D, d.word(0, 0x3FF));
  put16(wsc, 0xD59F, d.word(0, 0x3FF));
  put16(wsc, 0xC80C, d.word());
  put16(wsc, 0xD522, d.word(0, 0xFF));
  put16(wsc, 0xD524, d.word(0, 0xFF));
  for (const std::uint16_t word : {0xD501, 0xD503, 0xD505, 0xD6FE, 0xD700}) {
    put16(wsc, word, d.word());
  }
}

// Routines are called from RAM 0x0D00, clear of the sound driver's state (RAM 0x0600 on): a
// far call of seg:off, or of a near routine of bank 0x3C through the scene bank's stub.
constexpr std::uint16_t kCaller = 0x0D00;

inline ::testing::AssertionResult call(scene_motion_world::Field& f, std::uint16_t segment,
                                       std::uint16_t offset, int frames,
                                       const std::function<void()>& sample = {}) {
  return field_world::call_from_ram(f.w.rig, segment, offset, frames, kCaller, sample);
}

inline ::testing::AssertionResult call_near(scene_motion_world::Field& f, std::uint16_t offset,
                                            int frames, const std::function<void()>& sample = {}) {
  f.w.rig.set_ram16(event_world::kStubTarget, offset);
  return call(f, 0xC000, static_cast<std::uint16_t>(event_world::kSceneStub), frames, sample);
}

inline int effects_played(const HookRecorder& hooks, int id) {
  const auto sounds = hooks.events(game::hooks::Event::sound_dispatch);
  return static_cast<int>(std::count_if(sounds.begin(), sounds.end(), [id](const auto& r) {
    return r.args.a == id && r.args.b == 1;
  }));
}

}  // namespace tamrok::test::scene_steps
