// Bank 0x37: the bow, firearm and whip animations, an 80 x 80-pixel picture over the targeted
// enemy group played step by step from bank 0xD7. Each is the common effect frame with its own
// row and nothing more.

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"

namespace tamrok::game {

namespace {

constexpr EffectSound kBowSounds[] = {
    {38, 1ull << 3 | 1ull << 6},
    {18, 1ull << 17 | 1ull << 21 | 1ull << 25 | 1ull << 29 | 1ull << 33}};
constexpr EffectSound kFirearmSounds[] = {{46, 1ull << 1 | 1ull << 4}};
constexpr EffectSound kWhipSounds[] = {{49, 1ull << 1}};

constexpr EffectFrame kBow = grid_animation(0x370770, 0xD7, 111, 0x3740, 0x3640, target_grid_core,
                                            0x4520, 1, 35, kBowSounds);
constexpr EffectFrame kFirearm = [] {
  EffectFrame f = grid_animation(0x3709A0, 0xD7, 113, 0x6200, 0x6140, target_grid_core, 0x7020, 3,
                                 14, kFirearmSounds);
  f.clear_ds_each_step = true;
  return f;
}();
constexpr EffectFrame kWhip = grid_animation(0x370BC0, 0xD7, 104, 0x7CA0, 0x7BE0, target_grid_core,
                                             0x89A0, 3, 8, kWhipSounds);

}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_bow_animation, kBow)
TAMROK_EFFECT_FRAME_ROUTINE(play_firearm_animation, kFirearm)
TAMROK_EFFECT_FRAME_ROUTINE(play_whip_animation, kWhip)

}  // namespace tamrok::game
