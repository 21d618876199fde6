// The crystal chooser: which crystals are accepted for the count owned, the cursor's moves
// within the two-by-two grid, the warp started with the crystal and the menu's exit flag, and
// each case against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;
using field_menu::NativeRun;

constexpr std::uint32_t kChooser = 0x3421E3;
constexpr std::uint32_t kAccept = 0x34229A;
constexpr std::uint16_t kCrystals = 0xD0AB;  // high nibble: crystals owned

// A crystal is accepted when its number is below the count owned, and only for counts of one to
// four. With 2 owned, cursors 0 and 1 pass and 2 fails. Counts 5 and 15 are refused even on
// cursors 0 and 1.
TEST(AcceptDirectionChoice, AcceptsOnlyACrystalTheCountCovers) {
  struct Case {
    std::uint8_t owned;  // the nibble
    std::uint8_t cursor;
    bool accepted;
  };
  const Case cases[] = {
      {2, 0, true},  {2, 1, true},   {2, 2, false}, {2, 3, false}, {0, 0, false},
      {5, 0, false}, {15, 1, false}, {4, 3, true},  {1, 0, true},  {1, 1, false},
  };
  for (const Case& k : cases) {
    const auto setup = [&](Wsc& wsc) {
      // The low nibble is filled with 5, so 2 owned is stored as 0x25. A routine that read the
      // whole byte or the wrong nibble would give other answers.
      wsc.ram[kCrystals] = static_cast<std::uint8_t>(k.owned << 4 | 0x05);
      wsc.ram[game::kFirstChoice] = k.cursor;
    };
    const std::string what = std::to_string(k.owned) + " owned, cursor " + std::to_string(k.cursor);
    NativeRun run({menu::row_at(kAccept)}, setup);
    ASSERT_TRUE(run.returned()) << what;
    EXPECT_EQ(run.carry(), !k.accepted) << what << ": CF";
    // The flag is the cursor plus one because crystal 0 must still differ from 0, which means that
    // the menu stays open.
    EXPECT_EQ(run.ram(game::kMenuExit), k.accepted ? k.cursor + 1 : 0) << what << ": exit flag";
    EXPECT_EQ(run.ram(field_menu::kWarpCalls), k.accepted ? 1 : 0) << what << ": warps";
    if (k.accepted) EXPECT_EQ(run.ram(field_menu::kWarpCrystal), k.cursor) << what << ": AL";
    EXPECT_EQ(run.cpu().cs, 0x4000) << what;
    DiffCase c = field_menu::frame_case(kAccept, setup);
    // The accept routine runs without waiting for a frame, so the waits that frame_case turns on
    // are turned off again. Of the arithmetic flags only CF is compared, since it carries the
    // answer.
    c.frame_waits = false;
    c.undefined_flags = menu::kArithmeticFlags & ~V30MZ::kCF;
    SCOPED_TRACE(what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

struct ChooserCase {
  std::string what;
  std::uint8_t owned;
  std::vector<KeyStep> keys;
  std::uint8_t cursor;     // 0xD840 at the end
  std::uint8_t exit_flag;  // 0xD84A
  std::uint16_t sound;     // AX at the end
};

std::vector<ChooserCase> chooser_cases() {
  // A press lasts one frame and is released on the next, so presses are placed at least two frames
  // apart to be seen as separate ones.
  const auto press = [](std::uint64_t frame, std::uint16_t keys) {
    return std::vector<KeyStep>{{frame, keys}, {frame + 1, 0}};
  };
  // The parts are joined in the order given and not sorted, so they must be listed by rising
  // frame.
  const auto join = [](std::vector<std::vector<KeyStep>> parts) {
    std::vector<KeyStep> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Bit 0 of the cursor is the column and bit 1 the row, and each direction toggles one bit. Down
  // then left goes 0, 2, 3, and up three times goes 0, 2, 0, 2.
  return {
      {"B leaves at once", 2, press(2, Wsc::kKeyB), 0, 0, 148},
      {"A on crystal 0", 2, press(2, Wsc::kKeyA), 0, 1, 147},
      {"right then A: crystal 1", 2, join({press(2, Wsc::kKeyX2), press(4, Wsc::kKeyA)}), 1, 2,
       147},
      {"down then A with two owned: refused, then B", 2,
       join({press(2, Wsc::kKeyX3), press(4, Wsc::kKeyA), press(6, Wsc::kKeyB)}), 2, 0, 148},
      {"right and up together toggle the column only", 4,
       join({press(2, Wsc::kKeyX2 | Wsc::kKeyX1), press(4, Wsc::kKeyB)}), 1, 0, 148},
      {"down, left: crystal 3 of four", 4,
       join({press(2, Wsc::kKeyX3), press(4, Wsc::kKeyX4), press(6, Wsc::kKeyA)}), 3, 4, 147},
      {"up wraps by toggling", 4,
       join({press(2, Wsc::kKeyX1), press(4, Wsc::kKeyX1), press(6, Wsc::kKeyX1),
             press(8, Wsc::kKeyB)}),
       2, 0, 148},
      {"none owned: every A refused", 0, join({press(2, Wsc::kKeyA), press(4, Wsc::kKeyB)}), 0, 0,
       148},
  };
}

void chooser_state(Wsc& wsc, const ChooserCase& k) {
  wsc.ram[kCrystals] = static_cast<std::uint8_t>(k.owned << 4);
  wsc.ram[game::kFirstChoice] = 3;  // left over: the chooser starts on crystal 0
}

TEST(CrystalChooser, MovesInTheGridAndWarpsWithAnOwnedCrystal) {
  for (const ChooserCase& k : chooser_cases()) {
    // The first row is the routine that the run calls, so the chooser must come first. The accept
    // routine is not among the library callees and is added here.
    NativeRun run(
        {menu::row_at(kChooser), menu::row_at(kAccept)}, [&](Wsc& wsc) { chooser_state(wsc, k); },
        k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(game::kFirstChoice), k.cursor) << k.what << ": cursor";
    EXPECT_EQ(run.ram(game::kMenuExit), k.exit_flag) << k.what << ": exit flag";
    EXPECT_EQ(run.ram(field_menu::kWarpCalls), k.exit_flag != 0 ? 1 : 0) << k.what;
    EXPECT_EQ(run.cpu().ax, k.sound) << k.what << ": AX the last sound";
    // The box is cleared from screen 1 and the secondary cursor is off the picture.
    EXPECT_EQ(run.rig.ram16(0x1800 + 7 * 64 + 11 * 2), 0x01FF) << k.what;
    EXPECT_EQ(run.rig.ram16(0x1800 + 12 * 64 + 18 * 2), 0x01FF) << k.what;
    // Sprite entries are four bytes long with x in the last, so this is sprite 4. The screen is
    // 224 pixels wide, which puts x 224 just past its right edge.
    EXPECT_EQ(run.ram(0xC000 + 4 * 4 + 3), 224) << k.what << ": secondary cursor x";
  }
}

TEST(CrystalChooserAgainstRom, StandInCases) {
  for (const ChooserCase& k : chooser_cases()) {
    DiffCase c = field_menu::frame_case(
        kChooser, [&](Wsc& wsc) { chooser_state(wsc, k); }, k.keys);
    // As in the run of the natives alone, the chooser is paired with the native accept routine,
    // which library_callees leaves out.
    c.natives.push_back(menu::row_at(kAccept));
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
