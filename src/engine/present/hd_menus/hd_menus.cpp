/*
 * Keeps the geometry and textures of the text pass and decides when they must be made again.
 * draw() checks the output size, asks changed() whether the inputs moved, and if so lets rebuild()
 * sort the recorded pixels into erase, corner, ink and shadow quads and add the bar shadows.
 * clean_up() then drops what the new geometry no longer uses, and draw_phase() submits the result.
 * A frame with unchanged inputs goes straight from changed() to draw_phase() with the stored
 * quads. Masks are output-sized, so a new output size discards every texture.
 */
#include "present/hd_menus/hd_menus.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstring>

#include "core/cpu_scope.h"
#include "core/startup_timing.h"
#include "present/hd_menus/corners_bars.h"
#include "present/presentation_switches.h"

namespace tamrok {

using hd_menus::kHeight;
using hd_menus::kPixels;
using hd_menus::kWidth;

HdMenus::~HdMenus() {
  shutdown();
}

// Does nothing when the size is unchanged or cannot be read; in the second case a size recorded
// earlier stays in force.
void HdMenus::prepare(SDL_Renderer* renderer) {
  int w = 0;
  int h = 0;
  if (!SDL_GetRenderOutputSize(renderer, &w, &h) || (w == output_w && h == output_h)) return;
  const startup::Stage stage("HD menu atlases");
  // Must come before the new size is stored, because shutdown() sets the recorded size to 0.
  shutdown();
  output_w = w;
  output_h = h;
  const char* name = SDL_GetRendererName(renderer);
  software = name != nullptr && std::strcmp(name, SDL_SOFTWARE_RENDERER) == 0;
  // Made directly: asking new_mask twice would hand the first mask straight back from the
  // pool and leave one.
  for (int i = 0; i < 2; ++i) {
    if (SDL_Texture* mask = create_mask(renderer)) mask_pool.push_back(mask);
  }
}

// The caller owns the result, which is null when creation fails. A pooled mask still holds its
// last user's pixels, so it has to be rendered again before it is shown.
SDL_Texture* HdMenus::new_mask(SDL_Renderer* renderer) {
  if (!mask_pool.empty()) {
    SDL_Texture* mask = mask_pool.back();
    mask_pool.pop_back();
    return mask;
  }
  return create_mask(renderer);
}

SDL_Texture* HdMenus::create_mask(SDL_Renderer* renderer) {
  SDL_Texture* mask = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_ARGB8888,
      software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET, output_w, output_h);
  if (mask == nullptr) return nullptr;
  SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(mask, SDL_SCALEMODE_NEAREST);
  // A software renderer's mask is a streaming texture filled from memory by render_mask(), so only
  // the render-target kind is cleared here. The caller's target is put back afterwards.
  if (!software) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, mask)) {
      SDL_RenderClear(renderer);
      SDL_SetRenderTarget(renderer, previous);
    }
  }
  return mask;
}

// Takes ownership: the mask is either pooled or destroyed, and the caller must drop its pointer.
void HdMenus::give_back(SDL_Texture* mask) {
  // The pool keeps two spare masks; a third is a whole output-sized texture held for nothing.
  if (mask_pool.size() >= 2) {
    SDL_DestroyTexture(mask);
  } else {
    mask_pool.push_back(mask);
  }
}

// Makes the next changed() report true even when the inputs are the same; failure paths use it so
// that the next frame builds again.
void HdMenus::invalidate() {
  cache.valid = false;
  ++cache.generation;
}

// May be called repeatedly, since every pointer and container is reset. The size of 0 makes the
// next prepare() start over even at the same output size.
void HdMenus::shutdown() {
  if (kernel_texture != nullptr) SDL_DestroyTexture(kernel_texture);
  kernel_texture = nullptr;
  for (auto& [colour, mask] : masks) SDL_DestroyTexture(mask);
  for (SDL_Texture* mask : mask_pool) SDL_DestroyTexture(mask);
  for (auto& [key, bar] : bar_shadows) {
    if (bar.texture != nullptr) SDL_DestroyTexture(bar.texture);
  }
  masks.clear();
  mask_pool.clear();
  bar_shadows.clear();
  invalidate();
  output_w = 0;
  output_h = 0;
}

