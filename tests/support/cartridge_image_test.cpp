#include "support/cartridge_image.h"

#include <gtest/gtest.h>

#include <vector>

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

// A 4 MiB image made after another ended takes that one's memory, and is still erased flash
// with a footer, whatever the last image wrote; a copy is the same bytes in memory of its own.
TEST(CartridgeFixtures, ALargeImageTakesAnEndedOnesMemoryErased) {
  constexpr std::size_t kSize = 0x400000;
  std::vector<std::vector<std::uint8_t>> held;  // every kept image, so the next is the one below
  for (int i = 0; i < 8; ++i) held.push_back(take_image_memory(kSize));
  const CartridgeImage erased(kSize);  // in fresh memory
  const std::uint8_t* memory = nullptr;
  {
    CartridgeImage used(kSize);
    used.put(0x1234, {0x00, 0x12}).put(kSize - 0x20, {0x00}).footer(0x4000, 0x0010, 3, false);
    memory = used.bytes().data();
  }
  const CartridgeImage next(kSize);
  EXPECT_EQ(next.bytes().data(), memory);
  EXPECT_TRUE(next.bytes() == erased.bytes());
  const CartridgeImage copy = next;
  EXPECT_NE(copy.bytes().data(), next.bytes().data());
  EXPECT_TRUE(copy.bytes() == erased.bytes());
}

}  // namespace
}  // namespace tamrok::test
