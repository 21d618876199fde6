#pragma once

// Display pacing: how host frames are paced against the display while the game advances in
// fixed 13.25 ms steps. "exact" presents only when a game step ran; "smooth" (at the Enhanced
// level, at normal speed, with vertical sync) locks the target time to the display's refresh
// grid and falls back to every second refresh when the machine cannot keep up; "lospec"
// presents at 30 to 60 frames per second derived from the refresh rate. Pure logic: times are
// nanoseconds handed in by the frame loop.

#include <array>
#include <cstdint>
#include <optional>

namespace tamrok::app {

inline constexpr std::uint64_t kStepNs = 13'250'000;      // one game step
inline constexpr std::uint64_t kBacklogNs = 106'000'000;  // a backlog above this is dropped
inline constexpr int kMaxRounds = 4;                      // catch-up rounds per host frame

// Values of `video.pacing`.
inline constexpr int kPacingExact = 0;
inline constexpr int kPacingSmooth = 1;
inline constexpr int kPacingLowSpec = 2;

// The low-spec cadence: every n-th refresh with n = ceil(hz / 60), at least 2.
struct LoSpecCadence {
  std::uint64_t next = 0;    // next due time; 0: none
  std::uint64_t period = 0;  // 0: none

  static std::uint64_t period_for(double hz);
  // Whether a low-spec frame is due now; advances `next` when it is.
  bool due(std::uint64_t now, double hz);
};

// Counts slow frames among the last 60 presented; 18 slow ones switch "smooth" to every second
// refresh for a back-off that starts at 10 s and doubles (up to 80 s) on a relapse right after a
// retry.
struct SmoothFallback {
  static constexpr int kWindow = 60;
  static constexpr int kSlowLimit = 18;
  static constexpr std::uint64_t kFirstBackOff = 10'000'000'000;
  static constexpr std::uint64_t kMaxBackOff = 80'000'000'000;

  std::array<std::uint8_t, kWindow> ring{};
  int count = 0;
  int slow = 0;
  int position = 0;
  bool active = false;
  bool retried = false;
  std::uint64_t back_off = kFirstBackOff;
  std::uint64_t retry_at = 0;

  // Records one presented frame that took `frame_time` at display period `period`; true on a
  // change of state. Period 0 resets and returns whether the fallback was active.
  bool record(std::uint64_t frame_time, std::uint64_t period, std::uint64_t now);

 private:
  void clear_ring();
};

// What the pacing needs to know of the display in this iteration.
struct DisplayState {
  bool vsync = false;     // the renderer's vertical sync is on
  bool has_mode = false;  // the window's display has a current mode
  double refresh_hz = 0;  // its refresh rate
};

// The pacing inputs of one host frame.
struct PacingInputs {
  int pacing = kPacingSmooth;  // `video.pacing`
  bool enhanced = false;       // the effective graphics level is Enhanced
  int speed = 1;
  bool live_check = false;  // the live picture check runs (its own display rate and clock)
  int live_hz = 0;          // --shot-display-hz under the live picture check
  DisplayState display;
};

// Whether to present, or how long to sleep instead.
struct PresentDecision {
  bool present = false;
  std::uint64_t sleep_ns = 0;  // when not presenting
};

class Pacing {
 public:
  // The target time of this iteration (after the speed is known); updates the display period,
  // the deadline and the every-second-refresh state.
  std::uint64_t target(const PacingInputs& in, std::uint64_t now);

  // After the catch-up rounds: whether this iteration presents, else how long it sleeps.
  // `game_clock` is the time of the next game step.
  PresentDecision decide(const PacingInputs& in, bool rounds_ran, std::uint64_t now,
                         std::uint64_t game_clock);

  // Whether the presented picture is interpolated between game steps, and by how much.
  // `backlog_limit` is the game clock before this iteration's backlog rule plus 106 ms.
  bool interpolates(const PacingInputs& in, std::uint64_t target,
                    std::uint64_t backlog_limit) const;
  static double fraction(std::uint64_t target, std::uint64_t game_clock);

  // After presenting, with the time since the previous present. Returns the SDL log text
  // ("Smooth: ...") when the fallback changed state.
  std::optional<const char*> presented(std::uint64_t frame_time, std::uint64_t now);

  // The backlog rule moved the game clock: the deadline is resynchronised on the next frame.
  void invalidate_deadline() { deadline_valid_ = false; }
  // The low-spec cadence is reset every iteration while the pacing is not "lospec".
  void reset_cadence() { cadence_ = {}; }

  std::uint64_t display_period() const { return period_; }
  bool every_second_refresh() const { return every_second_; }
  bool deadline_valid() const { return deadline_valid_; }
  std::uint64_t deadline() const { return deadline_; }
  const SmoothFallback& fallback() const { return fallback_; }
  const LoSpecCadence& cadence() const { return cadence_; }

 private:
  std::uint64_t period_ = 0;
  std::uint64_t deadline_ = 0;
  bool deadline_valid_ = false;
  bool every_second_ = false;
  std::uint64_t double_period_ = 0;
  std::uint64_t next_slot_ = 0;
  LoSpecCadence cadence_;
  SmoothFallback fallback_;
};

}  // namespace tamrok::app
