#include "present/frame_drawing.h"

#include <SDL3/SDL_error.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/cpu_scope.h"
#include "core/debug_log.h"

namespace tamrok {
namespace {

constexpr int kScreenLcd = 1;
constexpr int kScreenIps = 2;
constexpr int kTransitionVignette = 5;  // the scene's zoomed-vignette transition
// During the crystal-door vignette a border colour must hold 90 % of the 732 border pixels.
constexpr int kBorderPixels = 2 * app::kPictureWidth + 2 * (app::kPictureHeight - 2);
constexpr int kBorderMajority = 659;

// Step 9: the game picture by the first path that applies. Answers the zoomed rectangle when
// the zoomed vignette was drawn.
std::optional<SDL_FRect> draw_picture(const DrawInputs& in, const FrameDescription& frame,
                                      const SDL_FRect& r, float s, bool from_wipe,
                                      FrameUpload& upload, DrawDevice& device,
                                      FramePasses& passes) {
  if (from_wipe) {
    // The ordinary picture under the snapshot shows where the game's screen 2 covers it.
    device.upload_ordinary();
    device.ordinary(r, s, true);
    device.wipe_draw(r, in.enhanced_weight);
    return std::nullopt;
  }
  const bool world_covers = upload.world_drawn && frame.world_weight >= 1;
  const float z = in.camera.zoom;
  const bool vignette =
      (frame.current_scene.transition == kTransitionVignette || in.crystal_door) &&
      frame.world_amount > 0 && z > 0;
  std::optional<SDL_FRect> zoomed;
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
    if (passes.render_scene(device.renderer(), r, enhanced_output_size(r, in.lospec))) {
      return std::nullopt;
    }
    upload.flat_ready = false;
    debug_log::errorf("gpu", "Enhanced final draw failed: %s; using ordinary picture",
                      SDL_GetError());
    device.begin_game();
    device.ordinary(r, s, true);
  } else if (vignette) {
    zoomed = SDL_FRect{r.x - in.camera.origin_x * z, r.y - in.camera.origin_y * z,
                       app::kPictureWidth * z, app::kPictureHeight * z};
    device.vignette(r, *zoomed, z, border_colour(frame.frame_picture, in.crystal_door));
  } else {
    device.ordinary(r, s, true);
  }
  device.end_game();
  return zoomed;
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
  if (in.camera.zoom > 0) passes.draw_field_grid(device.renderer(), r);
  if (!passes.restore_world_ui(device.renderer())) {
    upload.world_drawn = false;
    debug_log::errorf("gpu", "World camera UI restoration failed: %s", SDL_GetError());
    device.ordinary(r, s, true);
  }
}

// The LCD wash rule: below the Enhanced level the uploaded ordinary picture already carries
// the "lcd" look.
void lcd_wash(const DrawInputs& in, const FrameUpload& upload, const SDL_FRect& r,
              DrawDevice& device) {
  if (in.screen_mode == kScreenLcd &&
      (in.enhanced_level || upload.flat_ready || upload.world_drawn)) {
    device.lcd_wash(r);
  }
}

// The game picture with everything drawn over it (steps 9 to 13).
void draw_game(const DrawInputs& in, const FrameDescription& frame, const SDL_FRect& r, float s,
               bool from_wipe, FrameUpload& upload, DrawDevice& device, FramePasses& passes) {
  SDL_Renderer* renderer = device.renderer();
  const std::optional<SDL_FRect> zoomed =
      draw_picture(in, frame, r, s, from_wipe, upload, device, passes);
  passes.draw_overlays(renderer, r, in.enhanced_weight);
  if (upload.world_drawn) draw_world(in, frame, r, s, upload, device, passes);
  if (frame.hd_weight > 0 && !passes.draw_hd_menus(renderer, r, frame.hd_weight)) {
    debug_log::errorf("gpu", "HD Menus failed: %s", SDL_GetError());
  }
  if (in.screen_mode == kScreenIps) {
    if (upload.world_drawn) {
      passes.draw_ui_grid(renderer, r);
    } else {
      device.lcd_grid(zoomed.value_or(r), frame.lcd_strength);
    }
  }
  lcd_wash(in, upload, r, device);
}

// The CPU-only diagnostic runs only the passes' CPU work, so that its cost can be measured
// without the GPU's.
void cpu_only_work(const DrawInputs& in, const FrameDescription& frame, FrameUpload& upload,
                   DrawDevice& device, FramePasses& passes) {
  const SDL_FRect r = app::GameRect(in.width, in.height).rect();
  if (upload.flat_ready || upload.world_drawn) {
    passes.render_scene(device.renderer(), r, enhanced_output_size(r, in.lospec));
    passes.render_world(device.renderer(), r, std::min(frame.world_weight, 1.0f));
  }
  if (frame.hd_weight > 0) passes.draw_hd_menus(device.renderer(), r, frame.hd_weight);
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

std::uint32_t border_colour(std::span<const std::uint32_t> picture, bool crystal_door) {
  constexpr int w = app::kPictureWidth;
  constexpr int h = app::kPictureHeight;
  if (picture.size() != static_cast<std::size_t>(app::kPicturePixels)) return 0;
  const auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * w + x)]; };
  // Top and bottom rows pairwise, then the left and right columns between them.
  std::uint32_t candidate = at(0, 0);
  int votes = 0;
  bool uniform = true;
  const auto vote = [&](std::uint32_t pixel) {
    uniform = uniform && pixel == at(0, 0);
    if (votes == 0) {
      candidate = pixel;
      votes = 1;
    } else {
      votes += pixel == candidate ? 1 : -1;
    }
  };
  for (int x = 0; x < w; ++x) {
    vote(at(x, 0));
    vote(at(x, h - 1));
  }
  for (int y = 1; y < h - 1; ++y) {
    vote(at(0, y));
    vote(at(w - 1, y));
  }
  if (uniform) return at(0, 0);
  if (!crystal_door) return 0;
  int count = 0;
  for (int x = 0; x < w; ++x) count += (at(x, 0) == candidate) + (at(x, h - 1) == candidate);
  for (int y = 1; y < h - 1; ++y) count += (at(0, y) == candidate) + (at(w - 1, y) == candidate);
  static_assert(kBorderPixels == 732);
  return count >= kBorderMajority ? candidate : 0;
}

