#include "present/enhanced/enhanced_frame_passes.h"

#include <SDL3/SDL_error.h>

#include <algorithm>

#include "core/settings.h"
#include "present/enhanced/fast_forward_mask.h"

namespace tamrok {
namespace {

int value(const CVar* var, int fallback) {
  return var != nullptr ? var->current() : fallback;
}

}  // namespace

EnhancedLook enhanced_look(const Settings* s) {
  EnhancedLook look;
  if (s == nullptr) return look;
  look.snap_to_grid = value(s->snap_to_grid, 1) != 0;
  look.contact_shadows = value(s->contact_shadows, 1) != 0;
  look.warm_grade = value(s->warm_grade, 0);
  look.bloom_gain = s->bloom != nullptr ? s->bloom_gain() : 0.0f;
  look.lights = value(s->lights, 0);
  look.water = value(s->water, 0);
  look.beam_style = value(s->beam_style, 0);
  look.battle_lighting = value(s->battle_lighting, 0) != 0;
  look.fast_forward_vfx = value(s->fast_forward_vfx, 1) != 0;
  return look;
}

EnhancedParameters enhanced_parameters(const EnhancedScene& scene, int kind,
                                       const EnhancedLook& look, std::uint64_t frame) {
  EnhancedParameters p;
  p.snap_to_grid = look.snap_to_grid;
  p.contact_shadows = look.contact_shadows;
  p.warm_grade = static_cast<float>(look.warm_grade) / 100.0f;
  p.bloom = look.bloom_gain * (kind == kSceneBattle ? 1.0f : 0.25f);
  p.gb_weight = look.gb_weight;
  p.enhanced_weight = look.enhanced_weight;
  p.light_strength = static_cast<float>(look.lights) * 1.5f / 100.0f;
  p.water_strength = static_cast<float>(look.water) / 100.0f;
  p.battle_groups = scene.battle_groups;
  // The battle's lighting darkens the picture above the party's row toward the enemies; on a
  // field it would only dim the upper part of the map. It fades with the Game Boy art and the
  // level blend like the rest of the look.
  if (look.battle_lighting && kind == kSceneBattle) {
    p.battle_lighting = (1.0f - std::clamp(look.gb_weight, 0.0f, 1.0f)) *
                        std::clamp(look.enhanced_weight, 0.0f, 1.0f);
  }
  p.beam_style = look.beam_style;
  p.frame = frame;
  p.palette_fade = scene.palette_fade;
  p.water_map = scene.water;
  p.actors = scene.actors;
  p.background = scene.background;
  p.lights = scene.lights;
  return p;
}

EnhancedPresentation::EnhancedPresentation(EnhancedLinks links) : l_(std::move(links)) {}

bool EnhancedPresentation::Compositors::scene_ready() const {
  return p_.scene_.ready() && p_.l_.source != nullptr && p_.l_.source->scene() != nullptr;
}

bool EnhancedPresentation::Compositors::upload_scene(const FrameDescription& frame) {
  const EnhancedScene* scene = p_.l_.source != nullptr ? p_.l_.source->scene() : nullptr;
  if (scene == nullptr || !p_.scene_.ready()) return false;
  EnhancedLook look = enhanced_look(p_.l_.settings);
  look.enhanced_weight = frame.enhanced_share > 0 ? frame.enhanced_share : 1.0f;
  look.gb_weight = frame.gb_weight;
  const std::uint64_t counter = p_.l_.frame ? p_.l_.frame() : 0;
  const EnhancedParameters params =
      enhanced_parameters(*scene, frame.current_scene.kind, look, counter);
  const std::vector<std::uint32_t>& picture =
      frame.game_picture.size() == kScenePixels ? frame.game_picture : frame.frame_picture;
  const std::vector<std::uint32_t>& gb =
      frame.second_picture.size() == kScenePixels ? frame.second_picture : picture;
  if (scene->codes.size() == kScenePixels) {
    p_.codes_ = scene->codes;
  } else {
    p_.codes_.assign(kScenePixels, 0);
  }
  return p_.scene_.upload(picture, gb, p_.codes_, params);
}

bool EnhancedPresentation::Passes::init_focus(SDL_Renderer* renderer) {
  return p_.focus_.init(renderer);
}

bool EnhancedPresentation::Passes::init_scene(SDL_Renderer* renderer) {
  return p_.scene_.init(renderer);
}

bool EnhancedPresentation::Passes::warm_up(SDL_Renderer*, const SDL_FRect& rect) {
  if (!p_.scene_.ready()) return true;
  const std::vector<std::uint32_t> grey(kScenePixels, 0xFF808080u);
  const std::vector<std::uint32_t> codes(kScenePixels, 0);
  // A battle's parameters, so that the bloom chain runs too.
  const EnhancedParameters params =
      enhanced_parameters(EnhancedScene{}, kSceneBattle, enhanced_look(p_.l_.settings), 0);
  if (!p_.scene_.upload(grey, grey, codes, params)) return false;
  SDL_Texture* scene = p_.scene_.render(true);
  if (scene == nullptr) return false;
  // The final draw's state is made for the ordinary picture's texture and the rectangle's size,
  // so with the ones the first frame uses it is ready for that frame.
  SDL_Texture* ordinary = p_.l_.ordinary ? p_.l_.ordinary() : nullptr;
  if (ordinary != nullptr && !p_.scene_.present(scene, ordinary, rect, false)) return false;
  // The world view's picture is drawn through the focus pass; until the world view exists the
  // scene's picture stands in for it, so that the focus pipeline is made here all the same.
  return !p_.focus_.ready() || p_.focus_.draw(scene, rect, 0.8f, 0.5f);
}

void EnhancedPresentation::Passes::release(bool) {
  p_.scene_.shutdown();
  p_.focus_.shutdown();
  p_.vfx_.shutdown();
}

bool EnhancedPresentation::Passes::render_scene(SDL_Renderer*, const SDL_FRect& rect,
                                                app::TargetSize) {
  SDL_Texture* ordinary = p_.l_.ordinary ? p_.l_.ordinary() : nullptr;
  SDL_Texture* scene = p_.scene_.render(false);
  if (scene == nullptr) return false;
  return p_.scene_.present(scene, ordinary, rect, false);
}

void EnhancedPresentation::set_fast_forward(bool active, std::uint64_t now_ns) {
  now_ns_ = now_ns;
  ff_active_ = active;
  ff_level_ = envelope_.update(enhanced_look(l_.settings).fast_forward_vfx, active, now_ns);
}

bool EnhancedPresentation::Passes::begin_fast_forward(SDL_Renderer* renderer, int width,
                                                      int height) {
  if (p_.ff_level_ <= 0 || width <= 0 || height <= 0 || !p_.vfx_.begin(renderer, width, height)) {
    p_.vfx_.forget_history();
    return false;
  }
  return true;
}

void EnhancedPresentation::set_fast_forward_frame(float gb_weight,
                                                  std::vector<SceneRegion> notice_cells) {
  ff_gb_weight_ = gb_weight;
  ff_notices_ = std::move(notice_cells);
}

void EnhancedPresentation::Passes::end_fast_forward(SDL_Renderer*, const SDL_FRect& rect) {
  const EnhancedScene* scene = p_.l_.source != nullptr ? p_.l_.source->scene() : nullptr;
  const std::vector<std::uint32_t> clean =
      fast_forward_clean_mask(scene != nullptr ? std::span<const std::uint32_t>(scene->codes)
                                               : std::span<const std::uint32_t>(),
                              p_.ff_active_, p_.ff_notices_);
  // The ghost of the previous frame is as strong as the Game Boy art is shown.
  p_.vfx_.end(rect, clean, p_.ff_level_, p_.ff_gb_weight_,
              static_cast<float>(p_.now_ns_ % 3'600'000'000'000ULL) / 1e9f);
}

}  // namespace tamrok
