// Cases that start from a recorded state: a test environment, linked into every routine test
// binary, gives the differential harness its movie loader before the first test. A case's movie
// is looked up in the folder TAMROK_TEST_MOVIES names and replayed on the case's cartridge from
// power-on (app::state_from_movie). The loader is set only while that folder and the game's
// cartridge (TAMROK_TEST_ROM) are both given: a movie is recorded on the game, and without it
// such cases are skipped as before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_options/movie_state.h"
#include "game/rig/differential.h"

namespace tamrok::test {
namespace {

class MovieLoaderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv("TAMROK_TEST_MOVIES");
    if (folder == nullptr || folder[0] == '\0' || !game_cartridge()) return;
    set_movie_loader([movies = std::filesystem::path(folder)](
                         const std::vector<std::uint8_t>& rom, const std::string& movie,
                         std::uint64_t frame, std::string* error) {
      return app::state_from_movie(rom, (movies / movie).string(), frame, error);
    });
  }
  void TearDown() override { set_movie_loader(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const kMovieLoader =
    ::testing::AddGlobalTestEnvironment(new MovieLoaderEnvironment);

}  // namespace
}  // namespace tamrok::test
