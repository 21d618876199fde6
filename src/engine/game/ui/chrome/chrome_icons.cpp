// The small pictures of the host screens: button icons for text tokens, seal orbs, the key, the
// item-class symbols read from the cartridge's own tables (so a host screen shows the symbols the
// game shows), the selection arrow, the pointing hand and the scroll markers, each with its Game
// Boy look.

#include <algorithm>
#include <cstdint>

#include "game/runtime/machine.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome/chrome_art.h"
#include "game/ui/chrome/chrome_colour.h"

namespace tamrok::game {

namespace {

using chrome_colour::per_channel;
using chrome_colour::rounded;

constexpr std::uint32_t kOrbShadow = 0x101010;
// The low nine bits of kArrowWord, 0x0FEE & 0x1FF = 494, so both must change together. The word's
// bits 9 to 11 are 7, which a sprite draw turns into palette 8 + 7 = 15.
constexpr int kArrowTile = 494;
constexpr std::uint16_t kArrowWord = 0x0FEE;
constexpr std::uint16_t kHandWords[4] = {0x0FFB, 0x0FFC, 0x0FFD, 0x0FFE};

// Where the game keeps its item symbols: the glyph of each symbol, the tile word of each glyph,
// and the glyphs' pixels (cartridge data, not tile memory).
constexpr std::uint16_t kSymbolGlyphs = 0x6EE0;
// Only the tile words are read through this segment; the glyph numbers and pixels are read through
// kRecordSegment.
constexpr std::uint16_t kWordSegment = 0x4000;
constexpr std::uint16_t kGlyphWords = 0xC0E7;
constexpr std::uint16_t kGlyphPixels = 0x1480;
// The glyph number that means nothing is drawn. item_icon also starts from it, so a negative
// symbol ends up here without a table read.
constexpr int kNoGlyph = 255;

// Symbols drawn as the toolkit's own key picture, before any cartridge table is consulted.
bool key_symbol(int s) {
  return (s >= 20 && s <= 26) || s == 30 || s == 31;
}

// The Game Boy look's grey of a colour, by its brightness.
std::uint16_t grey_of(std::uint32_t colour) {
  // Each bound belongs to the lighter grey: a luma of 136 gives 0xAAA, 135 gives 0x555.
  const std::uint32_t l = Chrome::luma(colour);
  return l >= 221 ? 0xFFF : l >= 136 ? 0xAAA : l >= 51 ? 0x555 : 0x000;
}

}  // namespace

// Pixel codes: 0 is transparent, 2 takes the second colour, 3 the accent, and any other code the
// body colour.
void Chrome::button_icon(const TokenIcon& icon, int x, int y, Ink ink, Window window,
                         bool shadow) {
  // The product is formed in size_t after the sign checks, so code_at stays within the pixels for
  // every row and column below.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.pixels.size() < static_cast<std::size_t>(icon.width) * icon.height) {
    return;
  }
  // The icon's own colours apply only outside the title fade and the Game Boy look; otherwise all
  // colours come from the inks and window greys, so the icon follows its surroundings.
  const bool own = ink != Ink::title_fade && !gb_;
  const std::uint32_t body = own && icon.body ? *icon.body : color(ink, window);
  const std::uint32_t shade =
      own && icon.shadow ? *icon.shadow
                         : color(ink == Ink::title_fade ? Ink::title_fade_shadow : Ink::shadow, window);
  std::uint32_t second = body;
  if (own) {
    second = icon.second.value_or(body);
  } else {
    std::uint32_t light = 0;
    window_greys(light, second);
    if (ink == Ink::title_fade) second = title_hint_faded(second);
  }
  const int ox = x + icon.x_offset;
  const int oy = y + icon.y_offset;
  const auto code_at = [&](int r, int c) { return icon.pixels[static_cast<std::size_t>(r) * icon.width + c]; };
  // The whole shadow goes down before the face, so a face pixel covers the shadow of its
  // upper-left neighbour. Codes 2 and 3 cast none.
  if (shadow) {
    for (int r = 0; r < icon.height; ++r) {
      for (int c = 0; c < icon.width; ++c) {
        const std::uint8_t code = code_at(r, c);
        if (code != 0 && code != 2 && code != 3) pixel(ox + c + 1, oy + r + 1, shade);
      }
    }
  }
  for (int r = 0; r < icon.height; ++r) {
    for (int c = 0; c < icon.width; ++c) {
      const std::uint8_t code = code_at(r, c);
      if (code == 0) continue;
      if (code == 3) {
        // Without own colours or an accent, the pixel keeps what was there, which may be shadow
        // from the first pass.
        if (own && icon.accent) pixel(ox + c, oy + r, *icon.accent);
      } else {
        pixel(ox + c, oy + r, code == 2 ? second : body);
      }
    }
  }
}

