// Registry rows of the spell, ability and status animations of battle (bank 0x37).
// Rows are TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return);
// an empty part returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kBank37.
std::span<const Routine> spell_effects_bank37() {
// Turns one name and address pair of the TAMROK_SPELL_TARGET_GRID_NATIVES list into a row with the
// same flags as the prepare_ and position_ rows below: marked and near_return set, on_fiber,
// interrupt and no_return clear. A routine that needs other flags must have its own row written
// out instead. The comma belongs to the macro, so list entries follow one another without
// separators and the last leaves a trailing comma, which an initializer list allows; a second
// comma after the list call would not compile. The #undef after the table is needed because macros
// ignore function scope.
#define TAMROK_SPELL_TARGET_GRID_ROW(name, address) TAMROK_ROUTINE(name, address, 1, 1, 0, 0, 0),
  // Each play_ row written out here has near_return 0 and on_fiber 1, and each prepare_, position_
  // or reset_ row the reverse, so a new row takes the pattern of its kind. An address is the bank
  // above a 16-bit offset: 0x375930 is bank 0x37, offset 0x5930. Animation descriptors repeat the
  // address (kSong holds 0x375930, kCurseEye 0x376810), so both places must change together. The
  // written rows stand in ascending address order; those from the list follow 0x379AE0 whatever
  // their addresses are.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(play_riddle_opening_animation, 0x374F00, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_riddle_opening_sprites, 0x374FE7, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_riddle_opening_sprite_grid, 0x375041, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_riddle_opening_effect, 0x37507D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_riddle_flash_animation, 0x375100, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_riddle_flash_sprites, 0x3751D9, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_riddle_flash_sprite_grid, 0x375232, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_riddle_flash_effect, 0x37526C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_riddle_fade_animation, 0x3752F0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_riddle_fade_sprites, 0x3753FD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_riddle_fade_sprite_grid, 0x375455, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_hypnotic_gaze_animation, 0x375490, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_hypnotic_gaze_sprites, 0x37559C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_hypnotic_gaze_sprite_grid, 0x3755F6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_hypnotic_gaze_effect, 0x375632, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_hypnotic_gaze_portraits_animation, 0x3756E0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_hypnotic_gaze_portraits_sprites, 0x375817, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_hypnotic_gaze_portraits_sprite_grid, 0x375870, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_hypnotic_gaze_sprite_offsets, 0x3758AC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_song_animation, 0x375930, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_song_effect, 0x375A31, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_entangle_animation, 0x375B40, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_web_animation, 0x375D40, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_liquid_jet_animation, 0x376140, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_formation_tremble_animation, 0x376350, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_formation_tremble_sprites, 0x376547, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_formation_tremble_sprite_grid, 0x37658D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_telekinesis_animation, 0x3765E0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_telekinesis_sprites, 0x3766D8, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_telekinesis_sprite_grid, 0x376731, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_telekinesis_effect, 0x37676B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_curse_eye_animation, 0x376810, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_curse_eye_sprites, 0x376940, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_curse_eye_sprite_grid, 0x376998, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_curse_eye_effect, 0x3769D4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_death_animation, 0x376A80, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_healing_glow_animation, 0x376C80, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_healing_glow_effect, 0x376DFD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_defense_increase_animation, 0x376ED0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(prepare_defense_increase_sprites, 0x377020, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(position_defense_increase_sprite_grid, 0x3770CC, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_protective_aura_animation, 0x377140, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_protective_aura_effect, 0x377239, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_revenge_sword_animation, 0x377440, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_glass_sword_shatter_animation, 0x377660, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_decisive_slash_animation, 0x377860, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_spell_casting_animation, 0x378130, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_spell_casting_effect, 0x378225, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_full_healing_animation, 0x378270, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_full_healing_effect, 0x3783E5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_cloud_spell_opening_animation, 0x3784B0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_cloud_spell_flash_animation, 0x3786A0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_thunder_spell_opening_animation, 0x3788B0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_thunder_spell_flash_animation, 0x378AA0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_cold_breath_animation, 0x378CB0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_fire_spell_opening_animation, 0x378EA0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_fire_spell_flash_animation, 0x379090, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_beam_rifle_animation, 0x379280, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_status_cure_animation, 0x379480, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_status_cure_effect, 0x3795F5, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_shield_animation, 0x3796C0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(position_shield_effect, 0x379835, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_scripture_closing_animation, 0x379AE0, 1, 0, 1, 0, 0),
      TAMROK_SPELL_TARGET_GRID_NATIVES(TAMROK_SPELL_TARGET_GRID_ROW)};
#undef TAMROK_SPELL_TARGET_GRID_ROW
  // The span holds just a pointer and a length, so kRows has to stay static: an automatic array
  // would end with the call and leave the caller a dangling view. Being constexpr, the table is
  // built at compile time and is ready even if a static initializer elsewhere asks for it. The
  // length comes from the array bound, so a row added here or in the list needs no count changed,
  // and each call returns a view of the same read-only storage.
  return kRows;
}

}  // namespace tamrok::game::rows
