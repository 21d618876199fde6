// Registry rows of story scenes, opening, title and ending (bank 0x3C), the game's entry points and
// interrupt handlers, and the sound driver's entry points (bank 0x3D). Rows are
// TAMROK_ROUTINE(name, address, marked, near_return, on_fiber, interrupt, no_return); an empty part
// returns no rows (see tables/table_parts.h for the array form).

#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effects.h"
#include "game/routines/story/title.h"
#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

// kRoutines, bank 0x3D.
std::span<const Routine> sound_shared() {
  // Each address packs the bank in its upper part and the offset in its low 16 bits: 0x3DC400 is
  // offset 0xC400 of bank 0x3D. The rows climb in address, so a new one belongs at its place in
  // that order. The flag that varies here is near_return: sound_silence_channel has 1, sound_tick
  // 0. It has to match how the native leaves, because on this processor family a near return takes
  // one word off the stack and a far return two. No row here needs a fiber. The entries
  // sound_channel_reset, sound_request and play_sound_effect reach this table through the headers
  // that routines.h includes.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(sound_reset_pending_duty_overrides, 0x3DC400, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_mark_note_ended, 0x3DC41A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_apply_pending_duty_overrides, 0x3DC42F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_update_channel_volume, 0x3DC466, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_compute_tied_note_volume, 0x3DC55A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_update_channel_vibrato, 0x3DC5AC, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_request_end, 0x3DC5EA, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_request_begin, 0x3DC5F5, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_init_fade_state, 0x3DC5FE, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_init, 0x3DC60C, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_reserve_channels_4, 0x3DC682, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_reserve_channels_3, 0x3DC69F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_reserve_channels_2, 0x3DC6BA, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_reserve_channels_1, 0x3DC6D3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_tick, 0x3DC825, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_decode_track_commands, 0x3DCA75, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_advance_shared_portamento, 0x3DCCFE, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_silence_channel, 0x3DCDE3, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(guard_reserved_sound_channel, 0x3DCE0D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_deactivate_channel, 0x3DCE19, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_update_noise_gate, 0x3DCE3C, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_reset_driver_state, 0x3DCE73, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_clear_channel_slot, 0x3DCEF4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(sound_mute_output, 0x3DD050, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_unmute_output, 0x3DD05A, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_channel_reset, 0x3DD0DB, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_request, 0x3DD36F, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(play_sound_effect, 0x3DD434, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(sound_dispatch_record, 0x3DD45F, 1, 1, 0, 0, 0),
  };
  // The span is only a pointer and a length into kRows, so the array has to stay static: as an
  // ordinary local it would be gone when the function returns and the caller would read dead
  // storage. The length comes from the array's type, 29 rows at present, so adding or removing a
  // row needs no count changed elsewhere. This form needs at least one row, since C++ has no
  // arrays of length zero; a part that loses its last row must return an empty span instead.
  return kRows;
}

