// The draw phase of the HD text pass: erase quads, corners, bar shadows, one mask per shadow
// colour (re-rendered only after a rebuild) and the ink on top, with the renderer's state put
// back on every way out.

#include <SDL3/SDL_blendmode.h>

#include <cmath>

#include "present/hd_menus/hd_menus.h"
#include "present/hd_menus/render_state_guard.h"
#include "present/hd_menus/shadow_kernel.h"

namespace tamrok {
namespace {

// Without an index list, every three vertices form a triangle.
bool geometry(SDL_Renderer* renderer, SDL_Texture* texture, const hd_menus::Vertices& v) {
  return SDL_RenderGeometry(renderer, texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace

// Only creates the texture; render_mask() uploads its texels and sets its modes the first time.
bool HdMenus::make_kernel(SDL_Renderer* renderer) {
  if (kernel_texture != nullptr) return true;
  kernel_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     hd_menus::kKernelSize, hd_menus::kKernelSize);
  return kernel_texture != nullptr;
}

// Fills a mask with one colour's blurred shadow. The software path computes the pixels in memory
// and uploads them, while the other path draws one kernel copy per quad into the mask as a render
// target. Apart from the missing kernel texture, failures return true and the frame goes on with
// the mask as it is.
bool HdMenus::render_mask(SDL_Renderer* renderer, SDL_Texture* mask, std::uint32_t colour,
                          const hd_menus::Vertices& quads, float sx, float sy) {
  if (software) {
    std::vector<hd_menus::ShadowCorner> corners;
    corners.reserve(quads.size() / 6);
    // A quad is six vertices, and the first one is taken as the corner of its kernel copy.
    for (std::size_t v = 0; v < quads.size(); v += 6) {
      corners.push_back({quads[v].position.x, quads[v].position.y});
    }
    // The work buffers are lent to the call and taken back, so their storage can be reused for the
    // next mask.
    hd_menus::SoftwareMask out{std::move(accum), std::move(mask_pixels)};
    hd_menus::software_mask(corners, sx, sy, output_w, output_h, colour, out);
    accum = std::move(out.accum);
    mask_pixels = std::move(out.pixels);
    SDL_UpdateTexture(mask, nullptr, mask_pixels.data(), output_w * 4);
    return true;
  }
  // Read before make_kernel(), which sets the pointer and would hide that the texels still need
  // uploading.
  const bool fresh_kernel = kernel_texture == nullptr;
  if (!make_kernel(renderer)) return false;
  if (fresh_kernel) {
    const std::vector<std::uint32_t> texels = hd_menus::kernel_texels();
    // Leaves the destination's colour and adds the alphas: the mask's alpha is the summed
    // coverage of every ink pixel's blurred copy.
    const SDL_BlendMode add_alpha = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    if (!SDL_UpdateTexture(kernel_texture, nullptr, texels.data(), hd_menus::kKernelSize * 4) ||
        !SDL_SetTextureScaleMode(kernel_texture, SDL_SCALEMODE_LINEAR) ||
        !SDL_SetTextureBlendMode(kernel_texture, add_alpha)) {
      // Dropping the texture makes the next call create and upload it again instead of drawing
      // with an unfinished one.
      SDL_DestroyTexture(kernel_texture);
      kernel_texture = nullptr;
      return true;  // the mask is drawn as it stands
    }
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  if (!SDL_SetRenderTarget(renderer, mask)) return true;
  // The kernel's blend mode changes alpha only, so this clear is what gives the mask its colour:
  // 0x102030 clears to (16, 32, 48) with alpha 0.
  if (SDL_SetRenderDrawColor(renderer, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                             0) &&
      SDL_RenderClear(renderer) && geometry(renderer, kernel_texture, quads)) {
    ++batches;
  }
  SDL_SetRenderTarget(renderer, previous);
  return true;
}

// The order is the layering: erased pixels first, then corners, bar shadows and text shadows, with
// the ink last so that shadows do not darken it.
bool HdMenus::draw_phase(SDL_Renderer* renderer, const SDL_FRect& dst, float a, bool rebuilt) {
  bool bar_quads = false;
  for (const auto& [key, bar] : bar_shadows) bar_quads = bar_quads || !bar.quads.empty();
  if (erase.empty() && corner_quads.empty() && strokes == 0 && !bar_quads) return true;

  hd_menus::RenderStateGuard state(renderer);
  if (!state.saved()) return false;
  // The invalidation makes the next frame rebuild, which also renders the masks again.
  const auto fail = [&] {
    state.restore();
    invalidate();
    return false;
  };
  if (!SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND)) return fail();
  if (!erase.empty()) {
    ++batches;
    if (!geometry(renderer, nullptr, erase)) return fail();
  }
  if (!corner_quads.empty()) {
    ++batches;
    if (!geometry(renderer, nullptr, corner_quads)) return fail();
  }
  for (const auto& [key, bar] : bar_shadows) {
    if (bar.quads.empty()) continue;
    ++batches;
    // Opacity is applied when drawing, not stored in the texels, so a change of opacity needs no
    // new texture.
    if (!SDL_SetTextureAlphaModFloat(bar.texture, a) ||
        !geometry(renderer, bar.texture, bar.quads)) {
      return fail();
    }
  }
  const float sx = dst.w / hd_menus::kWidth;
  const float sy = dst.h / hd_menus::kHeight;
  const float left = std::floor(dst.x);
  const float top = std::floor(dst.y);
  // The mask is as large as the output, so the same whole-pixel rectangle serves as source and
  // destination and nothing is resampled. With dst.x = 10.5 and a width of 448, left is 10 and the
  // width is 458 - 10 = 448.
  const SDL_FRect area{left, top, std::floor(dst.x + 224 * sx) - left,
                       std::floor(dst.y + 144 * sy) - top};
  for (const auto& [colour, quads] : shadow_groups) {
    if (quads.empty()) continue;
    SDL_Texture*& mask = masks[colour];
    if (mask == nullptr) mask = new_mask(renderer);
    if (mask == nullptr) {
      // The lookup above inserted a null entry; it must not stay in the map, where clean_up()
      // could hand it to the pool.
      masks.erase(colour);
      return fail();
    }
    // A kernel that cannot be made fails the frame but keeps the geometry: rebuilding would
    // not bring the texture back.
    if (rebuilt && !render_mask(renderer, mask, colour, quads, sx, sy)) return false;
    ++batches;
    if (!SDL_SetTextureAlphaModFloat(mask, a) || !SDL_RenderTexture(renderer, mask, &area, &area)) {
      return fail();
    }
  }
  if (strokes > 0) {
    ++batches;
    if (!geometry(renderer, nullptr, ink)) return fail();
  }
  if (!state.restore()) return fail();
  return true;
}

}  // namespace tamrok
