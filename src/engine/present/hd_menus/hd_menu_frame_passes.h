#pragma once

// The frame drawing's high-resolution menu step: the shared draw cache updated once a frame,
// then the menu-fill pass and the HD text pass over the game rectangle. The records and pictures
// come from the presentation state through `HdMenuSources`, which the program points at them;
// while no text record is given the step draws nothing.

#include <span>

#include "present/frame_passes.h"
#include "present/hd_menus/hd_menus.h"
#include "present/hd_menus/menu_fill.h"

namespace tamrok {

struct HdMenuSources {
  const emu::UiText* text = nullptr;
  const emu::UiFill* fill = nullptr;
  const std::vector<std::uint32_t>* game_picture = nullptr;   // what host screens drew into
  const std::vector<std::uint32_t>* frame_picture = nullptr;  // after the level blend
};

class HdMenuFramePasses : public FramePasses {
 public:
  HdMenuSources sources;

  bool overlays_built() const override { return true; }
  bool prepare_overlays(SDL_Renderer* renderer) override;
  void release(bool for_recovery) override;
  bool draw_hd_menus(SDL_Renderer* renderer, const SDL_FRect& rect, float weight) override;

  MenuFill menu_fill;
  HdMenus hd_menus;
  UiDrawCache shared_cache;
};

}  // namespace tamrok
