// The line renderer and picture output: a whole picture (`render_line` × 144) with both screens,
// the screen-2 window and 128 sprites over random tiles (the worst case: no tile repeats), in
// the game's mode (4 bits packed) and in the 2-bit planar mode; the same with layer capture,
// alone and with an active underlay; a test cartridge's scene; `framebuffer_rgb`; and the
// emptying of a host-text record (`UiText::clear`, several times a step at the Enhanced level).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"

namespace {

using tamrok::emu::Wsc;

std::unique_ptr<Wsc> busy_scene(std::uint8_t mode) {
  auto wsc = std::make_unique<Wsc>(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  Wsc& w = *wsc;
  w.ports[0x60] = mode;
  w.ports[0x07] = 0x21;  // maps at 0x0800 and 0x1000
  // Tiles and palettes: pseudo-random bytes, so every tile row differs.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (int a = 0x2000; a < 0xC000; ++a) w.ram[a] = next();
  for (int a = 0xFE00; a < 0x10000; ++a) w.ram[a] = next();
  // Both maps: every cell a different tile, palette and flip.
  for (int i = 0; i < 32 * 32; ++i) {
    for (int map : {0x0800, 0x1000}) {
      const std::uint16_t entry = static_cast<std::uint16_t>(next() | next() << 8);
      w.ram[map + 2 * i] = static_cast<std::uint8_t>(entry);
      w.ram[map + 2 * i + 1] = static_cast<std::uint8_t>(entry >> 8);
    }
  }
  // 128 sprites spread over the picture: about 28 on each line.
  for (int i = 0; i < 128; ++i) {
    w.sprite_snapshot[4 * i] = next();
    w.sprite_snapshot[4 * i + 1] = next();
    w.sprite_snapshot[4 * i + 2] = static_cast<std::uint8_t>((i * 9) % 144);
    w.sprite_snapshot[4 * i + 3] = static_cast<std::uint8_t>((i * 37) % 224);
  }
  w.sprite_count = 128;
  w.ports[0x00] = 0x27;  // both screens, sprites, screen-2 window
  w.ports[0x08] = 16;
  w.ports[0x09] = 16;
  w.ports[0x0A] = 207;
  w.ports[0x0B] = 127;
  w.ports[0x10] = 5;
  w.ports[0x11] = 3;
  w.ports[0x12] = 250;
  w.ports[0x13] = 7;
  return wsc;
}

// `change`, when given, runs before each picture.
void render_lines(benchmark::State& state, Wsc& wsc, void (*change)(Wsc&) = nullptr) {
  for (auto _ : state) {
    if (change != nullptr) change(wsc);
    for (int line = 0; line < 144; ++line) wsc.render_line(line);
    benchmark::DoNotOptimize(wsc.framebuffer.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pictures/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

enum class Capture { kOff, kOn, kWithUnderlay };

// With capture on, a line drawn from the same inputs as the picture before stands as drawn: the
// benchmarks that draw one picture again and again measure that; these change a colour of
// palette 0 first, so that every line is drawn again (as in a fade).
void change_a_colour(Wsc& wsc) {
  wsc.ram[0xFE02] ^= 1;
}

void render_picture(benchmark::State& state, std::uint8_t mode, Capture capture,
                    void (*change)(Wsc&) = nullptr) {
  auto wsc = busy_scene(mode);
  if (capture != Capture::kOff) wsc->capture_layers(true, false);
  if (capture == Capture::kWithUnderlay) {
    wsc->underlay_tile_palettes = 0x8000;
    wsc->underlay_tile_threshold = 0x100;
    wsc->underlay_skip_palettes = 0x8000;
  }
  render_lines(state, *wsc, change);
}

void BM_RenderPicturePacked4(benchmark::State& state) {
  render_picture(state, 0xE0, Capture::kOff);
}
void BM_RenderPicturePlanar2(benchmark::State& state) {
  render_picture(state, 0x80, Capture::kOff);
}
// The host keeps layer capture on while the game runs.
void BM_RenderPictureCapture(benchmark::State& state) {
  render_picture(state, 0xE0, Capture::kOn);
}
void BM_RenderPictureCaptureUnderlay(benchmark::State& state) {
  render_picture(state, 0xE0, Capture::kWithUnderlay);
}
void BM_RenderPictureCaptureRedrawn(benchmark::State& state) {
  render_picture(state, 0xE0, Capture::kOn, change_a_colour);
}
void BM_RenderPictureCaptureUnderlayRedrawn(benchmark::State& state) {
  render_picture(state, 0xE0, Capture::kWithUnderlay, change_a_colour);
}

// A scene as a game draws it (tiles repeat, 45 sprites): the colour test cartridge's picture.
void BM_RenderCartridgeScene(benchmark::State& state) {
  std::ifstream in(std::string(TAMROK_CARTRIDGE_DIR) + "/display_colour.wsc", std::ios::binary);
  std::vector<std::uint8_t> rom((std::istreambuf_iterator<char>(in)), {});
  if (rom.empty()) {
    state.SkipWithError("display_colour.wsc was not assembled");
    return;
  }
  Wsc wsc(std::move(rom), 0);
  for (int frame = 0; frame < 8; ++frame) wsc.run_frame();
  render_lines(state, wsc);
}

void framebuffer_rgb(benchmark::State& state, tamrok::emu::ColorMode mode) {
  auto wsc = busy_scene(0xE0);
  for (int line = 0; line < 144; ++line) wsc->render_line(line);
  for (auto _ : state) {
    std::vector<std::uint32_t> rgb = wsc->framebuffer_rgb(mode, false, false, false);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FramebufferRgbPlain(benchmark::State& state) {
  framebuffer_rgb(state, tamrok::emu::kColorPlain);
}
void BM_FramebufferRgbCorrected(benchmark::State& state) {
  framebuffer_rgb(state, tamrok::emu::kColorCorrected);
}

void BM_UiTextClear(benchmark::State& state) {
  tamrok::emu::UiText text;
  for (auto _ : state) {
    text.pixels[1000].kind = tamrok::emu::UiText::kInk;  // something to empty each time
    text.clear();
    benchmark::DoNotOptimize(text.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RenderPicturePacked4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPicturePlanar2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPictureCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPictureCaptureUnderlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPictureCaptureRedrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderPictureCaptureUnderlayRedrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCartridgeScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramebufferRgbPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramebufferRgbCorrected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiTextClear)->Unit(benchmark::kMicrosecond);

}  // namespace
