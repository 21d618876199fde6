#pragma once

// Differential cases in the animation world (effect_world.h): a routine of bank 0x37 called in a
// prepared battle, with the system library's natives, the sound driver, the frame wait and the
// translated repeated shake serving both sides, so that the comparison is of the routine alone;
// and the hooks an animation fires. Every case keeps the history of the frames it shows
// (frame_history.h): an animation rewrites its sprites and palettes at every step, and a wrong
// one in a middle frame that a later frame overwrites would leave the same end state.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/effects/effect_world.h"
#include "game/routines/effects/frame_history.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::effect_world {

inline std::vector<game::Routine> library_callees() {
  return {w::row_at(0x340009), w::row_at(0x34028E), w::row_at(0x340582),
          w::row_at(0x3405C5), w::row_at(0x3406EF), w::row_at(0x34075B),
          w::row_at(0x34078A), w::row_at(0x3DD434), w::row_at(0x364A84),
          w::row_at(0x364AAC), w::row_at(0x364B38)};
}

// A case of the routine at `address` in the battle `b`, then `more` on top of it.
inline DiffCase effect_case(std::uint32_t address, const Battle& b,
                            std::function<void(emu::Wsc&)> more = {}) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(rom());
  c.callees = library_callees();
  c.setup = [b, more = std::move(more)](emu::Wsc& wsc) {
    prepare(wsc, b);
    frame_history(wsc);
    if (more) more(wsc);
  };
  return c;
}

// An animation's hooks: event 12 (unless it opens no scope), `frames` events 32, event 13.
inline std::vector<ExpectedHook> animation_hooks(std::uint32_t address, const Battle& b, int frames,
                                                 bool scope = true) {
  using Kind = HookRecorder::Kind;
  const int start = static_cast<int>(game::hooks::Event::battle_animation_start);
  const int end = static_cast<int>(game::hooks::Event::battle_animation_end);
  const int wait = static_cast<int>(game::hooks::Event::frame_wait);
  const int a = static_cast<int>(address);
  std::vector<ExpectedHook> hooks;
  if (scope) hooks.push_back({Kind::event, start, {a, b.palette, b.item}});
  for (int i = 0; i < frames; ++i) hooks.push_back({Kind::event, wait, {5, 0, 0}});
  if (scope) hooks.push_back({Kind::event, end, {a, 0, 0}});
  return hooks;
}

// An animation's case: event 12, `frames` events 32, event 13, run frame by frame with the
// VBlank taken as each frame begins; `more` on top of the battle.
inline DiffCase animation_case(std::uint32_t address, const Battle& b, int frames,
                               std::function<void(emu::Wsc&)> more = {}) {
  DiffCase c = effect_case(address, b, std::move(more));
  c.hooks = animation_hooks(address, b, frames);
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = static_cast<std::uint64_t>(frames) + 40;
  return c;
}

}  // namespace tamrok::test::effect_world
