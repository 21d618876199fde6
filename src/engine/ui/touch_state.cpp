/*
 * Tracks which finger pressed which control and answers whether a control is held. down() ties a
 * finger to the control it hits, move() only updates its position, and held() judges that position
 * against the layout each time it is asked.
 */
#include "ui/touch_state.h"

#include <cmath>

namespace tamrok::ui {
namespace {

// tan(35°): the half-width of each direction's sector.
constexpr float kSectorSlope = 0.700208f;
// The dead centre of a pad, as a share of its radius.
constexpr float kDeadZone = 0.18f;

// Where hit areas overlap, the earlier entry wins.
constexpr TouchControl kNormalOrder[] = {
    TouchControl::options, TouchControl::mode, TouchControl::start, TouchControl::y_pad,
    TouchControl::x_pad,   TouchControl::a,    TouchControl::b};
constexpr TouchControl kMenuOrder[] = {TouchControl::options, TouchControl::x_pad, TouchControl::a,
                                       TouchControl::b};

bool is_pad(TouchControl control) {
  return control == TouchControl::x_pad || control == TouchControl::y_pad;
}

}  // namespace

std::optional<TouchControl> TouchState::hit(float x, float y, bool menu_style) const {
  if (menu_style) {
    for (const TouchControl control : kMenuOrder) {
      if (layout[control].contains(x, y)) return control;
    }
  } else {
    for (const TouchControl control : kNormalOrder) {
      if (layout[control].contains(x, y)) return control;
    }
  }
  return std::nullopt;
}

// A finger already tracked keeps its control, and a miss is not recorded, so sliding onto a
// control later does not press it.
void TouchState::down(std::uint64_t finger, float x, float y, bool menu_style) {
  if (knows(finger)) return;
  const std::optional<TouchControl> control = hit(x, y, menu_style);
  if (!control) return;
  if (*control == TouchControl::options) options_tapped = true;
  if (*control == TouchControl::mode) mode_tapped = true;
  fingers[finger] = Finger{*control, x, y};
}

void TouchState::move(std::uint64_t finger, float x, float y) {
  const auto it = fingers.find(finger);
  if (it == fingers.end()) return;
  it->second.x = x;
  it->second.y = y;
}

void TouchState::up(std::uint64_t finger) {
  fingers.erase(finger);
}

void TouchState::clear() {
  fingers.clear();
  options_tapped = false;
  mode_tapped = false;
}

// Each direction covers 70°, leaving 20° gaps on the diagonals that give none. With radius 100,
// offsets under 18 are dead; (30, -100) is up since 30 < 70, while (80, -100) fails both tests.
int TouchState::direction(float dx, float dy, float radius) {
  const float dead = kDeadZone * radius;
  if (dx * dx + dy * dy < dead * dead) return kNoDirection;
  if (std::fabs(dx) < kSectorSlope * std::fabs(dy)) return dy < 0 ? kUp : kDown;
  if (std::fabs(dy) < kSectorSlope * std::fabs(dx)) return dx > 0 ? kRight : kLeft;
  return kNoDirection;
}

// A pad goes on steering when its finger slides outside; a button is released outside its area and
// held again on return. Buttons ignore `dir`.
bool TouchState::held(TouchControl control, int dir) const {
  const TouchArea& area = layout[control];
  for (const auto& [id, finger] : fingers) {
    if (finger.control != control) continue;
    if (is_pad(control)) {
      if (direction(finger.x - area.x, finger.y - area.y, area.h / 2) == dir) return true;
    } else if (area.contains(finger.x, finger.y)) {
      return true;
    }
  }
  return false;
}

}  // namespace tamrok::ui
