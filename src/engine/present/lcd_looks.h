#pragma once

// The two screen looks of `video.screen_mode`:
//  - "lcd", the handheld's own reflective FSTN panel: colours washed out into the panel's
//    narrow range (fstn_color) and ghosting, each shown frame keeping 37.5 % of the one before
//    (fstn_persist); fstn_wash gives the same range mapping as a multiply-and-add pair for
//    pictures composed on the GPU;
//  - "ips", a backlit replacement panel: a pixel grid with sub-pixel stripes multiplied over the
//    scaled picture (LcdGrid, from ips_mask), fading out at small scales (ips_strength).
// Pixels are 0x00RRGGBB words.

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok {

// Maps every pixel through the panel's colour response at `amount` (clamped to 0 ... 1),
// looked up by the high four bits of each channel.
void fstn_color(std::vector<std::uint32_t>& pixels, float amount);
// The panel's colour for a 12-bit colour (red in bits 8-11) at `amount`; what fstn_color uses.
std::uint32_t fstn_entry(std::uint16_t rgb444, float amount);

// Multipliers (red, green, blue) then offsets (red, green, blue), in 0 ... 1.
std::array<float, 6> fstn_wash(float amount);

// Folds `frame` into the shown picture `history`: each channel keeps 96/256 of the old value.
// A history of another size (empty at first) becomes a copy of the frame.
void fstn_persist(std::vector<std::uint32_t>& history, const std::vector<std::uint32_t>& frame);

// Strength of the pixel grid at a picture scale: full at a scale of 9.
float ips_strength(float scale);
// `length` mask words (0xFFRRGGBB) for an output of `length` pixels over `source_length`
// picture pixels; horizontal masks at 3 or more output pixels per picture pixel carry the
// red, green and blue sub-pixel stripes.
std::vector<std::uint32_t> ips_mask(int length, int source_length, bool horizontal, float strength);

}  // namespace tamrok

namespace tamrok::app {

// The "ips" grid: one column mask (W x 1) and one row mask (1 x H) multiplied over the
// destination; rebuilt only when the size or the strength changes.
class LcdGrid {
 public:
  LcdGrid() = default;
  ~LcdGrid();
  LcdGrid(const LcdGrid&) = delete;
  LcdGrid& operator=(const LcdGrid&) = delete;

  void draw(SDL_Renderer* renderer, const SDL_FRect& destination, float strength);

  int builds() const { return builds_; }  // how often the masks were made (tests)
  void release();

 private:
  SDL_Texture* columns_ = nullptr;
  SDL_Texture* rows_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  float strength_ = 0;
  int builds_ = 0;
};

}  // namespace tamrok::app
