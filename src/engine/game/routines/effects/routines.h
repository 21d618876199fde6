#pragma once

// The battle effect animations of bank 0x37 (segment 0x7000): the framework's grids, the
// configured sprite sequences, the formation palette and directional transformation effects,
// and the weapon, drain, elemental and scripture animations. Each routine is a body (`_core`, which
// the battle engine and the transformation menu call with CS = 0x7000) and a registered native that
// performs the return while CS is still 0x7000.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Sprite grids (sprite_grids.cpp) ---
void position_effect_sprite_grid_core(Machine& m);  // ROM 0x370000
void position_effect_sprite_grid(Machine& m);
void position_offset_effect_sprite_grid_core(Machine& m);  // ROM 0x370088
void position_offset_effect_sprite_grid(Machine& m);
void hide_effect_sprite_grid_core(Machine& m);  // ROM 0x370124
void hide_effect_sprite_grid(Machine& m);
void position_directional_battle_effect_core(Machine& m);  // ROM 0x379A06
void position_directional_battle_effect(Machine& m);

// The target grid placement (`target_grid_core`, effects_internal.h) at each ROM address that
// holds a copy of it: X(name, address).
#define TAMROK_TARGET_GRID_NATIVES(X)            \
  X(position_battle_effect_1, 0x37025A)          \
  X(position_battle_effect_2, 0x370463)          \
  X(position_battle_effect_3, 0x370667)          \
  X(position_bow_effect, 0x3708A1)               \
  X(position_firearm_effect, 0x370AB4)           \
  X(position_whip_effect, 0x370CC1)              \
  X(position_destructive_ray_effect, 0x3715FC)   \
  X(position_lightsaber_effect, 0x3717FA)        \
  X(position_battle_effect_4, 0x371A01)          \
  X(position_battle_effect_5, 0x371BF8)          \
  X(position_chainsaw_effect, 0x371DFA)          \
  X(position_spinning_strike_effect, 0x372010)   \
  X(position_automatic_gun_effect, 0x3721F6)     \
  X(position_thrown_rock_effect, 0x37276F)       \
  X(position_rock_impact_effect, 0x37296A)       \
  X(position_battle_effect_6, 0x372D81)          \
  X(position_flame_effect, 0x373266)             \
  X(position_blizzard_effect, 0x37346A)          \
  X(position_innate_lightning_effect, 0x37367B)  \
  X(position_scripture_opening_effect, 0x373865) \
  X(position_scripture_flash_effect, 0x373A4D)   \
  X(position_battle_effect_7, 0x376041)

#define TAMROK_DECLARE_TARGET_GRID_NATIVE(name, address) void name(Machine& m);
TAMROK_TARGET_GRID_NATIVES(TAMROK_DECLARE_TARGET_GRID_NATIVE)
#undef TAMROK_DECLARE_TARGET_GRID_NATIVE

// --- Configured sprite sequences (configured_sequences.cpp) ---
// One body plays any of the seven effects from its row of the table.
void play_configured_sprite_sequence(Machine& m, unsigned row);
void play_hit_sprite_effect_core(Machine& m);  // ROM 0x370160, row 0
void play_hit_sprite_effect(Machine& m);
void play_impact_sprite_effect_core(Machine& m);  // ROM 0x370360, row 1
void play_impact_sprite_effect(Machine& m);
void play_battle_effect_3_core(Machine& m);  // ROM 0x370570, row 2
void play_battle_effect_3(Machine& m);
void play_battle_effect_4_core(Machine& m);  // ROM 0x371900, row 3
void play_battle_effect_4(Machine& m);
void play_battle_effect_5_core(Machine& m);  // ROM 0x371B00, row 4
void play_battle_effect_5(Machine& m);
void play_battle_effect_6_core(Machine& m);  // ROM 0x372C80, row 5
void play_battle_effect_6(Machine& m);
void play_battle_effect_7_core(Machine& m);  // ROM 0x375F40, row 6
void play_battle_effect_7(Machine& m);

