// The toolkit's lettering: one line of host text laid out in the host pixel font, with the game's
// own glyphs for what the font lacks, button icons for text tokens, seal orbs and spans, and item
// symbols. A line passes through the steps below; each either hands it on or draws it as pieces
// through `text` again, so a piece reaching the plain step holds only glyphs.
//
// Bad text (translated or modded) never fails: a "{" that opens no token is drawn as itself, a
// character neither font has as "?", and a line too long for its room is cut at the last whole
// glyph.

#include <algorithm>
#include <vector>

#include "game/text/host_codes.h"
#include "game/text/host_font.h"
#include "game/text/key_items.h"
#include "game/text/seals.h"
#include "game/text/text_measure.h"
#include "game/text/text_token.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

namespace {

constexpr int kGridRows = 10;     // nine glyph rows and the shadow's
constexpr int kGameGlyphAdvance = 8;
constexpr std::uint32_t kGameFont = 0x6000;  // tile of game glyph b: 0x6000 + 32 b
constexpr int kSymbolAdvance = 10;
constexpr int kSealAdvance = 10;

// Cell codes of the line grid. A cell whose low four bits are 2 is drawn in the main ink, every
// other one in the shadow colour.
constexpr std::uint8_t kInk = 0x02;
constexpr std::uint8_t kShadow = 0x11;
constexpr std::uint8_t kGameShade = 0x21;
constexpr std::uint8_t kGameInk = 0x22;

bool is_mark(char32_t c) {
  return (c >= kItemRunLead && c <= kItemRunGap) || (c >= kKeyItemMark && c <= kItemRunEnd) ||
         (c >= kSealOrb && c <= kSealEnd) || (c >= kSealContinue && c < kSealContinue + kSealKinds);
}

bool has_seal_token(std::u32string_view line) {
  return line.find(U"{seal:") != std::u32string_view::npos ||
         line.find(U"{/seal}") != std::u32string_view::npos;
}

Chrome::Ink seal_ink_of(int q) {
  return static_cast<Chrome::Ink>(static_cast<int>(Chrome::Ink::seal_black) + q);
}

bool is_seal_ink(Chrome::Ink ink) {
  return ink >= Chrome::Ink::seal_black && ink <= Chrome::Ink::seal_fourfold;
}

// The inks whose letters keep their shadow in the Game Boy look only when asked; everything
// else follows the game's current font.
bool title_ink(Chrome::Ink ink) {
  return ink == Chrome::Ink::title || ink == Chrome::Ink::story || ink == Chrome::Ink::title_fade ||
         ink == Chrome::Ink::title_dim;
}

Chrome::Ink shadow_ink_of(Chrome::Ink ink) {
  switch (ink) {
    case Chrome::Ink::title:
    case Chrome::Ink::title_dim:
      return Chrome::Ink::title_shadow;
    case Chrome::Ink::title_fade:
      return Chrome::Ink::title_fade_shadow;
    case Chrome::Ink::story:
      return Chrome::Ink::story_shadow;
    default:
      return Chrome::Ink::shadow;
  }
}

std::u32string widened(const std::string& narrow) {
  std::u32string out;
  for (const char c : narrow) out += static_cast<unsigned char>(c);
  return out;
}

// The length of the layout stop at `at`, or 0.
std::size_t stop_length(std::u32string_view line, std::size_t at) {
  if (line[at] != U'{') return 0;
  const DrawnToken token = drawn_token(line, at);
  return token.stop ? token.length : 0;
}

// The pen advance of a piece drawn by `text`: its measure without the column before the first
// glyph and the one after the last. An empty piece takes no room.
int advance_of(std::u32string_view piece) {
  return piece.empty() ? 0 : Chrome::text_width(piece) - 2;
}

}  // namespace

void Chrome::text(std::u32string_view line, int x, int y, Ink ink, int width, Window window,
                  bool shadow) {
  if (!art_ready_ || line.empty()) return;
  if (line.find(U'{') != std::u32string_view::npos) {
    if (has_seal_token(line)) {
      const std::u32string expanded = expand_seals(line);
      if (expanded != line) {
        text(expanded, x, y, ink, width, window, shadow);
        return;
      }
    }
    // Tokens without icons read as their text; once one token has an icon the line is laid
    // out piece by piece. The layout stops ("{cursor}", "{tab}") place the game's own text and
    // take no room in a line the toolkit draws, as `text_width` measures them.
    std::u32string flat;
    bool icons = false;
    for (std::size_t i = 0; i < line.size();) {
      TextToken token;
      if (const std::size_t stop = stop_length(line, i); stop > 0) {
        i += stop;
      } else if (line[i] == U'{' && text_token_at(line.substr(i), &token)) {
        icons = icons || token_icon(token).has_pixels();
        flat += widened(token_text(token));
        i += token.length;
      } else {
        flat += line[i++];
      }
    }
    if (icons) {
      icon_tokens(line, x, y, ink, width, window, shadow);
      return;
    }
    if (flat != line) {
      text(flat, x, y, ink, width, window, shadow);
      return;
    }
  }
  if (std::any_of(line.begin(), line.end(), is_mark)) {
    marked_line(line, x, y, ink, width, window, shadow);
    return;
  }
  plain_text(line, x, y, ink, width, window, shadow);
}

