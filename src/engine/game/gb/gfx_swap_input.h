#pragma once

// What the graphics swap's loaders share in reading their files: decimal cells read loosely
// (the leading number, as the extraction's tables are read) or strictly (a number and nothing
// else, as the hand-authored tables are read), header checks, and the two pixel packings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/png.h"

namespace tamrok::game::gb {

// Sheets are small; the cap keeps a mod's PNG from claiming a gigabyte before its size is
// checked.
inline constexpr std::uint64_t kSheetMaxPixels = 1u << 24;

// Leading blanks, a sign and decimal digits; saturates far outside every range checked, so a
// huge value can never wrap into range. Nothing when no digit follows the sign.
std::optional<std::int64_t> leading_number(std::string_view cell, std::size_t* end = nullptr);

// The leading number of the cell, 0 when it has none; anything after it is ignored.
std::int64_t loose_number(std::string_view cell);

// The cell when it is a number and nothing else (leading blanks and a sign allowed).
std::optional<std::int64_t> strict_number(std::string_view cell);

// The header row equals `names` exactly (exact: no further cells) or starts with them.
bool header_is(const std::vector<std::vector<std::string>>& rows,
               const std::vector<std::string_view>& names, bool exact);

// The sheet decoded with `palette`; false with the decoder's message.
bool decode_sheet(const std::vector<std::uint8_t>& png, const std::vector<std::uint32_t>& palette,
                  IndexedImage* image, std::string* error);

// Packs the 8 × 8 block at (x0, y0) of `pixels` (row stride `stride`) into 32 bytes at `out`,
// the left pixel of each pair in the high nibble; `value` maps each pixel first.
template <typename Value>
void pack_tile(const std::uint8_t* pixels, int stride, int x0, int y0, std::uint8_t* out,
               Value value) {
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y0 + y) * stride + x0;
    for (int x = 0; x < 8; x += 2) {
      *out++ = static_cast<std::uint8_t>((value(row[x]) & 0xF) << 4 | (value(row[x + 1]) & 0xF));
    }
  }
}

// The 16 × 16 block at (x0, y0) as a sprite tile group (128 bytes at `out`).
template <typename Value>
void pack_tile_group(const std::uint8_t* pixels, int stride, int x0, int y0, std::uint8_t* out,
                     Value value) {
  for (int q = 0; q < 4; ++q) {
    pack_tile(pixels, stride, x0 + 8 * (q & 1), y0 + 8 * (q >> 1), out + 32 * q, value);
  }
}

}  // namespace tamrok::game::gb
