#pragma once

// Where the on-screen touch controls lie for a given render output: an X pad and a Y pad in
// the left margin beside the centred game picture, A, B and Start in the right margin, and the
// options and level buttons at the top left. Pure geometry in output pixels, no SDL state.

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstddef>

namespace tamrok::ui {

// The seven controls, in the order they are laid out, hit-tested and drawn.
enum class TouchControl : int {
  options,  // raises options_tapped
  mode,     // raises mode_tapped (graphics-level cycle)
  start,    // virtual pad start button
  y_pad,    // virtual pad right stick
  x_pad,    // virtual pad d-pad
  a,        // virtual pad south button
  b,        // virtual pad east button
};
inline constexpr int kTouchControlCount = 7;

inline constexpr std::size_t slot(TouchControl control) {
  return static_cast<std::size_t>(control);
}

// A control's box and hit shape. The shape is a stadium: a horizontal segment of length w - h
// centred on (x, y), widened by the hit radius; a radius of 0 or less means 0.6 × h, a little
// more than the drawn circle so that a thumb at the rim still counts.
struct TouchArea {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  float radius = 0;

  float hit_radius() const { return radius > 0 ? radius : 0.6f * h; }
  // The length of the vector from the stadium's segment to the point.
  float distance(float px, float py) const;
  bool contains(float px, float py) const;
};

struct TouchLayout {
  std::array<TouchArea, kTouchControlCount> areas{};
  float scale = 1;  // output height / 1080

  const TouchArea& operator[](TouchControl control) const { return areas[slot(control)]; }
  TouchArea& operator[](TouchControl control) { return areas[slot(control)]; }

  // Lays the controls out for an output of output_w × output_h pixels showing a game picture
  // game_w pixels wide, centred. `safe` is the part of the output clear of notches and rounded
  // corners; `hint` is the touch size hint (a finger's width in units of 120 output pixels;
  // 0 or less: none). Sizes grow with the output height and never fall below the finger size;
  // the pads shrink only when they cannot fit the left margin at their full size.
  static TouchLayout make(float output_w, float output_h, float game_w, SDL_FRect safe, float hint);
};

}  // namespace tamrok::ui
