#pragma once

// The enhanced music does not decode the game's music data: it watches the game's own sound
// driver, which keeps running inside the handheld, and once per submitted frame takes a
// snapshot of what each of the driver's eight slots does (track, new note, volume, sounding
// frequency, driver ticks). The renderer turns a sequence of those snapshots into soundfont
// notes. The observer hears music requests, cues and driver restarts through three hooks
// (Events 23, 24 and 36) and reads the driver's RAM, its bank and the sound ports directly.
// Main thread only.

#include <array>
#include <cstdint>
#include <utility>

#include "app/music/driver/music_mix.h"
#include "app/music/enhanced_frame.h"
#include "emu/apu/apu.h"
#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}
namespace tamrok::game {
class Session;
}

namespace tamrok::app {

// The sound keys that count as music cues (short songs the game plays on effect slots).
inline constexpr std::array<int, 5> kMusicCues = {152, 153, 178, 136, 137};
inline constexpr int kEffectKeyBase = 18;  // effect index + 18 is its sound key

class EnhancedObserver {
 public:
  EnhancedObserver() = default;
  EnhancedObserver(const EnhancedObserver&) = delete;
  EnhancedObserver& operator=(const EnhancedObserver&) = delete;

  // Subscribes the three hook handlers, replacing earlier subscriptions.
  void attach(game::Session& session);

  // The snapshot of this frame; advances `frame_index` and the tick counts.
  EnhancedFrame frame(const emu::Wsc& wsc);

  // A music request for sound key `key`: the music slots' trackers start over.
  void request(int key);
  void restart_slots(std::uint8_t slots);
  void end_cue();
  // The driver started over (or a capture begins): everything but `frame_index` starts over.
  void reset();

  // The effect slots (bits 0-3) of `cue_slots` still playing the cue: strictly, those still
  // active on the cue's track; leniently also those that ended (idle with no track).
  std::uint8_t owned_cue_slots(const emu::Wsc& wsc, bool strict) const;
  // The effect slots whose handheld sound the enhanced cue replaces.
  std::uint8_t wsc_music_slots(const emu::Wsc& wsc) const { return owned_cue_slots(wsc, true); }
  bool cue_playing(const emu::Wsc& wsc) const;
  bool playing(const emu::Wsc& wsc) const;

  SlowMusicFade fade;
  std::int32_t song = 0;
  std::int32_t cue = 0;
  std::uint64_t cue_serial = 0;
  std::uint8_t cue_slots = 0;
  std::array<std::uint16_t, 4> cue_tracks{};  // track word of each effect slot at the cue's start
  std::uint64_t song_serial = 0;
  std::uint64_t frame_index = 0;
  std::array<std::uint16_t, 8> last_step{};
  std::array<std::uint16_t, 8> last_track{};
  std::array<std::uint32_t, 8> ticks{};
  std::array<std::uint8_t, 8> last_phase{};

 private:
  void sound_dispatched(game::Machine& m, const game::hooks::Args& args);
  void restart(int slot);
  void share_group_clock(int first, const std::array<std::uint16_t, 8>& before,
                         EnhancedFrame& frame);

  // Released in reverse: Event 24, 23, then 36.
  game::hooks::Subscription on_closing_scene_;
  game::hooks::Subscription on_dispatch_;
  game::hooks::Subscription on_driver_init_;
};

// The sound unit's effects-mask provider: the channels sound effects hold, less those of the
// effect slots whose music the observer (null: none) replaces. The sound unit asks it once a
// sample; it reads the driver's slot records (kSlotRecords), which the unit must be told.
emu::Apu::EffectsMask effects_mask_provider(const emu::Wsc& wsc, const EnhancedObserver* observer);
inline constexpr std::pair<std::uint32_t, std::uint32_t> kSlotRecords = {0x062C, 400};

}  // namespace tamrok::app
