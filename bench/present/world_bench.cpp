// The world renderer's ground atlas:
//   palette usage of a whole surface (each frame whose words or tile pixels changed);
//   the CPU side of draw_mips over the whole atlas and of draw_palette_mips over 100 dirty
//   cells (the commands queued, not waited for; the queue is submitted between iterations);
//   the whole-atlas build waited for (one pixel read back): the device's cost, which on Mesa's
//   software Vulkan is the rasteriser's.
// The GPU cases skip themselves without a GPU renderer. Run with TAMROK_GPU_PASS_TIMING=1 to
// have the "atlas-mips" pass's GPU time logged.

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "game/scene/world/mode7_world.h"
#include "present/world/mode7_atlas.h"
#include "present/world/mode7_renderer.h"

namespace tamrok {
namespace {

game::Mode7Surface varied_surface() {
  game::Mode7Surface s;
  s.words.resize(160 * 160);
  s.indices.resize(8192);
  for (std::size_t i = 0; i < s.words.size(); ++i) {
    const std::uint32_t word = static_cast<std::uint32_t>(i * 2654435761u) >> 16;
    s.words[i] = (word & 255) << 16 | (word >> 8) << 8;
  }
  for (std::size_t i = 0; i < s.indices.size(); ++i) {
    s.indices[i] = static_cast<std::uint32_t>(i * 40503u + 17);
  }
  return s;
}

void BM_PaletteUsage(benchmark::State& state) {
  const game::Mode7Surface s = varied_surface();
  for (auto _ : state) {
    std::vector<PaletteUsage> usage = palette_usage_of(s.words, s.indices);
    benchmark::DoNotOptimize(usage.data());
  }
}
BENCHMARK(BM_PaletteUsage)->Unit(benchmark::kMicrosecond);

enum class AtlasWork { kWholeQueued, kPaletteCellsQueued, kWholeWaited };

void atlas(benchmark::State& state, AtlasWork work) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("tamrok world bench", 224, 144, 0);
  const SDL_PropertiesID props = SDL_CreateProperties();
  SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
  SDL_SetStringProperty(props, SDL_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
  SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN, true);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRendererWithProperties(props) : nullptr;
  SDL_DestroyProperties(props);
  {
    Mode7Renderer world;
    if (renderer == nullptr || !world.init(renderer) || !world.warmup()) {
      state.SkipWithError("no GPU renderer with the world passes here");
    } else {
      // 100 dirty cells: ten runs of ten cells in separate rows, palette 3 colour 5 only.
      game::Mode7Surface s = varied_surface();
      for (std::uint32_t& w : s.words) w &= ~0x1E00u;  // every tile word in palette 0
      for (int run = 0; run < 10; ++run) {
        for (int column = 0; column < 20; ++column) {
          s.words[static_cast<std::size_t>((16 * run + 8) * 160 + 40 + column)] |= 3u << 9;
        }
      }
      world.cache_palette_usage(s);
      std::array<std::uint16_t, 16> masks{};
      masks[3] = 0xFFFF;
      const SDL_Rect one_pixel{0, 0, 1, 1};
      for (auto _ : state) {
        bool ok = false;
        if (work == AtlasWork::kPaletteCellsQueued) {
          ok = world.draw_palette_mips(masks);
        } else {
          ok = world.draw_mips(std::nullopt);
        }
        if (!ok) state.SkipWithError(SDL_GetError());
        if (work == AtlasWork::kWholeWaited) {
          SDL_DestroySurface(SDL_RenderReadPixels(renderer, &one_pixel));
        } else {
          state.PauseTiming();
          SDL_FlushRenderer(renderer);
          state.ResumeTiming();
        }
      }
    }
    world.shutdown();
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}
// Fixed iteration counts: the submissions between iterations are not timed, and a count chosen
// by the timed part alone would run for minutes on a software rasteriser.
BENCHMARK_CAPTURE(atlas, WholeAtlasCpu, AtlasWork::kWholeQueued)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(atlas, PaletteCells100Cpu, AtlasWork::kPaletteCellsQueued)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(atlas, WholeAtlasWaited, AtlasWork::kWholeWaited)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
}  // namespace tamrok
