// Story battles and spark showers, bank 0x3C (0x3C2695-0x3C2C80 and 0x3C33E0): the fixed
// encounter started through the field's own battle entry, the two story battles after which the
// music is silenced and started again, and the shower of sixteen sparks over fixed map points
// that a battle, a progress step or a sound opens: the sparks appear one by one, then play their
// eight frames out after random delays.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/story/scene_battle_steps.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kSparkBankSegment = 0xB000;  // ROM bank 0x3B
constexpr std::uint16_t kShowerTiles = 0xB728;
constexpr std::uint16_t kShowerPalette = 0xB528;
constexpr std::uint16_t kShowerTileCount = 32;
constexpr std::uint8_t kShowerPaletteSlot = 11;
constexpr std::uint16_t kShowerTileWord = 0x1680;  // tile 0x80, sprite palette 3
constexpr std::uint16_t kSparks = 16;
constexpr std::uint16_t kAppearFrames = 64;
constexpr std::uint16_t kPlayFrames = 96;
constexpr std::uint8_t kShowerSound = 108;
constexpr std::uint8_t kProgressCounter = 8;
constexpr std::uint8_t kProgressValue = 14;

enum class Opening { none, scene_sound, sound };

struct Shower {
  std::uint16_t positions;  // 16 {x, y} words in map pixels, in bank 0x3C
  Opening opening;
  bool progress;
  bool music;
};
constexpr Shower kBattleShower{0x2964, Opening::scene_sound, true, true};
constexpr Shower kProgressShower{0x2AD3, Opening::none, true, false};
constexpr Shower kSoundShower{0x2C41, Opening::sound, false, false};

bool draw_range(Machine& m, std::uint8_t low, std::uint8_t high) {
  m.set_al(low);
  m.set_ah(high);
  return library(m, random_range_core);
}

// A map coordinate from the table at SI + `field`, jittered by -4..+4, on the screen of the view
// word at `view`: its low byte.
bool jittered(Machine& m, std::uint16_t field, std::uint16_t view) {
  if (!draw_range(m, 0, 8)) return false;
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = static_cast<std::uint16_t>(
      m.regs->ax + m.rd16(m.regs->cs, static_cast<std::uint16_t>(m.regs->si + field)) - 4 -
      m.rd16(ss, view));
  return true;
}

// One 16 x 16 spark of frame AL at the record at DI.
bool draw_spark(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = static_cast<std::uint16_t>(kShowerTileWord + 4 * m.al());
  m.regs->dx = m.regs->ax;
  m.set_bl(m.rd8(ss, static_cast<std::uint16_t>(m.regs->di + 2)));
  m.set_bh(m.rd8(ss, static_cast<std::uint16_t>(m.regs->di + 3)));
  return library(m, append_sprite_16x16_core);
}

// `step` on each record in turn, DI at it.
template <class Step>
bool every_spark(Machine& m, Step&& step) {
  return pushed_loop(m, kSparks, [&m, &step] {
    if (!step()) return false;
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 4);
    return true;
  });
}

// `frames` frames of `spark` on every record (DI at the record), each ended by a field frame;
// both loops count in CX on the stack.
template <class Spark>
bool shower_frames(Machine& m, std::uint16_t frames, Spark&& spark) {
  return pushed_loop(m, frames, [&m, &spark] {
    m.regs->di = kWorkArea;
    return every_spark(m, spark) && field_frame(m);
  });
}

