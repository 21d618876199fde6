// Numbers in the toolkit's own numeral font (narrower than the text font, so hit points and
// prices fit their columns) and value bars: a filled body with a one-pixel drop shadow and its
// value written on it, fading with the game's window palette. A bar leaves a bar record so the
// high-resolution pass can give it a soft shadow.

#include <algorithm>
#include <vector>

#include "game/ui/chrome/chrome.h"
#include "game/ui/chrome/chrome_art.h"
#include "game/ui/chrome/chrome_colour.h"

namespace tamrok::game {

namespace {

constexpr int kDigitAdvance = 5;
constexpr int kSlashAdvance = 3;
constexpr int kNumeralRows = 6;

// The glyph of a numeral character, or -1 for one outside the alphabet.
int numeral(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return c == '/' ? 10 : -1;
}

// The sum of the advances of the characters drawn.
int advances(std::string_view text) {
  int width = 0;
  for (const char c : text) {
    const int g = numeral(c);
    if (g >= 0) width += g == 10 ? kSlashAdvance : kDigitAdvance;
  }
  return width;
}

// Each channel lowered by d, not below 0.
std::uint32_t faded(std::uint32_t colour, int d) {
  return chrome_colour::per_channel(colour, [d](std::uint32_t c) {
    return static_cast<std::uint32_t>(std::max(static_cast<int>(c) - d, 0));
  });
}

int difference(std::uint32_t a, std::uint32_t b) {
  return std::abs(static_cast<int>(Chrome::luma(a)) - static_cast<int>(Chrome::luma(b)));
}

}  // namespace

int Chrome::numerals_width(std::string_view text) {
  if (text.empty()) return 0;
  int width = 0;
  for (const char c : text) width += c == '/' ? kSlashAdvance : kDigitAdvance;
  return width - 1;
}

void Chrome::numerals(std::string_view text, int x, int y, Ink ink) {
  if (!art_ready_) return;
  numerals(text, x, y, color(ink, Window::active), font_shadow_ ? rgb(15, 1, false) : kNoShadow);
}

void Chrome::numerals(std::string_view text, int x, int y, std::uint32_t main,
                      std::uint32_t shadow) {
  if (!art_ready_ || text.empty()) return;
  const bool shadowed = shadow != kNoShadow;
  if (observing_now()) {
    Draw draw;
    draw.kind = 1;
    draw.x = x;
    draw.y = y;
    draw.width = draw.limit = numerals_width(text);
    draw.height = shadowed ? 7 : 6;
    draw.text.assign(text.begin(), text.end());
    draw.x0 = x;
    draw.y0 = y;
    draw.x1 = x + draw.width;
    draw.y1 = y + draw.height;
    observe(draw);
  }
  const auto pass = [&](int offset, std::uint32_t colour, bool shadow_cell) {
    int pen = x;
    for (const char c : text) {
      const int g = numeral(c);
      if (g < 0) continue;
      const auto& art = chrome_art::kNumerals[static_cast<std::size_t>(g)];
      for (int r = 0; r < kNumeralRows; ++r) {
        for (std::size_t k = 0; k < art[r].size(); ++k) {
          if (art[r][k] == '#') {
            text_pixel(pen + static_cast<int>(k) + offset, y + r + offset, colour, shadow_cell, shadowed);
          }
        }
      }
      pen += g == 10 ? kSlashAdvance : kDigitAdvance;
    }
  };
  if (shadowed) pass(1, shadow, true);
  pass(0, main, false);
}

void Chrome::bar(int x, int y, int w, int h, int value, int max, std::string_view label,
                 const BarColors& colors) {
  if (!art_ready_) return;
  // How lit the window palette is: the bar fades with the game's palette.
  int e = 0;
  for (int i = 0; i < 16; ++i) {
    const std::uint16_t c = wsc_.presentation_palette_color(15, i, gb_, false);
    e = std::max({e, c >> 8 & 15, c >> 4 & 15, c & 15});
  }
  if (gb_) {
    const int kept = opacity;
    opacity = opacity * e / 15;
    numerals(label, x + (w - numerals_width(label)) / 2, y + (h - kNumeralRows) / 2, Ink::text);
    opacity = kept;
    return;
  }
  if (w < 1 || h < 1 || !placeable(x, y, w, h)) return;

  // The drop shadow: the column right of the body, then the row below it.
  const std::uint32_t shadow_colour = rgb(15, 1, false);
  struct Shaded {
    int p;
    std::uint32_t before;
  };
  std::vector<Shaded> shaded;
  const auto shadow_pixel = [&](int px, int py) {
    if (!inside(px, py)) return;
    const int p = py * kWidth + px;
    const std::uint32_t owner = fill_ != nullptr ? fill_->owner[p] : 0;
    const std::uint32_t before = (*picture_)[p];
    pixel(px, py, shadow_colour, 100);
    if (fill_ != nullptr) fill_->owner[p] = owner;
    if (text_ != nullptr) shaded.push_back({p, before});
  };
  for (int r = y + 1; r <= y + h; ++r) shadow_pixel(x + w, r);
  for (int c = x + 1; c <= x + w - 1; ++c) shadow_pixel(c, y + h);

  const int filled_length =
      max < 1 ? 0 : static_cast<int>(std::clamp((static_cast<long long>(value) * w + max / 2) / max, 0LL,
                                                static_cast<long long>(w)));
  const int d = (15 - e) * 17;
  const std::uint32_t filled = faded(colors.filled, d);
  const std::uint32_t empty = faded(colors.empty, d);
  const Area body = visible(x, y, w, h);
  for (int py = body.y0; py < body.y1; ++py) {
    for (int px = body.x0; px < body.x1; ++px) pixel(px, py, px < x + filled_length ? filled : empty, 100);
  }

  if (!label.empty()) {
    const std::uint32_t text_colour = rgb(15, 2, false);
    const std::uint32_t label_colour = faded(colors.label, d);
    // The window's text colour unless it would vanish into the bar.
    const bool low_contrast = std::min(difference(text_colour, filled), difference(text_colour, empty)) < 96;
    const std::uint32_t main = low_contrast ? label_colour : text_colour;
    const std::uint32_t shade = low_contrast ? text_colour : label_colour;
    const std::uint32_t kept = text_shadow;
    text_shadow = shade;
    numerals(label, x + (w - advances(label) + 1) / 2, y + (h - kNumeralRows) / 2, main, shade);
    text_shadow = kept;
  }

  if (text_ == nullptr) return;
  emu::UiBars& bars = text_->bars;
  bars.rects.push_back({x, y, w, h, static_cast<float>(e) / 15.0f});
  const auto number = static_cast<std::uint32_t>(bars.rects.size());
  const Area around = visible(x - 3, y - 3, w + 6, h + 6);
  for (int py = around.y0; py < around.y1; ++py) {
    for (int px = around.x0; px < around.x1; ++px) {
      const int p = py * kWidth + px;
      const std::uint32_t colour = (*picture_)[p];
      bars.pixels[static_cast<std::size_t>(p)] = {number, colour, colour, false};
    }
  }
  for (const Shaded& s : shaded) {
    emu::UiBars::Pixel& pixel = bars.pixels[static_cast<std::size_t>(s.p)];
    pixel.under = s.before;
    pixel.shadow = true;
  }
}

}  // namespace tamrok::game
