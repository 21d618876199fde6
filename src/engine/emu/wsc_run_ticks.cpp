// `run_ticks`: the machine stepped a tick at a time under `run_frame`'s frame bookkeeping, for
// code that must stop inside a frame (the test rig, the translators' differential harness).

#include "emu/wsc.h"

namespace tamrok::emu {

bool Wsc::run_ticks(const std::function<bool()>& done, std::uint64_t budget) {
  for (std::uint64_t i = 0; i < budget; ++i) {
    if (held) return false;
    // Checked before a frame begins, so that keys the caller sets for it are latched.
    if (done()) return true;
    if (!frame_in_progress) {
      begin_frame();
      frame_in_progress = true;
    }
    if (!frame_complete) tick(true, true);
    if (frame_complete && !held) {
      frame_in_progress = false;
      ++frame_counter;
      log_frame_diagnostics();
    }
  }
  return !held && done();
}

}  // namespace tamrok::emu
