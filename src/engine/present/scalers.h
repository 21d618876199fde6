#pragma once

// Drawing a low-resolution picture at a fractional scale with crisp pixels: an integer
// pre-scale with nearest filtering into an intermediate texture, then one linear-filtered
// reduction into the destination, so that only the edges between picture pixels are blended.
// Also the chain of halving render targets that blurs a picture into a zoom backdrop.

#include <SDL3/SDL_rect.h>

#include <array>

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok::app {

// True when `scale` lies less than 0.001 from a whole number of at least 1.
bool whole_scale(float scale);

class SharpScaler {
 public:
  SharpScaler() = default;
  ~SharpScaler();
  SharpScaler(const SharpScaler&) = delete;
  SharpScaler& operator=(const SharpScaler&) = delete;

  // Draws `source` (width x height, nearest filtering) over `destination` at `scale` window
  // pixels per source pixel. At a whole scale the source is drawn directly (when `present`).
  // Otherwise it is first drawn k = ceil(scale) times larger into the intermediate texture,
  // which is drawn over `destination` only when `present`.
  void draw(SDL_Renderer* renderer, SDL_Texture* source, int width, int height,
            const SDL_FRect& destination, float scale, float alpha, bool present);

  SDL_Texture* texture() const { return texture_; }
  int factor() const { return factor_; }
  void release();

 private:
  SDL_Texture* texture_ = nullptr;  // (width k) x (height k), XRGB render target, linear
  int factor_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// A render target that a scene is drawn into at its own size, then shown through a SharpScaler.
class SceneScaler {
 public:
  SceneScaler() = default;
  ~SceneScaler();
  SceneScaler(const SceneScaler&) = delete;
  SceneScaler& operator=(const SceneScaler&) = delete;

  // Makes the scene texture width x height (kept when it already is). False when it cannot be
  // created.
  bool prepare(SDL_Renderer* renderer, int width, int height);
  // Draws the scene over `destination`; returns the texture that was drawn.
  SDL_Texture* scaled(SDL_Renderer* renderer, const SDL_FRect& destination, float alpha);

  SDL_Texture* texture() const { return scene_; }
  void release();

 private:
  SDL_Texture* scene_ = nullptr;  // XRGB render target, nearest, no blending
  SharpScaler sharp_;
  int width_ = 0;
  int height_ = 0;
};

// Level 0 holds the picture at the game rectangle's size; levels 1 ... n are each half the one
// before, linear filtered, so that drawing each into the next blurs the picture.
class ZoomBackdrop {
 public:
  static constexpr int kLevels = 5;

  ZoomBackdrop() = default;
  ~ZoomBackdrop();
  ZoomBackdrop(const ZoomBackdrop&) = delete;
  ZoomBackdrop& operator=(const ZoomBackdrop&) = delete;

  // Makes level 0 the render target, re-creating the levels when the size or the level count
  // (log2 of the scale, rounded, 1 ... 4) changed. False when a level cannot be created or
  // made the target.
  bool begin(SDL_Renderer* renderer, int width, int height, float scale);

  static int level_count(float scale);
  int levels() const { return levels_; }
  SDL_Texture* level(int i) const { return textures_[static_cast<std::size_t>(i)]; }
  void release();

 private:
  std::array<SDL_Texture*, kLevels> textures_{};
  int width_ = 0;
  int height_ = 0;
  int levels_ = 0;
};

}  // namespace tamrok::app
