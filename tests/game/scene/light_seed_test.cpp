// Seeding the tags from a cartridge built in code: the reviewed lights, and the waters proposed
// from the maps' cells, collision roles, tile animations and pixel colours.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/scene/light_tags.h"
#include "seed_cartridge.h"

namespace tamrok::game {
namespace {

using test::seed_cartridge;

// Seeds one LightTags from a machine built on seed_cartridge() and lets the tests read the shared
// result. The setup runs once for the suite, so no test edits or reseeds seeded_; a test that
// needs another seeding makes its own LightTags. Lights are reached through find and waters
// through water(), and both are compared with literal expected values. The later tests compare a
// second seeding with the first and pass the written JSON back through the reader. The image-size
// test stands outside the fixture because it needs a different machine.
class LightSeedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    machine_ = new emu::Wsc(seed_cartridge(), 0x8000);
    seeded_ = new LightTags;
    seeded_->seed(*machine_, nullptr);
  }
  static void TearDownTestSuite() {
    delete seeded_;
    delete machine_;
  }
  // Asks for mirror 0. A null result means there is no water tag, so a test has to check the
  // pointer before it reads a field.
  static const WaterTag* water(int t, int m) { return seeded_->water(t, m, 0); }

  // Static because GoogleTest makes a new fixture object for each test, while the seeded tags must
  // outlive them all. Both pointers stay null until SetUpTestSuite runs.
  static emu::Wsc* machine_;
  static LightTags* seeded_;
};
emu::Wsc* LightSeedTest::machine_ = nullptr;
LightTags* LightSeedTest::seeded_ = nullptr;

bool ends_with(const std::string& text, const std::string& end) {
  // The size test must come first: with a text shorter than the ending, the unsigned subtraction
  // would wrap to a huge position and compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(LightSeedTest, ReviewedLightsForEveryTileset) {
  std::vector<int> all(64);
  for (int t = 0; t < 64; ++t) all[t] = t;
  EXPECT_EQ(seeded_->tilesets(), all);
  // Tileset 9 has no light, yet its empty list exists. That is why it still appears in tilesets()
  // above and why at(9) does not throw.
  EXPECT_TRUE(seeded_->lights.at(9).empty());
  std::size_t count = 0;
  for (const auto& [t, list] : seeded_->lights) count += list.size();
  EXPECT_EQ(count, 174u);

  struct Case {
    int tileset, metatile;
    const char* type;
    int anchor;
    std::uint32_t color;
    float radius, intensity, offset_x, offset_y;
  };
  for (const Case c : {Case{36, 109, "beacon", 8, 0xFF1A10, 20, 1, 8, 0},
                       Case{3, 36, "pulse", 2, 0xFFFFFF, 32, 0.14f, 8, 16},
                       Case{3, 0, "soft_glow", 6, 0xFFFFFF, 32, 0.15f, 16, 8},
                       Case{1, 0, "flame", 5, 0xFFFFFF, 32, 0.18f, 8, 8},
                       Case{43, 122, "harsh_electric", 2, 0xFFFFFF, 32, 0.18f, 8, 16}}) {
    SCOPED_TRACE(std::to_string(c.tileset) + "/" + std::to_string(c.metatile));
    const LightTag* l = seeded_->find(c.tileset, c.metatile, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, c.type);
    // The lookup asked for mirror 0 and got a tag stored with mirror -1, so a -1 tag answers for a
    // specific mirror too.
    EXPECT_EQ(l->mirror, -1);
    EXPECT_EQ(l->anchor, c.anchor);
    EXPECT_EQ(l->direction, 5);
    EXPECT_EQ(l->color, c.color);
    // Exact float comparison works here because the expected values are float literals as well;
    // 0.14f is the same float on both sides.
    EXPECT_EQ(l->radius, c.radius);
    EXPECT_EQ(l->intensity, c.intensity);
    EXPECT_EQ(l->offset_x, c.offset_x);
    EXPECT_EQ(l->offset_y, c.offset_y);
    EXPECT_EQ(l->confidence, 1.0f);
    EXPECT_TRUE(l->enabled);
    EXPECT_EQ(l->evidence, "Reviewed light");
  }
}

