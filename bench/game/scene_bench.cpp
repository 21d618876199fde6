// The scene model's per-step queries and its start-up seeding. `visible` and `water_pixels` run
// every game step (targets 0.3 ms and 0.5 ms); `seed` runs at start and in the archive builder
// (target 200 ms); a scene is copied and moved every step.

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "../../tests/game/scene/painted_frame.h"
#include "../../tests/game/scene/seed_cartridge.h"
#include "emu/wsc/wsc.h"
#include "game/scene/light_tags.h"
#include "game/scene/presentation_scene.h"

namespace tamrok::game {
namespace {

constexpr int kTileset = 5;

// 15 x 10 cells of one soft glow fill the scrolled picture: one colour group whose cells all
// touch, so every join of touching lights starts the scan again.
void BM_VisibleLightsOfAFullBlock(benchmark::State& state) {
  LightTags tags;
  LightTag glow;
  glow.metatile = 3;
  glow.type = "soft_glow";
  glow.enabled = true;
  tags.lights[kTileset] = {glow};
  PaintedFrame frame(8, 8);
  for (int y = 0; y < 160; y += 16) {
    for (int x = 0; x < 240; x += 16) frame.cell(x, y, 3, 0, std::uint16_t{0xFC4});
  }
  std::uint64_t step = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tags.visible(*frame.layers, frame.ownership.data(), kTileset, ++step));
  }
}
BENCHMARK(BM_VisibleLightsOfAFullBlock)->Unit(benchmark::kMicrosecond);

void BM_WaterPixelsOfAnAllWaterFrame(benchmark::State& state) {
  LightTags tags;
  WaterTag water;
  water.enabled = true;
  water.mask.fill(0xFFFF);
  tags.waters[kTileset] = {water};
  PaintedFrame frame(3, 5);
  for (int y = 0; y < 160; y += 16) {
    for (int x = 0; x < 240; x += 16) frame.cell(x, y, 0, (x + y) / 16 & 3, std::uint16_t{0x26C});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(tags.water_pixels(*frame.layers, frame.ownership.data(), kTileset));
  }
}
BENCHMARK(BM_WaterPixelsOfAnAllWaterFrame)->Unit(benchmark::kMicrosecond);

// Every map 1-210 has data: the maps of the seeding fixture, repeated.
void BM_SeedA210MapCartridge(benchmark::State& state) {
  test::Cartridge c;
  for (int t : {0, 13, 24}) c.tileset(t);
  c.tileset(40, 200);
  c.paint(13, 15, test::kBlue);
  c.paint(0, 2, test::kBlue);
  for (std::uint32_t m = 1; m <= 210; ++m) {
    const int tileset = (m % 4 == 0) ? 0 : (m % 4 == 1) ? 13 : (m % 4 == 2) ? 24 : 40;
    c.map(m, tileset, 0x20 + m % 16, {{10, 10, 15}, {11, 10, 15}, {2, 2, 2}}, 0x0001,
          m % 4 == 0 ? 0x957E : 0);
  }
  const emu::Wsc machine(std::move(c.rom), 0x8000);
  for (auto _ : state) {
    LightTags tags;
    tags.seed(machine, nullptr);
    benchmark::DoNotOptimize(tags.waters.size());
  }
}
BENCHMARK(BM_SeedA210MapCartridge)->Unit(benchmark::kMillisecond);

std::unique_ptr<PresentationScene> busy_scene() {
  auto scene = std::make_unique<PresentationScene>();
  scene->kind = PresentationScene::kBattle;
  scene->background.assign(PresentationScene::kPixels, 0x102030);
  scene->water.assign(PresentationScene::kPixels, 0x3C);
  scene->lights.resize(40);
  scene->actors.resize(8);
  return scene;
}

void BM_SceneCopy(benchmark::State& state) {
  const auto source = busy_scene();
  auto target = std::make_unique<PresentationScene>();
  for (auto _ : state) {
    *target = *source;
    benchmark::DoNotOptimize(target->ownership.data());
  }
}
BENCHMARK(BM_SceneCopy)->Unit(benchmark::kMicrosecond);

void BM_SceneMove(benchmark::State& state) {
  auto a = busy_scene();
  auto b = std::make_unique<PresentationScene>();
  for (auto _ : state) {
    *b = std::move(*a);
    std::swap(a, b);
    benchmark::DoNotOptimize(a->ownership.data());
  }
}
BENCHMARK(BM_SceneMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::game
