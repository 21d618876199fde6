/*
 * Draws three overlays onto the current render target with the renderer's shared main_state_: the
 * field grid, the same kind of grid over protected UI regions, and the minimap with its marker.
 * Each one writes its mode number into params_.control, uploads params_, binds the state, draws
 * and unbinds it again. Having nothing to draw counts as success, so false means that a step
 * failed. Clip, blend and colour settings borrowed from the caller are put back after drawing.
 */
#include "present/world/mode7_overlays.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "present/lcd_looks.h"
#include "present/presentation_switches.h"
#include "present/world/mode7_renderer.h"
#include "sdl_ext/render_states.h"

namespace tamrok {

// A 16-pixel cell is 2 texels at this level, so a crop moves the origin by 2 per cell and, taken
// from both sides, shrinks the size by 4. A crop_x of 3 gives x 22 and width 116, still centred on
// the uncropped 16 to 144.
SDL_FRect minimap_source(int crop_x, int crop_y) {
  return {static_cast<float>(2 * crop_x + 16), static_cast<float>(2 * crop_y + 16),
          static_cast<float>(128 - 4 * crop_x), static_cast<float>(128 - 4 * crop_y)};
}

std::uint8_t marker_byte(float amount) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(amount, 0.0f, 1.0f) * 255.0f));
}

// Multiplies the shader's grid output into the picture already in the target. The scene texture is
// drawn as the source, so its blend mode is switched for this one draw.
bool Mode7Renderer::draw_field_grid(const SDL_FRect& dst) {
  // In the perspective view the grid is part of the ground pass.
  if (!grid_on_ || params_.control[2] <= 0) return true;
  if (main_state_ == nullptr || scene_target_ == nullptr) {
    return SDL_SetError("Mode 7 field grid without its render state");
  }
  params_.control[0] = 6;
  params_.control[1] = 0;
  params_.screen_params[2] = grid_strength_;
  params_.rectangle = {0, 0, 224, 144};
  bool ok = set_uniforms(main_state_) && SDL_SetGPURenderState(renderer_, main_state_) &&
            SDL_SetTextureBlendMode(scene_target_, SDL_BLENDMODE_MOD) &&
            SDL_RenderTexture(renderer_, scene_target_, nullptr, &dst);
  // The call stands before ok so that it runs after a failed draw too; the scene texture must go
  // back to the plain copy mode it was created with.
  ok = SDL_SetTextureBlendMode(scene_target_, SDL_BLENDMODE_NONE) && ok;
  params_.screen_params[2] = 0;
  ok = SDL_SetGPURenderState(renderer_, nullptr) && ok;
  return ok;
}

// Lays the cached mask over the UI regions, given in 224x144 coordinates and scaled to dst.
bool Mode7Renderer::draw_ui_grid(const SDL_FRect& dst) {
  ProtectedRegions& pr = protected_regions;
  if (pr.regions.empty()) {
    pr.covered_pixels = 0;
    pr.draws = 0;
    return true;
  }
  if (main_state_ == nullptr) return SDL_SetError("Mode 7 UI grid without its render state");
  const int width = static_cast<int>(dst.w);
  const int height = static_cast<int>(dst.h);
  if (width <= 0 || height <= 0) return true;
  const bool reuse = ui_grid_mask_ != nullptr && ui_grid_mask_->w == width &&
                     ui_grid_mask_->h == height && !presentation_diagnostics::fresh();
  if (!reuse) {
    if (ui_grid_mask_ != nullptr) SDL_DestroyTexture(ui_grid_mask_);
    ui_grid_mask_ = nullptr;
    // Column values fill the colour bits and the low byte of each row value goes into alpha:
    // column 0xFFAABBCC with row 0x80 packs to 0x80AABBCC.
    const std::vector<std::uint32_t> columns = ips_mask(width, 224, true, 1);
    const std::vector<std::uint32_t> rows = ips_mask(height, 144, false, 1);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y) * width + x] =
            (columns[static_cast<std::size_t>(x)] & 0x00FFFFFFu) |
            (rows[static_cast<std::size_t>(y)] << 24);
      }
    }
    SDL_Texture* mask = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, width, height);
    if (mask == nullptr) return false;
    if (!SDL_UpdateTexture(mask, nullptr, pixels.data(), width * 4) ||
        !SDL_SetTextureScaleMode(mask, SDL_SCALEMODE_NEAREST) ||
        !SDL_SetTextureBlendMode(mask, SDL_BLENDMODE_MOD)) {
      SDL_DestroyTexture(mask);
      return false;
    }
    // Stored after the last step that can fail, so a failed build leaves the pointer null and the
    // next call tries again.
    ui_grid_mask_ = mask;
  }
  params_.screen_params[2] = grid_strength_;
  params_.control = {5, 0, 0, 0};
  params_.rectangle = {0, 0, 224, 144};
  if (!set_uniforms(main_state_) || !SDL_SetGPURenderState(renderer_, main_state_)) return false;
  pr.covered_pixels = 0;
  pr.draws = 0;
  const bool clipped = SDL_RenderClipEnabled(renderer_);
  SDL_Rect caller{};
  if (clipped) SDL_GetRenderClipRect(renderer_, &caller);
  bool ok = true;
  for (const ProtectedRect& r : pr.regions) {
    // Both edges are floored from their own coordinates, so neighbouring regions meet without a
    // gap or an overlap. With dst.x 0 and dst.w 500, a region from 10 to 15 covers pixels 22 to
    // 33, and one starting at 15 begins at 33.
    const int x0 = static_cast<int>(std::floor(dst.x + dst.w * r.x / 224.0f));
    const int y0 = static_cast<int>(std::floor(dst.y + dst.h * r.y / 144.0f));
    const int x1 = static_cast<int>(std::floor(dst.x + dst.w * (r.x + r.width) / 224.0f));
    const int y1 = static_cast<int>(std::floor(dst.y + dst.h * (r.y + r.height) / 144.0f));
    SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
    if (clipped && !SDL_GetRectIntersection(&clip, &caller, &clip)) continue;
    if (clip.w <= 0 || clip.h <= 0) continue;
    // The whole mask is drawn each time and the clip cuts out the region, which keeps the pattern
    // aligned with dst wherever the region lies. A failure is remembered but does not stop the
    // remaining regions.
    ok = SDL_SetRenderClipRect(renderer_, &clip) &&
         SDL_RenderTexture(renderer_, ui_grid_mask_, nullptr, &dst) && ok;
    pr.covered_pixels += static_cast<std::uint64_t>(clip.w) * clip.h;
    pr.draws += 1;
  }
  ok = SDL_SetRenderClipRect(renderer_, clipped ? &caller : nullptr) && ok;
  SDL_SetGPURenderState(renderer_, nullptr);
  return ok;
}

