/*
 * Scales pictures through cached render-target textures that are made again only when their size
 * or factor changes. A scene is drawn into the texture from SceneScaler::prepare, and scaled then
 * hands it to a SharpScaler, which takes a direct path at whole scales and an enlarged copy
 * otherwise. ZoomBackdrop makes its chain of targets and selects the largest, leaving the drawing
 * between levels to its caller. The classes own their textures, so release has to run before the
 * renderer is destroyed.
 */
#include "present/scalers.h"

#include <SDL3/SDL_render.h>

#include <algorithm>
#include <cmath>

namespace tamrok::app {
namespace {

SDL_Texture* make_target(SDL_Renderer* renderer, int width, int height, SDL_ScaleMode scale) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, scale);
  return texture;
}

// Takes the pointer by reference to null it, so a second release finds nothing to destroy.
void destroy(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace

bool whole_scale(float scale) {
  const float nearest = std::round(scale);
  // 0.9995 rounds to 1 and passes, 2.4 is 0.4 away and fails, and 0 is exact but fails the lower
  // bound.
  return nearest >= 1 && std::fabs(scale - nearest) < 0.001f;
}

SharpScaler::~SharpScaler() {
  release();
}

void SharpScaler::release() {
  destroy(texture_);
  factor_ = width_ = height_ = 0;
}

void SharpScaler::draw(SDL_Renderer* renderer, SDL_Texture* source, int width, int height,
                       const SDL_FRect& destination, float scale, float alpha, bool present) {
  // Alpha is not applied on this path: the source is drawn with the alpha and blend mode it
  // already has, so the caller sets them beforehand.
  if (whole_scale(scale)) {
    if (present) SDL_RenderTexture(renderer, source, nullptr, &destination);
    return;
  }
  // A scale of 2.4 gives k = 3: a 224 x 144 source becomes 672 x 432 and is then reduced to 0.8 of
  // that. Rounding up makes the linear step shrink the picture instead of enlarging it.
  const int k = std::max(1, static_cast<int>(std::ceil(scale)));
  if (texture_ == nullptr || k != factor_ || width != width_ || height != height_) {
    destroy(texture_);
    texture_ = make_target(renderer, width * k, height * k, SDL_SCALEMODE_LINEAR);
    factor_ = k;
    width_ = width;
    height_ = height;
  }
  // A missing intermediate texture makes the draws below fail, which shows nothing.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, texture_);
  SDL_RenderTexture(renderer, source, nullptr, nullptr);
  // The caller may be drawing into a target of its own, so that one is put back, not simply the
  // window.
  SDL_SetRenderTarget(renderer, previous);
  if (!present) return;
  SDL_SetTextureBlendMode(texture_, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaModFloat(texture_, alpha);
  SDL_RenderTexture(renderer, texture_, nullptr, &destination);
  SDL_SetTextureAlphaModFloat(texture_, 1.0f);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
}

SceneScaler::~SceneScaler() {
  release();
}

void SceneScaler::release() {
  destroy(scene_);
  sharp_.release();
  width_ = height_ = 0;
}

bool SceneScaler::prepare(SDL_Renderer* renderer, int width, int height) {
  if (scene_ != nullptr && width == width_ && height == height_) return true;
  destroy(scene_);
  // Zeroed before the attempt, so a failure does not leave the old size beside a null texture.
  width_ = height_ = 0;
  scene_ = make_target(renderer, width, height, SDL_SCALEMODE_NEAREST);
  if (scene_ == nullptr) return false;
  SDL_SetTextureBlendMode(scene_, SDL_BLENDMODE_NONE);
  width_ = width;
  height_ = height;
  return true;
}

SDL_Texture* SceneScaler::scaled(SDL_Renderer* renderer, const SDL_FRect& destination,
                                 float alpha) {
  // Taken from the widths alone: a 224 wide scene over 560 pixels gives 2.5, which is not whole.
  const float k = width_ > 0 ? destination.w / static_cast<float>(width_) : 1.0f;
  const bool whole = std::fabs(k - std::round(k)) < 0.001f;
  // On the fractional path the scene stays opaque while it is enlarged and SharpScaler applies
  // alpha to the copy; setting it here as well would fade the picture twice.
  if (whole) {
    SDL_SetTextureAlphaModFloat(scene_, alpha);
    SDL_SetTextureBlendMode(scene_, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }
  sharp_.draw(renderer, scene_, width_, height_, destination, k, alpha, true);
  SDL_SetTextureAlphaModFloat(scene_, 1.0f);
  SDL_SetTextureBlendMode(scene_, SDL_BLENDMODE_NONE);
  return whole ? scene_ : sharp_.texture();
}

ZoomBackdrop::~ZoomBackdrop() {
  release();
}

void ZoomBackdrop::release() {
  for (SDL_Texture*& texture : textures_) destroy(texture);
  width_ = height_ = levels_ = 0;
}

// Scale 1 gives 0 and is raised to 1, scale 3 gives 1.58 and rounds to 2, and scale 40 gives 5 and
// is cut to 4. Four halvings plus level 0 just fill the kLevels slots.
int ZoomBackdrop::level_count(float scale) {
  const double levels = std::round(std::log2(std::max(static_cast<double>(scale), 1.0)));
  return std::clamp(static_cast<int>(levels), 1, 4);
}

bool ZoomBackdrop::begin(SDL_Renderer* renderer, int width, int height, float scale) {
  const int n = level_count(scale);
  if (textures_[0] != nullptr && width == width_ && height == height_ && n == levels_) {
    return SDL_SetRenderTarget(renderer, textures_[0]);
  }
  release();
  bool made = true;
  // The bound is inclusive because level 0 is the full size: 672 x 432 with n = 2 gives 672 x 432,
  // 336 x 216 and 168 x 108.
  for (int i = 0; i <= n; ++i) {
    textures_[static_cast<std::size_t>(i)] = make_target(
        renderer, std::max(width >> i, 1), std::max(height >> i, 1), SDL_SCALEMODE_LINEAR);
    made = made && textures_[static_cast<std::size_t>(i)] != nullptr;
  }
  if (!made) {
    release();
    return false;
  }
  width_ = width;
  height_ = height;
  levels_ = n;
  return SDL_SetRenderTarget(renderer, textures_[0]);
}

}  // namespace tamrok::app
