// Story scenes' handler-driven effects, bank 0x3C (0x3C0F98-0x3C10C6 and 0x3C1137-0x3C11A3): a
// red-only fade of the background palettes with a sound effect every 40 field frames, the
// flying 32 x 32 sprite that a later command glides onto the player, and the random poses of
// the player and NPC records 1-3. Each command installs a scene frame handler that keeps its
// effect going once per field frame while the script goes on.

#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kMapEffectPause = 0xD519;
constexpr std::uint16_t kPlayerColumn = 0xD0DD;
constexpr std::uint16_t kPlayerRow = 0xD0DE;
constexpr std::uint16_t kPlayerPose = 0xD521;

// The periodic sound: its countdown is the scene work area's first byte.
constexpr std::uint16_t kSoundCountdown = kWorkArea;
constexpr std::uint16_t kSoundHandler = 0x0FE3;
constexpr std::uint8_t kSoundPeriod = 40;
constexpr std::uint8_t kPeriodicSound = 107;

// The flying sprite: its screen X and Y are the work area's first two bytes, so while the
// periodic sound is installed too, each moves the other (the cartridge's sharing, kept).
constexpr std::uint16_t kFlyerX = kWorkArea;
constexpr std::uint16_t kFlyerY = kWorkArea + 1;
constexpr std::uint16_t kFlyerHandler = 0x1087;
constexpr std::uint16_t kFlyerTile = 0x0C80;
constexpr std::uint8_t kFlyerLanding = 43;

constexpr std::uint16_t kPoseHandler = 0x113F;
constexpr std::uint8_t kRestingPose = 8;

}  // namespace

// --- The periodic sound and its red fade ---

// No field frame runs during the fade, so the handler first plays at the next field frame.
void start_intro_periodic_sound_fade_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPreSpriteHandler, kSoundHandler);
  m.wr8(ss, kSoundCountdown, 1);
  m.wr8(ss, kMapEffectPause, 1);
  // Target palettes 0-3 keep their red levels only.
  m.regs->si = kTargetPalettes;
  m.regs->cx = 64;
  do {
    m.wr16(ss, m.regs->si, computed::bit_and<std::uint16_t>(m, m.rd16(ss, m.regs->si), 0x0F00));
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  if (!palette_steps(m, step_selected_palettes_down_to_target_core, 0, 4, 8, Beat::vblank)) return;
  m.wr8(ss, kMapEffectPause, 0);
  m.regs->ax = 0;
}

void start_intro_periodic_sound_fade(Machine& m) {
  start_intro_periodic_sound_fade_core(m);
  near_return_in_scene_bank(m);
}

void update_intro_periodic_sound_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t left = computed::increment<std::uint8_t>(m, m.rd8(ss, kSoundCountdown), true);
  m.wr8(ss, kSoundCountdown, left);
  if (left != 0) return;
  m.wr8(ss, kSoundCountdown, kSoundPeriod);
  (void)sound_effect(m, kPeriodicSound);
}

void update_intro_periodic_sound(Machine& m) {
  update_intro_periodic_sound_core(m);
  near_return_in_scene_bank(m);
}

// --- The flying sprite ---

// The sprite is placed over map pixel (0x1F8, 0x1C8) and stays there on the screen whatever the
// view does.
void start_intro_secondary_moving_sprite_core(Machine& m) {
  if (!load_graphics(m, 0x0A00, 0x80, 0x40, 0x09C0, 0x0E)) return;
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPostSpriteHandler, kFlyerHandler);
  m.wr8(ss, kFlyerX, on_screen(m, 0x1F8, kViewX));
  m.wr8(ss, kFlyerY, on_screen(m, 0x1C8, kViewY));
}

void start_intro_secondary_moving_sprite(Machine& m) {
  start_intro_secondary_moving_sprite_core(m);
  near_return_in_scene_bank(m);
}

