#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/diagnostics/frame_audit_log.h"
#include "app/diagnostics/frame_timing_log.h"
#include "app/diagnostics/live_picture_check.h"
#include "app/shell/startup_runner.h"
#include "core/png.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
  return out;
}

// Whole runs of the demo cartridge with the diagnostic logs on (they need a display: CI runs
// the tests under xvfb-run).
class DiagnosticsRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
    write_bytes(config,
                settings_without_soundfont("[video]\nrenderer = \"legacy\"\npacing = \"exact\"\n"));
  }

  ProgramRun run(std::vector<std::string> args) {
    const std::string rom = cartridge_path("demo");
    args.insert(args.begin(), {"--rom", rom, "--any-rom", "--config", config});
    // The logs are the question, not the extraction of the game's resources.
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  }

  TempHome home;
  TempDir scratch;
  const std::string config = (scratch / "settings.toml").string();
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  ScopedEnv frame_log{"TAMROK_FRAME_LOG", nullptr};
  ScopedEnv scene_audit{"TAMROK_SCENE_AUDIT", nullptr};
  // As in the end-to-end runs: SDL unloads the system libraries before the leak check.
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

// The live picture check runs on its simulated display clock, so two runs show the same
// pictures at the same game frames: every row but its timings repeats.
TEST_F(DiagnosticsRun, LivePictureCheckRepeatsExactly) {
  std::vector<std::vector<std::string>> runs;
  for (const char* name : {"first.csv", "second.csv"}) {
    const std::string path = (scratch / name).string();
    const ProgramRun r = run({"--frames", "12", "--live-picture-log", path, "--shot-display-hz",
                              "50", "--live-warmup", "3"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("scene descriptions: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("live snapshot bulk retains: "), std::string::npos) << r.errors;
    runs.push_back(lines_of(read_text(path)));
  }
  const std::vector<std::string>& a = runs[0];
  ASSERT_EQ(a.size(), 13u) << "the header and one row per presented frame";
  EXPECT_EQ(a[0] + "\n", app::kLivePictureHeader);
  ASSERT_EQ(runs[1].size(), a.size());
  std::uint64_t previous_frame = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::vector<std::string> x = cells(a[i]);
    const std::vector<std::string> y = cells(runs[1][i]);
    ASSERT_EQ(x.size(), 12u) << a[i];
    ASSERT_EQ(y.size(), 12u) << runs[1][i];
    EXPECT_EQ(x[0], std::to_string(i - 1)) << "the view counts the presented frames";
    for (const std::size_t column : {1u, 2u, 3u, 4u, 11u}) {
      EXPECT_EQ(x[column], y[column]) << "row " << i << " column " << column;
    }
    EXPECT_EQ(x[11].size(), 16u) << a[i];
    // 50 Hz against 75.47 game steps a second: each presented frame follows one or two steps.
    const std::uint64_t frame = std::stoull(x[1]);
    EXPECT_GE(frame, previous_frame + 1) << a[i];
    EXPECT_LE(frame, previous_frame + (i == 1 ? 5 : 2)) << a[i];
    previous_frame = frame;
  }
  EXPECT_GE(std::stoull(cells(a[1])[1]), 4u) << "three warm-up steps ran before the first picture";
}

// The main loop switches the Game Boy art on once a mod's gb/ files are loaded: at the GB level
// the live check's pictures are then the second picture (the demo's sprites in greys), not the
// handheld's own, at the same game frames as a run without the mod.
TEST_F(DiagnosticsRun, AModsGameBoyArtChangesEveryPictureOfTheGbLevel) {
  write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\npacing = "
                                                 "\"exact\"\ngraphics = \"gb\"\n"));
  const std::filesystem::path mod = scratch / "art";
  std::filesystem::create_directories(mod / "gb");
  const IndexedImage title{224, 144, std::vector<std::uint8_t>(std::size_t{224} * 144, 0)};
  const std::vector<std::uint8_t> png =
      encode_indexed_png(title, {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000});
  write_bytes((mod / "gb" / "title.png").string(), std::string(png.begin(), png.end()));
  std::vector<std::vector<std::string>> runs;
  for (const bool art : {false, true}) {
    const std::string path = (scratch / (art ? "art.csv" : "plain.csv")).string();
    std::vector<std::string> args = {"--frames",          "6",  "--live-picture-log", path,
                                     "--shot-display-hz", "50", "--live-warmup",      "3"};
    if (art) args.insert(args.end(), {"--mod", mod.string()});
    const ProgramRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.errors;
    runs.push_back(lines_of(read_text(path)));
  }
  ASSERT_EQ(runs[0].size(), 7u) << "the header and one row per presented frame";
  ASSERT_EQ(runs[1].size(), runs[0].size());
  for (std::size_t i = 1; i < runs[0].size(); ++i) {
    const std::vector<std::string> plain = cells(runs[0][i]);
    const std::vector<std::string> art = cells(runs[1][i]);
    ASSERT_EQ(plain.size(), 12u) << runs[0][i];
    ASSERT_EQ(art.size(), 12u) << runs[1][i];
    EXPECT_EQ(plain[1], art[1]) << "row " << i << ": the same game frame";
    EXPECT_NE(plain[11], art[11]) << "row " << i << ": the GB level shows the handheld's picture";
  }
}

