// The world's standing landmarks on a small synthetic world map: a one-cell-wide tower of three
// bank-1 metatiles standing on plain ground, the ground repainted under it and its card.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emu/wsc.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/world_sampler.h"
#include "world_block.h"

namespace tamrok::game {
namespace {

constexpr int kWorldMap = 88;
constexpr int kPlain = 1;       // map metatile of plain ground (landmark metatile 1)
constexpr int kOtherPlain = 6;  // another plain ground (landmark metatile 2)
constexpr int kTowerTop = 3;    // map metatiles 3-5 draw landmark metatiles 5-7
constexpr std::uint32_t kGrass = 0x008800;
constexpr std::uint32_t kStone = 0x888888;

int cell_of(int x, int y) {
  return (y + 8) * 80 + x + 8;
}

class Landmarks : public WorldBlock {
 protected:
  void SetUp() override {
    WorldBlock::SetUp();
    for (int i = 0; i < 16; ++i) wsc->ram[0xD5AE + 20 * i] = 0xFF;  // no NPCs
    scene->map = kWorldMap;
    set_definition(kOtherPlain, {0x2208, 0x2209, 0x220A, 0x220B});
    for (int k = 0; k < 3; ++k) {
      const auto t = static_cast<std::uint16_t>(0x2214 + 4 * k);
      set_definition(kTowerTop + k,
                     {t, static_cast<std::uint16_t>(t + 1), static_cast<std::uint16_t>(t + 2),
                      static_cast<std::uint16_t>(t + 3)});
    }
    // Ground tiles are grass; tower tiles stone, with grass down their left edge (reaching the
    // picture's border) and one grass pixel inside each tile, walled in by stone.
    for (int t = 516; t < 524; ++t) std::fill_n(&wsc->ram[0x4000 + 32 * t], 32, 0x11);
    for (int t = 532; t < 544; ++t) {
      std::uint8_t* tile = &wsc->ram[0x4000 + 32 * t];
      std::fill_n(tile, 32, 0x22);
      if (t % 2 == 0) {
        for (int r = 0; r < 8; ++r) tile[4 * r] = 0x12;
      }
      tile[4 * 4 + 2] = 0x12;  // pixel (4, 4)
    }
    set_colour(1, 1, 0x080);
    set_colour(1, 2, 0x888);
    std::fill_n(wsc->sram.begin(), 6400, kPlain);
    for (int k = 0; k < 3; ++k)
      wsc->sram[static_cast<std::size_t>(cell_of(10, 10 + k))] =
          static_cast<std::uint8_t>(kTowerTop + k);

    tower.id = "88-tower-1";
    tower.kind = "tower";
    tower.map = kWorldMap;
    tower.tileset = kBlockTileset;
    tower.base_row = 13;
    tower.extra_shaft_rows = -1;
    tower.enabled = true;
    tower.cells = {{10, 10, 5, 0}, {10, 11, 6, 0}, {10, 12, 7, 0}};
    landmarks.landmarks = {tower};
    landmarks.ground = {{kWorldMap, kBlockTileset, 1}, {kWorldMap, kBlockTileset, 2}};
  }

  void set_colour(int palette, int c, std::uint16_t colour) {
    wsc->ram[0xFE00 + 32 * palette + 2 * c] = static_cast<std::uint8_t>(colour);
    wsc->ram[0xFE01 + 32 * palette + 2 * c] = static_cast<std::uint8_t>(colour >> 8);
  }
  void set_cell(int x, int y, int metatile) {
    wsc->sram[static_cast<std::size_t>(cell_of(x, y))] = static_cast<std::uint8_t>(metatile);
  }
  void use(const Landmark& l) { landmarks.landmarks = {l}; }

  const Mode7Sprite& card() const {
    EXPECT_EQ(world->landmarks.size(), 1u);
    return world->landmarks.at(0);
  }
  std::uint32_t pixel(int x, int y) const {
    const Mode7Sprite& c = card();
    return (*c.pixels)[static_cast<std::size_t>(y * c.width + x)];
  }

