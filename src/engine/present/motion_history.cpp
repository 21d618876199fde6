/*
 * Turns per-frame camera and sprite positions into positions that can be sampled between frames.
 * native_field_motion adds the step, scale and NPC speeds from RAM to a state. complete() compares
 * a new state with the one before and decides whether the move may be shown smoothly or must snap.
 * While the camera scrolls cell by cell, cell_tick replaces its raw path with a glide of steadier
 * speed, kept as two legs. sample() then reads a point between the last two states and changes
 * nothing, so it can be called repeatedly per frame.
 */
#include "present/motion_history.h"

#include <algorithm>
#include <cmath>

namespace tamrok::app {
namespace {

constexpr float kNear = 0.001f;
constexpr float kCell = 16.0f;
constexpr std::uint32_t kNpcRecordBytes = 320;
constexpr float kOtherSpriteSpeed = 2.0f;  // an NPC whose speed the game does not tell

float length(Point2 a, Point2 b) {
  return std::hypot(b[0] - a[0], b[1] - a[1]);
}

float axis_distance(Point2 a, Point2 b) {
  return std::abs(b[0] - a[0]) + std::abs(b[1] - a[1]);
}

bool is_zero(Point2 p) {
  return p[0] == 0.0f && p[1] == 0.0f;
}

bool close(float a, float b) {
  return std::abs(a - b) <= kNear;
}

// `value` is a whole multiple of `unit`, within 0.001 pixel.
bool whole_multiple(float value, float unit) {
  return std::abs(value - std::round(value / unit) * unit) <= kNear;
}

// Zero counts as positive, so the result always serves as a direction.
float sign_of(float v) {
  return v < 0.0f ? -1.0f : 1.0f;
}

Point2 lerp(Point2 a, Point2 b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t};
}

// `from` moved toward `to` by `distance`, stopping at `to`.
Point2 toward(Point2 from, Point2 to, float distance) {
  const float whole = length(from, to);
  if (whole <= distance || whole == 0.0f) return to;
  return lerp(from, to, distance / whole);
}

bool party(std::uint32_t id) {
  return id == kPartyLeaderSprite || id == kPartySecondSprite;
}

// Little-endian; `address + 1` must lie inside `ram` too.
std::uint16_t word_at(std::span<const std::uint8_t> ram, std::uint32_t address) {
  return static_cast<std::uint16_t>(ram[address] | ram[address + 1] << 8);
}

}  // namespace

void native_field_motion(std::span<const std::uint8_t> ram, MotionState& state) {
  // Nothing is read from a smaller memory; with `native` off, cell_tick() ends the glide.
  if (ram.size() < 0x10000) {
    state.native = false;
    return;
  }
  // Scroll speeds 0, 1 and 2 give a scale of 1, 2 and 4; higher values count as 2.
  state.scale = static_cast<float>(1 << std::min<int>(ram[kRamScrollSpeed], 2));
  state.native = true;
  state.step = {state.scale * static_cast<float>(static_cast<std::int8_t>(ram[kRamScrollStepX])),
                state.scale * static_cast<float>(static_cast<std::int8_t>(ram[kRamScrollStepY]))};
  if (!state.eligible) return;
  for (auto& [record, position] : state.sprites) {
    // NPC sprites are keyed by the RAM address of their record; ids outside the range keep their
    // position and get no speed here.
    if (record < kRamNpcRecords || record >= kRamNpcRecords + kNpcRecordBytes) continue;
    if ((ram[record] & 0x80) == 0) continue;
    // The game keeps NPC positions in half pixels; the sprite shows the whole pixel below.
    const int x = word_at(ram, record + 6);
    const int y = word_at(ram, record + 8);
    // The half pixel is added only where the sprite stands at the place its record implies. With x
    // = 101 that is 101 / 2 + 8 = 58, which becomes 58.5.
    if (position[0] == static_cast<float>(x / 2 + 8) && (x & 1) != 0) position[0] += 0.5f;
    if (position[1] == static_cast<float>(y / 2 + 15) && (y & 1) != 0) position[1] += 0.5f;
    const int vx = static_cast<std::int16_t>(word_at(ram, record + 10));
    const int vy = static_cast<std::int16_t>(word_at(ram, record + 12));
    // The faster axis, turned from half pixels into pixels; sample() treats a larger move as a
    // jump.
    state.speeds[record] = static_cast<float>(std::max(std::abs(vx), std::abs(vy))) / 2.0f;
  }
}