// Not a pure query: it records the state it has just seen, so a second call with the same inputs
// returns false. With a shared cache the comparison is only its address and generation; otherwise
// this object's own cache compares the inputs.
bool HdMenus::changed(const SDL_FRect& dst, const emu::UiText& text, const emu::UiFill* fill,
                      std::span<const std::uint32_t> picture, float a,
                      std::span<const std::uint32_t> second, const UiDrawCache* shared) {
  if (presentation_diagnostics::fresh()) return true;
  if (shared != nullptr) {
    if (cache.valid && cache.source_address == shared &&
        cache.source_generation == shared->generation) {
      return false;
    }
    cache.source_address = shared;
    cache.source_generation = shared->generation;
    cache.valid = true;
    return true;
  }
  return cache.update({dst.x, dst.y, dst.w, dst.h}, fill, &text, picture, a, second);
}

bool HdMenus::draw(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiText& text,
                   const emu::UiFill* fill, std::span<const std::uint32_t> picture, float opacity,
                   std::span<const std::uint32_t> second, const UiDrawCache* shared) {
  const CpuScope scope("HdMenus::draw", draws_++);
  last_ns = 0;
  strokes = 0;
  batches = 0;
  const std::uint64_t start = SDL_GetTicksNS();
  if (presentation_diagnostics::fresh()) shutdown();
  prepare(renderer);
  // The size is still 0 here when prepare() could not read it after a shutdown or on first use.
  if (output_w == 0) return false;
  // rebuild() indexes all these planes with one pixel number, so a plane of another size is
  // treated as nothing to draw instead of being read out of range.
  if (opacity <= 0 || dst.w <= 0 || dst.h <= 0 || text.pixels.size() != picture.size() ||
      picture.size() != kPixels || text.bars.pixels.size() != kPixels) {
    last_ns = SDL_GetTicksNS() - start;
    return true;
  }
  // A fill whose planes are not picture-sized cannot say what lies under a pixel.
  if (fill != nullptr && (fill->owner.size() != kPixels || fill->colour.size() != kPixels)) {
    fill = nullptr;
  }
  const float a = std::min(opacity, 1.0f);
  const bool rebuilt = changed(dst, text, fill, picture, a, second, shared);
  if (rebuilt && !rebuild(renderer, dst, text, fill, picture, a, second)) {
    last_ns = SDL_GetTicksNS() - start;
    return false;
  }
  // The geometry has been built by now; only the drawing is left out.
  if (presentation_diagnostics::cpu_only()) {
    last_ns = SDL_GetTicksNS() - start;
    return true;
  }
  // strokes was zeroed above and is counted only in a rebuild. draw_phase() tests it, so cached
  // geometry needs the saved count back.
  if (!rebuilt) strokes = saved_strokes;
  const bool ok = draw_phase(renderer, dst, a, rebuilt);
  last_ns = SDL_GetTicksNS() - start;
  return ok;
}

// Empties the quad lists but keeps the map entries, so that masks and bar textures still in use
// survive into the new geometry. Entries that stay empty are removed by clean_up() at the end.
bool HdMenus::rebuild(SDL_Renderer* renderer, const SDL_FRect& dst, const emu::UiText& text,
                      const emu::UiFill* fill, std::span<const std::uint32_t> picture, float a,
                      std::span<const std::uint32_t> second) {
  ++rebuilds;
  for (auto& [colour, quads] : shadow_groups) quads.clear();
  for (auto& [key, bar] : bar_shadows) bar.quads.clear();
  erase.clear();
  ink.clear();
  corner_quads.clear();
  const hd_menus::Placement at{dst.x, dst.y, dst.w / kWidth, dst.h / kHeight, a};
  // Ink takes its colour from the second picture only when that has the same size; an empty span
  // falls back to the recorded colour.
  const bool second_colours = second.size() == picture.size();
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const std::size_t p = static_cast<std::size_t>(row) * kWidth + column;
      const emu::UiText::Pixel& t = text.pixels[p];
      // The record holds only while the picture still shows the colour it noted; a pixel drawn
      // over since then is left alone.
      if (t.colour != picture[p] || t.kind == emu::UiText::kNone) continue;
      const hd_menus::PixelRect r = hd_menus::output_rect(at.x, at.y, at.sx, at.sy, column, row);
      if (t.kind == hd_menus::kShadow) {
        // Over an intact window fill the menu-fill pass paints the pixel.
        const bool fill_paints =
            fill != nullptr && fill->owner[p] != 0 && t.under == fill->colour[p];
        if (hd_menus::live_shadow(text, picture, column, row) && !fill_paints) {
          hd_menus::quad(erase, r.left, r.top, r.right, r.bottom, hd_menus::rgb(t.under, a), false);
        }
      } else if (t.kind == hd_menus::kCorner) {
        hd_menus::corner_pixel(corner_quads, at, text, column, row);
      } else {
        if (t.shadow) {
          // Each casting pixel gets a square of 5 source pixels, centred 0.75 right of and below
          // its own centre. Column 10 has its centre at 10.5 and its square runs from 8.75 to
          // 13.75, centred at 11.25. Squares are grouped by shadow colour because each colour has
          // its own mask.
          const float cx = static_cast<float>(column);
          const float cy = static_cast<float>(row);
          hd_menus::quad(shadow_groups[t.shadow_colour], at.x + (cx - 1.25f) * at.sx,
                         at.y + (cy - 1.25f) * at.sy, at.x + (cx + 3.75f) * at.sx,
                         at.y + (cy + 3.75f) * at.sy, {1, 1, 1, 1}, true);
          ++strokes;
        }
        hd_menus::quad(ink, r.left, r.top, r.right, r.bottom,
                       hd_menus::rgb(second_colours ? second[p] : t.colour, 1), false);
      }
    }
  }
  if (!build_bar_shadows(renderer, dst, text, fill, picture, a)) return false;
  clean_up();
  return true;
}

