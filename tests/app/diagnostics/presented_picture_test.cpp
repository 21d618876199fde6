// The picture log's hash of the presented picture: its start and step, only the low 24 bits of
// each pixel, and no row padding.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/diagnostics/presented_picture.h"

namespace tamrok::app {
namespace {

TEST(PresentedPictureHash, XorsEachPixelsColourThenMultipliesByThePrime) {
  EXPECT_EQ(presented_picture_hash(nullptr, 0, 0, 0), 1469598103934665603ull)
      << "an empty picture is the start value";
  const std::uint32_t one[] = {0xFF123456};
  EXPECT_EQ(presented_picture_hash(one, 1, 1, 4),
            (1469598103934665603ull ^ 0x123456) * 0x100000001b3ull);

  // Two rows of two pixels, each row padded by one word of junk: the padding and the top byte
  // never enter, and the order does.
  const std::uint32_t padded[] = {0x00010203, 0xAA040506, 0xDEADBEEF,
                                  0x77070809, 0x000A0B0C, 0x12345678};
  const std::uint32_t plain[] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
  std::uint64_t expected = 1469598103934665603ull;
  for (const std::uint32_t p : plain) expected = (expected ^ p) * 0x100000001b3ull;
  EXPECT_EQ(presented_picture_hash(padded, 2, 2, 12), expected);
  EXPECT_EQ(presented_picture_hash(plain, 2, 2, 8), expected);
  const std::uint32_t swapped[] = {0x040506, 0x010203, 0x070809, 0x0A0B0C};
  EXPECT_NE(presented_picture_hash(swapped, 2, 2, 8), expected);
}

}  // namespace
}  // namespace tamrok::app
