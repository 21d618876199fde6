// The toolkit on a host screen's frame: every screen builds a Chrome for each picture it draws
// and frames its content in windows, so construction and windows are paid every frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/ui/chrome/chrome.h"

namespace {

namespace game = tamrok::game;
namespace emu = tamrok::emu;
using game::Chrome;

// A machine with window art (an outline, a bevel and a dotted interior), a window palette, a font
// and the three record sinks: what a host screen draws with.
struct Screen {
  std::unique_ptr<emu::Wsc> wsc =
      std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(0x10000, 0xFF), std::uint64_t{0});
  Chrome::Picture picture = Chrome::Picture(Chrome::kPixels, 0x204080);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(Chrome::kPixels);
  emu::UiText text;
  emu::UiFill fill;

  Screen() {
    wsc->ports[0x60] |= 0x80;
    for (int t = 0; t < 9; ++t) {
      for (int i = 0; i < 32; ++i) {
        const int row = i / 4;
        const bool edge = (t < 3 && row < 3) || (t >= 6 && row > 4);
        wsc->ram[0x7AA0 + 32 * t + i] = edge ? 0x26 : (i % 5 == 0 ? 0x13 : 0x11);
      }
    }
    for (int c = 0; c < 16; ++c) {
      wsc->ram[0xFE00 + 32 * 15 + 2 * c] = static_cast<std::uint8_t>(0x11 * c);
      wsc->ram[0xFE00 + 32 * 15 + 2 * c + 1] = static_cast<std::uint8_t>(c & 15);
    }
    for (int i = 0; i < 2720; ++i) wsc->ram[0x6160 + i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x12 : 0x20);
    wsc->host_mask = mask.data();
    wsc->host_fill = &fill;
    wsc->host_text = &text;
  }
  Chrome chrome() { return Chrome(*wsc, picture, emu::kColorPlain, false); }
};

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
