/*
 * Feeds made-up frames to a DebugWatch and checks which reports come back through its callback. A
 * frame carries a time in nanoseconds, a game frame number and flags for visible, black and
 * handoff. Long gaps are judged by the time, black pictures and held handoffs by the game frame
 * number, so the tests move the two separately. The fixture gathers reports in a list that grows
 * through a test unless the test clears it.
 */
#include "app/diagnostics/debug_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrok::app {
namespace {

struct Reported {
  debug_log::Severity severity;
  std::string source;
  std::string text;
};

class WatchTest : public ::testing::Test {
 protected:
  // Declared before the watch, whose callback appends here, so the list is built first and
  // destroyed last.
  std::vector<Reported> reports;
  DebugWatch watch{
      [this](debug_log::Severity severity, std::string_view source, std::string_view text) {
        // The text arrives as views, so it is copied to outlast the callback.
        reports.push_back({severity, std::string(source), std::string(text)});
      }};

  // Game frames first ... last, one host frame each 13.25 ms apart, all with the same picture.
  void run_frames(std::uint64_t first, std::uint64_t last, bool black, bool handoff) {
    for (std::uint64_t f = first; f <= last; ++f) {
      watch.frame({1'000'000'000 + f * 13'250'000, f, true, black, handoff});
    }
  }
};

TEST_F(WatchTest, StallOfTwoSecondsWhileVisibleIsReported) {
  struct Case {
    std::uint64_t gap_ns;
    bool visible_before;
    bool visible_after;
    const char* expected;  // empty: no report
  };
  // The limit itself counts, and milliseconds are cut, not rounded: 3,456,700,000 ns reads 3456.
  const Case cases[] = {
      {1'999'999'999, true, true, ""},
      {2'000'000'000, true, true, "a frame took 2000 ms"},
      {3'456'700'000, true, true, "a frame took 3456 ms"},
      {5'000'000'000, false, true, ""},  // the window was hidden before the gap
      {5'000'000'000, true, false, ""},  // minimized during it
  };
  for (const Case& c : cases) {
    reports.clear();
    // A new watch per case, so the previous case's last frame cannot form a gap with this one's
    // first.
    DebugWatch fresh{
        [this](debug_log::Severity severity, std::string_view source, std::string_view text) {
          reports.push_back({severity, std::string(source), std::string(text)});
        }};
    fresh.frame({10'000'000'000, 1, c.visible_before, false, false});
    fresh.frame({10'000'000'000 + c.gap_ns, 2, c.visible_after, false, false});
    // The message's reports[0] is evaluated only when the expectation fails, when the list has an
    // entry.
    if (*c.expected == '\0') {
      EXPECT_TRUE(reports.empty()) << "gap " << c.gap_ns << " ns: " << reports[0].text;
      continue;
    }
    ASSERT_EQ(reports.size(), 1u) << "gap " << c.gap_ns << " ns";
    EXPECT_EQ(reports[0].severity, debug_log::Severity::Warning);
    EXPECT_EQ(reports[0].source, "stall");
    EXPECT_EQ(reports[0].text, c.expected);
  }
}

TEST_F(WatchTest, FirstFrameIsNeverAStall) {
  watch.frame({90'000'000'000, 1, true, false, false});
  EXPECT_TRUE(reports.empty());
}

TEST_F(WatchTest, BlackPictureIsReportedOnceAfter1125Frames) {
  run_frames(100, 100 + 1'124, true, false);
  EXPECT_TRUE(reports.empty()) << "1,124 frames past the first black one is still quiet";
  run_frames(100 + 1'125, 100 + 1'125, true, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].severity, debug_log::Severity::Error);
  EXPECT_EQ(reports[0].source, "picture");
  EXPECT_EQ(reports[0].text, "the picture has been black for 15 seconds");
  run_frames(100 + 1'126, 100 + 3'000, true, false);
  EXPECT_EQ(reports.size(), 1u) << "reported once while it stays black";

  // A picture that is not black starts the count again.
  run_frames(3'101, 3'101, false, false);
  // Frame 3,102 is the first black one again, so the second report is due at 4,227. Numbering runs
  // on from 3,100, which keeps every gap at 13.25 ms and stalls out of the list.
  run_frames(3'102, 3'102 + 1'125, true, false);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(WatchTest, HeldHandoffIsReportedAfter375Frames) {
  run_frames(0, 374, false, true);
  EXPECT_TRUE(reports.empty());
  run_frames(375, 375, false, true);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].text, "a screen handoff has held the old picture for 5 seconds");
  // A black frame does not release the handoff's latch, and frames that repeat a game frame
  // (the game paused) do not advance the count.
  run_frames(376, 900, true, true);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(WatchTest, BlackCountsGameFramesNotHostFrames) {
  // 5,000 host frames are far beyond the 1,125 limit, but all carry game frame 7.
  for (int i = 0; i < 5'000; ++i)
    watch.frame({1'000'000'000 + i * 1'000'000ull, 7, true, true, false});
  EXPECT_TRUE(reports.empty()) << "a frozen game frame counter never reaches the limit";
}

TEST(DebugWatchPicture, DarkMeansNoChannelAbove15) {
  // The third value shows that the top byte is ignored; 0x10, or 16, is the lowest lit level.
  const std::uint32_t dark[] = {0x000000, 0x0F0F0F, 0xFF0F0F0F};
  EXPECT_TRUE(DebugWatch::is_black(dark, 3));
  EXPECT_TRUE(DebugWatch::is_black(nullptr, 0)) << "an empty picture counts as black";
  for (const std::uint32_t lit : {0x100000u, 0x001000u, 0x000010u}) {
    const std::uint32_t picture[] = {0, lit, 0};
    EXPECT_FALSE(DebugWatch::is_black(picture, 3)) << std::hex << lit;
  }
}

}  // namespace
}  // namespace tamrok::app
