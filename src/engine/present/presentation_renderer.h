#pragma once

// The one SDL renderer through which every picture reaches the window. SDL's "gpu" render
// driver is tried first and accepted only after a read-back of one drawn pixel proves that it
// draws; otherwise (or when asked to) one of SDL's other drivers is used.
//
// With the identity shader on, the game picture is drawn through a custom GPU render state that
// forces its alpha to 1; begin_game and end_game bracket the picture so that it applies there
// only. On Vulkan a pipeline cache kept in the data directory is attached at creation and saved
// after the first presented frame, so the next start builds its pipelines from it.

#include <string>
#include <vector>

struct SDL_GPURenderState;
struct SDL_GPUShader;
struct SDL_Renderer;
struct SDL_Window;

namespace tamrok {

class PresentationRenderer {
 public:
  PresentationRenderer() = default;
  ~PresentationRenderer();
  PresentationRenderer(const PresentationRenderer&) = delete;
  PresentationRenderer& operator=(const PresentationRenderer&) = delete;

  // Creates the renderer for `window` (shutting an earlier one down first). True when some
  // renderer exists at the end; false with SDL's error set otherwise.
  bool init(SDL_Window* window, bool force_legacy, bool identity_shader);
  void shutdown();

  SDL_Renderer* renderer() const { return renderer_; }
  bool is_gpu() const;

  // Bracket the game picture so that the identity shader, when there is one, applies there only.
  bool begin_game();
  bool end_game();

  // Waits until the GPU device has finished the work submitted so far (GPU renderer only).
  void wait_idle();

  // The identity render state, or null (legacy renderer, identity shader off).
  SDL_GPURenderState* identity_state() const { return identity_state_; }

  // First call after each init: saves the Vulkan pipeline cache now (the driver saves it again
  // when its device is destroyed).
  void persist_startup_cache();

  // The render drivers to try, one at a time, for the legacy renderer: the names in `wished`
  // (SDL_HINT_RENDER_DRIVER's comma list; may be null) that are not "gpu", then every other
  // driver SDL has but "gpu", in SDL's order.
  static std::vector<std::string> legacy_drivers(const char* wished);

 private:
  bool init_identity();
  bool probe();

  bool persisted_ = false;
  SDL_Renderer* renderer_ = nullptr;
  SDL_GPUShader* identity_shader_ = nullptr;
  SDL_GPURenderState* identity_state_ = nullptr;
};

}  // namespace tamrok
