#pragma once

// The renderer's working state, shared by its three parts: the selection of a song
// (enhanced_select.cpp), the frame mix (enhanced_renderer.cpp) and the drums
// (enhanced_drums.cpp). Also what the tests inspect.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "app/music/enhanced_renderer.h"
#include "app/music/enhanced_songs.h"
#include "app/music/shared_reverb.h"

namespace tamrok::app {

struct EnhancedRenderer::Impl {
  static constexpr int kLanes = 15;
  static constexpr int kSlots = 8;
  static constexpr int kMidiChannels = 16;
  static constexpr int kDrumChannel = 9;
  static constexpr int kTimpaniChannel = 0;
  static constexpr int kTimpaniProgram = 47;
  static constexpr int kFrameSamples = 318;  // 24,000 Hz over 75.47 frames a second
  static constexpr int kTenths = 10;
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  // One lane: the note it sounds and how it ends.
  struct Playing {
    std::int32_t voice = -1;  // -1: idle
    std::int32_t key = 0;
    std::int32_t level = 1;          // channel level 1-15 at the note's start
    std::int32_t release_tick = -1;  // -1: none
    bool released = false;           // waits only for its release
    std::int32_t expression = 127;   // controller 11 before the slot's gain
    std::int32_t countdown = -1;     // frames before the release; -1: none
    std::uint64_t stop_at = kNone;   // forced stop, in tenths of a frame
    Voice settings;                  // the voice at the note's start, after casts
    bool reported = false;           // the audit reported it missing
  };
  struct DrumOn {
    std::uint64_t at = 0;  // drum clock of the hit
    double tick = 0.0;
    std::uint32_t channel = 0, key = 0, velocity = 0;
  };
  struct DrumOff {
    std::uint64_t at = 0;
    std::uint32_t channel = 0, key = 0;
  };

  // A renderer's state; takes a fresh main synthesizer unless the music is unavailable or in
  // economy mode.
  explicit Impl(std::shared_ptr<Pool> pool);
  // A lane or drum synthesizer: owns `synth` and hands it back when destroyed.
  Impl(std::shared_ptr<Pool> pool, std::unique_ptr<Pool::Synth> synth);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void select(std::int32_t key, std::uint64_t new_serial);
  void mix_stream(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead);
  void stop(Playing& lane, int offset);
  bool sounding() const;
  std::uint16_t sounding_notes() const;
  void audit_notes(std::uint16_t expected);
  void drum_events(const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead);
  void render_drums(float* out, int pairs, int first, float* send);

  // The voice's synthesizers: the main one (unless the song has its own) and its lane's.
  template <typename F>
  void on_voice_synths(int voice, F&& message) const;
  void lane_step(int j, const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead,
                 bool jump);
  void release_rules(Playing& p, int slot, const EnhancedFrame::Slot& s, const EnhancedFrame& frame,
                     std::span<const EnhancedFrame> lookahead);
  void note_rules(int j, Playing& p, int slot, const EnhancedFrame::Slot& s,
                  const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead);
  void follow_rules(Playing& p, const EnhancedFrame::Slot& s);
  void expression_pass(const EnhancedFrame& frame);
  void lane_gains(int voice, const EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead,
                  int pairs);
  void render(int first, int end);
  void render_synth(int pairs, float* out);

  const Fluid* api = nullptr;
  std::shared_ptr<Pool> pool;
  std::unique_ptr<Pool::Synth> synth;
  fluid_synth_t* handle = nullptr;
  std::array<std::unique_ptr<Impl>, kLanes> lanes;
  const Song* arrangement = nullptr;
  std::uint64_t serial = kNone;
  std::uint64_t last_frame = kNone;
  Stats counters;
  bool economy = false;
  std::int32_t polyphony = 32;
  std::unique_ptr<SharedReverb> reverb;
  std::vector<float> reverb_send;
  float send_level = 0.0f;
  bool audit = false;
  NoteSink note_sink;
  DrumSink drum_sink;
  std::unique_ptr<Impl> drums;
  std::int32_t drum_tick = 0;
  std::vector<double> drum_level;
  std::vector<DrumOn> drum_ons;
  std::uint64_t drum_clock = 0;
  std::vector<DrumOff> drum_offs;
  ControlSink control_sink;
  AmplitudeSink amplitude_sink;
  std::array<Playing, kLanes> playing;
  std::array<std::map<std::int32_t, std::uint64_t>, kSlots> tick_times;
  std::vector<float> output;
  std::array<std::vector<double>, kLanes> lane_gain;
};

template <typename F>
void EnhancedRenderer::Impl::on_voice_synths(int voice, F&& message) const {
  if (handle != nullptr && (arrangement == nullptr || !arrangement->own_synths)) message(handle);
  const Impl* lane = lanes[static_cast<std::size_t>(voice)].get();
  if (lane != nullptr && lane->handle != nullptr) message(lane->handle);
}

// Whether `other` continues `frame`'s song.
inline bool same_song(const EnhancedFrame& frame, const EnhancedFrame& other) {
  return other.song_serial == frame.song_serial && other.song == frame.song;
}

// `x` folded into a loop from `start` of `length` ticks (0: no loop, -1: stays at `start`).
inline std::int64_t fold_tick(std::int64_t x, std::int64_t start, std::int64_t length) {
  if (x < start || length == 0) return x;
  if (length == -1) return start;
  return start + (x - start) % length;
}

}  // namespace tamrok::app