// kBank3C.
std::span<const Routine> story_bank3c() {
  // What varies most here is on_fiber. It is 1 for routines that wait for frames, such as
  // wait_intro_frame, and for dispatch_intro_command and the three field callback runners, which
  // run other routines. It is 0 for the draw and update rows. A routine that gains a wait
  // therefore needs its flag looked at again, and so do its callers. The far or near note beside a
  // declaration in scene_commands.h gives near_return: move_intro_player_vertical_first at
  // 0x3C012D is far, hence 0, and turn_intro_player_from_facing_table at 0x3C0109 is near, hence
  // 1. Only run_ending_menu_sequence is marked no_return.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(dispatch_intro_command, 0x3C0000, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_field_pre_sprite_callback, 0x3C00AE, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_field_post_sprite_callback, 0x3C00C2, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_field_npc_callback, 0x3C00D6, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_sound_if_enabled, 0x3C00EA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(request_intro_music_if_enabled, 0x3C00FA, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(turn_intro_player_from_facing_table, 0x3C0109, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(move_intro_player_vertical_first, 0x3C012D, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(move_intro_player_horizontal_first, 0x3C01B0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(shake_intro_field, 0x3C0233, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(append_intro_sprite_grid, 0x3C028C, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(append_intro_sprite_grid_offset, 0x3C02A3, 1, 0, 0, 0, 0),
      TAMROK_ROUTINE(animate_intro_falling_particles, 0x3C02BA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_stationary_particles, 0x3C02C0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_return_particles, 0x3C02C6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_particle_sequence, 0x3C02CC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_projectile_burst, 0x3C0382, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(darken_intro_effect_palette, 0x3C0555, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(initialize_intro_falling_particles, 0x3C0580, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(update_intro_falling_particles, 0x3C061F, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_moving_effect_sprite, 0x3C06BE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_intro_horizontal_projectile, 0x3C06CE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(clear_intro_primary_callback, 0x3C0760, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(scroll_intro_field_up_and_back, 0x3C0767, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_orbiting_sprite_scene, 0x3C07D6, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_intro_secondary_orbit_sprites, 0x3C0A66, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(update_intro_orbiting_sprites, 0x3C0A8D, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_primary_orbit_sprites, 0x3C0B04, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(animate_intro_npc_grid_flash, 0x3C2475, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_screen_overlay_progress, 0x3C2552, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(scroll_intro_field_with_sound_fade, 0x3C26B2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_two_stage_sprite_effect, 0x3C2701, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(start_intro_upper_left_overlay, 0x3C2C81, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_upper_left_overlay, 0x3C2CB1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(clear_intro_frame_callbacks, 0x3C2CF1, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_first_variant, 0x3C2D00, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_second_variant, 0x3C2D07, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_third_variant, 0x3C2D0E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_fourth_variant, 0x3C2D15, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_fifth_variant, 0x3C2D1C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(play_intro_vignette_scene, 0x3C2D23, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_intro_vignette_large_grid, 0x3C316A, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_vignette_middle_grid, 0x3C31A4, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_vignette_small_grid, 0x3C31DD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_vignette_marker_sprite, 0x3C3216, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(update_intro_vignette_grid_offsets, 0x3C3236, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(mark_intro_npc_script_controlled, 0x3C3296, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(mark_intro_first_npc_script_controlled, 0x3C32A6, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(mark_intro_other_npcs_script_controlled, 0x3C32AD, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(move_intro_player_to_fixed_column, 0x3C32C0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(darken_all_intro_palettes, 0x3C32CA, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_intro_sound_and_palettes, 0x3C32F0, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(animate_intro_player_rising_scene, 0x3C3318, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(update_intro_player_four_frame_animation, 0x3C33CE, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(fade_intro_sound_with_field_frames, 0x3C3430, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(prepare_intro_scene_sequence, 0x3C3457, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(play_intro_scene_sequence, 0x3C347F, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_intro_completion_panel, 0x3C3854, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_ending_menu_sequence, 0x3C38C0, 1, 0, 1, 0, 1),
      TAMROK_ROUTINE(show_achievement_vignette_one, 0x3C3A4C, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(show_achievement_vignette_two, 0x3C3A5D, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(show_achievement_vignette_three, 0x3C3A6E, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(show_achievement_vignette_four, 0x3C3A7F, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(show_achievement_vignette, 0x3C3A90, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(title_screen, 0x3C3CC0, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(opening, 0x3C3D92, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(run_intro_field_scene, 0x3C3E6E, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_intro_second_field_scene, 0x3C3F63, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_intro_third_field_scene, 0x3C418F, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_intro_fourth_field_scene, 0x3C4279, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(run_intro_fifth_caption_scene, 0x3C4331, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(show_intro_closing_scene, 0x3C43AE, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(prologue, 0x3C440E, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(reveal_intro_scene_strip, 0x3C4578, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(reveal_intro_scene_strip_slow, 0x3C461C, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(load_intro_background, 0x3C4700, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(advance_intro_background_scroll, 0x3C473B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(run_intro_scroll_panels, 0x3C474A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(draw_intro_scene_strip, 0x3C47C2, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(draw_intro_scene_tilemap, 0x3C480B, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(load_intro_scene_tiles, 0x3C483E, 1, 1, 0, 0, 0),
      TAMROK_ROUTINE(wait_intro_frame, 0x3C489A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_intro_frames, 0x3C48AF, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_scrolling_intro_frames, 0x3C48B8, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_intro_field_to_target, 0x3C48C4, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(brighten_intro_field, 0x3C48FC, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(present_intro_field_frame, 0x3C4923, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(wait_intro_field_frames, 0x3C494A, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_scrolling_intro_in, 0x3C499B, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(fade_scrolling_intro_to_target, 0x3C49C2, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(darken_intro_scene, 0x3C49E9, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(brighten_intro_scene, 0x3C4A10, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(brighten_scrolling_intro_scene, 0x3C4A37, 1, 1, 1, 0, 0),
      TAMROK_ROUTINE(title_menu, 0x3C4A60, 1, 0, 1, 0, 0),
      TAMROK_ROUTINE(advance_title_palette_pulse, 0x3C4ECA, 1, 1, 0, 0, 0),
  };
  // The rows name the natives, not their _core forms. As the choreography natives show, the outer
  // function runs the core and then performs the return on the game's stack, while C++ callers
  // such as walk_player_to use the core directly through scene_far. A _core placed in a row would
  // do its work without that return. Several rows can lead into one body: 0x3C02BA sets AL to
  // 0xFF, 0x3C02C0 and 0x3C02C6 set it to 0, and all three go on to the sparkle of 0x3C02CC, so
  // each entry address needs its own row.
  return kRows;
}

// kSystem.
std::span<const Routine> story_system() {
  // These rows are grouped by role, not by bank, and run from bank 0x34 to 0x3F. The eleven irq_
  // rows set interrupt and leave near_return at 0, since an interrupt return takes three words off
  // the stack: IP, CS and FLAGS. Of them only irq_vblank also has on_fiber. The rows main, reset
  // and reset_vector are the ones with no_return; boot_color_check is the one near routine. The
  // address 0x3FFFF0 is fixed by the processor, which starts 16 bytes below the top of its first
  // megabyte, here offset 0xFFF0 of the last bank.
  static constexpr Routine kRows[] = {
      TAMROK_ROUTINE(main, 0x340EE0, 1, 0, 1, 0, 1),
      TAMROK_ROUTINE(irq_vblank, 0x34114E, 0, 0, 1, 1, 0),
      TAMROK_ROUTINE(irq_field_dialogue_split, 0x350122, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_battle_entry_scroll, 0x351310, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_destination_warp, 0x35BC4D, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_battle_raster_wave, 0x364CBC, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_battle_raster_sweep, 0x36C681, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_battle_raster_shutter, 0x36C7C2, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_nuclear_flash, 0x377EFA, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_nuclear_wave, 0x377F50, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_achievement_window, 0x3C3C94, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(irq_line_compare, 0x3C4EA0, 0, 0, 0, 1, 0),
      TAMROK_ROUTINE(reset, 0x3FC000, 1, 0, 1, 0, 1),
      TAMROK_ROUTINE(boot_color_check, 0x3FC7B0, 0, 1, 0, 0, 0),
      TAMROK_ROUTINE(reset_vector, 0x3FFFF0, 1, 0, 1, 0, 1),
  };
  // The address ranges of this part and story_bank3c overlap. The handler at 0x3C3C94 lies between
  // show_achievement_vignette (0x3C3A90) and title_screen (0x3C3CC0), and the one at 0x3C4EA0
  // between title_menu (0x3C4A60) and advance_title_palette_pulse (0x3C4ECA). Each table is sorted
  // by itself, but joining the two end to end, in either order, does not give a sorted list.
  // Whoever looks for a bank 0x3C address by hand has to check both tables, and a new entry there
  // must not reuse an address that the other one already holds.
  return kRows;
}

}  // namespace tamrok::game::rows
