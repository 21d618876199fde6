#pragma once

// The GPU renderer's upload statistics and GPU timings, and the Vulkan driver's pipeline cache,
// that the patches in sdl_ext/patches add to SDL (sdl_ext/driver holds the C they share with the
// tests). Against an SDL without them this header supplies stand-ins that measure nothing: the
// counters read zero, timings never start and no pipeline cache is attached.

#include <SDL3/SDL.h>

#include "sdl_ext/render_states.h"

#ifndef TAMROK_SDL_GPU_DIAGNOSTICS
#define TAMROK_SDL_GPU_DIAGNOSTICS 0

inline void TamrokRendererUploadWork(SDL_Renderer*, Uint64* bytes, Uint64* uploads,
                                     Uint64* staging_buffers) {
  if (bytes != nullptr) *bytes = 0;
  if (uploads != nullptr) *uploads = 0;
  if (staging_buffers != nullptr) *staging_buffers = 0;
}
inline bool TamrokRendererTimingStart(SDL_Renderer*, Uint64) {
  return false;
}
inline bool TamrokRendererTimingPoll(SDL_Renderer*, Uint64*, double*) {
  return false;
}
inline void TamrokVulkanPipelineCacheSetPath(SDL_GPUDevice*, const char*) {}
inline void TamrokVulkanPipelineCacheSave(SDL_GPUDevice*) {}
#endif
