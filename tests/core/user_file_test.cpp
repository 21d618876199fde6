/*
 * Exercises reading and writing a user's file by path, and turning untrusted text into something
 * fit for a message. The read and first write tests each build their own folder of regular files,
 * links, FIFOs and a directory, then walk a table of names with the expected outcome. The write
 * test also looks at the folder afterwards, since a returned status alone would not show that a
 * link or FIFO had been replaced. The temporary-file test needs a process id that is truly dead,
 * so it forks a child and reaps it first. The last two tests compare escaped and shortened strings
 * with exact results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/read_file.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

namespace fs = std::filesystem;

// A folder with one of each thing a player might leave where a file is expected.
struct Placements {
  test::TempDir dir;
  std::string at(const std::string& name) const { return (dir / name).string(); }
  Placements() {
    test::write_bytes(dir / "file", "abc");
    test::write_bytes(dir / "empty", "");
    // One byte over the cap of 100 that the read test passes.
    test::write_bytes(dir / "big", std::string(101, 'x'));
    fs::create_directory(dir / "folder");
    // A constructor cannot use ASSERT_EQ, which returns from the function, so a failure here is
    // recorded and the setup goes on.
    EXPECT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    // A device that never reaches end of file, so reading until the end would not finish.
    fs::create_symlink("/dev/zero", dir / "zero");
    // A link can be made before its target exists, which lets the two point at each other.
    // Resolving either one fails with the system's "Too many levels of symbolic links".
    fs::create_symlink(dir / "loop_b", dir / "loop_a");
    fs::create_symlink(dir / "loop_a", dir / "loop_b");
    fs::create_symlink(dir / "nothing", dir / "dangling");
    fs::create_symlink(dir / "fifo", dir / "to_fifo");
  }
};

TEST(ReadUserFile, OnlyRegularFilesWithinTheCapAreRead) {
  Placements p;
  struct Case {
    const char* name;
    FileRead state;
    std::string bytes;
    std::string reason;  // after the path
  } cases[] = {
      {"file", FileRead::kRead, "abc", ""},
      {"empty", FileRead::kRead, "", ""},
      {"big", FileRead::kRefused, "", " is larger than 100 bytes"},
      {"missing", FileRead::kMissing, "", ""},
      {"dangling", FileRead::kMissing, "", ""},
      {"folder", FileRead::kRefused, "", " is not a regular file"},
      {"fifo", FileRead::kRefused, "", " is not a regular file"},
      {"to_fifo", FileRead::kRefused, "", " is not a regular file"},
      {"zero", FileRead::kRefused, "", " is not a regular file"},
      {"loop_a", FileRead::kRefused, "", ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserFile file = read_user_file(p.at(c.name), 100);
    EXPECT_EQ(file.state, c.state);
    // A refused file yields no bytes at all: "big" gives an empty result, not its first 100 bytes.
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), c.bytes);
    if (c.state == FileRead::kRefused) {
      EXPECT_NE(file.reason.find(p.at(c.name)), std::string::npos) << file.reason;
      EXPECT_TRUE(file.reason.ends_with(c.reason)) << file.reason;
    }
  }
  EXPECT_TRUE(fs::is_fifo(p.dir / "fifo")) << "a refused file is left as it is";
}

TEST(WriteUserFileAtomic, WritesThroughALinkOnlyToARegularOrMissingFile) {
  Placements p;
  fs::create_symlink(p.dir / "folder", p.dir / "to_folder");
  fs::create_symlink(p.dir / "file", p.dir / "to_file");
  struct Case {
    const char* name;
    UserFileWrite result;
  } cases[] = {
      {"to_fifo", UserFileWrite::kNotRegular},   {"fifo", UserFileWrite::kNotRegular},
      {"to_folder", UserFileWrite::kNotRegular}, {"loop_a", UserFileWrite::kNotRegular},
      {"to_file", UserFileWrite::kWritten},      {"dangling", UserFileWrite::kWritten},
  };
  const std::string text = "new";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(WriteUserFileAtomic(p.at(c.name), reinterpret_cast<const std::uint8_t*>(text.data()),
                                  text.size(), &error),
              c.result);
    if (c.result == UserFileWrite::kNotRegular) {
      EXPECT_NE(error.find(p.at(c.name)), std::string::npos) << error;
    }
  }
  // These checks run after all six writes. Renaming a finished file over the given path would turn
  // a link into a regular file, which the is_symlink checks would catch.
  EXPECT_TRUE(fs::is_fifo(p.dir / "fifo")) << "neither the FIFO nor a link to it was replaced";
  EXPECT_TRUE(fs::is_symlink(p.dir / "to_fifo"));
  EXPECT_TRUE(fs::is_directory(p.dir / "folder"));
  EXPECT_TRUE(fs::is_symlink(p.dir / "loop_a"));
  EXPECT_TRUE(fs::is_symlink(p.dir / "dangling")) << "the link stays; its target is created";
  EXPECT_EQ(test::read_text(p.dir / "nothing"), "new");
  EXPECT_EQ(test::read_text(p.dir / "file"), "new");
}

// Kills during writes leave temporary files; the next write of that file removes those whose
// process is gone, and nothing else.
TEST(WriteUserFileAtomic, RemovesTheTemporaryFilesOfDeadProcesses) {
  test::TempDir dir;
  // A child that has exited and been reaped: its id names no live process.
  const pid_t gone = ::fork();
  // _exit skips the exit handlers and stdio buffers copied from the test process, so the child
  // prints nothing twice.
  if (gone == 0) ::_exit(0);
  // Must come before waitpid: a failed fork gives -1, which waitpid takes to mean any child.
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  const std::string stale = "tamrok.toml." + dead + ".Ab3dE9.tmp";
  const std::vector<std::string> kept = {
      "tamrok.toml." + alive + ".Ab3dE9.tmp",  // a write in progress elsewhere
      "other.toml." + dead + ".Ab3dE9.tmp",    // another file's
      "tamrok.toml." + dead + ".tmp",          // not a name the writer makes
      "tamrok.toml.x" + dead + ".Ab3dE9.tmp",
  };
  test::write_bytes(dir / stale, "half");
  for (const std::string& name : kept) test::write_bytes(dir / name, "keep");
  // The name fits the stale pattern, dead id included, so being a directory is all that sets it
  // apart.
  fs::create_directory(dir / ("tamrok.toml." + dead + ".Zz0000.tmp"));
  const std::string text = "a = 1\n";
  ASSERT_EQ(WriteUserFileAtomic((dir / "tamrok.toml").string(),
                                reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            UserFileWrite::kWritten);
  EXPECT_FALSE(fs::exists(dir / stale));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir / ("tamrok.toml." + dead + ".Zz0000.tmp")));
  EXPECT_EQ(test::read_text(dir / "tamrok.toml"), text);
}

TEST(Printable, ControlCharactersCannotForgeALineOrDriveTheTerminal) {
  EXPECT_EQ(printable("plain text é"), "plain text é");
  EXPECT_EQ(printable("a\nWARNING forged"), "a\\nWARNING forged");
  // The backslash is doubled too, so a literal backslash followed by n stays distinct from an
  // escaped newline.
  EXPECT_EQ(printable("\x1b[2J\t\\\x7f"), "\\x1b[2J\\t\\\\\\x7f");
}

// A value quoted in a message keeps its first bytes, never half a character, and says how long
// it was.
TEST(QuotePrefix, LongValuesKeepTheirFirstBytes) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string cut;
  } kCases[] = {
      {"short", 8, "short"},
      {"exactly8", 8, "exactly8"},
      {"nine byte", 8, "nine byt... (9 bytes)"},
      {"abcdefgé", 8, "abcdefg... (9 bytes)"},             // é is 2 bytes: not split
      {"abcdefé", 8, "abcdefé"},                           // 8 bytes whole
      {"abcdef\xe6\x97\xa5x", 8, "abcdef... (10 bytes)"},  // 日 is 3 bytes
      {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80... (10 bytes)"},
  };
  // The limit counts kept bytes, not the suffix. "abcdefgé" has 9 bytes and a cut at 8 would split
  // é, so 7 remain; the 日 case falls back from 8 to 6. Ten continuation bytes offer no character
  // start to fall back to, and the full 4 are kept.
  for (const auto& c : kCases) EXPECT_EQ(cut_text(c.text, c.limit), c.cut) << c.text;
  const std::string cell(60'000'000, '7');
  EXPECT_EQ(quote_prefix(cell), std::string(kQuotedValueLimit, '7') + "... (60000000 bytes)");
}

}  // namespace
}  // namespace tamrok
