#pragma once

// Where and how strongly the minimap shows: a corner of the game rectangle holds the world map
// at one output cell per 16 x 16-pixel map cell, fading in over 200 ms while the tilted world
// map is on screen with nothing over it, and snapping off when a menu or window opens. The
// player's cell pulses in grey.

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>

namespace tamrok {

// Bytes of the screen state word the minimap reads (the hotkeys' word): 0 a world map with its
// world built, 1 a field in perspective, 2 the world camera pass drew unzoomed; 3 something
// covers the field, 4 the dialogue screen, 5 a battle window, 6 the game's dialogue overlay,
// 7 fast-forward.
struct MinimapInputs {
  bool shown = false;  // "enhanced.minimap"
  bool large = false;  // "enhanced.minimap_size" is large
  std::uint64_t screen_state = 0;
  bool still_shot = false;
  std::uint64_t now = 0;  // monotonic nanoseconds
  float world_amount = 0;
  float enhanced_weight = 0;
  bool world_drawn = false;
  float flat_zoom = 0;
  int map = -1;                   // the world's map
  std::array<float, 2> offset{};  // the world's camera offset, world pixels
};

// Kept between frames: the fade and the mode it shows (0 none, 1 small, 2 large), which keeps
// its last visible value while the map fades out.
struct MinimapFade {
  float value = 0;
  std::uint64_t time = 0;
  bool valid = false;
  int mode = 0;
};

// One call of the world renderer's draw_minimap.
struct MinimapDraw {
  bool draw = false;
  SDL_FRect rect{};
  int cell = 0;
  int crop_y = 0;
  int crop_x = 0;
  int marker = 0;
  std::array<int, 2> position{};
  float alpha = 0;
  float brightness = 0.8f;
  float marker_grey = 0.8f;
  float marker_alpha = 0;
};

// Steps the fade and lays the minimap out over the game rectangle `rect` at scale `scale`.
MinimapDraw lay_out_minimap(const MinimapInputs& in, MinimapFade& fade, const SDL_FRect& rect,
                            float scale);

}  // namespace tamrok
