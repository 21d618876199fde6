// The cartridge's battery-RAM size, read from the save-type byte of its footer.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/data/cartridge.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

// Checks how the battery-RAM size follows from one footer byte. Types 1 to 5 map to fixed sizes,
// and the other values tried give 0. An image of 15 bytes is too short for a footer and gives 0,
// while in one of 16 bytes the type sits at index 11.
TEST(Cartridge, SaveTypeGivesBatteryRamSize) {
  const std::pair<std::uint8_t, std::uint64_t> cases[] = {
      {0, 0},      {1, 8192}, {2, 32768}, {3, 131072}, {4, 262144},
      {5, 524288}, {6, 0},    {0x10, 0},  {0x20, 0},   {0xFF, 0},
  };
  for (const auto& [save_type, size] : cases) {
    CartridgeImage image;
    image.footer(0xF000, 0, save_type);
    EXPECT_EQ(game::cartridge_sram_size(image.bytes()), size) << "save type " << int{save_type};
  }
  const std::vector<std::uint8_t> short_image(15, 1);
  EXPECT_EQ(game::cartridge_sram_size(short_image), 0u);
  std::vector<std::uint8_t> sixteen(16, 0);
  sixteen[11] = 2;
  EXPECT_EQ(game::cartridge_sram_size(sixteen), 32768u);
}

}  // namespace
}  // namespace tamrok::test
