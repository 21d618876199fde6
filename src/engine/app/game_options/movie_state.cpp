#include "app/game_options/movie_state.h"

#include "app/game_options/input_movie.h"
#include "core/sha1.h"
#include "game/data/cartridge.h"

namespace tamrok::app {

std::optional<emu::Wsc::Snapshot> state_from_movie(const std::vector<std::uint8_t>& rom,
                                                   const std::string& path, std::uint64_t frames,
                                                   std::string* error) {
  const auto fail = [error](std::string why) -> std::optional<emu::Wsc::Snapshot> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  InputMovie replay;
  {
    MovieFile movie = load_input_movie(path);
    if (!movie.readable) return fail("cannot read " + path);
    if (!movie.unusable.empty()) return fail(path + " " + movie.unusable);
    // A replay on another cartridge plays in the program, after a warning; a starting state
    // from it would silently be a state of nothing the movie saw.
    const std::string digest = to_hex(sha1(rom));
    if (!movie.rom_sha1.empty() && movie.rom_sha1 != digest) {
      return fail(path + " was recorded on the cartridge " + movie.rom_sha1 + ", not " + digest);
    }
    replay.entries = std::move(movie.entries);
  }
  emu::Wsc wsc(rom, game::cartridge_sram_size(rom));
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    wsc.keys = replay.held(frame, 0);
    wsc.run_frame();
  }
  return wsc.snapshot();
}

}  // namespace tamrok::app
