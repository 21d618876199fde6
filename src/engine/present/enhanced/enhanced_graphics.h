#pragma once

// The GPU compositor of the Enhanced graphics level. Each frame it takes the handheld's
// picture, the same frame in the Game Boy edition's art, the scene's ownership codes and its
// background, water, shadow casters and point lights, and turns them into a lit, bloomed,
// water-tinted picture whose host-drawn UI stays crisp. Every draw is an ordinary textured
// draw of SDL's GPU renderer with a render state carrying the `enhanced` shader.
//
// Two instances exist: the scene instance draws the flat picture into its own textures; the
// world-view instance works on three textures of the perspective world renderer (its picture,
// ownership and water) and splits the effects into a multiply and an additive layer.
// Calling order per frame: upload, render, then present (and restore_ui for the world view).

#include <SDL3/SDL_render.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "present/enhanced/enhanced_parameters.h"
#include "present/enhanced/influence_buffer.h"

struct SDL_GPUShader;
struct SDL_GPUSampler;
struct SDL_GPURenderState;

namespace tamrok {

// A game-pixel rectangle of the picture.
struct SceneRegion {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const SceneRegion&) const = default;
};

// The bounding boxes of the rows' runs of marked pixels, merged while they touch: where the UI
// restore and the region restore draw.
std::vector<SceneRegion> marked_regions(std::span<const std::uint32_t> codes, bool with_restored);

class EnhancedGraphics {
 public:
  struct Counters {
    std::uint64_t pass_pixels = 0;
    std::uint64_t bloom_pixels = 0;
    std::uint64_t passes = 0;
    std::uint64_t present_pixels = 0;
    std::uint64_t present_draws = 0;
  };

  EnhancedGraphics() = default;
  EnhancedGraphics(const EnhancedGraphics&) = delete;
  EnhancedGraphics& operator=(const EnhancedGraphics&) = delete;
  ~EnhancedGraphics() { shutdown(); }

  // (Re)creates everything. The three textures are all given (the world-view instance) or all
  // null. `other` is the sibling instance whose shader may be shared.
  bool init(SDL_Renderer* renderer, SDL_Texture* picture = nullptr,
            SDL_Texture* ownership = nullptr, SDL_Texture* water = nullptr,
            EnhancedGraphics* other = nullptr);
  // picture and gb_picture: 224x144 XRGB; ownership_codes: 224x144. False without effect when
  // a size is wrong or there is no shader; false when a texture upload fails.
  bool upload(const std::vector<std::uint32_t>& picture,
              const std::vector<std::uint32_t>& gb_picture,
              const std::vector<std::uint32_t>& ownership_codes, const EnhancedParameters& p);
  // Runs the passes (or reuses their last result); the scene target, or the world view's
  // finish target; null on failure.
  SDL_Texture* render(bool force);
  bool restore_ui(SDL_Texture* texture, const SDL_FRect& rect);
  // Draws `scene` over `rect` with the final mode; `ordinary` is the unenhanced picture.
  // With `regions_only` only the host-UI regions are drawn, from `ordinary`.
  bool present(SDL_Texture* scene, SDL_Texture* ordinary, const SDL_FRect& rect, bool regions_only);
  void shutdown();

  bool ready() const { return shader_ != nullptr && state_[0] != nullptr; }
  bool external() const { return external_; }
  int output_width() const { return out_w_; }
  int output_height() const { return out_h_; }
  const EnhancedUniforms& uniforms() const { return uniforms_; }
  const std::vector<PointLight>& lights() const { return lights_; }
  // The last upload marked pixels that restore_ui puts back over the picture.
  bool has_ui_regions() const { return !ui_regions_.empty(); }
  const Counters& counters() const { return counters_; }
  const InfluenceBuffer& influence() const { return influence_; }
  // The passes the last render drew, in order ("bloom-extract", "bloom-x", "bloom-y",
  // "effect-composite", and in the world view "effect-multiply-layer", "effect-layer-finish").
  const std::vector<const char*>& pass_log() const { return pass_log_; }

 private:
  struct Shader;
  bool create_state(int slot, SDL_Texture* glow, SDL_Texture* original,
                    SDL_GPUSampler* original_sampler, SDL_Texture* multiply);
  bool draw_pass(const char* name, float mode, int state, SDL_Texture* target);
  bool build_influences();
  void draw_clipped(SDL_Texture* texture, const SDL_FRect& rect,
                    const std::vector<SceneRegion>& regions);

  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<Shader> shader_;
  SDL_GPUSampler* nearest_ = nullptr;
  SDL_GPUSampler* linear_ = nullptr;
  bool external_ = false;
  bool dirty_ = true;
  bool gb_uploaded_ = false;

  SDL_Texture* scene_input_ = nullptr;
  SDL_Texture* unaltered_ = nullptr;
  SDL_Texture* gb_ = nullptr;
  SDL_Texture* water_ = nullptr;
  SDL_Texture* mask_ = nullptr;
  std::array<SDL_Texture*, 3> bloom_{};
  SDL_Texture* scene_target_ = nullptr;
  SDL_Texture* multiply_ = nullptr;
  SDL_Texture* finish_ = nullptr;
  SDL_Texture* water_pattern_ = nullptr;
  int out_w_ = 0;
  int out_h_ = 0;

  // Render states 0-7, and 8: state 5 drawing with the battle lighting.
  static constexpr int kBattleFinalState = 8;
  std::array<SDL_GPURenderState*, 9> state_{};
  SDL_Texture* state5_ordinary_ = nullptr;
  int state5_w_ = 0;
  int state5_h_ = 0;

  EnhancedParameters params_;
  EnhancedUniforms uniforms_{};
  LightArrays arrays_{};
  std::vector<PointLight> lights_;
  // What reached the textures last.
  EnhancedUniforms uploaded_uniforms_{};
  LightArrays uploaded_arrays_{};
  std::vector<std::uint32_t> prev_input_, prev_unaltered_, prev_gb_, prev_water_, prev_mask_;
  std::vector<std::uint32_t> mask_pixels_;
  std::vector<std::uint32_t> zeros_;
  std::vector<SceneRegion> ui_regions_;
  std::vector<SceneRegion> host_regions_;

  InfluenceBuffer influence_;
  // Per influence layer: whether it holds a drawing, and what it was drawn from.
  struct LayerInputs {
    bool valid = false;
    bool drawn_something = false;
    std::vector<PointLight> lights;
    std::vector<std::array<float, 4>> actors;
    InfluenceBuffer::Parameters parameters{};
  };
  std::array<LayerInputs, 4> layer_inputs_{};
  Counters counters_;
  std::vector<const char*> pass_log_;
};

}  // namespace tamrok
