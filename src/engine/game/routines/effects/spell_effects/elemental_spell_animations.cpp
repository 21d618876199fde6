// Bank 0x37: the openings and flashes of the cloud, thunder and fire spells, cold breath, the
// beam rifle and the scripture closing. Each is an 80 x 80-pixel picture over the targeted enemy
// group, played step by step as the common effect frame from a block of one palette, the tiles
// and the step words laid end to end; the beam rifle alone picks its palette by the palette byte.

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::game {

namespace {

constexpr EffectSound kCloudOpeningSounds[] = {{0x5B, 1ull << 1}};
constexpr EffectSound kCloudFlashSounds[] = {{0x5C, 1ull << 1}};
constexpr EffectSound kThunderOpeningSounds[] = {{0x95, 1ull << 1}};
constexpr EffectSound kThunderFlashSounds[] = {{0x21, 1ull << 1}};
constexpr EffectSound kFireOpeningSounds[] = {{0x5B, 1ull << 1}};
constexpr EffectSound kFireFlashSounds[] = {{0x57, 1ull << 1}};
constexpr EffectSound kColdBreathSounds[] = {{0x95, 1ull << 1}};
constexpr EffectSound kBeamRifleSounds[] = {{0x31, 1ull << 1}};

// The spells' own blocks hold one palette; the palette byte is only reported. The cloud and fire
// openings and the cloud flash end with no sprite shown, the others with the last step's.
constexpr EffectFrame kCloudOpening = with_fixed_palette(grid_animation(
    0x3784B0, 0xDE, 242, 0x1570, 0x1550, target_grid_core, 0x33B0, 3, 6, kCloudOpeningSounds, 0));
constexpr EffectFrame kCloudFlash = with_fixed_palette(grid_animation(
    0x3786A0, 0xDE, 52, 0x3950, 0x3930, target_grid_core, 0x3FD0, 3, 15, kCloudFlashSounds, 0));
constexpr EffectFrame kThunderOpening = with_fixed_palette(grid_animation(
    0x3788B0, 0xDE, 142, 0x4C70, 0x4C50, target_grid_core, 0x5E30, 3, 11, kThunderOpeningSounds));
constexpr EffectFrame kThunderFlash = with_fixed_palette(grid_animation(
    0x378AA0, 0xDF, 218, 0x2C00, 0x2BE0, target_grid_core, 0x4740, 2, 41, kThunderFlashSounds));
constexpr EffectFrame kFireOpening = with_fixed_palette(grid_animation(
    0x378EA0, 0xDE, 82, 0x7750, 0x7730, target_grid_core, 0x8190, 3, 11, kFireOpeningSounds, 0));
constexpr EffectFrame kFireFlash = with_fixed_palette(grid_animation(
    0x379090, 0xDE, 255, 0x8B10, 0x8AF0, target_grid_core, 0xAAF0, 3, 7, kFireFlashSounds));
constexpr EffectFrame kColdBreath = with_fixed_palette(grid_animation(
    0x378CB0, 0xDF, 228, 0x6830, 0x6810, target_grid_core, 0x84B0, 2, 23, kColdBreathSounds));
// Six palettes from 0x9770: bytes 6 and up read the tiles that follow (from 0x9830).
constexpr EffectFrame kBeamRifle = grid_animation(
    0x379280, 0xDF, 147, 0x9830, 0x9770, target_grid_core, 0xAA90, 3, 27, kBeamRifleSounds);
// Silent: the only one of these with no sound.
constexpr EffectFrame kScriptureClosing = with_fixed_palette(
    grid_animation(0x379AE0, 0xDA, 208, 0xD570, 0xD550, target_grid_core, 0xEF70, 4, 7, {}));

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_cloud_spell_opening_animation, kCloudOpening)
TAMROK_EFFECT_FRAME_ROUTINE(play_cloud_spell_flash_animation, kCloudFlash)
TAMROK_EFFECT_FRAME_ROUTINE(play_thunder_spell_opening_animation, kThunderOpening)
TAMROK_EFFECT_FRAME_ROUTINE(play_thunder_spell_flash_animation, kThunderFlash)
TAMROK_EFFECT_FRAME_ROUTINE(play_cold_breath_animation, kColdBreath)
TAMROK_EFFECT_FRAME_ROUTINE(play_fire_spell_opening_animation, kFireOpening)
TAMROK_EFFECT_FRAME_ROUTINE(play_fire_spell_flash_animation, kFireFlash)
TAMROK_EFFECT_FRAME_ROUTINE(play_beam_rifle_animation, kBeamRifle)
TAMROK_EFFECT_FRAME_ROUTINE(play_scripture_closing_animation, kScriptureClosing)

// The target grid placement at each of these animations' ROM addresses, and those of entangle,
// web, liquid jet, death and the weapon abilities.
TAMROK_SPELL_TARGET_GRID_NATIVES(TAMROK_TARGET_GRID_NATIVE)

}  // namespace tamrok::game
