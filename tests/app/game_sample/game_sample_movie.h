#pragma once

// The whole program playing the sample game cartridge through an input movie, for the runs of
// tests/app/game_sample: the run itself (one process a level, the views' pictures and state
// dumps in a scratch folder) and the picture measures the runs' checks use.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fixtures/rgb_png_reader.h"
#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {

inline constexpr std::size_t kRam = 0x10000;
inline constexpr std::size_t kPictureBytes = std::size_t{224} * 144 * 3;

// A colour as the program draws the cartridge's 4-bit channels (times 17).
struct Rgb {
  std::uint8_t r, g, b;
};

// Pixels of `colour` in a picture of 224 x 144, within the rectangle (the whole picture unless
// given).
inline int count_colour(const std::string& rgb, Rgb colour, int x0 = 0, int y0 = 0, int x1 = 224,
                 int y1 = 144) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (at + 2 < rgb.size() && static_cast<std::uint8_t>(rgb[at]) == colour.r &&
          static_cast<std::uint8_t>(rgb[at + 1]) == colour.g &&
          static_cast<std::uint8_t>(rgb[at + 2]) == colour.b) {
        ++count;
      }
    }
  }
  return count;
}

// Pixels where two pictures of 224 x 144 differ, within the rectangle.
inline int differing(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (a.compare(at, 3, b, at, 3) != 0) ++count;
    }
  }
  return count;
}


class GameSampleMovie : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  }

  // Plays `movie` (a file of tests/app/game_sample) for `views` views at `graphics` on
  // `renderer`, the pictures of `captures` written; every view's dump goes to state_NNN.png.bin.
  // `more` are further arguments of the program (level steps, for one).
  ProgramRun play(const std::string& movie, int views, const std::vector<int>& captures,
                  const std::string& renderer, const std::string& graphics,
                  const std::vector<std::string>& more = {}) {
    const std::string config = (scratch / "settings.toml").string();
    write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"" + renderer +
                                                   "\"\ngraphics = \"" + graphics +
                                                   "\"\nscreen_mode = \"off\"\n[gameplay]\nskip_intro = true\n"));
    const std::string rom = cartridge_path("game_sample");
    const std::string inputs = std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/" + movie;
    std::vector<std::string> args = {
        "--rom", rom, "--any-rom", "--config", config, "--inputs", inputs,
        "--shot-overlay", shot_prefix(), "--shot-run", std::to_string(views),
        "--shot-display-hz", "5", "--shot-page", "none", "--shot-size", "224x144",
        "--shot-state", (scratch / "state").string(), "--shot-state-frames"};
    for (const int view : captures) args.insert(args.end(), {"--shot-capture", std::to_string(view)});
    args.insert(args.end(), more.begin(), more.end());
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  }
  std::string shot_prefix() const { return (scratch / "view").string(); }
  std::string dump(int view) const {
    char name[32];
    std::snprintf(name, sizeof name, "state_%03d.png.bin", view);
    return read_text((scratch / name).string());
  }
  std::string shot(int view) const {
    char name[32];
    std::snprintf(name, sizeof name, "view_%03d.png", view);
    int width = 0;
    int height = 0;
    std::string problem;
    const std::string rgb = shot_pixels((scratch / name).string(), &width, &height, &problem);
    EXPECT_TRUE(problem.empty() && width == 224 && height == 144)
        << name << ": " << problem << " " << width << "x" << height;
    return rgb;
  }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

}  // namespace tamrok::test
