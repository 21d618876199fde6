/*
 * Places the corner notices and draws them, in two separate steps. The layout is worked out from
 * times and flags alone, without a renderer, stacking downwards from the top right. Drawing then
 * takes that layout as it is and puts the renderer's blend mode and colour back after the boxes.
 */
#include "app/shell/notices.h"

#include <SDL3/SDL_render.h>

#include <algorithm>

#include "present/enhanced/fast_forward_vfx.h"
#include "ui/skin.h"

namespace tamrok::app {

namespace {

constexpr double kFadeNs = 400'000'000.0;  // the last 0.4 s fade the encounters notice out

}  // namespace

NoticeLayout lay_out_notices(const NoticeInputs& in, const SDL_FRect& game, float s) {
  NoticeLayout layout;
  const float right = game.x + game.w;
  float y = game.y + 3 * s;
  if (in.fast_forward) {
    layout.indicator = true;
    layout.indicator_rect = {right - 17 * s, y, 14 * s, 12 * s};
    // The indicator is 12 units high, so 14 leaves a gap of 2 below it.
    y += 14 * s;
  }
  if (in.now < in.encounters_until) {
    NoticeBox entry;
    entry.text = in.encounters_off ? "Encounters Off" : "Encounters On";
    // With 0.1 s left this gives 0.25; above 0.4 s it is held at 1. The test above keeps the
    // unsigned difference from wrapping.
    entry.alpha = static_cast<float>(
        std::min(1.0, static_cast<double>(in.encounters_until - in.now) / kFadeNs));
    const float t = s * (1.0f - 0.5f * in.enhanced_weight);
    // The 4 extra units are the margin of 2 on both sides that the drawing adds before the text.
    const float width = ui::Skin::text_width(entry.text, 1) + 4;
    entry.scale = t;
    entry.box = {right - 3 * s - t * width, y, t * width, 12 * t};
    layout.boxes.push_back(std::move(entry));
    y += 14 * t;
  }
  return layout;
}

void draw_notice_layout(SDL_Renderer* renderer, const NoticeLayout& layout, float s, bool gb_style,
                        const ui::Skin& skin) {
  if (layout.indicator) draw_fast_forward_indicator(renderer, layout.indicator_rect, s, gb_style);
  if (layout.boxes.empty()) return;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRenderDrawBlendMode(renderer, &blend);
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  for (const NoticeBox& entry : layout.boxes) {
    const Uint8 level = gb_style ? 255 : 0;
    // At alpha 0.5 the black box gets opacity 80 and the white one 127.
    const float opacity = (gb_style ? 255.0f : 160.0f) * entry.alpha;
    SDL_SetRenderDrawColor(renderer, level, level, level, static_cast<Uint8>(opacity));
    SDL_RenderFillRect(renderer, &entry.box);
    skin.text_sdl(renderer, entry.box.x + 2 * entry.scale, entry.box.y + 2 * entry.scale,
                  entry.text, entry.scale, entry.alpha, gb_style);
  }
  SDL_SetRenderDrawBlendMode(renderer, blend);
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

}  // namespace tamrok::app
