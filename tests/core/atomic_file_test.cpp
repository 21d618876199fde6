/*
 * Exercises whole-file replacement on real files in a temporary folder: a test writes, then reads
 * the target back or examines the folder, so that content, file type, mode bits and leftover
 * temporary files can be checked. The failure tests stop the writer at a different step each
 * (create, write, replace) and tell them apart by the opening words of the error text. Some tests
 * change state that belongs to the whole process, such as the file-size limit, the umask or the
 * working folder. They put it back right after the call under test, before they look at the
 * results.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_home.h"

namespace tamrok {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Names in a folder, sorted: shows a stray temporary file at once in a failure message.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives entries in no defined order, so comparing with a fixed list needs
  // the sort.
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary file written for path: path.<pid>.<six letters or digits>.tmp.
bool is_temp_name_for(const std::string& path, const std::string& name) {
  const std::string stem = path + "." + std::to_string(getpid()) + ".";
  // The exact length is the stem, six characters and the four of ".tmp": for "/d/a" and pid 42 the
  // stem "/d/a.42." has 8 characters, so the name must have 18. This check has to come first, as
  // the later size() - 4 and the iterator range rely on it.
  if (name.size() != stem.size() + 6 + 4 || name.compare(0, stem.size(), stem) != 0) return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  // isalnum is defined only for unsigned char values and EOF, hence the cast for a char that may
  // be negative.
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end() - 4,
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// This is the name without the six-character part that the writes themselves add. The symlink test
// below uses it to occupy that name.
TEST(AtomicFile, TempPathIsPathDotPidDotTmp) {
  EXPECT_EQ(AtomicTempPath("/data/settings.toml"),
            "/data/settings.toml." + std::to_string(getpid()) + ".tmp");
}

TEST(AtomicFile, CreatesReplacesAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string path = (dir / "store.toml").string();
  std::string error = "untouched";

  ASSERT_TRUE(WriteFileAtomic(path, bytes_of("first version"), &error)) << error;
  EXPECT_EQ(test::read_text(path), "first version");
  EXPECT_EQ(error, "untouched") << "success must not write an error text";

  const std::string second = "second";
  ASSERT_TRUE(WriteFileAtomic(path, reinterpret_cast<const std::uint8_t*>(second.data()),
                              second.size(), &error));
  EXPECT_EQ(test::read_text(path), "second");

  // An empty vector may have a null data(), so this covers a zero-length write as well as the
  // shrinking of an existing file.
  ASSERT_TRUE(WriteFileAtomic(path, std::vector<std::uint8_t>{}, &error));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u) << "zero bytes must leave an empty file";

  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"store.toml"});
}

TEST(AtomicFile, MissingFolderFailsAtCreateNamingTheTemporaryFile) {
  test::TempDir dir;
  // The temporary file belongs beside the target, so a missing parent folder already stops the
  // first step, with ENOENT.
  const std::string path = (dir / "missing" / "save.toml").string();
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(path, bytes_of("x"), &error));

  const std::string prefix = "cannot create ";
  const std::string reason = std::string(": ") + std::strerror(ENOENT);
  // Strictly greater, so that at least one character of a name is left between prefix and reason.
  // The unsigned subtractions below would wrap around on a shorter text.
  ASSERT_GT(error.size(), prefix.size() + reason.size()) << error;
  EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
  EXPECT_EQ(error.substr(error.size() - reason.size()), reason) << error;
  // Cuts the name out of "cannot create <name>: <reason>". Six of its characters can't be known
  // beforehand, so the name is checked by its pattern.
  const std::string temp =
      error.substr(prefix.size(), error.size() - prefix.size() - reason.size());
  EXPECT_TRUE(is_temp_name_for(path, temp)) << "temporary name " << temp;
  EXPECT_FALSE(fs::exists(path));
}

TEST(AtomicFile, TargetThatIsAFolderFailsAtReplaceAndCleansUp) {
  test::TempDir dir;
  const fs::path target = dir / "archive.tmz";
  fs::create_directory(target);
  // The file inside shows afterwards that the folder was neither emptied nor swapped for a new
  // one.
  fs::path inside = target / "keep";
  test::write_bytes(inside, "old");

  std::string error;
  EXPECT_FALSE(WriteFileAtomic(target.string(), bytes_of("new"), &error));
  // rfind with position 0 can match only at the very start, which makes this a prefix test. The
  // system's reason after the colon is left open.
  EXPECT_EQ(error.rfind("cannot replace " + target.string() + ": ", 0), 0u) << error;
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(test::read_text(inside), "old");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"archive.tmz"});
}

// A disk that fills up mid-write, made with the file-size limit: the previous file must
// survive whole, and the half-written temporary file must go.
TEST(AtomicFile, FailedWriteKeepsThePreviousFile) {
  test::TempDir dir;
  const std::string path = (dir / "rom").string();
  ASSERT_TRUE(WriteFileAtomic(path, bytes_of("previous content")));

  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Only the soft limit is lowered. A process without privileges may raise it again up to the hard
  // limit, but could not undo a lowered hard limit.
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  // Writing past the limit raises SIGXFSZ, which ends the process by default. While it is ignored,
  // write fails with EFBIG instead, so this must come before the limit is set.
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // With 65536 bytes against a limit of 4096 the file can be created and partly filled, and the
  // failure then falls in the write step.
  const bool written = WriteFileAtomic(path, std::vector<std::uint8_t>(65536, 0xAB), &error);
  // The limit applies to every file the process writes, a test report included, so it is lifted
  // before anything is checked. The signal handler goes back second; in the other order a write in
  // between could end the process.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  const std::string prefix = "cannot write ";
  const std::string reason = std::string(": ") + std::strerror(EFBIG);
  ASSERT_GT(error.size(), prefix.size() + reason.size()) << error;
  EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
  EXPECT_EQ(error.substr(error.size() - reason.size()), reason) << error;
  EXPECT_TRUE(is_temp_name_for(
      path, error.substr(prefix.size(), error.size() - prefix.size() - reason.size())))
      << error;
  EXPECT_EQ(test::read_text(path), "previous content");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"rom"});
}

// Someone who can write the folder plants a symlink under the name a per-process temporary
// file would have: the write must neither follow it nor truncate what it points at.
TEST(AtomicFile, PlantedSymlinkIsNeverFollowed) {
  test::TempDir dir;
  const fs::path victim = dir / "victim";
  test::write_bytes(victim, "must stay");
  const std::string path = (dir / "settings.toml").string();
  // Opening this name with plain create and truncate flags would follow the link and empty the
  // victim.
  fs::create_symlink(victim, AtomicTempPath(path));

  ASSERT_TRUE(WriteFileAtomic(path, bytes_of("settings")));
  EXPECT_EQ(test::read_text(victim), "must stay");
  EXPECT_EQ(test::read_text(path), "settings");
  // symlink_status looks at the entry itself, whereas status would follow a link and report the
  // type of what it points at.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "the target must be a file";
}

TEST(AtomicFile, ReplacedFileKeepsItsModeBits) {
  test::TempDir dir;
  const std::string path = (dir / "private.toml").string();
  test::write_bytes(path, "old");
  // 0600 differs from the 0644 that a new file gets under the common umask 022, so the result
  // shows that the bits come from the replaced file.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomic(path, bytes_of("new")));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds above the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "mode 0" << std::oct << (st.st_mode & 0777);
}

// The user's own files: a link is written through to its target (also through a relative link
// in another folder, and a chain of two), a file without write bits is left alone.
TEST(AtomicFile, UserFileWritesThroughLinksAndLeavesReadOnlyFiles) {
  test::TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory(dir / "home");
  const fs::path target = dir / "real" / "tamrok.toml";
  test::write_bytes(target, "old");
  const fs::path link = dir / "home" / "tamrok.toml";
  // A relative link is resolved from the folder that holds it, so this means
  // home/../real/tamrok.toml. Resolved from the working folder it would lead elsewhere.
  fs::create_symlink("../real/tamrok.toml", link);
  fs::create_symlink(link, dir / "home" / "chain.toml");

  std::string error;
  const std::string text = "through the link";
  EXPECT_EQ(WriteUserFileAtomic(link.string(), reinterpret_cast<const std::uint8_t*>(text.data()),
                                text.size(), &error),
            UserFileWrite::kWritten)
      << error;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link became a plain file";
  EXPECT_EQ(test::read_text(target), text);
  EXPECT_EQ(WriteUserFileAtomic((dir / "home" / "chain.toml").string(),
                                reinterpret_cast<const std::uint8_t*>("chain"), 5, &error),
            UserFileWrite::kWritten);
  EXPECT_EQ(test::read_text(target), "chain");
  EXPECT_EQ(listing(dir / "real"), std::vector<std::string>{"tamrok.toml"});

  // Renaming over a file needs write permission on the folder, not on the file, so these bits
  // alone would not stop a replacement. The writer has to look at the mode itself.
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(
      WriteUserFileAtomic(link.string(), reinterpret_cast<const std::uint8_t*>("x"), 1, &error),
      UserFileWrite::kReadOnly);
  // The message names the link that the caller passed in, not the target it resolves to.
  EXPECT_EQ(error, link.string() + " is read-only");
  EXPECT_EQ(test::read_text(target), "chain") << "a read-only file was replaced";
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // A link into a folder that is gone names the path the user knows and the missing folder,
  // not the temporary file.
  const fs::path lost = dir / "home" / "lost.toml";
  fs::create_symlink(dir / "gone" / "tamrok.toml", lost);
  EXPECT_EQ(
      WriteUserFileAtomic(lost.string(), reinterpret_cast<const std::uint8_t*>("x"), 1, &error),
      UserFileWrite::kFailed);
  EXPECT_EQ(error, "cannot write " + lost.string() + ": the folder " + (dir / "gone").string() +
                       " is missing");

  // The program's own files are rebuilt whatever the user did to them.
  EXPECT_TRUE(WriteFileAtomic(link.string(), bytes_of("cache")));
  // Here the rename puts a plain file in place of the link, so the former target still holds
  // "chain" from the earlier write.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
  EXPECT_EQ(test::read_text(target), "chain");
}

TEST(AtomicFile, NewFileGetsTheUmaskBitsOfAPlainFopen) {
  test::TempDir dir;
  struct Case {
    mode_t umask_bits;
    mode_t expected;
  };
  // fopen asks for 0666 and the umask takes bits away: 0666 without 022 is 0644, without 077 is
  // 0600, without 002 is 0664. A temporary file left at owner-only bits would pass just the middle
  // case.
  for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
    const mode_t old = umask(c.umask_bits);
    // The umask goes into the name in decimal (f18, f63, f2), so each case creates a new file and
    // cannot inherit the mode of an earlier one.
    const std::string path = (dir / ("f" + std::to_string(c.umask_bits))).string();
    const bool written = WriteFileAtomic(path, bytes_of("x"));
    // Restored before the assertion, which would leave the test on failure and let the changed
    // umask reach later tests.
    umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.expected)
        << "umask 0" << std::oct << c.umask_bits << ": mode 0" << (st.st_mode & 0777);
  }
}

// Two threads saving one file at once: each write must land whole (the file is one of the
// payloads, never a mix), every call succeeds, and no temporary file is left.
TEST(AtomicFile, ConcurrentWritersNeverShareATemporaryFile) {
  test::TempDir dir;
  const std::string path = (dir / "auto.toml").string();
  constexpr int kThreads = 4;
  constexpr int kWrites = 25;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Length and letter both follow from t: writer 0 saves 32768 times 'A', writer 3 saves 45056
      // times 'D'. The first byte of the final file therefore tells how long it must be.
      const std::vector<std::uint8_t> payload(32768 + 4096 * t, static_cast<std::uint8_t>('A' + t));
      for (int i = 0; i < kWrites; ++i) {
        // Each thread counts in its own element, so the vector needs no lock, and it is read only
        // after the joins.
        if (!WriteFileAtomic(path, payload)) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "writer " << t;
  const std::string content = test::read_text(path);
  ASSERT_FALSE(content.empty());
  const int writer = content[0] - 'A';
  // The index must lie in range before the expected length is worked out from it.
  ASSERT_GE(writer, 0);
  ASSERT_LT(writer, kThreads);
  EXPECT_EQ(content, std::string(32768 + 4096 * writer, content[0])) << "mixed or short file";
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"auto.toml"});
}

TEST(AtomicFile, RelativeNameWritesInTheWorkingFolder) {
  test::TempDir dir;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  // The name has no folder part, so the temporary file must land in the working folder too.
  const bool written = WriteFileAtomic("plain.bin", bytes_of("here"));
  // Goes back before the assertion, since leaving the test early would keep later tests in this
  // folder.
  fs::current_path(old_cwd);
  ASSERT_TRUE(written);
  EXPECT_EQ(test::read_text(dir / "plain.bin"), "here");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"plain.bin"});
}

}  // namespace
}  // namespace tamrok
