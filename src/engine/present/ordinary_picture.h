#pragma once

// The ordinary picture's objects: the handheld's own picture in its native texture, the sharp
// scaler that draws it into the game rectangle and the "ips" grid over it. The frame drawing
// (present/frame_drawing.h) draws with them.

#include <cstdint>
#include <span>
#include <vector>

#include "present/frame_upload.h"
#include "present/lcd_looks.h"
#include "present/scalers.h"

struct SDL_Renderer;
struct SDL_Texture;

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
};

// Colour modulation of the "lcd" wash over `rect`: a modulate fill with the multipliers, then
// an additive fill with the offsets.
void draw_lcd_wash(SDL_Renderer* renderer, const SDL_FRect& rect, float amount);

}  // namespace tamrok::app
