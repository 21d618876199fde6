// The field's actor records, the NPC pictures built from their records and the raster scroll,
// on a colour machine with a 1 MiB cartridge (so segment 9 reads ROM offset 0x9xxxx directly).

#include "game/scene/world/field_actors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emu/wsc.h"

namespace tamrok::game {
namespace {

// One sprite table entry. y comes before x, as in the table's bytes, so brace initialisers must
// keep that order.
struct TableEntry {
  std::uint16_t word;
  std::uint8_t y;
  std::uint8_t x;
};

// Battery RAM is a parameter so that a test can make it too small for the terrain grid.
std::unique_ptr<emu::Wsc> actor_machine(std::size_t sram = 0x10000) {
  auto wsc = std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(1u << 20, 0), sram);
  wsc->ports[0x60] = 0xE0;
  wsc->ports[0xC1] = 0;
  return wsc;
}

// Writes each entry as four bytes: word low, word high, y, x. Bytes past the last entry are not
// cleared, so each case starts from a new machine.
void set_actor_table(emu::Wsc& wsc, const std::vector<TableEntry>& entries) {
  wsc.sprite_count = static_cast<std::int32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    wsc.sprite_snapshot[4 * i] = static_cast<std::uint8_t>(entries[i].word);
    wsc.sprite_snapshot[4 * i + 1] = static_cast<std::uint8_t>(entries[i].word >> 8);
    wsc.sprite_snapshot[4 * i + 2] = entries[i].y;
    wsc.sprite_snapshot[4 * i + 3] = entries[i].x;
  }
}

// A figure of four sprites in consecutive words at (x, y).
std::vector<TableEntry> actor_figure(std::uint16_t w, std::uint8_t x, std::uint8_t y) {
  // The quarters run upper left, upper right, lower left, lower right. The casts keep coordinates
  // to a byte, so x 250 would put the right half at 2.
  return {{w, y, x},
          {static_cast<std::uint16_t>(w + 1), y, static_cast<std::uint8_t>(x + 8)},
          {static_cast<std::uint16_t>(w + 2), static_cast<std::uint8_t>(y + 8), x},
          {static_cast<std::uint16_t>(w + 3), static_cast<std::uint8_t>(y + 8),
           static_cast<std::uint8_t>(x + 8)}};
}

