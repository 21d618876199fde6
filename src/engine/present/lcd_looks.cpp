/*
 * Computes two screen looks: a washed-out colour response with ghosting, worked out on pixel
 * words, and a pixel grid drawn as two multiplied textures. fstn_color looks pixels up in a table
 * filled by fstn_entry, so the costly curve is worked out per table entry, not per pixel. The grid
 * is separable: LcdGrid stretches a one-pixel-high column mask and a one-pixel-wide row mask from
 * ips_mask over the same destination, and their product forms the cells.
 */
#include "present/lcd_looks.h"

#include <SDL3/SDL_render.h>

#include <algorithm>
#include <cmath>

#include "present/game_rect.h"
#include "present/presentation_switches.h"

namespace tamrok {
namespace {

constexpr float kThird = 0.6666667f;
constexpr float kDarkEdge = 0.54901963f;  // 140 / 255: the gap between pixels at small scales

// The panel's range: what full black and full white of each channel become.
constexpr float kPanelLow[3] = {50, 58, 64};
constexpr float kPanelSpan[3] = {156, 154, 134};

struct FstnTable {
  float amount = -1;  // the amount the table was built for; -1: never built
  std::array<std::uint32_t, 4096> entries{};
};

// One table is shared by all callers and refilled when the amount differs from the last one, so a
// returned reference holds the latest amount's colours.
FstnTable& fstn_table(float amount) {
  static FstnTable table;
  if (table.amount != amount) {
    for (std::uint32_t i = 0; i < 4096; ++i) {
      table.entries[i] = fstn_entry(static_cast<std::uint16_t>(i), amount);
    }
    table.amount = amount;
  }
  return table;
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

std::uint32_t fstn_entry(std::uint16_t rgb444, float amount) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  const float c[3] = {((rgb444 >> 8) & 15) / 15.0f, ((rgb444 >> 4) & 15) / 15.0f,
                      (rgb444 & 15) / 15.0f};
  const float y = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
  std::uint32_t word = 0;
  for (int k = 0; k < 3; ++k) {
    // Keeps 65 % of the channel's distance from the luma `y`, which greys the colour before the
    // curve.
    const float kept = std::clamp(y + 0.65f * (c[k] - y), 0.0f, 1.0f);
    const float p = std::pow(kept, 0.9f);
    const float mapped = kPanelLow[k] + kPanelSpan[k] * p;
    const float exact = c[k] * 255;
    // Blends from the unchanged colour to the panel's. At amount 1 white becomes 206, 212, 198,
    // the sum of low and span for each channel.
    const long v = std::lround(exact + a * (mapped - exact));
    word |= static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)) << (16 - 8 * k);
  }
  return word;
}

void fstn_color(std::vector<std::uint32_t>& pixels, float amount) {
  const FstnTable& table = fstn_table(std::clamp(amount, 0.0f, 1.0f));
  for (std::uint32_t& pixel : pixels) {
    // Packs the high four bits of each channel: 0x00FF8040 gives 15 * 256 + 8 * 16 + 4 = 3972. The
    // top byte is ignored.
    const std::uint32_t index =
        ((pixel >> 20) & 15) * 256 + ((pixel >> 12) & 15) * 16 + ((pixel >> 4) & 15);
    pixel = table.entries[index];
  }
}

std::array<float, 6> fstn_wash(float amount) {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  // The linear part of fstn_entry only: the greying and the 0.9 power cannot be written as a
  // multiply and an add per channel. Amount 0 gives multipliers of 1 and offsets of 0.
  return {1 - a + 156 * a / 255, 1 - a + 154 * a / 255, 1 - a + 134 * a / 255,
          50 * a / 255,          58 * a / 255,          64 * a / 255};
}

void fstn_persist(std::vector<std::uint32_t>& history, const std::vector<std::uint32_t>& frame) {
  if (history.size() != frame.size()) {
    history = frame;
    return;
  }
  for (std::size_t i = 0; i < frame.size(); ++i) {
    std::uint32_t word = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      // Signed, because the difference may be negative. Old 200 and new 100 give 100 + 37 = 137.
      // Truncation drops differences of 1 and 2, so a still picture settles exactly on the frame.
      const int now = static_cast<int>((frame[i] >> shift) & 0xFF);
      const int old = static_cast<int>((history[i] >> shift) & 0xFF);
      // Integer division truncates toward zero, as the panel model asks.
      word |= static_cast<std::uint32_t>(now + (old - now) * 96 / 256) << shift;
    }
    history[i] = word;
  }
}

