#pragma once

// The sound dropouts of a session, told as a player can use them. A slow machine can drop the
// sound every few seconds for an hour: the terminal gets the first warning and, when the session
// ends, one line with the count of all; the log gets a warning at most every 10 seconds.

#include <cstddef>
#include <cstdint>

namespace tamrok::app {

class DropoutReport {
 public:
  // The machine's first frames, while the queue settles, are not counted.
  static constexpr std::uint64_t kSettleFrames = 150;
  static constexpr std::uint64_t kQuietNs = 10'000'000'000;

  // One look at the output's underrun count, at machine frame `frame`, with the queue's target
  // in milliseconds, at `now_ns` on the monotonic clock.
  void check(std::uint64_t frame, std::uint64_t underruns, std::size_t buffer_ms,
             std::uint64_t now_ns);
  // The closing terminal line, once, when dropouts after the first were only logged.
  void finish();

  // Dropouts since the queue settled.
  std::uint64_t counted() const { return latest_ - settled_; }

 private:
  std::uint64_t settled_ = 0;   // the underrun count when the queue had settled
  std::uint64_t baseline_ = 0;  // the count the last warning covered
  std::uint64_t latest_ = 0;
  std::uint64_t next_warning_ns_ = 0;
  std::uint64_t shown_ = 0;  // dropouts in the terminal's one warning
  bool finished_ = false;
};

}  // namespace tamrok::app
