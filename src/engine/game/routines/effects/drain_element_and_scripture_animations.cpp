// Bank 0x37: the life drain and psychoblast animations with their placement, which can put the
// grid in the middle of the enemy area; the flame (two runs of steps), blizzard and innate
// lightning; the scripture opening and flash. Each is an 80 x 80-pixel picture on the 10 x 10
// target grid played step by step as the common effect frame; the flame is built from the
// frame's set-up, step loop and closing.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"

namespace tamrok::game {

namespace {

constexpr std::uint8_t kPlacementMiddle = 0xFF;
constexpr std::uint8_t kMiddleLeft = 72;

constexpr EffectSound kLifeDrainSounds[] = {{0x36, 1ull << 1}};
constexpr EffectSound kPsychoblastSounds[] = {{0x48, 1ull << 1}};
constexpr EffectSound kBlizzardSounds[] = {{0x3A, 1ull << 3}};
constexpr EffectSound kInnateLightningSounds[] = {{0x21, 1ull << 3 | 1ull << 6 | 1ull << 9}};
constexpr EffectSound kScriptureOpeningSounds[] = {{0x9F, 1ull << 1}};

constexpr EffectFrame kLifeDrain =
    grid_animation(0x372A70, 0xD9, 100, 0xD630, 0xD510, position_life_drain_effect_core, 0xE2B0, 2,
                   25, kLifeDrainSounds, 0);
constexpr EffectFrame kPsychoblast =
    grid_animation(0x372E80, 0xDA, 162, 0x3110, 0x3050, position_life_drain_effect_core, 0x4550, 3,
                   14, kPsychoblastSounds);

// The flame: its first run ends without the closing, its second ends with a closing that sends
// the sprite table alone and waits no frame.
constexpr std::uint16_t kFlameSound = 0x28;
constexpr EffectFrame kFlameFirstRun =
    grid_animation(0x373090, 0xD8, 220, 0x0020, 0x0000, target_grid_core, 0x1BA0, 3, 21, {});
constexpr EffectFrame kFlameSecondRun = [] {
  EffectFrame f =
      grid_animation(0x373090, 0xD8, 173, 0x2CF0, 0x2CD0, target_grid_core, 0x4290, 2, 27, {});
  f.end_palettes = false;
  f.closing_frame = false;
  return f;
}();
constexpr EffectFrame kBlizzard = grid_animation(0x373370, 0xD8, 251, 0x5890, 0x5870,
                                                 target_grid_core, 0x77F0, 3, 20, kBlizzardSounds);
constexpr EffectFrame kInnateLightning = grid_animation(
    0x373570, 0xD8, 202, 0x8880, 0x8860, target_grid_core, 0xA1C0, 6, 14, kInnateLightningSounds);

// The scripture animations load one fixed palette; the palette byte is only reported.
constexpr EffectFrame kScriptureOpening = with_fixed_palette(grid_animation(
    0x373780, 0xDA, 223, 0x5130, 0x5110, target_grid_core, 0x6D10, 4, 7, kScriptureOpeningSounds));
constexpr EffectFrame kScriptureFlash = with_fixed_palette(
    grid_animation(0x373970, 0xDA, 90, 0x7370, 0x7350, target_grid_core, 0x7EB0, 8, 7, {}));

// What the step loop starts from: the ROM window in ES, the tile offset in DX.
void step_registers(Machine& m) {
  m.regs->ax = kRomWindow;
  m.regs->es = kRomWindow;
  m.regs->dx = kEffectTileOffset;
}

}  // namespace

void position_life_drain_effect_core(Machine& m) {
  if (m.bl() != 0xFF) {
    const std::uint16_t ss = m.regs->ss;
    const std::uint8_t placement = m.rd8(ss, kEffectPlacement);
    m.set_al(placement);
    if (placement == kPlacementMiddle) {
      set_grid_anchor(m, 0, kMiddleLeft, 10);
      m.regs->cx = 0x0A0A;
      grid_position_core(m, false);
      return;
    }
  }
  target_grid_core(m);
}

// Sound 0x28 once between the grid's placement and step 0; the second run reloads the bank,
// tiles and palette and places the grid again while the first run's last step is still shown.
void play_flame_animation_core(Machine& m) {
  AnimationScope scope(m, kFlameFirstRun.address);
  if (!open_effect_frame(m, kFlameFirstRun, scope)) return;
  if (!effect_sound(m, kFlameSound)) return scope.close();
  step_registers(m);
  if (!run_effect_steps(m, kFlameFirstRun, scope)) return;
  if (!load_effect_frame(m, kFlameSecondRun, scope) ||
      !run_effect_steps(m, kFlameSecondRun, scope) ||
      !close_effect_frame(m, kFlameSecondRun, scope)) {
    return;
  }
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_NEAR_NATIVE(position_life_drain_effect)
void position_psychoblast_effect(Machine& m) {
  effect_near_native<position_life_drain_effect_core>(m);
}
TAMROK_EFFECT_FRAME_ROUTINE(play_life_drain_animation, kLifeDrain)
TAMROK_EFFECT_FRAME_ROUTINE(play_psychoblast_animation, kPsychoblast)
TAMROK_EFFECT_FAR_NATIVE(play_flame_animation)
TAMROK_EFFECT_FRAME_ROUTINE(play_blizzard_animation, kBlizzard)
TAMROK_EFFECT_FRAME_ROUTINE(play_innate_lightning_animation, kInnateLightning)
TAMROK_EFFECT_FRAME_ROUTINE(play_scripture_opening_animation, kScriptureOpening)
TAMROK_EFFECT_FRAME_ROUTINE(play_scripture_flash_animation, kScriptureFlash)

}  // namespace tamrok::game