// The four colours start as the Game Boy greys, the same for every q. Otherwise q 4 has fixed
// colours and 0 to 3 derive theirs from one ink.
void Chrome::seal_orb(int q, int x, int y) {
  if (q < 0 || q > 4) return;
  std::uint32_t base = 0xA0A0A0, light = 0xF0F0F0, shade = 0x505050, high = 0xF0F0F0;
  if (!gb_ && q == 4) {
    base = 0xFCC438;
    light = 0xFFEC96;
    shade = 0xD0881C;
    high = 0xFFFFFF;
  } else if (!gb_) {
    // Relies on the four seal inks being consecutive from seal_black, in the order of q.
    base = color(static_cast<Ink>(static_cast<int>(Ink::seal_black) + q));
    // The white seal's body is dimmed so its highlight still stands out.
    if (q == 2) base = per_channel(base, [](std::uint32_t c) { return rounded(9 * c, 10); });
    // The shade is 62 percent of the body and the light lies halfway to white. A channel of 200
    // gives 124 and 228: 455 / 2 is an exact half, which goes to the even neighbour.
    shade = per_channel(base, [](std::uint32_t c) { return rounded(62 * c, 100); });
    light = per_channel(base, [](std::uint32_t c) { return rounded(c + 255, 2); });
    high = 0xFFFFFF;
  }
  const auto& art = chrome_art::kSealOrb;
  if (!gb_) {
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        if (art[r][c] != '.') pixel(x + c + 1, y + r + 1, kOrbShadow);
      }
    }
  }
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 7; ++c) {
      switch (art[r][c]) {
        case 'H': pixel(x + c, y + r, high); break;
        case 'L': pixel(x + c, y + r, light); break;
        case 'B': pixel(x + c, y + r, base); break;
        case 'S': pixel(x + c, y + r, shade); break;
        default: break;
      }
    }
  }
}

void Chrome::key_icon(int x, int y) {
  const auto& art = chrome_art::kKey;
  if (!gb_) {
    // The body starts at x + 1, so each of its pixels casts shadow on the cell to its right and
    // the cell below. Drawn first, so the body stays on top.
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        if (art[r][c] == '.') continue;
        pixel(x + c + 2, y + r, kOrbShadow);
        pixel(x + c + 1, y + r + 1, kOrbShadow);
      }
    }
  }
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5; ++c) {
      const char k = art[r][c];
      if (k == '.') continue;
      std::uint32_t colour = 0;
      if (gb_) {
        colour = k == '#' ? 0xF0F0F0 : 0xA0A0A0;
      } else {
        colour = k == 'G' ? 0xFCC438 : k == 'H' ? 0xFFEC96 : k == 'S' ? 0xD0881C : k == 'L' ? 0xFFD664 : 0x100A06;
      }
      pixel(x + 1 + c, y + r, colour);
    }
  }
}

