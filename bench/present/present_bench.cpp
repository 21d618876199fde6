#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <vector>

#include "present/frame_drawing.h"
#include "present/game_rect.h"
#include "present/lcd_looks.h"
#include "present/presentation_snapshot.h"
#include "present/ui_draw_cache.h"
#include "present/upload.h"

namespace {

constexpr int kW = 224;
constexpr int kH = 144;

std::vector<std::uint32_t> picture(std::uint32_t seed) {
  std::vector<std::uint32_t> p(kW * kH);
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<std::uint32_t>(i * 2654435761u + seed) & 0xF0F0F0;
  return p;
}

// Upload into a streaming texture of SDL's software renderer: `changed` pixels differ per frame.
void BM_UploadPixels(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateSurface(kW, kH, SDL_PIXELFORMAT_XRGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  std::vector<std::uint32_t> frame = picture(1);
  std::vector<std::uint32_t> previous;
  const int changed = static_cast<int>(state.range(0));
  std::uint32_t tick = 0;
  for (auto _ : state) {
    ++tick;
    for (int i = 0; i < changed; ++i) frame[(i * 97 + tick * 13) % frame.size()] ^= 0x101010;
    benchmark::DoNotOptimize(tamrok::upload_pixels(texture, frame, kW, kH, previous));
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroySurface(surface);
}
BENCHMARK(BM_UploadPixels)->Arg(0)->Arg(1)->Arg(64)->Arg(kW* kH)->Unit(benchmark::kMicrosecond);

// The battle-entry snapshot's refresh on a field frame: the weights every frame, the pictures
// (arg 1) after each new description.
void BM_SnapshotRefresh(benchmark::State& state) {
  tamrok::FrameDescription frame;
  frame.frame_picture = picture(7);
  frame.game_picture = picture(8);
  frame.second_picture = picture(9);
  tamrok::PresentationSnapshot snapshot = tamrok::take_snapshot(frame, {});
  const bool pictures = state.range(0) != 0;
  for (auto _ : state) {
    if (pictures) tamrok::keep_pictures(snapshot.pictures, frame);
    snapshot.moment = tamrok::take_moment(frame, {});
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_SnapshotRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The zoomed vignette's border colour of a mixed border during the crystal-door vignette.
void BM_VignetteBorderColour(benchmark::State& state) {
  const std::vector<std::uint32_t> frame = picture(11);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::border_colour(frame, true));
}
BENCHMARK(BM_VignetteBorderColour)->Unit(benchmark::kMicrosecond);

void BM_ChangedRectUnchanged(benchmark::State& state) {
  const std::vector<std::uint32_t> frame = picture(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::changed_rect(frame, kW, kH, frame, false));
  }
}
BENCHMARK(BM_ChangedRectUnchanged)->Unit(benchmark::kMicrosecond);

void BM_LcdLookOnCpu(benchmark::State& state) {
  const std::vector<std::uint32_t> frame = picture(5);
  std::vector<std::uint32_t> lcd;
  std::vector<std::uint32_t> history;
  for (auto _ : state) {
    lcd = frame;
    tamrok::fstn_color(lcd, 0.8f);
    tamrok::fstn_persist(history, lcd);
    benchmark::DoNotOptimize(history.data());
  }
}
BENCHMARK(BM_LcdLookOnCpu)->Unit(benchmark::kMicrosecond);

void BM_IpsMasks(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::ips_mask(1680, kW, true, 1).data());
    benchmark::DoNotOptimize(tamrok::ips_mask(1080, kH, false, 1).data());
  }
}
BENCHMARK(BM_IpsMasks)->Unit(benchmark::kMicrosecond);

// The host frame's per-frame check of the high-resolution menu layers when nothing changed: the
// full comparison of fill and text records and the picture (what a redraw costs is saved).
void BM_UiDrawCacheUnchanged(benchmark::State& state) {
  tamrok::UiDrawCache cache;
  cache.fresh = false;
  tamrok::emu::UiFill fill;
  tamrok::emu::UiText text;
  const std::vector<std::uint32_t> frame = picture(7);
  const tamrok::UiDrawRect rect{0, 0, 1120, 720};
  cache.update(rect, &fill, &text, frame, 1.0f, {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache.update(rect, &fill, &text, frame, 1.0f, {}));
  }
}
BENCHMARK(BM_UiDrawCacheUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
