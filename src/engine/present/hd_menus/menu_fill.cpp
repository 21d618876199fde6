/*
 * Repaints the menu windows' gradient at output resolution wherever the picture still shows the
 * fill, or where a shadow or bar outline covers it. rebuild() walks each source row, joins
 * neighbouring pixels of the same window and state into runs, and stores one quad per run. draw()
 * rebuilds only when unchanged() says the inputs moved, and otherwise submits the stored vertices.
 * The covered pixels are included so that the gradient continues beneath the shadows that the text
 * pass draws later.
 */
#include "present/hd_menus/menu_fill.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>

#include "present/hd_menus/render_state_guard.h"
#include "present/presentation_switches.h"

namespace tamrok {
namespace {

using hd_menus::kHeight;
using hd_menus::kPixels;
using hd_menus::kWidth;

// The covered-pixel rule the HD text pass shares: a live drop shadow or a live bar outline,
// either of which the text pass replaces. `under` receives the colour the pixel covered.
bool covered(const emu::UiText* text, std::span<const std::uint32_t> picture, int column, int row,
             std::uint32_t& under) {
  if (text == nullptr) return false;
  const std::size_t p = static_cast<std::size_t>(row) * kWidth + column;
  // The bar outline is tested first, so its covered colour wins when a pixel is both.
  if (text->bars.pixels.size() == kPixels && hd_menus::live_bar_outline(text->bars, picture, p)) {
    under = text->bars.pixels[p].under;
    return true;
  }
  if (hd_menus::live_shadow(*text, picture, column, row)) {
    under = text->pixels[p].under;
    return true;
  }
  return false;
}

float channel(std::uint32_t colour, int shift) {
  return static_cast<float>((colour >> shift) & 0xFF);
}

// The window's gradient at output row y, mixed over what lay under a translucent window.
SDL_FColor fill_colour(const emu::UiFill::Window& w, const SDL_FRect& dst, float y,
                       std::uint32_t under, float alpha) {
  const float y0 = std::floor(dst.y + static_cast<float>(w.top) * dst.h / kHeight);
  const float y1 = std::floor(dst.y + static_cast<float>(w.bottom) * dst.h / kHeight);
  // A window without output height would divide by zero, so it takes its top colour.
  const float t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
  const float percent = static_cast<float>(w.alpha) / 100.0f;
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const float light = channel(w.top_colour, shift);
    const float dark = channel(w.bottom_colour, shift);
    // The window's alpha is a percentage. With channel values 200 at the top, 100 at the bottom, t
    // = 0.5, alpha 75 and 40 underneath, this is 150 * 0.75 + 40 * 0.25 = 122.5, divided by 255.
    out[i] =
        ((light + t * (dark - light)) * percent + channel(under, shift) * (1 - percent)) / 255.0f;
  }
  return {out[0], out[1], out[2], alpha};
}

}  // namespace

// Also records the state it has just seen, so a caller that gets false must rebuild; asking again
// would return true.
bool MenuFill::unchanged(const SDL_FRect& dst, const emu::UiFill& fill,
                         std::span<const std::uint32_t> picture, float opacity,
                         const emu::UiText* text, const UiDrawCache* shared) {
  if (shared != nullptr) {
    if (presentation_diagnostics::fresh()) return false;
    if (cache.valid && cache.source_address == shared &&
        cache.source_generation == shared->generation) {
      return true;
    }
    cache.source_address = shared;
    cache.source_generation = shared->generation;
    cache.valid = true;
    return false;
  }
  return !cache.update({dst.x, dst.y, dst.w, dst.h}, &fill, text, picture, std::min(opacity, 1.0f),
                       {});
}