void Chrome::item_icon(int s, int x, int y) {
  const bool observed = observing_now();
  Draw draw;
  draw.kind = 4;
  draw.x = x;
  draw.y = y;
  draw.width = draw.height = draw.limit = 8;
  draw.symbol = s;
  // Each drawn pixel inside the clip, for the observer.
  const auto note = [&](int px, int py) {
    if (observed && inside(px, py)) draw.pixels.push_back(py * kWidth + px);
  };
  if (key_symbol(s)) {
    key_icon(x, y);
    if (observed) {
      // Repeats the body's positions from key_icon, including the one-column offset; the key's
      // shadow is not reported.
      for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
          if (chrome_art::kKey[r][c] != '.') note(x + 1 + c, y + r);
        }
      }
      draw.drawn = true;
      observe(draw);
    }
    return;
  }
  const Machine m = Machine::of(wsc_);
  int g = kNoGlyph;
  if (s >= 0) {
    // A non-negative answer from item_symbol takes precedence over the cartridge's table byte.
    g = item_symbol(s, -1);
    if (g < 0) g = m.rd8(kRecordSegment, static_cast<std::uint16_t>(kSymbolGlyphs + s));
  }
  if (g != kNoGlyph) {
    // Tile words take two bytes each, so glyph 3 is read at 0xC0E7 + 6. Bits 0 to 8 hold the tile,
    // 9 to 12 the palette, 0x4000 mirrors columns and 0x8000 mirrors rows.
    const std::uint16_t word = m.rd16(kWordSegment, static_cast<std::uint16_t>(kGlyphWords + 2 * g));
    const int t = word & 0x1FF;
    const int palette = (word >> 9) & 15;
    const auto* pattern = gb_ ? gb_item_icon(g) : nullptr;
    for (int r = 0; r < 8; ++r) {
      const int row = (word & 0x8000) != 0 ? 7 - r : r;
      for (int c = 0; c < 8; ++c) {
        if (pattern != nullptr) {
          // The Game Boy look's own pattern stands in for the glyph as drawn.
          const char k = (*pattern)[r][c];
          if (k == '.') continue;
          pixel(x + c, y + r, shown(k == '#' ? 0x000 : k == '+' ? 0x555 : 0xAAA));
          note(x + c, y + r);
          continue;
        }
        // A tile row is four bytes, two pixels to a byte, high half first. Tile 2, row 1, column 5
        // reads 0x1480 + 64 + 4 + 2 = 0x14C6 and takes the low half.
        const int column = (word & 0x4000) != 0 ? 7 - c : c;
        const std::uint8_t byte = m.rd8(
            kRecordSegment, static_cast<std::uint16_t>(kGlyphPixels + 32 * t + 4 * row + column / 2));
        const int index = (column & 1) == 0 ? byte >> 4 : byte & 15;
        if (index == 0) continue;
        if (gb_) {
          pixel(x + c, y + r, shown(grey_of(rgb(palette, index, false))));
        } else {
          icon_pixel(x + c, y + r, palette, index, false);
        }
        note(x + c, y + r);
      }
    }
  }
  if (observed) {
    // A symbol without a glyph is still reported, with drawn false and no pixels.
    draw.drawn = g != kNoGlyph;
    observe(draw);
  }
}

// Null for a glyph beyond the pattern table; item_icon then draws the cartridge glyph in greys.
const std::array<std::string_view, 8>* Chrome::gb_item_icon(int n) {
  if (n < 0 || n >= static_cast<int>(chrome_art::kGbItemIcons.size())) return nullptr;
  return &chrome_art::kGbItemIcons[static_cast<std::size_t>(n)];
}

void Chrome::cursor(int x, int y, bool centred, int height) {
  if (!art_ready_) return;
  // With y 20 and height 12, top is 22. The tile arrow sits one row lower, at 23, the same row the
  // glyph overload reaches with y + height / 2 - 3.
  const int top = centred ? y + height / 2 - 4 : y;
  Draw draw;
  if (gb_) {
    gb_pattern(chrome_art::kGbArrow, 8, x, top, false, draw);
  } else {
    // Keeps tile() from reporting the arrow as a plain tile, since the cursor reports itself
    // below. The flag must be set again before leaving.
    observe_tiles_ = false;
    tile(kArrowWord, x, top + 1, false, true, false);
    observe_tiles_ = true;
    if (observing_now()) draw.pixels = sprite_ink(kArrowTile, x, top + 1);
  }
  if (observing_now()) {
    draw.kind = 2;
    draw.x = x;
    draw.y = gb_ ? top : top + 1;
    draw.width = draw.height = draw.limit = 8;
    observe(draw);
  }
}

// Takes colour indices row by row, as arrow() returns them. The Game Boy look ignores the glyph
// and draws its own arrow, centred.
void Chrome::cursor(int x, int y, const std::array<std::uint8_t, 64>& glyph, int height) {
  if (!art_ready_) return;
  if (gb_) {
    cursor(x, y, true, height);
    return;
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int k = glyph[static_cast<std::size_t>(8 * r + c)];
      if (k != 0) icon_pixel(x + c, y + height / 2 - 3 + r, 15, k, true);
    }
  }
}

std::array<std::uint8_t, 64> Chrome::arrow() const {
  std::array<std::uint8_t, 64> out{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) out[static_cast<std::size_t>(8 * r + c)] = static_cast<std::uint8_t>(index(kArrowTile, c, r));
  }
  return out;
}

void Chrome::hand(int x, int y) {
  if (!art_ready_) return;
  // Top left, top right, bottom left, bottom right: the order of kHandWords.
  const int at[4][2] = {{x, y}, {x + 8, y}, {x, y + 8}, {x + 8, y + 8}};
  if (observing_now()) {
    Draw draw;
    draw.kind = 2;
    draw.x = x;
    draw.y = y;
    draw.width = draw.height = draw.limit = 16;
    for (int q = 0; q < 4; ++q) {
      const std::vector<int> ink = sprite_ink(kHandWords[q] & 0x1FF, at[q][0], at[q][1]);
      draw.pixels.insert(draw.pixels.end(), ink.begin(), ink.end());
    }
    // Pixels were gathered tile by tile, so positions from the left and right tiles must be merged
    // into picture order.
    std::sort(draw.pixels.begin(), draw.pixels.end());
    draw.pixels.erase(std::unique(draw.pixels.begin(), draw.pixels.end()), draw.pixels.end());
    observe(draw);
  }
  observe_tiles_ = false;
  for (int q = 0; q < 4; ++q) tile(kHandWords[q], at[q][0], at[q][1], false, true, false);
  observe_tiles_ = true;
}