// --- Formation palette and directional transformation effects (transformation_effects.cpp) ---
void play_formation_palette_effect_core(Machine& m);  // ROM 0x377FC0
void play_formation_palette_effect(Machine& m);
// One phase by RAM 0xDD73: 0 opens (steps 0-3), 0xFF closes (steps on to 6), any other both.
void play_directional_transformation_effect_core(Machine& m);  // ROM 0x379900
void play_directional_transformation_effect(Machine& m);

// --- Bow, firearm and whip (weapon_animations.cpp) ---
void play_bow_animation_core(Machine& m);  // ROM 0x370770
void play_bow_animation(Machine& m);
void play_firearm_animation_core(Machine& m);  // ROM 0x3709A0
void play_firearm_animation(Machine& m);
void play_whip_animation_core(Machine& m);  // ROM 0x370BC0
void play_whip_animation(Machine& m);

// --- Beam, blade, gun and rock animations (beam_blade_and_rock_animations.cpp) ---
void play_destructive_ray_animation_core(Machine& m);  // ROM 0x371500
void play_destructive_ray_animation(Machine& m);
void play_lightsaber_animation_core(Machine& m);  // ROM 0x371700
void play_lightsaber_animation(Machine& m);
void play_chainsaw_animation_core(Machine& m);  // ROM 0x371D00
void play_chainsaw_animation(Machine& m);
void play_spinning_strike_animation_core(Machine& m);  // ROM 0x371F00
void play_spinning_strike_animation(Machine& m);
void play_automatic_gun_animation_core(Machine& m);  // ROM 0x372110
void play_automatic_gun_animation(Machine& m);
void play_thrown_rock_animation_core(Machine& m);  // ROM 0x372690
void play_thrown_rock_animation(Machine& m);
void play_rock_impact_animation_core(Machine& m);  // ROM 0x372870
void play_rock_impact_animation(Machine& m);

// --- Drain, elemental and scripture animations (drain_element_and_scripture_animations.cpp) ---
void play_life_drain_animation_core(Machine& m);  // ROM 0x372A70
void play_life_drain_animation(Machine& m);
// The target grid placement, or the middle of the enemy area (X 72) when RAM 0xDD73 is 0xFF.
// One body for both drain placements.
void position_life_drain_effect_core(Machine& m);
void position_life_drain_effect(Machine& m);       // ROM 0x372B71
void position_psychoblast_effect(Machine& m);      // ROM 0x372F81
void play_psychoblast_animation_core(Machine& m);  // ROM 0x372E80
void play_psychoblast_animation(Machine& m);
void play_flame_animation_core(Machine& m);  // ROM 0x373090
void play_flame_animation(Machine& m);
void play_blizzard_animation_core(Machine& m);  // ROM 0x373370
void play_blizzard_animation(Machine& m);
void play_innate_lightning_animation_core(Machine& m);  // ROM 0x373570
void play_innate_lightning_animation(Machine& m);
void play_scripture_opening_animation_core(Machine& m);  // ROM 0x373780
void play_scripture_opening_animation(Machine& m);
void play_scripture_flash_animation_core(Machine& m);  // ROM 0x373970
void play_scripture_flash_animation(Machine& m);

// --- Flare (flare_animation.cpp) ---
void play_flare_animation_core(Machine& m);  // ROM 0x373B50
void play_flare_animation(Machine& m);
void prepare_flare_small_sprites_core(Machine& m);  // ROM 0x373E91
void prepare_flare_small_sprites(Machine& m);
void prepare_flare_large_sprites_core(Machine& m);  // ROM 0x373EE6
void prepare_flare_large_sprites(Machine& m);
void prepare_flare_flash_sprites_core(Machine& m);  // ROM 0x373F3E
void prepare_flare_flash_sprites(Machine& m);
void position_flare_small_sprite_grid_core(Machine& m);  // ROM 0x373F93
void position_flare_small_sprite_grid(Machine& m);
void position_flare_large_sprite_grid_core(Machine& m);  // ROM 0x373FBA
void position_flare_large_sprite_grid(Machine& m);
void position_flare_flash_sprite_grid_core(Machine& m);  // ROM 0x373FE3
void position_flare_flash_sprite_grid(Machine& m);
void hide_flare_sprite_grids_core(Machine& m);  // ROM 0x37400C
void hide_flare_sprite_grids(Machine& m);