TEST_F(DiagnosticsRun, TimingAndAuditLogsGetARowPerFrameAndStep) {
  const std::string timing = (scratch / "timing.csv").string();
  const std::string audit = (scratch / "audit.csv").string();
  ScopedEnv audit_env{"TAMROK_SCENE_AUDIT", audit.c_str()};
  const ProgramRun r = run({"--frames", "10", "--frame-timing-log", timing});
  ASSERT_EQ(r.status, 0) << r.errors;

  const std::vector<std::string> rows = lines_of(read_text(timing));
  ASSERT_EQ(rows.size(), 11u) << "the header and one row per presented frame";
  EXPECT_EQ(rows[0] + "\n", app::kFrameTimingHeader);
  std::uint64_t game_frames = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> row = cells(rows[i]);
    ASSERT_EQ(row.size(), 104u) << rows[i];
    EXPECT_EQ(row[90], std::to_string(i - 1)) << "present_id counts the samples";
    EXPECT_EQ(row[96], "-1") << "scanout_missed_refreshes";
    game_frames = std::stoull(row[29]);
  }
  EXPECT_GE(game_frames, 10u) << "every presented frame followed a game step";

  const std::vector<std::string> steps = lines_of(read_text(audit));
  ASSERT_GE(steps.size(), 11u) << "the header and one row per game step";
  EXPECT_EQ(steps[0] + "\n", app::kFrameAuditHeader);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const std::vector<std::string> row = cells(steps[i]);
    ASSERT_EQ(row.size(), 44u) << steps[i];
    EXPECT_EQ(row[0], "-1") << "rows of game steps carry no fixture view";
    EXPECT_EQ(row[1], std::to_string(i)) << "one row per step, after the step";
    EXPECT_EQ(row[36], "32256") << "the presented game picture";
  }
}

// --frame-picture-log writes the same rows with the presented picture's hash and read-back time;
// without it the picture columns stay 0.
TEST_F(DiagnosticsRun, ThePictureLogHashesEveryPresentedPicture) {
  const struct {
    const char* option;
    bool probe;
  } kCases[] = {{"--frame-picture-log", true}, {"--frame-timing-log", false}};
  for (const auto& c : kCases) {
    const std::string path = (scratch / (std::string(c.option + 2) + ".csv")).string();
    const ProgramRun r = run({"--frames", "6", c.option, path});
    ASSERT_EQ(r.status, 0) << c.option << ": " << r.errors;
    const std::vector<std::string> rows = lines_of(read_text(path));
    ASSERT_EQ(rows.size(), 7u) << c.option;
    const std::vector<std::string> header = cells(rows[0]);
    const auto at = [&header](const char* name) {
      return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                      header.begin());
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string> row = cells(rows[i]);
      ASSERT_EQ(row.size(), header.size()) << rows[i];
      EXPECT_EQ(row[at("pixel_probe")], c.probe ? "1" : "0") << c.option << " row " << i;
      EXPECT_EQ(row[at("picture_hash")] != "0", c.probe) << c.option << " row " << i;
      EXPECT_EQ(row[at("geometry_ground_x")], "nan") << c.option << " row " << i;
    }
  }
}

// At the WSC level with the ordinary renderer nothing draws a scene's content (ownership,
// shadows, lights): over the sample game's new-game movie into the town, whose field the scene
// audit shows step after step, no pixel pass runs.
TEST_F(DiagnosticsRun, TheSampleGamesFieldMakesNoContentThatNothingDraws) {
  write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\ngraphics = "
                                                 "\"wsc\"\n[gameplay]\nskip_intro = true\n"));
  const std::string audit = (scratch / "audit.csv").string();
  ScopedEnv audit_env{"TAMROK_SCENE_AUDIT", audit.c_str()};
  const std::string rom = cartridge_path("game_sample");
  const std::string movie =
      std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/new_game.movie";
  // 60 views of 15 steps: the new party arrives in the town at the 50th.
  const ProgramRun r = run_program_reusing_archives(
      {"--rom", rom, "--any-rom", "--config", config, "--inputs", movie, "--shot-overlay",
       (scratch / "run").string(), "--shot-run", "60", "--shot-display-hz", "5", "--shot-page",
       "none", "--shot-size", "224x144", "--shot-timing-only"},
      scratch.str(), home.path(), rom);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<std::string> steps = lines_of(read_text(audit));
  ASSERT_GT(steps.size(), 800u);
  const std::size_t fields = static_cast<std::size_t>(std::count_if(
      steps.begin() + 1, steps.end(), [](const auto& row) { return cells(row).at(4) == "1"; }));
  EXPECT_GT(fields, 100u) << "the town's field";
  EXPECT_NE(r.errors.find("scene descriptions: "), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("scene pixel passes: 0\n"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace tamrok::test
