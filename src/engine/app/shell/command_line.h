#pragma once

#include <string>
#include <string_view>

#include "app/shell/launch_args.h"

namespace tamrok::app {

// Render event kinds of --shot-render-reset: SDL's render event type numbers.
inline constexpr int kRenderTargetsReset = 0x2000;
inline constexpr int kRenderDeviceReset = 0x2001;
inline constexpr int kRenderDeviceLost = 0x2002;

// The longest audio review capture whose WAV file keeps its 32-bit size fields: a game frame is
// 318 stereo 16-bit samples (1,272 bytes), the capture runs 8 frames long before trimming, and
// (frames + 8) x 1,272 + 36 must stay below 2^32.
inline constexpr int kMaxReviewFrames = 3'376'538;

// Turns the process's arguments into a LaunchArgs. Reads TAMROK_ROM; never prints and never
// fails: problems land in `usage_error` (a word that is no option, a missing value, a value that
// does not parse), `error`, `render_reset_error` or `value_error`, and parsing stops there.
LaunchArgs parse_launch_args(int argc, const char* const* argv);

// "usage: tamrok [--rom FILE] [options]" with a pointer to --help, line break included: what a
// refused command line prints after its reason.
std::string usage_line();

// "--version" and "--help" (or "-h") answer before anything starts. Either counts only where an
// option may stand: given as the value of another option, it is that option's value.
enum class AtOnce { none, help, version };
AtOnce answered_at_once(int argc, const char* const* argv);
// Every option, one line each, in the order of the table (the audio review sub-options after
// --audio-review); those whose feature is not built yet are marked.
std::string help_text();

// Stores one --audio-review-* sub-option. Returns "" when it was understood, else the message.
std::string audio_review_option(AudioReviewOptions& options, std::string_view option,
                                std::string_view value);

// Runs that start without a person at the controls; they start no session debug log unless the
// environment asks for one.
bool automated_run(const LaunchArgs& args);
// Runs that never show the ROM selection screen, even without a ROM.
bool skips_rom_screen(const LaunchArgs& args);

// The outcome of one start-up check: status 0 to go on, else the exit status, with the exact
// text (line break included) that goes to standard error.
struct LaunchCheck {
  int status = 0;
  std::string message;
  explicit operator bool() const { return status != 0; }
};

// The checks the entry point runs right after parsing, in this order (the first failure ends
// start-up):
//   check_parse_errors          usage, render-reset and value errors (2, with the usage line),
//                               option (1), review without DIR (1)
//   check_audit_only            --shot-audit-only misuse (1), once the scene audit log is opened
//   (the frame timing log is opened here; failing that is "cannot open frame timing log", 1)
//   check_shot_args             fixture combinations, then fills `map_shots`
//   check_live_picture_log      --live-picture-log misuse (2)
//   check_unavailable           an option whose feature is not built yet (1)
LaunchCheck check_parse_errors(const LaunchArgs& args);
LaunchCheck check_audit_only(const LaunchArgs& args, bool scene_audit_open);
LaunchCheck check_fixture_args(LaunchArgs& args);
LaunchCheck check_live_picture_log(const LaunchArgs& args);
// "tamrok: --NAME is not available yet": the first such option of the command line.
LaunchCheck check_unavailable(const LaunchArgs& args);

// check_fixture_args that prints its message to standard error; returns 0 or 1.
int check_shot_args(LaunchArgs& args);

}  // namespace tamrok::app
