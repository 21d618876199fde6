// The options overlay is built and rendered every host frame while it is open: an idle menu
// should cost one frame build and one signature, and nothing more.

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "core/config.h"
#include "core/settings.h"
#include "ui/options/overlay.h"

namespace tamrok::ui {
namespace {

std::vector<std::uint8_t> synthetic_rom() {
  std::vector<std::uint8_t> rom(kSkinRomBytes);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return rom;
}

// An open overlay on the Video page's rows over a 1.25× canvas on a software renderer.
struct Bench {
  Bench() {
    settings.register_all(config, false);
    surface = SDL_CreateSurface(500, 280, SDL_PIXELFORMAT_ABGR8888);
    renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ok = renderer != nullptr && overlay.init(renderer, config, settings, {}) &&
         overlay.build_skin(synthetic_rom(), {});
    if (!ok) return;
    overlay.set_open(true);
    overlay.show("Video", 1);
    overlay.frame({}, 1.0f / 60);
  }
  ~Bench() {
    overlay.shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_DestroySurface(surface);
  }
  Config config;
  Settings settings;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Overlay overlay;
  bool ok = false;
};

// Navigation, layout and the GUI's draw data for one frame.
void BM_OptionsFrame(benchmark::State& state) {
  Bench b;
  if (!b.ok) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) b.overlay.frame({}, 1.0f / 60);
}
BENCHMARK(BM_OptionsFrame)->Unit(benchmark::kMicrosecond);

// A render of an unchanged frame: the signature is built and compared, nothing is drawn.
void BM_OptionsRenderUnchanged(benchmark::State& state) {
  Bench b;
  if (!b.ok) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  b.overlay.render(b.renderer, 1.25f, true);
  const std::uint64_t drawn = b.overlay.render_count();
  for (auto _ : state) b.overlay.render(b.renderer, 1.25f, true);
  if (b.overlay.render_count() != drawn) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(BM_OptionsRenderUnchanged)->Unit(benchmark::kMicrosecond);

// A full render on the software renderer, for comparison.
void BM_OptionsRenderDrawn(benchmark::State& state) {
  Bench b;
  if (!b.ok) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) b.overlay.render(b.renderer, 1.25f, false);
}
BENCHMARK(BM_OptionsRenderDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::ui
