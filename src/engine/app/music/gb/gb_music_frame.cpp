// The Game Boy music player's game frame: the logged requests applied, the followers stepped on
// the handheld driver's slot records, the Game Boy driver run for the ticks they derive, and its
// samples mixed into the handheld's blocks.

#include <algorithm>
#include <cmath>

#include "app/music/driver/driver_slots.h"
#include "app/music/gb/gb_music.h"
#include "emu/wsc/wsc.h"

namespace tamrok::app {
namespace {

using driver::slot16;
using driver::slot8;
namespace layout = game::sound;

constexpr std::uint16_t kJingleActive = 0xFFE3;  // Game Boy: non-zero while a jingle suspends
constexpr std::size_t kCueCartridgeBytes = 0x3E0000;
constexpr std::uint32_t kSoundRecords = 0x3D02E0;  // cartridge: 3 bytes per sound key
constexpr std::uint32_t kTrackRecords = 0x3D0500;  // cartridge: 6 bytes per track
// When more than this is still waiting after a block is mixed, the queue is cut to its newest
// kBacklogKept samples, so playback skips a little and does not lag further and further behind.
constexpr std::size_t kBacklogLimit = 1332;
constexpr std::size_t kBacklogKept = 1270;
constexpr float kGbShare = 0.4f;

std::uint16_t position(const emu::Wsc& wsc, int slot) {
  return slot16(wsc, slot, layout::kEvent);
}
std::uint16_t track_word(const emu::Wsc& wsc, int slot) {
  return slot16(wsc, slot, layout::kHeader);
}
std::uint8_t step_counter(const emu::Wsc& wsc, int slot) {
  return slot8(wsc, slot, layout::kTempoAcc);
}
bool idle(const emu::Wsc& wsc, int slot) {
  return position(wsc, slot) == layout::kIdle;
}
// Little-endian and without a bounds check: the caller must have established the cartridge size
// first, as cue_music_slots does through cue_readable.
std::uint16_t rom16(const emu::Wsc& wsc, std::uint32_t at) {
  return static_cast<std::uint16_t>(wsc.rom[at] | wsc.rom[at + 1] << 8);
}
bool cue_readable(const emu::Wsc& wsc, const GbSongMap& map) {
  return map.first_slot <= 3 && wsc.rom.size() >= kCueCartridgeBytes;
}

}  // namespace

// Only records the change; the next frame call reports it. A playing song leaves a pending stop,
// and a key without a map leaves nothing starting, so the result is a plain stop.
void GbMusicFollower::request(int sound) {
  if (playing) stopped = true;
  playing = false;
  map = sound >= 0 && sound <= 0xFF ? gb_song_map(static_cast<std::uint8_t>(sound)) : nullptr;
  starting = map != nullptr;
}

// Turns one frame's slot position and tempo counter into Game Boy ticks. A stop left by request
// and the start of the new song can both be reported in one step.
GbMusicFollower::Step GbMusicFollower::frame(std::uint16_t p, std::uint8_t c, int previous) {
  Step step;
  if (stopped) {
    stopped = false;
    step.stopped = true;
  }
  if (starting) {
    if (p == layout::kIdle) {
      starting = false;
      playing = false;
      // Idle before the song was seen running counts as a stop, whereas a position of 0 keeps the
      // start pending for a later frame.
      step.stopped = true;
    } else if (p != 0) {
      starting = false;
      playing = true;
      ticks = 1;
      counter = c;
      gb_ticks = map != nullptr ? map->gb_ticks_by(1) : 0;
      step.started = true;
      step.ticks = gb_ticks;
    }
    return step;
  }
  if (playing) {
    if (p == layout::kIdle) {
      playing = false;
      step.stopped = true;
      return step;
    }
    // A tick is counted unless the counter fell: 0x40 to 0x90 counts, 0x90 to 0x40 does not. A
    // negative previous value falls back on the counter this follower stored itself.
    if (c >= (previous < 0 ? counter : previous)) ++ticks;
    counter = c;
    const std::int32_t t = map != nullptr ? map->gb_ticks_by(ticks) : gb_ticks;
    // The derived position may step back, but ticks already played cannot be undone. With 100
    // played, a target of 98 yields 0 and keeps 100, and a later 103 yields 3.
    step.ticks = std::max(t - gb_ticks, 0);
    gb_ticks = std::max(gb_ticks, t);
  }
  return step;
}

// Returns a bit mask of the map's voice slots that still play the cue's own tracks, found by
// comparing the cartridge's track records with the live slots.
std::uint8_t cue_music_slots(const emu::Wsc& wsc, const GbSongMap* map) {
  if (map == nullptr || !cue_readable(wsc, *map)) return 0;
  const std::uint32_t record = kSoundRecords + 3u * map->sound;
  const std::uint16_t first = rom16(wsc, record);
  const int n = wsc.rom[record + 2];
  // The limit on the first track keeps the reads below inside the size cue_readable checked: track
  // 512 + 3 ends at 0x3D1117, under 0x3E0000.
  if (first > 512 || n == 0) return 0;
  std::uint8_t mask = 0;
  for (const std::uint8_t v : map->voice_slots) {
    for (int j = 0; j < std::min(n, 4); ++j) {
      const std::uint32_t track = kTrackRecords + 6u * (first + j);
      // The record's first word is an offset into the slot records, so dividing by the record size
      // gives the slot. The word at +4 must match the slot's own, which drops a slot another sound
      // has taken over.
      if (rom16(wsc, track) / layout::kRecordSize == v &&
          rom16(wsc, track + 4) == track_word(wsc, v)) {
        mask = static_cast<std::uint8_t>(mask | 1u << v);
      }
    }
  }
  return mask;
}

// Bit i silences Game Boy voice i + 1. That happens when a busy effect slot below the voice's own
// slot uses the same channel, unless the slot is in `ignored`.
std::uint8_t gb_music_voice_mutes(const emu::Wsc& wsc, const GbSongMap& map, std::uint8_t ignored) {
  const std::uint8_t cue_slots = cue_readable(wsc, map) ? cue_music_slots(wsc, &map) : 0;
  std::uint8_t mutes = 0;
  for (int i = 0; i < 3; ++i) {
    const int v = map.voice_slots[static_cast<std::size_t>(i)];
    bool muted = false;
    for (int k = 0; k < std::min(v, 4); ++k) {
      if ((ignored >> k & 1) == 0 && !idle(wsc, k) &&
          driver::slot_channel(wsc, k) == driver::slot_channel(wsc, v)) {
        muted = true;
      }
    }
    // A cue's voice also falls silent once its slot no longer holds the cue's track, even with no
    // lower slot competing.
    if (cue_readable(wsc, map) && (cue_slots >> v & 1) == 0) muted = true;
    if (muted) mutes = static_cast<std::uint8_t>(mutes | 1u << i);
  }
  return mutes;
}

// Queues the produced samples and mixes in as many as the block holds. A short queue leaves the
// block's end as it was, and a surplus waits for the next call; if 1400 remain, the oldest 130 are
// dropped.
void gb_mix_backlog(std::span<std::int16_t> block, std::vector<std::int16_t>& backlog,
                    std::span<const std::int16_t> produced) {
  backlog.insert(backlog.end(), produced.begin(), produced.end());
  const std::size_t n = std::min(block.size(), backlog.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float sum = static_cast<float>(block[i]) + kGbShare * static_cast<float>(backlog[i]);
    // The clamp must precede the cast, because converting an out-of-range float to a 16-bit
    // integer is undefined.
    block[i] = static_cast<std::int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
  }
  backlog.erase(backlog.begin(), backlog.begin() + static_cast<std::ptrdiff_t>(n));
  if (backlog.size() > kBacklogLimit) {
    backlog.erase(backlog.begin(), backlog.end() - static_cast<std::ptrdiff_t>(kBacklogKept));
  }
}

std::uint8_t GbMusic::wsc_music_slots(const emu::Wsc& wsc) const {
  return music.follows_song() ? cue_music_slots(wsc, music.map) : 0;
}

// Finds the slots still playing the handheld version of the latest effect that has a Game Boy
// counterpart. frame passes them as the ignored mask, so that effect does not mute Game Boy music
// voices.
std::uint8_t GbMusic::mapped_wsc_slots(const emu::Wsc& wsc) const {
  if (effect_tag == 0) return 0;
  std::uint8_t mask = 0;
  for (int k = 0; k < 8; ++k) {
    const SlotOwner& owner = slot_owners[static_cast<std::size_t>(k)];
    if (owner.tag == effect_tag && !idle(wsc, k) && track_word(wsc, k) == owner.track) {
      mask = static_cast<std::uint8_t>(mask | 1u << k);
    }
  }
  return mask;
}

void GbMusic::frame(const emu::Wsc& wsc, std::span<std::int16_t> main, float music_gain,
                    float effect_gain, std::optional<std::span<std::int16_t>> effects) {
  if (!host) return;

  for (const Request& r : requests) {
    for (int k = 0; k < 8; ++k) {
      // Ownership is stamped for effects without a counterpart too, so a slot they take stops
      // counting towards the earlier mapped effect.
      if ((r.slots >> k & 1) != 0)
        slot_owners[static_cast<std::size_t>(k)] = {r.slot_words[k], r.tag};
    }
    if (r.play_effect && r.gb_effect != 0) {
      effect_tag = r.tag;
      host->write(host->driver.effect_request_addr, r.gb_effect);
    }
    if (r.cancel) host->cancel_effects();
    if (r.follow < 0) continue;
    const GbSongMap* map = gb_song_map(static_cast<std::uint8_t>(r.follow));
    if (map != nullptr && map->first_slot <= 3) {
      // A cue requested during another cue must not overwrite the saved song with the first cue.
      if (!cue_active) saved = music;
      cue_active = true;
    } else {
      if (cue_active) {
        host->end_jingle();
        cue_active = false;
      }
      saved = {};
    }
    int sound = r.follow;
    if (sound >= 135 && sound <= 137 && !has_cues) sound = 0;
    music.request(sound);
  }
  requests.clear();

  // The suspended song keeps time on its own slot while a cue plays over it.
  std::int32_t saved_ticks = 0;
  if (cue_active && saved.follows_song()) {
    const int f = saved.map->first_slot;
    // Must run before `counters` is refreshed below, since it needs last frame's value for this
    // slot.
    saved_ticks = saved.frame(position(wsc, f), step_counter(wsc, f), counters[f]).ticks;
  }

  // Choose the slot that stands for the music. A cue uses the first busy slot still holding its
  // own track; a song uses the first busy slot up to 7, so it lives on when its first slot ends
  // early.
  int observed = -1;
  std::uint16_t observed_position = layout::kIdle;
  if (music.map != nullptr && music.map->first_slot <= 3) {
    const int f = music.map->first_slot;
    const std::uint8_t cue_slots = cue_music_slots(wsc, music.map);
    for (int k = f; k <= 3 && observed < 0; ++k) {
      if ((cue_slots >> k & 1) != 0 && !idle(wsc, k)) observed = k;
    }
    if (observed < 0)
      observed = f;  // the position counts as idle
    else
      observed_position = position(wsc, observed);
  } else {
    const int f = music.map != nullptr ? music.map->first_slot : 4;
    for (int k = f; k <= 7 && observed < 0; ++k) {
      if (!idle(wsc, k)) observed = k;
    }
    if (observed < 0) observed = f;
    observed_position = position(wsc, observed);
  }
  const GbMusicFollower::Step step =
      music.frame(observed_position, step_counter(wsc, observed), counters[observed]);
  // Refreshed only after both followers have run: earlier, old and new values would be equal and
  // each frame would count as a tick.
  for (int k = 0; k < 8; ++k) counters[static_cast<std::size_t>(k)] = step_counter(wsc, k);

  if (cue_active && !step.started) host->saved_music_ticks(saved_ticks);
  const bool waiting = cue_active && music.starting;
  bool jingle_over = false;
  if (cue_active && !step.started && !waiting && step.stopped) {
    // Read before end_jingle is called below. Zero means the Game Boy driver has already left the
    // jingle, so this frame runs on the saved song's ticks.
    jingle_over = host->read(kJingleActive) == 0;
  }
  if (!step.started && step.stopped && !waiting) {
    if (cue_active) {
      host->end_jingle();
      // The saved follower was stepped throughout the cue, so it resumes at the song's current
      // place, not where the cue interrupted it.
      music = saved;
      saved = {};
      cue_active = false;
      if (!music.follows_song()) host->stop_music();
    } else {
      host->stop_music();
    }
  }
  if (step.started) {
    if (cue_active) {
      host->begin_jingle(music.map->gb_song);
    } else {
      host->stop_music();
      host->write(host->driver.music_request_addr, music.map->gb_song);
    }
    host->set_tick_loop(music.map->gb_loop_start(), music.map->gb_loop_length);
    // On a starting frame the saved ticks are handed over here, after begin_jingle, instead of
    // before it as on other frames.
    if (cue_active) host->saved_music_ticks(saved_ticks);
  }

  const GbSongMap* voices = music.playing ? music.map : nullptr;
  // While a cue waits to start, the suspended song is still what sounds, so its map decides mutes
  // and gains.
  if (voices == nullptr && waiting && saved.playing) voices = saved.map;
  const std::uint8_t mutes =
      voices != nullptr ? gb_music_voice_mutes(wsc, *voices, mapped_wsc_slots(wsc)) : 0;
  host->apu.split_effects = effects.has_value();

  const DriverFade fade = driver_music_fade(wsc);
  const SlowMusicFade::Step slow = slow_fade.frame(wsc.ram[layout::kFadeMode]);
  std::array<float, 3> gains{1.0f, 1.0f, 1.0f};
  if (voices != nullptr) {
    for (std::size_t i = 0; i < gains.size(); ++i) {
      const int v = voices->voice_slots[i];
      gains[i] = fade.active ? fade.gains[static_cast<std::size_t>(v)]
                             : driver_terminal_music_gain(wsc, v);
      // The slow fade of music slots is applied through the ramp from fade_from to fade_to below;
      // a slot gain as well would fade them twice.
      if (slow.active && v > 3) gains[i] = 1.0f;
    }
  }
  host->gains(music_gain, effect_gain, mutes, gains);
  const bool slow_song = voices != nullptr && slow.active && voices->first_slot > 3;
  host->apu.fade_from = slow_song ? slow.start : 1.0f;
  host->apu.fade_to = slow_song ? slow.end : 1.0f;
  host->apu.fade_cycles = kFrameCycles;
  host->apu.fade_elapsed = 0.0;

  // The default of one tick remains only on a frame where music stopped and nothing is followed in
  // its place. With no song and no stop, step.ticks is 0.
  std::int32_t ticks = 1;
  if (waiting || jingle_over) {
    ticks = saved_ticks;
  } else if (voices != nullptr || !step.stopped || step.started) {
    ticks = step.ticks;
  }
  if (!keep_host(host->frame_dual(ticks, kFrameCycles))) return;

  const std::vector<std::int16_t> gb_effects = host->apu.take_effects();
  if (effects) gb_mix_backlog(*effects, effect_backlog, gb_effects);
  const std::vector<std::int16_t> gb_main = host->apu.take();
  gb_mix_backlog(main, music_backlog, gb_main);
}

}  // namespace tamrok::app