  Landmark tower;
};

TEST_F(Landmarks, TheGroundUnderATowerIsRepaintedByItsNeighbours) {
  set_cell(11, 10, kOtherPlain);  // the top cell: two of three neighbours
  set_cell(9, 10, kOtherPlain);
  set_cell(11, 11, kOtherPlain);  // the middle cell: one each, a tie
  for (const auto& [x, y] : {std::pair{11, 12}, std::pair{9, 12}, std::pair{10, 13}})
    set_cell(x, y, 0);  // the bottom cell: nothing plain beside it
  ASSERT_TRUE(update());
  EXPECT_EQ(world->ground_overrides, (std::map<int, int>{{cell_of(10, 10), kOtherPlain},
                                                         {cell_of(10, 11), kPlain},
                                                         {cell_of(10, 12), kOtherPlain}}))
      << "majority; a tie to the lower metatile; the landmark-wide majority";
  EXPECT_EQ(word(cell_of(10, 10), 0) >> 16, 0x08u) << "the ground shows the override";
  ASSERT_EQ(world->landmarks.size(), 1u);
  EXPECT_TRUE(world->landmarks[0].standing);
  EXPECT_EQ(std::count_if(world->sprites.begin(), world->sprites.end(),
                          [](const Mode7Sprite& s) { return s.standing; }),
            1);

  // Without plain ground within 63 cells nothing stands and nothing is repainted.
  std::fill_n(wsc->sram.begin(), 6400, 0);
  for (int k = 0; k < 3; ++k) set_cell(10, 10 + k, kTowerTop + k);
  ASSERT_TRUE(update());
  EXPECT_TRUE(world->ground_overrides.empty());
  EXPECT_TRUE(world->landmarks.empty());
}

TEST_F(Landmarks, TheCardCutsOutTheTower) {
  ASSERT_TRUE(update());
  const Mode7Sprite& c = card();
  EXPECT_EQ(c.width, 16);
  EXPECT_EQ(c.height, 48);
  EXPECT_EQ(c.anchor_row, 48);
  EXPECT_EQ(c.shaft_rows, -1) << "automatic, uncut";
  EXPECT_EQ(c.x, 10 * 16 + 8);
  EXPECT_EQ(c.y, 13 * 16);
  EXPECT_EQ(c.cells->size(), 3u);
  EXPECT_EQ(pixel(0, 0), 0u) << "grass on the edge is ground";
  EXPECT_EQ(pixel(0, 47), 0u);
  EXPECT_EQ(pixel(1, 0), 0xFF000000u | kStone);
  EXPECT_EQ(pixel(4, 4), 0xFF000000u | kGrass) << "grass walled in by stone stays";
  EXPECT_EQ(pixel(12, 36), 0xFF000000u | kGrass);
}

TEST_F(Landmarks, ShaftsStretchAndEmptyRowsAreTrimmed) {
  tower.extra_shaft_rows = 1.5f;
  tower.shaft_row = 1;
  use(tower);
  ASSERT_TRUE(update());
  EXPECT_EQ(card().height, 48 + 24);
  EXPECT_EQ(card().shaft_rows, 24);
  EXPECT_EQ(card().rows_above_shaft, 16);
  // Row r shows source row r * 48 / 72: rows 6 and 7 both show row 4.
  EXPECT_EQ(pixel(4, 6), 0xFF000000u | kGrass);
  EXPECT_EQ(pixel(4, 7), 0xFF000000u | kGrass);
  EXPECT_EQ(pixel(4, 5), 0xFF000000u | kStone);

  // The bottom cell's lower half is grass: those rows are ground and the base line moves up.
  tower.extra_shaft_rows = -1;
  use(tower);
  for (const int t : {542, 543}) std::fill_n(&wsc->ram[0x4000 + 32 * t], 32, 0x11);
  ASSERT_TRUE(update());
  EXPECT_EQ(card().height, 40);
  EXPECT_EQ(card().y, 13 * 16 - 8);
}

TEST_F(Landmarks, RuinedBlocksOnlyOnTheRuinedWorld) {
  tower.id = "136-ruined-block-1-59";
  for (const auto& [map, ruined] :
       {std::pair{136, true}, std::pair{24, true}, std::pair{88, false}}) {
    tower.map = map;
    landmarks.landmarks = {tower};
    landmarks.ground = {{map, kBlockTileset, 1}};
    world_detail::World sampler(*wsc, tags, kBlockTileset);
    LandmarkBuild build;
    build_landmarks(build, sampler, map, landmarks, Mode7Camera{}, 0, 0, false);
    ASSERT_EQ(build.cards.size(), 1u) << map;
    EXPECT_EQ(build.cards[0].ruined, ruined) << map;
  }
}

TEST_F(Landmarks, OnlyWhatTheLandmarksReadRebuildsThem) {
  ASSERT_TRUE(update());
  const std::uint64_t builds = world->landmark_builds;
  const std::uint64_t key = card().key;

  std::fill_n(&wsc->ram[0x4000 + 32 * 100], 32, 0x33);  // an animated tile outside every landmark
  set_colour(5, 3, 0xF00);                              // a colour no landmark uses
  ASSERT_TRUE(update());
  EXPECT_EQ(world->landmark_builds, builds);

  ++landmarks.generation;  // the same table loaded again
  ASSERT_TRUE(update());
  EXPECT_EQ(world->landmark_builds, builds + 1);
  EXPECT_NE(card().key, key);

  wsc->ram[0x4000 + 32 * 532 + 9] = 0x21;  // a pixel of the tower
  ASSERT_TRUE(update());
  EXPECT_EQ(world->landmark_builds, builds + 2);

  set_colour(1, 2, 0x777);  // the stone's colour
  ASSERT_TRUE(update());
  EXPECT_EQ(world->landmark_builds, builds + 3);
  EXPECT_EQ(pixel(1, 0), 0xFF777777u);

  // A cell that no longer shows its landmark metatile drops the landmark.
  set_cell(10, 11, kPlain);
  ASSERT_TRUE(update());
  EXPECT_TRUE(world->landmarks.empty());
}

}  // namespace
}  // namespace tamrok::game