bool play_shower(Machine& m, const Shower& shower) {
  if (!load_from(m, kSparkBankSegment, kShowerTiles, 0x80, kShowerTileCount, kShowerPalette,
                 kShowerPaletteSlot)) {
    return false;
  }
  const std::uint16_t ss = m.regs->ss;
  m.regs->si = shower.positions;
  m.regs->di = kWorkArea;
  if (!every_spark(m, [&m, ss] {
        if (!draw_range(m, 1, 0x20)) return false;
        m.wr8(ss, m.regs->di, m.al());
        if (!jittered(m, 0, kViewX)) return false;
        m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 2), m.al());
        if (!jittered(m, 2, kViewY)) return false;
        m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 3), m.al());
        m.regs->si = static_cast<std::uint16_t>(m.regs->si + 4);
        return true;
      })) {
    return false;
  }
  if (shower.opening == Opening::scene_sound) {
    m.set_al(kShowerSound);
    if (!scene_near(m, play_intro_sound_if_enabled_core)) return false;
  } else if (shower.opening == Opening::sound && !sound_effect(m, kShowerSound)) {
    return false;
  }
  // Each spark appears when its countdown runs out, and is drawn in every frame from then on.
  if (!shower_frames(m, kAppearFrames, [&m, ss] {
        const auto left = static_cast<std::uint8_t>(m.rd8(ss, m.regs->di) - 1);
        m.wr8(ss, m.regs->di, left);
        if (left != 0) return true;
        m.wr8(ss, m.regs->di, 1);
        if (!library(m, random_byte_call_core)) return false;
        m.set_al(m.al() & 3);
        return draw_spark(m);
      })) {
    return false;
  }
  m.regs->di = kWorkArea;
  if (!every_spark(m, [&m, ss] {
        if (!draw_range(m, 0, 0x20)) return false;
        m.wr8(ss, m.regs->di, m.al());
        m.wr8(ss, static_cast<std::uint16_t>(m.regs->di + 1), 0);
        return true;
      })) {
    return false;
  }
  if (shower.progress && !write_progress(m, kProgressCounter, kProgressValue)) return false;
  if (!rebuild_npcs(m)) return false;
  // Each spark waits out its delay on frame 0, then plays frames 1 to 7 and is gone.
  if (!shower_frames(m, kPlayFrames, [&m, ss] {
        const auto age_at = static_cast<std::uint16_t>(m.regs->di + 1);
        const auto age = static_cast<std::uint8_t>(m.rd8(ss, age_at) + 1);
        m.wr8(ss, age_at, age);
        const std::uint8_t delay = m.rd8(ss, m.regs->di);
        m.set_al(age);
        if (age < delay) {
          m.set_al(0);
        } else {
          m.set_al(static_cast<std::uint8_t>(age - delay));
          if (m.al() >= 64) return true;
          m.set_al(static_cast<std::uint8_t>(m.al() >> 3));
        }
        return draw_spark(m);
      })) {
    return false;
  }
  if (shower.music) m.wr8(ss, kMusicWanted, 144);
  return true;
}

// The story battle: its words, the entry, the battle, the field rebuilt, the music silenced
// and two frames waited. False when a call or the battle went elsewhere.
bool story_battle(Machine& m, std::uint16_t group, std::uint16_t formation) {
  request_battle(m, m.regs->ss, group, formation);
  if (!field(m, clear_field_overlay_core) || !field(m, animate_battle_entry_core)) return false;
  if (!scene_battle(m) || !field(m, initialize_field_display_core)) return false;
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.wr8(ss, kMusicWanted, m.al());
  m.wr8(ss, kMusicPlaying, m.al());
  if (!bank_call(m, kSoundSegment, sound_request_core)) return false;
  return scene::wait_vblank(m) && scene::wait_vblank(m);
}

}  // namespace

void start_intro_fixed_encounter_core(Machine& m) {
  request_battle(m, m.regs->ss, 15, 38);
  (void)field(m, [](Machine& f) { (void)enter_field_battle_core(f); });
}

void start_intro_fixed_encounter(Machine& m) {
  start_intro_fixed_encounter_core(m);
  near_return_in_scene_bank(m);
}

void run_intro_battle_and_random_particles_core(Machine& m) {
  if (!story_battle(m, 5, 43) || !field(m, fade_field_to_target_core)) return;
  (void)play_shower(m, kBattleShower);
}

void run_intro_battle_and_random_particles(Machine& m) {
  run_intro_battle_and_random_particles_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_random_particles_with_progress_core(Machine& m) {
  (void)play_shower(m, kProgressShower);
}

void animate_intro_random_particles_with_progress(Machine& m) {
  animate_intro_random_particles_with_progress_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_random_particles_with_sound_core(Machine& m) {
  (void)play_shower(m, kSoundShower);
}

void animate_intro_random_particles_with_sound(Machine& m) {
  animate_intro_random_particles_with_sound_core(m);
  near_return_in_scene_bank(m);
}

void run_intro_final_battle_and_music_core(Machine& m) {
  if (!story_battle(m, 1, 45)) return;
  m.wr8(m.regs->ss, kMusicWanted, 151);
  (void)field(m, fade_field_to_target_core);
}

void run_intro_final_battle_and_music(Machine& m) {
  run_intro_final_battle_and_music_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
