#include "game/text/reads/cell_text.h"

#include <algorithm>
#include <vector>

#include "game/text/host_codes.h"
#include "game/text/host_font.h"
#include "game/text/reads/text_values.h"
#include "game/text/text_measure.h"

namespace tamrok::game {
namespace {

constexpr int kStripRows = 10;             // rows 0-7 the cells themselves, 8-9 the cells below
constexpr std::uint8_t kShadow = 1;        // colour index of the drop shadow
constexpr std::uint8_t kInk = 2;           // colour index of the text
constexpr std::uint8_t kBlankByte = 0xD9;  // the game's blank glyph
constexpr std::uint8_t kTextTile = 0xE0;   // the tile number of every host-drawn cell
constexpr std::uint16_t kGlyphFontSegment = 0x9000;
constexpr std::uint16_t kGlyphFont = 0x1480;    // 4-bit packed item symbol tiles
constexpr std::uint16_t kSymbolWords = 0xC0E7;  // item symbol tile words, segment 0x4000

// The pixel strip: ink (0, shadow, ink), the game's own glyph pixels, and the icons' shadow
// mask (pixels that cast no shadow and take none).
struct Strip {
  explicit Strip(int cells) : width(cells * 8), ink(width * kStripRows), game(ink), mask(ink) {}

  bool inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < kStripRows; }
  void set_ink(int x, int y, std::uint8_t value) {
    if (inside(x, y)) ink[y * width + x] = value;
  }
  void set_game(int x, int y, std::uint8_t value) {
    if (inside(x, y)) game[y * width + x] = value;
  }
  void set_mask(int x, int y) {
    if (inside(x, y)) mask[y * width + x] = 1;
  }

  int width;
  std::vector<std::uint8_t> ink;
  std::vector<std::uint8_t> game;
  std::vector<std::uint8_t> mask;
};

bool stop_at(std::u32string_view text, std::size_t at, std::size_t* length) {
  for (std::u32string_view stop :
       {std::u32string_view(U"{cursor}"), std::u32string_view(U"{tab}")}) {
    if (text.substr(at, stop.size()) == stop) {
      *length = stop.size();
      return true;
    }
  }
  return false;
}

// The strip width of the text: its measured width, or under layout columns the chunks between
// the stops with each stop starting no earlier than its column.
int strip_width(std::u32string_view text, const TextLayout* layout) {
  if (layout == nullptr || layout->columns.empty()) return text_width(text);
  int width = 0;
  std::size_t chunk = 0;
  std::size_t stops = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    if (!stop_at(text, at, &length)) {
      ++at;
      continue;
    }
    if (at > chunk) width += text_width(text.substr(chunk, at - chunk)) - 2;
    if (stops < layout->columns.size()) {
      width = std::max(width, static_cast<int>(layout->columns[stops]) * 8);
    }
    ++stops;
    at += length;
    chunk = at;
  }
  if (chunk < text.size()) width += text_width(text.substr(chunk)) - 2;
  return width + 2;
}

void draw_glyph(Strip& strip, const Glyph& glyph, int pen) {
  for (int r = 0; r < kGlyphRows; ++r) {
    for (int c = 0; c < 8; ++c) {
      if ((glyph.rows[r] >> (7 - c)) & 1) strip.set_ink(pen + 1 + c, r, kInk);
    }
  }
}

void draw_orb(Strip& strip, int pen) {
  static constexpr int kSpans[7][2] = {{2, 4}, {1, 5}, {0, 6}, {0, 6}, {0, 6}, {1, 5}, {2, 4}};
  for (int r = 0; r < 7; ++r) {
    for (int c = kSpans[r][0]; c <= kSpans[r][1]; ++c) strip.set_ink(pen + 1 + c, r, kInk);
  }
}

void draw_key_shape(Strip& strip, int p) {
  for (int c = p; c <= p + 2; ++c) strip.set_ink(c, 0, kInk);
  for (int c = p - 1; c <= p + 3; ++c) strip.set_ink(c, 1, c == p + 1 ? kShadow : kInk);
  for (int c = p - 1; c <= p + 3; ++c) strip.set_ink(c, 2, kInk);
  strip.set_ink(p + 1, 3, kInk);
  strip.set_ink(p, 4, kInk);
  strip.set_ink(p + 1, 4, kInk);
  strip.set_ink(p + 1, 5, kInk);
  strip.set_ink(p, 6, kInk);
  strip.set_ink(p + 1, 6, kInk);
}

