// The host picture compositor's `picture_impl` for one colour variant, in its three states.

#include <benchmark/benchmark.h>

#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/compositor/host_picture.h"
#include "ui_screen.h"

namespace tamrok::bench {
namespace {

// An owner that draws a tabbed window over the machine's picture, as the inventory does.
class TabbedScreen final : public game::HostScreen {
 public:
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override {
    Picture out = wsc.framebuffer_rgb(mode, gb, false, false);
    game::Chrome chrome(wsc, out, mode, gb);
    chrome.tabbed_window(0, 0, 224, 127, 16, 64, 0);
    chrome.text(U"Items", 8, 3, game::Chrome::Ink::text);
    return out;
  }
  bool up() const override { return true; }
};

// An owner that draws a box of two lines low on the picture, as a dialogue does.
class BoxScreen final : public game::HostScreen {
 public:
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override {
    Picture out = wsc.framebuffer_rgb(mode, gb, false, false);
    game::Chrome chrome(wsc, out, mode, gb);
    chrome.window(8, 100, 208, 40);
    chrome.text(U"Where the river", 16, 106, game::Chrome::Ink::text);
    chrome.text(U"bends, wait.", 16, 120, game::Chrome::Ink::text);
    return out;
  }
  bool up() const override { return true; }
};

struct Compositor {
  Screen screen;
  TabbedScreen owner;
  BoxScreen box;
  game::HostPicture host;
  explicit Compositor(bool boxed = false) {
    game::HostPicture::Screens screens;
    screens.inventory = boxed ? static_cast<game::HostScreen*>(&box) : &owner;
    host.install(*screen.wsc, screens);
  }
  void emit(game::hooks::Event event, int a) {
    game::Machine m = game::Machine::of(*screen.wsc);
    game::Session::of(*screen.wsc).registry.emit(event, m, {a, 0, 0});
  }
  void run(benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(host.picture_impl(*screen.wsc, emu::kColorPlain, false, false,
                                                 nullptr));
    }
  }
};

void BM_PictureComposed(benchmark::State& state) {
  Compositor c;
  c.run(state);
}
BENCHMARK(BM_PictureComposed)->Unit(benchmark::kMicrosecond);

void BM_PictureRetained(benchmark::State& state) {
  Compositor c;
  c.host.picture(*c.screen.wsc, emu::kColorPlain, false, false);
  c.emit(game::hooks::Event::inventory_tab, 1);  // armed; the frame is no longer consistent
  c.run(state);
}
BENCHMARK(BM_PictureRetained)->Unit(benchmark::kMicrosecond);

void faded(benchmark::State& state, Compositor& c) {
  c.host.picture(*c.screen.wsc, emu::kColorPlain, false, false);
  c.emit(game::hooks::Event::frame_wait, 3);  // a fade begins at brightness 15 (palette 15) ...
  c.emit(game::hooks::Event::inventory_tab, 1);
  for (int at = 0xFE00; at < 0x10000; ++at) c.screen.wsc->ram[at] &= 0x77;  // ... now 7
  c.run(state);
}

void BM_PictureRetainedFaded(benchmark::State& state) {
  Compositor c;
  faded(state, c);
}
BENCHMARK(BM_PictureRetainedFaded)->Unit(benchmark::kMicrosecond);

// A fade over the low box: most rows of the records hold nothing.
void BM_PictureRetainedFadedBox(benchmark::State& state) {
  Compositor c(true);
  faded(state, c);
}
BENCHMARK(BM_PictureRetainedFadedBox)->Unit(benchmark::kMicrosecond);

// The shell's way: the sinks take the shown row's records afresh to dim them on every picture.
void BM_PictureRetainedFadedShownRows(benchmark::State& state) {
  Compositor c;
  c.host.private_sinks = true;
  c.host.show_rows = true;
  faded(state, c);
}
BENCHMARK(BM_PictureRetainedFadedShownRows)->Unit(benchmark::kMicrosecond);

// The shell's way: sinks only the compositor writes (`private_sinks`), a composition each step
// and a held picture.
void BM_PictureComposedPrivateSinks(benchmark::State& state) {
  Compositor c;
  c.host.private_sinks = true;
  c.run(state);
}
BENCHMARK(BM_PictureComposedPrivateSinks)->Unit(benchmark::kMicrosecond);

// The shell's way now: the menu passes read the row's text and fill where the row holds them.
void BM_PictureComposedShownRows(benchmark::State& state) {
  Compositor c;
  c.host.private_sinks = true;
  c.host.show_rows = true;
  c.run(state);
}
BENCHMARK(BM_PictureComposedShownRows)->Unit(benchmark::kMicrosecond);

void BM_PictureRetainedPrivateSinks(benchmark::State& state) {
  Compositor c;
  c.host.private_sinks = true;
  c.host.picture(*c.screen.wsc, emu::kColorPlain, false, false);
  c.emit(game::hooks::Event::inventory_tab, 1);
  c.run(state);
}
BENCHMARK(BM_PictureRetainedPrivateSinks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrok::bench
