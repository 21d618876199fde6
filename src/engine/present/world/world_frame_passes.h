#pragma once

// The world view's side of the frame. It adds to the Enhanced level's compositor and passes
// the perspective world renderer and the compositor's world instance, which works on the
// renderer's two targets: the upload draws the world into them and uploads the world
// instance; the drawing renders that instance through the focus pass, puts the game's UI back
// over it, and draws the field grid, the UI grid and the minimap. Everything else goes on to
// the Enhanced level's own faces unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/scene/point_light.h"
#include "game/scene/world/mode7_camera.h"
#include "present/enhanced/enhanced_frame_passes.h"
#include "present/scalers.h"
#include "present/world/mode7_renderer.h"
#include "present/world/world_minimap.h"

namespace tamrok::game {
class Mode7World;
}

namespace tamrok {

// The world as the frame draws it, from the program's world link. Pointers stay valid until
// the next call that asks for the view.
struct WorldFrameView {
  const game::Mode7World* world = nullptr;          // null: no world to draw
  game::Mode7Camera camera;                         // for the game rectangle, in its output pixels
  const std::vector<PointLight>* lights = nullptr;  // the projected scene's; null: none
};

// What the upload reads besides the frame description, set by the program before each upload.
struct WorldUploadInputs {
  int rect_width = 224;  // the game rectangle, whole output pixels
  int rect_height = 144;
  bool ips = false;         // the effective screen mode is "ips"
  bool sub_pixel = false;   // the presented motion lies between whole pixels
  std::uint64_t frame = 0;  // the frame the effects animate at
};

// What the drawing reads of the settings each frame.
struct WorldDrawLook {
  float focus_strength = 0;  // "enhanced.mode7_focus" / 100 x the world amount, 0 without
                             // depth of field
  float focus_size = 0.5f;   // "enhanced.mode7_focus_size" / 100
};

class WorldPresentation {
 public:
  using ViewSource = std::function<WorldFrameView()>;

  WorldPresentation(EnhancedPresentation& enhanced, const Settings* settings,
                    std::function<SDL_Texture*()> ordinary);

  class Compositors final : public FrameCompositors {
   public:
    explicit Compositors(WorldPresentation& p) : p_(p) {}
    bool scene_ready() const override { return p_.enhanced_.compositors().scene_ready(); }
    bool upload_scene(const FrameDescription& frame) override {
      return p_.enhanced_.compositors().upload_scene(frame);
    }
    bool world_ready() const override;
    bool resize_world(TargetSize target) override;
    bool draw_world(const FrameDescription& frame, TargetSize target) override;
    bool world_restores_ui() const override;

   private:
    WorldPresentation& p_;
  };

  class Passes final : public FramePasses {
   public:
    explicit Passes(WorldPresentation& p) : p_(p), e_(p.enhanced_.passes()) {}
    bool enhanced_built() const override { return true; }
    bool init_focus(SDL_Renderer* r) override { return e_.init_focus(r); }
    bool init_world(SDL_Renderer* r, app::TargetSize target) override;
    bool init_scene(SDL_Renderer* r) override;
    bool warm_up(SDL_Renderer* r, const SDL_FRect& rect) override;
    void release(bool for_recovery) override;
    bool render_scene(SDL_Renderer* r, const SDL_FRect& rect, app::TargetSize output) override {
      return e_.render_scene(r, rect, output);
    }
    bool render_world(SDL_Renderer* r, const SDL_FRect& rect, float alpha) override;
    bool restore_world_ui(SDL_Renderer* r) override;
    bool world_restores_ui() const override;
    void draw_field_grid(SDL_Renderer* r, const SDL_FRect& rect) override;
    void draw_ui_grid(SDL_Renderer* r, const SDL_FRect& rect) override;
    bool begin_fast_forward(SDL_Renderer* r, int width, int height) override {
      return e_.begin_fast_forward(r, width, height);
    }
    void end_fast_forward(SDL_Renderer* r, const SDL_FRect& rect) override {
      e_.end_fast_forward(r, rect);
    }
    void draw_minimap(SDL_Renderer* r, const SDL_FRect& rect) override;

   private:
    WorldPresentation& p_;
    FramePasses& e_;
  };

  Compositors& compositors() { return compositors_; }
  Passes& passes() { return passes_; }

  // Where the world comes from; unset: no world, and the world view never draws.
  void set_view(ViewSource view) { view_ = std::move(view); }
  // Before each upload.
  WorldUploadInputs upload_inputs;
  // Before each drawing: the minimap's inputs of this frame.
  MinimapInputs minimap_inputs;

  Mode7Renderer& renderer() { return renderer_; }
  EnhancedGraphics& world_graphics() { return world_; }
  const MinimapFade& minimap_fade() const { return minimap_fade_; }
  // Nanoseconds of the last upload's world draw and world-instance upload, and the last
  // drawing's focus pass; the frame timing log takes and clears them.
  std::uint64_t draw_ns = 0;
  std::uint64_t upload_ns = 0;
  std::uint64_t focus_ns = 0;
  // The same of the last upload alone (0 when it drew no world): the fixture frame log's.
  std::uint64_t last_draw_ns = 0;
  std::uint64_t last_upload_ns = 0;

 private:
  bool ready() const;
  bool init_world(SDL_Renderer* renderer, app::TargetSize target);
  bool resize(TargetSize target);
  bool draw(const FrameDescription& frame, TargetSize target);
  bool render(SDL_Renderer* renderer, const SDL_FRect& rect, float alpha);
  WorldDrawLook look(float world_amount) const;

  EnhancedPresentation& enhanced_;
  const Settings* settings_;
  std::function<SDL_Texture*()> ordinary_;
  ViewSource view_;
  Mode7Renderer renderer_;
  EnhancedGraphics world_;
  app::SceneScaler scaler_;
  SDL_Renderer* sdl_ = nullptr;
  TargetSize target_{};
  SDL_FRect last_rect_{};  // where the last render drew
  float world_amount_ = 0;
  MinimapFade minimap_fade_;
  Compositors compositors_{*this};
  Passes passes_{*this};
};

}  // namespace tamrok
