// The arranged songs by sound key, the voices' pan and where the default soundfont is found.

#include "app/music/enhanced_songs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/music/gb/gb_song_maps.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// Covers keys on both sides of each arranged run and keys that no table could hold, such as 0 and
// -5, which must give null like any other key without an arrangement.
TEST(EnhancedSong, KeysMapToTheirRowsOfTheArrangementTable) {
  const struct {
    int key;
    int row;  // -1: no arrangement
  } cases[] = {{134, -1}, {135, 1},  {136, 20}, {137, 21}, {138, 0},  {140, 17},
               {154, 16}, {155, -1}, {162, -1}, {163, 18}, {164, -1}, {177, -1},
               {178, 19}, {179, -1}, {0, -1},   {-5, -1}};
  for (const auto& c : cases) {
    const Song* song = enhanced_song(c.key);
    if (c.row < 0) {
      EXPECT_EQ(song, nullptr) << "key " << c.key;
    } else {
      // A fatal check, because the lines after it read through the pointer.
      ASSERT_NE(song, nullptr) << "key " << c.key;
      // Subtracting the table's start gives the row only if the lookup returns a pointer into
      // songs itself; a returned copy would make the subtraction meaningless. Key 138 gives 0
      // while 135 gives 1, so rows do not follow key order.
      EXPECT_EQ(song - songs, c.row) << "key " << c.key;
      EXPECT_EQ(song->key, c.key);
      EXPECT_FALSE(song->off);
    }
  }
}

// The two halves together pin the rounding: 95.5 gives 96 under half-up as well, but 32.5 would
// then give 33 and not 32. The other cases hold the result within 0 to 127 and leave a centred
// voice where it was.
TEST(EnhancedPan, RoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(enhanced_pan(64, 50.0), 96) << "95.5 rounds to the even 96";
  EXPECT_EQ(enhanced_pan(64, -50.0), 32) << "32.5 rounds to the even 32";
  EXPECT_EQ(enhanced_pan(0, -10.0), 0);
  EXPECT_EQ(enhanced_pan(120, 100.0), 127);
  EXPECT_EQ(enhanced_pan(64, 0.0), 64);
}

// Builds two separate roots in a temporary directory, one for the program and one for the system's
// data. Both have their font folders but no font, so each test adds just the files it is about.
class DefaultSoundfont : public testing::Test {
 protected:
  void SetUp() override {
    base = std::filesystem::path(dir.path()) / "bin";
    data = std::filesystem::path(dir.path()) / "data";
    std::filesystem::create_directories(base / "soundfonts");
    std::filesystem::create_directories(data / "sounds" / "sf2");
  }
  // The content is only a short text, so these tests rely on the lookup choosing by path and not
  // parsing the font. The temporary stream closes at the end of the statement, so the file is
  // complete on return.
  static void touch(const std::filesystem::path& path) { std::ofstream(path) << "sf2"; }
  // The trailing slash is needed because the expected path is made by plain string concatenation.
  std::string base_dir() const { return base.string() + "/"; }

  test::TempDir dir;
  std::filesystem::path base;
  std::filesystem::path data;
};

// The steps build on each other, so their order matters: the system font stays in place when the
// program's own is added, and the last check therefore shows precedence, not mere presence.
TEST_F(DefaultSoundfont, PrefersTheFontBesideTheProgramThenTheSystemsGeneralMidiFont) {
  // The first entry of the colon-separated list does not exist, so the search has to go on to the
  // second.
  const std::string dirs = "/nonexistent:" + data.string();
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()), "") << "neither exists";
  touch(data / "sounds/sf2/default-GM.sf2");
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()),
            (data / "sounds/sf2/default-GM.sf2").string());
  EXPECT_EQ(default_soundfont("", dirs.c_str()), (data / "sounds/sf2/default-GM.sf2").string())
      << "the program's folder unknown";
  touch(base / "soundfonts/GeneralUser-GS.sf2");
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()),
            base_dir() + "soundfonts/GeneralUser-GS.sf2");
}

TEST_F(DefaultSoundfont, ADirectoryIsNoSoundfont) {
  // Directories take the exact names of both fonts, so a lookup that tested only for existence
  // would return the first path instead of an empty string.
  std::filesystem::create_directories(base / "soundfonts/GeneralUser-GS.sf2");
  std::filesystem::create_directories(data / "sounds/sf2/default-GM.sf2");
  const std::string dirs = data.string();
  EXPECT_EQ(default_soundfont(base_dir(), dirs.c_str()), "");
}

bool cue_song(int key) {
  return key == 136 || key == 137 || key == 152 || key == 153 || key == 178;
}

