#pragma once

// The regions of a battle frame's effect sprites that the animation lights are made of: the
// sampled grid of the upper 80 lines, flood-filled into at most eight connected groups.

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok {

inline constexpr int kLightGridWidth = 224;
inline constexpr int kLightGridHeight = 80;  // the battle's upper lines; the lower are its menu
using LightGrid = std::array<std::uint16_t, kLightGridWidth * kLightGridHeight>;

struct LightGroup {
  double weight = 0;  // sum of the cell values
  double sum_x = 0;   // sums of (column + 0.5) x value and (row + 0.5) x value
  double sum_y = 0;
  std::int32_t count = 0;
  std::int32_t min_x = 0;  // bounding cells, inclusive
  std::int32_t min_y = 0;
  std::int32_t max_x = 0;
  std::int32_t max_y = 0;
};

// The connected regions of non-zero cells (4-neighbour), in scan order of their first cell.
// Whenever a ninth appears, the two whose centres lie closest merge into the older one.
std::vector<LightGroup> connected_light_groups(LightGrid grid);

}  // namespace tamrok
