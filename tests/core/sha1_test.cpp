#include "core/sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace tamrok {
namespace {

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples, plus the lengths around the padding boundary: 55 bytes leave room for
// the length in the last block, 56 and 64 need a second one.
TEST(Sha1, MatchesPublishedDigests) {
  const Vector vectors[] = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"56 bytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"112 bytes",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {"55 'a'", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {"64 'a'", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {"one million 'a'", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(to_hex(sha1(v.message)), v.digest) << v.name;
  }
}

TEST(Sha1, NullPointerWithZeroLengthIsTheEmptyMessage) {
  EXPECT_EQ(to_hex(sha1(nullptr, 0)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, ToHexIsLowerCaseMostSignificantNibbleFirst) {
  Sha1Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<std::uint8_t>(i * 13 + 0xA0);
  EXPECT_EQ(to_hex(digest), "a0adbac7d4e1eefb0815222f3c495663707d8a97");
}

// Generated files of lengths around every block boundary, and one of a few MiB, against the
// system's sha1sum, over bytes that are not all alike.
TEST(Sha1, AgreesWithSha1sum) {
  if (std::system("command -v sha1sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sha1sum";
  test::TempDir dir;
  const std::size_t lengths[] = {1, 63, 64, 65, 119, 120, 127, 128, 129, 3 * 1048576 + 17};
  std::vector<std::uint8_t> bytes(lengths[std::size(lengths) - 1]);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  std::string command = "cd " + dir.str() + " && sha1sum";
  for (std::size_t length : lengths) {
    test::write_bytes(dir / ("m" + std::to_string(length)),
                      std::string(bytes.begin(), bytes.begin() + length));
    command += " m" + std::to_string(length);
  }
  ASSERT_EQ(std::system((command + " > sums").c_str()), 0);
  const std::string sums = test::read_text(dir / "sums");
  std::size_t line = 0;
  for (std::size_t length : lengths) {
    // sha1sum prints "<40 digits>  m<length>" per file, in the order given.
    ASSERT_LT(line, sums.size());
    EXPECT_EQ(to_hex(sha1(bytes.data(), length)), sums.substr(line, 40))
        << "message of " << length << " bytes";
    line = sums.find('\n', line);
    if (line == std::string::npos) break;
    ++line;
  }
}

}  // namespace
}  // namespace tamrok
