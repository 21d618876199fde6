// Story scenes' battles, warps and the progress flash, bank 0x3C (0x3C10C7-0x3C1E72): the white
// flash that moves the player three rows and advances progress counter 14, the rising spiral of
// two sparks that ends in a warp event, the two sprite routines that draw its sparks, the fixed
// battle after which the NPC records come back and record 4 slides away, the boarding of vehicle
// 3 with the jump to map 0x88, and the fixed battle after which the music starts again.

#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/story/scene_battle_steps.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_effects_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kWarpWalkAnimation = 0xC811;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventCode = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kWarpPlayerPose = 0xD521;
constexpr std::uint16_t kWarpPlayerRow = 0xD0DE;
constexpr std::uint16_t kCurrentMap = 0xD0DC;  // map id, column, row
constexpr std::uint16_t kSavedPlace = 0xD0D7;  // map id, column, row
constexpr std::uint16_t kVehicle = 0xD0D6;
constexpr std::uint16_t kVehicle3Record = 0xD0B7;
constexpr std::uint16_t kWarpFacing = 0xC810;
constexpr std::uint16_t kWhite = 0x0FFF;
constexpr std::uint16_t kFirstSpark = 0x1E80;
constexpr std::uint16_t kSecondSpark = 0x1E81;
constexpr std::uint16_t kSparkTiles = 0x0980;
constexpr std::uint8_t kWarpEventArgument = 15;

std::uint16_t ram16(Machine& m, std::uint16_t at) {
  return m.rd16(m.regs->ss, at);
}

// BL = the low byte of the player's sprite X + 4 + `dx`, BH = that of its Y + `dy`; AX holds
// the Y sum afterwards.
void spark_at(Machine& m, std::uint16_t dx, std::uint16_t dy) {
  m.regs->ax = static_cast<std::uint16_t>(ram16(m, kPlayerSpriteX) + 4 + dx);
  m.set_bl(m.al());
  m.regs->ax = static_cast<std::uint16_t>(ram16(m, kPlayerSpriteY) + dy);
  m.set_bh(m.al());
}

bool second_spark(Machine& m) {
  return scene_near(m, draw_intro_wave_particle_second_frame_core);
}

bool white_palettes(Machine& m) {
  return fill_palettes(m, 0, 16, kWhite, kWorkingPalettes);
}

// One pass of the spiral at c = CX (128 down to 0): the pair at the height c / 4 - 32 from the
// player's sprite, mirrored about X + 4 at the offset (s x (c / 4)) >> 8 of the wave sample s
// with index 4c.
bool spiral_pass(Machine& m) {
  m.regs->ax = static_cast<std::uint16_t>((m.regs->cx >> 2) + ram16(m, kPlayerSpriteY) - 32);
  m.set_bh(m.al());
  m.regs->ax = static_cast<std::uint16_t>(m.regs->cx << 2);
  if (!library(m, lookup_wave_sample_core)) return false;
  m.regs->dx = static_cast<std::uint16_t>(m.regs->cx >> 2);
  const std::uint32_t product = computed::multiply_signed<std::uint16_t>(m, m.regs->ax, m.regs->dx);
  m.regs->ax = static_cast<std::uint16_t>(product);
  m.regs->dx = static_cast<std::uint16_t>(product >> 16);
  m.regs->ax = computed::shift_right<std::uint16_t>(m, m.regs->ax, 8, true);
  computed::push(m, m.regs->ax);
  m.regs->ax = static_cast<std::uint16_t>(m.regs->ax + ram16(m, kPlayerSpriteX) + 4);
  m.set_bl(m.al());
  if (!second_spark(m)) return false;
  m.regs->dx = computed::pop(m);
  m.regs->ax = static_cast<std::uint16_t>(ram16(m, kPlayerSpriteX) + 4 - m.regs->dx);
  m.set_bl(m.al());
  return sprite_8x8(m, kFirstSpark) && field_frame(m);
}

// A battle's words, the field's overlay removed and the entry played, the battle; then the
// field rebuilt. False when a call or the battle went elsewhere.
bool battle_and_rebuild(Machine& m, std::uint16_t group, std::uint16_t formation, bool backup) {
  if (backup) {
    if (!field(m, clear_field_overlay_core) || !field(m, backup_field_npcs_core) ||
        !field(m, animate_battle_entry_core)) {
      return false;
    }
    request_battle(m, m.regs->ds, group, formation);
  } else {
    request_battle(m, m.regs->ds, group, formation);
    if (!field(m, clear_field_overlay_core) || !field(m, animate_battle_entry_core)) return false;
  }
  return scene_battle(m) && field(m, initialize_field_display_core);
}

}  // namespace

void animate_intro_map_progress_flash_core(Machine& m) {
  if (!sound_effect(m, 102) || !white_palettes(m) || !field_frame(m)) return;
  const std::uint16_t ss = m.regs->ss;
  // Three rows further down, the view following: the player keeps its place on the screen.
  m.wr8(ss, kWarpPlayerRow, static_cast<std::uint8_t>(m.rd8(ss, kWarpPlayerRow) + 3));
  m.wr16(ss, kViewY, static_cast<std::uint16_t>(m.rd16(ss, kViewY) + 48));
  m.wr8(ss, kWarpPlayerPose, 0x11);
  if (!write_progress(m, 14, 1) || !rebuild_npcs(m) || !field(m, draw_map_viewport_core)) return;
  if (!wait_frames(m, 30)) return;
  (void)pushed_loop(m, 16, [&m] {
    m.set_al(0);
    m.set_cl(16);
    if (!library(m, palette_step_toward_core)) return false;
    m.regs->cx = 4;
    return field(m, wait_field_frames_core);
  });
}

