// What the world model builds besides its ground. An update with 128 hardware sprites, 100 of
// them unowned pieces in one chain (the component passes' worst case; target 1 ms); the light
// refresh with every chunk stale at the ordinary 98,304-pixel budget (target 3 ms); the landmark
// build of the map-136 defaults (once per signature change; target 10 ms); the UI mask (target
// 0.3 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/scene/landmark_tags.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/mode7_ui_mask.h"
#include "game/scene/world/mode7_world.h"
#include "game/scene/world/world_sampler.h"

namespace tamrok::game {
namespace {

constexpr std::size_t kMapHeaders = 0x35A830;
constexpr int kLightMetatile = 9;

void set_definition(emu::Wsc& wsc, int m, std::uint16_t first) {
  for (int q = 0; q < 4; ++q) {
    const auto w = static_cast<std::uint16_t>(first + q);
    wsc.sram[0x1900 + 8u * static_cast<unsigned>(m) + 2u * static_cast<unsigned>(q)] =
        static_cast<std::uint8_t>(w);
    wsc.sram[0x1901 + 8u * static_cast<unsigned>(m) + 2u * static_cast<unsigned>(q)] =
        static_cast<std::uint8_t>(w >> 8);
  }
}

// A colour machine with a 4 MiB cartridge on `map` (tileset 36 everywhere), tile pixels, plain
// metatile 1 everywhere and a light metatile in every eighth cell.
struct World {
  explicit World(int map) {
    std::vector<std::uint8_t> rom(4u << 20, 0);
    for (int m = 0; m < 212; ++m) rom[kMapHeaders + 18u * static_cast<unsigned>(m)] = 36;
    wsc = std::make_unique<emu::Wsc>(std::move(rom), 0x10000);
    wsc->ports[0x60] = 0xE0;
    wsc->ports[0xC1] = 0;
    for (std::size_t i = 0x4000; i < 0xC000; ++i) wsc->ram[i] = static_cast<std::uint8_t>(i * 31);
    for (std::size_t i = 0xFE00; i < 0x10000; ++i) wsc->ram[i] = static_cast<std::uint8_t>(i * 7);
    for (int i = 0; i < 16; ++i) wsc->ram[0xD5AE + 20 * static_cast<std::size_t>(i)] = 0xFF;
    set_definition(*wsc, 1, 0x2000 | 4 * 48);
    set_definition(*wsc, kLightMetatile, 0x2000 | 4 * 100);
    for (std::size_t i = 0; i < 6400; ++i)
      wsc->sram[i] = static_cast<std::uint8_t>(i % 8 == 3 ? kLightMetatile : 1);
    LightTag light;
    light.metatile = 100;
    light.type = "flame";
    light.enabled = true;
    tags.lights[36] = {light};
    scene->kind = PresentationScene::kField;
    scene->map = map;
  }
  bool update() { return world->update(*wsc, *scene, tags, landmarks, true); }

