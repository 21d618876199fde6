#pragma once

// The renderer's upload counters and the GPU pass timer as the frame upload calls them. The
// presentation diagnostics fill them in; until then they cost nothing: the counters read zero
// and the timer does not time.

#include <cstdint>

struct SDL_Renderer;

namespace tamrok {

// Bytes and calls the renderer has uploaded so far, and a third count of its upload work.
struct TamrokRendererUploadWork {
  std::uint64_t bytes = 0;
  std::uint64_t calls = 0;
  std::uint64_t work = 0;

  TamrokRendererUploadWork operator-(const TamrokRendererUploadWork& earlier) const {
    return {bytes - earlier.bytes, calls - earlier.calls, work - earlier.work};
  }
  TamrokRendererUploadWork& operator+=(const TamrokRendererUploadWork& more) {
    bytes += more.bytes;
    calls += more.calls;
    work += more.work;
    return *this;
  }
};

inline TamrokRendererUploadWork read_upload_work(SDL_Renderer*) {
  return {};
}

class GpuPassTimer {
 public:
  bool enabled() const { return false; }
  void begin_frame(SDL_Renderer*) {}
};

}  // namespace tamrok
