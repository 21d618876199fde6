// The world's frame sprites on a synthetic world: actor figures from the hardware sprites their
// records drew, loose multi-tile objects, NPC pictures, joined object pieces and the cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emu/wsc.h"
#include "game/scene/world/field_actors.h"
#include "game/scene/world/mode7_building.h"
#include "world_block.h"

namespace tamrok::game {
namespace {

// Places hardware sprites in a fake console's snapshot, runs the world's update and checks the
// sprites it builds in world->sprites. Sprites that belong to a record come out under that
// record's id, and loose ones are grouped into objects with id 0. The snapshot, its sprite count
// and the sprite cache carry over from one update to the next, so a test that wants a new picture
// resets what it filled before. Joining object pieces is also tested directly on hand-made
// sprites.
class WorldFigures : public WorldBlock {
 protected:
  // With each record's first byte at 0xFF, a test gets NPC pictures only for the records it clears
  // itself.
  void SetUp() override {
    WorldBlock::SetUp();
    for (int i = 0; i < kNpcCount; ++i) wsc->ram[npc_record(i)] = 0xFF;  // no NPCs
    // Sprite tiles 16-40 are colour 1 everywhere; tile 41 is empty.
    for (int t = 16; t <= 41; ++t) {
      // A tile is 32 bytes of two pixels each, one per nibble, so 0x11 is two pixels of colour 1
      // and 0 leaves the tile empty.
      for (int b = 0; b < 32; ++b) wsc->ram[0x4000 + 32 * t + b] = t == 41 ? 0 : 0x11;
    }
  }

  // Fills one four-byte entry: the word's low byte, its high byte, y, then x. Coordinates are cut
  // to a byte, so x 250 stands for -6. The count only grows here; lower it by hand to drop earlier
  // sprites.
  void place(int slot, std::uint16_t word, int x, int y) {
    const auto s = static_cast<std::size_t>(slot);
    wsc->sprite_snapshot[4 * s] = static_cast<std::uint8_t>(word);
    wsc->sprite_snapshot[4 * s + 1] = static_cast<std::uint8_t>(word >> 8);
    wsc->sprite_snapshot[4 * s + 2] = static_cast<std::uint8_t>(y);
    wsc->sprite_snapshot[4 * s + 3] = static_cast<std::uint8_t>(x);
    wsc->sprite_count = std::max(wsc->sprite_count, slot + 1);
  }

