/*
 * Brackets a scope with a GPU timing: the constructor starts it under a fresh identifier, and the
 * destructor forces completion, collects the result through the shared timings and logs it.
 */
#include "present/diagnostics/gpu_pass_timer.h"

#include <SDL3/SDL.h>

#include <cstdlib>

#include "present/diagnostics/gpu_timings.h"
#include "sdl_ext/gpu_diagnostics.h"

namespace tamrok {
namespace {

std::uint64_t next_pass_id() {
  static std::uint64_t counter = 0;
  return ++counter | GpuTimings::kPassBit;
}

}  // namespace

bool GpuPassTimer::enabled() {
  static const bool on = std::getenv("TAMROK_GPU_PASS_TIMING") != nullptr;
  return on;
}

GpuPassTimer::GpuPassTimer(SDL_Renderer* renderer, const char* name)
    : renderer_(renderer), name_(name) {
  if (!enabled() || renderer_ == nullptr) return;
  id_ = next_pass_id();
  started_ = TamrokRendererTimingStart(renderer_, id_);
}

GpuPassTimer::~GpuPassTimer() {
  if (!started_) return;
  const SDL_Rect pixel{0, 0, 1, 1};
  // Only the wait matters, so the pixels are discarded at once.
  SDL_DestroySurface(SDL_RenderReadPixels(renderer_, &pixel));
  GpuTimings& timings = gpu_timings();
  // This may also collect frame timings, which stay stored for the frame loop to take.
  timings.drain(renderer_);
  if (const auto ms = timings.take(id_)) SDL_Log("GPU pass: %s %.6f ms", name_, *ms);
}

}  // namespace tamrok