// Walks `distance` from `current` through `first` to `second` without changing the glide. On a
// line with current 0, first 4 and second 10, a distance of 6 ends at 6; a distance of 12 ends at
// 10 with 2 left over.
MotionHistory::Glide::Advance MotionHistory::Glide::advance(Point2 first, Point2 second,
                                                            float distance) const {
  Advance result;
  result.first_leg = length(current, first);
  if (distance <= result.first_leg) {
    result.point = toward(current, first, distance);
    return result;
  }
  const float rest = distance - result.first_leg;
  const float second_leg = length(first, second);
  if (rest <= second_leg) {
    result.point = toward(first, second, rest);
  } else {
    result.point = second;
    result.left = rest - second_leg;
  }
  return result;
}

void MotionHistory::move_glide(Point2 first, Point2 second, float distance) {
  const Glide::Advance moved = glide.advance(first, second, distance);
  glide.previous = glide.current;
  // The corner is kept so that glide_at() can retrace the bend; when the move does not pass it,
  // the second leg has length zero.
  glide.leg = distance > moved.first_leg ? first : moved.point;
  glide.current = moved.point;
}

// Moves the glide on by one frame and tells whether it carries the camera. A failed check ends the
// glide through stop(), and complete() then judges the raw movement instead.
bool MotionHistory::cell_tick(Point2 delta, bool still) {
  const auto stop = [this] {
    glide.active = false;
    glide.half_speed = false;
    return false;
  };
  const float s = current.scale;
  const bool step_x = current.step[0] != 0.0f;
  const bool step_y = current.step[1] != 0.0f;
  if (!current.native || !(s > 0.0f) || (step_x && step_y)) return stop();
  if (delta[0] != 0.0f && delta[1] != 0.0f) return stop();
  const Point2 offset = current.offset;

  if (still && !step_x && !step_y) {
    // The scroll stopped: an active glide catches up with where the camera rests.
    const float distance = axis_distance(glide.current, offset);
    if (!glide.active || distance < kNear) return stop();
    // Covering at least the distance less one scroll step keeps the glide from trailing the camera
    // by more than `s`.
    move_glide(offset, offset, std::max(glide.speed, distance - s));
    return true;
  }

  const int i = still ? (step_x ? 0 : 1) : (delta[0] != 0.0f ? 0 : 1);
  const int other = 1 - i;
  const float c = sign_of(still ? current.step[i] : delta[i]);
  if (!still) {
    // A running glide is checked against the step of the frame before, so the move that completes
    // a cell still passes when the current step is already 0.
    const Point2 agreed = glide.active ? previous.step : current.step;
    const float moved = std::abs(delta[i]);
    if (agreed[other] != 0.0f || agreed[i] * c <= 0.0f || !whole_multiple(moved, s) ||
        moved > kCell + kNear) {
      return stop();
    }
  }
  // Where the camera stands in its cell; the field's cells start 8 pixels in horizontally.
  const float shifted = c * offset[i] - (i == 0 ? 8.0f : 0.0f);
  // Pixels travelled into the cell in the direction of movement; floor keeps this in 0 to 16 for
  // negative positions too. Moving right at offset 28, shifted is 20 and f is 4.
  float f = shifted - std::floor(shifted / kCell) * kCell;
  // After a move, standing on a cell boundary means a finished cell, not the start of the next
  // one.
  if (!still && f < kNear) f = kCell;
  const bool same_way = current.step[other] == 0.0f && current.step[i] * c > 0.0f;
  if (!whole_multiple(f, s) || !(f >= kCell - kNear || still || same_way)) return stop();

  // One cell in 16/S + 1 steps: the step the game spends turning into the next cell counts.
  const float speed = kCell / (kCell / s + 1.0f);
  Point2 start_of_cell = offset;
  start_of_cell[i] = offset[i] - c * f;
  Point2 target = offset;
  // The extra `s` counts the turning step as travel. With s = 2 the speed is 16 / 9: f = 0 aims
  // 1.78 pixels into the cell, and f = 16 gives 16 / 9 * 9 = 16, exactly the cell's end.
  target[i] = start_of_cell[i] + c * speed * (s + f) / s;
  if (close(target[i], offset[i])) target[i] = offset[i];

  if (!glide.active) {
    glide.active = true;
    // A start from rest at a cell boundary covers half the distance in its first frame; the next
    // tick makes up the rest.
    glide.half_speed = f < kNear && still && previous.native && is_zero(previous.step);
    glide.speed = speed;
    glide.current = target;
    // Starts one frame's travel behind the target, so that a full-speed first move lands on it.
    glide.current[i] -= c * speed;
    move_glide(target, target, glide.half_speed ? speed / 2.0f : speed);
  } else {
    glide.speed = speed;
    const Point2 point = glide.current;
    const bool off_line = !close(point[other], start_of_cell[other]);
    const bool behind = c * (point[i] - start_of_cell[i]) < 0.0f;
    // A glide beside the line of movement, or short of this cell, first goes to the cell's start
    // and then turns, so it follows the grid and does not cut the corner.
    const Point2 start = off_line || behind ? start_of_cell : point;
    // Enough to reach the target after a half-speed start, since the walk stops there.
    float distance = kCell;
    if (glide.half_speed) {
      glide.half_speed = false;
    } else {
      // The path length to the camera less one step: the glide speeds up when it would otherwise
      // fall more than `s` behind.
      distance = std::max(speed, length(point, start) + c * (offset[i] - start[i]) - s);
    }
    move_glide(start, target, distance);
  }
  if (axis_distance(glide.current, target) < 0.01f) glide.current = target;
  return true;
}

