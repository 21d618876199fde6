// Bank 0x37: the revenge sword, glass sword shatter and decisive slash, the animations of three
// special weapon attacks. Each is an 80 x 80-pixel picture over the targeted enemy group, played
// step by step as the common effect frame; the revenge sword also shakes the battle screen twice.

#include <cstdint>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/spell_effects/routines.h"

namespace tamrok::game {

namespace {

constexpr EffectSound kRevengeSwordSounds[] = {{0x45, 1ull << 2 | 1ull << 12}};
constexpr EffectSound kGlassSwordSounds[] = {{0x46, 1ull << 1}};
constexpr EffectSound kDecisiveSlashSounds[] = {{0x47, 1ull << 1}};

constexpr EffectFrame kRevengeSword = grid_animation(
    0x377440, 0xD8, 133, 0xC7C0, 0xC7A0, target_grid_core, 0xD860, 3, 20, kRevengeSwordSounds);
// The glass sword's caller leaves the palette byte of an earlier animation, and its block holds
// one palette: a byte of 1 or more reads the tile data that follows it.
constexpr EffectFrame kGlassSwordShatter = grid_animation(
    0x377660, 0xDB, 118, 0xC590, 0xC570, target_grid_core, 0xD450, 4, 15, kGlassSwordSounds);
constexpr EffectFrame kDecisiveSlash = grid_animation(
    0x377860, 0xDB, 112, 0xE210, 0xE0D0, target_grid_core, 0xF010, 3, 11, kDecisiveSlashSounds);

// The screen shakes before steps 7 and 16 are drawn, after their sounds would play.
bool revenge_sword_shakes(Machine& m, const EffectFrame&) {
  const std::uint8_t step = m.rd8(m.regs->ss, kStepNumber);
  return (step != 7 && step != 16) || shake_battle_screen(m);
}

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_revenge_sword_animation, kRevengeSword, revenge_sword_shakes)
TAMROK_EFFECT_FRAME_ROUTINE(play_glass_sword_shatter_animation, kGlassSwordShatter)
TAMROK_EFFECT_FRAME_ROUTINE(play_decisive_slash_animation, kDecisiveSlash)

}  // namespace tamrok::game