float ips_strength(float scale) {
  return std::clamp(scale * kThird / 6, 0.0f, 1.0f);
}

std::vector<std::uint32_t> ips_mask(int length, int source_length, bool horizontal,
                                    float strength) {
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(std::max(length, 0)));
  if (length <= 0 || source_length <= 0) return mask;
  const float ratio = static_cast<float>(length) / static_cast<float>(source_length);
  const float u = std::clamp(ratio * kThird / 6, 0.0f, 1.0f);
  const bool stripes = horizontal && ratio >= 3;
  // Stripes have a fixed depth of 0.4; the plain grid deepens with the ratio and reaches full
  // depth at 9.
  const float amplitude = std::clamp(strength, 0.0f, 1.0f) * (stripes ? 0.4f : u);
  const float edge = ratio < 3 ? kDarkEdge : kThird;
  for (int i = 0; i < length; ++i) {
    float sum[3] = {0, 0, 0};
    // Averages sixteen sample points across the output pixel, so cell edges that fall inside it
    // are blended at fractional ratios.
    for (int k = 0; k < 16; ++k) {
      const float p = (static_cast<float>(i) + (k + 0.5f) / 16) / ratio;
      const float f = p - std::floor(p);
      if (stripes) {
        const int third = static_cast<int>(3 * f);
        sum[0] += third == 0 ? 1 : kThird;
        sum[1] += third == 1 ? 1 : kThird;
        sum[2] += third >= 2 ? 1 : kThird;
      } else {
        // Dims the last output pixel's width of each picture pixel: at a ratio of 4, the part from
        // 0.75 on. At a ratio of 1 or less everything counts as edge.
        const float w = f < 1 - 1 / ratio ? 1 : edge;
        sum[0] += w;
        sum[1] += w;
        sum[2] += w;
      }
    }
    std::uint32_t word = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const float v = 1 - amplitude * (1 - sum[c] / 16);
      word |= static_cast<std::uint32_t>(to_byte(v)) << (16 - 8 * c);
    }
    mask[static_cast<std::size_t>(i)] = word;
  }
  return mask;
}

}  // namespace tamrok

namespace tamrok::app {
namespace {

// The caller owns the texture; null means it could not be created. MOD blending multiplies the
// drawn picture by the mask, so white leaves it unchanged.
SDL_Texture* mask_texture(SDL_Renderer* renderer, const std::vector<std::uint32_t>& words,
                          int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture == nullptr) return nullptr;
  SDL_UpdateTexture(texture, nullptr, words.data(), width * 4);
  SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_MOD);
  return texture;
}

}  // namespace

LcdGrid::~LcdGrid() {
  release();
}

// Must run before the renderer is destroyed, because SDL frees a renderer's textures along with
// it. Calling it again does nothing more.
void LcdGrid::release() {
  if (columns_ != nullptr) SDL_DestroyTexture(columns_);
  if (rows_ != nullptr) SDL_DestroyTexture(rows_);
  columns_ = rows_ = nullptr;
  width_ = height_ = 0;
}

void LcdGrid::draw(SDL_Renderer* renderer, const SDL_FRect& destination, float strength) {
  const int w = static_cast<int>(destination.w);
  const int h = static_cast<int>(destination.h);
  if (w < 1 || h < 1 || !(ips_strength(static_cast<float>(w) / kPictureWidth) > 0)) return;
  // A texture that could not be created leaves a null pointer, so the next draw tries again.
  const bool cached = columns_ != nullptr && rows_ != nullptr && w == width_ && h == height_ &&
                      strength == strength_;
  if (!cached || presentation_diagnostics::fresh()) {
    release();
    columns_ = mask_texture(renderer, ips_mask(w, kPictureWidth, true, strength), w, 1);
    rows_ = mask_texture(renderer, ips_mask(h, kPictureHeight, false, strength), 1, h);
    width_ = w;
    height_ = h;
    strength_ = strength;
    ++builds_;
  }
  if (columns_ != nullptr) SDL_RenderTexture(renderer, columns_, nullptr, &destination);
  if (rows_ != nullptr) SDL_RenderTexture(renderer, rows_, nullptr, &destination);
}

}  // namespace tamrok::app
