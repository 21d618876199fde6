// Registry rows of the battle effect animation framework and the weapon, drain, elemental and
// scripture animations (bank 0x37). Rows are TAMROK_ROUTINE(name, address, marked, near_return,
// on_fiber, interrupt, no_return); an empty part returns no rows (see tables/table_parts.h for the
// array form).

#include "game/routines/effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank37.
std::span<const Routine> effects_bank37() {
// Turns one entry of the header's list into a full row. The trailing comma belongs to the macro
// because the list puts no separator between its entries, and a braced initializer accepts the
// comma left after the last one. For example, X(position_bow_effect, 0x3708A1) becomes
// TAMROK_ROUTINE(position_bow_effect, 0x3708A1, 1, 1, 0, 0, 0) and a comma. Every placement gets
// the same flags, marked and near_return, so an entry that needs others cannot go through this
// list. An entry added to the header's list is declared there and gains its row here with no edit
// to this table.
#define TAMROK_TARGET_GRID_ROW(name, address) TAMROK_ROUTINE(name, address, 1, 1, 0, 0, 0),
  // The flags follow the kind of routine. The play_ rows have near_return 0 and on_fiber 1, since
  // an animation spans many frames and has to be suspended between them; the position_, prepare_
  // and hide_ rows have near_return 1 and on_fiber 0, as helpers that run straight through.
  // Routines that share one body, such as position_whirlpool_sprite_grid and
  // position_tornado_sprite_grid, still take a row each, because a row stands for one ROM address.
  // The rows written out ascend by address up to 0x379A06, then the target grid rows start again
  // at 0x37025A, so the table as a whole is not sorted.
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
      TAMROK_ROUTINE(play_destructive_ray_animation, 0x371500, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_lightsaber_animation, 0x371700, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_4, 0x371900, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_5, 0x371B00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_chainsaw_animation, 0x371D00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_spinning_strike_animation, 0x371F00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_automatic_gun_animation, 0x372110, 1, 0, 1, 0, 0),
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
      TAMROK_ROUTINE(play_flare_animation, 0x373B50, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_flare_small_sprites, 0x373E91, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_flare_large_sprites, 0x373EE6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(prepare_flare_flash_sprites, 0x373F3E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_flare_small_sprite_grid, 0x373F93, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_flare_large_sprite_grid, 0x373FBA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_flare_flash_sprite_grid, 0x373FE3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(hide_flare_sprite_grids, 0x37400C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_earthquake_animation, 0x374040, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_whirlpool_sprites_animation, 0x374140, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_whirlpool_sprites, 0x37426D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_whirlpool_sprite_grid, 0x3742C5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_whirlpool_background_animation, 0x374300, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_tornado_animation, 0x374410, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_tornado_sprites, 0x374527, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_tornado_sprite_grid, 0x37457F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_sandtrap_animation, 0x3745B0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_sandtrap_sprites, 0x3746A4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_sandtrap_sprite_grid, 0x3746FC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_sandtrap_effect, 0x37472B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_acid_rain_droplets_animation, 0x3747D0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_acid_rain_droplets_sprites, 0x3748ED, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_acid_rain_droplets_sprite_grid, 0x374945, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_acid_rain_splash_animation, 0x374980, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_acid_rain_splash_sprites, 0x374A7C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_acid_rain_splash_sprite_grid, 0x374AD5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_battle_effect_7, 0x375F40, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_formation_palette_effect, 0x377FC0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_directional_transformation_effect, 0x379900, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_directional_battle_effect, 0x379A06, 1, 1, 0, 0, 0),
      TAMROK_TARGET_GRID_NATIVES(TAMROK_TARGET_GRID_ROW)};
#undef TAMROK_TARGET_GRID_ROW
  // The span takes its length from the array, so a new row needs no count updated. It owns nothing
  // and only points at kRows, which has to stay static: with automatic storage the rows would be
  // gone once the function returned. As it is, every call gives a view of the same constant rows,
  // valid for the whole run.
  return kRows;
}

}  // namespace tamrok::game::rows
