#pragma once

// Motion between game steps. The game steps every 13.25 ms while the window may present at
// another rate; at the Enhanced level the world camera and the sprites glide between the
// positions of the last two steps. The game scrolls a field in whole 16-pixel cells at 1, 2 or
// 4 pixels a step, so the history decides after every step whether the last movement may be
// interpolated or must be shown as a jump, and runs a glide that spreads each cell scroll
// evenly over its steps. Runs on the main thread between game steps and host frames.

#include <array>
#include <cstdint>
#include <map>
#include <span>

namespace tamrok::app {

using Point2 = std::array<float, 2>;

// Sprite ids of the two party sprites (the addresses of their records in game RAM).
inline constexpr std::uint32_t kPartyLeaderSprite = 0xD520;
inline constexpr std::uint32_t kPartySecondSprite = 0xD524;

// One game step's movement facts, built by describe_frame and completed by native_field_motion.
struct MotionState {
  std::uint64_t frame = 0;       // handheld frame counter
  std::uint64_t generation = 0;  // session generation
  std::uint64_t events = 0;      // continuity-breaking hook events counted by the shell
  std::int32_t map = -1;
  std::int32_t level = 0;                 // graphics level
  std::int32_t owner = 0;                 // the host picture's last owner code
  std::int32_t player_state = 0;          // game RAM 0xD0D6, read by the game's scroll preparation
  bool eligible = false;                  // native motion may be used
  float scale = 0;                        // pixels per game movement unit: 1, 2 or 4
  bool native = false;                    // the game's movement state was read
  Point2 step{};                          // the game's per-step scroll, in pixels
  std::map<std::uint32_t, float> speeds;  // NPC sprite record address -> pixels per step
  Point2 offset{};                        // the world model's camera offset
  std::map<std::uint32_t, Point2> sprites;  // sprite record address -> position
};

// Game RAM the movement state lives in.
inline constexpr std::uint16_t kRamPlayerState = 0xD0D6;
inline constexpr std::uint16_t kRamScrollStepX = 0xD515;  // signed, movement units
inline constexpr std::uint16_t kRamScrollStepY = 0xD516;
inline constexpr std::uint16_t kRamScrollSpeed = 0xD517;  // 0, 1, 2: 1, 2, 4 px a unit
inline constexpr std::uint16_t kRamNpcRecords = 0xD5AE;   // 320 bytes of NPC records

// Fills the state's scale, native flag, step and (when eligible) the NPC speeds and half-pixel
// positions from the game's 64 KiB RAM. A shorter RAM leaves the state not native.
void native_field_motion(std::span<const std::uint8_t> ram, MotionState& state);

class MotionHistory {
 public:
  // A glide along one axis: its point moved from `previous` through `leg` to `current` in the
  // last step.
  struct Glide {
    bool active = false;
    bool half_speed = false;
    Point2 previous{};
    Point2 leg{};
    Point2 current{};
    float speed = 0;  // pixels per step

    struct Advance {
      float left = 0;       // distance not used up by the path
      Point2 point{};       // where the point ends
      float first_leg = 0;  // length of current -> first
    };
    // The point moved along current -> first -> second by `distance`.
    Advance advance(Point2 first, Point2 second, float distance) const;
  };

  struct Sample {
    Point2 offset{};
    std::map<std::uint32_t, Point2> sprites;
    std::uint64_t previous_frame = 0;
    std::uint64_t current_frame = 0;
    float t = 1;
    bool snap = true;
  };

  // Takes a finished game step's state.
  void complete(const MotionState& state);
  // The motion at `fraction` (0..1) of the way from the previous step to the current one.
  Sample sample(double fraction, bool interpolate) const;
  // The next step is not compared with the last: the clock jumped, the level changed or the
  // options menu opened or closed.
  void clear_continuity() { valid = false; }

  MotionState previous;
  MotionState current;
  Point2 last_delta{};
  bool valid = false;
  bool snap = true;  // the last movement must not be interpolated
  Glide glide;

 private:
  bool cell_tick(Point2 delta, bool still);
  void move_glide(Point2 first, Point2 second, float distance);
  Point2 glide_at(float t) const;
};

}  // namespace tamrok::app
