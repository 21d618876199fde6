// The command line: any arguments parse without a fault and every start-up check answers with a
// status and its message. Whatever the values, the parsed fields stay in the ranges the program
// relies on, and a status other than 0 always comes with its line for standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/command_line.h"

namespace {

// Ends the process through abort, which the fuzzer reports as a crash on the current input. It
// does not return, so callers need no error path after it.
void fail(const char* why, const std::string& detail = {}) {
  std::fprintf(stderr, "%s %s\n", why, detail.c_str());
  std::abort();
}

// Both ends are inclusive. Taking 64-bit values lets fields of narrower types share one test
// without wrapping: a -1 held in an int stays below a low of 0.
bool in(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value >= low && value <= high;
}

// Holds a check to its contract in both directions: status 0 must come with an empty message, and
// 1 or 2 with a complete line, known prefix first and newline last. `which` only labels the
// failure.
void check_status(const tamrok::app::LaunchCheck& check, const char* which) {
  const std::string& text = check.message;
  if (check.status == 0) {
    if (!text.empty()) fail(which, "passed with a message: " + text);
    return;
  }
  if (check.status != 1 && check.status != 2) fail(which, "gave a status other than 0, 1, 2");
  const bool prefixed = text.starts_with("tamrok: ") || text.starts_with("--live-picture-log ");
  if (!prefixed || !text.ends_with("\n")) fail(which, "failed without its line: " + text);
}

void check_ranges(const tamrok::app::LaunchArgs& a) {
  if (!in(a.shot_display_hz, 0, 1000) || !in(a.shot_benchmark, 0, 1000) ||
      !in(a.shot_gb_weight, -1, 256) || !in(a.shot_run, 0, 10'000'000) ||
      !in(a.shot_start_level, 0, 2) || a.live_warmup < 0 || a.shot_effect_frame < -1 ||
      a.shot_width < 0 || a.shot_height < 0) {
    fail("a number outside its range");
  }
  for (const auto& hold : a.shot_holds) {
    if (!in(hold.address, 0, 0xFFFF) || !in(hold.value, 0, 0xFF)) fail("a hold outside RAM");
  }
  for (const auto& poke : a.shot_pokes) {
    if (poke.address > 0xFFFF || poke.value > 0xFF) fail("a poke outside RAM");
  }
  // Testing a range is enough only while the reset kinds are consecutive numbers between these two
  // constants.
  for (const auto& reset : a.render_resets) {
    if (!in(reset.kind, tamrok::app::kRenderTargetsReset, tamrok::app::kRenderDeviceLost)) {
      fail("a render reset of no known kind");
    }
  }
  if (a.audio_review) {
    const tamrok::app::AudioReviewOptions& review = *a.audio_review;
    if (!in(review.song, 0, 255) || !in(review.frames, 1, tamrok::app::kMaxReviewFrames) ||
        review.start > 2) {
      fail("an audio review option outside its range");
    }
    for (const auto& [frame, step] : review.steps) {
      if (frame < 0 || (step != 1 && step != -1)) fail("an audio review step that is no step");
    }
    // An empty output is accepted. Any other must be a bare file name, so "take.wav" passes while
    // "a/take.wav" and "take.txt" abort.
    if (!review.output.empty() &&
        (review.output.find('/') != std::string::npos || !review.output.ends_with(".wav"))) {
      fail("an audio review output outside its folder:", review.output);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input is the argument list, arguments separated by NUL bytes. Options that read a file
  // (--shot-options-file, --shot-map-batch) read whatever path the input names, through the
  // bounded reader.
  std::vector<std::string> words{"tamrok"};
  std::string word;
  // Each NUL ends a word, so the bytes "-h", NUL, NUL, "x" become the arguments "-h", "" and "x"
  // after the program name.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  // The last word has no NUL after it. Empty input therefore still gives one empty argument, and
  // argc is 2.
  words.push_back(std::move(word));
  std::vector<const char*> argv;
  // These pointers borrow the strings' own storage, so `words` must not change while argv is in
  // use.
  for (const std::string& w : words) argv.push_back(w.c_str());
  // The list ends in a null pointer as main's argv does; argc is taken from `words` and leaves it
  // out.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  using tamrok::app::AtOnce;
  const AtOnce at_once = tamrok::app::answered_at_once(argc, argv.data());
  // Only one direction is tested: an immediate answer needs its option somewhere among the words,
  // but an option that gets no immediate answer is not a failure here.
  if (at_once != AtOnce::none) {
    const std::string_view wanted = at_once == AtOnce::version ? "--version" : "--help";
    bool named = false;
    for (const std::string& w : words) named |= w == wanted || (wanted == "--help" && w == "-h");
    if (!named) fail("answered at once without being asked");
  }

  tamrok::app::LaunchArgs args = tamrok::app::parse_launch_args(argc, argv.data());
  check_ranges(args);
  check_status(tamrok::app::check_parse_errors(args), "check_parse_errors");
  check_status(tamrok::app::check_audit_only(args, true), "check_audit_only");
  check_status(tamrok::app::check_audit_only(args, false), "check_audit_only");
  check_status(tamrok::app::check_live_picture_log(args), "check_live_picture_log");
  check_status(tamrok::app::check_unavailable(args), "check_unavailable");
  const tamrok::app::LaunchCheck fixtures = tamrok::app::check_fixture_args(args);
  check_status(fixtures, "check_fixture_args");
  // The ranges are tested again after the start-up checks, so a value altered in `args` along the
  // way is held to the same limits.
  check_ranges(args);
  // This runs whatever status check_fixture_args gave, so even a refused command line may not
  // leave a preview with a map outside 1 to 210, a negative position or no output name.
  for (const auto& shot : args.map_shots) {
    if (!in(shot.map, 1, 210) || shot.x < 0 || shot.y < 0 || shot.output.empty()) {
      fail("a field preview outside the maps");
    }
  }
  return 0;
}
