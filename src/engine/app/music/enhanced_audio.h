#pragma once

// The enhanced-audio thread: the shell submits every game frame it wants heard as an
// EnhancedFrame, and one worker thread turns them into finished 16-bit stereo blocks at
// 24,000 Hz for the audio output. The renderer on that thread needs eight frames of lookahead
// before it can render a frame's music, so the music is delayed by the frame's `delay_frames`
// (0-8) while the frame's sound effects are added at once. The thread also shortens
// fast-forwarded blocks, applies the master gain and delivers each block to the output sink, or
// to a ring from which the shell takes them itself.
//
// Threads: the main thread submits, takes, replaces the sinks, reads the statistics and
// finishes; the enhanced-audio thread owns the renderer and calls the sinks. Frames and blocks
// cross through lock-free single-producer single-consumer rings (32 and 128 slots), so
// `submit` and `take` never wait. A sink's setter and the thread's calls of that sink share a
// mutex nothing else takes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/music/enhanced_frame.h"

namespace tamrok::app {

// What renders the enhanced music of a frame on the enhanced-audio thread.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  // The soundfont and its synthesizers could be loaded.
  virtual bool available() const = 0;
  // Renders `frame`'s music and leaves the finished block in its `samples`; `following` are the
  // frames submitted after it (normally eight).
  virtual void mix(EnhancedFrame& frame, std::span<const EnhancedFrame> following) = 0;
};

// Makes the renderer for a soundfont path on the enhanced-audio thread; null: none (the
// handheld's own blocks are played, undelayed).
using RendererFactory = std::function<std::unique_ptr<FrameRenderer>(const std::string&)>;

// The program's renderer factory: the soundfont renderer (EnhancedRenderer), which reports
// itself unavailable without FluidSynth or the soundfont.
RendererFactory default_renderer_factory();

class EnhancedAudio {
 public:
  // One delivered block of a submitted frame.
  struct PlaybackEvent {
    std::uint64_t frame_index = 0;  // of the delivered packet's frame
    std::uint64_t mixed_index = 0;  // of the frame whose music was mixed into it
    std::uint64_t frames = 0;       // stereo frames before effects and fast-forward
    bool mixed = false;
  };
  struct Playback {
    std::uint64_t processed = 0;  // frames the thread has finished
    std::uint64_t played = 0;     // delayed blocks delivered
    std::uint64_t pending = 0;    // delayed blocks waiting after the last frame
  };
  struct Cost {
    std::uint64_t mixes = 0;
    std::uint64_t total_ns = 0;
    std::uint64_t max_ns = 0;
  };
  using OutputSink = std::function<void(std::vector<std::int16_t>)>;
  using PlaybackSink = std::function<void(const PlaybackEvent&)>;

  // Starts the thread, which makes the renderer for `soundfont` through `factory`. Nothing else
  // is loaded on the calling thread.
  explicit EnhancedAudio(const std::string& soundfont,
                         RendererFactory factory = default_renderer_factory());
  // Stops the thread at once: what is still queued is freed unheard.
  ~EnhancedAudio();
  EnhancedAudio(const EnhancedAudio&) = delete;
  EnhancedAudio& operator=(const EnhancedAudio&) = delete;

  // Queues a frame; false (counted in `dropped`) when 31 frames already wait.
  bool submit(EnhancedFrame frame);
  // Frames `submit` would still take now; never waits.
  std::size_t free_slots() const;
  // Every finished block waiting, concatenated in order; used while no output sink is set.
  std::vector<std::int16_t> take();
  void set_output_sink(OutputSink sink);
  void set_playback_sink(PlaybackSink sink);

  bool initialized() const;
  bool available() const;
  void wait_initialized() const;
  // Waits until the thread has finished `count` frames.
  void wait_processed(std::uint64_t count) const;
  Playback playback() const;
  // Renders and delivers everything submitted, then ends the thread.
  void finish();

  double cost_ms() const;  // the last mix
  Cost cost() const;
  std::uint64_t dropped() const;  // frames refused by `submit` and blocks refused by the ring

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamrok::app