TEST(EnhancedArrangement, SongsAndVoicesKeepTheirInvariants) {
  const struct {
    int key;
    int lanes;
  } lane_counts[] = {{142, 15}, {140, 11}, {145, 8}, {143, 7}, {141, 1}, {138, 0}, {153, 0}};
  for (const auto& c : lane_counts) EXPECT_EQ(lane_count(*enhanced_song(c.key)), c.lanes) << c.key;
  EXPECT_EQ(largest_lane_count(), 15) << "the pool keeps 30 ready";

  for (const Song& song : songs) {
    SCOPED_TRACE(testing::Message() << "song " << song.key);
    EXPECT_GE(song.voice_count, 2u);
    EXPECT_LE(song.voice_count, 14u);
    EXPECT_GT(song.gain, 1.0f);
    EXPECT_EQ(song.boost_ramp_ms, 20.0);
    // Comparing two truth values checks both directions: these three songs must have hits, and the
    // others must have none. The slot, envelope, amplitude and note checks below work the same
    // way.
    EXPECT_EQ(song.hit_count != 0, song.key == 142 || song.key == 143 || song.key == 145);
    if (song.cast_loop_length != 0) {
      // The voices change their casts with the song's own loop.
      EXPECT_EQ(song.cast_loop_start, song.loop_start);
      EXPECT_EQ(song.cast_loop_length, song.loop_length);
    }
    for (std::uint64_t i = 0; i < song.voice_count; ++i) {
      const Voice& v = song.voices[i];
      SCOPED_TRACE(testing::Message() << "voice " << i);
      EXPECT_EQ(v.slot < 4, cue_song(song.key)) << "cues follow effect slots 0-2, songs 4-7";
      EXPECT_LE(v.slot, 7);
      EXPECT_GE(v.program, 0);
      EXPECT_LE(v.program, 127);
      EXPECT_LE(v.volume, 127);
      EXPECT_LE(v.reverb, 127);
      EXPECT_LE(std::abs(v.pan), 100.0);
      EXPECT_EQ(v.bend_range, 2);
      EXPECT_FALSE(v.noise);
      EXPECT_EQ(v.noise_keys, (std::array<std::int32_t, 8>{38, 38, 42, 46, 49, 40, 45, 36}));
      // && binds tighter than || and ?:, so 0 is expected for the first voice of songs 143 and
      // 148, and 1 everywhere else.
      EXPECT_EQ(v.release_ticks, song.key == 143 && i == 0 || song.key == 148 && i == 0 ? 0 : 1);
      const int channel = voice_channel(v, static_cast<int>(i));
      EXPECT_NE(channel, 9) << "channel 9 is the drums'";
      EXPECT_LE(channel, 15);
      // Starting at 1 lets voices with no cast or a single one pass without a count - 1 that would
      // wrap at zero.
      for (std::uint64_t k = 1; k < v.cast_count; ++k)
        EXPECT_LT(v.casts[k - 1].from, v.casts[k].from);
      for (std::uint64_t k = 0; k < v.envelope_count; ++k) {
        const Envelope& e = v.envelopes[k];
        EXPECT_EQ(e.start_gain, 1.0);
        ASSERT_GT(e.point_count, 0u);
        for (std::uint64_t p = 1; p < e.point_count; ++p) {
          EXPECT_LT(e.points[p - 1].tick, e.points[p].tick);
        }
        if (e.period != 0) {
          // A repeated curve runs with the casts' loop, and each lift inside it lasts 214
          // ticks before the gain is back at unity.
          EXPECT_EQ(e.from, song.cast_loop_start);
          EXPECT_EQ(e.period, song.cast_loop_length);
          for (std::uint64_t p = 1; p < e.point_count; ++p) {
            // Finds the point where a lift ends and measures only that last segment. With gains
            // 1.0, 1.5, 1.0 at ticks 100, 101, 315 it compares 315 - 101 = 214. The match with 1.0
            // is exact, so a point at 0.999 would not count as a return.
            if (e.points[p - 1].gain != 1.0 && e.points[p].gain == 1.0) {
              EXPECT_EQ(e.points[p].tick - e.points[p - 1].tick, 214) << "point " << p;
            }
          }
        }
      }
      EXPECT_EQ(v.envelope_count != 0, song.key == 142);
      EXPECT_EQ(v.amplitude_count != 0, song.key == 145 && i == 3);
      EXPECT_EQ(v.note_count != 0, song.key == 142 && i == 10);
      // A voice follows the notes one slot plays with one instrument: two voices following the
      // same would double the part, unless the song layers its voices over one another.
      for (std::uint64_t j = 0; j < i && !song.layered; ++j) {
        // With j below i, each pair of voices is compared once.
        EXPECT_FALSE(song.voices[j].slot == v.slot && song.voices[j].instrument == v.instrument)
            << "voice " << j << " follows the same slot and instrument";
      }
    }
  }
  const Voice& v10 = enhanced_song(142)->voices[10];
  EXPECT_EQ(std::vector<int>(v10.notes, v10.notes + v10.note_count), (std::vector<int>{457, 481}));
  const Amplitude& step = enhanced_song(145)->voices[3].amplitudes[0];
  EXPECT_EQ(step.from, 513);
  // The gain is a linear factor for 2.9 dB, about 1.396.
  EXPECT_NEAR(step.gain, std::pow(10.0, 2.9 / 20.0), 1e-9);
  EXPECT_EQ(step.ramp_frames, 2);
}

