// The scene observer describes every game step (75.47 a second), so each description stays well
// under 1 ms: a field of 154 tagged cells with water, and a battle whose lit animation draws 100
// effect sprites (both made anew every step: their lights move with the frame number); and the
// same field without lights, unchanged from step to step as most of the game's frames are, whose
// description keeps the last one's content, with and without the line renderer's notes of its
// lines' digests.

#include <benchmark/benchmark.h>

#include <utility>

#include "../../tests/game/scene/painted_frame.h"
#include "../../tests/game/scene/scene_world.h"
#include "emu/display/layer_digest.h"
#include "game/scene/scene_observer.h"

namespace tamrok::game {
namespace {

constexpr int kMap = 17;
constexpr int kTileset = 3;

// A field of map 17 on tileset 3 whose metatile 1 (the three left columns of cells) is water,
// every cell's colours shaded and each its own palette entry, as a frame shows them.
struct WateredField {
  test::SceneWorld world;
  SceneObserver observer;

  WateredField() {
    world.field(kMap, kTileset);
    world.wsc->ram[0xD519] = 1;
    observer.install(*world.wsc);
    WaterTag water;
    water.metatile = 1;
    water.enabled = true;
    water.mask.fill(0xFFFF);
    observer.light_tags.waters[kTileset] = {water};
    PaintedFrame frame;
    for (int y = 0; y < 144; y += 16) {
      for (int x = 0; x < 224; x += 16) {
        const int m = x < 48 ? 1 : 2;
        frame.cell(x, y, m, 0, [x, y](int u, int v) {
          return static_cast<std::uint16_t>(0x345 + ((x + y + u + v) & 7));
        });
      }
    }
    for (emu::LayerPixel& p : frame.layers->planes[emu::kPlaneScreen1]) {
      p.pixel = static_cast<std::uint8_t>(p.colour - 0x345);
    }
    world.wsc->layers[0] = std::move(frame.layers);
  }
};

void BM_DescribeFieldWithLightsAndWater(benchmark::State& state) {
  WateredField field;
  LightTag glow;
  glow.metatile = 2;
  glow.type = "soft_glow";
  glow.enabled = true;
  field.observer.light_tags.lights[kTileset] = {glow};
  std::size_t lights = 0;
  for (auto _ : state) {
    ++field.world.wsc->frame_counter;
    const PresentationScene& scene = field.observer.describe(*field.world.wsc, false, false, false);
    lights = scene.lights.size();
    benchmark::DoNotOptimize(scene.water.data());
  }
  state.counters["lights"] = static_cast<double>(lights);
}
BENCHMARK(BM_DescribeFieldWithLightsAndWater)->Unit(benchmark::kMicrosecond);

// Describes `field` step after step, nothing changing but the frame number.
void describe_unchanged(benchmark::State& state, WateredField& field) {
  const std::uint64_t revision = field.observer.content_revision();
  for (auto _ : state) {
    ++field.world.wsc->frame_counter;
    const PresentationScene& scene = field.observer.describe(*field.world.wsc, false, false, false);
    benchmark::DoNotOptimize(scene.water.data());
  }
  state.counters["made"] = static_cast<double>(field.observer.content_revision() - revision);
}

void BM_DescribeAnUnchangedField(benchmark::State& state) {
  WateredField field;
  describe_unchanged(state, field);
}
BENCHMARK(BM_DescribeAnUnchangedField)->Unit(benchmark::kMicrosecond);

// The same field as the line renderer leaves it: each line's digest noted, so that the
// description reads no records to learn that nothing changed.
void BM_DescribeAnUnchangedRenderedField(benchmark::State& state) {
  WateredField field;
  emu::FrameLayers& layers = *field.world.wsc->layers[emu::kSlotMain];
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    layers.line_digests[static_cast<std::size_t>(y)] = emu::captured_line_digest(layers, y);
  }
  describe_unchanged(state, field);
}
BENCHMARK(BM_DescribeAnUnchangedRenderedField)->Unit(benchmark::kMicrosecond);

void BM_DescribeBattleWithALitAnimation(benchmark::State& state) {
  test::SceneWorld world;
  SceneObserver observer;
  observer.install(*world.wsc);
  observer.options = BattleAnimationOptions{true, true, true, true, true, true};
  world.fill(emu::kPlaneScreen1, 0x234, 0x200, 0);
  for (int y = 16; y < 56; ++y) {
    for (int x = 60; x < 160; ++x) world.put(emu::kPlaneScreen2, x, y, 0x999, 0x300, 4);
  }
  // 100 effect sprites of 8 x 8 in the upper lines, 20 across and 5 down, a pixel apart.
  for (int s = 0; s < 100; ++s) {
    const int x0 = 11 * (s % 20);
    const int y0 = 2 + 15 * (s / 20);
    for (int y = y0; y < y0 + 8; ++y) {
      for (int x = x0; x < x0 + 8; ++x) {
        world.put(emu::kPlaneSpritesAbove, x, y, 0xFA4, 0x80, 9).sprite =
            static_cast<std::uint8_t>(30 + s);
      }
    }
  }
  world.emit(hooks::Event::battle_animation_start, {0x379090, 0, 0});
  std::size_t lights = 0;
  for (auto _ : state) {
    ++world.wsc->frame_counter;
    const PresentationScene& scene = observer.describe(*world.wsc, true, false, false);
    lights = scene.lights.size();
    benchmark::DoNotOptimize(scene.background.data());
  }
  state.counters["lights"] = static_cast<double>(lights);
}
BENCHMARK(BM_DescribeBattleWithALitAnimation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::game
