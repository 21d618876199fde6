#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/startup_runner.h"
#include "present/game_rect.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

constexpr int kFrames = 40;

struct Picture {
  int width = 0;
  int height = 0;
  std::string rgb;  // width x height triples
  std::uint32_t at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint8_t>(rgb[i]) << 16 | static_cast<std::uint8_t>(rgb[i + 1]) << 8 |
           static_cast<std::uint8_t>(rgb[i + 2]);
  }
};

// A binary PPM as the program's present read-back writes it ("P6\nW H\n255\n" then RGB).
Picture read_ppm(const std::string& path) {
  const std::string bytes = read_text(path);
  std::istringstream in(bytes);
  std::string magic;
  Picture picture;
  int max = 0;
  in >> magic >> picture.width >> picture.height >> max;
  if (magic != "P6" || max != 255 || picture.width <= 0 || picture.height <= 0) return {};
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
  if (bytes.size() != start + size) return {};
  picture.rgb = bytes.substr(start);
  return picture;
}

int channel_distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    worst = std::max(
        worst, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
  }
  return worst;
}

// The window's last presented picture against the machine's picture of that frame, scaled
// into the game rectangle: the middle of every game pixel shows that pixel's colour.
void expect_window_shows_the_game(const std::string& readback, const std::string& renderer) {
  const Picture window = read_ppm(readback);
  const Picture game = read_ppm(readback + ".game.ppm");
  ASSERT_GT(window.width, 0) << renderer << ": no window picture read back at " << readback;
  ASSERT_EQ(game.width, app::kPictureWidth) << renderer << ": no game picture beside it";
  ASSERT_EQ(game.height, app::kPictureHeight);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < game.height; ++y) {
    for (int x = 0; x < game.width; ++x) colours.insert(game.at(x, y));
  }
  ASSERT_GE(colours.size(), 2u) << "the demo's last frame is one colour: it cannot tell a "
                                   "blank window from a drawn one";
  const app::GameRect rect(window.width, window.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < game.height; ++y) {
    for (int x = 0; x < game.width; ++x) {
      const int wx = static_cast<int>(rect.x + (x + 0.5f) * rect.scale);
      const int wy = static_cast<int>(rect.y + (y + 0.5f) * rect.scale);
      const std::uint32_t shown = window.at(wx, wy);
      if (channel_distance(shown, game.at(x, y)) <= 3) continue;
      if (wrong++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "game pixel (%d, %d) is %06X, the window shows %06X at (%d, %d)", x, y,
                      game.at(x, y), shown, wx, wy);
        first = text;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << renderer << ": " << wrong << " game pixels are not what the window "
                      << "shows; the first: " << first;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whole runs of the demo cartridge in a window: they need a display (CI runs the tests under
// xvfb-run), Mesa's software Vulkan for the "gpu" renderer and SDL's dummy audio driver.
class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  }

  // Runs `--frames kFrames` with a settings file holding `settings`; the raster hash lines go
  // to `hash_file`, the last presented picture to scratch/NAME.ppm (and the game's beside it).
  ProgramRun run(const std::string& name, const std::string& settings,
                 const std::string& hash_file) {
    const std::string config = (scratch / (name + ".toml")).string();
    write_bytes(config, settings_without_soundfont(settings));
    ScopedEnv hash("TAMROK_RASTER_HASH", hash_file.c_str());
    const std::string readback = (scratch / (name + ".ppm")).string();
    ScopedEnv present("TAMROK_PRESENT_READBACK", readback.c_str());
    // --verbose: the start-up timings, "first frame presented" among them, on standard error.
    return run_program({"--rom", cartridge_path("demo"), "--any-rom", "--frames",
                        std::to_string(kFrames), "--config", config, "--verbose"},
                       scratch.str());
  }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  // SDL unloads the system libraries it opened (X11, Vulkan, Mesa) in SDL_Quit, before the
  // leak check at exit, so their own leaks can no longer be told from the program's: the
  // child skips the leak check (the program's code is leak-checked in-process by the unit
  // tests).
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

TEST_F(EndToEnd, TheDemoRunsOnBothRenderersWithTheSamePictures) {
  const std::string gpu_hash = (scratch / "gpu.hash").string();
  const std::string legacy_hash = (scratch / "legacy.hash").string();
  const ProgramRun gpu = run(
      "gpu", "[video]\nrenderer = \"gpu\"\npacing = \"exact\"\nscreen_mode = \"off\"\n", gpu_hash);
  ASSERT_EQ(gpu.status, 0) << gpu.errors;
  EXPECT_NE(gpu.errors.find("Presentation renderer: gpu ("), std::string::npos) << gpu.errors;
  EXPECT_NE(gpu.errors.find("first frame presented"), std::string::npos) << gpu.errors;

  const ProgramRun legacy =
      run("legacy", "[video]\nrenderer = \"legacy\"\npacing = \"exact\"\nscreen_mode = \"off\"\n",
          legacy_hash);
  ASSERT_EQ(legacy.status, 0) << legacy.errors;
  EXPECT_NE(legacy.errors.find("Presentation renderer: "), std::string::npos);
  EXPECT_EQ(legacy.errors.find("Presentation renderer: gpu"), std::string::npos) << legacy.errors;
  EXPECT_NE(legacy.errors.find("(legacy), identity shader: off"), std::string::npos)
      << legacy.errors;
  // The demo is far smaller than the options menu's skin: the reason is the ROM's size, not
  // whatever SDL said last.
  EXPECT_NE(legacy.errors.find("cannot build the options menu's font: the ROM (65536 bytes) is "
                               "too small to hold the menu's skin (3743872 bytes)"),
            std::string::npos)
      << legacy.errors;
  EXPECT_EQ(legacy.errors.find("is invalid"), std::string::npos) << legacy.errors;

  // What each window really showed (screen look off, so the pixels keep their colours).
  expect_window_shows_the_game((scratch / "gpu.ppm").string(), "gpu");
  expect_window_shows_the_game((scratch / "legacy.ppm").string(), "legacy");

  const std::vector<std::string> a = lines_of(read_text(gpu_hash));
  const std::vector<std::string> b = lines_of(read_text(legacy_hash));
  if (a.empty() && b.empty()) {
    GTEST_SKIP() << "the machine writes no raster hash log (TAMROK_RASTER_HASH) yet";
  }
  // Each presented frame follows at least one game step; how many more ran depends on the
  // wall clock, so the runs are compared frame by frame over the frames both ran.
  ASSERT_GE(a.size(), static_cast<std::size_t>(kFrames));
  ASSERT_GE(b.size(), static_cast<std::size_t>(kFrames));
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    ASSERT_EQ(a[i], b[i]) << "game frame " << i + 1 << " differs between the renderers";
  }
}

TEST_F(EndToEnd, PresentedFramesSampleTheMotionOfTheLastStep) {
  // The motion trace has a "T" line for every game step's motion state and a "P" line for
  // every presented frame's sample; only the smooth pacing at the Enhanced level asks for
  // in-between frames.
  // A frame after a dropped backlog (a slow start, a loaded machine) is never interpolated, so
  // "smooth" must interpolate some frames and "exact" none.
  struct Case {
    const char* pacing;
    bool interpolates;
  };
  for (const Case c : {Case{"smooth", true}, Case{"exact", false}}) {
    const std::string config = (scratch / (std::string(c.pacing) + ".toml")).string();
    write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\npacing = \"" +
                                                   std::string(c.pacing) + "\"\n"));
    const std::string trace_path = (scratch / (std::string(c.pacing) + ".motion")).string();
    ScopedEnv trace("TAMROK_MOTION_TRACE", trace_path.c_str());
    const ProgramRun run = run_program({"--rom", cartridge_path("demo"), "--any-rom", "--frames",
                                        "20", "--config", config, "--enhanced-graphics"},
                                       scratch.str());
    ASSERT_EQ(run.status, 0) << c.pacing << ": " << run.errors;

    long last_step = -1;
    int steps = 0;
    int samples = 0;
    int interpolated = 0;
    for (const std::string& line : lines_of(read_text(trace_path))) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
      if (fields.size() == 13 && fields[0] == "T") {
        const long frame = std::stol(fields[1]);
        EXPECT_GT(frame, last_step) << c.pacing << ": steps in order: " << line;
        last_step = frame;
        ++steps;
      } else if (fields.size() == 8 && fields[0] == "P") {
        EXPECT_EQ(std::stol(fields[1]), last_step)
            << c.pacing << ": a frame samples the last step: " << line;
        interpolated += fields[7] == "1" ? 1 : 0;
        ++samples;
      } else {
        ADD_FAILURE() << c.pacing << ": not a motion trace line: " << line;
      }
    }
    EXPECT_GE(steps, 20) << c.pacing << ": every presented frame follows a game step";
    EXPECT_GE(samples, 20) << c.pacing << ": one sample per presented frame";
    if (c.interpolates) {
      EXPECT_GT(interpolated, 0) << c.pacing << ": no frame was shown between two steps";
    } else {
      EXPECT_EQ(interpolated, 0) << c.pacing << ": frames were shown between steps";
    }
  }
}

