// The lowest drawing operations of the toolkit: one pixel by the plain host pixel's rule, text and
// icon pixels that keep what the high-resolution passes need, game tiles from tile memory or
// given as data, the window interior fill, the Game Boy backdrop, and the interning of fill
// windows. Each write stays inside the clip, which never reaches past the picture.

#include <algorithm>
#include <climits>

#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

namespace {

int mod8(int v) {
  return v & 7;  // the non-negative remainder: patterns run on across negative offsets
}

constexpr std::uint32_t kTileBaseAddress = 0x4000;

}  // namespace

Chrome::Area Chrome::visible(int x, int y, int w, int h) const {
  return {std::max(x, clip_x0_), std::max(y, clip_y0_),
          static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, clip_x1_)),
          static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, clip_y1_))};
}

void Chrome::pixel(int x, int y, std::uint32_t colour, int alpha) {
  if (!inside(x, y) || opacity <= 0) return;
  put(y * kWidth + x, colour, alpha);
}

void Chrome::text_pixel(int x, int y, std::uint32_t colour, bool shadow_cell, bool shadow_on) {
  if (!inside(x, y)) return;
  const int p = y * kWidth + x;
  const std::uint32_t owner = !gb_ && fill_ != nullptr ? fill_->owner[p] : 0;
  const std::uint32_t before = (*picture_)[p];
  pixel(x, y, colour, 100);
  if (gb_) return;
  if (text_ != nullptr) {
    text_->pixels[p] = {.colour = colour,
                        .under = before,
                        .shadow_colour = text_shadow,
                        .corner = 0,
                        .kind = shadow_cell ? emu::UiText::kShadow : emu::UiText::kInk,
                        .shadow = shadow_on,
                        .corner_under = false};
  }
  // A glyph's shadow never breaks the window fill it falls on.
  if (shadow_cell && fill_ != nullptr) fill_->owner[p] = owner;
}

void Chrome::icon_pixel(int x, int y, int palette, int index, bool grey) {
  const std::uint32_t c = rgb(palette, index, grey);
  if (!gb_ && (palette == 7 || palette == 15) && inside(x, y) && fill_ != nullptr &&
      index >= 0 && index < 16 && (window_colours_ >> index & 1) != 0) {
    const int p = y * kWidth + x;
    const std::uint32_t n = fill_->owner[p];
    if (n != 0 && (*picture_)[p] == fill_->colour[p]) {
      // A pixel in the window's own interior colour counts as window: a translucent window
      // shows through it, an opaque one keeps its fill.
      if (n <= fill_->windows.size() && fill_->windows[n - 1].alpha < 100) return;
      pixel(x, y, c, 100);
      fill_->owner[p] = n;
      fill_->colour[p] = (*picture_)[p];
      return;
    }
  }
  pixel(x, y, c, 100);
}

std::uint32_t Chrome::tile_row_bytes(int tile, int row) const {
  const std::uint32_t base = (kTileBaseAddress + 32u * static_cast<std::uint32_t>(tile) +
                              4u * static_cast<std::uint32_t>(row));
  std::uint32_t bytes = 0;
  for (std::uint32_t i = 0; i < 4; ++i) bytes = bytes << 8 | tiles_[(base + i) & 0xFFFF];
  return bytes;
}

template <typename IndexAt, typename DrawPixel>
void Chrome::walk_tile(int x, int y, bool h_flip, bool v_flip, bool opaque, IndexAt&& index_at,
                       DrawPixel&& draw_pixel) {
  const bool observed = observing_now() && observe_tiles_;
  Draw draw;
  for (int r = 0; r < 8; ++r) {
    for (int i = 0; i < 8; ++i) {
      const int k = index_at(v_flip ? 7 - r : r, h_flip ? 7 - i : i);
      if (k == 0 && !opaque) continue;
      if (observed && k != 0 && inside(x + i, y + r)) draw.pixels.push_back((y + r) * kWidth + x + i);
      draw_pixel(x + i, y + r, k);
    }
  }
  if (observed) {
    draw.kind = 6;
    draw.x = x;
    draw.y = y;
    draw.width = draw.height = draw.limit = 8;
    observe(draw);
  }
}

