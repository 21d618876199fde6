// The session debug log with injected clocks: file names, line formats, repeat counts, the size
// cap, pruning, the previous-session check and crash records from a dying child process.

#include "core/debug_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace tamrok {
namespace {

namespace fs = std::filesystem;

// The clock hooks capture nothing, so the time they return lives in these globals and a test moves
// time by changing them. The monotonic value drives the elapsed stamp on report lines; the wall
// value drives the file name and the date in the header.
std::int64_t g_monotonic_ns = 0;
std::int64_t g_wall_ms = 0;
std::int64_t fake_monotonic() {
  return g_monotonic_ns;
}
std::int64_t fake_wall() {
  return g_wall_ms;
}
// Converting to UTC keeps the expected names and dates the same in whatever time zone the tests
// run. A null from gmtime_r is passed on as false.
bool utc(std::time_t seconds, std::tm* out) {
  return gmtime_r(&seconds, out) != nullptr;
}

constexpr std::int64_t kStartMs = 1704164645006;  // 2024-01-02 03:04:05.006 UTC
constexpr const char* kProduct = "Tamrok 1.1.4";
constexpr const char* kLegend =
    "# WARNING: cosmetic, or a fallback took over; fix if cheap. ERROR: a feature failed or the "
    "game looks wrong; fix before release. CRITICAL: a crash or lost progress; fix first.\n";
// The legend is spelled out again here, so a change to kLegend must be made in both places. The
// date line takes 34 bytes and the legend 176, which puts 210 bytes ahead of the first report; the
// size tests depend on that sum.
constexpr const char* kFirstLines =
    "Tamrok 1.1.4, 2024-01-02 03:04:05\n"
    "# WARNING: cosmetic, or a fallback took over; fix if cheap. ERROR: a feature failed or the "
    "game looks wrong; fix before release. CRITICAL: a crash or lost progress; fix first.\n";

// The logger is a set of free functions whose state outlasts a call, so the fixture gives each
// test a new folder and known clocks, and afterwards puts that state back.
class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_monotonic_ns = 5'000'000'000;  // the log counts from its own start, not from zero
    g_wall_ms = kStartMs;
    debug_log::set_clock({fake_monotonic, fake_wall, utc});
  }
  // This also runs when an ASSERT leaves a test early, so a log still open then is closed here. A
  // context or clock left set would carry over into the next test of the process.
  void TearDown() override {
    debug_log::stop();
    debug_log::set_context("");
    debug_log::set_clock({});
  }

  bool start(debug_log::Limits limits = {}) {
    return debug_log::start(dir_.path(), kProduct, limits);
  }
  // What the log holds after its two opening lines.
  std::string body() {
    // current_file still names the log after stop, so the closing lines can be read as well. If
    // the text is shorter than the opening lines, substr throws and the test fails.
    const std::string text = test::read_text(debug_log::current_file());
    EXPECT_EQ(text.rfind(kFirstLines, 0), 0u) << text;
    return text.substr(std::string(kFirstLines).size());
  }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      out.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order. Sorting by bytes lists logs oldest first, because the
    // stamp in their names runs from year down to millisecond in fixed widths.
    std::sort(out.begin(), out.end());
    return out;
  }
  void old_log(const std::string& name, const std::string& text) {
    test::write_bytes(dir_.path() / name, text);
  }

  test::TempDir dir_;
  // A fixed home lets the expected "~" lines hold on any machine.
  test::ScopedEnv home_{"HOME", "/Users/ab"};
};

