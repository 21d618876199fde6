#pragma once

// The Game Boy edition's music, and its sound effects where the handheld game has a
// counterpart, played in place of the handheld's own. The Game Boy program taken from the
// cartridge runs its own sound driver on the emulated Game Boy (GbSoundHost). The player never
// writes game memory and decides nothing by itself: it hears the game's sound driver through
// four hooks, reads the driver's slot records every frame, and from them starts, advances,
// suspends, resumes and stops Game Boy songs, advancing each by exactly the Game Boy ticks its
// song map derives from the handheld song's progress. Each game frame it mixes the Game Boy
// samples into the handheld's sample blocks. Main thread only.
//
// Files: gb_music.cpp (loading, the hooks, the request log), gb_music_frame.cpp (the game frame,
// the followers, the slot masks and the mixing).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/music/driver/music_mix.h"
#include "app/music/gb/gb_song_maps.h"
#include "emu/gb/gb_sound_host.h"
#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}
namespace tamrok::game {
struct Machine;
class Session;
}  // namespace tamrok::game

namespace tamrok::app {

// Follows one handheld song and turns its progress into Game Boy ticks.
struct GbMusicFollower {
  struct Step {
    bool started = false;
    bool stopped = false;
    std::int32_t ticks = 0;  // Game Boy ticks to run
  };

  const GbSongMap* map = nullptr;
  bool starting = false;  // requested; waiting for the handheld slot to begin sounding
  bool playing = false;
  bool stopped = false;       // a playing song was replaced; reported by the next step
  std::int32_t ticks = 0;     // game ticks since the song began (1 at the start)
  std::int32_t gb_ticks = 0;  // Game Boy ticks already issued
  std::uint8_t counter = 0;   // the observed slot's step counter at the last step

  void request(int sound);
  // One frame with the observed slot's position word and step counter; `previous` below 0
  // stands for the follower's own `counter`.
  Step frame(std::uint16_t position, std::uint8_t step_counter, int previous);
  bool follows_song() const { return playing && map != nullptr; }
};

// The three-bit mask of Game Boy voices 1-3 to mute for `map`, ignoring the driver slots in
// `ignored`: a voice whose handheld slot is drowned by a lower slot on the same channel, or, for
// a cue, whose slot does not carry the cue's own track.
std::uint8_t gb_music_voice_mutes(const emu::Wsc& wsc, const GbSongMap& map, std::uint8_t ignored);
// The driver slots that play `map`'s own tracks (cues only; 0 for songs and none).
std::uint8_t cue_music_slots(const emu::Wsc& wsc, const GbSongMap* map);
// The Game Boy effect for handheld effect `effect` in an audio context of `kind`, with the
// effect-table byte `table_byte`; 0 for none.
std::uint8_t gb_effect_for(int effect, game::hooks::AudioContext kind, std::uint8_t table_byte,
                           bool has_effects);
// Whether a 128 KiB image has the shape of the Game Boy edition's program: a valid header
// checksum and jumps into the bank window at the sound bank's init and play entries.
bool gb_program_shaped(std::span<const std::uint8_t> program);
// Mixes `backlog` (after appending `produced`) into `block` at 0.4, saturating, drops what it
// mixed from the front, and cuts a backlog grown past 1,332 samples back to its last 1,270.
void gb_mix_backlog(std::span<std::int16_t> block, std::vector<std::int16_t>& backlog,
                    std::span<const std::int16_t> produced);

class GbMusic {
 public:
  // Game Boy program layout inside the cartridge, and the backlogs' starting length (two
  // frames: the Game Boy sound runs that far behind the handheld's).
  static constexpr std::size_t kProgramOffset = 0x320000;
  static constexpr std::size_t kProgramBytes = 0x20000;
  static constexpr std::size_t kBacklogStart = 1268;
  static constexpr double kFrameCycles = 55574.528;  // 13.25 ms at 4,194,304 Hz

  struct Request {
    std::uint8_t sound = 0;
    std::uint8_t slots = 0;
    bool is_effect = false;
    std::uint64_t serial = 0;
    std::array<std::uint16_t, 8> slot_words{};
    std::uint64_t tag = 0;
    std::uint8_t gb_effect = 0;
    bool play_effect = false;
    std::int32_t follow = -1;
    bool cancel = false;
  };
  struct Context {
    std::int32_t kind = 0;
    std::uint8_t index = 0;
    std::uint64_t id = 0;
    bool used = false;
    bool has_index = false;
  };
  struct SlotOwner {
    std::uint16_t track = 0;
    std::uint64_t tag = 0;
  };

  GbMusic() = default;
  ~GbMusic();
  GbMusic(const GbMusic&) = delete;
  GbMusic& operator=(const GbMusic&) = delete;

  // Takes the Game Boy program from `image`: the cartridge (at least 0x340000 bytes, accepted
  // when `supported_cartridge` says the ROM intake recognised it, else on the program's shape)
  // or a bare 128 KiB program of the right shape. False, with nothing changed, for other images
  // or a driver whose init fails (then no program is held).
  bool load(std::vector<std::uint8_t> image, bool supported_cartridge = false);
  void attach(game::Session& session);
  void accepted(game::Machine& m, const game::hooks::Args& args);
  void reset();

  std::uint8_t wsc_music_slots(const emu::Wsc& wsc) const;
  std::uint8_t mapped_wsc_slots(const emu::Wsc& wsc) const;

  // One game frame: applies the logged requests, steps the followers, runs the Game Boy driver
  // and mixes into `main` (and into `effects` when given).
  void frame(const emu::Wsc& wsc, std::span<std::int16_t> main, float music_gain, float effect_gain,
             std::optional<std::span<std::int16_t>> effects = std::nullopt);
  void frame(const emu::Wsc& wsc, std::span<std::int16_t> main, float gain) {
    frame(wsc, main, gain, gain);
  }

  bool loaded() const { return !program.empty(); }
  // The player follows a song: a song playing with a map, or a cue over a saved song.
  bool follows_song() const { return music.follows_song() || (cue_active && saved.follows_song()); }
  emu::GbSoundHost* sound_host() { return host.get(); }
  const std::vector<Request>& pending_requests() const { return requests; }

  std::vector<std::uint8_t> program;
  bool has_cues = false;
  SlowMusicFade slow_fade;
  GbMusicFollower music;

 private:
  // Drops the host when a driver call ran out of its cycle budget (no real driver does): the
  // handheld's music plays instead.
  bool keep_host(bool ok);

  std::unique_ptr<emu::GbSoundHost> host;
  std::vector<std::int16_t> effect_backlog;
  std::vector<std::int16_t> music_backlog;
  std::array<std::uint8_t, 8> counters{};
  game::hooks::Subscription on_closing_scene_;
  game::hooks::Subscription on_dispatch_;
  game::hooks::Subscription on_driver_init_;
  game::hooks::Subscription on_context_;
  std::vector<Request> requests;
  std::uint64_t serial = 0;

 public:
  GbMusicFollower saved;
  bool cue_active = false;

 private:
  std::vector<Context> contexts;
  std::array<SlotOwner, 8> slot_owners{};
  std::uint64_t effect_tag = 0;
  std::array<std::uint8_t, 256> effect_table{};
  bool has_effects = false;

 public:
  bool effects_appended() const { return has_effects; }
};

}  // namespace tamrok::app
