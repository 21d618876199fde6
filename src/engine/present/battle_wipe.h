#pragma once

// The battle-entry wipe: a snapshot of the window's picture taken when the transition starts,
// redrawn line by line with the game's own screen-1 scroll of each line and hidden wherever the
// game's screen 2 covers it, so that the host picture wipes away exactly as the handheld's does.

#include <SDL3/SDL_rect.h>

#include <cstddef>
#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

namespace tamrok::app {

// What the wipe reads of the machine's captured layer planes of one frame, as plain pointers
// into the capture (null `line_valid`: no capture).
struct WipeLayers {
  const std::uint8_t* line_valid = nullptr;  // 144 bytes, non-zero: the line was captured
  const std::uint8_t* line_ports = nullptr;  // 144 records of ports 0x00-0x17
  std::size_t line_ports_stride = 24;
  // Flag byte of the screen-2 record of pixel (0, 0); pixel i's is at i x stride. Bit 0: the
  // record was written; bit 4: screen 2's window was on when it was drawn.
  const std::uint8_t* screen2_flags = nullptr;
  std::size_t screen2_stride = 0;
};

class BattleWipe {
 public:
  BattleWipe() = default;
  ~BattleWipe();
  BattleWipe(const BattleWipe&) = delete;
  BattleWipe& operator=(const BattleWipe&) = delete;

  // Makes the snapshot texture width x height (window size); a new texture forgets its tag.
  bool prepare(SDL_Renderer* renderer, int width, int height);
  // Prepares the texture, clears it to black and makes it the render target; the caller draws
  // the picture into `rect` and restores `previous_target()`.
  bool begin(SDL_Renderer* renderer, int width, int height, std::uint64_t generation,
             std::int32_t map, const SDL_FRect& rect);
  // Draws the snapshot's rows, displaced by each line's scroll, where screen 2 leaves it visible.
  void draw(SDL_Renderer* renderer, const WipeLayers& layers, const SDL_FRect& destination,
            float alpha);

  SDL_Texture* texture() const { return snapshot_; }
  SDL_Texture* previous_target() const { return previous_; }
  std::uint64_t generation() const { return generation_; }
  std::int32_t map() const { return map_; }
  const SDL_FRect& rect() const { return rect_; }
  void release();

 private:
  SDL_Texture* snapshot_ = nullptr;  // XRGB render target of the window's size
  SDL_Texture* previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::int32_t map_ = -1;
  SDL_FRect rect_{};
  std::uint64_t generation_ = 0;
};

}  // namespace tamrok::app
