#include "present/frame_drawing.h"

#include <SDL3/SDL_error.h>

#include <algorithm>
#include <cmath>

#include "core/debug_log.h"

namespace tamrok {
namespace {

constexpr int kScreenLcd = 1;
constexpr int kScreenIps = 2;

// Step 9: the game picture by the first path that applies.
void draw_picture(const DrawInputs& in, const FrameDescription& frame, const SDL_FRect& r, float s,
                  FrameUpload& upload, DrawDevice& device, FramePasses& passes) {
  const bool world_covers = upload.world_drawn && frame.world_weight >= 1;
  device.begin_game();
  if (world_covers) {
    // The world hides the picture; it shows only where the world puts the game's UI back.
    if (passes.world_restores_ui()) {
      device.upload_ordinary();
      device.ordinary(r, s, false);
    }
  } else if (upload.flat_ready) {
    device.ordinary(r, s, true);
    device.end_game();
    if (passes.render_scene(device.renderer(), r, enhanced_output_size(r, in.lospec))) return;
    upload.flat_ready = false;
    debug_log::errorf("gpu", "Enhanced final draw failed: %s; using ordinary picture",
                      SDL_GetError());
    device.begin_game();
    device.ordinary(r, s, true);
  } else {
    device.ordinary(r, s, true);
  }
  device.end_game();
}

// Step 11: the world camera pass over the picture.
void draw_world(const DrawInputs& in, const FrameDescription& frame, const SDL_FRect& r, float s,
                FrameUpload& upload, DrawDevice& device, FramePasses& passes) {
  if (frame.world_weight < 1 && in.screen_mode == kScreenIps) {
    device.lcd_grid(r, frame.lcd_strength);  // under the world while it fades
  }
  if (!passes.render_world(device.renderer(), r, std::min(frame.world_weight, 1.0f))) {
    upload.world_drawn = false;
    debug_log::errorf("gpu", "World camera draw failed: %s; using ordinary picture",
                      SDL_GetError());
    device.ordinary(r, s, true);
    return;
  }
  if (!passes.restore_world_ui(device.renderer())) {
    upload.world_drawn = false;
    debug_log::errorf("gpu", "World camera UI restoration failed: %s", SDL_GetError());
    device.ordinary(r, s, true);
  }
}

}  // namespace

bool is_world_map(int map) {
  if (map == 199) map = 122;
  if (map == 24) map = 136;
  return map == 74 || map == 88 || map == 102 || map == 122 || map == 136;
}

SDL_FRect cover_rect(int width, int height, bool fullscreen, bool android) {
  if (fullscreen || android) return app::GameRect(width, height).rect();
  const float c = std::max(width / 224.0f, height / 144.0f);
  return {(width - 224 * c) / 2, (height - 144 * c) / 2, 224 * c, 144 * c};
}

app::TargetSize enhanced_output_size(const SDL_FRect& rect, bool lospec) {
  return app::enhanced_target_size(rect.w, rect.h, lospec);
}

void draw_scene(const DrawInputs& in, const FrameDescription& frame, FrameUpload& upload,
                DrawDevice& device, FramePasses& passes) {
  SDL_Renderer* renderer = device.renderer();
  const bool fast_forward = !in.replay && in.has_machine && !in.options_canvas_live &&
                            passes.begin_fast_forward(renderer, in.width, in.height);
  device.clear(0, 0, 0);
  const app::GameRect game(in.width, in.height);
  const SDL_FRect r = game.rect();
  const float s = game.scale;

  if (!in.has_machine) {
    device.clear(24, 24, 32);
  } else if (in.options_canvas_live && !is_world_map(frame.current_scene.map)) {
    device.backdrop(cover_rect(in.width, in.height, in.fullscreen, in.android));
  } else {
    draw_picture(in, frame, r, s, upload, device, passes);
    if (upload.world_drawn) draw_world(in, frame, r, s, upload, device, passes);
    passes.draw_overlays(renderer, r, in.enhanced_weight);
    if (frame.hd_weight > 0 && !passes.draw_hd_menus(renderer, r, frame.hd_weight)) {
      debug_log::errorf("gpu", "HD Menus failed: %s", SDL_GetError());
    }
    if (in.screen_mode == kScreenIps) {
      if (upload.world_drawn) {
        passes.draw_ui_grid(renderer, r);
      } else {
        device.lcd_grid(r, frame.lcd_strength);
      }
    }
    // Below the Enhanced level the uploaded ordinary picture already carries the "lcd" look.
    if (in.screen_mode == kScreenLcd &&
        (in.enhanced_level || upload.flat_ready || upload.world_drawn)) {
      device.lcd_wash(r);
    }
  }

  if (in.replay) return;
  if (fast_forward) passes.end_fast_forward(renderer, r);
  if (!in.has_machine) return;
  if (in.options_canvas_live) {
    const app::MenuRect menu(in.width, in.height);
    passes.draw_options_canvas(
        renderer, {menu.x - std::round(16 * menu.scale), menu.y, menu.width, menu.height});
    return;
  }
  passes.draw_minimap(renderer, r);
  passes.draw_notices(renderer, r, s);
}

}  // namespace tamrok