// The game's item symbol of a key item, from its symbol tile word and the packed symbol font.
void draw_item_symbol(Machine& m, Strip& strip, int item, int pen) {
  const int symbol = item_symbol(item, 0);
  const std::uint8_t low = m.rd8(0x4000, static_cast<std::uint16_t>(kSymbolWords + 2 * symbol));
  const std::uint8_t high =
      m.rd8(0x4000, static_cast<std::uint16_t>(kSymbolWords + 1 + 2 * symbol));
  const int tile = (high & 1) * 256 + low;
  const bool flip_x = (high & 0x40) != 0;
  const bool flip_y = (high & 0x80) != 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t byte = m.rd8(
          kGlyphFontSegment, static_cast<std::uint16_t>(kGlyphFont + tile * 32 + y * 4 + x / 2));
      const int value = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
      if (value == 0) continue;
      strip.set_ink(pen - 1 + (flip_x ? 7 - x : x), flip_y ? 7 - y : y,
                    value == 1 ? kShadow : kInk);
    }
  }
}

void draw_game_glyph(Machine& m, Strip& strip, std::uint8_t byte, int pen) {
  const auto glyph = tile_pixels(m, static_cast<std::uint16_t>(0x1F00 + byte));
  const auto blank = tile_pixels(m, static_cast<std::uint16_t>(0x1F00 + kBlankByte));
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t p = glyph[i];
    if (p == 1 || p == 2 || (p != 0 && p != blank[i])) strip.set_game(pen + i % 8, i / 8, p);
  }
}

void draw_icon(Strip& strip, const TokenIcon& icon, int pen) {
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const std::uint8_t value = icon.pixels[y * icon.width + x];
      const int column = pen + icon.x_offset + 1 + x;
      const int row = icon.y_offset + y;
      if (value == 1 || value == 2) strip.set_ink(column, row, kInk);
      if (value == 2 || value == 3) strip.set_mask(column, row);
    }
  }
}

void draw_characters(Machine& m, Strip& strip, std::u32string_view text, const TextLayout* layout) {
  int pen = 0;
  std::size_t stops = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = text[at];
    if (c == kSealEnd || c == kItemRunEnd ||
        (c >= kSealContinue && c < kSealContinue + kSealKinds)) {
      ++at;
    } else if (c >= kSealOrb && c < kSealOrb + kSealKinds) {
      draw_orb(strip, pen);
      pen += 10;
      ++at;
    } else if (c >= kKeyItemMark + 17 && c <= kKeyItemMark + 19) {
      draw_item_symbol(m, strip, static_cast<int>(c - kKeyItemMark), pen);
      pen += 8;
      ++at;
    } else if (c >= kKeyItemMark && c < kKeyItemMark + 0x100) {
      draw_key_shape(strip, pen);
      pen += 5;
      ++at;
    } else if (c >= kItemRunLead && c <= kItemRunLead + 0x100) {
      pen += 10;
      ++at;
    } else if (const DrawnToken token = drawn_token(text, at); token.length > 0) {
      if (token.stop) {
        if (layout != nullptr && stops < layout->columns.size()) {
          pen = std::max(pen, static_cast<int>(layout->columns[stops]) * 8);
        }
        ++stops;
      } else if (token.icon.has_pixels()) {
        draw_icon(strip, token.icon, pen);
        pen += token.icon.width + 1;
      } else {
        for (char32_t t : token.text) {
          const Glyph& glyph = font_glyph(t);
          draw_glyph(strip, glyph, pen);
          pen += glyph.advance;
        }
      }
      at += token.length;
    } else if (c >= 0xE000 && c <= 0xE0FF) {
      draw_game_glyph(m, strip, static_cast<std::uint8_t>(c - 0xE000), pen);
      pen += 8;
      ++at;
    } else {
      const Glyph& glyph = font_glyph(c);
      draw_glyph(strip, glyph, pen);
      pen += glyph.advance;
      ++at;
    }
  }
}

// Every unmasked ink pixel casts a shadow to its right and, above the last row, below; shadows
// cast none. Then the game's own glyph pixels go over everything.
std::vector<std::uint8_t> composed(const Strip& strip) {
  std::vector<std::uint8_t> out = strip.ink;
  const int w = strip.width;
  for (int y = 0; y < kStripRows; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      if (strip.ink[i] != kInk || strip.mask[i] != 0) continue;
      if (x + 1 < w && strip.ink[i + 1] == 0 && strip.mask[i + 1] == 0) out[i + 1] = kShadow;
      if (y + 1 < kStripRows && strip.ink[i + w] == 0 && strip.mask[i + w] == 0) {
        out[i + w] = kShadow;
      }
    }
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (strip.game[i] != 0) out[i] = strip.game[i];
  }
  return out;
}