// Bars with the same output size and scale share one texture, and their pieces are appended to the
// same quad list. Besides those lists it adds to the erase quads, so it has to run after rebuild()
// has cleared them.
bool HdMenus::build_bar_shadows(SDL_Renderer* renderer, const SDL_FRect& dst,
                                const emu::UiText& text, const emu::UiFill* fill,
                                std::span<const std::uint32_t> picture, float a) {
  const hd_menus::Placement at{dst.x, dst.y, dst.w / kWidth, dst.h / kHeight, a};
  for (std::size_t i = 0; i < text.bars.rects.size(); ++i) {
    hd_menus::BarLayout layout;
    if (!hd_menus::bar_layout(at, text.bars.rects[i], layout)) continue;
    const int w = layout.x1 - layout.x0;
    const int h = layout.y1 - layout.y0;
    BarShadow& bar = bar_shadows[{static_cast<float>(w), static_cast<float>(h), at.sx, at.sy}];
    if (bar.texture == nullptr) {
      // The texture first: a size the renderer refuses costs no blur.
      bar.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      layout.width(), layout.height());
      if (bar.texture == nullptr ||
          !SDL_UpdateTexture(
              bar.texture, nullptr,
              hd_menus::bar_shadow_texels(w, h, layout.mx, layout.my, at.sx, at.sy).data(),
              layout.width() * 4) ||
          !SDL_SetTextureBlendMode(bar.texture, SDL_BLENDMODE_BLEND) ||
          !SDL_SetTextureScaleMode(bar.texture, SDL_SCALEMODE_NEAREST)) {
        if (bar.texture != nullptr) SDL_DestroyTexture(bar.texture);
        bar.texture = nullptr;
        // changed() has already recorded these inputs as seen; without this the next frame would
        // draw the half-built geometry instead of trying again.
        invalidate();
        return false;
      }
    }
    // Bar numbers are 1-based, hence i + 1.
    hd_menus::bar_pieces(at, text, fill, picture, static_cast<std::uint32_t>(i + 1), layout, erase,
                         bar.quads);
  }
  return true;
}

// Runs after all quads are built, since an empty list is what marks a mask or bar texture as
// unused. Unused masks go back to the pool, while bar textures are destroyed because their size
// fits only their own key.
void HdMenus::clean_up() {
  for (auto it = masks.begin(); it != masks.end();) {
    const auto group = shadow_groups.find(it->first);
    if (group == shadow_groups.end() || group->second.empty()) {
      give_back(it->second);
      it = masks.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(bar_shadows, [](auto& entry) {
    if (!entry.second.quads.empty()) return false;
    if (entry.second.texture != nullptr) SDL_DestroyTexture(entry.second.texture);
    return true;
  });
  std::erase_if(shadow_groups, [](const auto& entry) { return entry.second.empty(); });
  // Kept for later frames that reuse this geometry.
  saved_strokes = strokes;
}

}  // namespace tamrok