TEST(FieldActorRecordsTest, MarksTagTheirFigures) {
  constexpr std::uint32_t P = kPlayerRecord;
  const std::uint32_t n0 = npc_record(0);
  const std::uint32_t n3 = npc_record(3);
  // Entries 0-3 are the player's figure and entries 4-7 the NPC's; the cases' first indices and
  // expected lists count on this order.
  std::vector<TableEntry> two = actor_figure(0x0420, 40, 50);
  const std::vector<TableEntry> npc = actor_figure(0x0A40, 90, 60);
  two.insert(two.end(), npc.begin(), npc.end());
  std::vector<TableEntry> broken = two;
  // A wrong second word costs the figure all four tags, whereas the misplaced quarter below costs
  // only its own.
  broken[1].word = 0x0422;  // second word not w + 1
  std::vector<TableEntry> shifted = two;
  shifted[3].x = 99;  // the lower-right quarter elsewhere
  // An NPC drawn with tiles 16-19 of palette 7 (0x0E12 is tile 18).
  std::vector<TableEntry> player_tile = actor_figure(0x0420, 40, 50);
  const std::vector<TableEntry> claimed = actor_figure(0x0E10, 90, 60);
  player_tile.insert(player_tile.end(), claimed.begin(), claimed.end());

  // player_first and npc_first are the table entries the two marks point at, and npc is the NPC's
  // record number.
  struct Case {
    const char* why;
    std::vector<TableEntry> table;
    int player_first, npc_first, npc;
    std::vector<std::uint32_t> expected;  // entries 0-7
  };
  for (const Case& c : {
           Case{"player and NPC 3", two, 0, 4, 3, {P, P, P, P, n3, n3, n3, n3}},
           Case{"second word not w + 1", broken, 0, 4, 3, {0, 0, 0, 0, n3, n3, n3, n3}},
           Case{"a quarter out of place", shifted, 0, 4, 3, {P, P, P, 0, n3, n3, n3, n3}},
           Case{"tile 18 is the player's over an NPC's mark",
                player_tile,
                0,
                4,
                3,
                {P, P, P, P, P, P, P, P}},
           Case{"a mark on the last entry", two, 7, 4, 0, {0, 0, 0, 0, n0, n0, n0, n0}},
           Case{"an NPC claims the player's entries after it",
                two,
                0,
                0,
                0,
                {n0, n0, n0, n0, 0, 0, 0, 0}},
           Case{"an empty table", {}, 0, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
       }) {
    auto wsc = actor_machine();
    set_actor_table(*wsc, c.table);
    // Group 0 is the player's mark. Its word is copied from the entry it points at, so mark and
    // table agree. With an empty table the mark stays active, and only the sprite count of 0 rules
    // it out.
    wsc->sprite_groups[0] = {
        c.player_first,
        c.table.empty() ? std::uint16_t{0} : c.table[static_cast<std::size_t>(c.player_first)].word,
        1};
    const std::uint16_t npc_word =
        c.table.empty() ? 0 : c.table[static_cast<std::size_t>(c.npc_first)].word;
    // NPC n has group 1 + n, as group 0 is the player's.
    wsc->sprite_groups[static_cast<std::size_t>(1 + c.npc)] = {c.npc_first, npc_word, 1};
    const ActorRecords owners = field_actor_records(*wsc);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(owners[i], c.expected[i]) << c.why << ", entry " << i;
    // Entries past the figures must stay untagged. ASSERT stops at the first failure instead of
    // reporting every later entry.
    for (std::size_t i = 8; i < owners.size(); ++i) ASSERT_EQ(owners[i], 0u) << c.why;
  }
}

// One NPC (record 0, slot 2, graphics set 3 in segment 0xA at 0x1000) standing on terrain
// class 5 whose picture is colour 1 everywhere.
class NpcPictures : public ::testing::Test {
 protected:
  void SetUp() override { make(0x10000); }

  // Replaces the whole machine, so whatever a test wrote before the call is gone and must be
  // written again.
  void make(std::size_t sram) {
    wsc = actor_machine(sram);
    std::vector<std::uint8_t>& rom = wsc->rom;
    // Graphics set 3 is read 12 bytes into these tables: segment 0x0A here, then offset 0x1000 low
    // byte first, which together give ROM 0xA1000.
    rom[0x93F72 + 12] = 0x0A;
    rom[0x940B0 + 12] = 0x00;
    rom[0x940B1 + 12] = 0x10;
    // 64 graphics of 128 bytes each, two pixels to a byte, so 0x11 is colour 1 twice.
    for (std::size_t i = 0; i < 64 * 128; ++i) rom[0xA1000 + i] = 0x11;
    wsc->ram[0xD5A6 + 2] = 3;
    record(0) = 0x05;  // graphic 5
    // Positions are in half pixels: 0x100 is pixel 128, which is cell 8 of 16 pixels, the cell
    // given terrain class 5 below.
    set16(6, 0x100);
    set16(8, 0x100);
    record(17) = 2;
    // The other 15 records, 20 bytes apart, are marked unused by 0xFF in their first byte, so
    // exactly one sprite is expected.
    for (int i = 1; i < 16; ++i) record(static_cast<std::uint32_t>(20 * i)) = 0xFF;
    // The grid is 64 cells wide from 0x2100, so row 8, column 8 is at 0x2308. The guard keeps the
    // write inside a smaller battery RAM.
    if (sram > 0x2100 + 520) wsc->sram[0x2100 + 8 * 64 + 8] = 5;
    // Sprite palette 10, colour 1 red, 2 green.
    wsc->ram[0xFE00 + 32 * 10 + 2] = 0x00;
    wsc->ram[0xFE00 + 32 * 10 + 3] = 0x0F;
    wsc->ram[0xFE00 + 32 * 10 + 4] = 0xF0;
  }

  std::uint8_t& record(std::uint32_t offset) { return wsc->ram[kNpcRecords + offset]; }
  void set16(std::uint32_t offset, std::uint16_t v) {
    record(offset) = static_cast<std::uint8_t>(v);
    record(offset + 1) = static_cast<std::uint8_t>(v >> 8);
  }
  // Flags are looked up by terrain class, and 5 is the class stored in the NPC's cell.
  void terrain(std::uint8_t flags) { wsc->ram[0xD57B + 5] = flags; }

  // Alpha bytes of rows 0-7 and 8-15 when each half is uniform, else 0x1.
  static std::pair<std::uint32_t, std::uint32_t> halves(const Mode7Sprite& s) {
    // A mixed half returns 1, a value no case expects, so a stray pixel fails the comparison.
    const auto half = [&](int first) {
      const std::uint32_t a = (*s.pixels)[static_cast<std::size_t>(16 * first)] >> 24;
      for (int i = 16 * first; i < 16 * (first + 8); ++i)
        if ((*s.pixels)[static_cast<std::size_t>(i)] >> 24 != a) return 1u;
      return a;
    };
    return {half(0), half(8)};
  }

  std::unique_ptr<emu::Wsc> wsc;
};

TEST_F(NpcPictures, TerrainHidesOrVeilsTheLowerHalf) {
  struct Case {
    const char* why;
    std::uint8_t terrain, flags;
    std::size_t sram;
    std::uint32_t upper, lower;
    bool translucent;
  };
  for (const Case& c : {
           Case{"plain ground", 0x00, 2, 0x10000, 0xFF, 0xFF, false},
           Case{"0x40 alone hides rows 8-15", 0x40, 2, 0x10000, 0xFF, 0x00, false},
           Case{"0x20 veils rows 8-15", 0x20, 2, 0x10000, 0xFF, 0x80, true},
           Case{"0x60 veils too", 0x60, 2, 0x10000, 0xFF, 0x80, true},
           Case{"an object piece reads no terrain", 0x40, 2 | 0x10, 0x10000, 0xFF, 0xFF, false},
           Case{"battery RAM under 0x3100", 0x40, 2, 0x30FF, 0xFF, 0xFF, false},
       }) {
    // Must come before terrain() and record(), whose writes would be lost with the old machine. At
    // 0x30FF bytes the NPC's cell still exists, but the 64 x 64 grid would end at 0x3100, so no
    // terrain applies.
    make(c.sram);
    terrain(c.terrain);
    // This overwrites the whole byte, so each case's flags keep the 2 that selects the slot.
    record(17) = c.flags;
    const std::vector<Mode7Sprite> npcs = field_npc_sprites(*wsc);
    ASSERT_EQ(npcs.size(), 1u) << c.why;
    const Mode7Sprite& s = npcs[0];
    EXPECT_EQ(halves(s), std::make_pair(c.upper, c.lower)) << c.why;
    EXPECT_EQ(s.translucent, c.translucent) << c.why;
    EXPECT_EQ((*s.pixels)[0] & 0xFFFFFF, 0xFF0000u) << c.why;
    // Sprite palette 10 is 8 + 2, so the index is 2 * 16 + colour 1 = 0x21.
    EXPECT_EQ((*s.indices)[0], 0x21) << c.why;
    // Hidden pixels lose their index as well as their alpha; veiled ones keep it.
    EXPECT_EQ((*s.indices)[255], c.lower == 0 ? 0 : 0x21) << c.why;
  }
}

TEST_F(NpcPictures, RecordsPositionsKeysAndGraphics) {
  std::vector<Mode7Sprite> npcs = field_npc_sprites(*wsc);
  ASSERT_EQ(npcs.size(), 1u);
  EXPECT_EQ(npcs[0].id, kNpcRecords);
  // Pixel 128 plus 8 is the middle of the 16-pixel picture; y adds 15 to reach its bottom row, the
  // anchor row.
  EXPECT_EQ(npcs[0].x, 0x80 + 8);
  EXPECT_EQ(npcs[0].y, 0x80 + 15);
  EXPECT_EQ(npcs[0].anchor_row, 15);
  const std::uint64_t plain = npcs[0].key;
  EXPECT_EQ(field_npc_sprites(*wsc)[0].key, plain) << "equal content, equal key";
  terrain(0x20);
  EXPECT_NE(field_npc_sprites(*wsc)[0].key, plain) << "veiled";
  terrain(0);

  // Graphic 0x7F is animated: with phase 1 it wraps to graphic 0.
  wsc->rom[0xA1000] = 0x22;
  // Only graphic 0 starts with colour 2, so index 0x22 shows that it was the one read.
  record(0) = 0x7F;
  wsc->ram[0xD5A3] = 1;
  EXPECT_EQ((*field_npc_sprites(*wsc)[0].indices)[0], 0x22);
  // The phase flip turns phase 1 back to 0: graphic 0x3F.
  wsc->ram[0xC811] = 1;
  wsc->ram[0xD5A4] = 0x20;
  // Graphic 0x3F starts at 0xA1000 + 63 * 128 = 0xA2F80, which still holds colour 1.
  EXPECT_EQ((*field_npc_sprites(*wsc)[0].indices)[0], 0x21);

  // The offset wraps inside its segment: 0xFF80 + 128 reads 0xA0000, not 0xB0000.
  wsc->rom[0x940B0 + 12] = 0x80;
  wsc->rom[0x940B1 + 12] = 0xFF;
  wsc->rom[0xA0000] = 0x22;
  // The two possible addresses hold different colours, so the index tells which was read: 0x22 for
  // the wrapped one, 0x21 for the other.
  wsc->rom[0xB0000] = 0x11;
  record(0) = 1;
  EXPECT_EQ((*field_npc_sprites(*wsc)[0].indices)[0], 0x22);

  // Hidden records.
  for (const auto& [flags, hides, why] :
       {std::tuple{0x08, 0x00, "flag 3"}, std::tuple{0x20, 0x08, "flag 5 with RAM 0xC80C bit 3"}}) {
    record(17) = static_cast<std::uint8_t>(2 | flags);
    wsc->ram[0xC80C] = static_cast<std::uint8_t>(hides);
    EXPECT_TRUE(field_npc_sprites(*wsc).empty()) << why;
  }
  record(17) = 2 | 0x20;
  // The loop left bit 3 set; clearing it shows that flag 5 hides nothing without it.
  wsc->ram[0xC80C] = 0;
  EXPECT_EQ(field_npc_sprites(*wsc).size(), 1u) << "flag 5 alone";
}

TEST(FieldRasterScrollTest, RegistersCorrectTheScrollWords) {
  auto wsc = actor_machine();
  wsc->ram[0xD59D] = 0x10;  // x 0x110
  wsc->ram[0xD59E] = 0x01;
  wsc->ram[0xD59F] = 0xF0;  // y -16
  wsc->ram[0xD5A0] = 0xFF;
  // The correction is the port minus this byte as a signed byte: 0x02 - 0xFE wraps to +4.
  wsc->ram[0xD511] = 0xFE;
  wsc->ports[0x10] = 0x02;
  // 0x00 - 0x80 leaves 0x80, which as a signed byte is -128 and not +128, so y becomes -16 - 128 =
  // -144.
  wsc->ram[0xD512] = 0x80;
  wsc->ports[0x11] = 0x00;
  EXPECT_EQ(field_raster_scroll(*wsc), (std::array<float, 2>{0x110 + 4, -16 - 128}));
}

}  // namespace
}  // namespace tamrok::game