void animate_intro_map_progress_flash(Machine& m) {
  animate_intro_map_progress_flash_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_wave_particles_and_warp_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kWarpWalkAnimation));
  computed::push(m, m.regs->ax);
  m.wr8(ss, kWarpWalkAnimation, 0);
  map_graphics(m);
  m.regs->ax = 0x80;
  m.regs->cx = 2;
  m.regs->si = kSparkTiles;
  if (!library(m, copy_tiles_core)) return;
  spark_at(m, 0, 0);
  if (!sprite_8x8(m, kFirstSpark) || !second_spark(m) || !field_frame(m)) return;
  if (!sound_effect(m, 1) || !wait_frames(m, 32) || !sound_effect(m, 114)) return;
  m.regs->cx = 128;
  do {
    computed::push(m, m.regs->cx);
    if (!spiral_pass(m)) return;
    m.regs->cx = computed::pop(m);
  } while (static_cast<std::int16_t>(--m.regs->cx) >= 0);
  if (!sound_effect(m, 41) || !white_palettes(m) || !field_frame(m)) return;
  if (!pushed_loop(m, 16, [&m] {
        m.set_al(0);
        m.set_cl(16);
        if (!library(m, step_selected_palettes_down_to_target_core)) return false;
        spark_at(m, 0, static_cast<std::uint16_t>(-32));
        return second_spark(m) && field_frame(m) && wait_frames(m, 4);
      })) {
    return;
  }
  // The spark sinks back onto the player's sprite.
  if (!pushed_loop(m, 128, [&m] {
        spark_at(m, 0, static_cast<std::uint16_t>(-(m.regs->cx >> 2)));
        return second_spark(m) && field_frame(m);
      })) {
    return;
  }
  if (!sound_effect(m, 115)) return;
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kWarpWalkAnimation, m.al());
  m.wr8(ss, kEventCode, 0);
  m.wr8(ss, kEventArgument, kWarpEventArgument);
  m.wr8(ss, kEventPending, 1);
  (void)field(m, dispatch_field_event_core);
}

void animate_intro_wave_particles_and_warp(Machine& m) {
  animate_intro_wave_particles_and_warp_core(m);
  near_return_in_scene_bank(m);
}

void draw_intro_wave_particle_second_frame_core(Machine& m) {
  (void)sprite_8x8(m, kSecondSpark);
}

void draw_intro_wave_particle_second_frame(Machine& m) {
  draw_intro_wave_particle_second_frame_core(m);
  near_return_in_scene_bank(m);
}

void draw_intro_wave_particle_first_frame(Machine& m) {
  if (sprite_8x8(m, kFirstSpark)) near_return_in_scene_bank(m);
}

void run_intro_battle_with_npc_restore_core(Machine& m) {
  if (!battle_and_rebuild(m, 138, 25, true)) return;
  if (!field(m, restore_field_npcs_core) || !field(m, fade_field_to_target_core)) return;
  m.regs->cx = 16;
  if (!field(m, wait_field_frames_core)) return;
  m.set_al(4);
  if (!field(m, npc_record_pointer_core)) return;
  // Record 4 is posed and moved whether or not the restored record is in use.
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, m.regs->si, 4);
  if (!pushed_loop(m, 16, [&m, ss] {
        computed::push(m, m.regs->si);
        const auto x = static_cast<std::uint16_t>(m.regs->si + 6);
        m.wr16(ss, x, static_cast<std::uint16_t>(m.rd16(ss, x) + 4));
        if (!field_frame(m)) return false;
        m.regs->si = computed::pop(m);
        return true;
      })) {
    return;
  }
  m.wr8(ss, m.regs->si, 0x11);
  (void)sound_effect(m, 44);
}

void run_intro_battle_with_npc_restore(Machine& m) {
  run_intro_battle_with_npc_restore_core(m);
  near_return_in_scene_bank(m);
}

void board_intro_vehicle_and_warp_core(Machine& m) {
  if (!field(m, clear_field_overlay_core) || !field(m, fade_palettes_16_core)) return;
  const std::uint16_t ss = m.regs->ss;
  for (std::uint16_t i = 0; i < 3; ++i) {
    m.set_al(m.rd8(ss, static_cast<std::uint16_t>(kCurrentMap + i)));
    m.wr8(ss, static_cast<std::uint16_t>(kSavedPlace + i), m.al());
  }
  m.wr8(ss, kCurrentMap, 0x88);
  m.wr8(ss, kCurrentMap + 1, 0x23);
  m.wr8(ss, kCurrentMap + 2, 0x0E);
  m.wr8(ss, kWarpFacing, 3);
  m.wr8(ss, kVehicle, 3);
  // The boarded vehicle is no longer parked anywhere.
  for (std::uint16_t i = 0; i < 4; ++i)
    m.wr8(ss, static_cast<std::uint16_t>(kVehicle3Record + i), 0);
  if (!field(m, initialize_field_display_core)) return;
  (void)field(m, fade_field_to_target_core);
}

void board_intro_vehicle_and_warp(Machine& m) {
  board_intro_vehicle_and_warp_core(m);
  near_return_in_scene_bank(m);
}

void run_intro_battle_and_resume_music_core(Machine& m) {
  if (!battle_and_rebuild(m, 4, 41, false)) return;
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.wr8(ss, kMusicWanted, m.al());
  m.wr8(ss, kMusicPlaying, m.al());
  if (!bank_call(m, kSoundSegment, sound_request_core)) return;
  if (!scene::wait_vblank(m) || !scene::wait_vblank(m)) return;
  m.wr8(ss, kMusicWanted, 0x92);
  (void)field(m, fade_field_to_target_core);
}

void run_intro_battle_and_resume_music(Machine& m) {
  run_intro_battle_and_resume_music_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
