#pragma once

// The Enhanced level's side of the frame: the compositor's upload (as the frame upload's
// compositors) and its final draw, the focus pass and the fast-forward look (as the frame
// drawing's passes). The world view is not part of these: its renderer comes with the
// perspective world, so the world calls keep their null answers.

#include <cstdint>
#include <functional>
#include <vector>

#include "present/enhanced/enhanced_graphics.h"
#include "present/enhanced/enhanced_scene.h"
#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/fast_forward_vfx.h"
#include "present/enhanced/focus_pass.h"
#include "present/frame_passes.h"
#include "present/frame_upload.h"

namespace tamrok {

struct Settings;

// The settings' values the Enhanced level reads, taken once per frame.
struct EnhancedLook {
  bool snap_to_grid = true;
  bool contact_shadows = true;
  int warm_grade = 0;    // percent, 0..300
  float bloom_gain = 0;  // Settings::bloom_gain(): the glow at full strength
  int lights = 0;        // percent
  int water = 0;         // percent
  int beam_style = 0;    // 0..2
  bool battle_lighting = false;
  bool fast_forward_vfx = true;
  float enhanced_weight = 1;  // the level blend's Enhanced share
  float gb_weight = 0;
};

EnhancedLook enhanced_look(const Settings* settings);

// The compositor's parameters for a frame of `scene`, a presentation scene of `kind`
// (kSceneBattle, ...), with `look`. The glow is full in battle and a quarter elsewhere, where
// bright tiles are everywhere and a full glow would wash the picture out; the battle lighting
// lights battles only.
EnhancedParameters enhanced_parameters(const EnhancedScene& scene, int kind,
                                       const EnhancedLook& look, std::uint64_t frame);

struct EnhancedLinks {
  const Settings* settings = nullptr;
  EnhancedSceneSource* source = nullptr;   // null: no scene, the WSC picture shows
  std::function<SDL_Texture*()> ordinary;  // the ordinary 224x144 picture texture
  std::function<std::uint64_t()> frame;    // the game frame counter
};

// The compositor and passes, shared by the two faces below.
class EnhancedPresentation {
 public:
  explicit EnhancedPresentation(EnhancedLinks links);

  class Compositors final : public FrameCompositors {
   public:
    explicit Compositors(EnhancedPresentation& p) : p_(p) {}
    bool scene_ready() const override;
    bool upload_scene(const FrameDescription& frame) override;

   private:
    EnhancedPresentation& p_;
  };

  class Passes final : public FramePasses {
   public:
    explicit Passes(EnhancedPresentation& p) : p_(p) {}
    bool enhanced_built() const override { return true; }
    bool init_focus(SDL_Renderer* renderer) override;
    bool init_scene(SDL_Renderer* renderer) override;
    bool warm_up(SDL_Renderer* renderer, const SDL_FRect& rect) override;
    void release(bool for_recovery) override;
    bool render_scene(SDL_Renderer* renderer, const SDL_FRect& rect,
                      app::TargetSize output) override;
    bool begin_fast_forward(SDL_Renderer* renderer, int width, int height) override;
    void end_fast_forward(SDL_Renderer* renderer, const SDL_FRect& rect) override;

   private:
    EnhancedPresentation& p_;
  };

  // The scene the Enhanced level draws from; null: none, the WSC picture shows.
  void set_source(EnhancedSceneSource* source) { l_.source = source; }
  EnhancedSceneSource* source() const { return l_.source; }

  Compositors& compositors() { return compositors_; }
  Passes& passes() { return passes_; }
  // Once per host frame, before drawing: whether the game runs fast-forward, at `now_ns`.
  void set_fast_forward(bool active, std::uint64_t now_ns);
  // Once per drawn frame: the Game Boy art's weight (the look's ghosting follows it) and the
  // game cells under this frame's notice boxes (kept clean of the look, as the indicator is).
  void set_fast_forward_frame(float gb_weight, std::vector<SceneRegion> notice_cells);

  EnhancedGraphics& scene_graphics() { return scene_; }
  // The fast-forward look's strength now (0: not drawn).
  float fast_forward_level() const { return ff_level_; }
  FocusPass& focus() { return focus_; }

 private:
  EnhancedLinks l_;
  EnhancedGraphics scene_;
  FocusPass focus_;
  FastForwardVfx vfx_;
  FastForwardEnvelope envelope_;
  float ff_level_ = 0;
  bool ff_active_ = false;
  float ff_gb_weight_ = 0;
  std::vector<SceneRegion> ff_notices_;
  std::uint64_t now_ns_ = 0;
  std::vector<std::uint32_t> codes_;
  Compositors compositors_{*this};
  Passes passes_{*this};
};

}  // namespace tamrok
