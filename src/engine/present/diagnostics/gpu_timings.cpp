/*
 * Moves finished timings from the renderer into a map ordered by identifier, from which consumers
 * remove their own. Polling and taking are separate, so one consumer's poll cannot lose another's
 * result.
 */
#include "present/diagnostics/gpu_timings.h"

#include "sdl_ext/gpu_diagnostics.h"

namespace tamrok {
namespace {

bool renderer_poll(SDL_Renderer* renderer, std::uint64_t* id, double* ms) {
  return TamrokRendererTimingPoll(renderer, id, ms);
}

}  // namespace

GpuTimings::GpuTimings(PollFunction poll) : poll_(poll != nullptr ? poll : renderer_poll) {}

bool GpuTimings::start_frame(SDL_Renderer* renderer, std::uint64_t present_id) {
  // Clearing bit 63 keeps a frame's identifier out of the pass range, on which take_frame's split
  // relies.
  return TamrokRendererTimingStart(renderer, present_id & ~kPassBit);
}

void GpuTimings::drain(SDL_Renderer* renderer) {
  std::uint64_t id = 0;
  double ms = 0;
  // The driver holds at most 16 timings, so this ends.
  while (poll_(renderer, &id, &ms)) results_[id] = Result{ms, frames_};
}

void GpuTimings::poll_frame(SDL_Renderer* renderer) {
  ++frames_;
  drain(renderer);
  // The count rises before collecting, so new results have age 0. One collected at count 5
  // survives through 21 and goes at 22.
  std::erase_if(results_,
                [this](const auto& entry) { return frames_ - entry.second.frame > kKeepFrames; });
}

std::optional<double> GpuTimings::take(std::uint64_t id) {
  const auto it = results_.find(id);
  if (it == results_.end()) return std::nullopt;
  const double ms = it->second.ms;
  results_.erase(it);
  return ms;
}

std::optional<GpuTimings::FrameResult> GpuTimings::take_frame() {
  // Frame identifiers sort below every pass identifier (bit 63).
  const auto end = results_.lower_bound(kPassBit);
  if (end == results_.begin()) return std::nullopt;
  const auto newest = std::prev(end);
  const FrameResult result{newest->first, newest->second.ms};
  // Only the frame range is erased; pass results remain for their timers.
  results_.erase(results_.begin(), end);
  return result;
}

GpuTimings& gpu_timings() {
  static GpuTimings instance;
  return instance;
}

}  // namespace tamrok
