#pragma once

// A scoped GPU timing of one labelled pass. While TAMROK_GPU_PASS_TIMING is set (read once per
// process) it starts a GPU timing with the next pass identifier; when the scope ends it reads
// back one pixel of the current target, which forces the pass's commands out and waits for them,
// and logs "GPU pass: <name> <ms> ms" when the timing came back. Without the variable it does
// nothing. Each timer forces a read-back that stalls the pipeline: diagnosis only.

#include <cstdint>

struct SDL_Renderer;

namespace tamrok {

class GpuPassTimer {
 public:
  // `name` must outlive the timer (a string literal).
  GpuPassTimer(SDL_Renderer* renderer, const char* name);
  ~GpuPassTimer();
  GpuPassTimer(const GpuPassTimer&) = delete;
  GpuPassTimer& operator=(const GpuPassTimer&) = delete;

  bool started() const { return started_; }
  std::uint64_t id() const { return id_; }

  // Whether TAMROK_GPU_PASS_TIMING was set when the process first asked.
  static bool enabled();

 private:
  SDL_Renderer* renderer_;
  const char* name_;
  std::uint64_t id_ = 0;
  bool started_ = false;
};

}  // namespace tamrok
