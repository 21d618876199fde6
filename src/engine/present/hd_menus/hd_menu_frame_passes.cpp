/*
 * Runs the two menu passes in a fixed order over one shared cache. The cache is updated first
 * because both passes decide whether to rebuild by comparing its address and generation with those
 * they last saw. The fill is drawn before the text pass, which therefore lands on top of it.
 */
#include "present/hd_menus/hd_menu_frame_passes.h"

#include "core/cpu_scope.h"

namespace tamrok {

bool HdMenuFramePasses::prepare_overlays(SDL_Renderer* renderer) {
  hd_menus.prepare(renderer);
  return true;
}

void HdMenuFramePasses::release(bool /*for_recovery*/) {
  hd_menus.shutdown();
}

bool HdMenuFramePasses::draw_hd_menus(SDL_Renderer* renderer, const SDL_FRect& rect, float weight) {
  // Without a text record or a game picture there is nothing to draw, which counts as success.
  if (sources.text == nullptr || sources.game_picture == nullptr) return true;
  const std::span<const std::uint32_t> picture(*sources.game_picture);
  const std::span<const std::uint32_t> second =
      sources.frame_picture != nullptr ? std::span<const std::uint32_t>(*sources.frame_picture)
                                       : std::span<const std::uint32_t>();
  {
    const CpuScope scope("UiDrawCache::update", shared_cache.generation);
    shared_cache.update({rect.x, rect.y, rect.w, rect.h}, sources.fill, sources.text, picture,
                        weight, second);
  }
  if (sources.fill != nullptr) {
    menu_fill.draw(renderer, rect, *sources.fill, picture, weight, sources.text, &shared_cache);
  }
  return hd_menus.draw(renderer, rect, *sources.text, sources.fill, picture, weight, second,
                       &shared_cache);
}

}  // namespace tamrok
