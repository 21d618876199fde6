/*
 * Checks read_file against real files, links, a pipe and a device. A refusal and an empty file
 * both return no bytes, so the tests also compare the error text, which stays empty on success.
 * The limit and the error pointer can be left out of a call.
 */
#include "core/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/rom/rom_test_fixtures.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

using test::Bytes;

TEST(ReadFile, ReadsTheWholeFileAcrossChunks) {
  test::TempDir dir;
  // 196625 bytes: three full blocks of 65536 and a short rest, so a lost or repeated block would
  // show.
  const Bytes content = test::filler(3 * 65536 + 17, 1);
  test::write_file(dir / "data.bin", content);
  std::filesystem::create_symlink(dir / "data.bin", dir / "link.bin");
  std::string error;
  EXPECT_EQ(read_file((dir / "data.bin").string(), kReadFileLimit, &error), content);
  EXPECT_EQ(error, "");
  EXPECT_EQ(read_file((dir / "link.bin").string()), content) << "a symbolic link is followed";
}

TEST(ReadFile, TheLimitIsInclusive) {
  test::TempDir dir;
  test::write_file(dir / "a.bin", Bytes(1000, 7));
  const std::string path = (dir / "a.bin").string();
  EXPECT_EQ(read_file(path, 1000).size(), 1000u);
  std::string error;
  EXPECT_TRUE(read_file(path, 999, &error).empty());
  EXPECT_EQ(error, path + " is larger than 999 bytes");
}

TEST(ReadFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
  test::TempDir dir;
  const std::string fifo = (dir / "pipe").string();
  // On POSIX a plain blocking open of a pipe for reading waits for a writer, and none exists here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {fifo, fifo + " is not a regular file"},           // no writer: opening must not block
      {"/dev/zero", "/dev/zero is not a regular file"},  // would never end
      {dir.str(), dir.str() + " is not a regular file"},
      {(dir / "missing").string(),
       "cannot open " + (dir / "missing").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(read_file(c.path, kReadFileLimit, &error).empty()) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ReadFile, AnEmptyFileIsEmptyWithoutAnError) {
  test::TempDir dir;
  test::write_file(dir / "empty", {});
  std::string error;
  // No bytes and no error: this is how a caller tells an empty file from a refused one.
  EXPECT_TRUE(read_file((dir / "empty").string(), kReadFileLimit, &error).empty());
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace tamrok
