#pragma once

// The fast-forward look on the renderer: the frame is drawn into an offscreen target between
// begin and end, and end composites it into the real target with the `fast_forward` shader,
// the previous frame's target bound as its ghost. Without the shader (a legacy renderer, or no
// render state) the frame is read back and worn by fast_forward_pixels instead. A failed
// composite draws the captured frame plainly, so the frame is never lost.

#include <SDL3/SDL_render.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SDL_GPUShader;
struct SDL_GPUSampler;
struct SDL_GPURenderState;

namespace tamrok {

class FastForwardVfx {
 public:
  FastForwardVfx() = default;
  FastForwardVfx(const FastForwardVfx&) = delete;
  FastForwardVfx& operator=(const FastForwardVfx&) = delete;
  ~FastForwardVfx() { shutdown(); }

  // Makes the resources for this renderer and size, and redirects drawing to the offscreen
  // target.
  bool begin(SDL_Renderer* renderer, int width, int height);
  // Composites the captured frame into the target that was current at begin.
  bool end(const SDL_FRect& game_rect, std::span<const std::uint32_t> ownership_codes, float amount,
           float persistence, float time_s);
  bool resources(SDL_Renderer* renderer, int width, int height);
  void shutdown();
  // The caller shows no look this frame: the next one starts without a ghost.
  void forget_history();

  bool gpu_path() const { return states_[0] != nullptr; }

 private:
  bool composite_gpu(SDL_Texture* frame, const SDL_FRect& game_rect, float amount,
                     float persistence, float time_s);
  bool composite_software(SDL_Texture* frame, const SDL_FRect& game_rect, float amount,
                          float persistence, float time_s);

  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  SDL_Texture* previous_target_ = nullptr;
  std::array<SDL_Texture*, 2> targets_{};
  int current_ = 0;
  bool history_ = false;
  SDL_Texture* ownership_ = nullptr;
  SDL_GPUShader* shader_ = nullptr;
  SDL_GPUSampler* sampler_ = nullptr;
  std::array<SDL_GPURenderState*, 2> states_{};
  SDL_Texture* software_ = nullptr;
  std::vector<std::uint32_t> previous_pixels_;
  std::vector<std::uint32_t> merged_;
  std::vector<std::uint32_t> previous_codes_;
};

// The ">>" badge: a 14x12 grid of `scale`-sized cells over `rect`, black on white in the Game
// Boy style, else white on translucent black.
void draw_fast_forward_indicator(SDL_Renderer* renderer, const SDL_FRect& rect, float scale,
                                 bool gb_style);

}  // namespace tamrok
