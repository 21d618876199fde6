// The renderer's state from one song to the next: making and destroying it, and the selection
// that prepares a song's arrangement: MIDI channels, synthesizers, programs and controllers.

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/music/enhanced_renderer_impl.h"

namespace tamrok::app {
namespace {

// Reverb of the renderer's shared tail.
constexpr std::int32_t kReverbRate = 24000;
constexpr double kReverbRoom = 0.55, kReverbDamping = 0.3, kReverbWidth = 0.8, kReverbGain = 0.4;
constexpr int kPitchCentre = 8192;

// Songs whose polyphony is not the default 8.
int song_polyphony(std::int32_t key) {
  switch (key) {
    case 138:
    case 151:
      return 12;
    case 139:
      return 22;
    case 141:
      return 10;
    case 147:
    case 148:
      return 14;
    default:
      return 8;
  }
}

// Controllers are sent again for every song because the main synthesizer can be kept from the last
// one and still hold its values. Pan 64 is the centre, expression 127 is full, and the wheel rests
// at its midpoint.
void set_up_channel(const Fluid& f, fluid_synth_t* synth, int c, const Voice& v) {
  f.fluid_synth_program_change(synth, c, v.program);
  f.fluid_synth_cc(synth, c, 0, 0);
  f.fluid_synth_cc(synth, c, 7, v.volume);
  f.fluid_synth_cc(synth, c, 91, v.reverb);
  f.fluid_synth_cc(synth, c, 93, 0);
  f.fluid_synth_cc(synth, c, 11, 127);
  f.fluid_synth_cc(synth, c, 10, 64);
  f.fluid_synth_cc(synth, c, 73, v.attack);
  f.fluid_synth_cc(synth, c, 72, v.release);
  f.fluid_synth_pitch_wheel_sens(synth, c, v.bend_range);
  f.fluid_synth_pitch_bend(synth, c, kPitchCentre);
}

}  // namespace

// `api` reads `pool_` before `pool` moves from it. Members initialise in declaration order, so
// `api` has to stay declared ahead of `pool`.
EnhancedRenderer::Impl::Impl(std::shared_ptr<Pool> pool_)
    : api(&pool_->fluid()), pool(std::move(pool_)) {
  audit = std::getenv("TAMROK_AUDIO_NOTE_AUDIT") != nullptr;
  // The main synthesizer stays unset here; select() takes one from the pool when a song needs it.
  if (!pool->available() || enhanced_music_economy()) return;
  std::lock_guard guard(pool->synth_lock());
  synth = pool->fresh();
  handle = synth != nullptr ? synth->synth : nullptr;
}

// Wraps a synthesizer already taken from the pool, for a lane or the drums. A null one leaves
// `handle` null, which select() tests to give up the song.
EnhancedRenderer::Impl::Impl(std::shared_ptr<Pool> pool_, std::unique_ptr<Pool::Synth> owned)
    : api(&pool_->fluid()), pool(std::move(pool_)), synth(std::move(owned)) {
  handle = synth != nullptr ? synth->synth : nullptr;
}

// Lanes and drums are Impl objects too, so resetting one hands its synthesizer back to the pool
// through here.
EnhancedRenderer::Impl::~Impl() {
  pool->retire(std::move(synth));
}

// The channel comes from the lane's own settings and the song key from `arrangement`, so this has
// to run before either is replaced.
void EnhancedRenderer::Impl::stop(Playing& lane, int offset) {
  if (lane.voice >= 0) {
    const int c = voice_channel(lane.settings, lane.voice);
    on_voice_synths(lane.voice,
                    [&](fluid_synth_t* s) { api->fluid_synth_noteoff(s, c, lane.key); });
    if (note_sink) {
      const std::int32_t song = arrangement != nullptr ? arrangement->key : 0;
      note_sink({last_frame, song, lane.voice, lane.key, 0, offset});
    }
  }
  lane = Playing{};
}

// Each lane answers for its own synthesizer through the same method. With no main synthesizer only
// lanes and drums count.
bool EnhancedRenderer::Impl::sounding() const {
  if (handle != nullptr && api->fluid_synth_get_active_voice_count(handle) > 0) return true;
  for (const auto& lane : lanes) {
    if (lane != nullptr && lane->sounding()) return true;
  }
  return drums != nullptr && drums->sounding();
}

// Bit j is set when lane j's note is on in every synthesizer its voice plays on: lanes 0 and 2
// give binary 101. Lanes without a voice, released or already reported leave their bit clear.
std::uint16_t EnhancedRenderer::Impl::sounding_notes() const {
  if (arrangement == nullptr) return 0;
  std::uint16_t found = 0;
  std::array<fluid_voice_t*, 128> list{};
  for (int j = 0; j < kLanes; ++j) {
    const Playing& p = playing[static_cast<std::size_t>(j)];
    if (p.voice < 0 || p.released || p.reported) continue;
    const int c = voice_channel(p.settings, p.voice);
    bool everywhere = true;
    on_voice_synths(p.voice, [&](fluid_synth_t* h) {
      // The scan stops at the first null, so clearing keeps out pointers left from the previous
      // synthesizer. An id of -1 asks for the voices of any note.
      list.fill(nullptr);
      api->fluid_synth_get_voicelist(h, list.data(), static_cast<int>(list.size()), -1);
      bool here = false;
      for (fluid_voice_t* voice : list) {
        if (voice == nullptr) break;
        here = here ||
               (api->fluid_voice_is_on(voice) != 0 && api->fluid_voice_get_channel(voice) == c &&
                api->fluid_voice_get_key(voice) == p.key);
      }
      everywhere = everywhere && here;
    });
    if (everywhere) found = static_cast<std::uint16_t>(found | 1u << j);
  }
  return found;
}

// With 0111 expected and 0101 sounding, 0010 is left and lane 1 is reported. Callers must leave
// released and reported lanes out of `expected`, since sounding_notes() never sets their bits.
void EnhancedRenderer::Impl::audit_notes(std::uint16_t expected) {
  const std::uint16_t missing = static_cast<std::uint16_t>(expected & ~sounding_notes());
  for (int j = 0; j < kLanes; ++j) {
    if ((missing >> j & 1) == 0) continue;
    Playing& p = playing[static_cast<std::size_t>(j)];
    p.reported = true;
    ++counters.audit_misses;
    std::fprintf(stderr, "note audit: song %d frame %llu lane %zu key %d missing\n",
                 arrangement != nullptr ? arrangement->key : 0,
                 static_cast<unsigned long long>(last_frame), static_cast<std::size_t>(j), p.key);
  }
}

// Ends the old song completely before the new one is looked up. An unknown key, or a synthesizer
// that can't be had, leaves `arrangement` null.
void EnhancedRenderer::Impl::select(std::int32_t key, std::uint64_t new_serial) {
  for (Playing& lane : playing) stop(lane, 0);
  if (handle != nullptr) {
    // A note-off lets the release ring on; this cuts the tails so they don't run into the next
    // song on a kept synthesizer.
    for (int c = 0; c < kMidiChannels; ++c) api->fluid_synth_all_sounds_off(handle, c);
  }
  for (auto& lane : lanes) lane.reset();
  if (arrangement != nullptr && drum_sink) {
    // The drum synthesizer goes back to the pool below, which silences these notes.
    for (const DrumOff& off : drum_offs) {
      // `arrangement` is still the old song here, so kit and key match the notes being ended.
      const int program = off.channel != 0 ? arrangement->kit : kTimpaniProgram;
      drum_sink({last_frame, drum_clock, static_cast<double>(drum_tick), arrangement->key,
                 static_cast<std::int32_t>(off.channel), program,
                 static_cast<std::int32_t>(off.key), 0});
    }
  }
  drums.reset();
  drum_ons.clear();
  drum_offs.clear();
  drum_tick = 0;
  drum_clock = 0;
  playing.fill(Playing{});

  serial = new_serial;
  economy = enhanced_music_economy();
  const int voices = enhanced_music_voices();
  // At the default limit of 32, song 139 gets 22 voices; with a limit of 16 every song gets 16.
  polyphony = voices < 32 ? voices : song_polyphony(key);
  arrangement = enhanced_song(key);
  const Song* song = arrangement;

  // Built at the first selection and kept; later selections only reset it.
  if (reverb == nullptr) {
    reverb = std::make_unique<SharedReverb>(kReverbRate, kReverbRoom, kReverbDamping, kReverbWidth,
                                            kReverbGain);
  }
  reverb->reset();

  // The send is the voices' reverb averaged by volume: volume 100 at reverb 127 and volume 50 at
  // reverb 0 give 100 / 150, about 0.67. A total volume of zero gives 0 instead of a division by
  // zero.
  double volumes = 0.0, sends = 0.0;
  for (std::uint64_t i = 0; song != nullptr && i < song->voice_count; ++i) {
    volumes += song->voices[i].volume;
    sends += song->voices[i].volume * static_cast<double>(song->voices[i].reverb) / 127.0;
  }
  send_level = static_cast<float>(volumes > 0.0 ? sends / volumes : 0.0);

  if (economy) {
    pool->retire(std::move(synth));
    handle = nullptr;
  }
  // Outside economy the main synthesizer is readied even for an unknown key. In economy it is
  // taken only for a known song whose voices share it.
  if (!economy || (song != nullptr && !song->own_synths)) {
    if (synth == nullptr) {
      synth = pool->take(polyphony);
      if (synth == nullptr) {
        handle = nullptr;
        arrangement = nullptr;
        return;
      }
    }
    handle = synth->synth;
    if (handle == nullptr) {
      arrangement = nullptr;
      return;
    }
    // Set at each selection, since a kept synthesizer still has the previous song's limit.
    api->fluid_synth_set_polyphony(handle, polyphony);
    // The synthesizer's own reverb stays off: the shared reverb replaces it.
    api->fluid_synth_reverb_on(handle, -1, 0);
    api->fluid_synth_set_interp_method(handle, -1, kFluidInterp4th);
  }
  if (song == nullptr) return;

  if (song->hit_count != 0) {
    drums = std::make_unique<Impl>(pool, pool->take(polyphony));
    fluid_synth_t* d = drums->handle;
    if (d == nullptr) {
      arrangement = nullptr;
      return;
    }
    api->fluid_synth_program_change(d, kDrumChannel, song->kit);
    api->fluid_synth_program_change(d, kTimpaniChannel, kTimpaniProgram);
    // Only the kit's channel gets volume, reverb and pan; the timpani channel keeps what the
    // synthesizer already has.
    api->fluid_synth_cc(d, kDrumChannel, 7, 100);
    api->fluid_synth_cc(d, kDrumChannel, 91, 25);
    api->fluid_synth_cc(d, kDrumChannel, 10, 64);
  }

  for (std::uint64_t i = 0; i < song->voice_count; ++i) {
    const Voice& v = song->voices[i];
    if (needs_lane(*song, v)) {
      lanes[i] = std::make_unique<Impl>(pool, pool->take(polyphony));
      // Lanes made before the failure stay in place until the next selection resets them.
      if (lanes[i]->handle == nullptr) {
        arrangement = nullptr;
        return;
      }
    }
    const int c = voice_channel(v, static_cast<int>(i));
    // In a song that shares the main synthesizer, a voice with a lane is set up on both, under the
    // same channel number.
    if (!song->own_synths && handle != nullptr) set_up_channel(*api, handle, c, v);
    if (lanes[i] != nullptr) set_up_channel(*api, lanes[i]->handle, c, v);
  }
}

}  // namespace tamrok::app
