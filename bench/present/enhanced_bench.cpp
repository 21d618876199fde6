// The Enhanced level's CPU work and one whole Enhanced host frame on the GPU renderer:
//   build_influence_stamp for an animated beam of radius 32 (16 phases);
//   fast_forward_pixels over a 1920x1080 frame (the software fallback of the look), on one
//   thread and on all;
//   upload, passes and final draw of the compositor into a 1280x720 window, presented
//   (compare with the 13.25 ms game step; skipped without a GPU renderer), and the same frame
//   waited for without presenting; the same frame drawn plainly for the device's own cost of a
//   presented frame, and one plain full-screen draw waited for without presenting (the device's
//   floor for any full-screen pass).
// Run with TAMROK_GPU_PASS_TIMING=1 to have each compositor pass's GPU time logged.

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "present/enhanced/enhanced_graphics.h"
#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/gpu_shader.h"
#include "present/enhanced/influence_stamp.h"
#include "sdl_ext/render_states.h"

namespace tamrok {
namespace {

void BM_InfluenceStampAnimatedBeam(benchmark::State& state) {
  const StampKey key = {4, 32, 0, 0, 2, 0};
  for (auto _ : state) {
    StampImage s = build_influence_stamp(key);
    benchmark::DoNotOptimize(s.pixels.data());
  }
}
BENCHMARK(BM_InfluenceStampAnimatedBeam)->Unit(benchmark::kMicrosecond);

void BM_FastForwardPixels1080p(benchmark::State& state) {
  constexpr int kW = 1920;
  constexpr int kH = 1080;
  std::vector<std::uint32_t> frame(kW * kH);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<std::uint32_t>(i * 2654435761u);
  const std::vector<std::uint32_t> previous = frame;
  const std::vector<std::uint32_t> codes(224 * 144, 0);
  const SDL_FRect game{120, 0, 1680, 1080};
  std::vector<std::uint32_t> pixels;
  float t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pixels = frame;
    state.ResumeTiming();
    fast_forward_pixels(pixels, previous, kW, kH, game, codes, 1.0f, 1.0f, t,
                        static_cast<int>(state.range(0)));
    t += 0.01325f;
    benchmark::DoNotOptimize(pixels.data());
  }
}
// Argument: the most threads (0: one per usable processor).
BENCHMARK(BM_FastForwardPixels1080p)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

enum class HostFrame { kEnhanced, kEnhancedWaited, kPlain, kFullScreenPass };

void enhanced_host_frame(benchmark::State& state, HostFrame kind) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("tamrok enhanced bench", 1280, 720, 0);
  SDL_Renderer* renderer = window != nullptr ? create_spirv_gpu_renderer(window) : nullptr;
  {
    EnhancedGraphics graphics;
    if (renderer == nullptr || !graphics.init(renderer)) {
      state.SkipWithError("no GPU renderer with the Enhanced passes here");
    } else {
      std::vector<std::uint32_t> picture(kScenePixels);
      std::vector<std::uint32_t> codes(kScenePixels, 0);
      SDL_Texture* ordinary = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, 224, 144);
      EnhancedParameters p;
      p.bloom = 1;
      p.warm_grade = 0.5f;
      p.light_strength = 1.5f;
      p.water_strength = 1;
      p.water_map.assign(kScenePixels, 0);
      for (std::size_t i = kScenePixels / 2; i < kScenePixels; ++i) p.water_map[i] = 0x2412u;
      for (int i = 0; i < 12; ++i) {
        PointLight l;
        l.x = 20.0f + 16 * i;
        l.y = 40;
        l.radius = 24;
        l.r = 1;
        l.g = 0.7f;
        l.b = 0.3f;
        l.intensity = 0.8f;
        l.kind = i % 4;
        p.lights.push_back(l);
      }
      std::uint64_t frame = 0;
      const SDL_FRect rect{0, 0, 1280, 720};
      SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                              SDL_TEXTUREACCESS_TARGET, 1280, 720);
      const SDL_Rect one_pixel{0, 0, 1, 1};
      for (auto _ : state) {
        // A moving picture: every frame changes, so every pass runs.
        for (std::size_t i = 0; i < picture.size(); ++i) {
          picture[i] = static_cast<std::uint32_t>((i + frame * 3) * 2654435761u) & 0xFFFFFFu;
        }
        p.frame = frame++;
        SDL_UpdateTexture(ordinary, nullptr, picture.data(), 224 * 4);
        if (kind == HostFrame::kEnhanced || kind == HostFrame::kEnhancedWaited) {
          graphics.upload(picture, picture, codes, p);
          SDL_Texture* scene = graphics.render(false);
          if (scene != nullptr) graphics.present(scene, ordinary, rect, false);
          if (kind == HostFrame::kEnhancedWaited) {
            SDL_DestroySurface(SDL_RenderReadPixels(renderer, &one_pixel));
            continue;
          }
        } else if (kind == HostFrame::kFullScreenPass) {
          // Reading one pixel back submits the draw and waits for it.
          SDL_SetRenderTarget(renderer, target);
          SDL_RenderTexture(renderer, ordinary, nullptr, &rect);
          SDL_DestroySurface(SDL_RenderReadPixels(renderer, &one_pixel));
          SDL_SetRenderTarget(renderer, nullptr);
          continue;
        } else {
          SDL_RenderTexture(renderer, ordinary, nullptr, &rect);
        }
        SDL_RenderPresent(renderer);
      }
      SDL_DestroyTexture(target);
      SDL_DestroyTexture(ordinary);
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}
void BM_EnhancedHostFrame720p(benchmark::State& state) {
  enhanced_host_frame(state, HostFrame::kEnhanced);
}
BENCHMARK(BM_EnhancedHostFrame720p)->Unit(benchmark::kMillisecond)->Iterations(120);

// The same frame's drawing waited for without presenting it: the passes' own cost, apart from
// the window system's.
void BM_EnhancedFrameWaited720p(benchmark::State& state) {
  enhanced_host_frame(state, HostFrame::kEnhancedWaited);
}
BENCHMARK(BM_EnhancedFrameWaited720p)->Unit(benchmark::kMillisecond)->Iterations(120);

// The same frame drawn as the plain WSC picture: the renderer's own cost on this device.
void BM_PlainHostFrame720p(benchmark::State& state) {
  enhanced_host_frame(state, HostFrame::kPlain);
}
BENCHMARK(BM_PlainHostFrame720p)->Unit(benchmark::kMillisecond)->Iterations(120);

// One plain 1280x720 draw into a target, waited for: what the device costs for a full-screen
// pass before any shader of ours runs.
void BM_FullScreenPass720p(benchmark::State& state) {
  enhanced_host_frame(state, HostFrame::kFullScreenPass);
}
BENCHMARK(BM_FullScreenPass720p)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace tamrok
