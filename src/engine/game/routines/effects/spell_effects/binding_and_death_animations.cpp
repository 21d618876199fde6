// Bank 0x37: entangle, web and liquid jet, and the death effect. Each is an 80 x 80-pixel picture
// over the targeted enemy group, played step by step as the common effect frame with a palette
// chosen by the palette byte (the tables hold no bound: a byte past the palettes reads the tile
// data that follows them).

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::game {

namespace {

constexpr EffectSound kEntangleSounds[] = {{0x3F, 1ull << 1}};
constexpr EffectSound kWebSounds[] = {{0x40, 1ull << 8}};
constexpr EffectSound kLiquidJetSounds[] = {{0x42, 1ull << 1 | 1ull << 10}};
constexpr EffectSound kDeathSounds[] = {{0x5B, 1ull << 1}};

constexpr EffectFrame kEntangle = grid_animation(0x375B40, 0xDA, 201, 0xB5F0, 0xB4B0,
                                                 target_grid_core, 0xCF10, 5, 7, kEntangleSounds);
constexpr EffectFrame kWeb = grid_animation(0x375D40, 0xDB, 204, 0x21F0, 0x21D0, target_grid_core,
                                            0x3B70, 3, 15, kWebSounds);
constexpr EffectFrame kLiquidJet = grid_animation(
    0x376140, 0xDB, 254, 0x7850, 0x7750, target_grid_core, 0x9810, 2, 17, kLiquidJetSounds);
constexpr EffectFrame kDeath = grid_animation(0x376A80, 0xDB, 157, 0xA7A0, 0xA620, target_grid_core,
                                              0xBB40, 2, 12, kDeathSounds);

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_entangle_animation, kEntangle)
TAMROK_EFFECT_FRAME_ROUTINE(play_web_animation, kWeb)
TAMROK_EFFECT_FRAME_ROUTINE(play_liquid_jet_animation, kLiquidJet)
TAMROK_EFFECT_FRAME_ROUTINE(play_death_animation, kDeath)

}  // namespace tamrok::game
