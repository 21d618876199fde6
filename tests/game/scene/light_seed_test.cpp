// Seeding the tags from a cartridge built in code: the reviewed lights, and the waters proposed
// from the maps' cells, collision roles, tile animations and pixel colours.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/lz.h"
#include "game/data/maps/map_data.h"
#include "game/scene/light_tags.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kRomSize = 0x400000;
// Palette 0 of every tileset: black, a blue, one of tileset 24's listed colours, a grey.
constexpr std::uint16_t kPalette[] = {0x000, 0x26C, 0x446, 0x555};
enum Ink { kBlack = 0, kBlue = 1, kListed = 2, kGrey = 3 };

void put_word(std::vector<std::uint8_t>& rom, std::uint32_t at, std::uint16_t value) {
  rom[at] = static_cast<std::uint8_t>(value);
  rom[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct Cartridge {
  std::vector<std::uint8_t> rom = std::vector<std::uint8_t>(kRomSize, 0);

  Cartridge() {
    for (int i = 0; i < 4; ++i) put_word(rom, 0xF0100 + 2 * i, kPalette[i]);
  }

  // Tileset t: metatiles as `metatiles`, graphics at offset 0 of bank t / 4, palettes at 0x100
  // and palette numbers (all 0) at 0x2000 of bank 0x0F.
  void tileset(int t, std::uint16_t metatiles = 128) {
    const std::uint32_t record = 0x35B718 + 8u * static_cast<std::uint32_t>(t);
    put_word(rom, record, static_cast<std::uint16_t>(metatiles * 4));
    put_word(rom, record + 2, 0);
    put_word(rom, record + 4, 0x100);
    put_word(rom, record + 6, 0x2000);
  }

  void paint(int t, int m, const std::function<Ink(int, int)>& ink) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t tile = 4u * m + (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
        std::uint8_t& b = rom[(t / 4) * 0x10000 + 32 * tile + 4 * (y & 7) + ((x & 7) >> 1)];
        const int i = ink(x, y);
        b = static_cast<std::uint8_t>((x & 1) ? (b & 0xF0) | i : (b & 0x0F) | i << 4);
      }
    }
  }
  void paint(int t, int m, Ink ink) {
    paint(t, m, [ink](int, int) { return ink; });
  }

  // Map `number` of tileset t in data bank `bank`: metatile 0 everywhere but `cells`
  // {x, y, metatile}; every cell of terrain type 1, whose flag word is `role`.
  void map(std::uint32_t number, int t, std::uint32_t bank,
           const std::vector<std::array<int, 3>>& cells, std::uint16_t role = 0,
           std::uint16_t animation = 0) {
    const std::uint32_t record = 0x35A830 + 18 * number;
    rom[record] = static_cast<std::uint8_t>(t);
    rom[record + 1] = static_cast<std::uint8_t>(bank);
    put_word(rom, record + 2, 0x0000);
    put_word(rom, record + 4, 0x8000);
    put_word(rom, record + 6, 0x8100);
    put_word(rom, record + 8, 0x4000);
    std::vector<std::uint8_t> grid(kMapCells * kMapCells, 0);
    for (const auto& [x, y, m] : cells) grid[(y + 8) * kMapCells + x + 8] = static_cast<std::uint8_t>(m);
    const std::vector<std::uint8_t> attributes(kMapAttributes * kMapAttributes, 1);
    const auto packed_grid = lz_pack(grid);
    const auto packed_attributes = lz_pack(attributes);
    std::copy(packed_grid.begin(), packed_grid.end(), rom.begin() + (bank << 16));
    std::copy(packed_attributes.begin(), packed_attributes.end(),
              rom.begin() + (bank << 16) + 0x4000);
    for (std::uint32_t v = 0; v < 256; ++v) rom[(bank << 16) + 0x8000 + v] = static_cast<std::uint8_t>(v);
    put_word(rom, kWordFlagsAddress + 64 * (number - 1) + 2, role);
    put_word(rom, 0x3593D5 + 2 * number, animation);
  }
};

