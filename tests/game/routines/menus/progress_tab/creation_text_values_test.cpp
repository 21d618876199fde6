// The type's numbers beside translated texts: in the detail screen a hit-points label carrying
// {hp}, or a stat's value text carrying {value}, takes the number and the game's digits are left
// out; the preview beside the grid has no value texts and always draws its stat digits. Run
// natively over the stand-ins with an English table.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "creation_cases.h"

namespace tamrok::test {
namespace {

using creation::Grid;

constexpr std::uint16_t kDigit0 = 0x1FBB;  // the game's digit 0 on a screen map

bool digit(std::uint16_t cell) {
  return cell >= kDigit0 && cell <= kDigit0 + 9;
}

// True when any of the cells `first`-`last` of the row shows one of the game's digits.
bool digits_in(const creation::Run& r, int screen, int row, int first, int last) {
  for (int column = first; column <= last; ++column) {
    if (digit(r.cell(screen, row, column))) return true;
  }
  return false;
}

// Type 17 (page 0, row 2, column 5): the stand-ins' monster record 1 gives it hp 71 and stats
// 17, 57, 8 and 183.
const Grid kType17{0, 2, 5, {17}};

struct Screen {
  bool tokens;
  creation::Run run;
  Screen(bool with_tokens, std::uint16_t routine) : tokens(with_tokens), run(kType17, routine) {
    if (!tokens) return;
    game::TextTable& table = run.rig.session().text_table;
    table.translated = 1;
    table.host_strings[0xE000 + 16 * (73 - 65)] = U"{hp}";     // the detail's hit points
    table.host_strings[0xE000 + 16 * (75 - 65)] = U"{value}";  // the detail's strength value
    table.host_strings[0xE000 + 16 * (84 - 65)] = U"{hp}";     // the preview's hit points
  }
};

TEST(CreationTextValues, DetailScreenLeavesTokenNumbersToTheText) {
  for (const bool tokens : {false, true}) {
    Screen s(tokens, 0x5661);
    const std::string what = tokens ? "with {hp} and {value}" : "without tokens";
    ASSERT_TRUE(s.run.finish(what));
    EXPECT_EQ(digits_in(s.run, 0, 14, 5, 8), !tokens) << what << ": hit point digits";
    EXPECT_EQ(digits_in(s.run, 1, 5, 14, 17), !tokens) << what << ": strength digits";
    EXPECT_TRUE(digits_in(s.run, 1, 7, 14, 17)) << what << ": defense digits, no token";
  }
}

TEST(CreationTextValues, PreviewAlwaysDrawsItsStatDigits) {
  for (const bool tokens : {false, true}) {
    Screen s(tokens, 0x5970);
    const std::string what = tokens ? "with {hp}" : "without tokens";
    ASSERT_TRUE(s.run.finish(what));
    EXPECT_EQ(digits_in(s.run, 1, 10, 5, 8), !tokens) << what << ": hit point digits";
    for (int stat = 0; stat < 4; ++stat) {
      EXPECT_TRUE(digits_in(s.run, 1, 11 + stat, 6, 8)) << what << ": stat " << stat;
    }
  }
}

}  // namespace
}  // namespace tamrok::test
