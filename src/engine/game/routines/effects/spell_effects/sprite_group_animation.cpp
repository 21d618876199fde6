// Bank 0x37: the frame of the sprite-group animations (the riddle, the hypnotic gaze, telekinesis
// and the curse eye): load, step loop, closing.

#include "game/routines/effects/spell_effects/sprite_group_animation.h"

#include <cstdint>
#include <optional>

#include "game/routines/effects/effects_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

// A false from effect_call is handed up unchanged through the builders and the step loop, each of
// which stops at once.
bool group_call(Machine& m, void (*body)(Machine&), std::uint8_t ah, std::uint8_t al) {
  m.set_ah(ah);
  m.set_al(al);
  return effect_call(m, body);
}

bool group_grid_at(Machine& m, void (*grid)(Machine&), std::uint16_t pairs, std::uint8_t ah,
                   std::uint8_t al) {
  // The grids add 2 x AH to SI and leave it moved, so the table base is loaded again for each
  // call.
  m.regs->si = pairs;
  return group_call(m, grid, ah, al);
}

bool pattern_path_step(Machine& m, const PatternPath& path, std::uint8_t step) {
  m.regs->ds = kEffectTables;
  const std::uint8_t pattern =
      m.rd8(kEffectTables, static_cast<std::uint16_t>(path.patterns + step));
  // Step 3 takes pattern byte 3 and, at two bytes a pair, the anchor at `anchors` + 6; the grid is
  // skipped if the prepare call fails.
  return group_call(m, path.prepare, pattern, 0) &&
         group_grid_at(m, path.grid, path.anchors, step, 0);
}

bool group_grids_in_turn(Machine& m, void (*grid)(Machine&), std::uint8_t ah, std::uint8_t count) {
  for (std::uint8_t g = 0; g < count; ++g) {
    if (!group_call(m, grid, ah, g)) return false;
  }
  return true;
}

bool next_group_step(Machine& m, std::uint8_t frame_limit, std::uint8_t last_step,
                     std::uint8_t& next) {
  const std::uint16_t ss = m.regs->ss;
  sequence_wait(m, frame_limit, false);
  const std::optional<std::uint8_t> advanced = end_step(m, last_step, ss);
  // `next` is left unwritten here, so the caller may use it only after true.
  if (!advanced) return false;
  next = *advanced;
  return true;
}

bool play_group_steps(Machine& m, const GroupSteps& steps) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    // The step is read back from RAM on each pass, as that is where the advance is kept. With
    // last_step 8 and frame_limit 3, steps 0 to 8 show for 4 frames each, 36 in all.
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    if (!steps.build_step(m, step) || !send_effect_tables(m, steps.shown)) return false;
    std::uint8_t next = 0;
    if (!next_group_step(m, steps.frame_limit, steps.last_step, next)) break;
    // Sounds and actions follow an advance, so step 0 gets neither.
    if (!play_step_sounds(m, steps.sounds, next)) return false;
    if (steps.step_action != nullptr && !steps.step_action(m, next)) return false;
  }
  if (!steps.build_closing(m) || !send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return true;
}

void play_group_animation(Machine& m, const GroupAnimation& animation) {
  AnimationScope scope(m, animation.address);
  menu_save(m);
  const GroupGraphics& g = animation.graphics;
  // On a failed load or step loop the saved registers are not restored; just the scope is closed,
  // since control has already gone elsewhere.
  if (!load_effect_graphics(m, g.bank, g.tile_count, g.tiles, g.palettes, g.palette_count)) {
    return scope.close();
  }
  clear_counters_and_work_area(m);
  if (!play_group_steps(m, animation.steps)) return scope.close();
  menu_restore(m);
  scope.close();
}

}  // namespace tamrok::game
