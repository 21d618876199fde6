// The title logo and world-card overlays' per-frame costs.

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "app/overlays/title_logo_overlay.h"
#include "app/overlays/world_card_overlay.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/compositor/world_card_lettering.h"

namespace {

using tamrok::app::TitleLogoOverlay;
using tamrok::app::WorldCardOverlay;

// Times the logo overlay's observe, texture upload and draw separately, then the world card's
// draw, on a software renderer. The logo benchmarks start from a shared fixture that has already
// observed a synthetic picture, a filled rectangle on black, and drawn it once. The card benchmark
// instead builds its lettering by emitting scene events into the session before its loop. Both
// draw loops flush the renderer with the clock paused, so queued work neither counts nor piles up.
std::vector<std::uint32_t> title_picture() {
  std::vector<std::uint32_t> picture(224 * 144, 0);
  for (int r = 10; r < 60; ++r) {
    for (int c = 40; c < 180; ++c) picture[static_cast<std::size_t>(r * 224 + c)] = 0xF08020;
  }
  return picture;
}

// A software renderer on a surface: no window, no GPU.
struct Canvas {
  // Members initialise in declaration order, so the surface must stay above the renderer, whose
  // initialiser reads it. If the surface fails, both stay null.
  SDL_Surface* surface = SDL_CreateSurface(1280, 800, SDL_PIXELFORMAT_XRGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  // The renderer draws into the surface, so it is destroyed first.
  ~Canvas() {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_DestroySurface(surface);
  }
};

// A logo built and wholly uploaded, the title showing steadily.
struct ShownLogo {
  // Declared before the overlay and so destroyed after it, because destroying an SDL renderer also
  // frees its textures.
  Canvas canvas;
  TitleLogoOverlay overlay;
  std::vector<std::uint32_t> picture = title_picture();
  std::uint64_t now = 0;
  ShownLogo() {
    overlay.observe(true, picture, now, true);
    overlay.draw(canvas.renderer, {0, 0, 1280, 800}, 1.0f);
  }
};

void TitleLogoObserve(benchmark::State& state) {
  ShownLogo shown;
  for (auto _ : state) {
    // The clock moves on every pass, so observe is never given the same time twice.
    shown.now += 16'666'667;
    shown.overlay.observe(true, shown.picture, shown.now, false);
  }
}
BENCHMARK(TitleLogoObserve)->Name("TitleLogoOverlay::observe")->Unit(benchmark::kMicrosecond);

void TitleLogoUploadBand(benchmark::State& state) {
  ShownLogo shown;
  SDL_Texture* texture = shown.overlay.texture();
  const std::vector<std::uint32_t>& pixels = shown.overlay.logo().pixels;
  int band = 0;
  for (auto _ : state) {
    // Each pass uploads one band of 96 rows, cycling through eight, or 768 rows. Band 2 starts at
    // row 192, which is pixel 270,336 of the source; the pitch is in bytes, 1408 * 4 = 5,632.
    const SDL_Rect rows{0, band * 96, 1408, 96};
    benchmark::DoNotOptimize(
        SDL_UpdateTexture(texture, &rows, pixels.data() + static_cast<std::size_t>(band) * 96 * 1408, 1408 * 4));
    band = (band + 1) % 8;
  }
}
BENCHMARK(TitleLogoUploadBand)->Name("TitleLogoOverlay::upload_band")->Unit(benchmark::kMicrosecond);

void TitleLogoDraw(benchmark::State& state) {
  ShownLogo shown;
  for (auto _ : state) {
    shown.overlay.draw(shown.canvas.renderer, {0, 0, 1280, 800}, 1.0f);
    state.PauseTiming();
    SDL_FlushRenderer(shown.canvas.renderer);  // the rasterising is the renderer's, not ours
    state.ResumeTiming();
  }
}
BENCHMARK(TitleLogoDraw)->Name("TitleLogoOverlay::draw")->Unit(benchmark::kMicrosecond);

void WorldCardDraw(benchmark::State& state) {
  Canvas canvas;
  tamrok::emu::Wsc wsc(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  tamrok::game::Session& session = tamrok::game::Session::of(wsc);
  session.text_table.translated = 1;
  tamrok::game::WorldCardLettering lettering;
  // Attached ahead of the emits below, so that the lettering is in place when the events are sent.
  lettering.attach(wsc);
  tamrok::game::Machine m = tamrok::game::Machine::of(wsc);
  session.registry.emit(tamrok::game::hooks::Event::intro_scene, m, {11, 3, 0});
  session.registry.emit(tamrok::game::hooks::Event::intro_scene, m, {10, 15, 0});
  // The last argument climbs by 4 with each index, from 40 at 0 to 164 at 31.
  for (int i = 0; i < 32; ++i) {
    session.registry.emit(tamrok::game::hooks::Event::intro_scene, m, {13, i, 40 + 4 * i});
  }
  WorldCardOverlay overlay;
  // Waiting here keeps the decoding out of the timed draws.
  overlay.wait_for_decode();
  for (auto _ : state) {
    overlay.draw(canvas.renderer, lettering, wsc, {0, 0, 1280, 800}, {0.0f, 0.5f, 0.5f});
    state.PauseTiming();
    SDL_FlushRenderer(canvas.renderer);
    state.ResumeTiming();
  }
}
BENCHMARK(WorldCardDraw)->Name("WorldCardOverlay::draw")->Unit(benchmark::kMicrosecond);

}  // namespace