  // The pointers lead into world->sprites, so use them before the next update changes that list.
  std::vector<const Mode7Sprite*> with_id(std::uint32_t id) const {
    std::vector<const Mode7Sprite*> out;
    for (const Mode7Sprite& s : world->sprites)
      if (s.id == id) out.push_back(&s);
    return out;
  }
};

// Entry x 250 is -6, and tile 17 is a right half, so that figure's left edge is 8 further left, at
// -14.
TEST_F(WorldFigures, ActorsStandOnTheirFootPoints) {
  place(0, 0x0011, 250, 40);  // tile 17: the right half of a figure whose left edge is at -14
  place(1, 0x0010, 60, 40);   // the same owner a second time
  place(2, 0x0011, 68, 40);
  ASSERT_TRUE(update());
  const std::vector<const Mode7Sprite*> player = with_id(kPlayerRecord);
  ASSERT_EQ(player.size(), 2u) << "one owner twice stays two sprites";
  // Picks the cut-off figure by position, so the test doesn't depend on the order of the sprites.
  const auto left =
      std::min_element(player.begin(), player.end(), [](auto* a, auto* b) { return a->x < b->x; });
  // The foot point is the middle of the 16-pixel width and the bottom row, 15 below the top.
  EXPECT_EQ((*left)->x, -14 + 8);
  EXPECT_EQ((*left)->y, 40 + 15);
  EXPECT_EQ((*left)->width, 16);
  EXPECT_EQ((*(*left)->pixels)[8] >> 24, 0xFFu) << "the right half is drawn";
  EXPECT_EQ((*(*left)->pixels)[0], 0u) << "the left half is missing";
}

// Bit 0 of q picks the column and bit 1 the row, so the four tiles form one 16x16 figure at (80,
// 50).
TEST_F(WorldFigures, AVeiledFigureShowsItsLowerHalfHalfTransparent) {
  for (int q = 0; q < 4; ++q)
    place(q, static_cast<std::uint16_t>(0x0010 + q), 80 + 8 * (q & 1), 50 + 8 * (q >> 1));
  ASSERT_TRUE(update());
  ASSERT_EQ(with_id(kPlayerRecord).size(), 1u);
  // Copied by value, because the next update replaces the sprite it comes from.
  const std::uint64_t plain = with_id(kPlayerRecord)[0]->key;

  // The game drew only the upper half: the group's mark says the figure is veiled.
  wsc->sprite_count = 2;
  wsc->sprite_groups[0] = {0, 0x0010, 1};
  ASSERT_TRUE(update());
  ASSERT_EQ(with_id(kPlayerRecord).size(), 1u);
  const Mode7Sprite& veiled = *with_id(kPlayerRecord)[0];
  // The pixels differ from the plain figure's, so a shared key would let one stand in for the
  // other in the cache.
  EXPECT_NE(veiled.key, plain);
  EXPECT_TRUE(veiled.translucent);
  // Rows are 16 pixels wide: index 7 * 16 starts the last opaque row, 8 * 16 the first at half
  // alpha.
  EXPECT_EQ((*veiled.pixels)[7 * 16] >> 24, 0xFFu) << "row 7";
  EXPECT_EQ((*veiled.pixels)[8 * 16] >> 24, 0x80u) << "row 8";
  EXPECT_EQ((*veiled.pixels)[15 * 16 + 15] >> 24, 0x80u) << "row 15";
}

// In a word the palette starts at bit 9, so 0x0E18 is palette 7 with tile 0x18 and 0x060F is
// palette 3 with tile 0x0F. The test needs update to leave no other sprites, since it compares the
// whole list.
TEST_F(WorldFigures, LooseSpritesBecomeObjects) {
  struct Case {
    const char* why;
    std::vector<std::array<int, 3>> pieces;  // word, x, y
    std::vector<std::array<int, 2>> sizes;   // the objects' width and height
  };
  for (const Case& c : {
           // Tiles are 8 pixels wide, so a step of 8 means they touch, and 9 already leaves a gap.
           // The last case ends at 216 + 8 = 224, the picture's right edge.
           Case{"8 pixels apart join", {{0x0018, 100, 50}, {0x0018, 108, 50}}, {{16, 8}}},
           Case{"9 pixels apart do not", {{0x0018, 100, 50}, {0x0018, 109, 50}}, {{8, 8}, {8, 8}}},
           Case{"palette 7 keeps scenery tile 0x18", {{0x0E18, 100, 50}}, {{8, 8}}},
           Case{"palette 7 drops tile 0x0F", {{0x0E0F, 100, 50}}, {}},
           Case{"palette 7 drops tile 0x98", {{0x0E98, 100, 50}}, {}},
           Case{"another palette keeps tile 0x0F", {{0x060F, 100, 50}}, {{8, 8}}},
           Case{"beyond the picture's right edge", {{0x0018, 224, 50}}, {}},
           Case{"entry byte 248 is -8", {{0x0018, 248, 50}}, {{8, 8}}},
           Case{"an object of colour 0 alone", {{0x0029, 100, 50}}, {}},
           Case{"three on row 0 continue upwards",
                {{0x0018, 100, 0}, {0x0018, 108, 0}, {0x0018, 116, 0}},
                {{24, 80}}},
           Case{"two on row 0 do not", {{0x0018, 100, 0}, {0x0018, 108, 0}}, {{16, 8}}},
           Case{"three at column 216 continue rightwards",
                {{0x0018, 216, 40}, {0x0018, 216, 48}, {0x0018, 216, 56}},
                {{120, 24}}},
       }) {
    // place never lowers the count, so without this a shorter case would still hold pieces of the
    // one before.
    wsc->sprite_count = 0;
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
      place(static_cast<int>(i), static_cast<std::uint16_t>(c.pieces[i][0]), c.pieces[i][1],
            c.pieces[i][2]);
    ASSERT_TRUE(update()) << c.why;
    std::vector<std::array<int, 2>> sizes;
    for (const Mode7Sprite& s : world->sprites) {
      EXPECT_EQ(s.id, 0u) << c.why;
      EXPECT_EQ(s.layer, 1) << c.why << ": nothing owned, every piece is in front";
      sizes.push_back({s.width, s.height});
    }
    EXPECT_EQ(sizes, c.sizes) << c.why;
  }
  // The smeared edge: the copies above repeat the tile's top row.
  wsc->sprite_count = 0;
  // Row 0 now starts with colour 2 while row 1 keeps colour 1, which tells a repeated row from a
  // copy of the whole tile.
  wsc->ram[0x4000 + 32 * 0x18] = 0x22;  // top row, pixels 0 and 1 colour 2
  for (int i = 0; i < 3; ++i) place(i, 0x0018, 100 + 8 * i, 0);
  ASSERT_TRUE(update());
  ASSERT_EQ(world->sprites.size(), 1u);
  const Mode7Sprite& wall = world->sprites[0];
  EXPECT_EQ((*wall.indices)[0], 0x02) << "the top copy repeats row 0";
  // Index width is row 1, column 0. A copy of the whole tile would show colour 1 here.
  EXPECT_EQ((*wall.indices)[static_cast<std::size_t>(wall.width)], 0x02) << "and again below";
  // The 80 rows run from -72 to 7, so the foot stays on the bottom row of the real tiles.
  EXPECT_EQ(wall.y, 7) << "foot point at the bottom row";
  EXPECT_EQ(wall.x, 100 + 12);
}

// An NPC can come from its record or from the sprites the game drew. The drawn figure wins, and
// the record's picture is added only on request.
TEST_F(WorldFigures, NpcPicturesFillInForRecordsThatDrewNothing) {
  wsc->ram[npc_record(0)] = 0;  // a visible NPC
  wsc->ram[npc_record(0) + 17] = 0;
  ASSERT_TRUE(update());
  EXPECT_EQ(with_id(npc_record(0)).size(), 1u) << "from its record";
  // Calls the world directly, because the last argument has to be false here.
  ASSERT_TRUE(world->update(*wsc, *scene, tags, landmarks, false));
  EXPECT_TRUE(with_id(npc_record(0)).empty()) << "NPC pictures not asked for";

  for (int q = 0; q < 4; ++q)
    place(q, static_cast<std::uint16_t>(0x0020 + q), 80 + 8 * (q & 1), 50 + 8 * (q >> 1));
  wsc->sprite_groups[1] = {0, 0x0020, 1};
  ASSERT_TRUE(update());
  ASSERT_EQ(with_id(npc_record(0)).size(), 1u) << "drawn by the game: not added twice";
  // 80 + 8, the middle of the four tiles placed above, shows that this is not the record's
  // picture.
  EXPECT_EQ(with_id(npc_record(0))[0]->x, 88) << "the drawn figure";
}

// A solid 16x16 piece whose colour carries k in its low byte, so a pixel of a joined picture tells
// which piece it came from.
Mode7Sprite npc_piece(int k, float x, float y) {
  Mode7Sprite s;
  s.key = 100 + static_cast<std::uint64_t>(k);
  s.id = npc_record(k);
  s.x = x;
  s.y = y;
  s.width = 16;
  s.height = 16;
  s.anchor_row = 15;
  s.pixels = std::make_shared<const std::vector<std::uint32_t>>(
      256, 0xFF000000u | static_cast<std::uint32_t>(k));
  s.indices = std::make_shared<const std::vector<std::uint8_t>>(256, std::uint8_t{1});
  return s;
}

// Pieces 0 to 3 touch in a 2x2 block. The standing sprite touches piece 1 and has the flag too,
// yet must stay out.
TEST_F(WorldFigures, ObjectPiecesJoin) {
  for (int k = 0; k < 6; ++k) wsc->ram[npc_record(k) + 17] = kNpcObjectPiece;
  std::map<std::uint64_t, Mode7Sprite> cache;
  std::vector<Mode7Sprite> sprites = {npc_piece(0, 100, 100), npc_piece(1, 116, 100),
                                      npc_piece(2, 100, 116), npc_piece(3, 116, 116),
                                      npc_piece(4, 164, 100)};
  Mode7Sprite standing = npc_piece(5, 132, 100);
  standing.standing = true;
  sprites.push_back(standing);
  join_object_pieces(*wsc, sprites, cache);
  // The sprites left alone keep their order and the joined one follows them, which the indices
  // below rely on.
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, npc_record(4)) << "32 pixels away: alone";
  EXPECT_TRUE(sprites[1].standing) << "not a piece";
  const Mode7Sprite& joined = sprites[2];
  EXPECT_EQ(joined.id, 0u);
  EXPECT_EQ(joined.width, 32);
  EXPECT_EQ(joined.height, 32);
  EXPECT_EQ(joined.anchor_row, 31);
  // The block spans columns 92 to 123 and rows 85 to 116, so its foot is at 92 + 16 and on row
  // 116.
  EXPECT_EQ(joined.x, 108);
  EXPECT_EQ(joined.y, 116);
  EXPECT_EQ((*joined.pixels)[0], 0xFF000000u);
  // The last pixel comes from piece 3, the bottom right one, as the first comes from piece 0.
  EXPECT_EQ((*joined.pixels)[31 * 32 + 31], 0xFF000003u);
  ASSERT_NE(joined.indices, nullptr);
  EXPECT_EQ(cache.count(joined.key), 1u);