// Note the order crop_y, crop_x, the reverse of minimap_source, while position holds x first.
bool Mode7Renderer::draw_minimap(const SDL_FRect& dst, int cell, int crop_y, int crop_x, int marker,
                                 std::array<int, 2> position, float alpha, float brightness,
                                 float marker_grey, float marker_alpha) {
  // Writing the test as !(alpha > 0) also turns away NaN. last_map_ is -1 after a shutdown.
  if (shader_ == nullptr || cell < 1 || !(alpha > 0) || last_map_ < 0) return true;
  SDL_Texture* map = mips_[3];
  const SDL_FRect source = minimap_source(crop_x, crop_y);
  SDL_ScaleMode scale = SDL_SCALEMODE_NEAREST;
  SDL_GetTextureScaleMode(map, &scale);
  // params_ is shared with the other passes, so the control values are saved here and restored
  // whether or not the map was drawn.
  const Mode7Params::Vec4 control = params_.control;
  params_.control = {9, brightness, 1, std::clamp(alpha, 0.0f, 1.0f)};
  bool drawn = SDL_SetTextureScaleMode(map, SDL_SCALEMODE_NEAREST) &&
               SDL_SetTextureBlendMode(map, SDL_BLENDMODE_BLEND) && set_uniforms(main_state_) &&
               SDL_SetGPURenderState(renderer_, main_state_) &&
               SDL_RenderTexture(renderer_, map, &source, &dst);
  SDL_SetGPURenderState(renderer_, nullptr);
  SDL_SetTextureBlendMode(map, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(map, scale);
  params_.control = control;

  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  const bool clipped = SDL_RenderClipEnabled(renderer_);
  SDL_Rect caller{};
  if (clipped) SDL_GetRenderClipRect(renderer_, &caller);
  SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
  SDL_GetRenderDrawBlendMode(renderer_, &blend);
  // Clipping to the map's rectangle keeps a marker near the edge, or in a cropped cell, from
  // spilling outside.
  const SDL_Rect area{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
  const float half = marker / 2.0f;
  // Centres the marker on its cell, then snaps it to whole pixels. Position 10, crop 2, cell 4,
  // dst.x 100 and marker 6 give 8.5 * 4 + 100 - 3 = 131, so it spans 131 to 137 around the cell's
  // 132 to 136.
  const SDL_FRect spot{std::floor((position[0] - crop_x + 0.5f) * cell + dst.x - half),
                       std::floor((position[1] - crop_y + 0.5f) * cell + dst.y - half),
                       static_cast<float>(marker), static_cast<float>(marker)};
  const Uint8 grey = marker_byte(marker_grey);
  const bool filled =
      SDL_SetRenderClipRect(renderer_, &area) &&
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) &&
      SDL_SetRenderDrawColor(renderer_, grey, grey, grey, marker_byte(marker_alpha)) &&
      SDL_RenderFillRect(renderer_, &spot);
  SDL_SetRenderDrawBlendMode(renderer_, blend);
  SDL_SetRenderDrawColor(renderer_, r, g, b, a);
  SDL_SetRenderClipRect(renderer_, clipped ? &caller : nullptr);
  return drawn && filled;
}

}  // namespace tamrok
