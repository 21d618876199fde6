// Input movies: the file format as read and written, replay, recording, and the rules that keep
// a movie from ever being lost.

#include "app/game_options/input_movie.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/command_line.h"
#include "app/shell/launch_args.h"
#include "core/read_file.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

constexpr std::uint16_t kUp = 0x0010;
constexpr std::uint16_t kRight = 0x0020;
constexpr std::uint16_t kDown = 0x0040;
constexpr std::uint16_t kLeft2 = 0x0800;
constexpr std::uint16_t kStart = 0x0002;
constexpr std::uint16_t kA = 0x0004;
constexpr std::uint16_t kB = 0x0008;
constexpr const char* kRom = "0123456789abcdef0123456789abcdef01234567";

TEST(ButtonNames, AreWrittenInTheirFixedOrder) {
  EXPECT_EQ(button_names(0), "");
  // The written order is not the bit order: right comes before a although its bit is the higher
  // one.
  EXPECT_EQ(button_names(kA | kRight), "right,a");
  // 0x0FFE has bits 1 to 11 set, one for each name. 0xF001 below holds the other five bits of the
  // mask.
  EXPECT_EQ(button_names(0x0FFE), "up,right,down,left,up2,right2,down2,left2,start,a,b");
  EXPECT_EQ(button_names(0xF001), "") << "bits outside the eleven names are not written";
}

// Parsing is tested through real files, since the readers take a path. read() uses one file name,
// so each call replaces the text of the call before.
class MovieFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    test::write_bytes(path, text);
    return path;
  }
  std::vector<MovieEntry> read(const std::string& text) {
    return read_input_movie(write("movie.txt", text));
  }

  test::TempDir dir;
};