void MotionHistory::complete(const MotionState& state) {
  // A repeated state is ignored; taking it would make previous equal to current and lose the
  // movement.
  if (valid && state.frame == current.frame && state.generation == current.generation) return;
  previous = current;
  current = state;

  const bool discontinuity = current.frame != previous.frame + 1 ||
                             current.generation != previous.generation ||
                             current.map != previous.map || current.events != previous.events ||
                             current.player_state != previous.player_state;
  const bool same_setting = valid && previous.eligible && current.level == previous.level &&
                            current.owner == previous.owner;
  const Point2 delta = {current.offset[0] - previous.offset[0],
                        current.offset[1] - previous.offset[1]};
  const bool still = is_zero(delta);

  bool gliding = false;
  if (discontinuity) {
    glide.active = false;
    glide.half_speed = false;
  } else {
    gliding = cell_tick(delta, still);
  }

  bool smooth = gliding;
  if (!gliding) {
    const bool big =
        std::max(std::abs(delta[0]), std::abs(delta[1])) > current.scale + kNear || discontinuity;
    const auto equals = [&delta](Point2 step) {
      return close(delta[0], step[0]) && close(delta[1], step[1]);
    };
    // Without a native step to compare with, the size of the movement alone decides. With one, the
    // movement must equal the current step, or the previous step once the current one is 0.
    if (still || !current.native) {
      smooth = !big;
    } else if (!is_zero(current.step)) {
      smooth = equals(current.step) && !big;
    } else {
      smooth = previous.native && equals(previous.step) && !big;
    }
  }
  snap = smooth ? !(current.eligible && (same_setting || glide.active)) : true;
  // A turn back against the last movement is shown as a jump.
  if (!gliding && valid && !is_zero(last_delta) &&
      delta[0] * last_delta[0] + delta[1] * last_delta[1] <= 0.0f) {
    // Also reached when the product is 0, as in a right-angle turn or the first frame after a
    // stop, unless a glide carries the camera.
    snap = true;
  }
  last_delta = delta;
  valid = true;
}

// Measures t along both legs together, so the speed stays even through the corner: with legs of 1
// and 3, t = 0.5 is 1 past the corner.
Point2 MotionHistory::glide_at(float t) const {
  const float first = length(glide.previous, glide.leg);
  const float distance = t * (first + length(glide.leg, glide.current));
  if (distance <= first) return toward(glide.previous, glide.leg, distance);
  return toward(glide.leg, glide.current, distance - first);
}

MotionHistory::Sample MotionHistory::sample(double fraction, bool interpolate) const {
  Sample result;
  result.offset = current.offset;
  result.sprites = current.sprites;
  result.previous_frame = previous.frame;
  result.current_frame = current.frame;
  if (!interpolate || snap) return result;

  const float t = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
  result.t = t;
  result.snap = false;
  result.offset = glide.active ? glide_at(t) : lerp(previous.offset, current.offset, t);
  const Point2 shift = {result.offset[0] - current.offset[0], result.offset[1] - current.offset[1]};
  for (auto& [id, position] : result.sprites) {
    if (glide.active && party(id)) {
      // The party stands at the centre of the camera, so it rides the glide.
      position = {position[0] + shift[0], position[1] + shift[1]};
      continue;
    }
    const auto before = previous.sprites.find(id);
    // A sprite absent from the previous state has nothing to move from and stays at its current
    // position.
    if (before == previous.sprites.end()) continue;
    float limit = kOtherSpriteSpeed;
    if (const auto known = current.speeds.find(id); known != current.speeds.end()) {
      limit = known->second;
    } else if (party(id)) {
      limit = current.scale;
    }
    const Point2 from = before->second;
    // A larger move on either axis is taken as a jump, and the sprite stays at its new position.
    if (std::abs(position[0] - from[0]) <= limit + kNear &&
        std::abs(position[1] - from[1]) <= limit + kNear) {
      position = lerp(from, position, t);
    }
  }
  return result;
}

}  // namespace tamrok::app
