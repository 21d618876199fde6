// The world model's per-step costs. `update` runs every game step: unchanged (target 0.1 ms),
// with one map byte changed, which runs the ground pass (target 1 ms), and rebuilding on a new
// map (target 5 ms). `project` runs every presented frame (target 50 us for 100 sprites and
// 100 lights).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::game {
namespace {

constexpr std::size_t kMapHeaders = 0x35A830;

// A colour machine with a 4 MiB cartridge, a world block of varied metatiles, tile pixels and a
// water tag, on field map 5.
struct Field {
  Field() {
    std::vector<std::uint8_t> rom(4u << 20, 0);
    for (int map = 0; map < 212; ++map) rom[kMapHeaders + 18u * static_cast<unsigned>(map)] = 3;
    wsc = std::make_unique<emu::Wsc>(std::move(rom), 0x10000);
    wsc->ports[0x60] = 0xE0;
    wsc->ports[0xC1] = 0;
    for (std::size_t i = 0; i < 6400; ++i) wsc->sram[i] = static_cast<std::uint8_t>(i * 7 % 200);
    for (std::size_t i = 0x1900; i < 0x2100; ++i) wsc->sram[i] = static_cast<std::uint8_t>(i * 13);
    for (std::size_t i = 0x4000; i < 0xC000; ++i) wsc->ram[i] = static_cast<std::uint8_t>(i * 31);
    WaterTag water;
    water.metatile = 4;
    water.enabled = true;
    water.mask.fill(0x0FF0);
    tags.waters[3] = {water};
    scene->kind = PresentationScene::kField;
    scene->map = 5;
  }
  bool update(Mode7World& world) { return world.update(*wsc, *scene, tags, landmarks, true); }

  std::unique_ptr<emu::Wsc> wsc;
  std::unique_ptr<PresentationScene> scene = std::make_unique<PresentationScene>();
  LightTags tags;
  LandmarkTags landmarks;
};

void BM_UpdateUnchanged(benchmark::State& state) {
  Field f;
  auto world = std::make_unique<Mode7World>();
  f.update(*world);
  for (auto _ : state) benchmark::DoNotOptimize(f.update(*world));
}
BENCHMARK(BM_UpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UpdateOneMapByte(benchmark::State& state) {
  Field f;
  auto world = std::make_unique<Mode7World>();
  f.update(*world);
  std::uint8_t value = 0;
  for (auto _ : state) {
    f.wsc->sram[3210] = ++value;
    benchmark::DoNotOptimize(f.update(*world));
  }
}
BENCHMARK(BM_UpdateOneMapByte)->Unit(benchmark::kMicrosecond);

void BM_UpdateRebuild(benchmark::State& state) {
  Field f;
  auto world = std::make_unique<Mode7World>();
  int map = 5;
  for (auto _ : state) {
    f.scene->map = map = map == 5 ? 6 : 5;
    benchmark::DoNotOptimize(f.update(*world));
  }
}
BENCHMARK(BM_UpdateRebuild)->Unit(benchmark::kMicrosecond);

void BM_Project100SpritesAnd100Lights(benchmark::State& state) {
  auto world = std::make_unique<Mode7World>();
  world->motion = {400, 300};
  for (int i = 0; i < 100; ++i) {
    Mode7Sprite s;
    s.id = 0xD500u + static_cast<std::uint32_t>(i);
    s.x = 400 + static_cast<float>(i * 2);
    s.y = 300 + static_cast<float>(i);
    world->sprites.push_back(s);
    PointLight light;
    light.x = 400 + static_cast<float>(i * 3 % 224);
    light.y = 300 + static_cast<float>(i * 5 % 144);
    light.radius = 20;
    light.intensity = 0.3f;
    world->light_chunks[static_cast<std::size_t>(i % 54)].lights.push_back(light);
  }
  Mode7Camera camera;
  camera.pitch = 16;
  camera.distance = 1.5f;
  camera.blend = 1;
  std::uint64_t frame = 0;
  for (auto _ : state) {
    const auto scene = std::make_unique<PresentationScene>(world->project(camera, false, ++frame));
    benchmark::DoNotOptimize(scene->lights.data());
  }
}
BENCHMARK(BM_Project100SpritesAnd100Lights)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::game