// --- Earthquake, whirlpool, tornado, sandtrap and acid rain (earth_water_and_wind_animations.cpp)
// ---
void play_earthquake_animation_core(Machine& m);  // ROM 0x374040
void play_earthquake_animation(Machine& m);
void play_whirlpool_sprites_animation_core(Machine& m);  // ROM 0x374140
void play_whirlpool_sprites_animation(Machine& m);
void prepare_whirlpool_sprites_core(Machine& m);  // ROM 0x37426D
void prepare_whirlpool_sprites(Machine& m);
// One body for the whirlpool's and the tornado's column layout (10 rows of 6 from BH, BL).
void position_whirlpool_sprite_grid_core(Machine& m);
void position_whirlpool_sprite_grid(Machine& m);            // ROM 0x3742C5
void position_tornado_sprite_grid(Machine& m);              // ROM 0x37457F
void play_whirlpool_background_animation_core(Machine& m);  // ROM 0x374300
void play_whirlpool_background_animation(Machine& m);
void play_tornado_animation_core(Machine& m);  // ROM 0x374410
void play_tornado_animation(Machine& m);
// One body for the tornado's and the sandtrap's tile words.
void prepare_tornado_sprites_core(Machine& m);
void prepare_tornado_sprites(Machine& m);       // ROM 0x374527
void prepare_sandtrap_sprites(Machine& m);      // ROM 0x3746A4
void play_sandtrap_animation_core(Machine& m);  // ROM 0x3745B0
void play_sandtrap_animation(Machine& m);
void position_sandtrap_sprite_grid_core(Machine& m);  // ROM 0x3746FC
void position_sandtrap_sprite_grid(Machine& m);
void position_sandtrap_effect_core(Machine& m);  // ROM 0x37472B
void position_sandtrap_effect(Machine& m);
void play_acid_rain_droplets_animation_core(Machine& m);  // ROM 0x3747D0
void play_acid_rain_droplets_animation(Machine& m);
void prepare_acid_rain_droplets_sprites_core(Machine& m);  // ROM 0x3748ED
void prepare_acid_rain_droplets_sprites(Machine& m);
void position_acid_rain_droplets_sprite_grid_core(Machine& m);  // ROM 0x374945
void position_acid_rain_droplets_sprite_grid(Machine& m);
void play_acid_rain_splash_animation_core(Machine& m);  // ROM 0x374980
void play_acid_rain_splash_animation(Machine& m);
void prepare_acid_rain_splash_sprites_core(Machine& m);  // ROM 0x374A7C
void prepare_acid_rain_splash_sprites(Machine& m);
void position_acid_rain_splash_sprite_grid_core(Machine& m);  // ROM 0x374AD5
void position_acid_rain_splash_sprite_grid(Machine& m);
// --- Ordnance and self destruct (ordnance_animations.cpp) ---
void play_missile_projectile_animation_core(Machine& m);  // ROM 0x370DC0
void play_missile_projectile_animation(Machine& m);
// Missile AL's tile words for frame AH (slots 4 x AL onward).
void prepare_missile_projectile_sprites_core(Machine& m);  // ROM 0x370F19
void prepare_missile_projectile_sprites(Machine& m);
// Missile AL at point AH of the path at DS:SI; BL 0xFF hides.
void position_missile_projectile_sprite_grid_core(Machine& m);  // ROM 0x370F70
void position_missile_projectile_sprite_grid(Machine& m);
void position_missile_projectile_effect_core(Machine& m);  // ROM 0x370FA9
void position_missile_projectile_effect(Machine& m);
void play_explosive_blast_animation_core(Machine& m);  // ROM 0x371060
void play_explosive_blast_animation(Machine& m);
void position_explosive_blast_effect_core(Machine& m);  // ROM 0x371150
void position_explosive_blast_effect(Machine& m);
void play_missile_trails_animation_core(Machine& m);  // ROM 0x371270
void play_missile_trails_animation(Machine& m);
void prepare_missile_trails_sprites_core(Machine& m);  // ROM 0x371387
void prepare_missile_trails_sprites(Machine& m);
void position_missile_trails_sprite_grid_core(Machine& m);  // ROM 0x3713E1
void position_missile_trails_sprite_grid(Machine& m);
void position_missile_trails_effect_core(Machine& m);  // ROM 0x37141D
void position_missile_trails_effect(Machine& m);
void play_self_destruct_animation_core(Machine& m);  // ROM 0x374B10
void play_self_destruct_animation(Machine& m);
void prepare_self_destruct_sprites_core(Machine& m);  // ROM 0x374BA8
void prepare_self_destruct_sprites(Machine& m);
// Object AL at BH (Y), BL (X), moved over the panel of the member in RAM 0xDBFF.
void position_self_destruct_sprite_grid_core(Machine& m);  // ROM 0x374C00
void position_self_destruct_sprite_grid(Machine& m);
void reset_self_destruct_sprite_offsets_core(Machine& m);  // ROM 0x374C2A
void reset_self_destruct_sprite_offsets(Machine& m);

