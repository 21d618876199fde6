#pragma once

// What the sprite-group animations of bank 0x37 share (the riddle, the hypnotic gaze, telekinesis
// and the curse eye): their graphics load, and the step loop that builds a step's picture, shows
// it for a number of frames, advances the step number with the sounds and actions of the new
// step, and ends on a closing picture shown for one frame with no sprite.

#include <cstdint>
#include <span>

#include "game/routines/effects/effects_internal.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

struct GroupGraphics {
  std::uint8_t bank;
  std::uint16_t tiles;
  std::uint16_t tile_count;
  std::uint16_t palettes;  // into working palettes 12 on
  std::uint16_t palette_count;
};

struct GroupSteps {
  std::uint8_t frame_limit;  // frames a step - 1
  std::uint8_t last_step;
  std::uint8_t shown;  // sprites shown during the steps
  std::span<const EffectSound> sounds;
  bool (*build_step)(Machine& m, std::uint8_t step);
  // Work the new step number `next` asks for after its sounds; null when none.
  bool (*step_action)(Machine& m, std::uint8_t next);
  bool (*build_closing)(Machine& m);
};

// A sprite-group animation that loads its graphics, clears the counters and the work area, and
// plays its steps.
struct GroupAnimation {
  int address;
  GroupGraphics graphics;
  GroupSteps steps;
};

// The step's frames (frame_limit + 1), then the counters: false at `last_step` (AL = the step
// number), else the step number advanced to `next` (AL = next).
bool next_group_step(Machine& m, std::uint8_t frame_limit, std::uint8_t last_step,
                     std::uint8_t& next);

// The step loop and the closing frame, false when a callee transferred control.
bool play_group_steps(Machine& m, const GroupSteps& steps);
// The whole animation: scope, registers saved, load, steps, registers restored.
void play_group_animation(Machine& m, const GroupAnimation& animation);

// One group moved along a path: at step s, pattern byte s of `patterns` and anchor pair s of
// `anchors` (both tables of bank 0x38, which DS selects).
struct PatternPath {
  void (*prepare)(Machine&);
  void (*grid)(Machine&);
  std::uint16_t patterns;
  std::uint16_t anchors;
};
bool pattern_path_step(Machine& m, const PatternPath& path, std::uint8_t step);
// Groups 0 to count - 1 laid out by `grid` with AH = `ah`, SI as each call leaves it.
bool group_grids_in_turn(Machine& m, void (*grid)(Machine&), std::uint8_t ah, std::uint8_t count);

// `body` of this bank with AH and AL set.
bool group_call(Machine& m, void (*body)(Machine&), std::uint8_t ah, std::uint8_t al);
// Group AL's grid for AH from the pair table at DS:`pairs`.
bool group_grid_at(Machine& m, void (*grid)(Machine&), std::uint16_t pairs, std::uint8_t ah,
                   std::uint8_t al);

// Defines `name_core`, the sprite-group animation `animation` played, and its native `name`.
#define TAMROK_GROUP_ANIMATION_ROUTINE(name, animation) \
  void name##_core(Machine& m) {                        \
    play_group_animation(m, animation);                 \
  }                                                     \
  TAMROK_EFFECT_FAR_NATIVE(name)

}  // namespace tamrok::game
