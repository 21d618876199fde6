// The sample game cartridge's songs through the program's audio review, at each music level:
// the handheld's own music, the enhanced music from a soundfont (the tests' sine soundfont) and
// the Game Boy music from the cartridge's Game Boy program. Each capture is one short process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/music/sf2_writer.h"
#include "app/shell/capture_levels.h"
#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

constexpr int kTitleSong = 0x97;

class GameSampleMusic : public testing::Test {
 protected:
  void SetUp() override {
    // The programs the enhanced arrangement of the title voices.
    ASSERT_TRUE(
        write_sine_soundfont((scratch / "sine.sf2").string(), {32, 42, 46, 48, 71, 73, 79}));
    write_bytes((scratch / "settings.toml").string(),
                "[audio]\nsoundfont = \"" + (scratch / "sine.sf2").string() + "\"\n");
  }
  // `frames` of `song` from the music level `start` (gb, wsc or enhanced), with the level
  // stepped up or down at the frames of `steps` ("FRAME:+1").
  std::string capture(int song, const std::string& start, int frames,
                      const std::vector<std::string>& steps = {}) {
    const std::string name =
        "song" + std::to_string(song) + "-" + start + std::to_string(steps.size()) + ".wav";
    const std::string rom = cartridge_path("game_sample");
    std::vector<std::string> args = {
        "--rom", rom, "--any-rom", "--config", (scratch / "settings.toml").string(),
        "--audio-review", (scratch / "review").string(),
        "--audio-review-song", std::to_string(song),
        "--audio-review-frames", std::to_string(frames), "--audio-review-start", start,
        "--audio-review-output", name};
    for (const std::string& step : steps) args.insert(args.end(), {"--audio-review-step", step});
    const ProgramRun run = run_program_reusing_archives(args, scratch.str(), home.path(), rom);
    EXPECT_EQ(run.status, 0) << run.errors;
    return read_text((scratch / "review" / name).string());
  }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv video{"SDL_VIDEO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

// The title's theme sounds at each level, and no level stands in for another: the handheld's
// flute and bass, the soundfont's arrangement of the same voices and the Game Boy's pulses.
// Switched from the handheld's music to the enhanced music while it plays, the title fades from
// one to the other over half a second (38 frames): each source's part of the mix moves steadily,
// not at once. (The other songs play through the same paths; the content's own tests play them
// on the handheld's driver and on the Game Boy program.)
TEST_F(GameSampleMusic, TheTitleSoundsAtEveryLevelAndCrossFadesWhenTheLevelChanges) {
  constexpr int kFrames = 80;
  constexpr int kStep = 20;
  const char* const kLevels[] = {"gb", "wsc", "enhanced"};
  std::vector<std::string> title;
  for (const char* level : kLevels) title.push_back(capture(kTitleSong, level, kFrames));
  for (int a = 0; a < 3; ++a) {
    EXPECT_GT(rms(wav_left(title[a], 10, kFrames)), 500.0)
        << "the title is silent at the " << kLevels[a] << " level";
    for (int b = a + 1; b < 3; ++b) {
      const std::vector<double> x = wav_left(title[a], 10, kFrames);
      const std::vector<double> y = wav_left(title[b], 10, kFrames);
      EXPECT_GT(rms_difference(x, y), 0.3 * std::max(rms(x), rms(y)))
          << "the title sounds the same at the " << kLevels[a] << " and " << kLevels[b]
          << " levels";
    }
  }

  // The switch's mix against the two sources alone: its distance from the handheld's music, as
  // a share of the distance between the two, is the enhanced music's weight.
  const std::string fade = capture(kTitleSong, "wsc", kFrames, {std::to_string(kStep) + ":+1"});
  const auto weight = [&](int from, int to) {
    const std::vector<double> mix = wav_left(fade, from, to);
    const std::vector<double> wsc = wav_left(title[1], from, to);
    const std::vector<double> enhanced = wav_left(title[2], from, to);
    return rms_difference(mix, wsc) / std::max(1.0, rms_difference(enhanced, wsc));
  };
  EXPECT_LT(weight(kStep - 10, kStep), 0.05) << "the enhanced music before the switch";
  const double early = weight(kStep + 6, kStep + 10);
  const double middle = weight(kStep + 17, kStep + 21);
  const double late = weight(kStep + 28, kStep + 32);
  SCOPED_TRACE("the enhanced music's weights in the fade: " + std::to_string(early) + ", " +
               std::to_string(middle) + ", " + std::to_string(late));
  EXPECT_GT(early, 0.05) << "the enhanced music has not begun to come in";
  EXPECT_LT(early, middle) << "the enhanced music's weight in the middle of the fade";
  EXPECT_LT(middle, late) << "the enhanced music's weight late in the fade";
  EXPECT_LT(late, 0.95) << "the switch came at once, not as a fade";
  EXPECT_GT(weight(kStep + 45, kFrames), 0.9) << "the enhanced music after the fade";
}

}  // namespace
}  // namespace tamrok::test