std::uint16_t map_word(Machine& m, std::uint16_t address) {
  return m.rd16(0x0000, address);
}

// A cell in the last row of its screen map has no cell below to take descenders.
bool last_map_row(std::uint16_t address) {
  return ((address >> 6) & 0x1F) == 0x1F;
}

// Strip rows 8 and 9 under cell m go into the overlay of the cell below, when it shows an
// override still, or when it is of the text's palette and the rows hold ink.
void put_descenders(Machine& m, const std::vector<std::uint8_t>& pixels, int width, int cell,
                    std::uint16_t below, std::uint16_t attribute) {
  auto& overrides = m.wsc->cell_pixels;
  const std::uint16_t word = map_word(m, below);
  std::array<std::uint8_t, 64> rows{};
  bool any = false;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      rows[y * 8 + x] = pixels[(8 + y) * width + cell * 8 + x];
      any = any || rows[y * 8 + x] != 0;
    }
  }
  const auto found = overrides.find(below);
  if (found != overrides.end() && found->second.entry == word) {
    overrides[below].overlay = rows;
  } else if (any && (word & 0x1E00) == (attribute & 0x1E00)) {
    emu::CellPixels& cell_below = overrides[below];
    cell_below.entry = word;
    cell_below.base = tile_pixels(m, word);
    cell_below.overlay = rows;
  }
}

}  // namespace

std::array<std::uint8_t, 64> tile_pixels(Machine& m, std::uint16_t cell) {
  const std::uint16_t address =
      static_cast<std::uint16_t>(0x4000 + ((cell >> 13) & 1) * 0x4000 + (cell & 0x1FF) * 32);
  std::array<std::uint8_t, 64> pixels{};
  for (int y = 0; y < 8; ++y) {
    const int row = (cell & 0x8000) != 0 ? 7 - y : y;
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t byte = m.rd8(0x0000, static_cast<std::uint16_t>(address + y * 4 + x / 2));
      const int column = (cell & 0x4000) != 0 ? 7 - x : x;
      pixels[row * 8 + column] = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
  }
  return pixels;
}

int draw_text_pixels(Machine& m, std::uint16_t cell_address, std::uint16_t attribute,
                     std::u32string_view text, int max_cells, const TextLayout* layout) {
  const int width = strip_width(text, layout);
  int cells = text.empty() ? 0 : (width + 7) / 8;
  if (layout != nullptr) cells = std::max(cells, static_cast<int>(layout->cells));
  if (max_cells >= 0) cells = std::min(cells, max_cells);
  if (cells < 1) return 0;

  Strip strip(cells);
  draw_characters(m, strip, text, layout);
  const std::vector<std::uint8_t> pixels = composed(strip);

  // tamrok: a text never writes past column 31 of its row. An English text longer than the
  // game's cell budget would otherwise run into the next row, and from the last rows of screen 1
  // into RAM 0x2000 on, where the field menu keeps its saved screen copies.
  const int columns_left = 32 - ((cell_address >> 1) & 0x1F);
  const int written = std::min(cells, columns_left);

  const auto text_word = static_cast<std::uint16_t>(attribute | kTextTile);
  const auto blank = tile_pixels(m, static_cast<std::uint16_t>(attribute | kBlankByte));
  auto& overrides = m.wsc->cell_pixels;
  for (int cell = 0; cell < written; ++cell) {
    const auto address = static_cast<std::uint16_t>(cell_address + 2 * cell);
    std::array<std::uint8_t, 64> overlay{};
    if (const auto found = overrides.find(address);
        found != overrides.end() && found->second.entry == map_word(m, address)) {
      overlay = found->second.overlay;
    }
    // The word first: writing the map drops the cell's override.
    m.wr16(0x0000, address, text_word);
    emu::CellPixels& out = overrides[address];
    out.entry = text_word;
    out.under = blank;
    out.overlay = overlay;
    for (int i = 0; i < 64; ++i) {
      const std::uint8_t p = pixels[(i / 8) * strip.width + cell * 8 + i % 8];
      out.marks[i] = p;
      out.base[i] = p != 0 ? p : blank[i];
    }
    if (!last_map_row(address)) {
      put_descenders(m, pixels, strip.width, cell, static_cast<std::uint16_t>(address + 64),
                     attribute);
    }
  }
  return written;
}

}  // namespace tamrok::game
