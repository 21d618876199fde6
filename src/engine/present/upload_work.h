#pragma once

// The renderer's upload counters (bytes uploaded into textures, texture updates, upload buffers
// created), read from SDL's GPU renderer; other renderers read zero.

#include <cstdint>

struct SDL_Renderer;

namespace tamrok {

// Bytes and calls the renderer has uploaded so far, and the upload (staging) buffers it created.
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

TamrokRendererUploadWork read_upload_work(SDL_Renderer* renderer);

}  // namespace tamrok