// The shared cartridge: map 1 (tileset 13) with two touching cells of metatile 15, an isolated
// blue 37 and an isolated black 36; map 2 (tileset 24) with metatile 41; map 3 (tileset 40, 200
// metatiles, every cell of water role) with unreviewed 60 (3 blue pixels), 61 (4) and 130 (4);
// map 4 (tileset 0, tile-animating handler 0x957E) with two touching cells of metatile 2; map 5
// a second map of tileset 40's data.
std::vector<std::uint8_t> seed_cartridge() {
  Cartridge c;
  for (int t : {0, 13, 24}) c.tileset(t);
  c.tileset(40, 200);
  c.paint(13, 15, kBlue);
  c.paint(13, 37, kBlue);
  c.paint(13, 36, kBlack);
  // Tileset 24: listed pixels; (8, 8) has three listed neighbours, (3, 3) two; (0, 15) is blue
  // but not listed.
  c.paint(24, 41, [](int x, int y) {
    if ((x == 7 && y == 8) || (x == 9 && y == 8) || (x == 8 && y == 7) || (x == 2 && y == 3) ||
        (x == 4 && y == 3)) {
      return kListed;
    }
    return x == 0 && y == 15 ? kBlue : kBlack;
  });
  auto dots = [](int n) {
    return [n](int x, int y) { return y == 0 && x % 4 == 0 && x / 4 < n ? kBlue : kGrey; };
  };
  c.paint(40, 60, dots(3));
  c.paint(40, 61, dots(4));
  c.paint(40, 130, dots(4));
  c.paint(0, 2, kBlue);
  c.map(1, 13, 0x21, {{10, 10, 15}, {11, 10, 15}, {20, 20, 37}, {30, 30, 36}});
  c.map(2, 24, 0x22, {{5, 5, 41}});
  c.map(3, 40, 0x23, {{1, 1, 60}, {3, 3, 61}, {5, 5, 130}}, 0x0001);
  c.map(4, 0, 0x24, {{2, 2, 2}, {2, 3, 2}}, 0, 0x957E);
  c.map(5, 40, 0x25, {{1, 1, 61}}, 0x0001);
  // The strip frames of metatile 2: frame 1 differs from frame 0 in 10 bytes, frame 3 in 6.
  const std::uint32_t base = 0xD0700 + 4 * 2 * 128;
  for (std::uint32_t i = 0; i < 10; ++i) c.rom[base + 128 + i] = 0x5A;
  for (std::uint32_t i = 0; i < 6; ++i) c.rom[base + 3 * 128 + 20 + i] = 0xA5;
  return c.rom;
}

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
  static const WaterTag* water(int t, int m) { return seeded_->water(t, m, 0); }

  static emu::Wsc* machine_;
  static LightTags* seeded_;
};
emu::Wsc* LightSeedTest::machine_ = nullptr;
LightTags* LightSeedTest::seeded_ = nullptr;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(LightSeedTest, ReviewedLightsForEveryTileset) {
  std::vector<int> all(64);
  for (int t = 0; t < 64; ++t) all[t] = t;
  EXPECT_EQ(seeded_->tilesets(), all);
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
    EXPECT_EQ(l->mirror, -1);
    EXPECT_EQ(l->anchor, c.anchor);
    EXPECT_EQ(l->direction, 5);
    EXPECT_EQ(l->color, c.color);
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
  EXPECT_TRUE(ends_with(puddle->evidence, "; reviewed water; never touches other water: still puddle"));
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
  again.waters[70] = {WaterTag{}};
  again.lookup[3] = {};
  again.seed(*machine_, nullptr);
  EXPECT_EQ(again.lights, seeded_->lights);
  EXPECT_EQ(again.waters, seeded_->waters);
  EXPECT_TRUE(again.lookup.empty());
  again.seed(*machine_, nullptr);
  EXPECT_EQ(again.waters, seeded_->waters);

  // An edited maps record naming tileset 70 proposes nothing for it.
  DataTables tables;
  std::vector<std::uint8_t> record(machine_->rom.begin() + 0x35A830 + 18 * 5,
                                   machine_->rom.begin() + 0x35A830 + 18 * 6);
  record[0] = 70;
  tables.set_row(Table::maps, 5, record);
  LightTags edited;
  edited.seed(*machine_, &tables);
  EXPECT_EQ(edited.waters.count(70), 0u);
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
  tags.lights[3] = {LightTag{}};
  tags.seed(half, nullptr);
  EXPECT_TRUE(tags.tilesets().empty());
  EXPECT_TRUE(tags.waters.empty());
  EXPECT_EQ(tags.json(3), "{\n  \"version\": 4,\n  \"tileset\": 3,\n  \"metatiles\": [\n  ]\n}\n");
}

}  // namespace
}  // namespace tamrok::game
