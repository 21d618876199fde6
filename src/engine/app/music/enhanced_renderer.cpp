// The renderer's frame mix: the cue layer, and for one renderer the lanes that follow the
// driver slots (notes, rests, ties, releases, expression and pitch), the voices' gains and the
// rendering of the synthesizers into the frame.

#include "app/music/enhanced_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/music/enhanced_renderer_impl.h"

namespace tamrok::app {
namespace {

using Impl = EnhancedRenderer::Impl;
using Slot = EnhancedFrame::Slot;

// A slot at this step is playing nothing; slots hidden from the cue layer are set to it too.
constexpr std::uint16_t kIdleStep = 0xFFFF;
// Middle of the 14-bit MIDI bend range, so no bend. It is sent before each note-on, because a bend
// left on the channel by follow_rules would detune the next note.
constexpr int kPitchCentre = 8192;
// From this slot on, a volume of 0 during a slow fade does not silence a lane in expression_pass.
constexpr int kFirstMusicSlot = 4;

// The handheld's tone for frequency value f is 96,000 / (2048 - f) Hz; its MIDI key, unrounded.
// Values of 2048 and more have no tone.
bool tone_key(std::uint16_t f, double& key) {
  // At 2048 the divisor below would be 0 and above it the logarithm's argument negative. `key` is
  // left unwritten then, so callers must test the result first.
  if (f >= 2048) return false;
  // For example f = 1830 gives 96,000 / 218 = 440.4 Hz, a key of about 69.01.
  key = 69.0 + 12.0 * std::log2(96000.0 / (2048.0 - f) / 440.0);
  return true;
}

int round_clamp(double value, int low, int high) {
  // The clamp comes before the cast, since converting a double outside the int range is undefined.
  return static_cast<int>(std::clamp(std::nearbyint(value), double(low), double(high)));
}

// The driver's frames per tick at `tempo` (16ths of a tick a frame); a tempo of 16 or more
// never ticks, which the renderer treats as one tick a frame rather than dividing by zero.
double tempo_divisor(std::uint8_t tempo) {
  return tempo < 16 ? 16.0 - tempo : 1.0;
}

bool cue_key(std::int32_t key) {
  return enhanced_song(key) != nullptr;
}

bool cue_active(const EnhancedFrame& frame) {
  for (int i = 0; i < Impl::kSlots; ++i) {
    // Bit i of cue_slots marks slot i as the cue's; the shift binds tighter than the `&`.
    if ((frame.cue_slots >> i & 1) != 0 &&
        frame.slots[static_cast<std::size_t>(i)].step != kIdleStep) {
      return true;
    }
  }
  return false;
}

// The cue layer's view of a frame: only the cue's effect slots, as a song of its own.
void to_cue_frame(const EnhancedFrame& frame, EnhancedFrame& cue) {
  // All slots are copied first and those that are not the cue's are then blanked. valid = 0 makes
  // lane_step stop their lanes, and the idle step lets the economy test see them as silent.
  // `samples` is not touched: mix moves the real buffer in and out itself.
  cue.slots = frame.slots;
  for (int i = 0; i < Impl::kSlots; ++i) {
    if ((frame.cue_slots >> i & 1) != 0) continue;
    Slot& s = cue.slots[static_cast<std::size_t>(i)];
    s.valid = 0;
    s.kind = 'E';
    s.step = kIdleStep;
    s.slot_volume = 0;
  }
  // The cue's serial stands in for the song's, so a newly started cue is a song change for the
  // layer, while the shared frame index keeps its jump detection in step with the main renderer.
  cue.song_serial = frame.cue_serial;
  cue.frame_index = frame.frame_index;
  cue.song = frame.cue;
  cue.cue = 0;
  cue.cue_serial = 0;
  cue.cue_slots = 0;
  // These bits mute lanes whose channel an effect holds; the cue plays on the effect slots and
  // must not mute itself.
  cue.effect_channels = 0;
  cue.music_gain = frame.cue_gain;
  cue.cue_gain = 0.0f;
  // The cue does not take part in the song's fade: with both ends at 1, its slot gains and final
  // gain stay unscaled by it.
  cue.master_gain = 1.0f;
  cue.fade_end = 1.0f;
  cue.fade_start = 1.0f;
  cue.slow_fade = false;
  cue.speed = 1;
  cue.delay_frames = 8;
  cue.effect_samples.clear();
}

}  // namespace

EnhancedRenderer::Stats& EnhancedRenderer::Stats::operator+=(const Stats& o) {
  blocks += o.blocks;
  notes += o.notes;
  bridged += o.bridged;
  deferred += o.deferred;
  dropped += o.dropped;
  audit_misses += o.audit_misses;
  noteon_failures += o.noteon_failures;
  return *this;
}

EnhancedRenderer::EnhancedRenderer(const std::string& soundfont)
    : EnhancedRenderer(std::make_shared<Pool>(soundfont, 2 * largest_lane_count()), true) {}

EnhancedRenderer::EnhancedRenderer(std::shared_ptr<Pool> pool, bool primary)
    : impl_(std::make_unique<Impl>(pool)), primary_(primary) {
  // `pool` is still valid here because Impl received a copy. Passing false for `primary` keeps the
  // layer from making a layer of its own. In economy mode mix makes it on demand instead.
  if (primary && impl_->handle != nullptr && !enhanced_music_economy()) {
    layer_ = std::make_unique<EnhancedRenderer>(std::move(pool), false);
  }
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the public header
// only declares.
EnhancedRenderer::~EnhancedRenderer() = default;

bool EnhancedRenderer::available() const {
  return impl_->pool->available() && (layer_ == nullptr || layer_->available());
}

EnhancedRenderer::Stats EnhancedRenderer::stats() const {
  return impl_->counters;
}

EnhancedRenderer::Stats EnhancedRenderer::cue_stats() const {
  // Starting from the discarded counters keeps the totals from falling when economy mode drops a
  // layer.
  Stats total = discarded_;
  if (layer_ != nullptr) total += layer_->impl_->counters;
  return total;
}

EnhancedRenderer::Pool::Stats EnhancedRenderer::synth_stats() const {
  return impl_->pool->stats();
}

int EnhancedRenderer::active_notes() const {
  int count = 0;
  for (const Impl::Playing& p : impl_->playing) count += p.voice != -1 ? 1 : 0;
  return count + (layer_ != nullptr ? layer_->active_notes() : 0);
}

void EnhancedRenderer::set_drum_sink(DrumSink sink) {
  impl_->drum_sink = std::move(sink);
}
void EnhancedRenderer::set_event_sink(NoteSink sink) {
  // The layer takes its copy first; after the move below `sink` no longer holds the function.
  if (layer_ != nullptr) layer_->set_event_sink(sink);
  impl_->note_sink = std::move(sink);
}
void EnhancedRenderer::set_control_sink(ControlSink sink) {
  if (layer_ != nullptr) layer_->set_control_sink(sink);
  impl_->control_sink = std::move(sink);
}
void EnhancedRenderer::set_amplitude_sink(AmplitudeSink sink) {
  if (layer_ != nullptr) layer_->set_amplitude_sink(sink);
  impl_->amplitude_sink = std::move(sink);
}

void EnhancedRenderer::mix(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead) {
  if (!available()) return;
  const bool active = cue_active(frame);
  // In economy mode the layer appears with the first frame in which a known cue sounds. Sinks set
  // earlier could not reach it, so they are copied over now.
  if (primary_ && layer_ == nullptr && cue_key(frame.cue) && active) {
    layer_ = std::make_unique<EnhancedRenderer>(impl_->pool, false);
    layer_->impl_->note_sink = impl_->note_sink;
    layer_->impl_->control_sink = impl_->control_sink;
    layer_->impl_->amplitude_sink = impl_->amplitude_sink;
  }
  std::lock_guard guard(impl_->pool->synth_lock());
  impl_->pool->reserve();
  // The song is mixed first and the cue is then added on top of the same samples.
  mix_stream(frame, lookahead);

  if (enhanced_music_economy() && layer_ != nullptr) {
    // The layer outlives the cue's last active slot while it still has notes or sound left, so
    // endings are not cut off. It goes at once when the frame names no known cue.
    const bool keep =
        cue_key(frame.cue) && (active || layer_->active_notes() != 0 || layer_->impl_->sounding());
    if (!keep) {
      // This must come before the reset, or cue_stats would lose the layer's counts.
      discarded_ += layer_->impl_->counters;
      layer_.reset();
    }
  }
  if (layer_ == nullptr) return;

  EnhancedFrame cue;
  to_cue_frame(frame, cue);
  // The buffer is moved rather than copied: the layer adds to the samples that already hold the
  // song, and they return to the frame afterwards. Until then frame.samples must not be read.
  cue.samples = std::move(frame.samples);
  scratch_.resize(lookahead.size());
  for (std::size_t k = 0; k < lookahead.size(); ++k) to_cue_frame(lookahead[k], scratch_[k]);
  layer_->mix_stream(cue, scratch_);
  frame.samples = std::move(cue.samples);
}

void EnhancedRenderer::mix_stream(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead) {
  // Takes no lock itself; mix calls it for both renderers with the pool's lock held.
  impl_->mix_stream(frame, lookahead);
}

// Order matters here: the song is selected, drum events and lane rules run, expression and lane
// gains are set, and only then are the synthesizers rendered, so that this frame's messages and
// gains are heard in this frame.
void Impl::mix_stream(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead) {
  if (!pool->available()) return;
  ++counters.blocks;
  // The first frame is no jump, as last_frame is still kNone. Any later index other than the next
  // one is, including a repeated one, and forces a new selection even of the same song.
  const bool jump = last_frame != kNone && frame.frame_index != last_frame + 1;
  const bool changed = jump || frame.song_serial != serial;
  last_frame = frame.frame_index;
  const Song* song = enhanced_song(frame.song);

  // In economy mode a song whose voices all rest costs no rendering. The arrangement is dropped
  // once, and the key comparison below selects it again as soon as a slot plays.
  if (enhanced_music_economy() && song != nullptr && !sounding()) {
    bool idle = true;
    for (std::uint64_t i = 0; i < song->voice_count; ++i) {
      idle = idle && frame.slots[static_cast<std::size_t>(song->voices[i].slot)].step == kIdleStep;
    }
    if (idle) {
      if (arrangement != nullptr) select(0, frame.song_serial);
      return;
    }
  }
  // 0 stands for no song on both sides, so this also catches a song that was dropped while idle
  // although its serial has not changed.
  const std::int32_t selected = arrangement != nullptr ? arrangement->key : 0;
  if (changed || selected != (song != nullptr ? song->key : 0))
    select(frame.song, frame.song_serial);

  drum_events(frame, lookahead);
  const Song* a = arrangement;
  if (a != nullptr) {
    if (a->layered) {
      for (int o = 0; o < kSlots; ++o) {
        const std::int64_t t = frame.slots[static_cast<std::size_t>(o)].ticks;
        auto& times = tick_times[static_cast<std::size_t>(o)];
        // try_emplace keeps the first frame in which a tick was seen, as a tick can last several
        // frames. Frame 10 is stored as sample 3,180.
        times.try_emplace(static_cast<std::int32_t>(t), frame.frame_index * kFrameSamples);
        if (a->cast_loop_length != 0) {
          // Only ticks of the loop are pruned; the ones before it stay for the envelopes.
          auto it = times.lower_bound(a->cast_loop_start);
          // Ticks run on through the loop's repeats, so without pruning the map would keep
          // growing. With a loop of 96 ticks, at tick 500 the loop's entries below 308 go.
          while (it != times.end() && it->first < t - 2 * std::int64_t{a->cast_loop_length}) {
            it = times.erase(it);
          }
        }
      }
    }
    // A layered song has one lane per voice, and several may listen to the same slot; otherwise
    // the lane number is the slot number.
    const int lanes_used = a->layered ? static_cast<int>(a->voice_count) : kSlots;
    for (int j = 0; j < lanes_used; ++j) lane_step(j, frame, lookahead, jump);
  }
  // This follows the lane rules because it replaces the expression sent at note-on with the slot's
  // current gain.
  expression_pass(frame);
  // Outside economy mode the synthesizer still renders without a song, although the gain is then 0
  // and nothing is added.
  if (economy && a == nullptr) return;

  const int n = static_cast<int>(frame.samples.size() / 2);
  output.resize(2 * static_cast<std::size_t>(n));
  if (reverb != nullptr) reverb_send.assign(2 * static_cast<std::size_t>(n), 0.0f);
  for (std::uint64_t i = 0; a != nullptr && i < a->voice_count; ++i) {
    if (lanes[i] != nullptr) lane_gains(static_cast<int>(i), frame, lookahead, n);
  }

  // Forced stops fall on tenths of the frame, so the synthesizers render in at most ten stretches.
  int prev = 0;
  // Tenth 0 is left out because lane_step has already made the stops due at the frame's start.
  for (int t = 1; t < kTenths; ++t) {
    const std::uint64_t at = frame.frame_index * kTenths + static_cast<std::uint64_t>(t);
    const bool due = std::any_of(playing.begin(), playing.end(), [at](const Playing& p) {
      return p.voice >= 0 && p.stop_at == at;
    });
    if (!due) continue;
    // With 318 pairs, a stop at tenth 3 falls on pair 95: pairs 0 to 94 are rendered with the note
    // held, then the note-off is sent and the rest follows.
    const int e = static_cast<int>(std::nearbyint(static_cast<double>(t) * n / kTenths));
    render(prev, e);
    for (Playing& p : playing) {
      if (p.voice >= 0 && p.stop_at == at) stop(p, t);
    }
    prev = e;
  }
  render(prev, n);
  // Runs once over the whole frame, after every stretch has filled its part of the send.
  if (reverb != nullptr) reverb->process(reverb_send.data(), output.data(), n);

  const bool slow = frame.slow_fade;
  // A slow fade is left out here and applied per pair below; other fades scale the whole frame by
  // their end value. The factor 32768 brings the float output to the 16-bit range.
  const float gain =
      static_cast<float>(static_cast<double>(frame.music_gain) * (slow ? 1.0 : frame.fade_end) *
                         (a != nullptr ? a->trim * a->gain : 0.0) * 32768.0);
  // Leaving only now means the synthesizers have advanced even when the music is silent. It also
  // keeps n = 0 from reaching the division below.
  if (output.empty() || gain == 0.0f) return;
  for (std::size_t x = 0; x < 2 * static_cast<std::size_t>(n); ++x) {
    // The ramp reaches fade_end exactly at the last pair. From 1.0 to 0.5, the middle of the frame
    // is at about 0.75.
    const double ramp =
        slow ? frame.fade_start + (static_cast<double>(frame.fade_end) - frame.fade_start) *
                                      static_cast<double>(x / 2 + 1) / n
             : 1.0;
    const double mixed = frame.samples[x] + static_cast<double>(output[x]) * gain * ramp;
    frame.samples[x] = static_cast<std::int16_t>(std::clamp(mixed, -32768.0, 32767.0));
  }
}

void Impl::lane_step(int j, const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead,
                     bool jump) {
  const Song& a = *arrangement;
  const int o = a.layered ? a.voices[j].slot : j;
  bool used = false;
  // Slots that no voice of the song listens to are left alone; in a layered song the test always
  // holds.
  for (std::uint64_t i = 0; i < a.voice_count; ++i) used = used || a.voices[i].slot == o;
  if (!used) return;

  Playing& p = playing[static_cast<std::size_t>(j)];
  // A copy, because a held note may be turned into a new one below.
  Slot s = frame.slots[static_cast<std::size_t>(o)];
  // After a jump a held note is heard again from its start.
  if (s.kind == '-' && jump && s.step >= 1 && s.step <= 0xFFFE && s.note_frequency != 0)
    s.kind = 'N';
  if (s.valid == 0) {
    stop(p, 0);
    return;
  }
  // Endings that are due come before the slot's new event, so an old release cannot hit a note
  // started in this frame. stop_at catches only what fell on this frame's start or earlier; later
  // tenths are left to mix_stream.
  if (p.stop_at <= frame.frame_index * kTenths) stop(p, 0);
  if (p.countdown == 0) stop(p, 0);
  if (p.countdown > 0) --p.countdown;
  if (p.release_tick >= 0 && s.ticks >= static_cast<std::uint32_t>(p.release_tick)) stop(p, 0);

  switch (s.kind) {
    case 'R':
    case 'E':
      release_rules(p, o, s, frame, lookahead);
      break;
    case 'N':
    case 'T':
      note_rules(j, p, o, s, frame, lookahead);
      break;
    default:
      follow_rules(p, s);
  }
}

void Impl::release_rules(Playing& p, int o, const Slot& s, const EnhancedFrame& frame,
                         std::span<const EnhancedFrame> lookahead) {
  if (p.voice < 0) return;
  // The settings saved at note-on are used, not the song's table, so a cast change during the note
  // does not alter its release.
  const Voice& v = p.settings;
  const std::int64_t ticks = s.ticks;
  const std::size_t so = static_cast<std::size_t>(o);
  bool bridged = false;
  if (s.kind == 'R') {
    const Slot* next = nullptr;
    for (const EnhancedFrame& f : lookahead) {
      if (!same_song(frame, f)) break;
      const char k = f.slots[so].kind;
      if (k == 'E' || k == 'N' || k == 'R' || k == 'T') {
        next = &f.slots[so];
        break;
      }
    }
    p.released = true;
    p.release_tick = static_cast<std::int32_t>(ticks + v.release_ticks);
    // A short rest is played through when a note follows soon enough. With rest_bridge 6, a rest
    // of 4 at tick 100 and a note at tick 104 leave the old note sounding until note_rules handles
    // the new one.
    if (next != nullptr && v.rest_bridge >= s.operand && (next->kind == 'N' || next->kind == 'T') &&
        static_cast<std::int64_t>(next->ticks) - ticks <= v.rest_bridge) {
      p.release_tick = -1;
      bridged = true;
      ++counters.bridged;
    }
  } else {
    p.released = true;
    p.release_tick = static_cast<std::int32_t>(ticks + v.release_ticks);
    // An 'E' also gets a limit in frames, estimated from the tempo. With 3 release ticks at tempo
    // 4 that is 3 * 16 / 12 = 4 frames; 1 is taken off because lane_step tests for 0 before it
    // counts down, so a value of 3 stops the note in the fourth frame.
    p.countdown =
        std::max(static_cast<int>(std::nearbyint(v.release_ticks * 16.0 / tempo_divisor(s.tempo))),
                 1) -
        1;
    for (std::size_t k = 0; k < lookahead.size(); ++k) {
      if (!same_song(frame, lookahead[k])) break;
      // Where the lookahead shows the release tick being reached, its real frame replaces the
      // estimate. Index k is k + 1 frames ahead, which is just what a countdown of k gives.
      if (lookahead[k].slots[so].ticks >= static_cast<std::uint32_t>(p.release_tick)) {
        p.countdown = static_cast<std::int32_t>(k);
        break;
      }
    }
  }
  // A bridged note must leave here, or a voice with no release ticks would be stopped after all.
  if (bridged) return;
  if (v.release_ticks == 0) {
    stop(p, 0);
  } else {
    ++counters.deferred;
  }
}

void Impl::note_rules(int j, Playing& p, int o, const Slot& s, const EnhancedFrame& frame,
                      std::span<const EnhancedFrame> lookahead) {
  const Song& a = *arrangement;
  const bool noise = s.channel == 3 && (s.mode & 0xFF) != 0;
  int u = -1;
  for (std::uint64_t k = 0; k < a.voice_count; ++k) {
    // A layered lane answers only for its own voice; otherwise the last matching voice in the
    // table wins.
    if (a.layered && static_cast<int>(k) != j) continue;
    const Voice& v = a.voices[k];
    if (v.slot == o && v.instrument == s.instrument && v.noise == noise) u = static_cast<int>(k);
  }
  if (u < 0) {
    stop(p, 0);
    // Not counted for layered songs, where lanes sharing a slot may each ignore notes meant for
    // another.
    if (!a.layered) ++counters.dropped;
    return;
  }
  // Channel 1 in voice mode plays sampled sound: no note for it.
  if ((s.channel == 1 && (s.mode & 0xFF) != 0) || (s.note_frequency == 0 && !noise)) {
    stop(p, 0);
    return;
  }

  Voice c = a.voices[u];
  std::int64_t b = s.ticks;
  // For a loop from tick 96 of 384 ticks, tick 500 becomes 96 + 404 % 384 = 116, so each pass uses
  // the same casts.
  if (a.cast_loop_length != 0) b = fold_tick(b, a.cast_loop_start, a.cast_loop_length);
  for (std::uint64_t k = 0; k < c.cast_count; ++k) {
    const Cast& cast = c.casts[k];
    // No early exit: of the casts that have begun, the last in the list decides.
    if (cast.from > b) continue;
    c.program = cast.program;
    c.bank = cast.bank;
    c.volume = cast.volume;
    c.transpose = cast.transpose;
    c.pan = cast.pan;
    c.enabled = cast.enabled;
  }
  const bool allowed =
      c.note_count == 0 || std::find(c.notes, c.notes + c.note_count,
                                     static_cast<std::int64_t>(s.ticks)) != c.notes + c.note_count;
  if (!c.enabled || !allowed) {
    stop(p, 0);
    return;
  }

  int key = 0;
  double tone = 0.0;
  if (noise) {
    key = c.noise_keys[s.mode & 7];
  } else if (tone_key(s.note_frequency, tone)) {
    // The tone is clamped before transposing, so the sum can still leave the MIDI range: 120 with
    // a transpose of 12 gives 132 and is dropped below.
    key = round_clamp(tone, 0, 127) + c.transpose;
  } else {
    key = -1;  // tamrok: frequency values of 2048 and more have no tone; dropped like key 128
  }
  if (key < 0 || key > 127) {
    stop(p, 0);
    ++counters.dropped;
    return;
  }
  // A tie onto the same voice and key keeps the note and cancels its pending release. With another
  // key it falls through and starts a new note.
  if (s.kind == 'T' && p.voice == u && p.key == key) {
    p.released = false;
    p.release_tick = -1;
    p.countdown = -1;
    return;
  }
  stop(p, 0);

  const std::size_t so = static_cast<std::size_t>(o);
  // The volume is taken from the next frame if the song continues there, otherwise from this one.
  const Slot& vs = !lookahead.empty() && lookahead[0].song_serial == frame.song_serial
                       ? lookahead[0].slots[so]
                       : s;
  const int hi = vs.volume >> 4, lo = vs.volume & 15;
  // At least 1, since follow_rules later divides by it. The louder side counts: volume 0xF7 gives
  // level 15 and velocity 127, level 5 gives velocity 73.
  const int level = hi == 0 && lo == 0 ? 1 : std::max(hi, lo);
  const int velocity = round_clamp(std::sqrt(level / 15.0) * 127.0, 1, 127);
  // The balance of the two halves sets the pan. 0xF7 gives (7 - 15) * 63 / 22 + 64, about 41, left
  // of centre; silence gives the centre.
  const int base = hi + lo == 0 ? 64 : round_clamp((lo - hi) * 63.0 / (hi + lo) + 64.0, 0, 127);
  const int pan = enhanced_pan(base, c.pan);
  const int ch = voice_channel(c, u);
  const std::uint16_t before = audit ? sounding_notes() : 0;

  // A muted note is still started, with expression 0, so that it can be heard later if the effect
  // frees its channel.
  const bool muted = (frame.effect_channels >> s.channel & 1) != 0 || s.slot_volume == 0;
  bool refused = false;
  on_voice_synths(u, [&](fluid_synth_t* h) {
    if (a.layered) {
      // The bank goes first because a MIDI bank select takes effect with the next program change.
      api->fluid_synth_cc(h, ch, 0, c.bank);
      api->fluid_synth_program_change(h, ch, c.program);
      api->fluid_synth_cc(h, ch, 7, c.volume);
    }
    api->fluid_synth_cc(h, ch, 73, c.attack);
    api->fluid_synth_cc(h, ch, 72, c.release);
    api->fluid_synth_cc(h, ch, 10, pan);
    api->fluid_synth_cc(h, ch, 11, muted ? 0 : 127);
    api->fluid_synth_pitch_bend(h, ch, kPitchCentre);
    if (api->fluid_synth_noteon(h, ch, key, velocity) != 0) refused = true;
  });
  if (refused) ++counters.noteon_failures;
  if (note_sink) note_sink({frame.frame_index, a.key, u, key, velocity, 0});
  if (control_sink) {
    auto control = [&](int controller, int value) {
      control_sink({frame.frame_index, a.key, u, controller, value});
    };
    if (a.layered) {
      control(0, c.bank);
      control(7, c.volume);
      control(128, c.program);
    }
    control(10, pan);
    control(73, c.attack);
    control(72, c.release);
  }

  // Clears every pending release, countdown and forced stop of the previous note.
  p = Playing{};
  p.voice = u;
  p.key = key;
  p.level = level;
  p.settings = c;

  if (c.hold != 1.0) {
    // The frames the driver needs for the note: a tick runs in every frame whose tempo phase
    // does not overflow.
    int phase = s.tempo_phase;
    // A length of 0 counts as 256 ticks. With phase 8, tempo 4 and length 3, the second frame
    // overflows and gives no tick, so the note needs 4 frames.
    int left = s.length == 0 ? 256 : s.length;
    int m = 0;
    constexpr int kLongest = 256 * 17;  // tamrok: a tempo that never ticks still ends
    while (left > 0 && m < kLongest) {
      ++m;
      phase += s.tempo;
      if (phase >= 16) {
        phase -= 16;
      } else {
        --left;
      }
    }
    for (std::size_t k = 0; k < lookahead.size() && k + 1 < static_cast<std::size_t>(m); ++k) {
      // If the song ends sooner, the hold is measured over the frames it still has.
      if (!same_song(frame, lookahead[k])) {
        m = static_cast<int>(k) + 1;
        break;
      }
    }
    // A hold of 0.75 over 4 frames is 30 tenths; at least one tenth always sounds.
    const double tenths = std::max(std::nearbyint(c.hold * m * kTenths), 1.0);
    p.stop_at = frame.frame_index * kTenths + static_cast<std::uint64_t>(tenths);
  }
  ++counters.notes;
  if (audit) audit_notes(static_cast<std::uint16_t>(before | 1u << j));
}

void Impl::follow_rules(Playing& p, const Slot& s) {
  const Voice& v = p.settings;
  if (p.voice < 0 || !v.follow || v.noise || p.released) return;
  const int level = std::max(s.volume >> 4, s.volume & 15);
  // Measured against the level at note-on and capped at it: from 12 down to 3 gives sqrt(0.25) *
  // 127, rounded to 64. It is only stored here; expression_pass sends it.
  p.expression =
      round_clamp(std::sqrt(std::min(static_cast<double>(level) / p.level, 1.0)) * 127.0, 0, 127);
  double tone = 0.0;
  if (s.frequency == 0 || s.note_frequency == 0 || !tone_key(s.frequency, tone)) return;
  if (v.bend_range <= 0) return;
  // The transpose is taken off the key because the tone does not contain it. Half a key up with a
  // range of 2 gives 10,240; slides beyond the range stay at its end.
  const int bend =
      round_clamp((tone - (p.key - v.transpose)) / v.bend_range * 8192.0 + 8192.0, 0, 16383);
  const int ch = voice_channel(v, p.voice);
  on_voice_synths(p.voice, [&](fluid_synth_t* h) { api->fluid_synth_pitch_bend(h, ch, bend); });
}

void Impl::expression_pass(const EnhancedFrame& frame) {
  for (Playing& p : playing) {
    if (p.voice < 0) continue;
    const int o = p.settings.slot;
    const Slot& s = frame.slots[static_cast<std::size_t>(o)];
    // The fade is divided out because the final mix applies it; a fade of 0 gives silence instead
    // of a division by zero.
    const double g = frame.fade_end > 0.0f ? static_cast<double>(s.gain) / frame.fade_end : 0.0;
    const bool held = (frame.effect_channels >> s.channel & 1) != 0;
    // During a slow fade the music's own volume drops are the fade's.
    const bool silent =
        s.step != kIdleStep && s.slot_volume == 0 && !(frame.slow_fade && o >= kFirstMusicSlot);
    const int value = held || silent ? 0 : round_clamp(std::sqrt(g) * p.expression, 0, 127);
    const int ch = voice_channel(p.settings, p.voice);
    on_voice_synths(p.voice, [&](fluid_synth_t* h) { api->fluid_synth_cc(h, ch, 11, value); });
  }
}

void Impl::render_synth(int pairs, float* out) {
  // Left starts at index 0 and right at 1, both in steps of 2, which interleaves them; `out` needs
  // room for 2 * pairs floats.
  api->fluid_synth_write_float(handle, pairs, out, 0, 2, out, 1, 2);
}

void Impl::render(int first, int end) {
  if (first >= end) return;
  const int m = end - first;
  const std::size_t base = 2 * static_cast<std::size_t>(first);
  const std::size_t count = 2 * static_cast<std::size_t>(m);
  const Song* a = arrangement;
  if (a != nullptr && a->own_synths) {
    // The buffer still holds older sound, and the lanes below only add to it.
    std::fill_n(output.begin() + static_cast<std::ptrdiff_t>(base), count, 0.0f);
  } else if (handle != nullptr) {
    render_synth(m, output.data() + base);
  }
  if (reverb != nullptr) {
    for (std::size_t x = 0; x < count; ++x) reverb_send[base + x] = output[base + x] * send_level;
  }
  // The main synthesizer already plays each voice at gain 1, so its lane adds only the difference:
  // for a gain of 0.25 it adds -0.75 of the same sound. With own synthesizers the lane supplies
  // the full gain.
  const double below = a != nullptr && a->own_synths ? 0.0 : 1.0;
  for (std::uint64_t i = 0; a != nullptr && i < a->voice_count; ++i) {
    Impl* lane = lanes[i].get();
    if (lane == nullptr) continue;
    lane->output.resize(count);
    lane->render_synth(m, lane->output.data());
    const std::vector<double>& gains = lane_gain[i];
    const double send = a->voices[i].reverb / 127.0;
    for (std::size_t x = 0; x < count; ++x) {
      // Gains are indexed by pair from the frame's start, whereas the lane's output starts anew
      // with each stretch.
      const float d = static_cast<float>((gains[static_cast<std::size_t>(first) + x / 2] - below) *
                                         lane->output[x]);
      output[base + x] += d;
      if (reverb != nullptr) reverb_send[base + x] += static_cast<float>(d * send);
    }
  }
  render_drums(output.data() + base, m, first,
               reverb != nullptr ? reverb_send.data() + base : nullptr);
}

}  // namespace tamrok::app
