#include "support/cartridge_image.h"

#include <gtest/gtest.h>

namespace tamrok::test {
namespace {

// The assembled and the in-memory cartridges must share one footer layout, since tests mix them.
TEST(CartridgeFixtures, AssembledAndBuiltImagesAgreeOnTheFooter) {
  const std::vector<std::uint8_t> smoke = load_cartridge("smoke");
  ASSERT_EQ(smoke.size(), 0x10000u);
  CartridgeImage built(0x10000);
  built.footer(0xF000, 0x0000);
  const std::size_t f = smoke.size() - 16;
  EXPECT_EQ(smoke[f], 0xEA);
  EXPECT_EQ(smoke[f + 3] | smoke[f + 4] << 8, 0xF000);
  for (std::size_t i : {std::size_t{5}, std::size_t{6}, std::size_t{7}, std::size_t{8},
                        std::size_t{11}, std::size_t{12}}) {
    EXPECT_EQ(smoke[f + i], built.bytes()[f + i]) << "footer byte " << i;
  }
}

TEST(CartridgeFixtures, SaveTypeSitsFiveBytesBeforeTheEnd) {
  CartridgeImage image(0x20000);
  image.footer(0xF000, 0x0010, 3);
  EXPECT_EQ(image.bytes()[0x20000 - 5], 3);
  EXPECT_EQ(image.save_type(), 3);
  image.put(0x1234, {1, 2, 3}).put16(0x2000, 0xBEEF);
  EXPECT_EQ(image.bytes()[0x1235], 2);
  EXPECT_EQ(image.bytes()[0x2000], 0xEF);
  EXPECT_EQ(image.bytes()[0x2001], 0xBE);
}

}  // namespace
}  // namespace tamrok::test
