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

EffectFrame weapon_frame(int address, std::uint16_t tile_count, std::uint16_t tile_source,
                         std::uint16_t palette_table, void (*position)(Machine&),
                         std::uint16_t sprite_words, std::uint8_t wait_target,
                         std::uint8_t last_step, std::span<const EffectSound> sounds) {
  EffectFrame f{};
  f.address = address;
  f.bank = 0xD7;
  f.first_tile = 0;
  f.tile_count = tile_count;
  f.tile_source = tile_source;
  f.palette_table = palette_table;
  f.palette_count = 1;
  f.position = position;
  f.sprite_words = sprite_words;
  f.sprite_count = 100;
  f.wait_target = wait_target;
  f.last_step = last_step;
  f.sounds = sounds;
  f.end_sprite_count = 100;
  return f;
}

const EffectFrame kBow =
    weapon_frame(0x370770, 111, 0x3740, 0x3640, target_grid_core, 0x4520, 1, 35, kBowSounds);
const EffectFrame kFirearm = [] {
  EffectFrame f =
      weapon_frame(0x3709A0, 113, 0x6200, 0x6140, target_grid_core, 0x7020, 3, 14, kFirearmSounds);
  f.clear_ds_each_step = true;
  return f;
}();
const EffectFrame kWhip =
    weapon_frame(0x370BC0, 104, 0x7CA0, 0x7BE0, target_grid_core, 0x89A0, 3, 8, kWhipSounds);

}  // namespace

void play_bow_animation_core(Machine& m) {
  play_effect_frame(m, kBow);
}
void play_firearm_animation_core(Machine& m) {
  play_effect_frame(m, kFirearm);
}
void play_whip_animation_core(Machine& m) {
  play_effect_frame(m, kWhip);
}

TAMROK_EFFECT_FAR_NATIVE(play_bow_animation)
TAMROK_EFFECT_FAR_NATIVE(play_firearm_animation)
TAMROK_EFFECT_FAR_NATIVE(play_whip_animation)

}  // namespace tamrok::game
