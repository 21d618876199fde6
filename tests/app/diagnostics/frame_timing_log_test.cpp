/*
 * Checks the per-frame timing CSV: FrameTimingLog::format turns one sample, and the one before it
 * if there is one, into a row, and cells() and Columns read the row back by header name. The
 * formatting tests need no file. The file tests write through an open FrameTimingLog, which
 * remembers the previous sample itself and takes its flush times from the samples' own time field
 * rather than from a clock. The last test covers the choice of the log's path.
 */
#include "app/diagnostics/frame_timing_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/launch_args.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// Splits at commas after dropping one trailing newline. There is no quoting, so the number of
// cells is the number of commas plus one.
std::vector<std::string> cells(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;) {
    out.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  out.emplace_back(line.substr(start));
  return out;
}

// One formatted row, read by column name.
class Columns {
 public:
  explicit Columns(const std::string& row)
      : names_(cells(kFrameTimingHeader)), values_(cells(row)) {}
  std::size_t size() const { return values_.size(); }
  // Header and row are paired by position. The returned reference points into this object and is
  // valid only while the Columns lives; an unknown name fails the test and yields a static empty
  // string instead.
  const std::string& operator[](std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return values_.at(i);
    }
    ADD_FAILURE() << "no column " << name;
    static const std::string none;
    return none;
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> values_;
};

// Fixes the picture map at 12, so two samples count as the same map unless a test changes it.
// Times are in nanoseconds.
FrameTimingSample sample_at(std::uint64_t time, std::uint64_t generation, std::uint64_t game_frame,
                            std::uint64_t picture_frame) {
  FrameTimingSample s;
  s.time = time;
  s.generation = generation;
  s.game_frame = game_frame;
  s.picture_frame = picture_frame;
  s.picture_map = 12;
  return s;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FrameTimingLog, HeaderAndEveryRowHave104Columns) {
  EXPECT_EQ(cells(kFrameTimingHeader).size(), 104u);
  FrameTimingSample first = sample_at(5'000'000, 1, 10, 10);
  FrameTimingSample second = sample_at(21'000'000, 1, 11, 11);
  // Turns the optional measurements on, so the column count is checked with the probes off and on,
  // and without and with a previous row.
  second.pixel_probe = true;
  second.mode7_drawn = true;
  second.pixel_ground_valid = true;
  second.pixel_party_valid = true;
  EXPECT_EQ(cells(FrameTimingLog::format(first, nullptr)).size(), 104u);
  EXPECT_EQ(cells(FrameTimingLog::format(second, &first)).size(), 104u);
}

