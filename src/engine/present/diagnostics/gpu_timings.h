#pragma once

// The one owner of the renderer's GPU timings. The driver reports finished timings strictly in
// identifier order, one at a time, to whoever polls first; so one place polls, and every
// consumer takes its own identifier from what was collected:
// - the frame loop, while the frame-timing log is open, starts one timing per presented frame
//   with the frame's present_id and takes the newest finished frame;
// - GPU pass timers use identifiers with bit 63 set, so they never meet a frame's.
// The frame loop polls once per presented frame; results nobody took for 16 frames are dropped.
// Main thread only.

#include <SDL3/SDL.h>

#include <cstdint>
#include <map>
#include <optional>

namespace tamrok {

class GpuTimings {
 public:
  using PollFunction = bool (*)(SDL_Renderer*, std::uint64_t* id, double* ms);
  static constexpr std::uint64_t kPassBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kKeepFrames = 16;

  struct FrameResult {
    std::uint64_t present_id = 0;
    double ms = 0;
  };

  // `poll` stands in for the renderer's TamrokRendererTimingPoll (tests).
  explicit GpuTimings(PollFunction poll = nullptr);

  // Starts the GPU timing of the frame being presented.
  bool start_frame(SDL_Renderer* renderer, std::uint64_t present_id);
  // Once per presented frame: collects every finished timing and ages the uncollected ones.
  void poll_frame(SDL_Renderer* renderer);
  // Collects every finished timing without ageing (a pass timer that just forced its work out).
  void drain(SDL_Renderer* renderer);
  // The result of one timing, taken away.
  std::optional<double> take(std::uint64_t id);
  // The newest finished frame timing, taken away with every older frame's.
  std::optional<FrameResult> take_frame();

  std::size_t waiting() const { return results_.size(); }

 private:
  struct Result {
    double ms = 0;
    std::uint64_t frame = 0;  // poll_frame count when collected
  };

  PollFunction poll_;
  std::uint64_t frames_ = 0;
  std::map<std::uint64_t, Result> results_;
};

// The process's owner, used by the frame loop and the pass timers.
GpuTimings& gpu_timings();

}  // namespace tamrok
