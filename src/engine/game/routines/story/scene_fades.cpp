// Story scenes' fades, bank 0x3C (0x3C26B2-0x3C2700 and 0x3C3296-0x3C3456): the field scrolled
// away while the music fades, the palette and music fades that close a scene, the scene in which
// the player drops onto an emptied screen, and the small commands that hand people to the script
// and walk the player to a fixed cell.

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effects.h"
#include "game/routines/story/scene_effects_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint16_t kPlayerY = 0xD524;
constexpr std::uint16_t kLayer1ScrollY = 0xD512;
constexpr std::uint16_t kLayer2ScrollY = 0xD514;
constexpr std::uint8_t kNpcFlags = 17;
constexpr std::uint8_t kScriptControlled = 0x20;
constexpr std::uint8_t kFirstWalkingPose = 8;
// Where the rising player starts: 32 lines above the top edge.
constexpr std::uint16_t kAboveTheScreen = 0xFFE0;

// The palettes 0-15 a level darker, then four field frames, sixteen times: the music fades
// meanwhile with the period `period`.
bool fade_sound_and_field(Machine& m, std::uint8_t period) {
  if (!fade_music(m, period)) return false;
  return counted(m, 16, [&](std::uint16_t) {
    if (!palette_step(m, darken_palette_step_core, 0, 16)) return false;
    m.regs->cx = 4;
    return field(m, wait_field_frames_core);
  });
}

bool pose_and_frame(Machine& m) {
  update_intro_player_four_frame_animation_core(m);
  return field_frame(m);
}

}  // namespace

// The view climbs 64 lines while the player keeps his place on the map: a new map row above it
// every 16 lines, the palettes darkening every fourth frame.
void scroll_intro_field_with_sound_fade_core(Machine& m) {
  if (!fade_music(m, 4)) return;
  const std::uint16_t ss = m.regs->ss;
  (void)counted(m, 64, [&](std::uint16_t left) {
    if ((left & 3) == 0) {
      if (!palette_step(m, darken_palette_step_core, 0, 15)) return false;
      m.regs->cx = left;
    }
    if ((left & 15) == 0) {
      if (!field(m, draw_map_top_edge_core)) return false;
      m.regs->cx = left;
    }
    m.wr16(ss, kPlayerY, computed::increment<std::uint16_t>(m, m.rd16(ss, kPlayerY), false));
    m.wr16(ss, kViewY, computed::increment<std::uint16_t>(m, m.rd16(ss, kViewY), true));
    m.wr8(ss, kLayer1ScrollY,
          computed::increment<std::uint8_t>(m, m.rd8(ss, kLayer1ScrollY), true));
    m.wr8(ss, kLayer2ScrollY,
          computed::increment<std::uint8_t>(m, m.rd8(ss, kLayer2ScrollY), true));
    return field_frame(m);
  });
}

void scroll_intro_field_with_sound_fade(Machine& m) {
  scroll_intro_field_with_sound_fade_core(m);
  near_return_in_scene_bank(m);
}

void mark_intro_npc_script_controlled_core(Machine& m) {
  if (!field(m, npc_record_pointer_core)) return;
  const auto flags = static_cast<std::uint16_t>(m.regs->si + kNpcFlags);
  m.wr8(m.regs->ss, flags,
        computed::bit_or<std::uint8_t>(m, m.rd8(m.regs->ss, flags), kScriptControlled));
}

void mark_intro_npc_script_controlled(Machine& m) {
  mark_intro_npc_script_controlled_core(m);
  near_return_in_scene_bank(m);
}

void mark_intro_first_npc_script_controlled_core(Machine& m) {
  m.regs->ax = 0;
  mark_intro_npc_script_controlled_core(m);
}

void mark_intro_first_npc_script_controlled(Machine& m) {
  mark_intro_first_npc_script_controlled_core(m);
  near_return_in_scene_bank(m);
}

