// The start-up reads of the scene model's files: every start loads the landmark file (targets:
// under 5 ms for the defaults) and one tag file per tileset (under 1 ms for a full one, 128
// lights and 128 waters; 64 of them run at start).

#include <benchmark/benchmark.h>

#include <string>

#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"

namespace {

namespace game = tamrok::game;

void BM_LandmarkLoadDefaults(benchmark::State& state) {
  const std::string text = game::LandmarkTags().csv();
  game::LandmarkTags tags;
  std::string error;
  for (auto _ : state) {
    if (!tags.load(text, &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LandmarkLoadDefaults)->Unit(benchmark::kMillisecond);

// The largest file the reader takes: 16,384 cell rows of one-cell landmarks, 256 to a map row.
void BM_LandmarkLoadFullFile(benchmark::State& state) {
  game::LandmarkTags source;
  source.landmarks.clear();
  source.ground.clear();
  const int maps[] = {24, 74, 88, 102, 122, 136, 199};
  for (int i = 0; i < 16384; ++i) {
    game::Landmark landmark;
    const int map = maps[i / 4096];
    const int x = i % 64;
    const int y = i / 64 % 64;
    landmark.id = "landmark-" + std::to_string(i);
    landmark.kind = i % 2 ? "tower" : "other";
    landmark.map = map;
    landmark.tileset = 30;
    landmark.base_row = y + 1;
    landmark.extra_shaft_rows = i % 2 ? 2.5f : 0;
    landmark.enabled = true;
    landmark.cells.push_back({x, y, i % 128, i % 4});
    source.landmarks.push_back(landmark);
  }
  const std::string text = source.csv();
  game::LandmarkTags tags;
  std::string error;
  for (auto _ : state) {
    if (!tags.load(text, &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LandmarkLoadFullFile)->Unit(benchmark::kMillisecond);

void BM_LightTagsLoadFullTileset(benchmark::State& state) {
  game::LightTags source;
  for (int metatile = 0; metatile < 128; ++metatile) {
    game::LightTag light;
    light.metatile = metatile;
    light.mirror = metatile % 5 - 1;
    light.type = "harsh_electric";
    light.evidence = "Seeded from the palette of metatile " + std::to_string(metatile);
    light.color = 0x12AB34u * static_cast<unsigned>(metatile) & 0xFFFFFF;
    light.radius = 24.5f;
    light.intensity = 0.18f;
    light.enabled = true;
    source.lights[7].push_back(light);
    game::WaterTag water;
    water.metatile = metatile;
    water.mirror = light.mirror;
    water.evidence = "Animated water tiles";
    water.confidence = 0.75f;
    water.mask.fill(static_cast<std::uint16_t>(0xF0F0 ^ metatile));
    source.waters[7].push_back(water);
  }
  const std::string text = source.json(7);
  game::LightTags tags;
  std::string error;
  for (auto _ : state) {
    if (!tags.load(7, text, &error)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LightTagsLoadFullTileset)->Unit(benchmark::kMicrosecond);

}  // namespace
