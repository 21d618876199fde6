#pragma once

// The world view's tilt-shift look: the finished perspective picture drawn sharp in its middle
// and blurred in a band along its four edges, by the `focus` shader. Optional: without it (or
// with strength 0) the picture is drawn plainly.

#include <SDL3/SDL_render.h>

#include <array>

struct SDL_GPUShader;
struct SDL_GPURenderState;

namespace tamrok {

class FocusPass {
 public:
  // The shader's uniform block.
  struct Uniforms {
    std::array<float, 4> band{};     // band width across and down, fractions of the picture
    std::array<float, 4> control{};  // blur radius (fraction of the height), aspect ratio
  };
  static_assert(sizeof(Uniforms) == 32);

  FocusPass() = default;
  FocusPass(const FocusPass&) = delete;
  FocusPass& operator=(const FocusPass&) = delete;
  ~FocusPass() { shutdown(); }

  bool init(SDL_Renderer* renderer);
  void shutdown();
  // Draws `texture` over `rect` of the current target with the band of `size` (0..1) blurred by
  // `strength`.
  bool draw(SDL_Texture* texture, const SDL_FRect& rect, float strength, float size);

  bool ready() const { return state_ != nullptr; }

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_GPUShader* shader_ = nullptr;
  SDL_GPURenderState* state_ = nullptr;
};

// The uniforms `draw` sets for a picture of rect_w x rect_h.
FocusPass::Uniforms focus_uniforms(float strength, float size, float rect_w, float rect_h);

}  // namespace tamrok
