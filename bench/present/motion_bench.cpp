// Motion measurement runs on every presented frame while the picture log is asked for, so one
// frame of it must stay well under a millisecond; the history's step and sample run on every
// game step and every presented frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "present/motion_history.h"
#include "present/picture_motion.h"

namespace {

using tamrok::app::Point2;

constexpr int kW = 1120;  // a 1120x720 game rectangle read back from the window
constexpr int kH = 720;

std::vector<std::uint32_t> textured(int shift) {
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint32_t h = static_cast<std::uint32_t>(x - shift) * 0x9E3779B1u ^
                        static_cast<std::uint32_t>(y) * 0x85EBCA77u;
      h ^= h >> 15;
      h *= 0x2C1B3C6Du;
      picture[static_cast<std::size_t>(y) * kW + x] = (h ^ h >> 12) & 0xFFFFFF;
    }
  }
  return picture;
}

// One search: a 48x48 patch over the 17x17 window of displacements.
void BM_MatchPixels(benchmark::State& state) {
  const std::vector<std::uint32_t> before = textured(0);
  const std::vector<std::uint32_t> after = textured(3);
  const tamrok::app::PixelPatch patch = tamrok::app::pixel_patch(before, kW, kH, 500, 300, 48, 48);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::app::match_pixels(patch, after, kW, kH, 2, 0, 8));
  }
}
BENCHMARK(BM_MatchPixels)->Unit(benchmark::kMicrosecond);

// One frame of measurement: the ground search, a new ground patch and the party's search at
// scale 5, on pictures that pan three pixels a frame.
void BM_MeasureOneFrame(benchmark::State& state) {
  const std::vector<std::uint32_t> frames[2] = {textured(0), textured(3)};
  std::vector<std::uint32_t> sprite(256, 0xFF000000);
  tamrok::app::PictureMotion motion;
  int i = 0;
  for (auto _ : state) {
    const int f = i++ & 1;
    benchmark::DoNotOptimize(motion.measure(frames[f], kW, kH, 250, 395, {f != 0 ? 3.0f : -3.0f, 0},
                                            0xD520, {560.0f + 3.0f * static_cast<float>(f), 395}, 5,
                                            sprite));
  }
}
BENCHMARK(BM_MeasureOneFrame)->Unit(benchmark::kMicrosecond);

void BM_PictureHash(benchmark::State& state) {
  const std::vector<std::uint32_t> picture = textured(0);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::app::picture_hash(picture));
}
BENCHMARK(BM_PictureHash)->Unit(benchmark::kMicrosecond);

// A game step's completion and one presented frame's sample during a glide, with a field's
// worth of sprites.
void BM_MotionStepAndSample(benchmark::State& state) {
  tamrok::app::MotionHistory history;
  tamrok::app::MotionState step;
  step.native = true;
  step.eligible = true;
  step.scale = 2;
  step.step = {2, 0};
  for (std::uint32_t s = 0; s < 20; ++s) step.sprites[0xD5AE + 16 * s] = {40.0f + s, 50};
  step.sprites[tamrok::app::kPartyLeaderSprite] = {112, 79};
  int i = 0;
  for (auto _ : state) {
    ++step.frame;
    step.offset[0] += (i++ % 9) < 8 ? 2.0f : 0.0f;
    history.complete(step);
    benchmark::DoNotOptimize(history.sample(0.5, true));
  }
}
BENCHMARK(BM_MotionStepAndSample)->Unit(benchmark::kMicrosecond);

}  // namespace
