// The toolkit on a host screen's frame: every screen builds a Chrome for each picture it draws
// and frames its content in windows, so construction and windows are paid every frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/ui/chrome/chrome.h"
#include "ui_screen.h"

namespace {

namespace game = tamrok::game;
namespace emu = tamrok::emu;
using game::Chrome;
using tamrok::bench::Screen;

void BM_ChromeConstructFontCached(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    benchmark::DoNotOptimize(c.font_shadow());
  }
}
BENCHMARK(BM_ChromeConstructFontCached);

void BM_ChromeConstructFontCounted(benchmark::State& state) {
  Screen s;
  int font = 0;
  for (auto _ : state) {
    // Nine fonts in turn never meet the eight-entry cache.
    s.wsc->ram[0x6160] = static_cast<std::uint8_t>(font);
    font = (font + 1) % 9;
    Chrome c = s.chrome();
    benchmark::DoNotOptimize(c.font_shadow());
  }
}
BENCHMARK(BM_ChromeConstructFontCounted);

void BM_WindowFullScreenCached(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    c.window(0, 0, 224, 144);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_WindowFullScreenCached)->Unit(benchmark::kMicrosecond);

void BM_WindowFullScreenBuilt(benchmark::State& state) {
  Screen s;
  int h = 0;
  for (auto _ : state) {
    // 33 heights in turn never meet the 32-entry layout cache.
    Chrome c = s.chrome();
    c.window(0, 0, 224, 144 - h);
    h = (h + 1) % 33;
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_WindowFullScreenBuilt)->Unit(benchmark::kMicrosecond);

void BM_TabbedWindow(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    s.text.corners.clear();
    c.tabbed_window(0, 0, 224, 127, 16, 64, 0);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_TabbedWindow)->Unit(benchmark::kMicrosecond);

void BM_SpeakerWindow(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    s.text.corners.clear();
    c.speaker_window(0, 88, 224, 56, 60);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_SpeakerWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
