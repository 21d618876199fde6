#pragma once

// The picture the touch controls are drawn from, drawn in code: white shapes on transparency,
// anti-aliased, in a grid of square cells. Drawing tints nothing, so only the alpha carries the
// shapes; bases are outlines over a faint fill so that a white label on top still reads.

#include <cstdint>
#include <vector>

namespace tamrok::ui {

// The cells of the grid, as (column, row).
struct TouchArtCell {
  int column = 0;
  int row = 0;
};
namespace touch_art {
inline constexpr int kCell = 512;  // pixels per cell side
inline constexpr int kColumns = 4;
inline constexpr int kRows = 3;
inline constexpr int kWidth = kCell * kColumns;
inline constexpr int kHeight = kCell * kRows;

inline constexpr TouchArtCell kCrossPad{0, 0};
inline constexpr TouchArtCell kCircle{1, 0};
inline constexpr TouchArtCell kRoundedRect{2, 0};  // drawn over a 2:1 box
inline constexpr TouchArtCell kThreeBars{3, 0};
inline constexpr TouchArtCell kLetterA{0, 1};
inline constexpr TouchArtCell kLetterB{1, 1};
inline constexpr TouchArtCell kDoubleChevron{2, 1};
inline constexpr TouchArtCell kStartLettering{3, 1};  // drawn over a 2:1 box
inline constexpr TouchArtCell kLetterY{0, 2};
inline constexpr TouchArtCell kLetterX{1, 2};
}  // namespace touch_art

// kWidth × kHeight pixels 0xAARRGGBB, row-major; every pixel is white with some alpha.
std::vector<std::uint32_t> draw_touch_art();

}  // namespace tamrok::ui