void Chrome::scroll_marker(int x, int y, bool flip, std::uint32_t colour, bool recolour) {
  if (!art_ready_) return;
  Draw draw;
  if (gb_) {
    gb_pattern(chrome_art::kGbMoreBelow, 4, x, y, flip, draw);
  } else {
    // Tile 494 turned a quarter: the arrow pointing right becomes one pointing down.
    static constexpr int kColumns[4] = {0, 2, 4, 7};
    // Marker column j reads tile row 7 - j, and marker row r reads one of four sampled tile
    // columns. At j 0, r 0 that is column 0, row 7; flipped, it is column 7, so the marker points
    // up.
    const auto index_at = [&](int j, int r) {
      return index(kArrowTile, kColumns[flip ? 3 - r : r], 7 - j);
    };
    // When recolouring, the darkest index in use keeps its palette colour and the rest take the
    // given one. Equal lumas keep the first index found.
    int darkest = -1;
    std::uint32_t darkest_luma = 0;
    if (recolour) {
      for (int r = 0; r < 4; ++r) {
        for (int j = 0; j < 8; ++j) {
          const int k = index_at(j, r);
          if (k == 0) continue;
          const std::uint32_t l = luma(rgb(15, k, true));
          if (darkest < 0 || l < darkest_luma) {
            darkest = k;
            darkest_luma = l;
          }
        }
      }
    }
    for (int r = 0; r < 4; ++r) {
      for (int j = 0; j < 8; ++j) {
        const int k = index_at(j, r);
        if (k == 0) continue;
        pixel(x + j, y + r, recolour && k != darkest ? colour : rgb(15, k, true));
        // Checked per axis, because a column off the side would otherwise yield the position of a
        // pixel in a neighbouring row.
        if (x + j >= 0 && x + j < kWidth && y + r >= 0 && y + r < kHeight) {
          draw.pixels.push_back((y + r) * kWidth + x + j);
        }
      }
    }
  }
  if (observing_now()) {
    draw.kind = 3;
    draw.x = x;
    draw.y = y;
    draw.width = draw.limit = 8;
    draw.height = 4;
    observe(draw);
  }
}

void Chrome::trend_mark(int x, int y, bool up) {
  scroll_marker(x, y, up, color(up ? Ink::better : Ink::worse, Window::active), true);
}

// Each row needs at least eight characters. Only pixels are added to draw; its kind, place and
// size are left to the caller.
void Chrome::gb_rows(const std::string_view* rows, int n, int x, int y, bool flip, Draw& draw) {
  const std::uint32_t colour = rgb(15, 2, false);
  for (int i = 0; i < n; ++i) {
    const std::string_view row = rows[flip ? n - 1 - i : i];
    for (int k = 0; k < 8; ++k) {
      if (row[static_cast<std::size_t>(k)] == '.') continue;
      pixel(x + k, y + i, colour);
      if (x + k >= 0 && x + k < kWidth && y + i >= 0 && y + i < kHeight) {
        draw.pixels.push_back((y + i) * kWidth + x + k);
      }
    }
  }
}

// Takes a bare tile number and applies no flips, which suits the arrow and hand words, as they
// have no flip bits.
std::vector<int> Chrome::sprite_ink(int tile, int x, int y) const {
  std::vector<int> out;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (y + r < 0 || y + r >= kHeight || x + c < 0 || x + c >= kWidth) continue;
      if (index(tile, c, r) != 0) out.push_back((y + r) * kWidth + x + c);
    }
  }
  return out;
}

// The first row with ink as displayed, or 8 for an empty tile. With the vertical flip, ink only in
// stored row 5 gives 2. The horizontal flip cannot change the answer, so it is not read.
int Chrome::tile_ink_top(std::uint16_t word, bool ignore_bank) const {
  const int t = (word & 0x1FF) + ((word & 0x2000) != 0 && !ignore_bank ? 512 : 0);
  for (int r = 0; r < 8; ++r) {
    const int row = (word & 0x8000) != 0 ? 7 - r : r;
    for (int c = 0; c < 8; ++c) {
      if (index(t, c, row) != 0) return r;
    }
  }
  return 8;
}

}  // namespace tamrok::game
