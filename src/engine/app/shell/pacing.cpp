/*
 * Decides for each host frame which time it aims at, whether it presents, and how long it sleeps
 * otherwise. target() has to run first: it sets period_ and every_second_, which decide() reads to
 * hold a frame back. presented() then feeds the measured frame time to the fallback. When that
 * changes state, presented() clears the slot and deadline state, and the next target() call
 * switches the mode.
 */
#include "app/shell/pacing.h"

#include <algorithm>
#include <cmath>

namespace tamrok::app {
namespace {

// a - b, or 0 when b is later.
std::uint64_t until(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

}  // namespace

std::uint64_t LoSpecCadence::period_for(double hz) {
  if (!std::isfinite(hz) || hz <= 1) return 33'333'333;
  // The small subtraction keeps a rate just above a multiple of 60 from costing one more refresh.
  // 144 Hz gives n = 3 and 20,833,333 ns; 60 Hz gives 1, raised to 2, so 33,333,333 ns.
  const double every = std::max(std::ceil(hz / 60 - 0.000001), 2.0);
  return static_cast<std::uint64_t>(std::floor(every * 1e9 / hz));
}

bool LoSpecCadence::due(std::uint64_t now, double hz) {
  const std::uint64_t p = period_for(hz);
  std::uint64_t base = now;
  if (p != period) {
    period = p;
  } else {
    if (next > now) return false;
    // A cadence more than four periods behind restarts instead of presenting a burst.
    base = (next == 0 || next + 4 * period < now) ? now : next;
  }
  // Stays on the grid but lands strictly after now, skipping missed slots: base 100, period 10 and
  // now 125 give 130.
  next = base + period * ((now - base) / period + 1);
  return true;
}

void SmoothFallback::clear_ring() {
  ring.fill(0);
  count = slow = position = 0;
}

bool SmoothFallback::record(std::uint64_t frame_time, std::uint64_t period, std::uint64_t now) {
  if (period == 0) {
    const bool was_active = active;
    active = retried = false;
    back_off = kFirstBackOff;
    retry_at = 0;
    clear_ring();
    return was_active;
  }
  if (active) {
    if (retry_at > now) return false;
    active = false;
    retried = true;
    clear_ring();
    return true;
  }
  const std::uint8_t late = 2 * frame_time > 3 * period ? 1 : 0;  // longer than 1.5 periods
  if (count == kWindow) {
    // In a full ring, position holds the oldest flag, which must leave the sum before it is
    // overwritten.
    slow -= ring[static_cast<std::size_t>(position)];
  } else {
    ++count;
  }
  ring[static_cast<std::size_t>(position)] = late;
  slow += late;
  position = (position + 1) % kWindow;
  if (slow < kSlowLimit) {
    // Only a full window below the limit clears the mark of a retry; a relapse before that doubles
    // the wait, from 10 s to 20, 40 and 80 s.
    if (count == kWindow) retried = false;
    return false;
  }
  back_off = retried ? std::min(2 * back_off, kMaxBackOff) : kFirstBackOff;
  retry_at = now + back_off;
  active = true;
  retried = false;
  clear_ring();
  return true;
}

std::uint64_t Pacing::target(const PacingInputs& in, std::uint64_t now) {
  const bool locking = in.pacing == kPacingSmooth && in.enhanced && in.speed == 1 && !in.live_check;
  if (locking && in.display.vsync && in.display.has_mode && in.display.refresh_hz > 1) {
    period_ = static_cast<std::uint64_t>(std::floor(1e9 / in.display.refresh_hz));
    if (period_ != 0) {
      if (fallback_.active) {
        every_second_ = true;
        return now;
      }
      every_second_ = false;
      if (deadline_valid_) {
        const std::uint64_t d = deadline_ + period_;
        // The unsigned difference wraps when now is before d, and the cast makes it a negative
        // error. An error of 1,600 ns moves the target by 100 ns.
        const std::int64_t err = static_cast<std::int64_t>(now - d);
        const std::int64_t span = 4 * static_cast<std::int64_t>(period_);
        // A small error is corrected by a sixteenth so the target stays on the refresh grid; a
        // drift of more than four periods resynchronises.
        deadline_ = (err >= -span && err <= span) ? d + err / 16 : now;
      } else {
        deadline_ = now;
      }
      deadline_valid_ = true;
      return deadline_;
    }
  }
  period_ = 0;
  every_second_ = false;
  double_period_ = 0;
  next_slot_ = 0;
  fallback_.record(0, 0, now);
  // Locking that lacks only a usable display keeps its deadline for when the display returns.
  if (!locking) deadline_valid_ = false;
  return now;
}

PresentDecision Pacing::decide(const PacingInputs& in, bool rounds_ran, std::uint64_t now,
                               std::uint64_t game_clock) {
  const bool low_spec = in.pacing == kPacingLowSpec;
  if (!rounds_ran && !in.live_check && !low_spec && period_ == 0) {
    return {false, std::min(until(game_clock, now), kStepNs)};
  }
  if (every_second_) {
    const std::uint64_t p2 = 2 * period_;
    if (double_period_ != p2) {
      double_period_ = p2;
      next_slot_ = now;
    } else if (next_slot_ > now) {
      return {false, std::min(next_slot_ - now, until(game_clock, now))};
    } else if (next_slot_ == 0 || next_slot_ + 8 * period_ < now) {
      next_slot_ = now;
    }
    next_slot_ += p2 * ((now - next_slot_) / p2 + 1);
  }
  if (low_spec) {
    const double hz = in.live_check                               ? in.live_hz
                      : (in.display.vsync && in.display.has_mode) ? in.display.refresh_hz
                                                                  : 0;
    // due() moves the cadence on when it returns true, so it is asked last, when no other test can
    // still hold the frame back.
    if (!cadence_.due(now, hz)) {
      return {false, std::min(until(cadence_.next, now), until(game_clock, now))};
    }
  }
  return {true, 0};
}

bool Pacing::interpolates(const PacingInputs& in, std::uint64_t target,
                          std::uint64_t backlog_limit) const {
  return in.pacing != kPacingExact && in.enhanced && in.speed == 1 && target <= backlog_limit;
}

double Pacing::fraction(std::uint64_t target, std::uint64_t game_clock) {
  // Converting first avoids an unsigned wrap when the target lies more than a step before the game
  // clock. A target equal to game_clock gives 1, one 6,625,000 ns earlier gives 0.5; the result is
  // not clamped.
  return (static_cast<double>(target) + static_cast<double>(kStepNs) -
          static_cast<double>(game_clock)) /
         static_cast<double>(kStepNs);
}

std::optional<const char*> Pacing::presented(std::uint64_t frame_time, std::uint64_t now) {
  // Without a locked period record() must not run here, since a period of 0 would reset the
  // fallback.
  if (period_ == 0 || !fallback_.record(frame_time, period_, now)) return std::nullopt;
  double_period_ = 0;
  next_slot_ = 0;
  deadline_valid_ = false;
  return fallback_.active ? "falling behind, presenting every second refresh"
                          : "retrying every refresh";
}

}  // namespace tamrok::app