TEST_F(DebugLog, StartWritesTheHeaderAndStopTheSummary) {
  EXPECT_EQ(std::string(kLegend).size(), 176u);
  EXPECT_FALSE(debug_log::active());
  ASSERT_TRUE(start());
  EXPECT_TRUE(debug_log::active());
  EXPECT_EQ(fs::path(debug_log::current_file()).filename(), "tamrok-20240102-030405-006.log");
  debug_log::info("startup: 1.000 ms: native main (0.000 ms)");
  debug_log::stop();
  EXPECT_FALSE(debug_log::active());
  // An info line is written as given, without time, severity or component, and leaves all three
  // counts at zero.
  EXPECT_EQ(body(),
            "startup: 1.000 ms: native main (0.000 ms)\n"
            "session end: 0 critical, 0 errors, 0 warnings\n");
  debug_log::stop();  // a second stop does nothing
  EXPECT_EQ(fs::path(debug_log::current_file()).filename(), "tamrok-20240102-030405-006.log");

  // The folder is created, parents included.
  EXPECT_TRUE(debug_log::start(dir_.path() / "a" / "b", kProduct, {}));
  // The name has no suffix although the same millisecond was already used in dir_: names only have
  // to be unique within their own folder.
  EXPECT_TRUE(fs::exists(dir_.path() / "a" / "b" / "tamrok-20240102-030405-006.log"));
}

