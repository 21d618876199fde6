#include "glyph_body.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/rom/pixel_font.h"

namespace tamrok::cartgen {

// A glyph that fits (the half-width signs) is copied, centred in height. Kana and the other
// full-width characters stand in a 12 x 12 cell and are halved and more: its rows, then its
// columns, join in the seven groups of one to three that change the fewest pixels, so that a
// kana's strokes stay apart where they cross the lines and the blank edges and doubled lines
// are what goes.
tamrok_tools::Bitmap pixel_glyph_body(char32_t c) {
  constexpr int kCell = 12, kWidest = 3;
  const app::pixel_font::PixelGlyph* glyph = app::pixel_font::find(static_cast<std::uint32_t>(c));
  if (glyph == nullptr) glyph = app::pixel_font::find(0xFF1F);  // the full-width "?"
  const bool fits = glyph->width <= kGlyphBody && glyph->height <= kGlyphBody;
  const int size = fits ? kGlyphBody : kCell;
  const int left = fits ? 0 : glyph->x_offset,
            top = fits ? (kGlyphBody - glyph->height) / 2 : glyph->y_offset;
  tamrok_tools::Bitmap cell(static_cast<std::size_t>(size),
                            std::vector<int>(static_cast<std::size_t>(size), 0));
  const auto rows = app::pixel_font::rows();
  for (int y = 0; y < glyph->height; ++y) {
    const std::uint32_t mask = rows[static_cast<std::size_t>(glyph->first_row + y)];
    for (int x = 0; x < glyph->width; ++x) {
      const int cx = left + x, cy = top + y;
      if ((mask & (0x80000000u >> x)) != 0 && cx >= 0 && cx < size && cy >= 0 && cy < size) {
        cell[static_cast<std::size_t>(cy)][static_cast<std::size_t>(cx)] = 1;
      }
    }
  }
  if (fits) return cell;
  using tamrok_tools::fewest_change_groups;
  const auto row_groups = fewest_change_groups(cell, kGlyphBody, kWidest);
  std::vector<std::vector<int>> every_column;
  for (int x = 0; x < kCell; ++x) every_column.push_back({x});
  const tamrok_tools::Bitmap short_rows = tamrok_tools::reduce(cell, row_groups, every_column);
  const auto column_groups = fewest_change_groups(tamrok_tools::transpose(short_rows), kGlyphBody, kWidest);
  return tamrok_tools::reduce(short_rows, {{0}, {1}, {2}, {3}, {4}, {5}, {6}}, column_groups);
}

}  // namespace tamrok::cartgen
