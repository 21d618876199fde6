#pragma once

// The fast-forward look's timing and its software form. While the game runs fast the window
// shows a worn-videotape look: tracking lines that shift the picture sideways, colour fringes,
// grain, a darker rolling band and a ghost of the previous frame. The envelope fades it in over
// 100 ms and out over 120 ms; fast_forward_pixels is the look on the CPU, used when the
// `fast_forward` shader cannot be made (it matches the shader except for the grain's noise).

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <span>
#include <vector>

namespace tamrok {

class FastForwardEnvelope {
 public:
  static constexpr double kRiseNs = 1e8;
  static constexpr double kFallNs = 1.2e8;

  // `enabled` is the setting gameplay.fast_forward_vfx, `active` whether the game runs fast.
  // Off, or a clock that went backwards, drops the level to 0 at once.
  float update(bool enabled, bool active, std::uint64_t now_ns);
  float level(std::uint64_t now_ns) const;

 private:
  bool active_ = false;
  std::uint64_t start_ = 0;
  std::uint64_t last_ = 0;
  float base_ = 0;
};

// The look in place on `pixels` (XRGB, width x height) with the game picture at `game` (output
// pixels). `previous` is the last frame before its look (the current pixel stands in when its
// size differs); `codes` the merged ownership codes (224x144; host UI pixels stay clean).
// Does nothing when amount or the game rectangle's size is 0 or less, or `pixels` does not
// hold width x height values. The top byte of each pixel is kept. Rows are shared out over at
// most `max_threads` threads (0: one per processor the process may use, at most 8); the picture
// is the same for any number.
void fast_forward_pixels(std::span<std::uint32_t> pixels, std::span<const std::uint32_t> previous,
                         int width, int height, const SDL_FRect& game,
                         std::span<const std::uint32_t> codes, float amount, float persistence,
                         float time_s, int max_threads = 0);

}  // namespace tamrok
