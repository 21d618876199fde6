#pragma once

// The world cards' titles from the host's own art. During a world card the game reports through
// Event 33 which card shows (kind 11), its fade level (10), the reveal progress of each picture
// line (13) and the card's end (0); the lettering follows it and reveals each of the card's four
// parts from the left as the game's wave passes. The art exists at the screen's resolution and
// at eight times it; the compositor can blend the first into the picture, the world-card overlay
// draws both on the GPU.

#include <array>
#include <cstdint>
#include <vector>

#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class WorldCardLettering {
 public:
  static constexpr int kCards = 4;
  static constexpr int kParts = 4;
  static constexpr int kLines = 32;
  static constexpr int kFirstLine = 48;  // the picture line of line progress entry 0

  // One decoded part: the bounding box of its visible pixels on the canvas, and the rectangle
  // the reveal is measured against.
  struct Part {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    bool empty() const { return width <= 0 || height <= 0; }
  };

  // A run of rows of one part to draw, on the part's canvas.
  struct Slice {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    bool operator==(const Slice&) const = default;
  };

  void attach(emu::Wsc& wsc);
  bool active(const emu::Wsc& wsc) const;
  float opacity(const emu::Wsc& wsc) const;
  std::vector<Slice> slices(bool high_resolution, int part) const;
  void composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, bool high_resolution) const;

  // The decoded art, shared and read-only; the first call decodes all 32 parts (once, even when
  // several threads ask together). Out-of-range cards or parts give an empty part.
  static const Part& part(int card, bool high_resolution, int k);

  int card() const { return card_; }
  int level() const { return level_; }
  int line_progress(int line) const { return progress_[static_cast<std::size_t>(line)]; }

 private:
  void on_event(emu::Wsc& wsc, const hooks::Args& args);
  std::vector<Slice> slices_of(int card, bool high_resolution, int k) const;

  hooks::Subscription subscription_;
  std::uint64_t generation_ = 0;
  std::int32_t card_ = 0;
  std::int32_t level_ = 0;
  std::array<std::int32_t, kLines> progress_{};
};

}  // namespace tamrok::game
