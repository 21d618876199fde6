/*
 * Follows the running sound driver and turns its state into one EnhancedFrame per call of frame().
 * The hook handlers record which song or cue was asked for and clear the affected trackers through
 * restart(). frame() then reads the slot records, compares step, track and phase with the values
 * of the previous call, and stores the new ones for the next. It must run once per frame, since
 * the fade, the tick counts and the frame index move on at each call. The sound unit reads the cue
 * state too, through effects_mask_provider().
 */
#include "app/music/driver/enhanced_observer.h"

#include <algorithm>

#include "app/music/driver/driver_slots.h"
#include "app/music/enhanced_songs.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/session.h"

namespace tamrok::app {
namespace {

using namespace driver;
constexpr std::uint16_t kMusicSlots = 0xF0;
constexpr std::uint8_t kExplicitNote = 0x7F;  // a note given by frequency, spanning two items
constexpr std::uint8_t kHoldCommand = 0xA7;

bool counting(std::uint16_t step) {
  return step != 0 && step != layout::kIdle;
}

// What the item read last says, for a slot whose step or track changed this frame.
char item_kind(const emu::Wsc& wsc, std::uint16_t step, std::uint16_t track,
               std::uint8_t& operand) {
  if (step == layout::kIdle) return 'E';
  // The step points past the item read last, and items take two bytes: step 1 means the item at
  // track + 0, step 3 the one at track + 4.
  const auto a = static_cast<std::uint16_t>(track + 2 * step - 2);
  // The marker of such a note lies one item before a, so at step 1 there is nothing to look back
  // at and the test is left out.
  if (step >= 2 && bank8(wsc, static_cast<std::uint16_t>(a - 2)) == kExplicitNote) {
    operand = bank8(wsc, static_cast<std::uint16_t>(a - 1));
    return 'T';
  }
  const std::uint8_t q = bank8(wsc, a);
  operand = bank8(wsc, static_cast<std::uint16_t>(a + 1));
  // Up to 0x9F, bits 2 and 3 both set make a rest: 0x1C gives 'R', 0x14 gives 'N'.
  if (q <= 0x9F) return (q & 0x0C) == 0x0C ? 'R' : 'N';
  return q == kHoldCommand ? 'H' : '-';
}

}  // namespace

void EnhancedObserver::attach(game::Session& session) {
  using game::hooks::Args;
  using game::hooks::Event;
  game::hooks::Registry& hooks = session.registry;
  on_closing_scene_ =
      hooks.subscribe(Event::intro_closing_scene, [this](game::Machine&, const Args& args) {
        // The count starts over for either value. frame() disarms the fade again unless the
        // driver's fade byte is 2 by then.
        fade.count = 0;
        fade.armed = args.a != 0;
      });
  on_dispatch_ = hooks.subscribe(Event::sound_dispatch, [this](game::Machine& m, const Args& args) {
    sound_dispatched(m, args);
  });
  on_driver_init_ =
      hooks.subscribe(Event::sound_driver_init, [this](game::Machine&, const Args&) { reset(); });
}

void EnhancedObserver::sound_dispatched(game::Machine& m, const game::hooks::Args& args) {
  // The sound unit asks `wsc_music_slots` at every sample: what it still owes runs with the
  // cue as it was before this request.
  m.wsc->catch_up_sound();
  // A nonzero b means a is an effect index: 134 becomes 134 + 18 = 152, the first of kMusicCues.
  const int key = args.b != 0 ? args.a + kEffectKeyBase : args.a;
  const auto taken = static_cast<std::uint8_t>(args.c);
  cue_slots &= static_cast<std::uint8_t>(~taken);
  if ((taken & kMusicSlots) != 0) {
    request(key);
  } else if (args.a == 0) {
    end_cue();
  } else if (std::find(kMusicCues.begin(), kMusicCues.end(), key) != kMusicCues.end()) {
    cue = key;
    // Changes even when the same cue starts again, so the two runs can be told apart.
    ++cue_serial;
    cue_slots = taken;
    for (int s = 0; s < kEffectSlots; ++s) cue_tracks[s] = slot16(*m.wsc, s, layout::kHeader);
    restart_slots(cue_slots);
  }
}

void EnhancedObserver::restart(int slot) {
  // Stands for no item seen yet: the slot's next step differs from idle, so frame() reports it as
  // new, and a tick count of 0 lets the first tick count without comparing phases.
  last_step[slot] = layout::kIdle;
  last_track[slot] = 0;
  ticks[slot] = 0;
  last_phase[slot] = 0;
}

void EnhancedObserver::request(int key) {
  fade.armed = false;
  fade.count = 0;
  song = key;
  ++song_serial;
  for (int s = kEffectSlots; s < kSlots; ++s) restart(s);
}

void EnhancedObserver::restart_slots(std::uint8_t slots) {
  for (int s = 0; s < kSlots; ++s) {
    if ((slots >> s & 1) != 0) restart(s);
  }
}

void EnhancedObserver::end_cue() {
  cue = 0;
  cue_slots = 0;
  ++cue_serial;
  for (int s = 0; s < kEffectSlots; ++s) restart(s);
}

void EnhancedObserver::reset() {
  fade.armed = false;
  fade.count = 0;
  song = 0;
  cue = 0;
  cue_slots = 0;
  // Both serials move although the keys are now 0, so a restart shows even if nothing was playing.
  ++song_serial;
  ++cue_serial;
  for (int s = 0; s < kSlots; ++s) restart(s);
}

std::uint8_t EnhancedObserver::owned_cue_slots(const emu::Wsc& wsc, bool strict) const {
  std::uint8_t owned = 0;
  for (int b = 0; b < kEffectSlots; ++b) {
    if ((cue_slots >> b & 1) == 0) continue;
    const std::uint16_t step = slot_step(wsc, b);
    const std::uint16_t track = slot16(wsc, b, layout::kHeader);
    const bool same = track == cue_tracks[b];
    // A slot idle on the cue's track, or idle with track 0, passes leniently but not strictly; one
    // on another nonzero track passes neither way.
    const bool kept =
        strict ? step != layout::kIdle && same : same || (step == layout::kIdle && track == 0);
    if (kept) owned |= 1 << b;
  }
  return owned;
}

bool EnhancedObserver::cue_playing(const emu::Wsc& wsc) const {
  return enhanced_song(cue) != nullptr && owned_cue_slots(wsc, false) != 0;
}

bool EnhancedObserver::playing(const emu::Wsc& /*wsc*/) const {
  // Looks at the requested song alone, so it stays true after the driver has reached the song's
  // end.
  const Song* arranged = enhanced_song(song);
  return arranged != nullptr && !arranged->off;
}

EnhancedFrame EnhancedObserver::frame(const emu::Wsc& wsc) {
  EnhancedFrame f;
  const DriverFade driver_fade = driver_music_fade(wsc);
  const SlowMusicFade::Step slow = fade.frame(wsc.ram[layout::kFadeMode]);
  f.slow_fade = slow.active;
  f.fade_start = slow.start;
  f.fade_end = slow.active ? slow.end : driver_fade.level;
  f.song_serial = song_serial;
  f.song = song;
  f.cue = cue;
  f.cue_serial = cue_serial;
  f.frame_index = frame_index++;
  f.cue_slots = owned_cue_slots(wsc, false);
  f.effect_channels = sfx_channels(wsc, 0);
  // Copied before the loop overwrites last_step; share_group_clock() needs to know which slots ran
  // before this frame.
  const std::array<std::uint16_t, 8> before = last_step;
  const std::uint8_t vibrato_phase = wsc.ram[layout::kFrameCount] & 0x0F;

  for (int i = 0; i < kSlots; ++i) {
    EnhancedFrame::Slot& o = f.slots[i];
    o.step = slot_step(wsc, i);
    o.track = slot16(wsc, i, layout::kHeader);
    o.channel = static_cast<std::uint8_t>(slot_channel(wsc, i));
    o.instrument = slot8(wsc, i, layout::kWave);
    o.mode = slot16(wsc, i, layout::kVoiceFlag);
    o.note_frequency = slot16(wsc, i, layout::kFrequency);
    const std::uint8_t phase = slot8(wsc, i, layout::kTempoAcc);

    // The driver adds the tempo to the phase at every tick of the slot and wraps it at 16: a
    // phase that did not fall means the slot ran a tick.
    if (counting(o.step) || counting(last_step[i])) {
      // Going from phase 4 to 10 counts a tick, from 10 to 0 does not.
      if (ticks[i] == 0 || phase >= last_phase[i]) ++ticks[i];
    }
    last_phase[i] = phase;
    o.ticks = ticks[i];

    // Of several items read since the last call only the latest shows, and a slot that stays idle
    // does not repeat its 'E'.
    if ((o.step != last_step[i] || o.track != last_track[i]) && o.step != 0) {
      o.kind = item_kind(wsc, o.step, o.track, o.operand);
    }
    last_step[i] = o.step;
    last_track[i] = o.track;

    o.slot_volume = slot8(wsc, i, layout::kLimit);
    o.tempo = slot8(wsc, i, layout::kTempo) & 0x0F;
    o.tempo_phase = phase;
    o.length = slot8(wsc, i, layout::kLength);
    o.volume = wsc.ports[emu::Apu::kPortVolume + o.channel];
    o.frequency = static_cast<std::uint16_t>(
        wsc.ports[emu::Apu::kPortFrequency + 2 * o.channel] |
        (wsc.ports[emu::Apu::kPortFrequency + 2 * o.channel + 1] & 7) << 8);

    const bool music = i >= kEffectSlots;
    if (music && (f.effect_channels >> o.channel & 1) != 0) {
      // The ports sound the effect: what the slot would play comes from its own record.
      const std::uint8_t v = o.slot_volume;
      const std::uint8_t limit = slot8(wsc, i, layout::kLevel);
      // The high nibble of the limit caps both sides: 0xC8 under 0x90 gives 0x98.
      o.volume = static_cast<std::uint8_t>(std::min(v & 0xF0, limit & 0xF0) |
                                           std::min(v & 0x0F, limit >> 4));
      // A high nibble of 0 means no vibrato; 0x30 at phase 5 reads entry 0x25 of the table.
      const int table = slot8(wsc, i, layout::kChannelByte) & 0xF0;
      int offset = 0;
      // +0x14 counts the vibrato's delay down; no offset applies until it is 0.
      if (table != 0 && slot8(wsc, i, layout::kVibCount) == 0) {
        offset = static_cast<std::int8_t>(bank8(
            wsc,
            static_cast<std::uint16_t>(layout::kVibratoTable + ((table - 0x10) | vibrato_phase))));
      }
      o.frequency = static_cast<std::uint16_t>((o.note_frequency + offset) & 0x7FF);
    }
    o.gain = music && slow.active ? slow.end : driver_fade.gains[i];
    if (music && driver_fade.active) o.volume = driver_fade.volumes[i];
  }
  share_group_clock(0, before, f);
  share_group_clock(kEffectSlots, before, f);
  return f;
}

emu::Apu::EffectsMask effects_mask_provider(const emu::Wsc& wsc, const EnhancedObserver* observer) {
  static_assert(kSlotRecords.first == layout::kRecords && kSlotRecords.second == kRecordsSize);
  // The returned function holds a reference and a pointer, so both objects must outlive it.
  return [&wsc, observer] {
    return sfx_channels(wsc, observer != nullptr ? observer->wsc_music_slots(wsc) : 0);
  };
}

// The slots of a group (effects 0-3, music 4-7) advance together: all carry the tick count of
// the lowest slot that was counting before this frame, else of the lowest counting now.
void EnhancedObserver::share_group_clock(int first, const std::array<std::uint16_t, 8>& before,
                                         EnhancedFrame& f) {
  int leader = -1;
  for (int s = first; s < first + kEffectSlots && leader < 0; ++s) {
    if (counting(before[s])) leader = s;
  }
  for (int s = first; s < first + kEffectSlots && leader < 0; ++s) {
    if (counting(f.slots[s].step)) leader = s;
  }
  if (leader < 0) return;
  for (int s = first; s < first + kEffectSlots; ++s) {
    // Written back so that the next frame counts on from the shared value: a slot that joins a
    // group at 120 ticks also carries 120.
    ticks[s] = ticks[leader];
    f.slots[s].ticks = ticks[leader];
  }
}

}  // namespace tamrok::app
