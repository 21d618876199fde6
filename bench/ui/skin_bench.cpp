// The options skin's build (run whenever the overlay gets a renderer) and its text measurement
// (run for every row the overlay lays out).

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/button_icons.h"
#include "ui/skin.h"

namespace tamrok::ui {
namespace {

std::vector<std::uint8_t> synthetic_rom() {
  std::vector<std::uint8_t> rom(kSkinRomBytes);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return rom;
}

// The whole build: ROM art, the 4× enlargement, both uploads on a software renderer.
void BM_SkinBuild(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const std::vector<std::uint8_t> rom = synthetic_rom();
  {
    Skin skin;
    for (auto _ : state) {
      if (!skin.build(renderer, rom, {})) state.SkipWithError("the skin did not build");
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroySurface(surface);
}
BENCHMARK(BM_SkinBuild)->Unit(benchmark::kMillisecond);

// The ROM art alone (384² skin pixels) and its enlargement, without a renderer.
void BM_SkinArt(benchmark::State& state) {
  const std::vector<std::uint8_t> rom = synthetic_rom();
  for (auto _ : state) {
    const SkinArt art = skin_art(rom);
    benchmark::DoNotOptimize(enlarge_skin(art.pixels).data());
  }
}
BENCHMARK(BM_SkinArt)->Unit(benchmark::kMillisecond);

// A help line with two button tokens, measured as the overlay does for each row.
void BM_SkinTextWidth(benchmark::State& state) {
  set_button_token_icons([](int token) { return keycap_icon(token == 8 ? "X" : "Z"); });
  for (auto _ : state) {
    benchmark::DoNotOptimize(Skin::text_width("Press {A} to apply, {B} to cancel", 1.5f));
  }
  set_button_token_icons({});
}
BENCHMARK(BM_SkinTextWidth);

}  // namespace
}  // namespace tamrok::ui
