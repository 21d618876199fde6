// The host dialogue box's paging wait on a running machine: a routine run on a fiber types four
// lines of host-font dialogue; the fourth makes the box call the game's acknowledgement wait (a
// stand-in at its ROM address that counts its calls and holds until RAM 0x3E11 is set), and only
// after it returns does the first line go. The routine's registers and its return to the caller
// survive the call.

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/runtime/computed_flow.h"
#include "game/ui/dialogue_box/dialogue_ui.h"

namespace tamrok::test {
namespace {

using Lines = std::vector<std::u32string>;

constexpr std::uint32_t kCaller = 0x340000;
constexpr std::uint32_t kTyping = 0x340100;
constexpr std::uint32_t kWait = 0x3549B1;
constexpr std::uint16_t kDone = 0x3E00;
constexpr std::uint16_t kWaits = 0x3E10;
constexpr std::uint16_t kRelease = 0x3E11;

// AX and the carry as the typing routine sees them after the box's wait.
std::uint16_t& ax_after() {
  static std::uint16_t ax = 0;
  return ax;
}
bool& carry_after() {
  static bool carry = false;
  return carry;
}

// Types "a", "b", "c" and "d" on four lines, as the dialogue interpreter reports them.
void typing(game::Machine& m) {
  m.regs->ax = 0x1234;
  m.regs->flags |= emu::V30MZ::kCF;
  const auto emit = [&m](int kind, int a1, int a2) {
    game::hooks::emit(game::hooks::Event::field_dialogue, m, {kind, a1, a2});
  };
  emit(1, 0, 0);
  for (const char32_t c : {U'a', U'b', U'c', U'd'}) {
    if (c != U'a') emit(2, 10, 0);
    emit(2, 0, static_cast<int>(c));
  }
  ax_after() = m.regs->ax;
  carry_after() = (m.regs->flags & emu::V30MZ::kCF) != 0;
  game::computed::far_return(m);
}

CartridgeImage wait_image() {
  CartridgeImage image = game_image();
  // The caller: call far 4000:0100, then mark RAM 0x3E00 and stay.
  image.put(kCaller, {0x9A, 0x00, 0x01, 0x00, 0x40, 0xC6, 0x06, 0x00, 0x3E, 0x01, 0xEB, 0xFE});
  // The acknowledgement's stand-in: mov ax, 0xBEEF; inc byte [0x3E10]; wait until byte
  // [0x3E11] != 0 (the compare clears the carry); retf.
  image.put(kWait, {0xB8, 0xEF, 0xBE, 0xFE, 0x06, 0x10, 0x3E, 0x80, 0x3E, 0x11, 0x3E, 0x00, 0x74,
                    0xF9, 0xCB});
  return image;
}

TEST(DialogueWaitRun, FullBoxWaitsForTheAcknowledgementBeforeItScrolls) {
  GameRig rig(wait_image());
  rig.install({game::Routine{"dialogue_typing", kTyping, 0, typing, 0, 0, 1, 0, 0}});
  game::DialogueUi ui;
  ui.install(rig.wsc());
  rig.session().dialogue.host_font = 1;
  rig.start_at(0x4000, 0x0000);

  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kWaits) == 1; }, 10, "the wait's call"));
  rig.run_frames(3);
  EXPECT_TRUE(ui.paging);
  EXPECT_EQ(ui.lines, (Lines{U"a", U"b", U"c"})) << "the full box stays while the game waits";
  EXPECT_EQ(rig.ram8(kDone), 0);

  rig.set_ram8(kRelease, 1);
  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 10, "the caller's return"));
  EXPECT_FALSE(ui.paging);
  EXPECT_EQ(rig.ram8(kWaits), 1) << "one wait";
  EXPECT_EQ(ui.lines, (Lines{U"b", U"c", U"d"}));
  EXPECT_EQ(ax_after(), 0x1234) << "the wait's registers are the box's business";
  EXPECT_TRUE(carry_after());
}

// Below the Enhanced level the box is not shown and the game's own window pages the dialogue:
// English text (host-font glyphs in the game's window) scrolls the hidden box without a wait.
TEST(DialogueWaitRun, AHiddenBoxScrollsWithoutHoldingTheGame) {
  GameRig rig(wait_image());
  rig.install({game::Routine{"dialogue_typing", kTyping, 0, typing, 0, 0, 1, 0, 0}});
  game::DialogueUi ui;
  ui.install(rig.wsc());
  ui.box_shown = false;
  rig.session().dialogue.host_font = 1;
  rig.start_at(0x4000, 0x0000);

  ASSERT_TRUE(rig.run_until([&] { return rig.ram8(kDone) == 1; }, 10, "the caller's return"));
  EXPECT_EQ(rig.ram8(kWaits), 0) << "the game was held for an acknowledgement";
  EXPECT_EQ(ui.lines, (Lines{U"b", U"c", U"d"}));
}

}  // namespace
}  // namespace tamrok::test