// Sixteen steps of (column - 0x20, row - 0x1D) pixels bring the sprite from over map pixel
// (0x1F8, 0x1C8) onto the player's cell; each byte wraps on its own.
void finish_intro_secondary_moving_sprite_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_dl(computed::subtract<std::uint8_t>(m, m.rd8(ss, kPlayerColumn), 0x20, 0));
  m.set_dh(computed::subtract<std::uint8_t>(m, m.rd8(ss, kPlayerRow), 0x1D, 0));
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    m.wr8(ss, kFlyerX, computed::add<std::uint8_t>(m, m.rd8(ss, kFlyerX), m.dl(), 0));
    m.wr8(ss, kFlyerY, computed::add<std::uint8_t>(m, m.rd8(ss, kFlyerY), m.dh(), 0));
    computed::push(m, m.regs->dx);
    if (!field_frames(m, 2)) return;
    m.regs->dx = computed::pop(m);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  if (!field_frames(m, 30)) return;
  m.wr16(ss, kPostSpriteHandler, 0);
  (void)sound_effect(m, kFlyerLanding);
}

void finish_intro_secondary_moving_sprite(Machine& m) {
  finish_intro_secondary_moving_sprite_core(m);
  near_return_in_scene_bank(m);
}

// Four 16 x 16 sprites, a new frame of the four every 4 VBlank counts.
void draw_intro_secondary_moving_sprite_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto frame =
      static_cast<std::uint16_t>(kFlyerTile + 16 * ((m.rd16(ss, kVblankCounter) >> 2) & 3));
  struct Quarter {
    std::uint8_t dx, dy, tile;
  };
  for (const Quarter q :
       {Quarter{0, 0, 0}, Quarter{16, 0, 4}, Quarter{0, 16, 8}, Quarter{16, 16, 12}}) {
    m.set_bl(static_cast<std::uint8_t>(m.rd8(ss, kFlyerX) + q.dx));
    m.set_bh(static_cast<std::uint8_t>(m.rd8(ss, kFlyerY) + q.dy));
    if (!sprite_16x16(m, static_cast<std::uint16_t>(frame + q.tile))) return;
    m.regs->dx = frame;
  }
}

void draw_intro_secondary_moving_sprite(Machine& m) {
  draw_intro_secondary_moving_sprite_core(m);
  near_return_in_scene_bank(m);
}

// --- Random poses ---

void start_intro_random_sprite_animation_core(Machine& m) {
  m.wr16(m.regs->ss, kPreSpriteHandler, kPoseHandler);
}

// The native repeats the command's one write, as the cartridge's entry does.
void start_intro_random_sprite_animation(Machine& m) {
  m.wr16(m.regs->ss, kPreSpriteHandler, kPoseHandler);
  near_return_in_scene_bank(m);
}

// Once every 64 VBlank counts: poses 8-11 drawn for the player and each NPC record 1-3 in use,
// an empty record drawing nothing.
void update_intro_random_sprite_animation_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if ((m.rd16(ss, kVblankCounter) & 0x3F) != 0) return;
  const auto random_pose = [&m] {
    if (!library(m, random_byte_call_core)) return false;
    m.set_al(static_cast<std::uint8_t>((m.al() & 3) | kRestingPose));
    return true;
  };
  if (!random_pose()) return;
  m.wr8(ss, kPlayerPose, m.al());
  for (int n = 1; n <= 3; ++n) {
    const std::uint16_t record = npc_at(n);
    if (m.rd8(ss, record) == kEmptyNpc) continue;
    if (!random_pose()) return;
    m.wr8(ss, record, m.al());
  }
}

void update_intro_random_sprite_animation(Machine& m) {
  update_intro_random_sprite_animation_core(m);
  near_return_in_scene_bank(m);
}

// Record 0 goes ten cells down whether it is in use or not (the cartridge's, kept).
void stop_intro_random_sprite_animation_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPreSpriteHandler, 0);
  m.wr8(ss, kPlayerPose, kRestingPose);
  const auto y = static_cast<std::uint16_t>(npc_at(0) + 8);
  m.wr16(ss, y, static_cast<std::uint16_t>(m.rd16(ss, y) + 0x140));
  for (int n = 1; n <= 3; ++n) {
    const std::uint16_t record = npc_at(n);
    if (m.rd8(ss, record) != kEmptyNpc) m.wr8(ss, record, kRestingPose);
  }
}

void stop_intro_random_sprite_animation(Machine& m) {
  stop_intro_random_sprite_animation_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
