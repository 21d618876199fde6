// The song maps: Game Boy ticks after a number of game ticks through introductions and loops,
// and the table's shape as the music player relies on it.

#include <gtest/gtest.h>

#include <set>

#include "app/music/gb/gb_song_maps.h"

namespace tamrok::app {
namespace {

TEST(GbSongMap, GameTicksToGameBoyTicks) {
  struct Case {
    std::uint8_t sound;
    bool mapped;
    int gb_loop_start;
    std::vector<std::pair<int, int>> ticks;  // game ticks -> Game Boy ticks by then
  };
  const Case cases[] = {
      // The opening 16 game ticks shrink to 12 Game Boy ticks; the loop repeats every 2400.
      {1, true, 14, {{0, 1}, {1, 2}, {16, 13}, {17, 14}, {18, 15}, {2416, 2413}, {2417, 2414}}},
      // Slope 1.5 with the half-tick offset inside the loop.
      {4, true, 2, {{1, 2}, {2, 4}, {3, 5}, {4, 7}, {1536, 2305}, {1537, 2306}, {3073, 4610}}},
      // The handheld loop's last eight ticks advance the Game Boy song by nothing.
      {9,
       true,
       2,
       {{1536, 2305},
        {1537, 2306},
        {1540, 2306},
        {1545, 2306},
        {1546, 2308},
        {3081, 4610},
        {3089, 4610}}},
      // The effect table's start of song 6 anchors its loop a tick later, where the loop needs
      // no half-tick offset: from the handheld loop's start at 513 on, both land on the same
      // Game Boy ticks, across the wrap too.
      {6,
       true,
       770,
       {{257, 386}, {513, 770}, {514, 772}, {2001, 3002}, {2002, 3004}, {2003, 3005}}},
      {143,
       true,
       772,
       {{257, 386}, {513, 770}, {514, 772}, {2001, 3002}, {2002, 3004}, {2003, 3005}}},
      // No loop: interpolated inside the points, the slope beyond the last.
      {15, true, 1, {{0, 1}, {3, 8}, {7, 15}, {100, 292}, {107, 313}, {108, 314}, {1536, 2456}}},
      {135, true, 1, {{0, 1}, {1, 2}, {2, 3}, {500, 501}, {9999, 10000}}},
      {0, false, 0, {}},
      {18, false, 0, {}},
      {255, false, 0, {}},
  };
  for (const Case& c : cases) {
    const GbSongMap* map = gb_song_map(c.sound);
    ASSERT_EQ(map != nullptr, c.mapped) << "sound " << int(c.sound);
    if (!map) continue;
    EXPECT_EQ(map->sound, c.sound);
    EXPECT_EQ(map->gb_loop_start(), c.gb_loop_start) << "sound " << int(c.sound);
    for (const auto& [game, gb] : c.ticks) {
      EXPECT_EQ(map->gb_ticks_by(game), gb) << "sound " << int(c.sound) << " game tick " << game;
    }
  }
}

// What the music player relies on in every record: the key finds its record, the Game Boy
// song is two ticks in after the first game tick, the effect table's songs are the music table's,
// a loop's points reach its wrap and the opening's stop at it, an unlooped song carries no
// loop, and the Game Boy song never has to run backwards over two passes of the handheld
// loop.
TEST(GbSongMap, EveryRecordStartsTwoTicksInAndNeverRunsBackwards) {
  const auto maps = gb_song_maps();
  ASSERT_EQ(maps.size(), 39u);
  std::set<int> cues;
  for (const GbSongMap& map : maps) {
    SCOPED_TRACE("sound " + std::to_string(map.sound));
    EXPECT_EQ(gb_song_map(map.sound), &map) << "keys are unique";
    EXPECT_TRUE(map.gb_song >= 1 && map.gb_song <= 20);
    if (map.first_slot == 0) cues.insert(map.sound);
    // Each of the Game Boy's three voices follows a driver slot of its own among the three the
    // song plays on: the music slots 4-6, or a cue's effect slots 0-2.
    std::set<int> slots(map.voice_slots.begin(), map.voice_slots.end());
    EXPECT_EQ(slots, (std::set<int>{map.first_slot, map.first_slot + 1, map.first_slot + 2}))
        << "the voices' slots " << int{map.voice_slots[0]} << ", " << int{map.voice_slots[1]}
        << ", " << int{map.voice_slots[2]};
    for (const auto* points : {&map.points, &map.loop_points}) {
      for (std::size_t i = 1; i < points->size(); ++i) {
        EXPECT_LT((*points)[i - 1].first, (*points)[i].first) << "game ticks ascend";
      }
    }
    EXPECT_EQ(map.gb_ticks_by(0), 1);
    EXPECT_EQ(map.gb_ticks_by(1), 2);
    if (map.sound >= 138 && map.sound <= 154) {
      // The effect table starts the music table's songs in the same order. Where the handheld
      // loop begins at the same tick, the song is started at its own beginning both ways, and
      // its opening and loop map onto the Game Boy song's alike.
      const GbSongMap& music = *gb_song_map(map.sound - 137);
      EXPECT_EQ(map.gb_song, music.gb_song);
      if (map.loop_length > 0 && map.loop_start == music.loop_start) {
        EXPECT_EQ(map.points, music.points);
        EXPECT_EQ(map.loop_points, music.loop_points);
      }
    }
    if (map.loop_length > 0) {
      // The loop's points end where it wraps, one Game Boy loop in, so the song runs on across
      // the wrap as within the loop.
      ASSERT_FALSE(map.loop_points.empty());
      EXPECT_EQ(map.loop_points.back(),
                (std::pair<double, double>(map.loop_length, map.gb_loop_length)));
      // The opening's points stop at the loop: inside it only the loop's own points count.
      EXPECT_LE(map.points.back().first, map.loop_start);
    } else {
      // A song followed without a loop has nothing a loop would read: the Game Boy driver is
      // handed this record's loop start and length as they stand.
      EXPECT_EQ(map.loop_start, 0);
      EXPECT_EQ(map.gb_loop_length, 0);
      EXPECT_TRUE(map.loop_points.empty());
    }
    const int end = map.loop_length > 0 ? map.loop_start + 2 * map.loop_length + 16 : 8000;
    int before = map.gb_ticks_by(0);
    for (int n = 1; n <= end; ++n) {
      const int now = map.gb_ticks_by(n);
      ASSERT_GE(now, before) << "game tick " << n;
      before = now;
    }
  }
  EXPECT_EQ(cues, (std::set<int>{15, 136, 137, 152, 153, 178}));
}

}  // namespace
}  // namespace tamrok::app
