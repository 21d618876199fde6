// The world's light chunks on a synthetic world: which chunks are relit when, within the
// off-screen and pixel budgets, and where their lights are kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emu/wsc.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/world_sampler.h"
#include "world_block.h"

namespace tamrok::game {
namespace {

constexpr int kChunk7Cell = 10 * 80 + 14;  // chunk 7's cell column 0, row 1
// A hash no chunk is lit for (0 is one: an empty group's hash is 0 while the sources'
// revision is 1).
constexpr std::uint64_t kOutOfDate = 0x5EED;
constexpr int kChunk0Cell = 3 * 80 + 3;  // below the folded top band

class LightChunks : public WorldBlock {
 protected:
  void SetUp() override {
    WorldBlock::SetUp();
    for (int i = 0; i < 16; ++i) wsc->ram[0xD5AE + 20 * i] = 0xFF;  // no NPCs
    // Metatile 2 draws the same bank-1 tiles 516-519 as metatile 1, in palette 2.
    set_definition(2, {0x2404, 0x2405, 0x2406, 0x2407});
    for (int t = 516; t < 520; ++t) std::fill_n(&wsc->ram[0x4000 + 32 * t], 32, 0xFF);
    for (const int p : {1, 2}) set_colour(p, 15, 0x0FFF);
    LightTag flame;
    flame.metatile = 1;
    flame.type = "beacon";
    flame.color = 0xFFAA00;
    flame.offset_x = 10;
    flame.offset_y = 4;
    flame.enabled = true;
    tags.lights[kBlockTileset] = {flame};
    world->light_budget = 0;
  }

  void set_colour(int palette, int c, std::uint16_t colour) {
    wsc->ram[0xFE00 + 32 * palette + 2 * c] = static_cast<std::uint8_t>(colour);
    wsc->ram[0xFE01 + 32 * palette + 2 * c] = static_cast<std::uint8_t>(colour >> 8);
  }

  // Updates until every chunk is up to date (three off-screen chunks an update).
  void settle() {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(update());
    for (const Mode7World::LightChunk& c : world->light_chunks) {
      ASSERT_EQ(c.stale_since, 0u);
      ASSERT_EQ(c.revision, world->source_revision + 1);
    }
  }

