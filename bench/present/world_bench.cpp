// The world renderer's ground atlas:
//   palette usage of a whole surface (each frame whose words or tile pixels changed);
//   the CPU side of draw_mips over the whole atlas and of draw_palette_mips over 100 dirty
//   cells (the commands queued, not waited for; the queue is submitted between iterations);
//   the whole-atlas build waited for (one pixel read back): the device's cost, which on Mesa's
//   software Vulkan is the rasteriser's.
//   a whole world frame (`draw`, perspective, 40 figures) unchanged and at a full refresh: the
//   CPU side queued; its preparation time is the renderer's `preparation_ns`;
//   a whole Enhanced world-view frame at 1280x720 as the frame passes run it (the world drawn,
//   the compositor's world instance uploaded and rendered, the picture drawn through the focus
//   pass), waited for: against the game step of 13.25 ms.
// The GPU cases skip themselves without a GPU renderer. Run with TAMROK_GPU_PASS_TIMING=1 to
// have the "atlas-mips" pass's GPU time logged.

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"
#include "present/enhanced/gpu_shader.h"
#include "present/frame_description.h"
#include "present/world/mode7_atlas.h"
#include "present/world/mode7_renderer.h"
#include "present/world/world_frame_passes.h"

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
  SDL_Renderer* renderer = window != nullptr ? create_spirv_gpu_renderer(window) : nullptr;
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

// One world frame at 1280x720 with 40 figures in view: nothing changed, or everything (a new
// generation every iteration, so words, water, tiles and palettes go up and the atlas is rebuilt).
// Map 88's varied ground, dry, with 40 grey figures of 16 × 24 standing in four rows.
game::Mode7World forty_figures_world() {
  game::Mode7World m;
  m.map = 88;
  m.surface = varied_surface();
  m.surface.water.assign(256 * 1024, 0);
  m.surface.words_revision = m.surface.generation = 1;
  m.surface.indices_revision = m.surface.palettes_revision = 1;
  m.surface.stamps.fill(1);
  const auto pixels = std::make_shared<const std::vector<std::uint32_t>>(16 * 24, 0xFF808080u);
  for (int i = 0; i < 40; ++i) {
    game::Mode7Sprite f;
    f.key = static_cast<std::uint64_t>(i + 1);
    f.x = 60.0f + static_cast<float>(i % 10) * 11;
    f.y = 40.0f + static_cast<float>(i / 10) * 20;
    f.width = 16;
    f.height = 24;
    f.anchor_row = 23;
    f.pixels = pixels;
    m.sprites.push_back(f);
  }
  return m;
}

void world_frame(benchmark::State& state, bool full) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("tamrok world bench", 224, 144, 0);
  SDL_Renderer* renderer = window != nullptr ? create_spirv_gpu_renderer(window) : nullptr;
  {
    Mode7Renderer world;
    if (renderer == nullptr || !world.init(renderer) || !world.resize(1280, 720)) {
      state.SkipWithError("no GPU renderer with the world passes here");
    } else {
      game::Mode7World m = forty_figures_world();
      m.surface.water[5] = 0x1C0000;
      game::Mode7Camera camera;
      camera.pitch = 30;
      const std::vector<std::uint32_t> ui(224 * 144, 0);
      world.draw(m, camera, false, ui, true, true, 1, 0.5f, 1);  // the first frame is whole
      world.timing = true;
      for (auto _ : state) {
        if (full) ++m.surface.generation;
        if (!world.draw(m, camera, false, ui, true, true, 1, 0.5f, 1)) {
          state.SkipWithError(SDL_GetError());
          break;
        }
        state.PauseTiming();
        SDL_FlushRenderer(renderer);
        state.ResumeTiming();
      }
      state.counters["preparation_us"] =
          benchmark::Counter(static_cast<double>(world.preparation_ns) / 1000.0 /
                             static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
    }
    world.shutdown();
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK_CAPTURE(world_frame, UnchangedCpu, false)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(world_frame, FullRefreshCpu, true)->Unit(benchmark::kMicrosecond)->Iterations(20);

void world_view_frame(benchmark::State& state) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("tamrok world bench", 1280, 720, 0);
  SDL_Renderer* renderer = window != nullptr ? create_spirv_gpu_renderer(window) : nullptr;
  {
    EnhancedPresentation enhanced(EnhancedLinks{});
    WorldPresentation p(enhanced, nullptr, [] { return nullptr; });
    game::Mode7World m = forty_figures_world();
    game::Mode7Camera camera;
    camera.pitch = 30;
    camera.blend = 1;
    p.set_view([&] {
      WorldFrameView v;
      v.world = &m;
      v.camera = camera;
      return v;
    });
    FrameDescription frame;
    frame.world_amount = frame.world_weight = 1;
    frame.game_picture.assign(224 * 144, 0xFF404040u);
    frame.ui_mask.assign(224 * 144, 0);
    p.upload_inputs.rect_width = 1120;
    p.upload_inputs.rect_height = 720;
    const SDL_FRect rect = {80, 0, 1120, 720};
    const SDL_Rect one_pixel{0, 0, 1, 1};
    FramePasses& passes = p.passes();
    if (renderer == nullptr || !passes.init_world(renderer, {1120, 720}) ||
        !passes.init_scene(renderer) || !p.compositors().draw_world(frame, {1120, 720})) {
      state.SkipWithError("no GPU renderer with the world passes here");
    } else {
      for (auto _ : state) {
        const bool ok = p.compositors().draw_world(frame, {1120, 720}) &&
                        passes.render_world(renderer, rect, 1);
        if (!ok) {
          state.SkipWithError(SDL_GetError());
          break;
        }
        SDL_DestroySurface(SDL_RenderReadPixels(renderer, &one_pixel));
      }
    }
    passes.release(false);
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(world_view_frame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
}  // namespace tamrok
