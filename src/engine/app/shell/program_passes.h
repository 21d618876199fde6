#pragma once

// The frame passes the program has, behind the one interface the frame drawing and the
// render-device recovery call: the enhanced passes (compositors, world renderer, focus,
// fast-forward look), the high-resolution menus, the world-card and title-logo overlays, and the
// options overlay's canvas. Each call
// goes to the pass that serves it; a pass that is not part of the program is the null object.

#include <array>

#include "app/overlays/title_logo_overlay.h"
#include "app/overlays/world_card_overlay.h"
#include "app/shell/notices.h"
#include "app/shell/options_host.h"
#include "present/frame_passes.h"
#include "present/hd_menus/hd_menu_frame_passes.h"

namespace tamrok::app {

class ProgramFramePasses final : public FramePasses {
 public:
  ProgramFramePasses(FramePasses& enhanced, HdMenuFramePasses& menus)
      : enhanced_(enhanced), menus_(menus) {}

  // The overlay whose canvas the frame shows while the options menu is open, and whose skin
  // letters the notices; null: none.
  OptionsHost* options = nullptr;
  // What the notices show this frame, set by the frame loop before it draws.
  NoticeInputs notice_inputs;
  // The letterings the overlays follow and this frame's level weights, set likewise; without a
  // machine or compositor the world cards draw nothing.
  struct LetteringInputs {
    emu::Wsc* machine = nullptr;
    const game::WorldCardLettering* world_card = nullptr;
    std::array<float, 3> weights{};
  } lettering_inputs;
  TitleLogoOverlay title_logo;
  WorldCardOverlay world_cards;

  bool enhanced_built() const override { return enhanced_.enhanced_built(); }
  bool init_focus(SDL_Renderer* r) override { return enhanced_.init_focus(r); }
  bool init_world(SDL_Renderer* r, TargetSize target) override {
    return enhanced_.init_world(r, target);
  }
  bool init_scene(SDL_Renderer* r) override { return enhanced_.init_scene(r); }
  bool warm_up(SDL_Renderer* r, const SDL_FRect& rect) override {
    return enhanced_.warm_up(r, rect);
  }
  bool overlays_built() const override { return menus_.overlays_built(); }
  bool prepare_overlays(SDL_Renderer* r) override {
    // The world cards make their textures when a card first shows again.
    const bool logo = title_logo.reset_renderer(r);
    return menus_.prepare_overlays(r) && logo;
  }
  void release(bool for_recovery) override {
    enhanced_.release(for_recovery);
    menus_.release(for_recovery);
    title_logo.shutdown();
    world_cards.shutdown();
  }

  bool render_scene(SDL_Renderer* r, const SDL_FRect& rect, TargetSize output) override {
    return enhanced_.render_scene(r, rect, output);
  }
  bool render_world(SDL_Renderer* r, const SDL_FRect& rect, float alpha) override {
    return enhanced_.render_world(r, rect, alpha);
  }
  bool restore_world_ui(SDL_Renderer* r) override { return enhanced_.restore_world_ui(r); }
  bool world_restores_ui() const override { return enhanced_.world_restores_ui(); }
  void draw_field_grid(SDL_Renderer* r, const SDL_FRect& rect) override {
    enhanced_.draw_field_grid(r, rect);
  }
  void draw_ui_grid(SDL_Renderer* r, const SDL_FRect& rect) override {
    enhanced_.draw_ui_grid(r, rect);
  }
  void draw_overlays(SDL_Renderer* r, const SDL_FRect& rect, float enhanced) override {
    enhanced_.draw_overlays(r, rect, enhanced);
    const LetteringInputs& in = lettering_inputs;
    if (in.machine != nullptr && in.world_card != nullptr) {
      world_cards.draw(r, *in.world_card, *in.machine, rect, in.weights);
    }
    title_logo.draw(r, rect, enhanced);
  }
  bool draw_hd_menus(SDL_Renderer* r, const SDL_FRect& rect, float weight) override {
    return menus_.draw_hd_menus(r, rect, weight);
  }
  bool begin_fast_forward(SDL_Renderer* r, int width, int height) override {
    return enhanced_.begin_fast_forward(r, width, height);
  }
  void end_fast_forward(SDL_Renderer* r, const SDL_FRect& rect) override {
    enhanced_.end_fast_forward(r, rect);
  }
  void draw_minimap(SDL_Renderer* r, const SDL_FRect& rect) override {
    enhanced_.draw_minimap(r, rect);
  }
  void draw_options_canvas(SDL_Renderer* r, const SDL_FRect& rect) override {
    if (options != nullptr) options->draw_canvas(r, rect);
  }
  // The notices need the skin's letters, which the overlay builds from the cartridge.
  bool notices_ready() const override {
    return options != nullptr && options->overlay.skin_built();
  }
  void draw_notices(SDL_Renderer* r, const SDL_FRect& rect, float scale) override {
    if (!notices_ready()) return;
    draw_notice_layout(r, lay_out_notices(notice_inputs, rect, scale), scale,
                       notice_inputs.gb_style, options->overlay.skin());
  }

 private:
  FramePasses& enhanced_;
  HdMenuFramePasses& menus_;
};

}  // namespace tamrok::app