void Chrome::icon_tokens(std::u32string_view line, int x, int y, Ink ink, int width,
                         Window window, bool shadow) {
  const bool icon_shadow = shadow && (ink == Ink::title_fade ? !gb_ : font_shadow_);
  int pen = 0;
  const auto piece = [&](std::u32string_view run) {
    if (run.empty()) return;
    text(run, x + pen, y, ink, std::max(0, width - pen), window, shadow);
    pen += advance_of(run);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (const std::size_t stop = stop_length(line, i); stop > 0) {
      piece(line.substr(start, i - start));
      i += stop;
      start = i;
      continue;
    }
    TextToken token;
    if (line[i] != U'{' || !text_token_at(line.substr(i), &token)) {
      ++i;
      continue;
    }
    piece(line.substr(start, i - start));
    const TokenIcon icon = token_icon(token);
    if (!icon.has_pixels()) {
      piece(widened(token_text(token)));
    } else if (pen + icon.width <= width) {
      button_icon(icon, x + 1 + pen, y - 1, ink, window, icon_shadow);
      pen += icon.width + 1;
    }
    i += token.length;
    start = i;
  }
  piece(line.substr(start));
}

void Chrome::marked_line(std::u32string_view line, int x, int y, Ink ink, int width,
                         Window window, bool shadow) {
  int pen = 0;
  Ink current = ink;
  std::size_t start = 0;
  const auto piece = [&](std::size_t end) {
    const std::u32string_view run = line.substr(start, end - start);
    if (run.empty()) return;
    text(run, x + pen, y, current, std::max(0, width - pen), window, shadow);
    pen += advance_of(run);
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char32_t c = line[i];
    if (!is_mark(c)) continue;
    piece(i);
    start = i + 1;
    if (c == kItemRunEnd || c == kSealEnd) {
      current = ink;
    } else if (c >= kSealOrb && c < kSealEnd) {
      const int q = static_cast<int>(c - kSealOrb);
      current = seal_ink_of(q);
      if (pen + kSealAdvance <= width) seal_orb(q, x + 1 + pen, y);
      pen += kSealAdvance;
    } else if (c >= kSealContinue) {
      current = seal_ink_of(static_cast<int>(c - kSealContinue));
    } else {
      // An item symbol (item runs) or a marked symbol (the compact key marks).
      const bool marked = c >= kKeyItemMark;
      const int s = marked ? static_cast<int>(c - kKeyItemMark)
                           : c == kItemRunGap ? -1 : static_cast<int>(c - kItemRunLead);
      const bool key_shape = marked && s >= 17 && s <= 19;
      const int advance = !marked ? kSymbolAdvance : key_shape ? 8 : 5;
      if (!marked && observing_now()) {
        Draw draw;
        draw.kind = 5;
        draw.x = x + pen;
        draw.y = y;
        draw.width = kSymbolAdvance;
        draw.height = 8;
        draw.limit = width - pen;
        draw.symbol = s;
        observe(draw);
      }
      if (pen + advance <= width) {
        const int d = !marked ? 0 : !key_shape ? -2 : (s == 19 && gb_) ? -2 : -1;
        item_icon(s, x + pen + d, y);
      }
      pen += advance;
      const bool special = key_shape || (s >= 20 && s <= 26) || s == 30 || s == 31;
      current = special && (ink == Ink::text || ink == Ink::highlight) ? Ink::special_item : ink;
    }
  }
  piece(line.size());
}

