#pragma once

// The stall watchdog: fed once per presented host frame, it reports to the session debug log
// a host frame that took two seconds or more while the window stayed visible, a game picture
// that has stayed black for 15 seconds of game frames, and a screen handoff that has held the
// old picture for 5 seconds. Each picture report is made once, until the condition clears.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/debug_log.h"

namespace tamrok::app {

class DebugWatch {
 public:
  static constexpr std::uint64_t kStallNs = 2'000'000'000;
  // Game frames past the first black (or held) frame after which the report is made: 1,125
  // frames is about 15 s at 75.47 Hz, 375 about 5 s.
  static constexpr std::uint64_t kBlackFrames = 1'124;
  static constexpr std::uint64_t kHandoffFrames = 374;

  struct Frame {
    std::uint64_t time = 0;        // ns
    std::uint64_t game_frame = 0;  // the machine's frame counter
    bool visible = true;           // the window is neither hidden, minimized nor occluded
    bool black = false;            // every pixel of the presented game picture is dark
    bool handoff_hold = false;     // a screen handoff holds the previous picture
  };

  using Report =
      std::function<void(debug_log::Severity, std::string_view source, std::string_view text)>;

  // Reports go to `report`; empty: to the session debug log, and only while one runs.
  explicit DebugWatch(Report report = {});

  void frame(const Frame& frame);

  // The game picture counts as black when every pixel's colour bits above the low four of each
  // channel are clear; an empty picture counts as black.
  static bool is_black(const std::uint32_t* pixels, std::size_t count);

 private:
  // One condition held over game frames: reported once when it has lasted past `limit`.
  struct Latch {
    std::uint64_t since = 0;  // game frame + 1 of the first frame it held; 0: not holding
    bool reported = false;
    bool update(bool holds, std::uint64_t game_frame, std::uint64_t limit);
  };

  void say(debug_log::Severity severity, std::string_view source, std::string_view text);

  Report report_;
  std::uint64_t last_time_ = 0;  // 0: no frame yet
  bool last_visible_ = false;
  Latch black_;
  Latch handoff_;
};

}  // namespace tamrok::app
