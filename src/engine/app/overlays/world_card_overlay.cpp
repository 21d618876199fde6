/*
 * Draws the world cards' lettering as SDL textures, cut into the slices that the lettering reports
 * for the moment. A background task decodes the art once, and until it has finished draw shows
 * nothing instead of stalling the frame. From then on prepare fills the card's texture slots, and
 * draw lays the low and the high resolution over each other, each with its own alpha. Textures can
 * be dropped and remade at any time, since the decoded art is kept apart from them.
 */
#include "app/overlays/world_card_overlay.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/cpu_scope.h"
#include "core/startup_timing.h"
#include "emu/wsc/wsc.h"
#include "game/ui/compositor/world_card_lettering.h"

namespace tamrok::app {
namespace {

using game::WorldCardLettering;

constexpr float kLowW = 224.0f;
constexpr float kLowH = 144.0f;
constexpr float kScale = 8.0f;

// Only the exact value "1" turns this on; draw then drops the textures of every card first, so
// each call makes its own again.
bool fresh_presentation() {
  const char* value = std::getenv("TAMROK_PRESENTATION_FRESH");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

WorldCardOverlay::~WorldCardOverlay() {
  shutdown();
  if (decode_.valid()) decode_.wait();
}

// The future stays valid after the task ends, even if it ended with an exception, so the decode is
// started once and never retried.
void WorldCardOverlay::preload() {
  if (decode_.valid()) return;
  decode_ = std::async(std::launch::async, [] {
              startup::Stage stage("world card decode (background)");
              (void)WorldCardLettering::part(1, false, 0);  // decodes all 32
            }).share();
}

bool WorldCardOverlay::decoded() const {
  if (!decode_.valid() || decode_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return false;
  }
  // A ready future may hold an exception instead of a result, and get() rethrows it here. A failed
  // decode thus counts as not decoded, and prepare keeps returning false.
  try {
    decode_.get();
  } catch (...) {
    return false;
  }
  return true;
}

void WorldCardOverlay::wait_for_decode() {
  preload();
  decode_.wait();
}

bool WorldCardOverlay::make_texture(SDL_Renderer* renderer, int card, bool high_resolution,
                                    int part) {
  // A reference to the slot itself, so the assignments below store the texture. Card 3, high
  // resolution, part 1 is slot ((3 - 1) * 2 + 1) * 4 + 1 = 21 of 32.
  SDL_Texture*& texture = textures_[slot(card, high_resolution, part)];
  if (texture != nullptr) return true;
  const WorldCardLettering::Part& p = WorldCardLettering::part(card, high_resolution, part);
  // An empty part is a success with a null slot; otherwise prepare would fail for the whole card.
  // draw_pass skips such parts by the same test.
  if (p.empty()) return true;
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              p.width, p.height);
  if (texture == nullptr) return false;
  // The screen-resolution art keeps its pixels square when scaled up, as the handheld's do.
  if (!SDL_UpdateTexture(texture, nullptr, p.pixels.data(), p.width * 4) ||
      !SDL_SetTextureScaleMode(texture, high_resolution ? SDL_SCALEMODE_LINEAR
                                                        : SDL_SCALEMODE_NEAREST) ||
      !SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND)) {
    // The slot must be null again, or the next call would take the half-configured texture for a
    // finished one.
    SDL_DestroyTexture(texture);
    texture = nullptr;
    return false;
  }
  return true;
}

bool WorldCardOverlay::prepare(SDL_Renderer* renderer, int card) {
  if (card < 1 || card > WorldCardLettering::kCards) return true;
  preload();
  if (!decoded()) return false;
  for (const bool high : {false, true}) {
    for (int k = 0; k < WorldCardLettering::kParts; ++k) {
      if (!make_texture(renderer, card, high, k)) return false;
    }
  }
  return true;
}

// Call this while the renderer still exists: SDL frees a renderer's textures with it, which would
// leave these pointers dangling. A second call does nothing, as the slots are null by then.
void WorldCardOverlay::shutdown() {
  for (SDL_Texture*& texture : textures_) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
}

void WorldCardOverlay::draw_pass(SDL_Renderer* renderer, const WorldCardLettering& lettering,
                                 const SDL_FRect& rect, bool high_resolution, float alpha) {
  const int card = lettering.card();
  const float w = high_resolution ? kLowW * kScale : kLowW;
  const float h = high_resolution ? kLowH * kScale : kLowH;
  for (int k = 0; k < WorldCardLettering::kParts; ++k) {
    const WorldCardLettering::Part& p = WorldCardLettering::part(card, high_resolution, k);
    if (p.empty() || !make_texture(renderer, card, high_resolution, k)) continue;
    SDL_Texture* texture = textures_[slot(card, high_resolution, k)];
    SDL_SetTextureAlphaModFloat(texture, alpha);
    for (const WorldCardLettering::Slice& s : lettering.slices(high_resolution, k)) {
      // Slices are placed in whole-picture pixels, while the texture holds just the part, so the
      // part's origin is taken off for the source. The destination is a share of the picture: with
      // rect.w = 1120, x = 896 of 1792 in high resolution and x = 112 of 224 in low both land 560
      // right of rect.x.
      const SDL_FRect source{static_cast<float>(s.x - p.x), static_cast<float>(s.y - p.y),
                             static_cast<float>(s.width), static_cast<float>(s.rows)};
      const SDL_FRect destination{rect.x + rect.w * static_cast<float>(s.x) / w,
                                  rect.y + rect.h * static_cast<float>(s.y) / h,
                                  rect.w * static_cast<float>(s.width) / w,
                                  rect.h * static_cast<float>(s.rows) / h};
      SDL_RenderTexture(renderer, texture, &source, &destination);
    }
  }
}

void WorldCardOverlay::draw(SDL_Renderer* renderer, const WorldCardLettering& lettering,
                            emu::Wsc& wsc, const SDL_FRect& rect,
                            const std::array<float, 3>& weights) {
  CpuScope scope("WorldCardOverlay::draw", wsc.frame_counter);
  if (fresh_presentation()) shutdown();
  const float o = lettering.opacity(wsc);
  if (o <= 0.0f || !prepare(renderer, lettering.card())) return;
  // weights[0] has no pass here. With opacity 0.5 and weights {0, 0.25, 0.75} the low pass gets
  // alpha 0.125 and the high one, drawn on top, 0.375.
  if (o * weights[1] > 0.0f) draw_pass(renderer, lettering, rect, false, o * weights[1]);
  if (o * weights[2] > 0.0f) draw_pass(renderer, lettering, rect, true, o * weights[2]);
}

}  // namespace tamrok::app