void restore_plain_picture(const DrawInputs& in, FrameUpload& upload, const SDL_FRect& rect,
                           float scale, const SDL_FRect& box, float lcd_strength,
                           DrawDevice& device) {
  if (!upload.flat_ready && !upload.world_drawn) return;  // the plain picture is what shows
  if (upload.pending) {
    device.upload_ordinary();
    device.ordinary(rect, scale, false);
  }
  const float x0 = std::floor(box.x) - 1;
  const float y0 = std::floor(box.y) - 1;
  const float x1 = std::ceil(box.x + box.w) + 1;
  const float y1 = std::ceil(box.y + box.h) + 1;
  const SDL_FRect clip = {x0, y0, x1 - x0, y1 - y0};
  device.set_clip(&clip);
  device.plain_copy(rect, scale);
  if (in.screen_mode == kScreenIps) device.lcd_grid(rect, lcd_strength);
  lcd_wash(in, upload, rect, device);
  device.set_clip(nullptr);
}

void draw_scene(const DrawInputs& in, const FrameDescription& frame, FrameUpload& upload,
                DrawDevice& device, FramePasses& passes) {
  CpuScope scope("draw_scene", frame.describe_key.frame);
  if (in.cpu_only) {
    cpu_only_work(in, frame, upload, device, passes);
    return;
  }
  SDL_Renderer* renderer = device.renderer();
  const bool fast_forward = !in.replay && in.has_machine && !in.options_canvas_live &&
                            passes.begin_fast_forward(renderer, in.width, in.height);
  device.clear(0, 0, 0);
  const app::GameRect game(in.width, in.height);
  const SDL_FRect cover = cover_rect(in.width, in.height, in.fullscreen, in.android);
  const float s = game.scale;

  // Behind the options menu a zoomed field is blurred: the frame is drawn into the backdrop's
  // first level at the game rectangle's size.
  const bool zoom_backdrop =
      in.has_machine && in.options_canvas_live && upload.world_drawn && in.camera.zoom > 0 &&
      device.zoom_begin(static_cast<int>(game.width), static_cast<int>(game.height), s);
  const SDL_FRect r = zoom_backdrop ? SDL_FRect{0, 0, game.width, game.height} : game.rect();

  // The battle-entry wipe draws the last field frame from its snapshot; every field frame at
  // the full Enhanced level is drawn into that snapshot first, ready for the next battle.
  const PresentationScene& scene = frame.current_scene;
  const bool from_wipe = in.has_machine && in.enhanced_weight > 0 && in.wipe_presented &&
                         !in.replay && device.wipe_holds(in.generation, in.ram_map);
  const bool armed = in.has_machine && !in.wipe_presented && !in.options_canvas_live &&
                     in.enhanced_weight == 1 && !in.host_held && scene.kind == kSceneField &&
                     device.wipe_begin(in.width, in.height, in.generation, scene.map, r);

  if (!in.has_machine) {
    device.clear(24, 24, 32);
  } else if (in.options_canvas_live && !zoom_backdrop && !is_world_map(scene.map)) {
    device.backdrop(cover);
  } else {
    draw_game(in, frame, r, s, from_wipe, upload, device, passes);
  }
  if (armed) device.wipe_finish();

  if (in.replay) return;
  if (zoom_backdrop) device.zoom_finish(cover);
  if (fast_forward) passes.end_fast_forward(renderer, game.rect());
  if (!in.has_machine) return;
  if (in.options_canvas_live) {
    const app::MenuRect menu(in.width, in.height);
    passes.draw_options_canvas(
        renderer, {menu.x - std::round(16 * menu.scale), menu.y, menu.width, menu.height});
    return;
  }
  passes.draw_minimap(renderer, game.rect());
  if (passes.notices_ready()) {
    if (in.fast_forward_active) {
      // The fast-forward indicator stands on the plain picture, never on the enhanced one.
      const SDL_FRect indicator = {game.x + game.width - 17 * s, game.y + 3 * s, 14 * s, 12 * s};
      restore_plain_picture(in, upload, game.rect(), s, indicator, frame.lcd_strength, device);
    }
    passes.draw_notices(renderer, game.rect(), s);
  }
}

}  // namespace tamrok
