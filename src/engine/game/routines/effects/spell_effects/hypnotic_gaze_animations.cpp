// Bank 0x37: the hypnotic gaze, two sprite-group animations the status magic plays back to back
// over the targeted enemy group. The gaze first moves background palettes 0-3 four levels toward
// its own colours, then runs a 4 x 4 group along 27 anchors; its portraits part runs a 10 x 10
// picture (patterns 1 and 0 in turn) while the group's portrait is tinted at steps 2 and 4 and
// put back at 3 and 5, and afterwards brings the background back to the battle's palettes over
// sixteen frames. Neither shows a sprite in its closing frame.

#include <cstdint>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/effects/spell_effects/sprite_group_animation.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace gaze {
namespace {

constexpr std::uint16_t kBattleScreensSegment = 0x6000;  // bank 0x36
// The portraits part's pattern, 1 and 0 in turn from step 0.
constexpr std::uint16_t kPortraitsPattern = 0xDCFC;

// Bank 0x38 tables.
constexpr std::uint16_t kGazeAnchors = 0x4110;   // pair s for step s
constexpr std::uint16_t kGazePatterns = 0x4146;  // a byte per step
constexpr std::uint16_t kGazeColours = 0x4161;   // background palettes 0-3
constexpr std::uint16_t kPortraitsAnchors = 0x42B0;
constexpr std::uint8_t kGazeClosingPair = 19;
constexpr std::uint8_t kPortraitsClosingPair = 1;

constexpr std::uint8_t kRecolourFrames = 4;
constexpr std::uint8_t kRestoreFrames = 16;  // any channel's 16 levels

// Background palettes 0-3 one level toward the target palettes a frame.
bool palette_frames(Machine& m, std::uint8_t count) {
  return palette_fade_frames(m, count, {.palettes = 4});
}

// --- The gaze ---

constexpr PatternPath kGazePath{prepare_hypnotic_gaze_sprites_core,
                                position_hypnotic_gaze_sprite_grid_core, kGazePatterns,
                                kGazeAnchors};

bool gaze_step(Machine& m, std::uint8_t step) {
  return pattern_path_step(m, kGazePath, step);
}

bool gaze_closing(Machine& m) {
  return group_grid_at(m, position_hypnotic_gaze_sprite_grid_core, kGazeAnchors, kGazeClosingPair,
                       0);
}

constexpr EffectSound kSound[] = {{0x59, 1u << 1}};
constexpr GroupGraphics kGazeGraphics{0xDB, 0x1EB0, 23, 0x1E90, 1};
constexpr GroupSteps kGazeSteps{1, 26, 16, kSound, gaze_step, nullptr, gaze_closing};

// The gaze colours as the target set, four frames toward them.
bool recolour_background(Machine& m) {
  m.regs->ds = kEffectTables;
  m.regs->si = kGazeColours;
  m.regs->di = kTargetPalettes;
  m.regs->ax = 0;
  m.regs->cx = 4;
  return library_call(m, copy_palettes_core) && palette_frames(m, kRecolourFrames);
}

// --- The portraits part ---

bool portraits_step(Machine& m, std::uint8_t) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t pattern = m.rd8(ss, kPortraitsPattern);
  m.wr8(ss, kPortraitsPattern, pattern ^ 1);
  if (!group_call(m, prepare_hypnotic_gaze_portraits_sprites_core, pattern, 0)) return false;
  m.regs->ds = kEffectTables;
  return group_grid_at(m, position_hypnotic_gaze_portraits_sprite_grid_core, kPortraitsAnchors, 0,
                       0);
}

// SI as the last step's grid left it: the table itself, so the pair read is pair 1.
bool portraits_closing(Machine& m) {
  return group_call(m, position_hypnotic_gaze_portraits_sprite_grid_core, kPortraitsClosingPair, 0);
}

// The targeted group's portrait tinted as the step number becomes 2 or 4, its own palettes put
// back at 3 and 5; every register kept around the call.
bool portraits_action(Machine& m, std::uint8_t next) {
  if (next < 2 || next > 5) return true;
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kPortraitGroup, m.rd8(ss, kTargetGroup));
  const bool tint = next % 2 == 0;
  if (!bank_call(
          m, kBattleScreensSegment,
          tint ? apply_formation_portrait_tint1_core : copy_formation_palette_next_call_core)) {
    return false;
  }
  menu_restore(m);
  return true;
}

constexpr GroupGraphics kPortraitsGraphics{0xDC, 0xA370, 35, 0xA350, 3};
constexpr GroupSteps kPortraitsSteps{
    5, 10, 100, kSound, portraits_step, portraits_action, portraits_closing};

bool load(Machine& m, const GroupGraphics& g) {
  return load_effect_graphics(m, g.bank, g.tile_count, g.tiles, g.palettes, g.palette_count);
}

bool play_gaze(Machine& m) {
  if (!load(m, kGazeGraphics) || !recolour_background(m)) return false;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  m.wr8(ss, kPortraitsPattern, 0);
  return play_group_steps(m, kGazeSteps);
}

bool play_portraits(Machine& m) {
  if (!load(m, kPortraitsGraphics)) return false;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  m.wr8(ss, kPortraitsPattern, 1);
  // The battle's own palettes as the target set (port 0xC2 back on the battle's bank).
  return play_group_steps(m, kPortraitsSteps) &&
         bank_call(m, kBattleScreensSegment, load_battle_palette_display_core) &&
         palette_frames(m, kRestoreFrames);
}

void play(Machine& m, int address, bool (*body)(Machine&)) {
  AnimationScope scope(m, address);
  menu_save(m);
  if (!body(m)) return scope.close();
  menu_restore(m);
  scope.close();
}

}  // namespace
}  // namespace gaze

void play_hypnotic_gaze_animation_core(Machine& m) {
  gaze::play(m, 0x375490, gaze::play_gaze);
}
void play_hypnotic_gaze_portraits_animation_core(Machine& m) {
  gaze::play(m, 0x3756E0, gaze::play_portraits);
}

TAMROK_EFFECT_FAR_NATIVE(play_hypnotic_gaze_animation)
TAMROK_EFFECT_FAR_NATIVE(play_hypnotic_gaze_portraits_animation)

}  // namespace tamrok::game
