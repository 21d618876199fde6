// The options skin's drawing: flat rectangles, tiles, the hand cursor, window frames with their
// Enhanced gradient, segmented bars and button icons, all as quads of the atlas.

#include <imgui.h>

#include <cmath>
#include <cstdint>

#include "ui/skin.h"

namespace tamrok::ui {
namespace {

// Turns the skin's shapes into quads on an ImGui draw list. Apart from the gradient, everything
// goes through quad(), which samples a square of one of the two textures: rect() stretches a patch
// of plain white, tile() picks a cell, and frames, bars and icons are built from those. gb_look
// switches to the silhouette and flat greys, while enhanced_look, outside gb_look, leaves holes in
// a frame's tiles for frame_gradient to fill. Skin::build must have run first, since quad() draws
// nothing without a texture.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kGbGrey = 0xFF808080;
constexpr std::uint32_t kGbEmptySegment = 0xFFC0C0C0;
constexpr std::uint32_t kTranslucentWhite = 0xE6FFFFFF;
constexpr float kCellTexels = 48.0f;  // a 12-pixel cell, enlarged four times
constexpr float kTileTexels = 32.0f;  // the 8×8 interior of a cell
constexpr int kHandTiles[4] = {0xFB, 0xFC, 0xFD, 0xFE};

// Frame tile sets: top-left, top, top-right, left, centre, right, bottom-left, bottom,
// bottom-right.
constexpr std::array<int, 9> kFrameWhite = {0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD};
constexpr std::array<int, 9> kFrameOrange = {0xDE, 0xDF, 0xE0, 0xE1, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5};
constexpr std::array<int, 9> kFrameGrey = {0xE6, 0xE7, 0xE8, 0xE9, 0xD9, 0xEA, 0xEB, 0xEC, 0xED};

ImTextureRef texture_ref(SDL_Texture* texture) {
  return ImTextureRef(static_cast<ImTextureID>(reinterpret_cast<std::uintptr_t>(texture)));
}

// Swaps red and blue and adds full alpha: 0xFF8000 becomes 0xFF0080FF.
std::uint32_t from_rgb(std::uint32_t rgb) {
  return kBlack | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// The weights add up to 100, so the result runs from 0 to 25500; it serves only to rank colours.
int luma(std::uint32_t c) {
  return 30 * static_cast<int>(c & 0xFF) + 59 * static_cast<int>(c >> 8 & 0xFF) +
         11 * static_cast<int>(c >> 16 & 0xFF);
}

}  // namespace

SDL_Texture* Skin::styled_texture() const {
  return gb_look ? silhouette_ : atlas_;
}

// Only exact white turns black; other tints, and white with another alpha, pass unchanged.
std::uint32_t Skin::styled_colour(std::uint32_t colour) const {
  return gb_look && colour == kWhite ? kBlack : colour;
}

void Skin::quad(ImDrawList* list, SDL_Texture* texture, float x, float y, float w, float h,
                float u0, float v0, float texels, std::uint32_t colour) const {
  if (texture == nullptr) return;
  const float scale = 1.0f / kSkinTexels;
  list->AddImage(texture_ref(texture), ImVec2(x, y), ImVec2(x + w, y + h),
                 ImVec2(u0 * scale, v0 * scale),
                 ImVec2((u0 + texels) * scale, (v0 + texels) * scale), colour);
}

// The white cell (16, 17) starts at texel (768, 816) and its block is 40 texels wide, so sampling
// 780-796 by 828-844 keeps 12 texels clear on each side.
void Skin::rect(ImDrawList* list, float x, float y, float w, float h, std::uint32_t colour) const {
  // The middle of the white block, well away from its transparent edge.
  quad(list, atlas_, x, y, w, h, 780.0f, 828.0f, 16.0f, colour);
}

void Skin::tile(ImDrawList* list, float x, float y, int column, int row, float scale,
                std::uint32_t colour, bool styled) const {
  // Adding 4 texels skips the one-pixel ring around the picture. Column and row are atlas cells,
  // not a tile number.
  const float size = 8.0f * scale;
  quad(list, styled ? styled_texture() : atlas_, x, y, size, size, kCellTexels * column + 4,
       kCellTexels * row + 4, kTileTexels, styled ? styled_colour(colour) : colour);
}

void Skin::glyph_tile(ImDrawList* list, float x, float y, int rom_tile, std::uint32_t colour,
                      float scale) const {
  // Columns from 16 up hold the tiles without their background, the half that is also turned into
  // silhouettes; tile numbers wrap at 256.
  tile(list, x, y, 16 + (rom_tile & 0xFF) % 16, (rom_tile & 0xFF) / 16, scale, colour, true);
}

void Skin::hand(ImDrawList* list, float x, float y, float scale) const {
  SDL_Texture* texture = atlas_;
  if (gb_look) {
    if (!gb_hand_) return;
    texture = silhouette_;
  }
  const float size = 8.0f * scale;
  for (int i = 0; i < 4; ++i) {
    const int t = kHandTiles[i];
    // Plain white is passed instead of styled_colour, which would blacken the hand's white and
    // grey in gb_look.
    quad(list, texture, x + (i % 2) * size, y + (i / 2) * size, size, size,
         kCellTexels * (16 + t % 16) + 4, kCellTexels * (t / 16) + 4, kTileTexels, kWhite);
  }
}

void Skin::frame(ImDrawList* list, float x, float y, int w, int h, Frame style,
                 bool translucent) const {
  const std::array<int, 9>& tiles = style == Frame::orange ? kFrameOrange
                                    : style == Frame::grey ? kFrameGrey
                                                           : kFrameWhite;
  if (gb_look) {
    const float t = style == Frame::orange ? 4.0f : 2.0f;
    const std::uint32_t edge = style == Frame::grey ? kGbGrey : kBlack;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    rect(list, x, y, fw, t, edge);
    rect(list, x, y + fh - t, fw, t, edge);
    rect(list, x, y + t, t, fh - 2 * t, edge);
    rect(list, x + fw - t, y + t, t, fh - 2 * t, edge);
    rect(list, x + t, y + t, fw - 2 * t, fh - 2 * t, translucent ? kTranslucentWhite : kWhite);
    return;
  }
  // Only whole tiles are laid: w = 20 gives two columns, 16 pixels wide. With a single row or
  // column the first test wins, so the top or left tiles are used.
  if (w > 7 && h > 7) {
    const int rows = h / 8;
    const int columns = w / 8;
    for (int i = 0; i < rows; ++i) {
      const int band = i == 0 ? 0 : (i == rows - 1 ? 2 : 1);
      for (int k = 0; k < columns; ++k) {
        const int part = k == 0 ? 0 : (k == columns - 1 ? 2 : 1);
        const int t = tiles[band * 3 + part];
        // Centre tile 0xD9 comes from cell (9, 13), from (25, 13) without background when the
        // gradient will fill it, or from (9, 29) when translucent.
        const int column = t % 16 + (enhanced_look ? 16 : 0);
        const int row = t / 16 + (translucent && !enhanced_look ? 16 : 0);
        tile(list, x + 8.0f * k, y + 8.0f * i, column, row, 1.0f, kWhite, false);
      }
    }
  }
  if (enhanced_look && w > 0 && h > 0) frame_gradient(list, x, y, w, h, tiles, translucent);
}

void Skin::frame_gradient(ImDrawList* list, float x, float y, int w, int h,
                          const std::array<int, 9>& tiles, bool translucent) const {
  // Ranks the three background colours, the same entries that skin_art recorded in background_.
  const std::uint32_t c9 = colours_[9];
  const std::uint32_t c10 = colours_[10];
  const std::uint32_t c11 = colours_[11];
  std::uint32_t bright = luma(c10) > luma(c9) ? c10 : c9;
  if (luma(c11) > luma(bright)) bright = c11;
  std::uint32_t dark = luma(c10) < luma(c9) ? c10 : c9;
  if (luma(c11) < luma(dark)) dark = c11;
  const std::uint32_t alpha = translucent ? 0xE6000000 : 0xFF000000;
  const auto at = [&](double t) {
    std::uint32_t out = alpha;
    for (int shift = 0; shift <= 16; shift += 8) {
      const double start = bright >> shift & 0xFF;
      // 58986 / 65536 is just over 0.9: a channel of 200 ends at 180.
      const double end = ((dark >> shift & 0xFF) * 58986) >> 16;  // about 0.9 of the darkest
      out |= static_cast<std::uint32_t>(std::round(start + t * (end - start))) << shift;
    }
    return out;
  };
  for (int r = 0; r < h; ++r) {
    const std::uint32_t top = at(static_cast<double>(r) / h);
    // A row's bottom colour is the next row's top colour, so the strips join without a step.
    const std::uint32_t bottom = at(static_cast<double>(r + 1) / h);
    // Bands and parts mirror the tile choice in frame(), which lines up when w and h are multiples
    // of 8.
    const int band = r < 8 ? 0 : (r < h - 8 ? 1 : 2);
    const auto background = [&](int i) {
      const int part = i < 8 ? 0 : (i >= w - 8 ? 2 : 1);
      const std::uint64_t mask = background_[tiles[band * 3 + part]];
      return (mask >> ((r % 8) * 8 + i % 8) & 1) != 0;
    };
    // Each run of adjoining background pixels becomes one rectangle; edge pixels drawn by the
    // tiles stay uncovered.
    for (int i = 0; i < w;) {
      if (!background(i)) {
        ++i;
        continue;
      }
      int end = i + 1;
      while (end < w && background(end)) ++end;
      list->AddRectFilledMultiColor(ImVec2(x + i, y + r), ImVec2(x + end, y + r + 1), top, top,
                                    bottom, bottom);
      i = end;
    }
  }
}

// Outside gb_look, a pitch of 8 puts the body in columns 0-5 and its shadow in column 6, and
// column 7 stays empty. A filled count above segments fills them all, and zero or less fills none.
void Skin::bar(ImDrawList* list, float x, float y, int segments, int filled, bool highlighted,
               int pitch, int height) const {
  const float p = static_cast<float>(pitch);
  const float c = static_cast<float>(height);
  for (int i = 0; i < segments; ++i) {
    const float xi = x + i * p;
    if (gb_look) {
      rect(list, xi, y, p - 2, c - 1, i < filled ? kBlack : kGbEmptySegment);
      continue;
    }
    const std::uint32_t body =
        i < filled ? (highlighted ? colours_[12] : colours_[2]) : colours_[6];
    rect(list, xi, y, p - 2, c - 1, body);
    rect(list, xi + p - 2, y + 1, 1, c - 1, colours_[1]);
    rect(list, xi + 1, y + c - 1, p - 2, 1, colours_[1]);
  }
}

float Skin::icon(ImDrawList* list, float x, float y, const ButtonIcon& icon, std::uint32_t colour,
                 float scale, std::string_view /*label*/) const {
  const float s = scale;
  // The advance is returned even when nothing is drawn, and text_width counts the same width + 2;
  // dx and dy move the picture without changing it.
  const float result = static_cast<float>(icon.width + 2) * s;
  if (icon.height <= 0 || !icon.has_pixels()) return result;
  std::uint32_t ink = styled_colour(colour);
  // gb_look ignores the icon's own ink, grey and fill, which keeps it to that look's few tones.
  if (!gb_look && icon.ink) ink = from_rgb(*icon.ink);
  const std::uint32_t shadow = icon.shadow ? from_rgb(*icon.shadow) : colours_[1];
  const std::uint32_t grey = gb_look ? kGbGrey : (icon.grey ? from_rgb(*icon.grey) : ink);
  const bool fill = !gb_look && icon.fill.has_value();
  const std::uint32_t fill_colour = fill ? from_rgb(*icon.fill) : 0;
  const float ox = x + icon.dx * s;
  const float oy = y + icon.dy * s;
  const auto pixel = [&](int col, int row, float shift, std::uint32_t c) {
    rect(list, ox + col * s + shift, oy + row * s + shift, s, s, c);
  };
  // Shadows fall one pixel right and down and are drawn before any ink, so ink, grey and fill
  // cover them; an inside pixel without a fill lets them show.
  if (!gb_look) {
    for (int row = 0; row < icon.height; ++row) {
      for (int col = 0; col < icon.width; ++col) {
        const std::uint8_t v = icon.pixels[row * icon.width + col];
        if (v != ButtonIcon::kClear && v != ButtonIcon::kGrey && v != ButtonIcon::kInside) {
          pixel(col, row, s, shadow);
        }
      }
    }
  }
  for (int row = 0; row < icon.height; ++row) {
    for (int col = 0; col < icon.width; ++col) {
      const std::uint8_t v = icon.pixels[row * icon.width + col];
      if (v == ButtonIcon::kClear) continue;
      if (v == ButtonIcon::kGrey) {
        pixel(col, row, 0, grey);
      } else if (v == ButtonIcon::kInside) {
        if (fill) pixel(col, row, 0, fill_colour);
      } else {
        pixel(col, row, 0, ink);
      }
    }
  }
  return result;
}

}  // namespace tamrok::ui
