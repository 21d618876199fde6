#pragma once

// The finger rules of the touch controls: which control a finger landed on, where it is now,
// and what each control holds as a result. A finger stays bound to the control it landed on
// until it lifts, so a thumb rolling off the X pad keeps steering; buttons, by contrast, are
// held only while the finger is still on them. No SDL state: the virtual pad is written from
// `held` by TouchControls.

#include <cstdint>
#include <map>
#include <optional>

#include "ui/touch_layout.h"

namespace tamrok::ui {

class TouchState {
 public:
  // The mouse standing in for a finger (with --touch-controls) uses this finger id.
  static constexpr std::uint64_t kMouseFinger = ~std::uint64_t{0};

  // Pad directions; kNoDirection is the dead centre or a diagonal.
  static constexpr int kNoDirection = -1;
  static constexpr int kUp = 0;
  static constexpr int kRight = 1;
  static constexpr int kDown = 2;
  static constexpr int kLeft = 3;

  struct Finger {
    TouchControl control = TouchControl::options;
    float x = 0;
    float y = 0;
  };

  TouchLayout layout;
  std::map<std::uint64_t, Finger> fingers;  // in contact, by finger id
  bool options_tapped = false;
  bool mode_tapped = false;

  // The control under a point: the first area containing it, in control order. The menu style
  // (the options menu is open) offers only options, the X pad, A and B.
  std::optional<TouchControl> hit(float x, float y, bool menu_style) const;

  // A new finger lands: bound to the control under it, or ignored on none. Landing on options
  // or mode raises its tapped flag. A finger already down is ignored.
  void down(std::uint64_t finger, float x, float y, bool menu_style);
  void move(std::uint64_t finger, float x, float y);
  void up(std::uint64_t finger);
  bool knows(std::uint64_t finger) const { return fingers.contains(finger); }
  // Forgets every finger and both taps.
  void clear();

  // The pad direction of an offset from a pad's centre: each direction covers 35 degrees either
  // side of its axis; the diagonals between, and the centre 18% of `radius`, are none.
  static int direction(float dx, float dy, float radius);
  // For a pad: some finger on it points `dir` (kNoDirection asks for the dead zone or a
  // diagonal). For a button: some finger that landed on it is still inside it.
  bool held(TouchControl control, int dir = kNoDirection) const;
};

}  // namespace tamrok::ui
