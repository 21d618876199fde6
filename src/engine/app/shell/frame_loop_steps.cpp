/*
 * Turns elapsed time into game steps: the chosen speed sets the steps per round, and each round
 * moves the clock one fixed step, however many game steps it ran.
 */
#include "app/shell/frame_loop_steps.h"

namespace tamrok::app {

Speed game_speed(const SpeedInputs& in) {
  if (in.overlay_open) return {1, false};
  if (in.fast_forward_held) return {in.fast_forward + 2, true};
  if (in.battle) {
    static constexpr int kBattleSteps[] = {1, 2, 4};
    return {kBattleSteps[in.battle_speed < 0   ? 0
                         : in.battle_speed > 2 ? 2
                                               : in.battle_speed],
            false};
  }
  return {1, false};
}

bool GameClock::drop_backlog(std::uint64_t target) {
  // Taken before the clock can jump, so after a drop the limit still lies below the target.
  backlog_limit_ = clock_ + kBacklogNs;
  if (target <= backlog_limit_) return false;
  clock_ = target;
  return true;
}

int GameClock::run_rounds(std::uint64_t target, const Speed& speed, bool live_check, const Now& now,
                          const Step& step) {
  if (clock_ > target) return 0;
  for (int k = 1; k <= kMaxRounds; ++k) {
    // clock_ stays put during the loop, so round k is late a full step past its own end: round 1
    // after clock_ + 2 steps.
    const bool late = !live_check && now() > clock_ + static_cast<std::uint64_t>(k + 1) * kStepNs;
    const int steps = late && !speed.fast_forward ? 1 : speed.steps;
    for (int i = 0; i < steps; ++i) {
      const bool audio = !live_check && (speed.fast_forward || i == steps - 1);
      step(audio);
    }
    // Strictly past, so a target equal to clock_ still runs one round.
    if (clock_ + static_cast<std::uint64_t>(k) * kStepNs > target) {
      clock_ += static_cast<std::uint64_t>(k) * kStepNs;
      return k;
    }
  }
  // A target not yet passed stays as backlog for the next call.
  clock_ += kMaxRounds * kStepNs;
  return kMaxRounds;
}

}  // namespace tamrok::app
