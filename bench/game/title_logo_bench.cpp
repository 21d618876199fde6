// The title logo's build and the world cards' one-time decode.

#include <benchmark/benchmark.h>

#include <vector>

#include "game/ui/compositor/title_logo.h"
#include "game/ui/compositor/world_card_lettering.h"

namespace {

// A title with a coloured shape, grey lettering across the band and light corner pixels.
std::vector<std::uint32_t> title_picture() {
  std::vector<std::uint32_t> picture(224 * 144, 0);
  auto block = [&](int c0, int r0, int c1, int r1, std::uint32_t colour) {
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) picture[static_cast<std::size_t>(r * 224 + c + 24)] = colour;
    }
  };
  block(20, 10, 150, 58, 0x803010);
  block(22, 12, 148, 56, 0xF08020);
  block(40, 64, 120, 72, 0xA8A8A8);
  block(155, 82, 170, 90, 0xE0E0E0);
  return picture;
}

void TitleLogoBuild(benchmark::State& state) {
  const std::vector<std::uint32_t> picture = title_picture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::game::TitleLogo::build(picture));
  }
}
BENCHMARK(TitleLogoBuild)->Name("TitleLogo::build")->Unit(benchmark::kMillisecond);

// Once per process: the first request decodes all 32 parts.
void WorldCardDecode(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamrok::game::WorldCardLettering::part(1, false, 0));
  }
}
BENCHMARK(WorldCardDecode)->Name("WorldCard::decode_all_parts")->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