void Chrome::plain_text(std::u32string_view line, int x, int y, Ink ink, int width,
                        Window window, bool shadow) {
  const bool shadow_on = shadow && (title_ink(ink) ? !gb_ : font_shadow_);
  const std::u32string t = with_wsc_glyphs(line);
  const int room = std::min(kWidth - x, width);
  if (room < 1) return;

  // Lay the glyphs into the grid; the grid is no wider than the glyphs that fit, which keeps it
  // small however wide the room.
  int used = 0;
  for (const char32_t c : t) {
    const int a = c >= kGameGlyph && c <= kGameGlyphLast ? kGameGlyphAdvance : font_glyph(c).advance;
    if (used + a > room) break;
    used += a;
  }
  // (a glyph's last ink column may stand at its advance: one more column for its shadow)
  const int columns = std::min(room, used + 1) + 1;
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(columns) * kGridRows, 0);
  const auto cell = [&](int r, int c) -> std::uint8_t& {
    return grid[static_cast<std::size_t>(r) * columns + c];
  };
  int q = 0;
  for (const char32_t c : t) {
    if (c >= kGameGlyph && c <= kGameGlyphLast) {
      if (q + kGameGlyphAdvance > room) break;
      const std::uint32_t base = kGameFont + 32 * (c - kGameGlyph);
      for (int r = 0; r < 8; ++r) {
        for (int k = 0; k < 8; ++k) {
          const std::uint8_t byte = tiles_[(base + 4 * r + k / 2) & 0xFFFF];
          const int v = (k & 1) == 0 ? byte >> 4 : byte & 15;
          const std::uint8_t code = v == 2 ? kGameInk : v == 1 && shadow_on ? kGameShade : 0;
          if (code != 0 && q + k < room) cell(r, q + 1 + k) = code;
        }
      }
      q += kGameGlyphAdvance;
      continue;
    }
    const Glyph& glyph = font_glyph(c);
    if (q + glyph.advance > room) break;
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int k = 0; k < 8; ++k) {
        if ((glyph.rows[r] & (0x80 >> k)) != 0 && q + k < room) cell(r, q + 1 + k) = kInk;
      }
    }
    q += glyph.advance;
  }
  if (shadow_on) {
    // Only host-font ink casts a shadow; game glyphs bring their own shading.
    for (int r = kGridRows - 1; r >= 0; --r) {
      for (int c = columns - 1; c >= 0; --c) {
        if (cell(r, c) != 0) continue;
        if ((c > 0 && cell(r, c - 1) == kInk) || (r > 0 && cell(r - 1, c) == kInk)) cell(r, c) = kShadow;
      }
    }
  }

  const std::uint32_t main = color(ink, window);
  const std::uint32_t shade = color(shadow_ink_of(ink), window);
  const bool sealed = is_seal_ink(ink);
  const bool observed = observing_now();
  Draw draw;
  if (observed) {
    draw.x0 = kWidth;
    draw.y0 = kHeight;
  }
  for (int r = 0; r < kGridRows; ++r) {
    const int py = y + r;
    bool row_drawn = false;
    for (int c = 0; c < columns; ++c) {
      const std::uint8_t code = cell(r, c);
      if (code == 0) continue;
      const bool ink_cell = (code & 15) == 2;
      const std::uint32_t colour = !ink_cell ? shade : sealed ? seal_ink(ink, r) : main;
      const int px = x + c;
      if (observed) {
        if (px >= clip_x0_ && px < clip_x1_ && (py < clip_y0_ || py >= clip_y1_)) row_drawn = true;
        if (inside(px, py)) {
          const int p = py * kWidth + px;
          draw.pixels.push_back(p);
          if (ink_cell) draw.ink_pixels.push_back(p);
          draw.x0 = std::min(draw.x0, px);
          draw.y0 = std::min(draw.y0, py);
          draw.x1 = std::max(draw.x1, px + 1);
          draw.y1 = std::max(draw.y1, py + 1);
        }
      }
      text_pixel(px, py, colour, !ink_cell, shadow_on);
    }
    if (row_drawn) ++draw.rows_cut;
  }
  if (observed) {
    draw.kind = 1;
    draw.x = x;
    draw.y = y;
    draw.width = text_width(line);
    draw.height = 8;
    draw.limit = width;
    draw.clipped = clip_x0_ != 0 || clip_y0_ != 0 || clip_x1_ != kWidth || clip_y1_ != kHeight;
    draw.text = std::u32string(line);
    if (draw.pixels.empty()) draw.x0 = draw.y0 = 0;
    draw.name_mark = name_mark;
    draw.detail_mark = detail_mark;
    observe(draw);
  }
}

std::u32string Chrome::item_run(int symbol, std::u32string_view name, bool plain) {
  if (!plain && ((symbol >= 20 && symbol <= 26) || symbol == 30 || symbol == 31)) {
    return marked_item_run(symbol, name);
  }
  std::u32string run(1, symbol < 0 || symbol > 255 ? kItemRunGap
                                                   : kItemRunLead + static_cast<char32_t>(symbol));
  run += name;
  run += kItemRunEnd;
  return run;
}

void Chrome::item(int symbol, std::u32string_view name, int x, int y, Ink ink, int width,
                  Window window) {
  text(item_run(symbol, name, true), x, y, ink, width, window, true);
}

bool Chrome::can_draw(char32_t c) {
  if (font_has(c)) return true;
  const char32_t drawn = with_wsc_glyph(c);
  return font_has(drawn) || (drawn >= kGameGlyph && drawn <= kGameGlyphLast);
}

}  // namespace tamrok::game
