/*
 * Drives the hotkey handling one simulated host frame at a time and checks its effect on the
 * settings, the graphics level and the notice deadline. A test gives its held keys to frame(),
 * which stamps them with a clock and passes them to Hotkeys::run with the shared config, settings
 * and fidelity. Hotkeys carries key state between frames, so the order of the frame() calls
 * matters: a held key acts once and needs a frame without it before it acts again. The packing of
 * the screen state word is checked apart, without the fixture.
 */
#include "app/shell/hotkeys.h"

#include <gtest/gtest.h>

#include "app/shell/fidelity.h"
#include "core/config.h"
#include "core/settings.h"

namespace tamrok::app {
namespace {

constexpr std::uint64_t kSecond = 1'000'000'000;

class HotkeysTest : public testing::Test {
 protected:
  HotkeysTest() { settings.register_all(config, false); }

  // One host frame with these keys held.
  int frame(bool encounters, bool minimap, bool down, bool up, bool open = false) {
    HotkeyInputs in;
    in.encounters = encounters;
    in.minimap = minimap;
    in.mode_down = down;
    in.mode_up = up;
    in.overlay_open = open;
    in.has_machine = true;
    // The frame sees the clock before it moves on by 16,666,666 ns, so once frame() returns, the
    // time that frame ran at is now - kSecond / 60.
    in.now = now;
    in.screen_state = [this] { return screen; };
    now += kSecond / 60;
    return hotkeys.run(in, config, settings, fidelity);
  }
  int encounters() const { return settings.encounters->current(); }

