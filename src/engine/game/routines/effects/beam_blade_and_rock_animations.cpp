// Bank 0x37: the destructive ray, lightsaber, chainsaw, spinning strike and automatic gun
// animations, and the thrown rock and rock impact that the firearm action plays one after the
// other. Each is an 80 x 80-pixel picture over the targeted enemy group, played step by step as
// the common effect frame; the spinning strike and the rock impact also shake the battle screen
// between two steps.

#include <cstdint>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"

namespace tamrok::game {

bool shake_battle_screen(Machine& m) {
  return bank_call(m, Machine::code_segment_of(0x364B38),
                   shake_battle_screen_repeated_diagonally_core);
}

namespace {

constexpr EffectSound kDestructiveRaySounds[] = {{73, 1ull << 1 | 1ull << 13}};
constexpr EffectSound kLightsaberSounds[] = {{47, 1ull << 1 | 1ull << 8}};
constexpr EffectSound kChainsawSounds[] = {{50, 1ull << 2}};
constexpr EffectSound kSpinningStrikeSounds[] = {{151, 1ull << 1}, {51, 1ull << 9}};
constexpr EffectSound kAutomaticGunSounds[] = {{52, 1ull << 1}};
constexpr EffectSound kRockImpactSounds[] = {{77, 1ull << 1}};

// The destructive ray's and the lightsaber's palette tables stand at offset 0 of their banks,
// so palette byte n loads the bank's 32 bytes at 32n, tile data and all.
constexpr EffectFrame kDestructiveRay =
    grid_animation(0x371500, 0xDF, 170, 0x00C0, 0x0000, target_grid_core, 0x1600, 2, 27,
                   kDestructiveRaySounds, 100);
constexpr EffectFrame kLightsaber = grid_animation(
    0x371700, 0xD9, 132, 0x00C0, 0x0000, target_grid_core, 0x1140, 3, 16, kLightsaberSounds, 100);
constexpr EffectFrame kChainsaw = grid_animation(
    0x371D00, 0xD7, 129, 0xB030, 0xB010, target_grid_core, 0xC050, 4, 21, kChainsawSounds, 0);
constexpr EffectFrame kSpinningStrike =
    grid_animation(0x371F00, 0xD9, 224, 0x1F50, 0x1E90, target_grid_core, 0x3B50, 3, 12,
                   kSpinningStrikeSounds, 100);
// Its step waits one frame and never reads the wait counter, which is always 0 there: a wait
// with target 0.
constexpr EffectFrame kAutomaticGun = grid_animation(
    0x372110, 0xD9, 120, 0x4640, 0x4580, target_grid_core, 0x5540, 0, 30, kAutomaticGunSounds, 100);

// The rocks load one fixed palette; the palette byte is only reported.
constexpr EffectFrame kThrownRock = with_fixed_palette(
    grid_animation(0x372690, 0xD9, 31, 0xB500, 0xB4E0, target_grid_core, 0xB8E0, 10, 4, {}, 100));
constexpr EffectFrame kRockImpact = with_fixed_palette(grid_animation(
    0x372870, 0xD9, 149, 0xBCF0, 0xBCD0, target_grid_core, 0xCF90, 3, 6, kRockImpactSounds, 0));

std::uint8_t step_number(Machine& m) {
  return m.rd8(m.regs->ss, kStepNumber);
}

// The screen shakes before step 11 is drawn.
bool spinning_strike_shake(Machine& m, const EffectFrame&) {
  return step_number(m) != 11 || shake_battle_screen(m);
}

// Two shakes before step 2, each checked for a transfer of control.
bool rock_impact_shakes(Machine& m, const EffectFrame&) {
  return step_number(m) != 2 || (shake_battle_screen(m) && shake_battle_screen(m));
}

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_destructive_ray_animation, kDestructiveRay)
TAMROK_EFFECT_FRAME_ROUTINE(play_lightsaber_animation, kLightsaber)
TAMROK_EFFECT_FRAME_ROUTINE(play_chainsaw_animation, kChainsaw)
TAMROK_EFFECT_FRAME_ROUTINE(play_spinning_strike_animation, kSpinningStrike, spinning_strike_shake)
TAMROK_EFFECT_FRAME_ROUTINE(play_automatic_gun_animation, kAutomaticGun)
TAMROK_EFFECT_FRAME_ROUTINE(play_thrown_rock_animation, kThrownRock)
TAMROK_EFFECT_FRAME_ROUTINE(play_rock_impact_animation, kRockImpact, rock_impact_shakes)

}  // namespace tamrok::game
