// The display reads the machine only through the view it is attached to: a display standing
// alone, attached to copies of a machine's RAM, ports and frame counter, draws the machine's own
// picture of them, and keeps drawing that picture after the machine has moved on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/display/display.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::Display;
using emu::kScreenHeight;
using emu::Wsc;

// What a display reads of a machine, copied out of it.
struct MachineCopy {
  std::array<std::uint8_t, 0x10000> ram{};
  std::array<std::uint8_t, 256> ports{};
  std::uint64_t frame_counter = 0;
};

void redraw(Display& display) {
  for (int line = 0; line < kScreenHeight; ++line) display.render_line(line);
}

std::string first_difference(const std::vector<std::uint32_t>& expected,
                             const std::vector<std::uint32_t>& seen) {
  if (expected.size() != seen.size()) return "sizes differ";
  const auto at = std::mismatch(expected.begin(), expected.end(), seen.begin());
  if (at.first == expected.end()) return "";
  const auto index = at.first - expected.begin();
  char text[96];
  std::snprintf(text, sizeof text, "pixel (%d, %d): expected %06X, saw %06X",
                static_cast<int>(index % emu::kScreenWidth),
                static_cast<int>(index / emu::kScreenWidth), *at.first, *at.second);
  return text;
}

class DisplayView : public testing::TestWithParam<const char*> {};

TEST_P(DisplayView, StandingAloneItDrawsWhatTheMachineDrawsFromTheSameState) {
  const std::vector<std::uint8_t> rom = load_cartridge(GetParam());
  ASSERT_FALSE(rom.empty());
  Wsc wsc(rom, 0);
  for (int frame = 0; frame < 8; ++frame) wsc.run_frame();

  auto copy = std::make_unique<MachineCopy>();
  copy->ram = wsc.ram;
  copy->ports = wsc.ports;
  copy->frame_counter = wsc.frame_counter;
  Display display;
  display.attach({copy->ram.data(), copy->ports.data(), &copy->frame_counter});
  display.palette_ram = copy->ram.data();
  display.sprite_snapshot = wsc.sprite_snapshot;
  display.sprite_count = wsc.sprite_count;
  display.sprite_groups = wsc.sprite_groups;

  // Both from the state the eighth frame ended in.
  redraw(wsc);
  redraw(display);
  const auto machine_picture = wsc.framebuffer_rgb(emu::kColorPlain, false, false, false);
  const auto display_picture = display.framebuffer_rgb(emu::kColorPlain, false, false, false);
  ASSERT_GT(std::count_if(machine_picture.begin(), machine_picture.end(),
                          [&](std::uint32_t p) { return p != machine_picture[0]; }),
            0)
      << GetParam() << " shows one colour: the comparison would prove nothing";
  EXPECT_EQ(first_difference(machine_picture, display_picture), "") << GetParam();

  // The machine runs on and changes its RAM and ports; the display still shows the copies.
  for (int frame = 0; frame < 4; ++frame) wsc.run_frame();
  std::fill(wsc.ram.begin(), wsc.ram.begin() + 0x8000, std::uint8_t{0x5A});
  wsc.ports[0x00] ^= 0x07;
  redraw(display);
  EXPECT_EQ(first_difference(machine_picture,
                             display.framebuffer_rgb(emu::kColorPlain, false, false, false)),
            "")
      << GetParam() << ": the standalone display read the machine's own RAM or ports";
}

INSTANTIATE_TEST_SUITE_P(Cartridges, DisplayView,
                         testing::Values("display_mono", "display_colour", "display_raster"));

}  // namespace
}  // namespace tamrok::test
