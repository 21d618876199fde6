// Start-up stage timing with an injected clock: record lines, stages, the copy into the debug
// log, the closing summary and what is still recorded after it.

#include "core/startup_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/debug_log.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

std::int64_t g_now_ns = 0;
std::int64_t fake_clock() {
  return g_now_ns;
}
void advance_ms(double ms) {
  g_now_ns += static_cast<std::int64_t>(ms * 1'000'000.0);
}

class StartupTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now_ns = 7'000'000'000;
    startup::set_clock(fake_clock);
    startup::reset_for_test();
    startup::set_verbose(true);  // the cases below read the records on standard error
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    debug_log::stop();
    startup::set_clock(nullptr);
    startup::reset_for_test();
  }
  // Standard error since the last call.
  std::string stderr_text() {
    std::string text = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return text;
  }
  static void stage(const char* name, double ms) {
    startup::Stage timed(name);
    advance_ms(ms);
  }
};

TEST_F(StartupTiming, BeginMarksAndStages) {
  advance_ms(2.5);
  startup::begin();
  EXPECT_EQ(stderr_text(),
            "startup: 0.000 ms: process start (0.000 ms)\n"
            "startup: 2.500 ms: native main (0.000 ms)\n");
  advance_ms(1);
  startup::mark("window ready");
  EXPECT_EQ(stderr_text(), "startup: 3.500 ms: window ready (0.000 ms)\n");
  {
    startup::Stage outer("load resources");
    advance_ms(1);
    stage("tables", 12.5);
    advance_ms(0.25);
  }
  // Each stage records when it ends, so the outer one follows the one inside it.
  EXPECT_EQ(stderr_text(),
            "startup: 17.000 ms: tables (12.500 ms)\n"
            "startup: 17.250 ms: load resources (13.750 ms)\n");
  startup::platform_origin(7'000.0 - 10.0);  // the process began 10 ms before this module saw it
  startup::platform_stage("dyld", 7'000.0 - 8.0, 3.0);
  EXPECT_EQ(stderr_text(), "startup: 2.000 ms: dyld (3.000 ms)\n");
}

TEST_F(StartupTiming, RecordsReachTheDebugLogOnceItIsOpen) {
  const test::TempDir dir;
  startup::begin();
  startup::mark("before the log");
  startup::flush();  // no log yet: the entries wait
  ASSERT_TRUE(debug_log::start(dir.path(), "Tamrok 1.1.4", {}));
  startup::flush();
  startup::mark("after the log");
  startup::flush();  // nothing left to copy twice
  debug_log::stop();
  const std::string text = test::read_text(debug_log::current_file());
  const std::string expected =
      "startup: 0.000 ms: process start (0.000 ms)\n"
      "startup: 0.000 ms: native main (0.000 ms)\n"
      "startup: 0.000 ms: before the log (0.000 ms)\n"
      "startup: 0.000 ms: after the log (0.000 ms)\n"
      "session end: 0 critical, 0 errors, 0 warnings\n";
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
}

TEST_F(StartupTiming, FinishSummarisesTheLongestStages) {
  const std::pair<const char*, double> stages[] = {{"s1", 5}, {"s2", 1}, {"s3", 7}, {"s4", 3},
                                                   {"s5", 7}, {"s6", 2}, {"s7", 4}};
  for (const auto& [name, ms] : stages) stage(name, ms);
  advance_ms(1);
  stderr_text();
  startup::finish();
  EXPECT_EQ(stderr_text(),
            "startup: 30.000 ms: first frame presented (0.000 ms)\n"
            "startup: total 30.000 ms; top stages s3=7.000 ms; s5=7.000 ms; s1=5.000 ms; "
            "s7=4.000 ms; s4=3.000 ms;\n");
  startup::finish();
  EXPECT_EQ(stderr_text(), "") << "only the first finish reports";

  // Afterwards only background work is recorded.
  stage("background decode", 2);
  stage("late stage", 2);
  stage("background", 1);
  startup::mark("bg");
  EXPECT_EQ(stderr_text(),
            "startup: 32.000 ms: background decode (2.000 ms)\n"
            "startup: 35.000 ms: background (1.000 ms)\n");
}

TEST_F(StartupTiming, FewStagesAreFilledWithMarksAndTheLogGetsTheSummary) {
  const test::TempDir dir;
  ASSERT_TRUE(debug_log::start(dir.path(), "Tamrok 1.1.4", {}));
  startup::begin();
  stage("only", 4);
  startup::finish();
  const std::string summary =
      "startup: total 4.000 ms; top stages only=4.000 ms; process start=0.000 ms; native "
      "main=0.000 ms; first frame presented=0.000 ms;";
  EXPECT_NE(stderr_text().find(summary + "\n"), std::string::npos);
  debug_log::stop();
  const std::string text = test::read_text(debug_log::current_file());
  EXPECT_NE(text.find("startup: 4.000 ms: first frame presented (0.000 ms)\n" + summary + "\n"),
            std::string::npos)
      << text;
}

// Without --verbose the records and the summary reach only the debug log: a start prints no
// timing lines on the player's terminal. Asking for them later prints what was recorded.
TEST_F(StartupTiming, QuietUnlessVerboseWhileTheLogKeepsEverything) {
  startup::reset_for_test();  // verbose off, as a start is
  const test::TempDir dir;
  ASSERT_TRUE(debug_log::start(dir.path(), "Tamrok 1.1.4", {}));
  startup::begin();
  stage("tables", 3);
  startup::finish();
  EXPECT_EQ(stderr_text(), "");
  debug_log::stop();
  const std::string text = test::read_text(debug_log::current_file());
  for (const char* line : {"startup: 0.000 ms: process start (0.000 ms)\n",
                           "startup: 3.000 ms: tables (3.000 ms)\n",
                           "startup: total 3.000 ms; top stages tables=3.000 ms;"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  startup::set_verbose(true);
  EXPECT_EQ(stderr_text(),
            "startup: 0.000 ms: process start (0.000 ms)\n"
            "startup: 0.000 ms: native main (0.000 ms)\n"
            "startup: 3.000 ms: tables (3.000 ms)\n"
            "startup: 3.000 ms: first frame presented (0.000 ms)\n");
}

}  // namespace
}  // namespace tamrok
