// The world model on a synthetic world block: the gate, the tileset of the map's header record,
// rebuilds against incremental updates (revisions, stamps, the dirty list, swapped words), the
// sampler's folds, cover, ground overrides, the water map and the palette refresh.

#include "game/scene/world/mode7_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emu/wsc.h"
#include "game/data/data_tables.h"
#include "game/runtime/session.h"
#include "game/scene/light_tags.h"
#include "game/scene/world/world_sampler.h"
#include "world_block.h"

namespace tamrok::game {
namespace {

TEST_F(WorldBlock, TheGateLeavesTheModelUntouched) {
  for (const std::uint32_t kind :
       {PresentationScene::kNone, PresentationScene::kBattle, PresentationScene::kTransition}) {
    scene->kind = kind;
    EXPECT_FALSE(update()) << "kind " << kind;
  }
  scene->kind = PresentationScene::kField;
  for (const int map : {0, 211}) {
    scene->map = map;
    EXPECT_FALSE(update()) << "map " << map;
  }
  wsc->ports[0x60] = 0xC0;
  scene->map = kBlockMap;
  EXPECT_FALSE(update()) << "a mode without packed colour tiles";
  EXPECT_EQ(world->map, -1);
  EXPECT_TRUE(world->surface.words.empty());
  wsc->ports[0x60] = 0xE0;
  for (const int map : {5, 24, 88}) {
    scene->map = map;
    EXPECT_TRUE(update()) << "map " << map;
    EXPECT_EQ(world->map, map);
    EXPECT_EQ(world->tileset, kBlockTileset);
  }

  make(0x28FF);
  world = std::make_unique<Mode7World>();
  EXPECT_FALSE(update()) << "too little battery RAM";
  make(0x2900);
  wsc->sram[5] = 0x42;
  ASSERT_TRUE(update());
  EXPECT_EQ(world->map_block[5], 0x42);
  EXPECT_EQ(world->map_block[0x2905], 0x42) << "the block is read modulo the size";
}

TEST_F(WorldBlock, IncrementalUpdatesPublishOnlyWhatChanged) {
  ASSERT_TRUE(update());
  const Mode7Surface& s = world->surface;
  const std::uint64_t generation = s.generation;
  EXPECT_EQ(s.dirty.size(), 6400u);
  EXPECT_EQ(s.words_revision, 1u);
  EXPECT_EQ(s.stamps[6399], 1u);
  const auto revisions = [&] {
    return std::array{s.words_revision, s.indices_revision, s.palettes_revision,
                      world->source_revision};
  };
  const auto before = revisions();

  ASSERT_TRUE(update());
  EXPECT_EQ(revisions(), before) << "an unchanged frame raises nothing";
  EXPECT_TRUE(s.dirty.empty());

  wsc->sram[1234] = 1;  // one map byte: the cell shows metatile 1
  ASSERT_TRUE(update());
  EXPECT_EQ(s.dirty, std::vector<std::uint32_t>{1234});
  EXPECT_EQ(s.words_revision, 2u);
  EXPECT_EQ(s.stamps[1234], 2u);
  EXPECT_EQ(s.stamps[1233], 1u);
  EXPECT_EQ(word(1234, 1), 0x052200u);
  EXPECT_EQ(world->source_revision, before[3] + 1);
  EXPECT_EQ(s.generation, generation);
  EXPECT_TRUE(world->ground_tiles[517]);
  EXPECT_TRUE(world->ground_palettes[1]) << "palette 2 lies in bits 9-12 of the tile word";

  // A tile no ground word uses changes unseen; one in use raises the indices revision.
  const std::uint64_t indices = s.indices_revision;
  wsc->ram[0x4000 + 32 * 100 + 3] = 0x77;
  ASSERT_TRUE(update());
  EXPECT_EQ(s.indices_revision, indices);
  EXPECT_EQ(world->tile_colours[100], 0x00D1u)
      << "nibbles 0, 4, 6 (the tile's first byte 100) and 7";
  wsc->ram[0x4000 + 32 * 517 + 3] = 0x77;
  ASSERT_TRUE(update());
  EXPECT_EQ(s.indices_revision, indices + 1);

  // A new tileset rebuilds under a new generation; so does a second world.
  wsc->rom[kBlockMapHeaders + 18 * kBlockMap] = 9;
  ASSERT_TRUE(update());
  EXPECT_GT(s.generation, generation);
  EXPECT_EQ(s.dirty.size(), 6400u);
  Mode7World& first = *world;
  auto other = std::make_unique<Mode7World>();
  other->update(*wsc, *scene, tags, landmarks, true);
  EXPECT_NE(other->surface.generation, first.surface.generation);
}

// A mod that moves a map gives the session a header record of its own; the world takes the
// tileset from it, as the game's map loader and the scene observer do, and the cartridge's
// record again once the session has none.
TEST_F(WorldBlock, TheSessionsMapRecordNamesTheTileset) {
  std::vector<std::uint8_t> record(18, 0);
  record[0] = 9;
  record[1] = 0x21;  // the bank the moved map's data now lies in
  Session::of(*wsc).tables.set_row(Table::maps, kBlockMap, record);
  ASSERT_TRUE(update());
  EXPECT_EQ(world->tileset, 9) << "map " << kBlockMap << " read its tileset from the cartridge";
  const std::uint64_t generation = world->surface.generation;

  Session::of(*wsc).tables.records[static_cast<std::size_t>(Table::maps)][kBlockMap].clear();
  ASSERT_TRUE(update());
  EXPECT_EQ(world->tileset, kBlockTileset);
  EXPECT_GT(world->surface.generation, generation) << "the tileset change rebuilds";
}

TEST_F(WorldBlock, SwappedWordsFollowTheHookUntilTheirMapByteChanges) {
  struct Hook {
    ~Hook() { Session::raster_world_words_hook = nullptr; }
  } restore;
  static std::map<int, std::uint64_t> shown;
  shown = {{2000, 0x2209220822072206ull}};
  Session::raster_world_words_hook = [](const emu::Wsc&) { return shown; };
  ASSERT_TRUE(update());
  EXPECT_EQ(world->swap_words.at(2000), (CellWords{0x2206, 0x2207, 0x2208, 0x2209}));
  EXPECT_EQ(word(2000, 0), 0x062200u) << "the swapped word is drawn, top-left lowest";
  EXPECT_EQ(word(2000, 3), 0x092200u);

  shown.clear();
  const std::uint64_t source = world->source_revision;
  ASSERT_TRUE(update());
  EXPECT_EQ(world->source_revision, source) << "a cell no longer reported keeps its words";
  EXPECT_EQ(world->swap_words.count(2000), 1u);

  wsc->sram[0x1900 + 8 * 3] = 0x11;  // a definition: the source changes, the swap stays
  ASSERT_TRUE(update());
  EXPECT_EQ(world->source_revision, source + 1);
  EXPECT_EQ(world->swap_words.count(2000), 1u);

  // An override (a landmark standing there) wins over the swap and carries no cover. Updates
  // take the overrides from the landmark build, so the ground pass runs here on its own.
  world->ground_overrides[2000] = 1;
  {
    world_detail::World sampler(*wsc, tags, world->tileset);
    sampler.swap_words = world->swap_words;
    world_detail::ground_pass(*world, sampler, false);
  }
  EXPECT_EQ(word(2000, 0), 0x042200u);
  world->ground_overrides.clear();

  wsc->sram[2000] = 1;  // the game rewrote the cell's map byte
  ASSERT_TRUE(update());
  EXPECT_EQ(world->swap_words.count(2000), 0u);

  shown = {{7, 0x0000000000000001ull}};
  ASSERT_TRUE(update());
  ASSERT_EQ(world->swap_words.count(7), 1u);
  wsc->rom[kBlockMapHeaders + 18 * kBlockMap] = 8;
  shown.clear();
  ASSERT_TRUE(update());
  EXPECT_TRUE(world->swap_words.empty()) << "a tileset change forgets the swap";
}

TEST_F(WorldBlock, SamplerFoldsAndCoverSkipsTheEdgeRows) {
  using world_detail::fold_x;
  using world_detail::fold_y;
  EXPECT_EQ(fold_x(-200), -104);
  EXPECT_EQ(fold_y(-100), -68);
  EXPECT_EQ(fold_x(1200), 1136);
  EXPECT_EQ(fold_y(1200), 1136);
  EXPECT_EQ(fold_y(-97), -65);
  EXPECT_EQ(fold_x(-128), -128);
  const world_detail::World sampler(*wsc, tags, kBlockTileset);
  const world_detail::Sample s = sampler.sample(1200.5f, 1200, false, -1);
  EXPECT_EQ(s.x, 1136);
  EXPECT_EQ(s.y, 1136);
  // A tile word with the bank bit and number 0x1FF reads the last tile, RAM 0xBFE0.
  wsc->ram[0xBFE0] = 0x5A;
  set_definition(2, {0x23FF, 0x23FF, 0x23FF, 0x23FF});
  const world_detail::Sample last = sampler.sample(0, 0, false, 2);
  EXPECT_EQ(last.tile, 1023);
  EXPECT_EQ(last.palette, 1);
  EXPECT_EQ(last.colour, world_detail::rgb_of(wsc->presentation_palette_color(1, 5, false, false)));

  for (std::size_t i = 0; i < 4096; ++i) wsc->sram[0x2100 + i] = 3;
  wsc->ram[0xD57B + 3] = 0x80;
  ASSERT_TRUE(update());
  for (const auto& [cell, cover] : {std::pair{80 * 9 + 8, true},  // terrain row 1
                                    {80 * 70 + 71, true},         // terrain row 62, column 63
                                    {80 * 8 + 20, false},         // terrain row 0
                                    {80 * 71 + 20, false},        // terrain row 63
                                    {80 * 20 + 7, false},         // left of the map proper
                                    {80 * 20 + 72, false}}) {     // right of it
    for (int q = 0; q < 4; ++q) EXPECT_EQ(word(cell, q) & 0xFF, cover ? kCover : 0u) << cell;
  }
}

TEST_F(WorldBlock, WaterMapFollowsTagsMirrorsAndKinds) {
  // Metatile 1's quadrant 0 is tile 516; mirror 1 flips it left-right.
  WaterTag flipped;
  flipped.metatile = 1;
  flipped.mirror = 1;
  flipped.kind = "Still";
  flipped.enabled = true;
  for (int row = 0; row < 8; ++row) flipped.mask[static_cast<std::size_t>(row)] = 1;  // column 0
  WaterTag still = flipped;
  still.mirror = 0;
  still.kind = "still";
  tags.waters[kBlockTileset] = {flipped, still};
  set_definition(1, {0x6204, 0x6205, 0x6206, 0x6207});  // flipped left-right
  wsc->sram[8 * 80 + 8] = 1;                            // the cell at world pixel (0, 0)
  ASSERT_TRUE(update());
  const std::vector<std::uint32_t>& water = world->surface.water;
  const auto texel = [&](int tile, int f, int px, int py) {
    return water[static_cast<std::size_t>(256 * f + 8 * (tile / 32) + py) * 256 + 8u * (tile % 32) +
                 px];
  };
  EXPECT_EQ(texel(516, 1, 0, 3), kWater) << "a kind other than exactly \"still\" flows";
  EXPECT_EQ(texel(516, 0, 0, 3), kStillWater);
  EXPECT_EQ(texel(516, 1, 1, 3), 0u);
  EXPECT_EQ(texel(517, 1, 0, 3), 0u) << "quadrant 1 reads mask bits 8-15";
  EXPECT_TRUE(world->water_at(7, 2)) << "flipped: column 7 reads column 0";
  EXPECT_FALSE(world->water_at(0, 2));
  EXPECT_FALSE(Mode7World{}.water_at(0, 0)) << "an empty surface";
}

TEST_F(WorldBlock, RefreshPalettesCopiesOnlyWhatReallyChanged) {
  ASSERT_TRUE(update());
  const auto pixels = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{
      0, 0xFF000000u | world_detail::rgb_of(wsc->presentation_palette_color(9, 4, false, true))});
  const auto indices =
      std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0, 0x14});
  Mode7Sprite sprite;
  sprite.key = 99;
  sprite.pixels = pixels;
  sprite.indices = indices;
  world->sprites = {sprite, sprite};
  const std::uint32_t original = (*pixels)[1];
  const std::uint64_t revision = world->surface.palettes_revision;

  world->refresh_palettes(*wsc);
  EXPECT_EQ(world->sprites[0].pixels, pixels) << "unchanged colours copy nothing";
  EXPECT_EQ(world->surface.palettes_revision, revision);
  EXPECT_FALSE(world->landmarks_stale);

  wsc->ram[0xFE00 + 32 * 3 + 2] = 0x0F;  // palette 3, which no ground word uses
  world->refresh_palettes(*wsc);
  EXPECT_TRUE(world->landmarks_stale);
  EXPECT_EQ(world->surface.palettes_revision, revision);
  wsc->ram[0xFE00 + 2] = 0x0F;  // palette 0: the ground's
  world->refresh_palettes(*wsc);
  EXPECT_EQ(world->surface.palettes_revision, revision + 1);

  wsc->ram[0xFE00 + 32 * 9 + 8] = 0x34;  // sprite palette 9, colour 4
  wsc->ram[0xFE00 + 32 * 9 + 9] = 0x02;
  world->refresh_palettes(*wsc);
  const Mode7Sprite& recoloured = world->sprites[0];
  EXPECT_NE(recoloured.pixels, pixels);
  EXPECT_EQ((*recoloured.pixels)[1], 0xFF223344u);
  EXPECT_EQ((*pixels)[1], original) << "the old buffer stays as it was";
  EXPECT_NE(recoloured.key & (1ull << 63), 0u);
  EXPECT_EQ(world->sprites[1].key, recoloured.key) << "equal pixels, equal keys";
}

}  // namespace
}  // namespace tamrok::game