  Mode7World::LightChunk& chunk(int g) { return world->light_chunks[static_cast<std::size_t>(g)]; }
};

TEST_F(LightChunks, AWorldWithoutLightsIsLitOnce) {
  tags.lights.clear();
  settle();
  for (const Mode7World::LightChunk& c : world->light_chunks) {
    EXPECT_TRUE(c.pixels.empty());
    EXPECT_TRUE(c.lights.empty());
  }
  chunk(0).lights.push_back(PointLight{});  // a marker that a refresh would clear
  ASSERT_TRUE(update());
  EXPECT_EQ(chunk(0).lights.size(), 1u) << "an up-to-date chunk is not processed again";
}

TEST_F(LightChunks, LightsAreKeptInWorldPixels) {
  wsc->sram[kChunk7Cell] = 2;
  settle();
  EXPECT_EQ(chunk(7).pixels.size(), 256u) << "one metatile of four light tiles";
  EXPECT_EQ(chunk(7).pixels[0].tile, 516);
  EXPECT_EQ(chunk(7).pixels[0].y, 16);
  ASSERT_EQ(chunk(7).lights.size(), 1u);
  const PointLight& l = chunk(7).lights[0];
  EXPECT_EQ(l.x, 224 - 128 + 10) << "chunk 7's column 1";
  EXPECT_EQ(l.y, 144 - 128 + 20) << "and row 1";
  // A beacon is stored at its rest: its frame-0 brightness of 1/6 divided out.
  std::vector<PointLight> on_screen;
  for (const Mode7World::LightChunk& c : world->light_chunks)
    on_screen.insert(on_screen.end(), c.lights.begin(), c.lights.end());
  EXPECT_EQ(on_screen.size(), 1u);
  EXPECT_NEAR(l.intensity, 0.18f, 1e-5f) << "the tag's intensity: the finder's 1/6 divided out";
}

TEST_F(LightChunks, ColourChangesRelightAndMapChangesRescan) {
  wsc->sram[kChunk7Cell] = 2;
  settle();
  const std::uint64_t revision = chunk(7).revision;
  const std::uint64_t hash = chunk(7).hash;

  set_colour(1, 15, 0x0F00);  // a palette no light word uses
  ASSERT_TRUE(update());
  EXPECT_EQ(chunk(7).hash, hash);

  set_colour(2, 15, 0x00F0);
  wsc->ram[0x8000 + 32 * 4] = 0x00;  // a pixel of the lights' tile: the scan is kept
  ASSERT_TRUE(update());
  EXPECT_NE(chunk(7).hash, hash);
  EXPECT_EQ(chunk(7).revision, revision);
  EXPECT_EQ(chunk(7).pixels.size(), 256u);

  wsc->sram[kChunk0Cell] = 1;  // a map byte: every chunk is scanned again
  ASSERT_TRUE(update());
  EXPECT_EQ(chunk(0).revision, world->source_revision + 1);
  EXPECT_EQ(chunk(0).pixels.size(), 256u);
  EXPECT_EQ(chunk(7).revision, world->source_revision + 1) << "on screen too";
  EXPECT_NE(chunk(53).revision, world->source_revision + 1) << "far away: not yet";
}

TEST_F(LightChunks, OffScreenChunksThreeAtATimeNearestFirst) {
  settle();
  // Nothing on screen is stale; five chunks beyond it are.
  for (const int g : {53, 5, 4, 3, 24}) chunk(g).hash = kOutOfDate;
  ASSERT_TRUE(update());
  std::vector<int> done;
  for (const int g : {3, 4, 5, 24, 53})
    if (chunk(g).stale_since == 0) done.push_back(g);
  EXPECT_EQ(done, (std::vector<int>{3, 4, 24})) << "the three nearest";
  ASSERT_TRUE(update());
  EXPECT_EQ(chunk(5).stale_since, 0u);
  EXPECT_EQ(chunk(53).stale_since, 0u);

  // The fresh switch lights every stale chunk at once.
  for (const int g : {53, 5, 4, 3, 24}) chunk(g).hash = kOutOfDate;
  world_detail::World sampler(*wsc, tags, world->tileset);
  std::array<std::uint64_t, 16> palette_hashes{};
  world_detail::light_step(*world, sampler, palette_hashes, true);
  for (const int g : {3, 4, 5, 24, 53}) EXPECT_EQ(chunk(g).stale_since, 0u) << "chunk " << g;
}

TEST_F(LightChunks, TheBudgetIsCheckedBeforeEachChunk) {
  wsc->sram[kChunk0Cell] = 2;
  wsc->sram[kChunk7Cell] = 2;
  settle();
  chunk(0).hash = kOutOfDate;
  chunk(7).hash = kOutOfDate;
  world->light_budget = 1;
  ASSERT_TRUE(update());
  EXPECT_EQ((chunk(0).stale_since == 0) + (chunk(7).stale_since == 0), 1);
  ASSERT_TRUE(update());
  EXPECT_EQ(chunk(0).stale_since + chunk(7).stale_since, 0u);
}

TEST_F(LightChunks, OnlyBankOneLightsOfPalettesZeroToThreeAreScanned) {
  for (const auto& [words, why] :
       {std::pair{CellWords{0x0804, 0x0805, 0x0806, 0x0807}, "palette 4"},
        std::pair{CellWords{0x0204, 0x0205, 0x0206, 0x0207}, "bank 0"}}) {
    set_definition(3, words);
    wsc->sram[kChunk7Cell] = 3;
    world = std::make_unique<Mode7World>();
    settle();
    EXPECT_TRUE(chunk(7).pixels.empty()) << why;
  }
}

}  // namespace
}  // namespace tamrok::game
