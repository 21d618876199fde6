/*
 * Draws text and rectangles into a picture of palette indices, then cuts it into tiles and map
 * words and writes those to the ROM image. Drawing must be finished before tile_picture runs,
 * since tiles are copies of the pixels.
 */
#include "art.h"

#include <stdexcept>
#include <string>

#include "game/text/host_font.h"
#include "image.h"

namespace tamrok::cartgen {

// Goes through set, which drops pixels outside the picture, so a rectangle may overhang any edge.
void Bitmap::fill(int x, int y, int w, int h, std::uint8_t index) {
  for (int r = y; r < y + h; ++r) {
    for (int c = x; c < x + w; ++c) set(c, r, index);
  }
}

int draw_text(Bitmap& picture, int x, int y, std::string_view text, std::uint8_t index, int scale) {
  for (const char c : text) {
    // The step through unsigned char keeps bytes above 0x7F from turning negative where char is
    // signed; each byte is looked up as its own character.
    const game::Glyph& glyph = game::font_glyph(static_cast<char32_t>(static_cast<unsigned char>(c)));
    for (int row = 0; row < game::kGlyphRows; ++row) {
      for (int column = 0; column < 8; ++column) {
        if ((glyph.rows[static_cast<std::size_t>(row)] & (0x80 >> column)) == 0) continue;
        picture.fill(x + column * scale, y + row * scale, scale, scale, index);
      }
    }
    x += glyph.advance * scale;
  }
  return x;
}

int text_width(std::string_view text, int scale) {
  int width = 0;
  for (const char c : text) {
    width += game::font_glyph(static_cast<char32_t>(static_cast<unsigned char>(c))).advance * scale;
  }
  return width;
}

Tile tile_at(const Bitmap& picture, int column, int row) {
  Tile tile{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; x += 2) {
      const std::uint8_t left = picture.at(column * 8 + x, row * 8 + y) & 15;
      const std::uint8_t right = picture.at(column * 8 + x + 1, row * 8 + y) & 15;
      // Pixels 6 and 7 of row 2 go to byte 11; values 3 and 10 pack to 0x3A.
      tile[static_cast<std::size_t>(y * 4 + x / 2)] = static_cast<std::uint8_t>(left << 4 | right);
    }
  }
  return tile;
}

TiledPicture tile_picture(const Bitmap& picture, std::size_t max_tiles, std::uint16_t first_tile,
                          std::uint16_t attributes) {
  TiledPicture out;
  // The division drops a partial cell at the right or bottom edge.
  for (int row = 0; row < picture.height / 8; ++row) {
    for (int column = 0; column < picture.width / 8; ++column) {
      const Tile tile = tile_at(picture, column, row);
      std::size_t index = 0;
      while (index < out.tiles.size() && out.tiles[index] != tile) ++index;
      if (index == out.tiles.size()) {
        // Checked only for a new tile, so exactly max_tiles distinct tiles still fit.
        if (out.tiles.size() == max_tiles) {
          throw std::length_error("a picture needs more than " + std::to_string(max_tiles) +
                                  " tiles");
        }
        out.tiles.push_back(tile);
      }
      // Added, not ORed, and cut to 16 bits: the battle's top menu passes 0x1E00 - 0x041E, which
      // the game's own addition of 0x041E undoes.
      out.map.push_back(static_cast<std::uint16_t>(first_tile + index + attributes));
    }
  }
  return out;
}

void put_tiles(std::span<std::uint8_t> rom, std::uint32_t at, std::span<const Tile> tiles) {
  for (const Tile& tile : tiles) {
    put(rom, at, tile);
    at += 32;
  }
}

void put_palette(std::span<std::uint8_t> rom, std::uint32_t at, const Palette& palette) {
  for (const std::uint16_t colour : palette) {
    put16(rom, at, colour);
    at += 2;
  }
}

void put_map(std::span<std::uint8_t> rom, std::uint32_t at, std::span<const std::uint16_t> words) {
  for (const std::uint16_t word : words) {
    put16(rom, at, word);
    at += 2;
  }
}

}  // namespace tamrok::cartgen
