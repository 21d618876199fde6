// Registry rows of the battle effect animation framework and the weapon, drain, elemental and
// scripture animations (bank 0x37). Rows are TAMROK_ROUTINE(name, address, marked, near_return,
// on_fiber, interrupt, no_return); an empty part returns no rows (see tables/table_parts.h for the
// array form).

#include "game/routines/effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank37.
std::span<const Routine> effects_bank37() {
#define TAMROK_TARGET_GRID_ROW(name, address) TAMROK_ROUTINE(name, address, 1, 1, 0, 0, 0),
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(position_effect_sprite_grid, 0x370000, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_offset_effect_sprite_grid, 0x370088, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_effect_sprite_grid, 0x370124, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_hit_sprite_effect, 0x370160, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_impact_sprite_effect, 0x370360, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_3, 0x370570, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_bow_animation, 0x370770, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_firearm_animation, 0x3709A0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_whip_animation, 0x370BC0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_missile_projectile_animation, 0x370DC0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_missile_projectile_sprites, 0x370F19, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_missile_projectile_sprite_grid, 0x370F70, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_missile_projectile_effect, 0x370FA9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_explosive_blast_animation, 0x371060, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_explosive_blast_effect, 0x371150, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_missile_trails_animation, 0x371270, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_missile_trails_sprites, 0x371387, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_missile_trails_sprite_grid, 0x3713E1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_missile_trails_effect, 0x37141D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_destructive_ray_animation, 0x371500, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_lightsaber_animation, 0x371700, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_4, 0x371900, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_5, 0x371B00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_chainsaw_animation, 0x371D00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_spinning_strike_animation, 0x371F00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_automatic_gun_animation, 0x372110, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_wave_cannon_animation, 0x372300, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(animate_wave_cannon_flash, 0x3723AD, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(load_wave_cannon_background, 0x372466, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_wave_cannon_charge, 0x3724C2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(prepare_wave_cannon_charge_sprites, 0x372580, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_wave_cannon_charge_sprites, 0x3725DB, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_wave_cannon_flash_sprites, 0x372602, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_wave_cannon_flash_sprites, 0x37265D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_thrown_rock_animation, 0x372690, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_rock_impact_animation, 0x372870, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_life_drain_animation, 0x372A70, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_life_drain_effect, 0x372B71, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_6, 0x372C80, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_psychoblast_animation, 0x372E80, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_psychoblast_effect, 0x372F81, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_flame_animation, 0x373090, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_blizzard_animation, 0x373370, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_innate_lightning_animation, 0x373570, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_scripture_opening_animation, 0x373780, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_scripture_flash_animation, 0x373970, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_self_destruct_animation, 0x374B10, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_self_destruct_sprites, 0x374BA8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_self_destruct_sprite_grid, 0x374C00, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_self_destruct_sprite_offsets, 0x374C2A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_7, 0x375F40, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_formation_palette_effect, 0x377FC0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_directional_transformation_effect, 0x379900, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_directional_battle_effect, 0x379A06, 1, 1, 0, 0, 0),
      TAMROK_TARGET_GRID_NATIVES(TAMROK_TARGET_GRID_ROW)};
#undef TAMROK_TARGET_GRID_ROW
  return kRows;
}

}  // namespace tamrok::game::rows