void Chrome::tile(std::uint16_t word, int x, int y, bool opaque, bool sprite, bool grey) {
  const int t = (word & 0x1FF) + ((word & 0x2000) != 0 && !sprite ? 512 : 0);
  const int palette = sprite ? 8 + ((word >> 9) & 7) : (word >> 9) & 15;
  walk_tile(
      x, y, (word & 0x4000) != 0, (word & 0x8000) != 0, opaque,
      [&](int row, int column) {
        return static_cast<int>(tile_row_bytes(t, row) >> (28 - 4 * column)) & 15;
      },
      [&](int px, int py, int k) {
        if (opaque || grey) {
          pixel(px, py, rgb(palette, k, sprite || grey), 100);
        } else {
          icon_pixel(px, py, palette, k, sprite);
        }
      });
}

void Chrome::tile(std::span<const std::uint8_t, 32> data,
                  std::span<const std::uint16_t, 16> colours, int palette, int x, int y,
                  bool h_flip, bool v_flip) {
  const bool greys = gb_ && wsc_.second_ram != nullptr && (wsc_.grey_high_palettes & 1) != 0 &&
                     palette >= 8;
  walk_tile(
      x, y, h_flip, v_flip, false,
      [&](int row, int column) {
        const std::uint8_t byte = data[static_cast<std::size_t>(4 * row + column / 2)];
        return (column & 1) == 0 ? byte >> 4 : byte & 15;
      },
      [&](int px, int py, int k) {
        std::uint16_t colour = colours[static_cast<std::size_t>(k)] & 0xFFF;
        if (greys) colour = emu::Display::gb_grey(colour);
        pixel(px, py, shown(colour), 100);
      });
}

int Chrome::fill_owner(int y, int h, int palette, int alpha) {
  if (fill_ == nullptr || gb_) return 0;  // the Game Boy look records nothing but the mask
  emu::UiFill::Window w;
  std::uint32_t base = 0xFFFFFF;
  for (int k = 1; k < 16; ++k) {
    if ((window_colours_ >> k & 1) == 0) continue;
    const std::uint32_t c = rgb(palette, k);
    if (luma(c) > luma(w.top_colour)) w.top_colour = c;
    if (luma(c) < luma(base)) base = c;
  }
  // About nine tenths of the darkest colour: the gradient's foot.
  for (const int shift : {16, 8, 0}) {
    w.bottom_colour |= ((((base >> shift) & 0xFF) * 58'986) >> 16) << shift;
  }
  w.top = in_tab_ ? tab_top_ : y;
  w.bottom = in_tab_ ? tab_bottom_
                     : static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + h,
                                                              INT_MIN, INT_MAX));
  w.alpha = alpha;
  return intern(w);
}

int Chrome::intern(const emu::UiFill::Window& window) {
  const auto found = std::find(fill_->windows.begin(), fill_->windows.end(), window);
  if (found != fill_->windows.end()) return static_cast<int>(found - fill_->windows.begin()) + 1;
  fill_->windows.push_back(window);
  return static_cast<int>(fill_->windows.size());
}

void Chrome::window_fill(int x, int y, int w, int h, Window window) {
  if (h <= 0 || w <= 0 || !art_ready_) return;
  if (gb_) {
    backdrop(x, y, w, h);
    return;
  }
  const int palette = window == Window::inactive ? 7 : 15;
  const int n = fill_owner(y, h, palette, 100);
  std::array<std::uint32_t, 16> colours;
  for (int k = 0; k < 16; ++k) colours[k] = rgb(palette, k);
  const Area v = visible(x, y, w, h);
  for (int py = v.y0; py < v.y1; ++py) {
    const std::uint32_t row = tile_row_bytes(473, mod8(py));
    for (int px = v.x0; px < v.x1; ++px) {
      const int p = py * kWidth + px;
      // The pattern is anchored to the picture's 8-pixel grid, so fills side by side join up.
      if (opacity > 0) put(p, colours[row >> (28 - 4 * mod8(px)) & 15], 100);
      if (n != 0) {
        fill_->owner[p] = static_cast<std::uint32_t>(n);
        fill_->colour[p] = (*picture_)[p];
      }
    }
  }
}

void Chrome::backdrop(int x, int y, int w, int h) {
  if (!art_ready_ || !gb_ || w <= 0 || h <= 0) return;
  std::uint32_t colour = 0;
  for (int k = 0; k < 16; ++k) {
    if (luma(rgb(15, k)) > luma(colour)) colour = rgb(15, k);
  }
  if (opacity <= 0) return;
  const Area v = visible(x, y, w, h);
  for (int py = v.y0; py < v.y1; ++py) {
    for (int px = v.x0; px < v.x1; ++px) put(py * kWidth + px, colour, 100);
  }
}

}  // namespace tamrok::game
