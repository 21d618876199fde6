#pragma once

// The soundfont renderer of the enhanced music. It follows the game's sound driver frame by
// frame (the EnhancedFrame snapshots), answers each driver slot's notes with the General MIDI
// voice its song's arrangement names, plays the drum parts on the music's tick clock, renders
// the synthesizers for the frame's length at 24,000 Hz and adds the result into the frame's own
// samples. A primary renderer owns a second one, the cue layer, that plays the music cues on the
// effect slots over the running song.
//
// Everything here runs on the enhanced-audio thread; `mix` holds the pool's `synth_lock` for the
// whole frame. The sinks are for tools that watch the renderer; the program installs none. Set
// them before the first mix or from the enhanced-audio thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/music/enhanced_audio.h"
#include "app/music/enhanced_frame.h"
#include "app/music/synth_pool.h"

namespace tamrok::app {

class EnhancedRenderer final : public FrameRenderer {
 public:
  using Pool = SynthPool;

  struct NoteEvent {
    std::uint64_t frame = 0;
    std::int32_t song = 0;
    std::int32_t voice = 0;
    std::int32_t key = 0;
    std::int32_t velocity = 0;  // 0: a note-off
    std::int32_t offset = 0;    // tenth of the frame at which a note-off happened
  };
  struct ControlEvent {
    std::uint64_t frame = 0;
    std::int32_t song = 0;
    std::int32_t voice = 0;
    std::int32_t controller = 0;  // 128: a program change
    std::int32_t value = 0;
  };
  struct AmplitudeEvent {
    std::uint64_t frame = 0;
    std::int32_t song = 0;
    std::int32_t voice = 0;  // -1: the drums
    double start = 0.0;      // gain at the frame's first and last sample pair
    double end = 0.0;
  };
  struct DrumEvent {
    std::uint64_t frame = 0;
    std::uint64_t sample = 0;  // the drum clock
    double position = 0.0;     // tick
    std::int32_t song = 0;
    std::int32_t channel = 0;
    std::int32_t program = 0;
    std::int32_t key = 0;
    std::int32_t velocity = 0;  // 0: a note-off
  };
  struct Stats {
    std::uint64_t blocks = 0;
    std::uint64_t notes = 0;     // notes started
    std::uint64_t bridged = 0;   // rests a note sounded across
    std::uint64_t deferred = 0;  // releases waiting for their tick
    std::uint64_t dropped = 0;   // notes no voice answered, or without a key
    std::uint64_t audit_misses = 0;
    std::uint64_t noteon_failures = 0;
    Stats& operator+=(const Stats& other);
  };
  using NoteSink = std::function<void(const NoteEvent&)>;
  using ControlSink = std::function<void(const ControlEvent&)>;
  using AmplitudeSink = std::function<void(const AmplitudeEvent&)>;
  using DrumSink = std::function<void(const DrumEvent&)>;

  struct Impl;

  // Makes the pool for `soundfont` (twice the largest lane count ready) and a primary renderer.
  explicit EnhancedRenderer(const std::string& soundfont);
  EnhancedRenderer(std::shared_ptr<Pool> pool, bool primary);
  ~EnhancedRenderer() override;
  EnhancedRenderer(const EnhancedRenderer&) = delete;
  EnhancedRenderer& operator=(const EnhancedRenderer&) = delete;

  // This renderer's pool and every cue layer's have the soundfont.
  bool available() const override;
  // Adds the music of `frame` (and of its cue) into its samples; `lookahead` are the frames
  // that follow, oldest first.
  void mix(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead) override;
  // One renderer's share of `mix`, without the cue layer.
  void mix_stream(EnhancedFrame& frame, std::span<const EnhancedFrame> lookahead);

  Stats stats() const;
  // The cue layers' counters, those of discarded layers included.
  Stats cue_stats() const;
  Pool::Stats synth_stats() const;
  // Sounding lanes of this renderer and its cue layers.
  int active_notes() const;
  bool has_cue_layer() const { return layer_ != nullptr; }

  // The note, control and amplitude sinks reach the cue layer too; the drum sink does not.
  void set_drum_sink(DrumSink sink);
  void set_event_sink(NoteSink sink);
  void set_control_sink(ControlSink sink);
  void set_amplitude_sink(AmplitudeSink sink);

  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<EnhancedRenderer> layer_;
  bool primary_ = false;
  Stats discarded_;                     // counters of the cue layers destroyed so far
  std::vector<EnhancedFrame> scratch_;  // the cue layer's lookahead, kept for its storage
};

}  // namespace tamrok::app
