// Input movies through the built program: a session recorded from scripted keys replays to the
// same pictures every time, frame by frame (the raster-hash log), and a recording never
// overwrites the movie it replays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

constexpr int kFrames = 600;

// The demo's white ball goes right, then down with A raising channel 1, then Start swaps a
// colour, then left with B hiding screen 2, then the Y pad scrolls screen 2.
constexpr const char* kScript =
    "0\n"
    "30 right\n"
    "90 down,a\n"
    "200 start\n"
    "260 left,b\n"
    "400 up2\n"
    "470 right,down2\n"
    "520\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MovieRuns : public testing::Test {
 protected:
  // Runs the demo for `frames` host frames with `extra` options; the raster hash lines go to
  // `hash_file`.
  ProgramRun run(const std::vector<std::string>& extra, const std::string& hash_file,
                 int frames = kFrames) {
    const std::string config = (scratch / "settings.toml").string();
    // The smallest window: the pictures compared are the handheld's, not the window's.
    write_bytes(config,
                settings_without_soundfont(
                    "[video]\nrenderer = \"legacy\"\npacing = \"exact\"\nwindow_width = 448\n"
                    "window_height = 288\n"));
    ScopedEnv hash("TAMROK_RASTER_HASH", hash_file.c_str());
    const std::string rom = cartridge_path("demo");
    std::vector<std::string> args = {
        "--rom", rom, "--any-rom", "--frames", std::to_string(frames), "--config", config};
    args.insert(args.end(), extra.begin(), extra.end());
    // The movies are the question, not the extraction of the game's resources.
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  }
  std::string file(const std::string& name) const { return (scratch / name).string(); }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  // As for the other whole runs: SDL unloads the system libraries before the leak check.
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

TEST_F(MovieRuns, ARecordedSessionReplaysToIdenticalPicturesEveryTime) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";

  const std::string script = file("script.movie");
  const std::string recorded = file("recorded.movie");
  write_bytes(script, kScript);
  const ProgramRun first = run({"--inputs", script, "--record", recorded}, file("first.hash"));
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_NE(first.errors.find("tamrok: recorded movie saved to " + recorded), std::string::npos)
      << first.errors;

  // The recording names the cartridge and holds the script from its first change on.
  const std::vector<std::string> movie = lines_of(read_text(recorded));
  ASSERT_FALSE(movie.empty());
  EXPECT_EQ(movie[0].rfind("# tamrok-movie 1 rom=", 0), 0u) << movie[0];
  std::vector<std::string> script_lines = lines_of(kScript);
  script_lines.erase(script_lines.begin());  // "0": nothing held yet, nothing to record
  script_lines.back() += ' ';                // a release is written with its blank
  EXPECT_EQ(std::vector<std::string>(movie.begin() + 1, movie.end()), script_lines);

  const ProgramRun second = run({"--inputs", recorded}, file("second.hash"));
  const ProgramRun third = run({"--inputs", recorded}, file("third.hash"));
  ASSERT_EQ(second.status, 0) << second.errors;
  ASSERT_EQ(third.status, 0) << third.errors;
  EXPECT_EQ(second.errors.find("another cartridge"), std::string::npos) << second.errors;

  const std::vector<std::string> logs[] = {lines_of(read_text(file("first.hash"))),
                                           lines_of(read_text(file("second.hash"))),
                                           lines_of(read_text(file("third.hash")))};
  for (const std::vector<std::string>& log : logs) {
    ASSERT_GE(log.size(), static_cast<std::size_t>(kFrames)) << "every host frame ran a step";
  }
  // How many steps ran past kFrames depends on the wall clock; the frames all runs have must
  // agree line for line.
  for (int run = 1; run < 3; ++run) {
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_EQ(logs[run][i], logs[0][i]) << "replay " << run << " differs at game frame " << i + 1;
    }
  }
}

TEST_F(MovieRuns, TheReplayedButtonsReachTheGame) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  // Without buttons the pictures follow the script's up to frame 30 and part from them after.
  constexpr int kShort = 80;
  write_bytes(file("script.movie"), kScript);
  write_bytes(file("idle.movie"), "0\n");
  const ProgramRun scripted = run({"--inputs", file("script.movie")}, file("script.hash"), kShort);
  const ProgramRun idle = run({"--inputs", file("idle.movie")}, file("idle.hash"), kShort);
  ASSERT_EQ(scripted.status, 0) << scripted.errors;
  ASSERT_EQ(idle.status, 0) << idle.errors;
  const std::vector<std::string> moved = lines_of(read_text(file("script.hash")));
  const std::vector<std::string> still = lines_of(read_text(file("idle.hash")));
  ASSERT_GE(moved.size(), static_cast<std::size_t>(kShort));
  ASSERT_GE(still.size(), static_cast<std::size_t>(kShort));
  EXPECT_EQ(still[29], moved[29]) << "identical until the first button";
  bool parted = false;
  for (std::size_t i = 30; i < kShort; ++i) parted = parted || still[i] != moved[i];
  EXPECT_TRUE(parted) << "holding right from frame 30 changed no picture";
}

TEST_F(MovieRuns, RecordingOverTheReplayedMovieIsRefusedAndTheMovieKept) {
  const std::string movie = file("keep.movie");
  write_bytes(movie, "0 a\n40 b\n");
  std::filesystem::create_symlink(movie, file("alias.movie"));
  for (const std::string& record : {movie, file("alias.movie")}) {
    const ProgramRun refused = run({"--inputs", movie, "--record", record}, file("no.hash"));
    EXPECT_EQ(refused.status, 1) << record;
    const std::vector<std::string> lines = lines_of(refused.errors);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("tamrok: --record " + record, 0) == 0;
    })) << refused.errors;
    EXPECT_EQ(read_text(movie), "0 a\n40 b\n") << "via " << record;
  }
}

}  // namespace
}  // namespace tamrok::test