void MenuFill::rebuild(const SDL_FRect& dst, const emu::UiFill& fill,
                       std::span<const std::uint32_t> picture, float opacity,
                       const emu::UiText* text) {
  ++rebuilds;
  vertices.clear();
  // covered() indexes the text pixels directly, so a record of another size is ignored.
  if (text != nullptr && text->pixels.size() != kPixels) text = nullptr;
  const float alpha = std::clamp(opacity, 0.0f, 1.0f);
  // Neighbouring runs round their common edge the same way, so they meet without a gap or overlap.
  // At a width of 560 from x = 0, column 3 starts at floor(7.5) = 7 and column 4 at 10.
  const auto edge_x = [&](int c) {
    return std::floor(dst.x + dst.w * static_cast<float>(c) / kWidth);
  };
  for (int row = 0; row < kHeight; ++row) {
    const float top = std::floor(dst.y + dst.h * static_cast<float>(row) / kHeight);
    const float bottom = std::floor(dst.y + dst.h * static_cast<float>(row + 1) / kHeight);
    const std::size_t base = static_cast<std::size_t>(row) * kWidth;
    int c = 0;
    while (c < kWidth) {
      const std::size_t p = base + c;
      const std::uint32_t o = fill.owner[p];
      std::uint32_t u = 0;
      // A covered pixel counts only if the colour beneath it is this window's fill; otherwise
      // something else was drawn there before the shadow.
      const bool is_covered =
          o != 0 && covered(text, picture, c, row, u) && u == fill.colour[p];
      const bool is_plain = !is_covered && o != 0 && picture[p] == fill.colour[p];
      // Owner numbers are 1-based with 0 for none, and 0 already fails both tests, so o - 1 below
      // is a valid index.
      if ((!is_covered && !is_plain) || o > fill.windows.size()) {
        ++c;
        continue;
      }
      const emu::UiFill::Window& w = fill.windows[o - 1];
      // At 100 percent the backing has no weight, so a run may cross changes in it. Below that the
      // backing is mixed into the quad's colour and must be the same along the run.
      const bool keep_under = w.alpha <= 99;
      int end = c + 1;
      for (; end < kWidth; ++end) {
        const std::size_t n = base + end;
        if (fill.owner[n] != o) break;
        std::uint32_t un = 0;
        const bool n_covered = covered(text, picture, end, row, un) && un == fill.colour[n];
        // A covered run goes on while pixels stay covered over the same colour, a plain one while
        // they stay uncovered and still show their fill.
        if (is_covered ? !n_covered || un != u : n_covered || picture[n] != fill.colour[n]) {
          break;
        }
        if (keep_under && fill.backing[n] != fill.backing[p]) break;
      }
      const float left = edge_x(c);
      const float right = edge_x(end);
      // At alpha 0 the mixed colour is just the backing, so plain pixels are skipped, while
      // covered ones still need it painted over the shadow or outline.
      if (right > left && bottom > top && (w.alpha != 0 || is_covered)) {
        // Colours are computed for the top and bottom edges only; the renderer interpolates
        // between them.
        const SDL_FColor upper = fill_colour(w, dst, top, fill.backing[p], alpha);
        const SDL_FColor lower = fill_colour(w, dst, bottom, fill.backing[p], alpha);
        const SDL_Vertex tl{{left, top}, upper, {0, 0}};
        const SDL_Vertex tr{{right, top}, upper, {0, 0}};
        const SDL_Vertex bl{{left, bottom}, lower, {0, 0}};
        const SDL_Vertex br{{right, bottom}, lower, {0, 0}};
        vertices.insert(vertices.end(), {tl, tr, bl, tr, br, bl});
      }
      c = end;
    }
  }
}

bool MenuFill::draw(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiFill& fill,
                    std::span<const std::uint32_t> picture, float opacity, const emu::UiText* text,
                    const UiDrawCache* shared) {
  quads = 0;
  const std::uint64_t start = SDL_GetTicksNS();
  // Returns before unchanged() is asked, so a frame rejected here is not recorded as seen.
  if (opacity <= 0 || fill.windows.empty() || picture.size() != fill.owner.size() ||
      picture.size() != kPixels || fill.colour.size() != kPixels ||
      fill.backing.size() != kPixels) {
    last_ns = SDL_GetTicksNS() - start;
    return true;
  }
  if (!unchanged(dst, fill, picture, opacity, text, shared)) {
    rebuild(dst, fill, picture, opacity, text);
  }
  if (presentation_diagnostics::cpu_only()) {
    last_ns = SDL_GetTicksNS() - start;
    return true;
  }
  quads = vertices.size() / 6;
  bool ok = true;
  if (!vertices.empty()) {
    hd_menus::RenderStateGuard state(renderer);
    if (!state.saved()) {
      last_ns = SDL_GetTicksNS() - start;
      return false;
    }
    ok = SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND) &&
         SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                            nullptr, 0);
    // restore() stands first so that it runs even when drawing failed.
    ok = state.restore() && ok;
  }
  last_ns = SDL_GetTicksNS() - start;
  return ok;
}

}  // namespace tamrok
