/*
 * Compares each presented frame with the one before to find long gaps, and runs two latches that
 * time a black picture and a held handoff in game frames. Stalls use host time, while the latches
 * use the machine's counter, so a game that stands still does not age them.
 */
#include "app/diagnostics/debug_watch.h"

#include <string>

namespace tamrok::app {

DebugWatch::DebugWatch(Report report) : report_(std::move(report)) {}

bool DebugWatch::is_black(const std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Ignores the top byte and the low four bits of each channel: 0x0F0F0F is black, 0x100000 is
    // not.
    if ((pixels[i] & 0xF0F0F0u) != 0) return false;
  }
  return true;
}

bool DebugWatch::Latch::update(bool holds, std::uint64_t game_frame, std::uint64_t limit) {
  if (!holds) {
    since = 0;
    reported = false;
    return false;
  }
  // Stored plus one so that 0 can mean "not holding" even when the condition starts at game frame
  // 0.
  if (since == 0) since = game_frame + 1;
  const std::uint64_t first = since - 1;
  // With limit 1,124 and a start at frame 100, frame 1,224 is still quiet and 1,225 reports. The
  // middle test keeps the unsigned subtraction from wrapping if the counter has gone back.
  if (reported || game_frame <= first || game_frame - first <= limit) return false;
  reported = true;
  return true;
}

void DebugWatch::say(debug_log::Severity severity, std::string_view source, std::string_view text) {
  if (report_) {
    report_(severity, source, text);
  } else if (debug_log::active()) {
    debug_log::report(severity, source, text);
  }
}

void DebugWatch::frame(const Frame& frame) {
  // A gap that spans a hidden or minimized window is the system's doing, not a stall.
  if (last_time_ != 0 && frame.visible && last_visible_ && frame.time >= last_time_ &&
      frame.time - last_time_ >= kStallNs) {
    const std::uint64_t ms = (frame.time - last_time_) / 1'000'000;
    say(debug_log::Severity::Warning, "stall", "a frame took " + std::to_string(ms) + " ms");
  }
  last_time_ = frame.time;
  last_visible_ = frame.visible;

  if (black_.update(frame.black, frame.game_frame, kBlackFrames)) {
    say(debug_log::Severity::Error, "picture", "the picture has been black for 15 seconds");
  }
  if (handoff_.update(frame.handoff_hold, frame.game_frame, kHandoffFrames)) {
    say(debug_log::Severity::Error, "picture",
        "a screen handoff has held the old picture for 5 seconds");
  }
}

}  // namespace tamrok::app