// --- Wave cannon (wave_cannon_animation.cpp) ---
void play_wave_cannon_animation_core(Machine& m);  // ROM 0x372300
void play_wave_cannon_animation(Machine& m);
// The phases wait for frames; a ROM caller runs them on a fiber.
void animate_wave_cannon_flash_core(Machine& m);  // ROM 0x3723AD
void animate_wave_cannon_flash(Machine& m);
void load_wave_cannon_background_core(Machine& m);  // ROM 0x372466
void load_wave_cannon_background(Machine& m);
void animate_wave_cannon_charge_core(Machine& m);  // ROM 0x3724C2
void animate_wave_cannon_charge(Machine& m);
void prepare_wave_cannon_charge_sprites_core(Machine& m);  // ROM 0x372580
void prepare_wave_cannon_charge_sprites(Machine& m);
void position_wave_cannon_charge_sprites_core(Machine& m);  // ROM 0x3725DB
void position_wave_cannon_charge_sprites(Machine& m);
void prepare_wave_cannon_flash_sprites_core(Machine& m);  // ROM 0x372602
void prepare_wave_cannon_flash_sprites(Machine& m);
void position_wave_cannon_flash_sprites_core(Machine& m);  // ROM 0x37265D
void position_wave_cannon_flash_sprites(Machine& m);

// --- Nuclear bomb (nuclear_bomb_animation.cpp) ---
// 808 frames; installs the line-compare handlers irq_nuclear_flash and irq_nuclear_wave.
void play_nuclear_bomb_animation_core(Machine& m);  // ROM 0x377A6E
void play_nuclear_bomb_animation(Machine& m);
// The record at SS:SI: a cloud at a random place, living 1-64 frames.
void initialize_nuclear_particle_core(Machine& m);  // ROM 0x377DDB
void initialize_nuclear_particle(Machine& m);
// One frame of the 32 clouds at RAM 0xC200: aged, renewed, the young ones drawn (at most 8).
void update_nuclear_particles_core(Machine& m);  // ROM 0x377DFE
void update_nuclear_particles(Machine& m);
// The record at SS:SI: a particle at a random angle, waiting 1-128 frames before it moves in.
void initialize_nuclear_particle_field_core(Machine& m);  // ROM 0x377E6D
void initialize_nuclear_particle_field(Machine& m);
// Colours 1-15 of palette 0 rotated one place up.
void rotate_nuclear_blast_palette_core(Machine& m);  // ROM 0x377EC0
void rotate_nuclear_blast_palette(Machine& m);
// Words 1-63 of palettes 0-3 rotated one place up.
void update_nuclear_flash_palette_core(Machine& m);  // ROM 0x377EE1
void update_nuclear_flash_palette(Machine& m);

}  // namespace tamrok::game
