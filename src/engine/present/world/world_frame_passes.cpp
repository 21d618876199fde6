/*
 * Runs the world view from frame description to output rectangle. `draw` has `renderer_` fill the
 * scene and water targets, then uploads the pictures, UI mask and parameters to the compositor
 * instance `world_`; `render` composites them and puts the result through the focus pass, and
 * `restore_world_ui` reuses the rectangle `render` stored. `world_` is set up on the renderer's
 * target textures, so it is shut down before those are remade or released. `Compositors` and
 * `Passes` forward to one `WorldPresentation` and so act on the same state.
 */
#include "present/world/world_frame_passes.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "core/cpu_scope.h"
#include "core/debug_log.h"
#include "core/settings.h"
#include "game/scene/world/mode7_world.h"
#include "present/presentation_switches.h"

namespace tamrok {
namespace {

constexpr std::size_t kPicturePixels = 224u * 144u;

int setting(const CVar* var, int fallback) {
  return var != nullptr ? var->current() : fallback;
}

// The tolerance absorbs rounding from earlier scaling: 3.0005 counts as whole, 2.5 does not.
bool whole_number(float v) {
  return std::fabs(v - std::round(v)) < 0.001f;
}

std::uint64_t since(std::uint64_t start) {
  return SDL_GetTicksNS() - start;
}

}  // namespace

WorldPresentation::WorldPresentation(EnhancedPresentation& enhanced, const Settings* settings,
                                     std::function<SDL_Texture*()> ordinary)
    : enhanced_(enhanced), settings_(settings), ordinary_(std::move(ordinary)) {}

// The world is ready only when the renderer has its main state, a view callback is set and that
// callback yields a world.
bool WorldPresentation::ready() const {
  return renderer_.main_state() != nullptr && view_ && view_().world != nullptr;
}

bool WorldPresentation::init_world(SDL_Renderer* renderer, app::TargetSize target) {
  sdl_ = renderer;
  // The compositor instance was given the old scene and water textures, so it goes before the
  // renderer replaces them. `target_` is cleared here and set again only once both parts are up,
  // so a failed start never records the requested size.
  world_.shutdown();
  target_ = {};
  if (target.width <= 0 || target.height <= 0) target = {224, 144};
  // The world instance shares the scene instance's shader when that one exists already (a
  // rebuild makes the scene instance first; the start-up makes the world's first).
  if (!renderer_.init(renderer) || !renderer_.resize(target.width, target.height) ||
      !world_.init(renderer, renderer_.scene_target(), renderer_.scene_target(),
                   renderer_.water_target(), &enhanced_.scene_graphics())) {
    return false;
  }
  target_ = target;
  return true;
}

bool WorldPresentation::resize(TargetSize target) {
  if (renderer_.main_state() == nullptr) return false;
  // Same order as in `init_world`: the compositor instance is taken down, the targets are remade,
  // then it is built again on the new textures.
  world_.shutdown();
  if (!renderer_.resize(target.width, target.height)) return false;
  if (!world_.init(sdl_, renderer_.scene_target(), renderer_.scene_target(),
                   renderer_.water_target(), &enhanced_.scene_graphics())) {
    return false;
  }
  target_ = target;
  return true;
}

bool WorldPresentation::draw(const FrameDescription& frame, TargetSize target) {
  // Cleared before the first early return, so a frame that fails reports no time from the one
  // before; `draw_ns` and `upload_ns` keep running totals.
  last_draw_ns = last_upload_ns = 0;
  const WorldFrameView view = view_ ? view_() : WorldFrameView{};
  if (view.world == nullptr || !world_.ready() || target.width <= 0 || target.height <= 0) {
    return SDL_SetError("the world view has no world or no compositor instance");
  }
  // A rebuild after a device reset makes the renderer at the size it knew then.
  if (target != target_ && !resize(target)) return false;
  const WorldUploadInputs& in = upload_inputs;
  // Kept for `render`, which has no frame description and needs the amount to scale the focus
  // strength.
  world_amount_ = frame.world_amount;

  // The compositor's parameters for the world: the projected scene's lights, nothing of the
  // flat picture's actors, water or background.
  EnhancedScene scene;
  const EnhancedSceneSource* source = enhanced_.source();
  if (source != nullptr && source->scene() != nullptr) {
    scene.palette_fade = source->scene()->palette_fade;
  }
  if (view.lights != nullptr) scene.lights = *view.lights;
  EnhancedLook look = enhanced_look(settings_);
  // A share of zero or less becomes full weight, so the world is never composited with an enhanced
  // weight of zero.
  look.enhanced_weight = frame.enhanced_share > 0 ? frame.enhanced_share : 1.0f;
  look.gb_weight = frame.gb_weight;
  EnhancedParameters params = enhanced_parameters(scene, frame.current_scene.kind, look, in.frame);
  // Uses the view's own camera, before the scaling to the target below. With `scale_x` equal to
  // the flat zoom the first grid value is 224, the picture's width. Snapping also needs a whole
  // zoom, and a zoom of zero or less leaves the grid as it was, which avoids the division.
  const float z = view.camera.flat_zoom;
  if (z > 0) {
    params.effect_grid = {view.camera.scale_x * 224 / z, view.camera.scale_y * 144 / z,
                          view.camera.origin_x, view.camera.origin_y};
    params.snap_to_grid = look.snap_to_grid && whole_number(z) && !in.sub_pixel;
  }

  // The camera is the game rectangle's; the target may be smaller.
  const float rw = static_cast<float>(std::max(in.rect_width, 1));
  const float rh = static_cast<float>(std::max(in.rect_height, 1));
  const float kx = static_cast<float>(target.width) / rw;
  const float ky = static_cast<float>(target.height) / rh;
  // Works on a copy. For a rectangle 896 wide and a target 448 wide, `kx` is 0.5, so a flat zoom
  // of 4 becomes 2, and the raster passed to `draw` is 896 / 448 = 2 output pixels per target
  // pixel.
  game::Mode7Camera camera = view.camera;
  camera.flat_zoom *= kx;
  camera.scale_x *= kx;
  camera.scale_y *= ky;

  // Stands in for a mask of the wrong size, so the renderer and the compositor both receive
  // exactly 224x144 entries.
  static const std::vector<std::uint32_t> kNoUi(kPicturePixels, 0);
  const std::vector<std::uint32_t>& ui =
      frame.ui_mask.size() == kPicturePixels ? frame.ui_mask : kNoUi;
  const float fade_span = scene.palette_fade[1] - scene.palette_fade[0];
  std::uint64_t start = SDL_GetTicksNS();
  const bool drawn =
      renderer_.draw(*view.world, camera, params.snap_to_grid, ui, in.ips, look.contact_shadows,
                     frame.lcd_strength, fade_span, rw / static_cast<float>(target.width));
  last_draw_ns = since(start);
  draw_ns += last_draw_ns;
  if (!drawn) return false;
  // A picture of the wrong size falls back to the next one: the game picture to the frame picture,
  // and the second picture to whichever was chosen first.
  const std::vector<std::uint32_t>& picture =
      frame.game_picture.size() == kPicturePixels ? frame.game_picture : frame.frame_picture;
  const std::vector<std::uint32_t>& gb =
      frame.second_picture.size() == kPicturePixels ? frame.second_picture : picture;
  start = SDL_GetTicksNS();
  const bool uploaded = world_.upload(picture, gb, ui, params);
  last_upload_ns = since(start);
  upload_ns += last_upload_ns;
  return uploaded;
}

WorldDrawLook WorldPresentation::look(float world_amount) const {
  WorldDrawLook look;
  if (settings_ == nullptr) return look;
  // With depth of field off the strength keeps its default. With it on, a setting of 30 at a world
  // amount of 0.5 gives 0.15.
  if (setting(settings_->depth_of_field, 0) != 0) {
    look.focus_strength =
        static_cast<float>(setting(settings_->mode7_focus, 30)) / 100.0f * world_amount;
  }
  look.focus_size = static_cast<float>(setting(settings_->mode7_focus_size, 50)) / 100.0f;
  return look;
}

bool WorldPresentation::render(SDL_Renderer* renderer, const SDL_FRect& rect, float alpha) {
  CpuScope scope("world render", 0);
  SDL_Texture* texture = world_.render(false);
  if (texture == nullptr) return SDL_SetError("the world compositor drew nothing");
  // Stored before the early return for CPU-only runs, so the UI restore has this frame's rectangle
  // in either case.
  last_rect_ = rect;
  if (presentation_diagnostics::cpu_only()) return true;
  const WorldDrawLook l = look(world_amount_);
  FocusPass& focus = enhanced_.focus();
  const std::uint64_t start = SDL_GetTicksNS();
  bool ok = false;
  if (static_cast<float>(target_.width) < rect.w || static_cast<float>(target_.height) < rect.h) {
    // Drawn at the target's size, then scaled sharply over the rectangle at the weight.
    ok = scaler_.prepare(renderer, target_.width, target_.height);
    if (ok) {
      // The caller's render target is remembered because the focus pass draws into the scaler's
      // texture first. That step is opaque; `alpha` is applied once, by the scaled draw.
      SDL_Texture* previous = SDL_GetRenderTarget(renderer);
      const SDL_FRect whole_target = {0, 0, static_cast<float>(target_.width),
                                      static_cast<float>(target_.height)};
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
      ok = SDL_SetRenderTarget(renderer, scaler_.texture()) &&
           focus.draw(texture, whole_target, l.focus_strength, l.focus_size);
      // The call stands before `&& ok` so that the caller's target is put back even when the focus
      // draw failed.
      ok = SDL_SetRenderTarget(renderer, previous) && ok;
      if (ok) ok = scaler_.scaled(renderer, rect, alpha) != nullptr;
    }
  } else {
    SDL_SetTextureAlphaModFloat(texture, alpha);
    SDL_SetTextureBlendMode(texture, alpha < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    ok = focus.draw(texture, rect, l.focus_strength, l.focus_size);
  }
  // The texture belongs to the compositor and is drawn again, so the alpha and blend mode set
  // above are undone on success and failure alike.
  SDL_SetTextureAlphaModFloat(texture, 1.0f);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  focus_ns += since(start);
  return ok;
}

bool WorldPresentation::Compositors::world_ready() const {
  return p_.ready();
}

bool WorldPresentation::Compositors::resize_world(TargetSize target) {
  return p_.resize(target);
}

bool WorldPresentation::Compositors::draw_world(const FrameDescription& frame, TargetSize target) {
  return p_.draw(frame, target);
}

bool WorldPresentation::Compositors::world_restores_ui() const {
  return p_.world_.ready() && p_.world_.has_ui_regions();
}

bool WorldPresentation::Passes::init_world(SDL_Renderer* r, app::TargetSize target) {
  return p_.init_world(r, target);
}

bool WorldPresentation::Passes::init_scene(SDL_Renderer* r) {
  // The scene instance shares the world instance's shader when the world's exists.
  return p_.enhanced_.scene_graphics().init(r, nullptr, nullptr, nullptr, &p_.world_);
}

// Without a main state there is no world renderer to warm up, and that counts as success.
bool WorldPresentation::Passes::warm_up(SDL_Renderer* r, const SDL_FRect& rect) {
  if (!e_.warm_up(r, rect)) return false;
  return !p_.renderer_.main_state() || p_.renderer_.warmup();
}

// Reverse of the build order: the compositor instance lets go of the renderer's targets before the
// renderer frees them.
void WorldPresentation::Passes::release(bool for_recovery) {
  p_.world_.shutdown();
  p_.scaler_.release();
  p_.renderer_.shutdown();
  e_.release(for_recovery);
}

bool WorldPresentation::Passes::render_world(SDL_Renderer* r, const SDL_FRect& rect, float alpha) {
  return p_.render(r, rect, alpha);
}

// Having no UI regions is success with nothing drawn. Otherwise this must follow `render`, whose
// rectangle it uses to place the UI.
bool WorldPresentation::Passes::restore_world_ui(SDL_Renderer*) {
  SDL_Texture* ordinary = p_.ordinary_ ? p_.ordinary_() : nullptr;
  if (!p_.world_.has_ui_regions()) return true;
  return p_.world_.restore_ui(ordinary, p_.last_rect_);
}

bool WorldPresentation::Passes::world_restores_ui() const {
  return p_.world_.ready() && p_.world_.has_ui_regions();
}

// The pass returns nothing, so a failed overlay is logged with SDL's error text and the rest of
// the frame goes on.
void WorldPresentation::Passes::draw_field_grid(SDL_Renderer*, const SDL_FRect& rect) {
  if (!p_.renderer_.draw_field_grid(rect)) {
    debug_log::errorf("gpu", "Field grid draw failed: %s", SDL_GetError());
  }
}

void WorldPresentation::Passes::draw_ui_grid(SDL_Renderer*, const SDL_FRect& rect) {
  if (!p_.renderer_.draw_ui_grid(rect)) {
    debug_log::errorf("gpu", "UI grid draw failed: %s", SDL_GetError());
  }
}

void WorldPresentation::Passes::draw_minimap(SDL_Renderer*, const SDL_FRect& rect) {
  // The layout decides whether a minimap shows at all; its scale is output pixels per picture
  // pixel, taken from the rectangle's width.
  const MinimapDraw d = lay_out_minimap(p_.minimap_inputs, p_.minimap_fade_, rect,
                                        rect.w / static_cast<float>(app::kPictureWidth));
  if (!d.draw) return;
  if (!p_.renderer_.draw_minimap(d.rect, d.cell, d.crop_y, d.crop_x, d.marker, d.position, d.alpha,
                                 d.brightness, d.marker_grey, d.marker_alpha)) {
    debug_log::errorf("gpu", "Minimap draw failed: %s", SDL_GetError());
  }
}

}  // namespace tamrok
