/*
 * Turns a running underrun count into a few messages. check compares each count with the one the
 * last warning covered, and finish sums up what the terminal has not yet been told. The baseline
 * moves only when a warning is made, so dropouts in the quiet time add to the next one.
 */
#include "app/audio/dropout_report.h"

#include <string>

#include "core/debug_log.h"

namespace tamrok::app {

void DropoutReport::check(std::uint64_t frame, std::uint64_t underruns, std::size_t buffer_ms,
                          std::uint64_t now_ns) {
  if (frame < kSettleFrames) {
    // Keeping all three equal while the queue settles makes counted() 0 at the end of it.
    settled_ = baseline_ = latest_ = underruns;
    return;
  }
  latest_ = underruns;
  // If a warning covered count 3 and the count reaches 5 four seconds later, nothing is said; a
  // check after the ten seconds reports 2.
  if (underruns <= baseline_ || now_ns < next_warning_ns_) return;  // later ones count then
  const std::uint64_t fresh = underruns - baseline_;
  const std::string text =
      std::to_string(fresh) + " sound dropout(s); buffer now " + std::to_string(buffer_ms) + " ms";
  if (shown_ == 0) {
    debug_log::report(debug_log::Severity::Warning, "audio", text);
    shown_ = fresh;
  } else {
    debug_log::log_only(debug_log::Severity::Warning, "audio", text);
  }
  next_warning_ns_ = now_ns + kQuietNs;
  baseline_ = underruns;
}

void DropoutReport::finish() {
  if (finished_) return;
  finished_ = true;
  const std::uint64_t total = counted();
  // Equal counts mean the first warning already told everything.
  if (total <= shown_) return;
  std::string line = std::to_string(total) + " sound dropouts in all this session";
  line += debug_log::active() ? " (the warnings are in the log)"
                              : " (" + std::string(debug_log::kNoLogNote) + ")";
  debug_log::notice(line);
}

}  // namespace tamrok::app
