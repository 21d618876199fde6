#pragma once

// Which Game Boy song answers each handheld song or cue, and how far the Game Boy song should
// have played after a number of the handheld song's ticks. The two editions' arrangements
// differ in tempo and in the lengths of their introductions and loops, so the music player
// advances the Game Boy driver by exactly the ticks these maps derive, keeping both in step.

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tamrok::app {

// (game tick, Game Boy tick) points, ascending in game tick.
using GbTickPoints = std::vector<std::pair<double, double>>;

struct GbSongMap {
  std::uint8_t sound = 0;        // the handheld sound key
  std::uint8_t gb_song = 0;      // the Game Boy song to start
  GbTickPoints points;           // the opening part: every tick without a loop, before it with one
  double slope = 1.0;            // Game Boy ticks per game tick beyond the points' ends
  std::int32_t loop_start = 0;   // game tick the handheld loop begins at
  std::int32_t loop_length = 0;  // game ticks; 0: not followed as a loop
  std::int32_t gb_loop_length = 0;  // Game Boy ticks of the Game Boy song's loop
  double loop_offset = 0.0;         // added inside the loop before the floor
  GbTickPoints loop_points;         // position in the handheld loop -> Game Boy ticks into its own
  std::array<std::uint8_t, 3> voice_slots{};  // driver slot deciding Game Boy voice 1, 2, 3
  std::uint8_t first_slot = 4;  // 4: a song on the music slots; 0: a cue on the effect slots

  // Game Boy ticks that should have elapsed `game_ticks` ticks after the song began.
  int gb_ticks_by(int game_ticks) const;
  // The Game Boy tick the Game Boy song's loop begins at.
  int gb_loop_start() const;
};

// Every map, one per mapped sound key.
std::span<const GbSongMap> gb_song_maps();

// The map of a sound key, or null when the sound has no Game Boy counterpart.
const GbSongMap* gb_song_map(std::uint8_t sound);

}  // namespace tamrok::app
