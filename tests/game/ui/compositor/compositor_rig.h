#pragma once

// A machine running the smallest NASM cartridge (so that the line renderer stamps the serials
// frame by frame), the colour display on, and host screens that draw a known window: the world
// every compositor test works in.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/compositor/host_picture.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

inline constexpr std::uint32_t kScreenInk = 0x00C0FFEE;  // what a fake screen paints
inline constexpr int kInkPixels = 16;                     // across the top-left of row 0

// A host screen standing in for the real ones: up when told, painting its mark and records.
class FakeScreen final : public game::HostScreen {
 public:
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override {
    ++pictures;
    if (before_picture) before_picture(wsc, mode, gb);
    Picture out = wsc.framebuffer_rgb(mode, gb, false, false);
    for (int x = 0; x < kInkPixels; ++x) {
      out[static_cast<std::size_t>(x)] = ink;
      if (wsc.host_mask != nullptr) wsc.host_mask[x] = 255;
      if (wsc.host_text != nullptr) {
        wsc.host_text->pixels[static_cast<std::size_t>(x)].kind = emu::UiText::kInk;
        wsc.host_text->pixels[static_cast<std::size_t>(x)].colour = ink;
      }
    }
    if (wsc.host_fill != nullptr) wsc.host_fill->windows.push_back({0, 8, ink, 0x101010, 90});
    if (wsc.host_text != nullptr && touches) wsc.host_text->touched = true;
    return out;
  }
  void frame(emu::Wsc&) override { ++frames; }
  bool up() const override { return is_up; }
  const emu::Wsc* machine() const override { return installed_on; }
  bool live_palette(const emu::Wsc&) const override { return live; }

  std::uint32_t ink = kScreenInk;
  // Drawing done before the machine's picture is taken.
  std::function<void(emu::Wsc&, emu::ColorMode, bool)> before_picture;
  bool is_up = false;
  bool touches = false;  // marks the text records drawn on, as the drawing toolkit does
  bool live = false;
  const emu::Wsc* installed_on = nullptr;
  int frames = 0;
  int pictures = 0;
};

struct CompositorRig {
  std::unique_ptr<emu::Wsc> wsc;
  std::array<FakeScreen, 9> fakes;  // in the shell's order
  game::HostPicture host;
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(emu::kScreenPixels, 0);
  emu::UiFill fill;
  emu::UiText text;

  // `shows`, when given: the sinks are private, and show the rows' records where they lie (true)
  // or hold copies of them (false).
  explicit CompositorRig(std::optional<bool> shows = std::nullopt)
      : wsc(std::make_unique<emu::Wsc>(load_cartridge("smoke"), 0)) {
    host.private_sinks = shows.has_value();
    host.show_rows = shows.value_or(false);
    wsc->ports[0x60] = 0xE0;  // colour, 4-bit packed tiles: palettes come from RAM
    palette_level(15);
    wsc->run_frame();
    wsc->host_mask = mask.data();
    wsc->host_fill = &fill;
    wsc->host_text = &text;
    host.install(*wsc, screens());
  }

  game::HostPicture::Screens screens() {
    return {&fakes[0], &fakes[1], &fakes[2], &fakes[3], &fakes[4],
            &fakes[5], &fakes[6], &fakes[7], &fakes[8]};
  }
  FakeScreen& battle() { return fakes[0]; }
  FakeScreen& inventory() { return fakes[1]; }
  FakeScreen& party() { return fakes[3]; }
  FakeScreen& dialogue() { return fakes[6]; }

  // Every palette word's channels at `level` (the backdrop colour among them).
  void palette_level(int level) {
    const int word = level << 8 | level << 4 | level;
    for (int at = 0xFE00; at < 0x10000; at += 2) {
      wsc->ram[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(word);
      wsc->ram[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(word >> 8);
    }
  }

  void emit(game::hooks::Event event, int a, int b = 0) {
    game::Machine m = game::Machine::of(*wsc);
    game::Session::of(*wsc).registry.emit(event, m, {a, b, 0});
  }

  game::HostPicture::Picture picture(bool gb = false) {
    return host.picture(*wsc, emu::kColorPlain, gb, false);
  }
};

}  // namespace tamrok::test
