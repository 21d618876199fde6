#pragma once

// The 8x8-block rectangles around a frame's UI pixels: the world renderer draws its UI grid
// only inside them. Each UI pixel protects the blocks its 5x5 neighbourhood touches, so a grid
// that spreads a pixel's edge by up to two output pixels stays inside; blocks are merged into
// horizontal runs per block row, and equal runs of consecutive rows into one taller rectangle.

#include <cstdint>
#include <span>
#include <vector>

namespace tamrok {

struct ProtectedRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ProtectedRect&) const = default;
};

class ProtectedRegions {
 public:
  static constexpr int kBlockRows = 18;
  static constexpr int kBlockColumns = 28;

  // The influence buffer's figures of the frame's shadow pass, shown as the shadow statistics.
  struct StampStatistics {
    std::uint64_t stamped_pixels = 0;
    std::uint64_t cleared_pixels = 0;
    std::uint32_t stamps = 0;
    std::uint32_t passes = 0;
    std::uint32_t draws = 0;
  };

  // Rebuilds the list from a 224x144 mask: a pixel counts when its red byte is non-zero, or,
  // with `include_marked`, when its green byte is 0xFE or 0xFF.
  void update(std::span<const std::uint32_t> mask, bool include_marked);

  std::uint64_t covered_pixels = 0;  // drawn by the last pass over the regions
  int draws = 0;
  std::vector<ProtectedRect> regions;
  StampStatistics statistics;
};

}  // namespace tamrok