  // Without the piece flag nothing joins.
  wsc->ram[npc_record(1) + 17] = 0;
  // Record 0 still has the flag, so one flagged piece does not pull in a neighbour without it.
  std::vector<Mode7Sprite> two = {npc_piece(0, 100, 100), npc_piece(1, 116, 100)};
  join_object_pieces(*wsc, two, cache);
  EXPECT_EQ(two.size(), 2u);
}

// The figure takes one entry itself: 255 fillers make 256, which stay, and 256 make 257, which
// prunes down to the one entry in use.
TEST_F(WorldFigures, TheCacheIsPrunedAbove256) {
  for (int q = 0; q < 4; ++q)
    place(q, static_cast<std::uint16_t>(0x0010 + q), 80 + 8 * (q & 1), 50 + 8 * (q >> 1));
  for (const auto& [fill, pruned] : {std::pair{255, false}, std::pair{256, true}}) {
    // Each round has to start with the figure's entry alone, or the filler counts would not meet
    // the limit exactly.
    world->sprite_cache.clear();
    ASSERT_TRUE(update());
    ASSERT_EQ(world->sprite_cache.size(), 1u);
    for (int k = 0; k < fill; ++k)
      world->sprite_cache[0xC0FFEE00u + static_cast<std::uint64_t>(k)] = Mode7Sprite{};
    ASSERT_TRUE(update());
    EXPECT_EQ(world->sprite_cache.size(), pruned ? 1u : static_cast<std::size_t>(fill + 1))
        << fill + 1 << " entries";
  }
}

}  // namespace
}  // namespace tamrok::game
