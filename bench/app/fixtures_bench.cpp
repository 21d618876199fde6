// What the screenshot and soak fixtures add to each view besides drawing it: encoding a shot as
// PNG (the handheld's size and 6x it), writing a soak row (its picture digest always, the memory
// digests every 300 movie frames) and building a state dump with its picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fixtures/shot_soak.h"
#include "app/fixtures/shot_state.h"
#include "core/png.h"
#include "emu/wsc/wsc.h"

namespace {

// A picture with the variety of a game screen: tiles of a few colours, not noise.
std::vector<std::uint32_t> picture(int width, int height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int tile = (x / 8 + y / 8 * 3) % 7;
      out[static_cast<std::size_t>(y) * width + x] =
          0x203040u * static_cast<std::uint32_t>(tile) + ((x ^ y) & 1 ? 0x080808 : 0);
    }
  }
  return out;
}

void BM_ShotPng(benchmark::State& state) {
  tamrok::RgbaImage image;
  image.width = static_cast<std::int32_t>(224 * state.range(0));
  image.height = static_cast<std::int32_t>(144 * state.range(0));
  image.pixels = picture(image.width, image.height);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::encode_rgb_png(image));
}
BENCHMARK(BM_ShotPng)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_SoakRow(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "tamrok_bench_soak.csv").string();
  tamrok::emu::Wsc machine(std::vector<std::uint8_t>(0x10000, 0xFF), 0x8000);
  const std::vector<std::uint32_t> shot = picture(224 * 3, 144 * 3);
  const bool digests = state.range(0) != 0;
  {
    tamrok::app::ShotSoak soak;
    soak.open(path);
    std::uint64_t view = 0;
    for (auto _ : state) soak.frame(view++, digests ? 300 : 301, machine, {}, shot, false);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SoakRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StateDump(benchmark::State& state) {
  tamrok::emu::Wsc machine(std::vector<std::uint8_t>(0x10000, 0xFF), 0x8000);
  const std::vector<std::uint32_t> shot = picture(224, 144);
  for (auto _ : state) benchmark::DoNotOptimize(tamrok::app::shot_state(machine, shot));
}
BENCHMARK(BM_StateDump)->Unit(benchmark::kMicrosecond);

}  // namespace