TEST_F(LightSeedTest, WaterMasksAndDecisions) {
  // Tileset 13, metatile 15: the top nine rows are cut.
  const WaterTag* cut = water(13, 15);
  ASSERT_NE(cut, nullptr);
  // Rows 0 to 8 are empty and rows 9 to 15 are full, which is 7 x 16 = 112 pixels, the count that
  // the evidence text below must give.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(cut->mask[row], row < 9 ? 0 : 0xFFFF) << row;
  EXPECT_TRUE(cut->enabled);
  EXPECT_EQ(cut->kind, "flowing");
  EXPECT_EQ(cut->confidence, 1.0f);
  EXPECT_EQ(cut->evidence,
            "0/2 cells have water/vehicle collision role; 112/256 water pixels; reused in 1; "
            "reviewed water");

  // Tileset 24: only its listed colours, and a fill that needs three water neighbours.
  const WaterTag* listed = water(24, 41);
  ASSERT_NE(listed, nullptr);
  std::array<std::uint16_t, 16> expected{};
  // Bit x of a row is pixel x: 0x14 is pixels 2 and 4, 0x100 is pixel 8, and 0x380 is pixels 7, 8
  // and 9. The other rows must stay empty.
  expected[3] = 0x14;
  expected[7] = 0x100;
  expected[8] = 0x380;
  EXPECT_EQ(listed->mask, expected);

  // Unreviewed metatiles: three water pixels give nothing, four a disabled proposal.
  EXPECT_EQ(water(40, 60), nullptr);
  const WaterTag* proposal = water(40, 61);
  ASSERT_NE(proposal, nullptr);
  EXPECT_FALSE(proposal->enabled);
  EXPECT_FLOAT_EQ(proposal->confidence, 0.3f);
  EXPECT_EQ(proposal->evidence,
            "2/2 cells have water/vehicle collision role; 4/256 water pixels; reused in 2; "
            "not reviewed as water");
  // Reviewed, but no water pixel.
  const WaterTag* dry = water(13, 36);
  ASSERT_NE(dry, nullptr);
  EXPECT_FALSE(dry->enabled);
  EXPECT_FLOAT_EQ(dry->confidence, 0.3f);
  // A reviewed metatile in isolated cells is a still puddle.
  const WaterTag* puddle = water(13, 37);
  ASSERT_NE(puddle, nullptr);
  EXPECT_EQ(puddle->kind, "still");
  EXPECT_TRUE(
      ends_with(puddle->evidence, "; reviewed water; never touches other water: still puddle"));
  // A metatile of an animated strip.
  const WaterTag* strip = water(0, 2);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->evidence,
            "0/2 cells have water/vehicle collision role; 256/256 water pixels; reused in 1; "
            "4-frame source strip, 16 changing bytes; reviewed water");
  // Metatiles past 127 are never shown: no proposal.
  EXPECT_EQ(water(40, 130), nullptr);
}

TEST_F(LightSeedTest, SeedingReplacesEverythingAndEveryFileLoadsBack) {
  LightTags again;
  // Stale content that seeding has to remove: a water list under a tileset past 63, and a lookup
  // entry.
  again.waters[70] = {WaterTag{}};
  again.lookup[3] = {};
  again.seed(*machine_, nullptr);
  EXPECT_EQ(again.lights, seeded_->lights);
  EXPECT_EQ(again.waters, seeded_->waters);
  EXPECT_TRUE(again.lookup.empty());
  // Seeding over its own result must give the same waters; a seed that appended to the lists would
  // double them here.
  again.seed(*machine_, nullptr);
  EXPECT_EQ(again.waters, seeded_->waters);

  // An edited maps record naming tileset 70 proposes nothing for it.
  DataTables tables;
  // Copies record 5 of the 18-byte map records from the ROM and changes byte 0 alone, so the
  // edited row differs from the cartridge in its tileset and nowhere else.
  std::vector<std::uint8_t> record(machine_->rom.begin() + 0x35A830 + 18 * 5,
                                   machine_->rom.begin() + 0x35A830 + 18 * 6);
  record[0] = 70;
  tables.set_row(Table::maps, 5, record);
  LightTags edited;
  edited.seed(*machine_, &tables);
  EXPECT_EQ(edited.waters.count(70), 0u);
  // Whatever seeding produces must lie within the limits the reader enforces, with and without an
  // edited table.
  for (const LightTags* tags : {&again, &edited}) {
    for (int t : tags->tilesets()) {
      LightTags read;
      std::string error;
      EXPECT_TRUE(read.load(t, tags->json(t), &error)) << "tileset " << t << ": " << error;
    }
  }
}

TEST(LightSeedSizeTest, AnotherImageSizeSeedsNothing) {
  const emu::Wsc half(std::vector<std::uint8_t>(0x200000, 0), 0x8000);
  LightTags tags;
  // A light is present beforehand, so the empty result shows that seeding clears old tags even
  // when it adds none.
  tags.lights[3] = {LightTag{}};
  tags.seed(half, nullptr);
  EXPECT_TRUE(tags.tilesets().empty());
  EXPECT_TRUE(tags.waters.empty());
  EXPECT_EQ(tags.json(3), "{\n  \"version\": 4,\n  \"tileset\": 3,\n  \"metatiles\": [\n  ]\n}\n");
}

}  // namespace
}  // namespace tamrok::game
