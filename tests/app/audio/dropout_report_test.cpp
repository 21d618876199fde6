// The sound dropouts of a session: the terminal hears of the first and, at the end, of how many
// there were in all; the log keeps a warning at most every 10 seconds.

#include "app/audio/dropout_report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_home.h"

namespace tamrok::app {
namespace {

constexpr std::uint64_t kSecond = 1'000'000'000;
constexpr std::uint64_t kSettled = DropoutReport::kSettleFrames;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Look {
  std::uint64_t frame;
  std::uint64_t underruns;
  std::uint64_t seconds;
};

TEST(DropoutReport, TheTerminalHearsOfTheFirstAndOfTheCountAtTheEnd) {
  const struct {
    const char* name;
    std::vector<Look> looks;
    std::string terminal;  // exactly
    std::size_t logged;    // dropout warnings in the log
  } kCases[] = {
      {"the settling frames count nothing", {{0, 0, 0}, {kSettled - 1, 7, 1}}, "", 0},
      {"one dropout: one line, no count at the end",
       {{0, 3, 0}, {kSettled, 3, 1}, {kSettled + 1, 5, 2}},
       "tamrok: 2 sound dropout(s); buffer now 130 ms\n",
       1},
      {"a dropout every few seconds for a minute",
       {{0, 0, 0},
        {kSettled, 1, 1},
        {kSettled + 1, 2, 5},     // within the quiet time: counted by the next warning
        {kSettled + 2, 4, 12},    // logged: 3
        {kSettled + 3, 9, 30},    // logged: 5
        {kSettled + 4, 11, 60}},  // logged: 2
       "tamrok: 1 sound dropout(s); buffer now 130 ms\n"
       "tamrok: 11 sound dropouts in all this session (the warnings are in the log)\n",
       4},
      {"later dropouts within the quiet time are still counted at the end",
       {{0, 0, 0}, {kSettled, 1, 1}, {kSettled + 1, 6, 3}},
       "tamrok: 1 sound dropout(s); buffer now 130 ms\n"
       "tamrok: 6 sound dropouts in all this session (the warnings are in the log)\n",
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SessionLog log;
    DropoutReport report;
    testing::internal::CaptureStderr();
    for (const Look& look : c.looks) {
      report.check(look.frame, look.underruns, 130, look.seconds * kSecond);
    }
    report.finish();
    report.finish();  // once only
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.terminal);
    const std::string logged = log.text();
    EXPECT_EQ(count_of(logged, "WARNING audio: "), c.logged) << logged;
  }
}

TEST(DropoutReport, WithoutALogTheEndSaysTheRestAreNotKept) {
  DropoutReport report;
  testing::internal::CaptureStderr();
  report.check(0, 0, 130, 0);
  report.check(kSettled, 1, 130, kSecond);
  report.check(kSettled + 1, 4, 130, 20 * kSecond);
  report.finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: 1 sound dropout(s); buffer now 130 ms\n"
            "tamrok: 4 sound dropouts in all this session (this run keeps no session log; "
            "TAMROK_DEBUG_LOG=1 keeps one)\n");
}

}  // namespace
}  // namespace tamrok::app
