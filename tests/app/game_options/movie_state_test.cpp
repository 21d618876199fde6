// A starting state from a movie: the demo cartridge replayed from power-on to a frame ends where
// the program's own replay (the game step with the movie as its buttons) ends, and a movie that
// cannot be used gives no state and says why.

#include "app/game_options/movie_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_options/input_movie.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "core/config.h"
#include "core/settings.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "game/data/cartridge.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// The demo's white ball goes right, then down with A raising channel 1, then Start swaps a
// colour: the buttons reach RAM, so a frame off shows.
constexpr const char* kMovie = "0\n10 right\n40 down,a\n70 start\n75\n";

// What the program's replay leaves after `frames` game steps: the game step with the movie as
// its buttons, no settings written into the game (a replay runs without them).
emu::Wsc::Snapshot replayed_by_the_game_step(const std::vector<std::uint8_t>& rom,
                                             const std::string& path, int frames) {
  Config config;
  Settings settings;
  settings.register_all(config, false);
  Fidelity fidelity{FidelityMode::kWsc, FidelityMode::kWsc};
  emu::Wsc machine(rom, game::cartridge_sram_size(rom));
  InputMovie movie;
  movie.entries = read_input_movie(path);
  GameFrame game({&machine, &settings, &fidelity, {}, {}, &movie, nullptr});
  game.game_options_enabled = false;
  for (int i = 0; i < frames; ++i) game.run_game_frame(false);
  return machine.snapshot();
}

TEST(MovieState, EndsWhereTheProgramsReplayEnds) {
  const std::vector<std::uint8_t> rom = test::load_cartridge("demo");
  ASSERT_FALSE(rom.empty());
  test::TempDir dir;
  const std::string path = (dir / "ball.tmv").string();
  test::write_bytes(path, std::string(InputMovie::kHeader) + to_hex(sha1(rom)) + "\n" + kMovie);
  for (const int frames : {0, 1, 41, 90}) {
    std::string error;
    const auto state = state_from_movie(rom, path, static_cast<std::uint64_t>(frames), &error);
    ASSERT_TRUE(state.has_value()) << error;
    const emu::Wsc::Snapshot want = replayed_by_the_game_step(rom, path, frames);
    EXPECT_EQ(state->frame_counter, want.frame_counter) << frames << " frames";
    EXPECT_EQ(state->ram, want.ram) << frames << " frames";
    EXPECT_EQ(state->keys, want.keys) << frames << " frames";
    EXPECT_EQ(state->registers.ip, want.registers.ip) << frames << " frames";
  }
  const auto early = state_from_movie(rom, path, 41, nullptr);
  const auto late = state_from_movie(rom, path, 90, nullptr);
  ASSERT_TRUE(early && late);
  EXPECT_NE(early->ram, late->ram) << "the frames chosen must tell states apart";
}

TEST(MovieState, AMovieThatCannotBeUsedGivesNoState) {
  const std::vector<std::uint8_t> rom = test::load_cartridge("demo");
  test::TempDir dir;
  const std::string other = (dir / "other.tmv").string();
  const std::string digest(40, 'a');
  test::write_bytes(other, std::string(InputMovie::kHeader) + digest + "\n" + kMovie);
  const std::string empty = (dir / "empty.tmv").string();
  test::write_bytes(empty, "");
  const struct {
    std::string path;
    std::string says;
  } kCases[] = {
      {(dir / "missing.tmv").string(), "cannot read " + (dir / "missing.tmv").string()},
      {other, "recorded on the cartridge " + digest + ", not " + to_hex(sha1(rom))},
      {empty, empty + " is empty: there is nothing to replay"},
  };
  for (const auto& c : kCases) {
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(state_from_movie(rom, c.path, 10, &error).has_value()) << c.path;
    testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tamrok::app