TEST(FrameTimingLog, TimesAreMillisecondsAndStagesFollowTheHeader) {
  FrameTimingSample s = sample_at(1'500'000'000, 1, 0, 0);
  s.stage(TimingStage::tick) = 2'500'000;
  // 125 ns is 0.000125 ms, which needs the six decimals of the stage columns; the audio and
  // refresh columns print three.
  s.stage(TimingStage::ui_restore) = 125;
  s.stage(TimingStage::present) = 1'000'000;
  s.audio_queued_ms = 100.0;
  s.refresh_hz = 59.94f;
  const Columns row(FrameTimingLog::format(s, nullptr));
  EXPECT_EQ(row["t_ms"], "1500.000000");
  EXPECT_EQ(row["frame_ms"], "0.000000") << "the first row has no previous frame";
  EXPECT_EQ(row["tick_ms"], "2.500000");
  EXPECT_EQ(row["present_ms"], "1.000000");
  EXPECT_EQ(row["ui_restore_ms"], "0.000125");
  EXPECT_EQ(row["audio_queued_ms"], "100.000");
  EXPECT_EQ(row["refresh_hz"], "59.940");
  EXPECT_EQ(row["scanout_missed_refreshes"], "-1");
}

// Rows against the previous one: frame deltas, repeats and drops count only within one session
// generation, scroll and content changes only within one picture map.
TEST(FrameTimingLog, DeltasAgainstThePreviousRow) {
  struct Case {
    const char* what;
    std::uint64_t generation;
    std::uint64_t game_frame;
    std::uint64_t picture_frame;
    int picture_map;
    const char* game_delta;
    const char* picture_delta;
    const char* repeated;
    const char* dropped;
    const char* scroll_dx;
    const char* tiles_changed;
  };
  // The previous row: generation 3, game frame 100, picture 100, map 12, scroll 4.0.
  const Case cases[] = {
      {"picture advanced by one", 3, 101, 101, 12, "1", "1", "0", "0", "1.500000", "1"},
      {"picture did not advance", 3, 102, 100, 12, "2", "0", "1", "0", "1.500000", "1"},
      {"picture advanced by three", 3, 103, 103, 12, "3", "3", "0", "2", "1.500000", "1"},
      {"counter went back", 3, 90, 90, 12, "0", "0", "1", "0", "1.500000", "1"},
      {"new map", 3, 101, 101, 13, "1", "1", "0", "0", "0.000000", "0"},
      {"game reset", 4, 1, 1, 12, "0", "0", "0", "0", "0.000000", "0"},
  };
  FrameTimingSample previous = sample_at(1'000'000'000, 3, 100, 100);
  previous.scroll_x = 4.0f;
  previous.tile_hash = 7;
  for (const Case& c : cases) {
    // This is 13,250,000 ns after the previous row. frame_ms depends on time alone, so it is 13.25
    // even across a new map or a reset.
    FrameTimingSample s = sample_at(1'013'250'000, c.generation, c.game_frame, c.picture_frame);
    s.picture_map = c.picture_map;
    s.scroll_x = 5.5f;
    s.tile_hash = 8;
    const Columns row(FrameTimingLog::format(s, &previous));
    EXPECT_EQ(row["frame_ms"], "13.250000") << c.what;
    EXPECT_EQ(row["game_delta"], c.game_delta) << c.what;
    EXPECT_EQ(row["picture_delta"], c.picture_delta) << c.what;
    EXPECT_EQ(row["repeated"], c.repeated) << c.what;
    EXPECT_EQ(row["dropped"], c.dropped) << c.what;
    EXPECT_EQ(row["scroll_dx"], c.scroll_dx) << c.what;
    EXPECT_EQ(row["scroll_dy"], "0.000000") << c.what;
    EXPECT_EQ(row["tiles_changed"], c.tiles_changed) << c.what;
    EXPECT_EQ(row["topology_changed"], "0") << c.what << ": the topology hash did not change";
  }
}

TEST(FrameTimingLog, PositionsWithoutAMeasurementAreNan) {
  FrameTimingSample s = sample_at(0, 1, 0, 0);
  s.geometry_ground_x = 10.0f;  // filled, but the picture read-back is off
  s.pixel_ground_x = 3.0f;      // filled, but not found
  // The geometry columns need both mode7_drawn and pixel_probe. With the probe still off, the 10.0
  // stored above prints as nan.
  s.mode7_drawn = true;
  const Columns off(FrameTimingLog::format(s, nullptr));
  for (const char* name :
       {"geometry_ground_x", "geometry_ground_y", "geometry_party_x", "geometry_party_y",
        "pixel_ground_x", "pixel_ground_y", "pixel_ground_dx", "pixel_ground_dy", "pixel_party_x",
        "pixel_party_y"}) {
    EXPECT_EQ(off[name], "nan") << name;
  }
  EXPECT_EQ(off["picture_hash"], "0");

  // Turning the probe on releases the values stored above: geometry_ground_x shows 10 and, with
  // its valid flag set, pixel_ground_x shows 3.
  s.pixel_probe = true;
  s.pixel_ground_valid = true;
  s.pixel_ground_dx = -0.25f;
  s.pixel_party_valid = true;
  s.pixel_party_x = 112.0f;
  const Columns on(FrameTimingLog::format(s, nullptr));
  EXPECT_EQ(on["geometry_ground_x"], "10.000000");
  EXPECT_EQ(on["geometry_party_x"], "nan") << "a probe that was not filled stays nan";
  EXPECT_EQ(on["pixel_ground_x"], "3.000000");
  EXPECT_EQ(on["pixel_ground_dx"], "-0.250000");
  EXPECT_EQ(on["pixel_party_x"], "112.000000");
  s.mode7_drawn = false;
  EXPECT_EQ(Columns(FrameTimingLog::format(s, nullptr))["geometry_ground_x"], "nan")
      << "the expected positions exist only for a drawn world view";
}

TEST(FrameTimingLog, FileGetsTheHeaderAtOnceAndRowsAtLeastEverySecond) {
  test::TempDir home;
  const std::filesystem::path path = home.path() / "timing.csv";
  FrameTimingLog log;
  ASSERT_TRUE(log.open(path.string()));
  EXPECT_EQ(read_file(path), kFrameTimingHeader);
  // The first flush is due by time from zero, not from the first row: 0.5 s stays buffered and
  // 1.000000001 s flushes, though the two rows are about half a second apart.
  log.write(sample_at(500'000'000, 1, 1, 1));
  EXPECT_EQ(read_file(path), kFrameTimingHeader) << "a row within the first second stays buffered";
  log.write(sample_at(1'000'000'001, 1, 2, 2));
  const std::string flushed = read_file(path);
  EXPECT_EQ(std::count(flushed.begin(), flushed.end(), '\n'), 3) << flushed;
  // Less than a second after the last flush, so this row waits in the buffer until close() writes
  // it.
  log.write(sample_at(1'500'000'000, 1, 3, 3));
  log.close();
  const std::string closed = read_file(path);
  EXPECT_EQ(std::count(closed.begin(), closed.end(), '\n'), 4) << "closing writes every row";
  // Searching back from size - 2 skips the final newline and finds the one before the last row.
  // Its game_delta is 3 - 2 = 1, taken against the sample the log kept from the previous write.
  EXPECT_EQ(Columns(closed.substr(closed.rfind('\n', closed.size() - 2) + 1))["game_delta"], "1");
}

TEST(FrameTimingLog, FileThatCannotBeCreatedLeavesTheLogOff) {
  test::TempDir home;
  FrameTimingLog log;
  EXPECT_FALSE(log.open((home.path() / "missing" / "timing.csv").string()));
  EXPECT_FALSE(log.is_open());
  log.write(sample_at(0, 0, 0, 0));  // nothing to write to: no effect
}

TEST(FrameTimingLog, FileChosenFromTheCommandLineOrTheEnvironment) {
  struct Case {
    const char* frame_log;
    const char* shot_overlay;
    // Null stands for a variable that is not set.
    const char* env;
    const char* expected;
  };
  // The command line's args.csv wins over env.csv. It still holds when the overlay is shots/,
  // which rules out the environment's file but not the one named in the arguments.
  const Case cases[] = {
      {"", "", nullptr, ""},
      {"", "", "env.csv", "env.csv"},
      {"args.csv", "", "env.csv", "args.csv"},
      {"", "shots/", "env.csv", ""},  // the fixture keeps TAMROK_FRAME_LOG for its own log
      {"args.csv", "shots/", "env.csv", "args.csv"},
  };
  for (const Case& c : cases) {
    LaunchArgs args;
    args.frame_log = c.frame_log;
    args.shot_overlay = c.shot_overlay;
    EXPECT_EQ(frame_timing_path(args, c.env), c.expected)
        << "frame log '" << c.frame_log << "', overlay '" << c.shot_overlay << "'";
  }
}

}  // namespace
}  // namespace tamrok::app