TEST_F(MovieFiles, LinesBecomeSortedEntries) {
  struct Case {
    const char* what;
    std::string text;
    // The order is part of the comparison: entries for the same frame must stay in file order,
    // because the replay lets the last of them win.
    std::vector<MovieEntry> expected;
  };
  // A line is an entry only if a number comes first after any blanks. Unknown names are dropped
  // singly, so "30 A" still becomes a release at frame 30. The final "12" under a header is
  // dropped because it may be the start of a longer number such as 120, while a file without a
  // header keeps its unfinished last line. A number too large for the counter becomes the highest
  // frame.
  const Case cases[] = {
      {"one line", "0 a\n", {{0, kA}}},
      {"the example line", "120 right,a\n", {{120, kRight | kA}}},
      {"a number alone releases everything", "10\n", {{10, 0}}},
      {"blanks, commas and CR LF", "  7   up,,down , b\r\n", {{7, kUp | kDown | kB}}},
      {"words and comments are skipped",
       "# tamrok-movie 1 rom=x\nhello 5 a\n#9 b\n3 b\n",
       {{3, kB}}},
      {"names are lower case exactly",
       "30 A\n31 start,left2,bogus\n",
       {{30, 0}, {31, kStart | kLeft2}}},
      {"sorted by frame", "90 b\n10 a\n50 up\n", {{10, kA}, {50, kUp}, {90, kB}}},
      {"one frame keeps its file order", "50 a\n50 b\n40 up\n", {{40, kUp}, {50, kA}, {50, kB}}},
      {"a last line without line feed", "0 a\n40 b", {{0, kA}, {40, kB}}},
      {"a recorded movie cut off mid-line",
       "# tamrok-movie 1 rom=x\n0 a\n40 b\n12",
       {{0, kA}, {40, kB}}},
      {"a recorded movie cut off after a line",
       "# tamrok-movie 1 rom=x\n0 a\n40 b\n",
       {{0, kA}, {40, kB}}},
      {"a frame past the counter", "99999999999999999999999 a\n", {{~std::uint64_t{0}, kA}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.what;
}

// Esper prompt answers sit beside the buttons, sorted by frame, and never read as buttons; the
// replay hands each out once, for its own frame, and yes where none was kept.
TEST_F(MovieFiles, EsperAnswersAreReadApartAndGivenOutOncePerFrame) {
  // An answer needs a frame number and the full word yes or no. The lines with x for a frame, no
  // word, "maybe" or a bare "n" are dropped, and none of them turns into a button entry.
  const MovieFile movie = load_input_movie(
      write("a.movie",
            "# tamrok-movie 1 rom=x\n0 a\nesper 9 no\n  esper 4 yes\r\nesper 9 yes\nesper x no\n"
            "esper 12\nesper 13 maybe\n14 b\nesper 20 n"));
  EXPECT_EQ(movie.entries, (std::vector<MovieEntry>{{0, kA}, {14, kB}}));
  // Frame 9 keeps both of its answers in file order, since two prompts can come up in one frame.
  EXPECT_EQ(movie.answers, (std::vector<MovieAnswer>{{4, true}, {9, false}, {9, true}}));

  InputMovie replay;
  EXPECT_EQ(replay.prompt_answer(9), -1) << "without a replay the player answers";
  replay.answers = {{4, true}, {9, false}, {9, true}, {30, false}};
  // The answer for frame 4 is passed over as no prompt came then. Frame 9 gives no, then yes, and
  // the third prompt finds nothing left and gets yes. Asking at 25 must not use up the answer kept
  // for 30, which is then handed out once.
  const std::pair<std::uint64_t, int> asked[] = {{9, 0}, {9, 1}, {9, 1}, {25, 1}, {30, 0}, {30, 1}};
  for (const auto& [frame, answer] : asked) {
    EXPECT_EQ(replay.prompt_answer(frame), answer) << "a prompt at frame " << frame;
  }
}

TEST_F(MovieFiles, AnOverLongLineIsOneEntryNotSeveral) {
  // Cut into 255-character chunks, the tail "400 b" would read as an entry of its own.
  std::string line = "7 a";
  // "7 a" and 252 commas make exactly 255 characters, so a cut at that length would fall right
  // before "400 b". Read as one line, 400 is just an unknown name and b joins a at frame 7.
  line.append(252, ',');
  line += "400 b\n";
  ASSERT_GT(line.size(), 255u);
  EXPECT_EQ(read(line + "9 up\n"), (std::vector<MovieEntry>{{7, kA | kB}, {9, kUp}}));
}

TEST_F(MovieFiles, AnUnreadableMovieGivesAnEmptyReplay) {
  testing::internal::CaptureStderr();
  const MovieFile movie = load_input_movie((dir / "missing.txt").string());
  const std::string errors = testing::internal::GetCapturedStderr();
  // The readable flag tells a file that could not be read from one that was read and holds no
  // entries.
  EXPECT_FALSE(movie.readable);
  EXPECT_TRUE(movie.entries.empty());
  EXPECT_NE(errors.find("tamrok: cannot read "), std::string::npos) << errors;
}

TEST(InputMovieReplay, HoldsEachMaskFromItsFrameAndTheLastOneForever) {
  InputMovie movie;
  EXPECT_EQ(movie.held(0, kB), kB) << "without a replay the live buttons pass";
  EXPECT_FALSE(movie.replaying());

  // Two entries share frame 8, and only the later one counts: b is held and a with right never
  // shows. The entry with mask 0 at frame 12 lets go of everything until frame 20.
  movie.entries = {{5, kA}, {8, kA | kRight}, {8, kB}, {12, 0}, {20, kDown}};
  ASSERT_TRUE(movie.replaying());
  // The index is the game frame. Frames 0 to 4 come before the first entry and hold nothing; the
  // live start button passed to held() must not show through there either.
  const std::uint16_t expected[] = {0,  0, 0, 0, 0, kA, kA, kA, kB, kB,    kB,
                                    kB, 0, 0, 0, 0, 0,  0,  0,  0,  kDown, kDown};
  for (std::uint64_t frame = 0; frame < std::size(expected); ++frame) {
    EXPECT_EQ(movie.held(frame, kStart), expected[frame]) << "game frame " << frame;
  }
  EXPECT_EQ(movie.held(1'000'000, kStart), kDown) << "after the last entry its mask stays held";
}

TEST(InputMovieReplay, ASingleLineAtFrame0HoldsAForTheWholeRun) {
  InputMovie movie;
  movie.entries = {{0, kA}};
  // The frames are far apart, so held() has to find the right mask without being called for each
  // frame in between.
  for (std::uint64_t frame : {0u, 1u, 600u, 100000u}) {
    EXPECT_EQ(movie.held(frame, 0), kA) << "game frame " << frame;
  }
}

// The tests put the replay and record paths in args and hand them to open(), which returns 0 to go
// on or 1 to end the start. record() then takes one mask per frame, and finish() closes the
// recording and reports where it was saved.
class MovieRecording : public ::testing::Test {
 protected:
  LaunchArgs args;
  test::TempDir dir;
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(MovieRecording, RecordsChangesOnlyAndReplaysToTheSameButtons) {
  args.record = path("rec.txt");
  // The index is the game frame. The mask changes at frames 2, 4, 5, 6, 8, 11 and 14, and these
  // are the lines expected in the file.
  const std::vector<std::uint16_t> masks = {0,  0,  kA, kA, kA | kUp, kUp, 0,     0,
                                            kB, kB, kB, 0,  0,        0,   kStart};
  {
    InputMovie movie;
    ASSERT_EQ(movie.open(args, true, kRom), 0);
    for (std::uint64_t frame = 0; frame < masks.size(); ++frame) {
      movie.record(frame, masks[frame]);
      // Every line is on disk at once: a crash loses nothing already recorded.
      const std::string text = test::read_text(args.record);
      // Nothing has changed at frames 0 and 1, so there the last line feed is the one of the
      // header, which open() must already have written out.
      ASSERT_EQ(text.back(), '\n') << "game frame " << frame << ": " << text;
    }
    testing::internal::CaptureStderr();
    movie.finish();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tamrok: recorded movie saved to " + args.record + "\n");
  }
  // Recording starts from nothing held, so frame 0 gets no line. A release is written as the
  // frame, a blank and no names, which reads back as mask 0.
  EXPECT_EQ(test::read_text(args.record), std::string("# tamrok-movie 1 rom=") + kRom +
                                              "\n2 a\n4 up,a\n5 up\n6 \n8 b\n11 \n14 start\n");

  InputMovie replay;
  replay.entries = read_input_movie(args.record);
  for (std::uint64_t frame = 0; frame < masks.size(); ++frame) {
    // Down is passed as the live button and occurs in none of the masks, so live input leaking
    // into the replay would fail the comparison.
    EXPECT_EQ(replay.held(frame, kDown), masks[frame]) << "game frame " << frame;
  }
}

TEST_F(MovieRecording, ReplayingWhileRecordingRecordsTheReplayedButtons) {
  args.inputs = path("in.txt");
  args.record = path("out.txt");
  test::write_bytes(args.inputs, "0\n3 right\n6 right,b\n");
  InputMovie movie;
  ASSERT_EQ(movie.open(args, true, kRom), 0);
  for (std::uint64_t frame = 0; frame < 10; ++frame) {
    // The replayed mask has to be fetched first and then recorded under the same frame, or the new
    // movie would be shifted against the old one.
    movie.record(frame, movie.held(frame, kA));
  }
  movie.finish();
  // The "0" line of the input is missing here: it releases everything at a point where nothing is
  // held, which is no change.
  EXPECT_EQ(test::read_text(args.record),
            std::string("# tamrok-movie 1 rom=") + kRom + "\n3 right\n6 right,b\n");
}

TEST_F(MovieRecording, RefusesToRecordOverTheMovieItReplays) {
  const std::string movie_text = "0 a\n40 b\n";
  args.inputs = path("movie.txt");
  test::write_bytes(args.inputs, movie_text);
  // The folder has to exist, or "sub/.." would not resolve to the directory of the movie.
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(args.inputs, dir / "link.txt");
  // Three spellings of one file: the same path, a symbolic link and a detour through a subfolder.
  // Comparing the path texts would catch only the first.
  const std::string other_names[] = {args.inputs, path("link.txt"), path("sub/../movie.txt")};
  for (const std::string& record : other_names) {
    args.record = record;
    const LaunchCheck check = check_movie_files(args);
    EXPECT_EQ(check.status, 1) << record;
    EXPECT_EQ(check.message.rfind("tamrok: ", 0), 0u) << check.message;
    InputMovie movie;
    testing::internal::CaptureStderr();
    // open() refuses by itself too, and it must do so before it opens the file for writing, since
    // that would already empty the movie.
    EXPECT_EQ(movie.open(args, true, kRom), 1) << record;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tamrok: --record"), std::string::npos);
    EXPECT_EQ(movie.file, nullptr);
    EXPECT_EQ(test::read_text(args.inputs), movie_text) << "the movie was touched via " << record;
  }
  args.record = path("new.txt");
  // A check that found nothing to object to converts to false.
  EXPECT_FALSE(check_movie_files(args)) << "a different file is fine";
}

TEST_F(MovieRecording, AMovieForAnotherCartridgeWarnsOnceAndStillPlays) {
  args.inputs = path("movie.txt");
  // Two headers name foreign cartridges, but only the first is reported. The second stands after
  // an entry and must not cause another warning.
  test::write_bytes(args.inputs,
                    "# tamrok-movie 1 rom=ffffffffffffffffffffffffffffffffffffffff\n0 a\n"
                    "# tamrok-movie 1 rom=eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\n");
  InputMovie movie;
  testing::internal::CaptureStderr();
  ASSERT_EQ(movie.open(args, true, kRom), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("another cartridge (rom=ffff"), std::string::npos) << errors;
  // The first and the last match are the same position, so the prefix occurs once.
  EXPECT_EQ(errors.find("tamrok:"), errors.rfind("tamrok:")) << "one warning: " << errors;
  EXPECT_EQ(movie.held(0, 0), kA);

  InputMovie same;
  test::write_bytes(args.inputs, std::string("# tamrok-movie 1 rom=") + kRom + "\n0 b\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(same.open(args, true, kRom), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the same cartridge plays silently";
}

// The movie's header and its path are the player's text: the warning shows their escape
// sequences, bells and line feeds as escapes, on one line, and a header of a megabyte by its first
// bytes.
TEST_F(MovieRecording, AnotherCartridgesWarningEscapesTheHeaderAndThePath) {
  // Printed raw, the line feed in this name would make "tamrok: forged.txt" look like a message of
  // the program itself.
  args.inputs = path("m\x1b[2J\a\ntamrok: forged.txt");
  test::write_bytes(
      args.inputs, "# tamrok-movie 1 rom=\x1b]0;title\x07" + std::string(1 << 20, 'f') + "\n0 a\n");
  InputMovie movie;
  testing::internal::CaptureStderr();
  ASSERT_EQ(movie.open(args, true, kRom), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  // The limit counts the bytes of the value, not the characters of its escapes. The title sequence
  // takes 10 bytes, so the limit minus 10 is left for the f's, and the full size given is 1048576
  // + 10.
  EXPECT_EQ(errors, "tamrok: " + path("m\\x1b[2J\\x07\\ntamrok: forged.txt") +
                        " was recorded with another cartridge (rom=\\x1b]0;title\\x07" +
                        std::string(kQuotedValueLimit - 10, 'f') + "... (" +
                        std::to_string((1 << 20) + 10) + " bytes)); playing it anyway\n");
}

TEST_F(MovieRecording, RecordsNothingWithoutAMachineOrAFileToWrite) {
  args.record = path("rec.txt");
  {
    InputMovie movie;
    // Without a machine the request to record is passed over and still counts as success; record()
    // and finish() then have no file and do nothing.
    ASSERT_EQ(movie.open(args, false, ""), 0);
    movie.record(3, kA);
    movie.finish();
  }
  EXPECT_FALSE(std::filesystem::exists(args.record)) << "no ROM loaded: no file";

  args.record = dir.str();  // a folder cannot be written as a file
  InputMovie movie;
  testing::internal::CaptureStderr();
  EXPECT_EQ(movie.open(args, true, kRom), 1) << "a movie asked for and not recordable ends the start";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("tamrok: cannot open"), std::string::npos);
  // After a failed open, record() must cope with the null file.
  movie.record(3, kA);
  EXPECT_EQ(movie.file, nullptr);
}

// A replay that cannot be read ends the start with status 1 and the reason, whatever stands at
// the path: on live input instead, a regression run would pass without replaying anything.
TEST_F(MovieRecording, AMovieToReplayThatCannotBeReadEndsTheStart) {
  std::filesystem::create_directory(path("folder.movie"));
  // The two fail at different points: a missing file cannot be opened, while some systems let a
  // folder be opened and report the error only on the first read.
  for (const char* name : {"missing.movie", "folder.movie"}) {
    args.inputs = path(name);
    args.record.clear();
    InputMovie movie;
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie.open(args, true, kRom), 1) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tamrok: --inputs " + args.inputs + " cannot be replayed; nothing was run\n"),
              std::string::npos)
        << name << ": " << said;
  }
}

// A file that is read but holds no movie (empty, another file given by mistake, text without a
// single movie line) ends the start the same way, with what is wrong with it: it used to replay
// nothing and end with status 0, so a regression run passed on live input.
TEST_F(MovieRecording, AFileThatIsNoMovieEndsTheStart) {
  // Either sign is enough to make a text a movie, so the cases with this reason lack both.
  const std::string not_a_movie =
      " is not a movie: it has no \"# tamrok-movie\" line and no line that starts with a game step";
  // Blank lines count as empty. The picture needs its length of 22 given, because its text would
  // otherwise end at the first NUL. That NUL follows 8 signature bytes, so it is byte 9 counted
  // from 1. The picture also contains "12 a" on a line of its own, so the NUL has to decide before
  // the search for movie lines does.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty", "", " is empty: there is nothing to replay"},
      {"blank lines", "\n  \r\n\t\n", " is empty: there is nothing to replay"},
      {"words", "hello world\nright a\n", not_a_movie},
      {"comments", "# my run\n# 120 right\n", not_a_movie},
      {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\n12 a\n", 22),
       " is not a movie: it is not text (a NUL byte at byte 9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::write_bytes(path("bad.movie"), c.bytes);
    args.inputs = path("bad.movie");
    InputMovie movie;
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie.open(args, true, kRom), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tamrok: --inputs " + args.inputs + c.reason + "; nothing was run\n");
    // A refused file must not leave a replay half set up.
    EXPECT_FALSE(movie.replaying());
  }
}

// A recorded movie in which no button was ever pressed is a movie: it replays with nothing
// held for the whole run, never with the live buttons; so does one that holds only answers.
TEST_F(MovieRecording, AMovieWithoutButtonLinesHoldsNothing) {
  for (const std::string& text :
       {std::string(InputMovie::kHeader) + kRom + "\n", std::string("esper 40 no\n")}) {
    SCOPED_TRACE(text);
    test::write_bytes(path("still.movie"), text);
    args.inputs = path("still.movie");
    InputMovie movie;
    ASSERT_EQ(movie.open(args, true, kRom), 0);
    // There are no button entries in either text, so replaying() cannot depend on those alone.
    EXPECT_TRUE(movie.replaying());
    for (const std::uint64_t frame : {0u, 1u, 5000u}) EXPECT_EQ(movie.held(frame, kA | kB), 0);
  }
}

// What stands at the --record path decides whether it is written: a FIFO would otherwise hold
// the start for ever, a device would swallow the movie.
TEST_F(MovieRecording, RecordsOnlyIntoARegularOrMissingFile) {
  namespace fs = std::filesystem;
  const std::string fifo = path("fifo");
  // Opening a FIFO for writing waits until someone opens it for reading, and nobody does here, so
  // a missing check would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", path("to-device"));
  fs::create_symlink(fifo, path("to-fifo"));
  test::write_bytes(path("kept.txt"), std::string("old text that is longer than a header\n"));
  fs::create_symlink(path("kept.txt"), path("to-kept"));
  // The target does not exist yet: recording through this link has to create later.txt. The link
  // after it points to itself and can never be resolved.
  fs::create_symlink(path("later.txt"), path("dangling"));
  fs::create_symlink(path("loop"), path("loop"));

  struct Case {
    const char* name;
    bool records;
    // Null where the recording is refused; it is read only when records is true.
    const char* written;  // the file that holds the movie afterwards
  };
  const Case cases[] = {
      {"fifo", false, nullptr},           {"to-fifo", false, nullptr},
      {"to-device", false, nullptr},      {"loop", false, nullptr},
      {"to-kept", true, "kept.txt"},      {"dangling", true, "later.txt"},
  };
  const std::string header = std::string("# tamrok-movie 1 rom=") + kRom + "\n";
  for (const Case& c : cases) {
    args.record = path(c.name);
    InputMovie movie;
    // The capture spans all three calls, because a refusal is reported by open() and a success by
    // finish().
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie.open(args, true, kRom), c.records ? 0 : 1) << c.name;
    // Both calls are made after a refusal as well, where they must write nothing.
    movie.record(0, kA);
    movie.finish();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.records) {
      EXPECT_NE(said.find("recorded movie saved"), std::string::npos) << c.name << ": " << said;
      // The whole text is compared, so old content left in kept.txt, before or after the movie,
      // would show.
      EXPECT_EQ(test::read_text(path(c.written)), header + "0 a\n") << c.name;
    } else {
      EXPECT_NE(said.find("tamrok: cannot open " + args.record + " for --record"),
                std::string::npos)
          << c.name << ": " << said;
      EXPECT_EQ(movie.file, nullptr) << c.name;
    }
  }
  struct stat info {};
  // lstat looks at the path itself and does not follow links, so anything put in the place of the
  // FIFO would be noticed.
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";
  // A new file moved over the path would have replaced the link and left kept.txt with its old
  // text.
  EXPECT_TRUE(fs::is_symlink(path("to-kept"))) << "written through the link, not over it";
}

}  // namespace
}  // namespace tamrok::app