  Config config;
  Settings settings;
  Fidelity fidelity{FidelityMode::kFree, FidelityMode::kFree};
  Hotkeys hotkeys;
  std::uint64_t now = 10 * kSecond;
  std::uint64_t screen = 0;
};

// The screen state word holds one byte per condition: setting turns its byte to 1, clearing
// empties the whole byte, and neither touches the bytes beside it.
TEST(ScreenStateWord, EachConditionOwnsItsByte) {
  struct Case {
    std::uint64_t word;
    int byte;
    bool on;
    std::uint64_t expected;
  };
  // The last case shows why clearing must empty the whole byte: dropping only the lowest bit of
  // 0xFF00 would leave 0xFE00, which still reads as on.
  const Case cases[] = {
      {0, screen_byte::kWorldMap, true, 0x01},
      {0, screen_byte::kFastForward, true, 0x0100'0000'0000'0000},
      {0x0000'0000'0000'0100, screen_byte::kPerspective, true, 0x0000'0000'0000'0100},
      {~std::uint64_t{0}, screen_byte::kCovered, false, 0xFFFF'FFFF'00FF'FFFF},
      {0x0000'0000'0000'0100, screen_byte::kWorldMap, false, 0x0000'0000'0000'0100},
      {0x0101'0101'0101'0101, screen_byte::kBattleWindow, false, 0x0101'0001'0101'0101},
      {0x0000'0000'0000'FF00, screen_byte::kPerspective, false, 0},
  };
  for (const Case& c : cases) {
    const std::uint64_t word = screen_byte_set(c.word, c.byte, c.on);
    EXPECT_EQ(word, c.expected) << std::hex << c.word << " byte " << c.byte << " on " << c.on;
    for (int byte = 0; byte < 8; ++byte) {
      EXPECT_EQ(screen_byte_on(word, byte), ((c.expected >> (8 * byte)) & 0xFF) != 0)
          << std::hex << word << " byte " << byte;
    }
  }
}

TEST_F(HotkeysTest, EncountersKeyRestoresTheChoiceBeforeIt) {
  config.set(*settings.encounters, 1);  // half
  frame(true, false, false, false);
  EXPECT_EQ(encounters(), Hotkeys::kEncountersOff);
  const std::uint64_t first_notice = hotkeys.encounters_notice_until;
  frame(true, false, false, false);  // still held: no second press
  EXPECT_EQ(encounters(), Hotkeys::kEncountersOff);
  frame(false, false, false, false);
  frame(true, false, false, false);
  EXPECT_EQ(encounters(), 1) << "the second press brings back half";
  EXPECT_GT(hotkeys.encounters_notice_until, first_notice) << "each press restarts the notice";
  EXPECT_EQ(hotkeys.encounters_notice_until, now - kSecond / 60 + Hotkeys::kEncountersNoticeNs);
}

TEST_F(HotkeysTest, KeysHeldThroughTheOverlayActOnceAfterIt) {
  frame(true, false, false, false, true);
  EXPECT_EQ(encounters(), 0) << "the overlay hides the encounters key";
  frame(true, false, false, false, true);
  frame(true, false, false, false, false);
  EXPECT_EQ(encounters(), Hotkeys::kEncountersOff) << "a key held through the closing acts once";
  frame(true, false, false, false, false);
  EXPECT_EQ(encounters(), Hotkeys::kEncountersOff);
}

TEST_F(HotkeysTest, ModeKeysStepTheLevelOnTheirRisingEdges) {
  ASSERT_EQ(fidelity.graphics_level, 2);
  EXPECT_EQ(frame(false, false, true, false), -1);
  EXPECT_EQ(fidelity.graphics_level, 1);
  EXPECT_EQ(frame(false, false, true, false), 0) << "held, not pressed again";
  // Only rising edges count: Mode Up pressed while Mode Down is held steps up.
  EXPECT_EQ(frame(false, false, true, true), 1);
  EXPECT_EQ(fidelity.graphics_level, 2);
  // Letting go of both keys makes the next frame a rising edge for both, so -1 and +1 sum to 0.
  // Without this frame both would count as held, and the 0 would prove nothing.
  frame(false, false, false, false);
  EXPECT_EQ(frame(false, false, true, true), 0) << "both at once cancel out";
  EXPECT_EQ(fidelity.graphics_level, 2);
  frame(false, false, false, false);
  EXPECT_EQ(frame(false, false, true, false, true), 0) << "no steps while the overlay is open";
  // The key is up again when the overlay closes, and the step it was denied is not made up.
  EXPECT_EQ(frame(false, false, false, false, false), 0);
  EXPECT_EQ(fidelity.graphics_level, 2);
}

TEST_F(HotkeysTest, MinimapCyclesOnlyOnTheWorldMapInTheWorldView) {
  config.set(*settings.minimap, 0);
  // The second frame releases the key, so each call is a new rising edge.
  const auto press = [this] {
    frame(false, true, false, false);
    frame(false, false, false, false);
  };
  press();
  EXPECT_EQ(settings.minimap->current(), 0) << "off the world map nothing changes";
  std::uint64_t world = 0;
  for (const int byte : {screen_byte::kWorldMap, screen_byte::kPerspective,
                         screen_byte::kWorldCamera, screen_byte::kFastForward}) {
    world = screen_byte_set(world, byte, true);
  }
  screen = world;
  // Each pair is minimap, then minimap_size. Switching off leaves the size at 1, and the next
  // press sets it back to 0 as it switches on.
  const int expected[][2] = {{1, 0}, {1, 1}, {0, 1}, {1, 0}};  // small, large, off, small
  for (const auto& want : expected) {
    press();
    EXPECT_EQ(settings.minimap->current(), want[0]);
    EXPECT_EQ(settings.minimap_size->current(), want[1]);
  }
  // The cycle above ended at small, {1, 0}, so a press that got through would turn the size to 1.
  // Each word adds one byte to the plain world view, so every condition is shown to block alone.
  for (const int byte : {screen_byte::kCovered, screen_byte::kDialogue, screen_byte::kBattleWindow,
                         screen_byte::kGameOverlay}) {
    screen = screen_byte_set(world, byte, true);
    press();
    EXPECT_EQ(settings.minimap_size->current(), 0) << "screen byte " << byte << " is up";
  }
}

}  // namespace
}  // namespace tamrok::app
