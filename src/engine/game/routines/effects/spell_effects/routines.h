#pragma once

// The spell, ability and status animations of bank 0x37 (segment 0x7000) that play as the
// common effect frame: the spell casting glow, the cloud, thunder and fire openings and flashes,
// cold breath, beam rifle, the scripture closing, entangle, web, liquid jet, death and the three
// weapon abilities; the sprite groups and grids of the riddle, the hypnotic gaze, telekinesis and
// the curse eye, those animations themselves, the song and the formation tremble. Each is a body
// (`_core`, which the battle action handlers call with CS = 0x7000) and a registered native that
// performs the far return while CS is still 0x7000.

#include "game/runtime/machine.h"

namespace tamrok::game {

// --- Spell casting (spell_casting_animation.cpp) ---
void play_spell_casting_animation_core(Machine& m);  // ROM 0x378130
void play_spell_casting_animation(Machine& m);
// A 6 x 3 grid at X 0x58, Y 0x38 whatever the target; BL 0xFF takes it away.
void position_spell_casting_effect_core(Machine& m);  // ROM 0x378225
void position_spell_casting_effect(Machine& m);

// --- Cloud, thunder and fire, cold breath, beam rifle, scripture closing
// (elemental_spell_animations.cpp) ---
void play_cloud_spell_opening_animation_core(Machine& m);  // ROM 0x3784B0
void play_cloud_spell_opening_animation(Machine& m);
void play_cloud_spell_flash_animation_core(Machine& m);  // ROM 0x3786A0
void play_cloud_spell_flash_animation(Machine& m);
void play_thunder_spell_opening_animation_core(Machine& m);  // ROM 0x3788B0
void play_thunder_spell_opening_animation(Machine& m);
void play_thunder_spell_flash_animation_core(Machine& m);  // ROM 0x378AA0
void play_thunder_spell_flash_animation(Machine& m);
void play_cold_breath_animation_core(Machine& m);  // ROM 0x378CB0
void play_cold_breath_animation(Machine& m);
void play_fire_spell_opening_animation_core(Machine& m);  // ROM 0x378EA0
void play_fire_spell_opening_animation(Machine& m);
void play_fire_spell_flash_animation_core(Machine& m);  // ROM 0x379090
void play_fire_spell_flash_animation(Machine& m);
void play_beam_rifle_animation_core(Machine& m);  // ROM 0x379280
void play_beam_rifle_animation(Machine& m);
void play_scripture_closing_animation_core(Machine& m);  // ROM 0x379AE0
void play_scripture_closing_animation(Machine& m);

// --- Entangle, web, liquid jet and death (binding_and_death_animations.cpp) ---
void play_entangle_animation_core(Machine& m);  // ROM 0x375B40
void play_entangle_animation(Machine& m);
void play_web_animation_core(Machine& m);  // ROM 0x375D40
void play_web_animation(Machine& m);
void play_liquid_jet_animation_core(Machine& m);  // ROM 0x376140
void play_liquid_jet_animation(Machine& m);
void play_death_animation_core(Machine& m);  // ROM 0x376A80
void play_death_animation(Machine& m);

// --- Revenge sword, glass sword shatter and decisive slash (weapon_ability_animations.cpp) ---
void play_revenge_sword_animation_core(Machine& m);  // ROM 0x377440
void play_revenge_sword_animation(Machine& m);
void play_glass_sword_shatter_animation_core(Machine& m);  // ROM 0x377660
void play_glass_sword_shatter_animation(Machine& m);
void play_decisive_slash_animation_core(Machine& m);  // ROM 0x377860
void play_decisive_slash_animation(Machine& m);

// --- Glows over a party member (glow_animations.cpp) ---
// The healing glow tints the background first unless RAM 0xDD73 is 0xFF; full healing, status
// cure and shield always do; all four fade it back to the battle's palettes at the end.
void play_healing_glow_animation_core(Machine& m);  // ROM 0x376C80
void play_healing_glow_animation(Machine& m);
void play_protective_aura_animation_core(Machine& m);  // ROM 0x377140
void play_protective_aura_animation(Machine& m);
void play_full_healing_animation_core(Machine& m);  // ROM 0x378270
void play_full_healing_animation(Machine& m);
void play_status_cure_animation_core(Machine& m);  // ROM 0x379480
void play_status_cure_animation(Machine& m);
void play_shield_animation_core(Machine& m);  // ROM 0x3796C0
void play_shield_animation(Machine& m);
// --- Defense increase (defense_increase_animation.cpp) ---
void play_defense_increase_animation_core(Machine& m);  // ROM 0x376ED0
void play_defense_increase_animation(Machine& m);
// Group AL's 20 tile words for pattern AH; leaves AX = 20 x AL.
void prepare_defense_increase_sprites_core(Machine& m);  // ROM 0x377020
void prepare_defense_increase_sprites(Machine& m);
// Group AL as a 2 x 10 grid at anchor AH of the {Y, X} pairs at DS:SI; leaves AL = X.
void position_defense_increase_sprite_grid_core(Machine& m);  // ROM 0x3770CC
void position_defense_increase_sprite_grid(Machine& m);

// The glow grids over the party column of the target in RAM 0xDBFF (BL 0xFF takes them away).
void position_healing_glow_effect_core(Machine& m);  // ROM 0x376DFD
void position_healing_glow_effect(Machine& m);
void position_protective_aura_effect_core(Machine& m);  // ROM 0x377239
void position_protective_aura_effect(Machine& m);
void position_full_healing_effect_core(Machine& m);  // ROM 0x3783E5
void position_full_healing_effect(Machine& m);
void position_status_cure_effect_core(Machine& m);  // ROM 0x3795F5
void position_status_cure_effect(Machine& m);
void position_shield_effect_core(Machine& m);  // ROM 0x379835
void position_shield_effect(Machine& m);

// --- Sprite groups and their grids (sprite_grid_shapes.cpp) ---
// Prepare: group AL's tile words from pattern AH of the graphics bank (+ 0x0800, OR 0x2000);
// leaves AX the last word and ES = 0x2000. 16-sprite groups from sprite 16 x AL:
void prepare_riddle_opening_sprites_core(Machine& m);  // ROM 0x374FE7
void prepare_riddle_opening_sprites(Machine& m);
void prepare_hypnotic_gaze_sprites_core(Machine& m);  // ROM 0x37559C
void prepare_hypnotic_gaze_sprites(Machine& m);
void prepare_curse_eye_sprites_core(Machine& m);  // ROM 0x376940
void prepare_curse_eye_sprites(Machine& m);
// 100-sprite pictures from sprite 10 x AL:
void prepare_riddle_flash_sprites_core(Machine& m);  // ROM 0x3751D9
void prepare_riddle_flash_sprites(Machine& m);
void prepare_hypnotic_gaze_portraits_sprites_core(Machine& m);  // ROM 0x375817
void prepare_hypnotic_gaze_portraits_sprites(Machine& m);
void prepare_telekinesis_sprites_core(Machine& m);  // ROM 0x3766D8
void prepare_telekinesis_sprites(Machine& m);
// 9-sprite groups from sprite 9 x AL:
void prepare_riddle_fade_sprites_core(Machine& m);  // ROM 0x3753FD
void prepare_riddle_fade_sprites(Machine& m);

// Anchor adjustments, every register kept: the copy makes the running X the left X; the target
// shift first moves the left X toward the targeted enemy group.
void position_riddle_opening_effect_core(Machine& m);  // ROM 0x37507D
void position_riddle_opening_effect(Machine& m);
void position_riddle_flash_effect_core(Machine& m);  // ROM 0x37526C
void position_riddle_flash_effect(Machine& m);
void position_hypnotic_gaze_effect_core(Machine& m);  // ROM 0x375632
void position_hypnotic_gaze_effect(Machine& m);
void reset_hypnotic_gaze_sprite_offsets_core(Machine& m);  // ROM 0x3758AC
void reset_hypnotic_gaze_sprite_offsets(Machine& m);
void position_telekinesis_effect_core(Machine& m);  // ROM 0x37676B
void position_telekinesis_effect(Machine& m);
void position_curse_eye_effect_core(Machine& m);  // ROM 0x3769D4
void position_curse_eye_effect(Machine& m);

// Group AL laid out at the {Y, X} pair of DS:SI for step AH (the 10-column product grids: for
// the product's high byte); leaves AL = the X read, SI at the pair, CX kept.
void position_riddle_opening_sprite_grid_core(Machine& m);  // ROM 0x375041, 4 x 4
void position_riddle_opening_sprite_grid(Machine& m);
void position_hypnotic_gaze_sprite_grid_core(Machine& m);  // ROM 0x3755F6, 4 x 4
void position_hypnotic_gaze_sprite_grid(Machine& m);
void position_curse_eye_sprite_grid_core(Machine& m);  // ROM 0x376998, 4 x 4
void position_curse_eye_sprite_grid(Machine& m);
void position_riddle_flash_sprite_grid_core(Machine& m);  // ROM 0x375232, 10 x 10, product
void position_riddle_flash_sprite_grid(Machine& m);
void position_telekinesis_sprite_grid_core(Machine& m);  // ROM 0x376731, 10 x 10, product
void position_telekinesis_sprite_grid(Machine& m);
void position_hypnotic_gaze_portraits_sprite_grid_core(Machine& m);  // ROM 0x375870, 10 x 10
void position_hypnotic_gaze_portraits_sprite_grid(Machine& m);
void position_riddle_fade_sprite_grid_core(Machine& m);  // ROM 0x375455, 3 x 3
void position_riddle_fade_sprite_grid(Machine& m);

// The song's 10 x 10 grid at X 72, Y 0 whatever the target; BL 0xFF takes it away.
void position_song_effect_core(Machine& m);  // ROM 0x375A31
void position_song_effect(Machine& m);

// --- The riddle: opening, flash and fade, played in a row (riddle_animations.cpp) ---
void play_riddle_opening_animation_core(Machine& m);  // ROM 0x374F00
void play_riddle_opening_animation(Machine& m);
void play_riddle_flash_animation_core(Machine& m);  // ROM 0x375100
void play_riddle_flash_animation(Machine& m);
void play_riddle_fade_animation_core(Machine& m);  // ROM 0x3752F0
void play_riddle_fade_animation(Machine& m);

// --- The song (song_animation.cpp): its palette by RAM 0xDC12 ---
void play_song_animation_core(Machine& m);  // ROM 0x375930
void play_song_animation(Machine& m);

// --- The hypnotic gaze and its portraits part, played in a row (hypnotic_gaze_animations.cpp) ---
// The gaze leaves background palettes 0-3 four levels toward its colours; the portraits part
// tints the targeted group's portrait (RAM 0xD70D) and fades the background back at the end.
void play_hypnotic_gaze_animation_core(Machine& m);  // ROM 0x375490
void play_hypnotic_gaze_animation(Machine& m);
void play_hypnotic_gaze_portraits_animation_core(Machine& m);  // ROM 0x3756E0
void play_hypnotic_gaze_portraits_animation(Machine& m);

// --- The formation tremble (formation_tremble_animation.cpp): the targeted group's own picture
// as a block of sprites, shaken by an offset a step ---
void play_formation_tremble_animation_core(Machine& m);  // ROM 0x376350
void play_formation_tremble_animation(Machine& m);
// The picture's tile words into sprites 0 on (width x height, low byte); ES = 0xE000 after.
void prepare_formation_tremble_sprites_core(Machine& m);  // ROM 0x376547
void prepare_formation_tremble_sprites(Machine& m);
// The block at the place in RAM 0xD524 moved by AL (X) and AH (Y); leaves AL = the height.
void position_formation_tremble_sprite_grid_core(Machine& m);  // ROM 0x37658D
void position_formation_tremble_sprite_grid(Machine& m);

// --- Telekinesis and the curse eye (telekinesis_and_curse_eye_animations.cpp) ---
void play_telekinesis_animation_core(Machine& m);  // ROM 0x3765E0
void play_telekinesis_animation(Machine& m);
void play_curse_eye_animation_core(Machine& m);  // ROM 0x376810
void play_curse_eye_animation(Machine& m);

// The target grid placement (`target_grid_core`, effects_internal.h) at the ROM address of each
// of these animations' copies of it: X(name, address). One body serves them all.
#define TAMROK_SPELL_TARGET_GRID_NATIVES(X)          \
  X(position_entangle_effect, 0x375C41)              \
  X(position_web_effect, 0x375E36)                   \
  X(position_liquid_jet_effect, 0x376245)            \
  X(position_death_effect, 0x376B78)                 \
  X(position_revenge_sword_effect, 0x377554)         \
  X(position_glass_sword_shatter_effect, 0x377761)   \
  X(position_decisive_slash_effect, 0x377961)        \
  X(position_cloud_spell_opening_effect, 0x378595)   \
  X(position_cloud_spell_flash_effect, 0x378785)     \
  X(position_thunder_spell_opening_effect, 0x378995) \
  X(position_thunder_spell_flash_effect, 0x378BA4)   \
  X(position_cold_breath_effect, 0x378D95)           \
  X(position_fire_spell_opening_effect, 0x378F85)    \
  X(position_fire_spell_flash_effect, 0x379175)      \
  X(position_beam_rifle_effect, 0x379381)            \
  X(position_scripture_closing_effect, 0x379BBD)

#define TAMROK_DECLARE_SPELL_TARGET_GRID_NATIVE(name, address) void name(Machine& m);
TAMROK_SPELL_TARGET_GRID_NATIVES(TAMROK_DECLARE_SPELL_TARGET_GRID_NATIVE)
#undef TAMROK_DECLARE_SPELL_TARGET_GRID_NATIVE

}  // namespace tamrok::game
