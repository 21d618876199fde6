// The sample cartridge's fields and battle run by the game's own routines on the rig: the walk
// out of the town through the gap in its trees, the path down into the meadow, the roll that
// meets the sample formation on the first step there, and the battle the game builds from it.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "battle.h"
#include "field.h"
#include "sample_town.h"
#include "town.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kX = 0xD0DD;
constexpr std::uint16_t kY = 0xD0DE;
constexpr std::uint16_t kEnemyCount = 0xD6D1;
constexpr std::uint16_t kGroups = 0xD6D4;
constexpr std::uint16_t kGroupMonsters = 0xD6D5;  // + 2g
constexpr std::uint16_t kActors = 0xD71A;         // 32 bytes an actor
constexpr std::uint16_t kGroupPictures = 0xD500;  // 12 bytes a group

std::uint16_t actor(int n) { return static_cast<std::uint16_t>(kActors + 32 * n); }

TEST(SampleFields, TheGapLeadsToTheMeadowWhoseFirstStepMeetsTheFormation) {
  Town t;
  // Down (X3) held from the entrance: through the gap into the fields, down the path, into the
  // meadow; the battle starts on the first step there.
  t.start_field_loop({{10, emu::Wsc::kKeyX3}});
  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(kMap) == kFieldMap; }, 400, "the fields"))
      << "on map " << int{t.rig().ram8(kMap)} << " at (" << int{t.rig().ram8(kX)} << ", " << int{t.rig().ram8(kY)} << ")";
  EXPECT_EQ(t.rig().ram8(kX), kFieldArrivalX);
  EXPECT_EQ(t.rig().ram8(kY), kFieldArrivalY) << "arrived below the gap";

  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(kEnemyCount) == 2 && t.rig().ram8(0xD6E2) == 5; }, 600,
                                "the battle set up"))
      << "at (" << int{t.rig().ram8(kX)} << ", " << int{t.rig().ram8(kY)} << ") on map " << int{t.rig().ram8(kMap)};
  EXPECT_EQ(t.rig().ram8(kY), kMeadowTop) << "the battle comes on the first step into the meadow";
  EXPECT_EQ(t.rig().ram8(0xC818), kSampleFormation);
  EXPECT_EQ(t.rig().ram8(0xD6CE), kMeadowBackdrop) << "the backdrop from the meadow's encounter setting";
  EXPECT_EQ(t.rig().ram8(kGroups), 2);
  const EnemyKind kinds[2] = {kSprout, kWisp};
  for (int g = 0; g < 2; ++g) {
    const EnemyKind& k = kinds[g];
    SCOPED_TRACE("enemy group " + std::to_string(g));
    EXPECT_EQ(t.rig().ram8(static_cast<std::uint16_t>(kGroupMonsters + 2 * g)), k.id);
    const std::uint16_t a = actor(4 + g);
    EXPECT_EQ(t.rig().ram8(a + 2), 0) << "standing";
    EXPECT_EQ(t.rig().ram16(a + 3), k.hp);
    EXPECT_EQ(t.rig().ram8(a + 7), k.strength);
    EXPECT_EQ(t.rig().ram8(a + 9), k.agility);
    EXPECT_EQ(t.rig().ram8(a + 10), k.magic);
    EXPECT_EQ(t.rig().ram8(a + 31), k.id);
    EXPECT_NE(t.rig().ram8(a + 15), 0xFF) << "an action to choose";
    // The group's picture: 4 x 4 cells, 16 tiles, one palette.
    const auto picture = static_cast<std::uint16_t>(kGroupPictures + 12 * g);
    EXPECT_EQ(t.rig().ram16(picture + 6), 16);
    EXPECT_EQ(t.rig().ram8(picture + 9), 4);
    EXPECT_EQ(t.rig().ram8(picture + 11), 1);
  }
  EXPECT_EQ(t.rig().ram8(actor(4) + 14), kLashItem);
  EXPECT_EQ(t.rig().ram8(actor(5) + 14), kFlameItem);
  EXPECT_EQ(t.rig().ram8(0xD559) & 0x3F, 0x11) << "the backdrop's bank";
}

}  // namespace
}  // namespace tamrok::test
