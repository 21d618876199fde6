#pragma once

// The fixed game step of the host frame loop: the game clock advances in whole 13.25 ms steps,
// a backlog over 106 ms is dropped instead of replayed, and at most four catch-up rounds run
// per host frame; a late round falls back to one step so that battle speed-up cannot starve
// the display. Pure logic over an injected clock and step function.

#include <cstdint>
#include <functional>

#include "app/shell/pacing.h"

namespace tamrok::app {

// Game steps per round (step 10 of the frame loop).
struct SpeedInputs {
  bool overlay_open = false;
  bool fast_forward_held = false;
  int fast_forward = 2;  // `gameplay.fast_forward`: 0, 1, 2 for 2x, 3x, 4x
  bool battle = false;   // a battle is running
  int battle_speed = 0;  // `gameplay.battle_speed`: 0, 1, 2 for 1x, 2x, 4x
};
struct Speed {
  int steps = 1;
  bool fast_forward = false;
};
Speed game_speed(const SpeedInputs& in);

class GameClock {
 public:
  using Now = std::function<std::uint64_t()>;
  using Step = std::function<void(bool audio)>;

  explicit GameClock(std::uint64_t start = 0) : clock_(start) {}

  // The backlog rule: a target more than 106 ms past the clock moves the clock to the target.
  // Returns true when it did (the iteration's clock reset). Remembers the clock + 106 ms from
  // before the rule for the interpolation test.
  bool drop_backlog(std::uint64_t target);
  std::uint64_t backlog_limit() const { return backlog_limit_; }

  // The catch-up rounds: runs `speed` steps per round (one when the round is late and not
  // fast-forwarding) until the clock passes `target`, at most four rounds. Under fast-forward
  // every step asks for audio, else the last step of each round; the live picture check never
  // does and is never late. Returns the rounds run (0 when the clock is already past target).
  int run_rounds(std::uint64_t target, const Speed& speed, bool live_check, const Now& now,
                 const Step& step);

  std::uint64_t clock() const { return clock_; }
  void set(std::uint64_t clock) { clock_ = clock; }

 private:
  std::uint64_t clock_ = 0;
  std::uint64_t backlog_limit_ = 0;
};

}  // namespace tamrok::app