TEST_F(DebugLog, WithoutALogReportsOnlyReachStandardError) {
  // GoogleTest allows one stderr capture at a time, so each CaptureStderr has to be closed by
  // GetCapturedStderr before the next one begins.
  testing::internal::CaptureStderr();
  debug_log::warnf("config", "no log %d", 1);
  debug_log::info("ignored");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tamrok: no log 1\n");
  EXPECT_FALSE(debug_log::active());
  EXPECT_TRUE(files().empty());

  // A folder that cannot be made, or a file where it belongs: the log stays off, says so once
  // naming the folder, and reports still reach standard error.
  test::write_bytes(dir_.path() / "file", "x");
  // The first path fails because its parent is a file, the second because it is a file itself.
  // Both must give the same message, and the file must keep its content.
  for (const fs::path& logs : {dir_.path() / "file" / "below", dir_.path() / "file"}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(debug_log::start(logs, kProduct, {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tamrok: " + logs.string() + " is not a folder: this session keeps no log\n");
    EXPECT_FALSE(debug_log::active());
  }
  EXPECT_EQ(test::read_text(dir_.path() / "file"), "x");
}

TEST_F(DebugLog, RepeatsAreCountedAndSeparateKeysKeepTheirLines) {
  ASSERT_TRUE(start());
  testing::internal::CaptureStderr();
  // Five equal warnings become one line when first seen and one "repeated 5 times" line at stop,
  // so the repeat count includes the first occurrence.
  for (int i = 0; i < 5; ++i) debug_log::warnf("config", "bad line %d", 7);
  debug_log::errorf("config", "bad line %d", 7);
  debug_log::warnf("audio", "bad line %d", 7);
  debug_log::criticalf("save", "lost %s", "slot 2");
  // The finished text equals what errorf formatted above, so both calls share one key made of
  // severity, component and text. That gives "repeated 2 times" for the ERROR, while the same
  // words under WARNING or audio stay separate.
  debug_log::report(debug_log::Severity::Error, "config", "bad line 7");
  const std::string console = testing::internal::GetCapturedStderr();
  // Folding applies to the log alone: 5 + 1 + 1 + 1 + 1 calls give nine terminal lines.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 9) << "every report is printed";
  debug_log::stop();
  EXPECT_EQ(body(),
            "00:00:00 WARNING config: bad line 7\n"
            "00:00:00 ERROR config: bad line 7\n"
            "00:00:00 WARNING audio: bad line 7\n"
            "00:00:00 CRITICAL save: lost slot 2\n"
            "repeated 2 times: ERROR config: bad line 7\n"
            "repeated 5 times: WARNING config: bad line 7\n"
            "session end: 1 critical, 2 errors, 6 warnings\n");
}

TEST_F(DebugLog, ElapsedTimeHomeAndContext) {
  ASSERT_TRUE(start());
  // 3,725.5 s is 1 h 2 min 5.5 s and is logged as 01:02:05: the fraction is dropped, not rounded.
  g_monotonic_ns += 3'725'500'000'000;  // 3,725.5 s
  debug_log::warnf("config", "a");
  // Taking back the earlier step makes the total exactly 100 hours, which shows that the hour
  // field grows to three digits instead of wrapping. The LL suffix makes the product 64-bit, as
  // 3.6e14 does not fit in an int.
  g_monotonic_ns += 100LL * 3600 * 1'000'000'000 - 3'725'500'000'000;
  debug_log::warnf("config", "b");
  debug_log::set_context("map 12");
  testing::internal::CaptureStderr();
  debug_log::warnf("tables", "cannot read /Users/ab/x.csv (/Users/ab/)");
  // The terminal gets the path in full and no context. Only the log shortens the home folder to
  // "~" and appends "[map 12]", and only on lines reported after set_context.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: cannot read /Users/ab/x.csv (/Users/ab/)\n");
  debug_log::stop();
  EXPECT_EQ(body(),
            "01:02:05 WARNING config: a\n"
            "100:00:00 WARNING config: b\n"
            "100:00:00 WARNING tables: cannot read ~/x.csv (~/) [map 12]\n"
            "session end: 0 critical, 0 errors, 3 warnings\n");
}

// A message up to the line limit is written whole, to the log and to the terminal; a longer one
// (a whole file's cell quoted in it) keeps its first bytes and says how long it was, whichever
// way it was reported, and is never formatted or copied at its full length.
TEST_F(DebugLog, LongMessagesAreWholeUpToTheLimitAndCutPastIt) {
  ASSERT_TRUE(start());
  std::vector<std::string> texts;
  // With the " 7" added by the format, the messages are 1024, 1025, 1026, 1027 and 4002 bytes
  // long, so an error of one byte around 1024 shows up.
  for (const std::size_t length : {1022u, 1023u, 1024u, 1025u, 4000u}) {
    std::string text;
    // Numbered words make a lost or shifted stretch visible, which a run of one letter would hide.
    // The text is then cut to length - 1 and closed with a full stop, so a missing last byte shows
    // too.
    for (std::size_t i = 0; text.size() < length; ++i) text += "word" + std::to_string(i) + " ";
    text.resize(length - 1);
    text += '.';
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    testing::internal::CaptureStderr();
    debug_log::warnf("config", "%s %d", text.c_str(), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tamrok: " + text + " 7\n") << text.size();
  }
  debug_log::stop();
  for (const std::string& text : texts) {
    EXPECT_NE(body().find("WARNING config: " + text + " 7\n"), std::string::npos) << text.size();
  }

  // The clock has not moved, so this second start opens a new file with a suffixed name, and the
  // texts above are not in it.
  ASSERT_TRUE(start());
  const std::string cell(60'000'000, 'x');
  // The cut message also has to hold the words before the cell and the mark of the cut. The test
  // therefore asks for 64 bytes less than the limit in x's, not for the full limit.
  const std::string kept_x(debug_log::kMessageLimit - 64, 'x');
  // Each entry sends the same oversized cell through a different reporting call. The two
  // warn_lines entries differ because one warning and several warnings are worded differently on
  // the terminal.
  const std::function<void()> ways[] = {
      [&] { debug_log::warnf("tables", "bad value '%s'", cell.c_str()); },
      [&] { debug_log::report(debug_log::Severity::Error, "tables", "bad value '" + cell + "'"); },
      [&] { debug_log::warn_lines("tables", "a.csv", {"bad value '" + cell + "'"}); },
      [&] {
        debug_log::warn_lines("tables", "b.csv", {"bad value '" + cell + "'", "two"});
      },
      [&] { debug_log::notice("bad value '" + cell + "'"); },
      [&] { debug_log::say("bad value '" + cell + "'"); },
  };
  for (const auto& way : ways) {
    testing::internal::CaptureStderr();
    way();
    const std::string said = testing::internal::GetCapturedStderr();
    // The spare 128 bytes cover what is added around the message, such as "tamrok: ", the warning
    // count and the mark of the cut.
    EXPECT_LE(said.size(), debug_log::kMessageLimit + 128) << said.substr(0, 200);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said.substr(0, 200);
    EXPECT_NE(said.find("bad value '" + std::string(64, 'x')), std::string::npos);
    EXPECT_NE(said.find("... ("), std::string::npos) << "the cut is marked";
  }
  debug_log::stop();
  const std::string text = test::read_text(debug_log::current_file());
  // Twelve bounded lines leave room for the six calls, the extra "two" line and the opening and
  // closing lines, yet stay far below a single uncut cell.
  EXPECT_LT(text.size(), 12 * (debug_log::kMessageLimit + 128)) << "every logged line is cut";
  EXPECT_NE(text.find("bad value '" + kept_x), std::string::npos);
  // The length named is that of the whole message before cutting: 11 bytes of "bad value '",
  // 60,000,000 of cell and 1 closing quote.
  EXPECT_NE(text.find("... (60000012 bytes)"), std::string::npos) << "the cut names the length";
}

// The warnings of one file: one terminal line with the count and the first, every line in the
// log; a single warning reads as any other.
TEST_F(DebugLog, ManyWarningsOfOneFileAreOneTerminalLine) {
  ASSERT_TRUE(start());
  const std::vector<std::string> warnings = {"line 2: bad id", "line 3: bad id", "line 9: x"};
  testing::internal::CaptureStderr();
  debug_log::warn_lines("tables", "mods/a/monsters.csv", warnings);
  debug_log::warn_lines("tables", "items.csv", {"line 4: hp: bad value 'q'"});
  // An empty list must leave no trace, neither a "0 warnings" line on the terminal nor the file's
  // name in the log.
  debug_log::warn_lines("tables", "none.csv", {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: mods/a/monsters.csv: 3 warnings, the first: line 2: bad id (every one is "
            "in the log)\n"
            "tamrok: items.csv: line 4: hp: bad value 'q'\n");
  debug_log::stop();
  const std::string text = body();
  for (const std::string& warning : warnings) {
    EXPECT_NE(text.find("WARNING tables: mods/a/monsters.csv: " + warning + "\n"),
              std::string::npos)
        << warning << "\n"
        << text;
  }
  EXPECT_NE(text.find("WARNING tables: items.csv: line 4: hp: bad value 'q'\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("none.csv"), std::string::npos) << text;
}

// File text quoted in a report cannot forge a line or drive the terminal, whichever caller
// quoted it; a caller's own escapes stay as they were.
TEST_F(DebugLog, ControlCharactersAreEscapedOnTheirWayOut) {
  ASSERT_TRUE(start());
  testing::internal::CaptureStderr();
  debug_log::warnf("tables", "items.csv: column 'hp\n00:00:00 ERROR forged\x1b[2J': unknown");
  // Newline and tab become \n and \t, while other control bytes become \x with two hex digits, so
  // a carriage return before "b" reads \x0db. Backslashes are not doubled, which is why the
  // caller's own \x07 comes out unchanged.
  debug_log::warn_lines("tables", "mods/a\tb/x.csv", {"line 2: 'a\rb'", "line 3: \\x07"});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "tamrok: items.csv: column 'hp\\n00:00:00 ERROR forged\\x1b[2J': unknown\n"
            "tamrok: mods/a\\tb/x.csv: 2 warnings, the first: line 2: 'a\\x0db' (every one is "
            "in the log)\n");
  debug_log::stop();
  // The summary counts three warnings although the terminal showed two lines, because each entry
  // passed to warn_lines is a report of its own.
  EXPECT_EQ(body(),
            "00:00:00 WARNING tables: items.csv: column 'hp\\n00:00:00 ERROR forged\\x1b[2J': "
            "unknown\n"
            "00:00:00 WARNING tables: mods/a\\tb/x.csv: line 2: 'a\\x0db'\n"
            "00:00:00 WARNING tables: mods/a\\tb/x.csv: line 3: \\x07\n"
            "session end: 0 critical, 0 errors, 3 warnings\n");
}

// A run that keeps no log (a --frames or fixture run, TAMROK_DEBUG_LOG=0) cannot point at it: the
// terminal says the rest are not kept and how to keep them.
TEST_F(DebugLog, WithoutALogTheTerminalSaysWhereTheRestWent) {
  testing::internal::CaptureStderr();
  debug_log::warn_lines("tables", "a.csv", {"line 2: bad", "line 3: bad"});
  // The last argument is detail meant for the log. Without a log the terminal prints the summary
  // and the hint, but not "r1, r2, r3".
  debug_log::warn_detail("text", "3 rows left out", "r1, r2, r3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: a.csv: 2 warnings, the first: line 2: bad (the others are not shown: this "
            "run keeps no session log; TAMROK_DEBUG_LOG=1 keeps one)\n"
            "tamrok: 3 rows left out (this run keeps no session log; TAMROK_DEBUG_LOG=1 keeps "
            "one)\n");
}

// The terminal's count of one file's warnings says how many the log really kept.
TEST_F(DebugLog, AFullLogIsNotClaimedToHoldEveryWarning) {
  // Room for the opening lines and one 44-byte warning line.
  ASSERT_TRUE(start({4096 + std::string(kFirstLines).size() + 50, 10}));
  // The cap is 4096 + 210 + 50 bytes, and the last 4096 are held back from ordinary reports. The
  // opening lines use 210, so 50 remain: the first 44-byte line fits and a second does not.
  testing::internal::CaptureStderr();
  debug_log::warn_lines("tables", "a.csv", {"line 2: bad", "line 3: bad", "line 4: bad"});
  debug_log::warn_lines("tables", "b.csv", {"line 2: bad", "line 3: bad"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: a.csv: 3 warnings, the first: line 2: bad (1 of them in the log, which is "
            "full)\n"
            "tamrok: b.csv: 2 warnings, the first: line 2: bad (the log is full: none of them is "
            "in it)\n");
  debug_log::stop();
  // Two warnings of a.csv and both of b.csv found no room, which makes four.
  EXPECT_NE(body().find("log full: 4 reports were only counted\n"), std::string::npos) << body();
}

// A reader that keeps only the first of its warnings and counts the rest (the text table's) has
// them counted on the terminal and in the log, never claimed to be in it one by one.
TEST_F(DebugLog, WarningsAReaderOnlyCountedAreNotClaimedToBeInTheLog) {
  ASSERT_TRUE(start());
  testing::internal::CaptureStderr();
  // The last argument is how many warnings the reader counted without passing them on. The
  // terminal adds them to the list, 2 + 599998 = 600000, and the log gets one line for them.
  debug_log::warn_lines("text", "English text", {"line 2: bad", "line 3: bad"}, 599998);
  debug_log::warn_lines("text", "one.csv", {"line 2: bad"}, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamrok: English text: 600000 warnings, the first: line 2: bad (the first 2 are in the "
            "log, the rest counted)\n"
            "tamrok: one.csv: line 2: bad\n");
  debug_log::stop();
  EXPECT_NE(body().find("WARNING text: English text: 599998 more warnings, counted but not "
                        "listed\n"),
            std::string::npos)
      << body();
}

TEST_F(DebugLog, SizeCapKeepsRoomForCriticals) {
  // 0x40000 is 262144 bytes, so ordinary lines must end by 258048. After the 210 opening bytes
  // that is room for 2046 lines of 126 bytes, ending at 258006.
  constexpr std::uint64_t kCap = 0x40000;
  ASSERT_TRUE(start({kCap, 10}));
  testing::internal::CaptureStderr();
  // Lines of 126 bytes: "00:00:00 WARNING config: " + 100 bytes + "\n".
  const auto message = [](const char* kind, int i) {
    // The index makes each message distinct; equal ones would be folded as repeats and the log
    // would never fill. Padding to 100 bytes keeps the line length constant as the index grows.
    std::string text = std::string(kind) + std::to_string(i);
    return text + std::string(100 - text.size(), '.');
  };
  int warnings = 0;
  // 2100 lines would need 264600 bytes, more than the whole cap, so the later ones are certain to
  // be counted without being written.
  for (; warnings < 2100; ++warnings)
    debug_log::warnf("config", "%s", message("w", warnings).c_str());
  debug_log::errorf("config", "only counted");
  std::string text = test::read_text(debug_log::current_file());
  const std::size_t full = text.find("log full: further messages are only counted\n");
  ASSERT_NE(full, std::string::npos);
  // 44 is the length of the log-full line with its newline. The errorf call above came after the
  // log was full and must add nothing.
  EXPECT_EQ(text.size(), full + 44) << "nothing follows the log-full line";
  EXPECT_LE(full, kCap - 4096);
  EXPECT_GT(full + 126, kCap - 4096) << "the first line that did not fit was replaced";

  int criticals = 0;
  // A critical line is 127 bytes, one more than a warning. From 258050 on, 32 of them fit below
  // 262144, so the last eight of the forty are only counted.
  for (; criticals < 40; ++criticals) {
    debug_log::criticalf("config", "%s", message("c", criticals).c_str());
  }
  testing::internal::GetCapturedStderr();
  text = test::read_text(debug_log::current_file());
  EXPECT_LE(text.size(), kCap);
  EXPECT_GT(text.size() + 127, kCap) << "criticals fill the reserve up to the cap";
  EXPECT_NE(text.find("CRITICAL config: c0"), std::string::npos);
  EXPECT_EQ(text.find("log full", full + 1), std::string::npos) << "one log-full line at most";
  debug_log::stop();
  text = test::read_text(debug_log::current_file());
  // The totals include reports that were never written: all 40 criticals, the one error and all
  // 2100 warnings.
  const std::string summary = "\nsession end: 40 critical, 1 errors, 2100 warnings\n";
  EXPECT_EQ(text.substr(text.size() - summary.size()), summary);
}

TEST_F(DebugLog, TinyCapFillsAtTheFirstWarning) {
  // The cap is smaller than both the 4096-byte reserve and the 210 opening bytes. The opening,
  // log-full and closing lines are written regardless of it, while the warning and even the
  // critical are only counted.
  ASSERT_TRUE(start({100, 10}));
  testing::internal::CaptureStderr();
  debug_log::warnf("config", "first");
  debug_log::criticalf("config", "too big for 100 bytes");
  testing::internal::GetCapturedStderr();
  debug_log::stop();
  EXPECT_EQ(body(),
            "log full: further messages are only counted\n"
            "log full: 2 reports were only counted\n"
            "session end: 1 critical, 0 errors, 1 warnings\n");
}

TEST_F(DebugLog, NamesSortAfterTheNewestLog) {
  ASSERT_TRUE(start());
  debug_log::stop();
  ASSERT_TRUE(start());  // the same millisecond
  debug_log::stop();
  // The clock now gives 03:03:05, which would sort before the existing logs. The new name is
  // instead built from the newest one by adding an "a"; since "." sorts before "a", the order 006,
  // 006a, 006aa is the order of creation.
  g_wall_ms -= 60'000;  // a clock set back
  ASSERT_TRUE(start());
  debug_log::stop();
  EXPECT_EQ(files(), (std::vector<std::string>{"tamrok-20240102-030405-006.log",
                                               "tamrok-20240102-030405-006a.log",
                                               "tamrok-20240102-030405-006aa.log"}));
}

TEST_F(DebugLog, PreviousSessionCheck) {
  old_log("tamrok-20230101-000000-000.log", "x\n");  // older, not the one checked
  // "crashed" counts as an ending, because that session left its record. The older log has no
  // ending and still causes no report, as only the newest one is looked at.
  old_log("tamrok-20230102-000000-000.log", "x\nsession end: crashed\n");
  ASSERT_TRUE(start());
  debug_log::stop();
  EXPECT_EQ(body(), "session end: 0 critical, 0 errors, 0 warnings\n");

  // The log just written would otherwise be the newest old one. With it gone, the planted 005 log,
  // one millisecond before the new session, takes that place.
  fs::remove(debug_log::current_file());
  old_log("tamrok-20240102-030405-005.log", "Tamrok 1.1.4, ...\n00:00:01 WARNING a: b\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(start());
  debug_log::warnf("config", "later");
  testing::internal::GetCapturedStderr();
  debug_log::stop();
  // The finding is an ordinary ERROR of the new session, so it appears in the new log and in its
  // error count.
  EXPECT_EQ(body(),
            "00:00:00 ERROR session: the previous session never ended (killed, hung, or lost "
            "power): tamrok-20240102-030405-005.log\n"
            "00:00:00 WARNING config: later\n"
            "session end: 0 critical, 1 errors, 1 warnings\n");
}

// The newest old log is anything a user can put in the folder: it is read without blocking, only
// if it is a regular file within the cap, and only its end, so no start hangs or eats memory.
TEST_F(DebugLog, PreviousSessionCheckReadsOnlyAnOldLogsEnd) {
  const std::string old_name = "tamrok-20200101-000000-003.log";
  const fs::path old = dir_.path() / old_name;
  const std::string ended = "session end: 0 critical, 0 errors, 0 warnings\n";
  const std::string never = "the previous session never ended (killed, hung, or lost power): ";
  // Each plant function puts one kind of entry under the old log's name, and said is what start
  // must then print. Opening a FIFO to read normally waits for a writer, and /dev/zero never ends,
  // so a plain read of either would not return.
  const struct {
    const char* what;
    std::function<void()> plant;
    std::string said;  // the terminal's line, empty for none
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(old.c_str(), 0600), 0); },
       "the previous session's log was not checked: " + old.string() + " is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", old); },
       "the previous session's log was not checked: " + old.string() + " is not a regular file"},
      {"a sparse file over the cap",
       [&] {
         old_log(old_name, "");
         // The file has a size of 2 GiB but takes up almost no disk space. The limit named is 64
         // << 20 = 67108864 bytes and does not follow the 0x40000 cap given to start, since the 1
         // MiB logs below are still checked.
         fs::resize_file(old, std::uint64_t{2} << 30);
       },
       "the previous session's log was not checked: " + old.string() + " is larger than " +
           std::to_string(64 << 20) + " bytes"},
      {"a long log that ended",
       [&] { old_log(old_name, std::string(1 << 20, 'x') + "\n" + ended); }, ""},
      {"a long log that did not end",
       [&] { old_log(old_name, ended + std::string(1 << 20, 'x') + "\n"); }, never + old_name},
      {"a link to a log that ended",
       [&] {
         old_log("elsewhere.txt", ended);
         fs::create_symlink(dir_.path() / "elsewhere.txt", old);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // fs::remove deletes a link itself, not its target, so /dev/zero is untouched. Clearing the
    // folder also removes the previous case's log, which would otherwise be the newest.
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    c.plant();
    testing::internal::CaptureStderr();
    // A keep value of 0 turns pruning off, so the planted entry stays in the folder.
    ASSERT_TRUE(start({0x40000, 0}));
    const std::string said = testing::internal::GetCapturedStderr();
    debug_log::stop();
    EXPECT_EQ(said, c.said.empty() ? "" : "tamrok: " + c.said + "\n");
  }
}

TEST_F(DebugLog, PruningKeepsTheNewestLogs) {
  const struct {
    std::int32_t keep;
    std::size_t old_left;
  } cases[] = {{10, 9}, {1, 0}, {0, 12}, {-3, 12}};
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    std::vector<std::string> old;
    for (int i = 10; i < 22; ++i) {
      old.push_back("tamrok-202301" + std::to_string(i) + "-000000-000.log");
      // Ending each old log properly keeps the previous-session check quiet during this test.
      old_log(old.back(), "session end: 0 critical, 0 errors, 0 warnings\n");
    }
    old_log("other.txt", "not a log");
    ASSERT_TRUE(start({0x40000, c.keep}));
    debug_log::stop();
    std::vector<std::string> expected = {"other.txt"};
    // The survivors are the last old_left names, as old was filled in ascending order. other.txt
    // does not have a log's name, so it is neither counted nor removed.
    expected.insert(expected.end(), old.end() - static_cast<std::ptrdiff_t>(c.old_left), old.end());
    expected.push_back("tamrok-20240102-030405-006.log");
    EXPECT_EQ(files(), expected) << "keep " << c.keep;
  }
}

TEST_F(DebugLog, CrashRecordForTest) {
  ASSERT_TRUE(start());
  debug_log::set_context(std::string(200, 'c'));
  debug_log::write_crash_for_test("invalid memory access (SIGSEGV)");
  debug_log::write_crash_for_test("second");  // the descriptor is spent: nothing
  debug_log::stop();
  // The crash record carries no time, and only 159 of the 200 context bytes are kept. This process
  // survives its record, so stop adds the usual summary after "crashed".
  EXPECT_EQ(body(), "CRITICAL crash: invalid memory access (SIGSEGV) [" + std::string(159, 'c') +
                        "]\nsession end: crashed\n"
                        "session end: 0 critical, 0 errors, 0 warnings\n");

  // The handlers run on a 64 KiB alternate stack.
  stack_t alternate;
  // A null first argument only asks for the current alternate stack. The check comes after stop,
  // so the stack and the handlers are expected to outlive the log. Without SA_ONSTACK a handler
  // could not run once the normal stack was used up.
  ASSERT_EQ(sigaltstack(nullptr, &alternate), 0);
  EXPECT_EQ(alternate.ss_size, 65536u);
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction action;
    ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
    EXPECT_TRUE(action.sa_flags & SA_ONSTACK) << "signal " << signal;
  }
}

void throw_boom() {
  throw std::runtime_error("boom");
}
// An exception leaving a noexcept function ends in std::terminate with the exception in flight.
void call_without_unwinding() noexcept {
  throw_boom();
}

// Runs `crash` in a child with a started log; returns the wait status and the log's text.
template <typename Crash>
std::pair<int, std::string> crash_in_child(const fs::path& dir, Crash crash) {
  // The child leaves through _exit, so it never returns into the test runner or runs its exit
  // handlers. Status 3 means the log did not start and 4 that crash() returned; either way the
  // caller's check for death by signal fails.
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!debug_log::start(dir, kProduct, {})) _exit(3);
    debug_log::set_context("map 12");
    debug_log::warnf("config", "before the crash");
    crash();
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string text;
  // The folder is expected to hold only the child's log, so callers pass a new one for each run;
  // with more files, whichever came last would be returned.
  for (const auto& entry : fs::directory_iterator(dir)) text = test::read_text(entry.path());
  return {status, text};
}

TEST(DebugLogCrash, FatalSignalsLeaveARecordAndStillKill) {
  const struct {
    int signal;
    const char* text;
  } cases[] = {{SIGSEGV, "invalid memory access (SIGSEGV)"},
               {SIGABRT, "aborted (SIGABRT)"},
               {SIGFPE, "arithmetic fault (SIGFPE)"},
               {SIGILL, "illegal instruction (SIGILL)"},
               {SIGBUS, "fatal signal"}};
  for (const auto& c : cases) {
    const test::TempDir dir;
    // The handler has to write its record and then let the same signal end the process, so that
    // the parent still sees the true cause of death.
    const auto [status, text] = crash_in_child(dir.path(), [&] { raise(c.signal); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
        << "the child should die by signal " << c.signal << "; wait status " << status;
    // These tests do without the fixture and its fake clocks, so the expected text starts after
    // the time stamp.
    const std::string tail =
        std::string("WARNING config: before the crash [map 12]\nCRITICAL crash: ") + c.text +
        " [map 12]\nsession end: crashed\n";
    // Taking the smaller length keeps the subtraction from wrapping when the log is shorter than
    // the expected tail; the whole text is then compared and printed.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
  }
}

TEST(DebugLogCrash, UncaughtExceptionLeavesItsMessage) {
  const test::TempDir dir;
  const auto [status, text] = crash_in_child(dir.path(), [] { call_without_unwinding(); });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "wait status " << status;
  // std::terminate ends in SIGABRT, but the exception's text must be the last record. A second
  // "aborted (SIGABRT)" record from the signal handler would break this match.
  const std::string tail = "CRITICAL crash: boom [map 12]\nsession end: crashed\n";
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
}

}  // namespace
}  // namespace tamrok