  std::unique_ptr<emu::Wsc> wsc;
  std::unique_ptr<PresentationScene> scene = std::make_unique<PresentationScene>();
  std::unique_ptr<Mode7World> world = std::make_unique<Mode7World>();
  LightTags tags;
  LandmarkTags landmarks;
};

void place(emu::Wsc& wsc, int slot, std::uint16_t word, int x, int y) {
  const auto s = static_cast<std::size_t>(slot);
  wsc.sprite_snapshot[4 * s] = static_cast<std::uint8_t>(word);
  wsc.sprite_snapshot[4 * s + 1] = static_cast<std::uint8_t>(word >> 8);
  wsc.sprite_snapshot[4 * s + 2] = static_cast<std::uint8_t>(y);
  wsc.sprite_snapshot[4 * s + 3] = static_cast<std::uint8_t>(x);
}

// Seven figures of the party's tiles, then 100 loose pieces in a chain 8 pixels apart laid out
// back to front, so that each component pass merges as little as it can.
void fill_sprites(emu::Wsc& wsc) {
  int slot = 0;
  for (int f = 0; f < 7; ++f) {
    for (int q = 0; q < 4; ++q)
      place(wsc, slot++, static_cast<std::uint16_t>(0x10 + q), 16 + 24 * f + 8 * (q & 1),
            8 * (q >> 1));
  }
  for (int i = 99; i >= 0; --i) place(wsc, slot++, 0x0030, 8 + 8 * (i % 25), 40 + 8 * (i / 25));
  while (slot < 128) place(wsc, slot++, 0x0E00, 0, 0);  // interface sprites
  wsc.sprite_count = 128;
}

void BM_UpdateWith128Sprites(benchmark::State& state) {
  World w(5);
  fill_sprites(*w.wsc);
  w.update();
  for (auto _ : state) benchmark::DoNotOptimize(w.update());
  state.counters["sprites"] = static_cast<double>(w.world->sprites.size());
}
BENCHMARK(BM_UpdateWith128Sprites)->Unit(benchmark::kMicrosecond);

void BM_LightRefreshAllStale(benchmark::State& state) {
  World w(5);
  w.update();
  w.world->light_budget = 0x18000;
  world_detail::World sampler(*w.wsc, w.tags, w.world->tileset);
  sampler.swap_words = w.world->swap_words;
  const std::array<std::uint64_t, 16> palette_hashes{};
  std::uint64_t pixels = 0;
  for (auto _ : state) {
    for (Mode7World::LightChunk& c : w.world->light_chunks) {
      c.hash = 0x5EED;
      c.revision = 0;
    }
    world_detail::light_step(*w.world, sampler, palette_hashes, false);
    pixels = 0;
    for (const Mode7World::LightChunk& c : w.world->light_chunks)
      pixels += c.stale_since == 0 ? c.pixels.size() : 0;
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_LightRefreshAllStale)->Unit(benchmark::kMicrosecond);

// Every default landmark of map 136, the ruined blocks switched on too, drawn where the table
// expects it on plain ground of one colour.
void BM_LandmarkBuildMap136Defaults(benchmark::State& state) {
  World w(136);
  std::fill_n(&w.wsc->ram[0x8000 + 32 * 4 * 48], 4 * 32, 0x11);
  std::map<std::pair<int, int>, int> definitions;  // (landmark metatile, mirror) -> metatile
  int next = 16;
  for (Landmark& l : w.landmarks.landmarks) {
    if (l.map != 136) continue;
    l.enabled = true;
    for (const LandmarkCell& c : l.cells) {
      auto [it, fresh] = definitions.emplace(std::pair{c.metatile, c.mirror}, next);
      if (fresh && next < 255) {
        set_definition(*w.wsc, next++,
                       static_cast<std::uint16_t>(0x2000 | c.mirror << 14 | 4 * c.metatile));
      }
      w.wsc->sram[static_cast<std::size_t>((c.y + 8) * 80 + c.x + 8)] =
          static_cast<std::uint8_t>(it->second);
    }
  }
  world_detail::World sampler(*w.wsc, w.tags, 36);
  const Mode7Camera camera{30, 24, 1, 1, 0, 1, 1, 0, 0};
  LandmarkBuild build;
  for (auto _ : state) {
    sampler.overrides.clear();
    build_landmarks(build, sampler, 136, w.landmarks, camera, 0, 0, false);
  }
  state.counters["cards"] = static_cast<double>(build.cards.size());
}
BENCHMARK(BM_LandmarkBuildMap136Defaults)->Unit(benchmark::kMillisecond);

void BM_UiMask(benchmark::State& state) {
  World w(5);
  fill_sprites(*w.wsc);
  w.wsc->capture_layers(true, false);
  for (auto& plane : w.wsc->layers[emu::kSlotMain]->planes) {
    for (std::size_t i = 0; i < plane.size(); ++i) {
      plane[i].flags = i % 3 == 0 ? emu::LayerPixel::kPresent : 0;
      plane[i].tile = static_cast<std::uint16_t>(i % 400);
      plane[i].palette = static_cast<std::uint8_t>(i % 16);
      plane[i].sprite = static_cast<std::uint8_t>(i % 160 < 128 ? i % 128 : 0xFF);
    }
  }
  w.wsc->layers[emu::kSlotMain]->line_flags.fill(1);
  Mode7UiMask mask;
  for (auto _ : state)
    benchmark::DoNotOptimize(mask.get(*w.wsc, false, false, false, false).data());
}
BENCHMARK(BM_UiMask)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::game