TEST(EnhancedArrangement, DrumPartsHoldTheirCountsRangesKeysAndOpenings) {
  const std::set<std::uint32_t> kit = {36, 38, 41, 42, 44, 46, 47, 49, 50, 51, 52, 53, 55, 57};
  const std::set<std::uint32_t> timpani = {41, 42, 43, 44, 45, 47, 48, 52, 53};
  const struct {
    int key;
    std::uint64_t count;
    double first, last;
    // Expected number of hits on channel 0. Song 142 has 169 of its 650 there, leaving 481 on
    // channel 9; with 0, the whole part is on channel 9.
    int timpani;
  } parts[] = {{142, 650, 1, 3643, 169}, {143, 323, 481, 1997, 0}, {145, 373, 1, 1533, 0}};
  for (const auto& c : parts) {
    SCOPED_TRACE(testing::Message() << "song " << c.key);
    const Song& song = *enhanced_song(c.key);
    // Fatal, since the count bounds the indexing of the first and last hit below.
    ASSERT_EQ(song.hit_count, c.count);
    EXPECT_EQ(song.hits[0].tick, c.first);
    EXPECT_EQ(song.hits[song.hit_count - 1].tick, c.last);
    EXPECT_LT(c.last, song.loop_start + song.loop_length) << "inside the first loop";
    // The drums loop where the handheld song does: the music table's record of the song the
    // effect table starts under this key holds its loop in game ticks.
    const GbSongMap& music = *gb_song_map(static_cast<std::uint8_t>(c.key - 137));
    EXPECT_EQ(song.loop_start, music.loop_start);
    EXPECT_EQ(song.loop_length, music.loop_length);
    int on_timpani = 0;
    for (std::uint64_t h = 0; h < song.hit_count; ++h) {
      const Hit& hit = song.hits[h];
      EXPECT_EQ(hit.tick, std::floor(hit.tick)) << "whole ticks";
      // Equal ticks are allowed because drums can strike together, as the three hits at tick 1 of
      // song 145 do.
      if (h > 0) EXPECT_LE(song.hits[h - 1].tick, hit.tick) << "in order at " << h;
      EXPECT_GE(hit.velocity, 37u);
      EXPECT_LE(hit.velocity, 127u);
      // The channel decides which key set applies. Keys such as 41 and 42 are in both sets, so the
      // key alone cannot tell the parts apart.
      if (hit.channel == 0) {
        ++on_timpani;
        EXPECT_TRUE(timpani.contains(hit.key)) << hit.key;
      } else {
        EXPECT_EQ(hit.channel, 9u);
        EXPECT_TRUE(kit.contains(hit.key)) << hit.key;
      }
    }
    EXPECT_EQ(on_timpani, c.timpani);
  }
  const Hit* h142 = enhanced_song(142)->hits;
  // A roll on one key, a hit every 6 ticks from 1 to 163. Integer division raises the velocity by
  // 15 after every fourth hit: 37 for the first four, then 52, up to 37 + 15 * 6 = 127 for the
  // last four, the highest value allowed above.
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(h142[i].tick, 1 + 6 * i);
    EXPECT_EQ(h142[i].channel, 0u);
    EXPECT_EQ(h142[i].key, 42u);
    EXPECT_EQ(h142[i].velocity, static_cast<std::uint32_t>(37 + 15 * (i / 4)));
  }
  // Rows are compared by position, so the order of hits sharing a tick matters too. The channel is
  // not compared here; the loop above already requires 9 for this song through its timpani count
  // of 0.
  const Hit opening[] = {{1, 9, 57, 118}, {1, 9, 42, 64},  {1, 9, 36, 100},
                         {9, 9, 42, 64},  {17, 9, 42, 64}, {17, 9, 38, 98}};
  const Hit* h145 = enhanced_song(145)->hits;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(h145[i].tick, opening[i].tick);
    EXPECT_EQ(h145[i].key, opening[i].key) << "row " << i;
    EXPECT_EQ(h145[i].velocity, opening[i].velocity) << "row " << i;
  }
}

}  // namespace
}  // namespace tamrok::app
