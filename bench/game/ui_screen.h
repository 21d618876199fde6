#pragma once

// What a host screen draws with, for the toolkit's benchmarks.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::bench {

// A machine with window art (an outline, a bevel and a dotted interior), a window palette, a font
// and the three record sinks: what a host screen draws with.
struct Screen {
  std::unique_ptr<emu::Wsc> wsc;
  game::Chrome::Picture picture = game::Chrome::Picture(game::Chrome::kPixels, 0x204080);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(game::Chrome::kPixels);
  emu::UiText text;
  emu::UiFill fill;

  // `rom`: a cartridge of 64 KiB, which every ROM segment sees at the same offsets.
  explicit Screen(std::vector<std::uint8_t> rom = std::vector<std::uint8_t>(0x10000, 0xFF))
      : wsc(std::make_unique<emu::Wsc>(std::move(rom), std::uint64_t{0})) {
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
  game::Chrome chrome() { return game::Chrome(*wsc, picture, emu::kColorPlain, false); }
};

}  // namespace tamrok::bench
