#pragma once

// The window's picture while the presentation has only the handheld's own picture to show: the
// picture sharply scaled into the game rectangle with the screen look of `video.screen_mode`
// over it. The full frame drawing (enhanced passes, overlays, menus, notices) grows from here.

#include <cstdint>
#include <span>
#include <vector>

#include "present/frame_upload.h"
#include "present/lcd_looks.h"
#include "present/scalers.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok {
class PresentationRenderer;
}

namespace tamrok::app {

inline constexpr float kFstnAmount = 0.8f;  // strength of the "lcd" look

// Values of `video.screen_mode`.
inline constexpr int kScreenOff = 0;
inline constexpr int kScreenLcd = 1;
inline constexpr int kScreenIps = 2;

// What the picture's look depends on this frame.
struct PictureLook {
  int screen_mode = kScreenOff;  // the effective screen mode
  bool enhanced_level = false;   // the graphics level is Enhanced
  float lcd_strength = 1;        // 1 - 0.5 x the Enhanced weight
};

// The textures and scalers of the ordinary picture, owned for the renderer's lifetime.
struct OrdinaryPicture {
  SDL_Texture* native = nullptr;  // 224x144 streaming XRGB, nearest
  FrameUpload upload;             // moves each frame into `native`; forgets it with the texture
  SharpScaler sharp;
  LcdGrid grid;

  ~OrdinaryPicture();
  // Creates the native texture. False with SDL's error set when it cannot be made.
  bool create(SDL_Renderer* renderer);
  void release();

  // Clears the window and draws the picture into the game rectangle of a width x height output,
  // with the grid ("ips") or the wash ("lcd" at the Enhanced level, where the picture carries
  // no look of its own). Without a machine the window shows only its dark backdrop.
  void draw(PresentationRenderer& presenter, int width, int height, bool has_machine,
            const PictureLook& look);
};

// Colour modulation of the "lcd" wash over `rect`: a modulate fill with the multipliers, then
// an additive fill with the offsets.
void draw_lcd_wash(SDL_Renderer* renderer, const SDL_FRect& rect, float amount);

}  // namespace tamrok::app