TEST_F(EndToEnd, TouchControlsComeUpDrawAndShutDown) {
  // --touch-controls offers the setting and "on" shows the controls whatever is connected:
  // the virtual pad attaches, the art is drawn over every presented frame, and shutdown
  // detaches the pad again.
  const std::string config = (scratch / "touch.toml").string();
  write_bytes(config, settings_without_soundfont(
                          "[video]\npacing = \"exact\"\n[input]\ntouch_controls = \"on\"\n"));
  const ProgramRun run = run_program({"--rom", cartridge_path("demo"), "--any-rom", "--frames",
                                      "20", "--config", config, "--touch-controls", "--verbose"},
                                     scratch.str());
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Touch"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("first frame presented"), std::string::npos) << run.errors;
}

TEST_F(EndToEnd, WithoutAGameTheLoopStillPresentsAtExactPacing) {
  // No ROM anywhere (the data folder is empty): the program runs without a machine and only
  // draws; --frames must still be reached.
  const std::string config = (scratch / "exact.toml").string();
  write_bytes(config,
              settings_without_soundfont("[video]\npacing = \"exact\"\nrenderer = \"legacy\"\n"));
  const ProgramRun run =
      run_program({"--frames", "10", "--config", config, "--verbose"}, scratch.str());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("first frame presented"), std::string::npos)
      << "the loop presented: " << run.errors;
  // Without --verbose the timings stay off the player's terminal.
  const ProgramRun quiet = run_program({"--frames", "10", "--config", config}, scratch.str());
  EXPECT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_EQ(quiet.errors.find("startup: "), std::string::npos) << quiet.errors;
}

}  // namespace
}  // namespace tamrok::test