void mark_intro_other_npcs_script_controlled_core(Machine& m) {
  for (const std::uint16_t record : {1, 2, 3}) {
    m.regs->ax = record;
    mark_intro_npc_script_controlled_core(m);
    if (m.regs->cs != kSceneSegment) return;
  }
}

void mark_intro_other_npcs_script_controlled(Machine& m) {
  mark_intro_other_npcs_script_controlled_core(m);
  near_return_in_scene_bank(m);
}

// Map cell x = 0x10, y = 0x0E, the columns walked first.
void move_intro_player_to_fixed_column_core(Machine& m) {
  m.regs->bx = 0x0E10;
  (void)bank_call(m, kSceneSegment, move_intro_player_horizontal_first_core);
}

void move_intro_player_to_fixed_column(Machine& m) {
  move_intro_player_to_fixed_column_core(m);
  near_return_in_scene_bank(m);
}

// Two frames a level, palette 15 left as it is.
void darken_all_intro_palettes_core(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  (void)counted(m, 16, [&](std::uint16_t) {
    return palette_step(m, darken_palette_step_core, 0, 15) && scene::wait_vblank(m) &&
           library(m, dma_palettes_core) && scene::wait_vblank(m);
  });
}

void darken_all_intro_palettes(Machine& m) {
  darken_all_intro_palettes_core(m);
  near_return_in_scene_bank(m);
}

void fade_intro_sound_and_palettes_core(Machine& m) {
  (void)fade_sound_and_field(m, 4);
}

void fade_intro_sound_and_palettes(Machine& m) {
  fade_intro_sound_and_palettes_core(m);
  near_return_in_scene_bank(m);
}

void fade_intro_sound_with_field_frames_core(Machine& m) {
  (void)fade_sound_and_field(m, 2);
}

void fade_intro_sound_with_field_frames(Machine& m) {
  fade_intro_sound_with_field_frames_core(m);
  near_return_in_scene_bank(m);
}

void update_intro_player_four_frame_animation_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::shift_right<std::uint16_t>(m, m.rd16(ss, kVblankCounter), 3, false);
  m.set_al(computed::bit_and<std::uint8_t>(m, m.al(), 3));
  m.set_al(computed::add<std::uint8_t>(m, m.al(), kFirstWalkingPose, 0));
  m.wr8(ss, kPose, m.al());
  m.regs->ax = ax;
}

void update_intro_player_four_frame_animation(Machine& m) {
  update_intro_player_four_frame_animation_core(m);
  near_return_in_scene_bank(m);
}

// The field darkens away under the walking player; then the emptied screen brightens and the
// player drops from above its top edge to line 176, two lines a frame.
void animate_intro_player_rising_scene_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!counted(m, 64, [&](std::uint16_t) { return pose_and_frame(m); })) return;
  if (!fade_music(m, 2)) return;
  if (!counted(m, 32, [&](std::uint16_t) {
        return palette_step(m, darken_palette_step_core, 0, 15) && pose_and_frame(m) &&
               field_frame(m);
      })) {
    return;
  }
  if (!wait_frames(m, 35)) return;
  if (!fill_screen_map(m, 0, 0x1FEF) || !fill_screen_map(m, 1, 0x01FF)) return;
  if (!field(m, initialize_player_sprite_core)) return;
  m.wr8(ss, kPose, kFirstWalkingPose);
  m.wr16(ss, kPlayerY, kAboveTheScreen);
  if (!field(m, fade_field_to_target_core)) return;
  if (!sound_effect(m, 76)) return;
  if (!counted(m, 104, [&](std::uint16_t) {
        update_intro_player_four_frame_animation_core(m);
        m.wr16(ss, kPlayerY, computed::add<std::uint16_t>(m, m.rd16(ss, kPlayerY), 2, 0));
        return field_frame(m);
      })) {
    return;
  }
  (void)(wait_frames(m, 75) && sound_effect(m, 18) && wait_frames(m, 30));
}

void animate_intro_player_rising_scene(Machine& m) {
  animate_intro_player_rising_scene_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
