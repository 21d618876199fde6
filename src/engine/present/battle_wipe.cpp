/*
 * Keeps one render-target texture and replays it as horizontal strips one picture line tall. A
 * caller redirects rendering into it with begin, and draw later copies the uncovered strips to the
 * render target current at that time. The rectangle given to begin tells draw where the picture
 * lies inside the texture; the generation and map are only stored, for callers to read back.
 */
#include "present/battle_wipe.h"

#include <SDL3/SDL_render.h>

#include <cmath>

#include "present/game_rect.h"

namespace tamrok::app {
namespace {

constexpr std::uint8_t kRecordWritten = 0x01;
constexpr std::uint8_t kWindowOn = 0x10;
constexpr std::size_t kScroll1X = 0x10;  // screen 1's scroll registers in a line's port copy
constexpr std::size_t kScroll1Y = 0x11;

// The remainder of a negative value is negative in C++, hence the second step: for size 144, -3
// becomes 141.
int wrap(int value, int size) {
  return ((value % size) + size) % size;
}

}  // namespace

BattleWipe::~BattleWipe() {
  release();
}

// SDL_DestroyRenderer frees its textures too, so this must run while the renderer still exists.
void BattleWipe::release() {
  if (snapshot_ != nullptr) SDL_DestroyTexture(snapshot_);
  snapshot_ = nullptr;
  width_ = height_ = 0;
}

bool BattleWipe::prepare(SDL_Renderer* renderer, int width, int height) {
  // An unchanged size keeps the texture together with its contents and tag.
  if (snapshot_ != nullptr && width == width_ && height == height_) return true;
  release();
  map_ = -1;
  snapshot_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, width,
                                height);
  if (snapshot_ == nullptr) return false;
  SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(snapshot_, SDL_SCALEMODE_NEAREST);
  width_ = width;
  height_ = height;
  return true;
}

bool BattleWipe::begin(SDL_Renderer* renderer, int width, int height, std::uint64_t generation,
                       std::int32_t map, const SDL_FRect& rect) {
  if (!prepare(renderer, width, height)) return false;
  previous_ = SDL_GetRenderTarget(renderer);
  if (!SDL_SetRenderTarget(renderer, snapshot_)) return false;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  // The clear needs its own draw colour, so the caller's is saved and put back whether or not the
  // clear succeeds.
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  const bool cleared = SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  if (!cleared) {
    // A false return must not leave rendering redirected into the snapshot.
    SDL_SetRenderTarget(renderer, previous_);
    return false;
  }
  rect_ = rect;
  generation_ = generation;
  map_ = map;
  return true;
}

void BattleWipe::draw(SDL_Renderer* renderer, const WipeLayers& layers,
                      const SDL_FRect& destination, float alpha) {
  if (alpha <= 0 || snapshot_ == nullptr || layers.line_valid == nullptr) return;
  // Snapshot pixels per picture pixel, taken from the width and used for both axes, so the
  // rectangle must keep the picture's proportions.
  const float f = rect_.w / kPictureWidth;
  SDL_SetTextureBlendMode(snapshot_, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaModFloat(snapshot_, alpha);
  // Both bits are needed: the window bit of a record that was not written is ignored.
  const auto covered = [&](int line, int column) {
    const std::size_t pixel = static_cast<std::size_t>(line) * kPictureWidth + column;
    const std::uint8_t flags = layers.screen2_flags[pixel * layers.screen2_stride];
    return (flags & kRecordWritten) != 0 && (flags & kWindowOn) != 0;
  };
  for (int i = 0; i < kPictureHeight; ++i) {
    if (layers.line_valid[i] == 0) continue;
    const std::uint8_t* ports =
        layers.line_ports + static_cast<std::size_t>(i) * layers.line_ports_stride;
    // The scroll bytes are read as signed, so 0xFF means -1 and column 0 then shows the snapshot's
    // last column.
    const int dx = static_cast<std::int8_t>(ports[kScroll1X]);
    const int dy = static_cast<std::int8_t>(ports[kScroll1Y]);
    const int r = wrap(i + dy, kPictureHeight);
    int j = 0;
    while (j < kPictureWidth) {
      if (covered(i, j)) {
        ++j;
        continue;
      }
      const int c = wrap(j + dx, kPictureWidth);
      // Extends the strip over neighbouring uncovered pixels to save draw calls. If c is the
      // second-last column, the strip stops after two pixels and the next one starts from column
      // 0.
      int e = j + 1;
      // A run never wraps around the snapshot's right edge.
      while (e < kPictureWidth && !covered(i, e) && c + (e - j) <= kPictureWidth - 1) ++e;
      const SDL_FRect source = {rect_.x + c * f, rect_.y + r * f, (e - j) * f, f};
      const float x0 = std::floor(destination.x + destination.w * j / kPictureWidth);
      const float y0 = std::floor(destination.y + destination.h * i / kPictureHeight);
      const float x1 = std::floor(destination.x + destination.w * e / kPictureWidth);
      const float y1 = std::floor(destination.y + destination.h * (i + 1) / kPictureHeight);
      const SDL_FRect target = {x0, y0, x1 - x0, y1 - y0};
      SDL_RenderTexture(renderer, snapshot_, &source, &target);
      j = e;
    }
  }
  // Returns the texture to the opaque state that prepare gave it.
  SDL_SetTextureAlphaModFloat(snapshot_, 1.0f);
  SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_NONE);
}

}  // namespace tamrok::app
