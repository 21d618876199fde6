// The field, the player and the people in Game Boy art on a real machine: what the swap owns in
// the second picture's shadow for the whole-set and per-cell drawing and the sparkle, the actors
// it keeps drawing while the game shows them, the sprite sheet completed from the cartridge, and
// the intro captions' map pictures.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/data/table_layout.h"
#include "gb_swap_world.h"

namespace tamrok::game {
namespace {

using Map = GfxSwap::Map;

// A map's metatile whose quarter q has every pixel `values[q]`.
std::array<std::uint8_t, 256> metatile(std::array<std::uint8_t, 4> values) {
  std::array<std::uint8_t, 256> pixels{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) pixels[16 * y + x] = values[(y / 8) * 2 + x / 8];
  }
  return pixels;
}

class GbField : public GbSwapWorld {
 protected:
  // The game's metatiles 0-3; metatile 3 is the animated one, drawn with upper-bank tiles 0-3.
  static std::uint16_t definition(int j, int q) {
    return static_cast<std::uint16_t>(j == 3 ? 0x2000 | q : 0x0100 + 4 * j + q);
  }
  static std::uint16_t cell_address(int cell_row, int cell_column) {
    return static_cast<std::uint16_t>(0x1000 + 128 * cell_row + 4 * cell_column);
  }
  // Screen 1 full of field cells, cell (r, c) showing metatile (r + c) mod 4.
  void lay_field(int map) {
    for (int j = 0; j < 4; ++j) {
      for (int q = 0; q < 4; ++q) define(j, q, definition(j, q));
    }
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) draw_cell(r, c, (r + c) % 4);
    }
    poke(0xD0DC, static_cast<std::uint8_t>(map));
  }
  void draw_cell(int r, int c, int j) {
    static constexpr std::uint16_t kOffsets[] = {0, 2, 0x40, 0x42};
    for (int q = 0; q < 4; ++q) {
      poke16(static_cast<std::uint16_t>(cell_address(r, c) + kOffsets[q]), definition(j, q));
    }
  }
  void record(int r, int c, int j) {
    Machine m = machine();
    GfxSwap::field_cell_hook(m, cell_address(r, c), static_cast<std::uint8_t>(j), -1, c, r);
  }
  void frame() { swap_.frame(wsc_); }
  // Map `number` drawn with the whole set: game metatile j (first) shown as Game Boy metatile g.
  void whole_set_map(int number, std::vector<std::array<std::uint8_t, 256>> metatiles,
                     std::initializer_list<std::pair<int, int>> lookup) {
    Map map;
    map.metatiles = std::move(metatiles);
    for (const auto& [j, g] : lookup) map.tile_lookup[static_cast<std::size_t>(j)] = g;
    swap_.field_maps[number] = std::move(map);
  }
};

TEST_F(GbField, WholeSetOwnsTheScreenUploadsOnceAndLetsGoOffTheField) {
  lay_field(5);
  // Metatile 2 shares its top-left word with metatile 1: the lower number decides.
  define(2, 0, definition(1, 0));
  whole_set_map(5, {metatile({0, 0, 0, 0}), metatile({3, 3, 3, 3}), metatile({1, 2, 1, 2})},
                {{0, 0}, {1, 1}, {2, 2}});
  swap_.set_enabled(wsc_, true);

  EXPECT_EQ(owned_in(0x1000, 0x800), 0x800) << "every screen-1 word";
  EXPECT_EQ(shown(cell_address(0, 1) + 0x40), 0x2C06) << "metatile 1, bottom-left";
  EXPECT_EQ(shown(cell_address(0, 1)), 0x2C04) << "the shared word maps for metatile 1";
  EXPECT_EQ(shown(cell_address(0, 3)), definition(3, 0)) << "no Game Boy art: unchanged";
  EXPECT_EQ(owned_in(0x8000, 384), 384);
  EXPECT_EQ(owned_in(0x8000 + 384, 64), 0);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 128], 0x44) << "value 3 stored as 4";
  EXPECT_EQ(wsc_.second_ram[0x8000 + 256], 0x22);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 256 + 32], 0x33);
  EXPECT_EQ(shown(0xFEC2), 0xFFF);
  EXPECT_EQ(shown(0xFEC8), 0x000);
  EXPECT_EQ(owned_in(0xFEC0, 32), 32);

  wsc_.shadow_write8(0x8000, 0x77);
  poke16(0x1000, 0x0123);
  frame();
  EXPECT_EQ(wsc_.second_ram[0x8000], 0x77) << "the set is uploaded once per map";
  EXPECT_EQ(shown(0x1000), 0x0123) << "the game's new word shows the next frame";
  EXPECT_EQ(swap_.uploaded_map, 5);

  struct Leave {
    std::string name;
    std::function<void()> leave;
    std::function<void()> back;
  };
  const std::vector<Leave> cases = {
      {"menu over the screen",
       [&] {
         for (std::uint16_t a = 0x1000; a < 0x1600; a += 2) poke16(a, 0x0007);
       },
       [&] { lay_field(5); }},
      {"a portrait", [&] { swap_.portraits[1].active = true; },
       [&] { swap_.portraits[1].active = false; }},
      {"a map without art", [&] { poke(0xD0DC, 6); }, [&] { poke(0xD0DC, 5); }},
  };
  for (const Leave& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    frame();
    EXPECT_EQ(owned_in(0x1000, 0x800) + owned_in(0x8000, 384) + owned_in(0xFEC0, 32), 0);
    EXPECT_EQ(shown(0x1002), game_word(0x1002));
    EXPECT_EQ(swap_.uploaded_map, -1);
    c.back();
    frame();
    EXPECT_EQ(owned_in(0x1000, 0x800), 0x800) << "owned again on the field";
  }
}

// The whole-set words are made from the definitions and the map's lookup once and kept: each
// change to one of them reaches the shadow the very next frame.
TEST_F(GbField, WholeSetFollowsAChangedDefinitionOrLookupTheNextFrame) {
  struct Case {
    std::string name;
    std::function<void()> change;
    std::uint16_t at;
    std::uint16_t expected;
  };
  const std::uint16_t top_left = cell_address(0, 1);  // metatile 1's top-left word
  const std::vector<Case> cases = {
      {"metatile 1 takes a new word, which the game draws",
       [&] {
         define(1, 0, 0x0155);
         poke16(top_left, 0x0155);
       },
       top_left, 0x2C04},
      {"the word metatile 1 gave up stays the game's",
       [&] {
         define(1, 0, 0x0155);
         poke16(cell_address(1, 0), definition(1, 0));
       },
       cell_address(1, 0), definition(1, 0)},
      {"the map shows metatile 1 with Game Boy metatile 2",
       [&] { swap_.field_maps[5].tile_lookup[1] = 2; }, top_left, 0x2C08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lay_field(5);
    whole_set_map(5, {metatile({0, 0, 0, 0}), metatile({3, 3, 3, 3}), metatile({1, 2, 1, 2})},
                  {{0, 0}, {1, 1}, {2, 2}});
    swap_.set_enabled(wsc_, true);
    frame();
    ASSERT_EQ(shown(top_left), 0x2C04);
    c.change();
    frame();
    EXPECT_EQ(shown(c.at), c.expected);
    EXPECT_EQ(owned_in(0x1000, 0x800), 0x800);
    swap_.set_enabled(wsc_, false);
  }
}

TEST_F(GbField, PerCellSharesIdenticalBlocksAndKeepsTheGamesBeyondTheFreeTiles) {
  lay_field(7);
  Map map;
  map.metatiles = {metatile({1, 1, 1, 1}), metatile({0, 1, 2, 3})};
  map.cell_list.set(0 * 256 + 0, 0);
  map.cell_list.set(0 * 256 + 2, 0);
  map.cell_list.set(0 * 256 + 4, 1);
  swap_.field_maps[7] = std::move(map);
  // Screen 2 uses every upper-bank tile but 510 and 511.
  for (int i = 0; i < 1024; ++i) {
    poke16(static_cast<std::uint16_t>(0x1800 + 2 * i),
           static_cast<std::uint16_t>(0x2000 | std::min(i, 509)));
  }
  record(0, 0, 0);
  record(0, 2, 2);
  record(0, 4, 0);
  swap_.set_enabled(wsc_, true);

  EXPECT_EQ(swap_.uploaded_map, -1);
  for (const std::uint16_t a : {0x1000, 0x1002, 0x1040, 0x1042, 0x1008, 0x104A}) {
    EXPECT_EQ(shown(a), 0x2DFE) << std::hex << a << ": one tile for every all-white block";
  }
  EXPECT_EQ(shown(0x1010), 0x2DFF) << "the next distinct block takes the last free tile";
  EXPECT_EQ(shown(0x1012), 0x2DFE) << "a block equal to an earlier one shares its tile";
  EXPECT_FALSE(owned(0x1050)) << "no tile left: the game's word";
  EXPECT_EQ(shown(0x1050), definition(0, 2));
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 510], 0x22);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 511], 0x11);
  EXPECT_EQ(shown(0xFEC4), 0xAAA);
  EXPECT_FALSE(owned(0xFEC0)) << "colour 0 stays the game's";

  poke16(0x1000, 0x0777);
  frame();
  EXPECT_EQ(shown(0x1000), 0x0777) << "a rewritten word keeps the game's";
  EXPECT_FALSE(owned(0x1000));
  EXPECT_EQ(shown(0x1002), 0x2DFE);
}

TEST_F(GbField, AFieldReLaidForAMenuIsShownInGameBoyArtAtOnce) {
  lay_field(7);
  Map map;
  map.metatiles = {metatile({3, 3, 3, 3})};
  map.cell_list.set(3 * 256 + 5, 0);  // map cell (5, 3)
  swap_.field_maps[7] = std::move(map);
  Machine m = machine();
  GfxSwap::field_cell_hook(m, cell_address(4, 6), 2, -1, 5, 3);
  swap_.set_enabled(wsc_, true);
  ASSERT_TRUE(owned(cell_address(4, 6)));

  // Scrolled 40 across and 32 down, the menu's field starts two cells up and two to the left:
  // the cell now shows at row 2, column 4, and its old place shows another metatile.
  draw_cell(2, 4, 2);
  draw_cell(4, 6, 1);
  hooks::emit(hooks::Event::field_menu_display_saved, m, {0x2028, 0x2028});
  EXPECT_TRUE(owned(cell_address(2, 4))) << "owned before the next frame";
  EXPECT_EQ(shown(cell_address(2, 4)) & 0xFE00, 0x2C00);
  EXPECT_FALSE(owned(cell_address(4, 6)));
  EXPECT_EQ(shown(cell_address(4, 6)), definition(1, 0));
}

// A recorded cell's metatile with its attribute takes the map's variant for the pair; with
// another attribute, the metatile's own Game Boy metatile.
TEST_F(GbField, ARecordedCellTakesTheVariantOfItsMetatileAndAttribute) {
  lay_field(5);
  whole_set_map(5, {metatile({3, 3, 3, 3}), metatile({1, 1, 1, 1})}, {{2, 0}});
  swap_.field_maps[5].variants.set(2 * 32 + 1, 1);
  Machine m = machine();
  GfxSwap::field_cell_hook(m, cell_address(10, 12), 2, 1, 11, 9);
  GfxSwap::field_cell_hook(m, cell_address(10, 8), 2, 0, 7, 9);
  swap_.set_enabled(wsc_, true);
  const struct {
    int column;
    std::uint8_t first_byte;
  } cells[] = {{12, 0x22}, {8, 0x44}};
  const auto first_byte = [&](int column) {
    const std::uint16_t word = shown(cell_address(10, column));
    return wsc_.second_ram[0x8000 + 32 * (word & 0x1FF)];
  };
  for (const auto& c : cells) EXPECT_EQ(first_byte(c.column), c.first_byte) << "column " << c.column;

  // What a cell is shown with is kept from step to step: a change to the cell or to the map's
  // lookups shows the next frame.
  const struct {
    std::string name;
    std::function<void()> change;
    std::uint8_t first_byte;
  } changes[] = {
      {"recorded again with attribute 0",
       [&] { GfxSwap::field_cell_hook(m, cell_address(10, 12), 2, 0, 11, 9); }, 0x44},
      {"a variant for attribute 0", [&] { swap_.field_maps[5].variants.set(2 * 32 + 0, 1); },
       0x22},
      {"the cell list names the cell", [&] { swap_.field_maps[5].cell_list.set(9 * 256 + 11, 0); },
       0x44},
      {"recorded again where the cell list names nothing",
       [&] { GfxSwap::field_cell_hook(m, cell_address(10, 12), 2, 0, 12, 9); }, 0x22},
      {"the variant taken away", [&] { swap_.field_maps[5].variants.set(2 * 32 + 0, -1); }, 0x44},
      {"the metatile's lookup", [&] { swap_.field_maps[5].tile_lookup[2] = 1; }, 0x22},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    frame();
    EXPECT_EQ(first_byte(12), c.first_byte);
  }
}

TEST_F(GbField, SparkleOfMap122FollowsItsConditionAndItsFreeTiles) {
  lay_field(122);
  whole_set_map(122, {metatile({0, 0, 0, 0})}, {{3, 0}});
  poke(0x8020, 0xF0);  // the game's animated tile 1: its first pixel a sparkle
  poke(0xD0A9, 0xE3);
  record(0, 3, 3);
  swap_.set_enabled(wsc_, true);

  const std::array<std::int32_t, 4> highest = {511, 510, 509, 508};
  EXPECT_EQ(swap_.sparkle_slots, highest);
  EXPECT_EQ(shown(cell_address(0, 3) + 2), 0x2C00 | 510);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 510], 0x21) << "sparkle 15 → grey 1, then the ground";
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 511], 0x11);
  EXPECT_EQ(shown(cell_address(0, 7) + 2), 0x2C01) << "unrecorded cells: the whole-set word";

  poke(0xD0A9, 0x03);
  frame();
  EXPECT_EQ(swap_.sparkle_slots[0], -1);
  EXPECT_FALSE(owned(0x8000 + 32 * 510));
  EXPECT_EQ(shown(cell_address(0, 3) + 2), 0x2C01);

  // A set of 128 metatiles fills the upper bank: the game's sparkle stays.
  swap_.field_maps[122].metatiles.resize(128);
  swap_.uploaded_map = -1;
  poke(0xD0A9, 0xE0);
  frame();
  EXPECT_EQ(swap_.sparkle_slots[0], -1);
  EXPECT_EQ(shown(cell_address(0, 3) + 2), 0x2C01);
}

TEST_F(GbField, PictureShowsTheGreysWhereThereIsArtAndTheGamesPixelsElsewhere) {
  lay_field(5);
  whole_set_map(5, {metatile({2, 2, 2, 2})}, {{1, 0}});
  wsc_.ports[0x60] = 0xE0;  // 4 bits a pixel, packed
  wsc_.ports[0x07] = 0x02;  // screen 1's map at 0x1000
  wsc_.ports[0x00] = 0x01;  // screen 1 on
  poke16(0xFE00, 0x123);    // the game's tiles are blank: colour 0 of palette 0
  swap_.set_enabled(wsc_, true);
  const auto picture = [&] {
    for (int line = 0; line < 144; ++line) wsc_.render_line(line);
    return wsc_.framebuffer_rgb(emu::kColorPlain, true, false, false);
  };
  std::vector<std::uint32_t> rgb = picture();
  EXPECT_EQ(rgb[20], 0x555555u) << "cell (0, 1): metatile 1 in Game Boy grey 2";
  EXPECT_EQ(rgb[224 * 15 + 31], 0x555555u);
  EXPECT_EQ(rgb[40], 0x112233u) << "cell (0, 2): metatile 2 has no art";
  EXPECT_EQ(rgb[224 * 20 + 5], 0x555555u) << "cell (1, 0) shows metatile 1 too";

  // A menu covers most of the screen: the field is the game's again.
  for (std::uint16_t a = 0x1000; a < 0x1600; a += 2) poke16(a, 0x0100);
  frame();
  rgb = picture();
  EXPECT_EQ(rgb[20], 0x112233u);
  EXPECT_EQ(rgb[224 * 140 + 20], 0x112233u);
}

// The game fades its picture by stepping the palettes it shows (RAM 0xFE00) away from or toward
// the copies at 0xC600. The field's greys in palette 6, which stand in for the game's field
// palettes (those its metatiles' words name: 0 for the laid ones, 1 for metatile 4, which is
// not on the screen, and black in both copies, so it tells nothing), follow that fade, with the
// whole set and cell by cell alike, and are black when the game's field is: the inn's stay
// fades the Game Boy field as the game's own.
TEST_F(GbField, TheFieldsGreysFollowTheGamesFadeOfItsFieldPalettes) {
  using Colours = std::array<std::uint16_t, 16>;
  Colours target{};  // brightest channel 12: black needs a fade deeper than -12
  for (std::size_t i = 1; i < 16; ++i)
    target[i] = static_cast<std::uint16_t>(0x0C0 + 0x101 * (i % 9));
  const Colours unlit{};  // the second field palette: unused, black in both copies
  const auto faded = [](const Colours& colours, emu::Fade fade) {
    Colours out{};
    for (std::size_t i = 0; i < 16; ++i) out[i] = emu::Wsc::faded(colours[i], fade);
    return out;
  };
  struct Case {
    const char* what;
    emu::Fade fade;         // the game's, on the first field palette
    bool animated = false;  // and one colour of the first moved, which no fade explains
    std::array<std::uint16_t, 4> greys;
    std::uint16_t last = 0;  // when not 0, the first field palette's colour 15 in both copies
  };
  const Case cases[] = {
      {"as the game shows it", {0, 0}, false, {0xFFF, 0xAAA, 0x555, 0x000}},
      {"darkened by 3", {0, -3}, false, {0xCCC, 0x777, 0x222, 0x000}},
      {"darkened to black", {0, -15}, false, {0x000, 0x000, 0x000, 0x000}},
      {"lit from black up to 6", {1, 6}, false, {0x666, 0x666, 0x555, 0x000}},
      {"brightened by 4", {0, 4}, false, {0xFFF, 0xEEE, 0x999, 0x444}},
      {"a colour of its own moved", {0, -3}, true, {0xFFF, 0xAAA, 0x555, 0x000}},
      // Every colour but the last is black: the palette is still lit, so the fade is told as it
      // is, not as the black it nearly is.
      {"darkened by 12, the last colour's blue 15 still lit", {0, -12}, false,
       {0x333, 0x000, 0x000, 0x000}, 0x0CF},
  };
  const auto set_palette = [&](std::uint16_t at, const Colours& colours) {
    for (std::size_t i = 0; i < 16; ++i) poke16(static_cast<std::uint16_t>(at + 2 * i), colours[i]);
  };
  for (const bool whole_set : {true, false}) {
    lay_field(5);
    for (int q = 0; q < 4; ++q) define(4, q, static_cast<std::uint16_t>(0x0200 | (0x0110 + q)));
    if (whole_set) {
      whole_set_map(5, {metatile({0, 1, 2, 3})}, {{1, 0}});
    } else {
      Map map;
      map.metatiles = {metatile({0, 1, 2, 3})};
      map.cell_list.set(0 * 256 + 1, 0);
      swap_.field_maps[5] = std::move(map);
      record(0, 1, 1);
    }
    set_palette(0xC620, unlit);
    set_palette(0xFE20, unlit);
    swap_.set_enabled(wsc_, true);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(whole_set ? "whole set, " : "cell by cell, ") + c.what);
      Colours own = target;
      if (c.last != 0) own[15] = c.last;
      set_palette(0xC600, own);
      Colours shown_colours = faded(own, c.fade);
      if (c.animated) shown_colours[3] = 0x0F0;
      set_palette(0xFE00, shown_colours);
      frame();
      for (std::uint16_t k = 0; k < 4; ++k) {
        EXPECT_EQ(shown(static_cast<std::uint16_t>(0xFEC2 + 2 * k)), c.greys[k]) << "grey " << k;
      }
    }
    swap_.set_enabled(wsc_, false);
  }
}

// Sprite row 0: frame f's pixel (x, y) is (x + f) mod 4, so a tile's first byte tells the frame
// and whether it was mirrored.
class GbActors : public GbField {
 protected:
  GbActors() {
    swap_.sprites.assign(1024, 0);
    for (int f = 0; f < 4; ++f) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
          swap_.sprites[256 * f + 16 * y + x] = static_cast<std::uint8_t>((x + f) % 4);
      }
    }
  }
  static std::uint8_t first_byte(int frame, bool mirrored, int tile) {
    const int x = tile == 1 ? 8 : 0;
    const int a = mirrored ? 15 - x : x;
    const int b = mirrored ? 14 - x : x + 1;
    return static_cast<std::uint8_t>((a + frame) % 4 << 4 | (b + frame) % 4);
  }
  // An NPC with palette p on `tile`: its record at `record`, its entries at `entries`.
  void place_npc(std::uint16_t record, std::uint16_t entries, int p, int tile, int type) {
    poke(static_cast<std::uint16_t>(0xD5A6 + p), static_cast<std::uint8_t>(type));
    poke16(entries, static_cast<std::uint16_t>(tile | p << 9));
    for (int i = 2; i < 16; ++i)
      poke(static_cast<std::uint16_t>(entries + i), static_cast<std::uint8_t>(i + tile));
    poke(record, 1);
    poke(static_cast<std::uint16_t>(record + 0x11), 0);
    for (int i = 0; i < 128; ++i) poke(static_cast<std::uint16_t>(0x4000 + 32 * tile + i), 0x12);
  }
};

TEST_F(GbActors, ActorTilesFollowTheGameBoyPoses) {
  struct Case {
    int type;
    int pose;
    int frame;
    bool mirrored;
  };
  const std::vector<Case> cases = {{1, 0, 0, false},  {1, 1, 0, true},   {1, 2, 1, false},
                                   {1, 3, 1, true},   {1, 4, 2, false},  {1, 5, 3, true},
                                   {1, 6, 2, true},   {1, 7, 3, false},  {1, 8, 0, false},
                                   {1, 9, 1, false},  {1, 10, 2, false}, {1, 11, 2, true},
                                   {1, 12, 0, false}, {5, 17, 0, false}, {36, 13, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " pose " + std::to_string(c.pose));
    const GfxSwap::TileGroup tiles = swap_.actor_tiles(0, c.type, c.pose);
    EXPECT_EQ(tiles[0], first_byte(c.frame, c.mirrored, 0));
    EXPECT_EQ(tiles[32], first_byte(c.frame, c.mirrored, 1));
  }
  // With the corpse loaded, the corpse poses show it.
  swap_.corpse_tiles.fill(0x33);
  swap_.corpse_loaded = true;
  for (const auto& [type, pose] : {std::pair{5, 17}, {38, 16}, {36, 13}}) {
    EXPECT_EQ(swap_.actor_tiles(0, type, pose), swap_.corpse_tiles) << type;
  }
  EXPECT_NE(swap_.actor_tiles(0, 29, 17), swap_.corpse_tiles) << "type 29 has no corpse pose 17";
}

TEST_F(GbActors, PeopleAreDrawnWhileTheGameShowsThem) {
  lay_field(9);
  swap_.field_sprite_rows[5] = 0;
  swap_.set_enabled(wsc_, true);
  place_npc(0xC100, 0xC000, 2, 40, 5);
  place_npc(0xC140, 0xC040, 7, 60, 5);
  place_npc(0xC180, 0xC080, 3, 70, 70);  // a type without art
  Machine m = machine();
  GfxSwap::npc_hook(m, 0xC100, 0xC000, 0);
  GfxSwap::npc_hook(m, 0xC140, 0xC040, 0);
  GfxSwap::npc_hook(m, 0xC180, 0xC080, 0);
  EXPECT_EQ(swap_.actors.count(0xC180), 0u);

  const GfxSwap::TileGroup art = swap_.actor_tiles(0, 5, 0);
  const auto drawn = [&](int tile) {
    if (owned_in(0x4000 + 32 * static_cast<std::uint32_t>(tile), 128) != 128) return false;
    return wsc_.second_ram[0x4000 + 32 * tile] != 0x12;
  };
  frame();
  EXPECT_TRUE(drawn(40));
  EXPECT_EQ(wsc_.second_ram[0x4000 + 32 * 40 + 1], art[1]);
  EXPECT_EQ(shown(0xFE00 + 32 * 10 + 2), 0xFFF);
  EXPECT_EQ(shown(0xFE00 + 32 * 10 + 4), 0xAAA);
  // Palette 7: Game Boy values 0-3 become 0, 2, 12, 1; palette 15 stays the game's.
  EXPECT_TRUE(drawn(60));
  EXPECT_EQ(wsc_.second_ram[0x4000 + 32 * 60], 0x02) << "values 0, 1";
  EXPECT_EQ(wsc_.second_ram[0x4000 + 32 * 60 + 1], 0xC1) << "values 2, 3";
  EXPECT_EQ(owned_in(0xFFE0, 32), 0);
  EXPECT_FALSE(drawn(70));

  // The entries leave RAM but were latched this frame.
  for (std::uint16_t i = 0; i < 16; ++i) {
    wsc_.sprite_snapshot[12 + i] = wsc_.ram[0xC000 + i];
    poke(static_cast<std::uint16_t>(0xC000 + i), 0);
  }
  wsc_.sprite_count = 8;
  frame();
  EXPECT_TRUE(drawn(40)) << "latched";
  wsc_.sprite_count = 3;
  frame();
  EXPECT_FALSE(drawn(40)) << "fewer than four latched entries are not searched";
  EXPECT_EQ(owned_in(0xFE00 + 32 * 10, 32), 0);

  wsc_.sprite_count = 0;
  for (std::uint16_t i = 0; i < 16; ++i)
    poke(static_cast<std::uint16_t>(0xC000 + i), wsc_.sprite_snapshot[12 + i]);
  poke(0xC100, 0xFF);
  frame();
  EXPECT_FALSE(drawn(40)) << "the record was freed";
  poke(0xC100, 1);
  frame();
  EXPECT_TRUE(drawn(40)) << "live again";
  poke(0x4000 + 32 * 40 + 5, 0x99);
  frame();
  EXPECT_FALSE(drawn(40)) << "the game put other tiles there";
}

// A figure's colours fade as far as the game has faded the sprite palette they stand in (against
// its copy at 0xC600), whether drawn by the hook or kept by the frame's pass.
TEST_F(GbActors, TheFiguresColoursFollowTheGamesFadeOfTheirPalettes) {
  lay_field(9);
  swap_.field_sprite_rows[5] = 0;
  swap_.sprite_rows[9] = 0;
  poke(0xD005, 9);
  poke(0xD0D6, 0);
  poke16(0xC200, 20);
  wsc_.cpu.registers().ss = 0;
  swap_.set_enabled(wsc_, true);
  place_npc(0xC100, 0xC000, 2, 40, 5);
  // The game's colours of the player's palette 8 and the person's palette 10: up to 15.
  for (const int palette : {8, 10}) {
    for (int i = 1; i < 16; ++i) {
      const auto colour = static_cast<std::uint16_t>(0x10F + 0x110 * (i % 8));
      poke16(static_cast<std::uint16_t>(0xC600 + 32 * palette + 2 * i), colour);
      poke16(static_cast<std::uint16_t>(0xFE00 + 32 * palette + 2 * i),
             emu::Wsc::faded(colour, palette == 8 ? emu::Fade{0, -15} : emu::Fade{0, -5}));
    }
  }
  Machine m = machine();
  GfxSwap::player_hook(m, 0xC200);
  GfxSwap::npc_hook(m, 0xC100, 0xC000, 0);
  const auto colours = [&](int palette) {
    std::array<std::uint16_t, 3> c{};
    for (std::uint16_t k = 0; k < 3; ++k) {
      c[k] = shown(static_cast<std::uint16_t>(0xFE00 + 32 * palette + 2 * (k + 1)));
    }
    return c;
  };
  using Greys = std::array<std::uint16_t, 3>;
  EXPECT_EQ(colours(8), (Greys{0x000, 0x000, 0x000})) << "the player, drawn in the dark";
  EXPECT_EQ(colours(10), (Greys{0xAAA, 0x555, 0x000})) << "the person, darkened by 5";
  frame();
  EXPECT_EQ(colours(8), (Greys{0x000, 0x000, 0x000})) << "the player, kept in the dark";
  EXPECT_EQ(colours(10), (Greys{0xAAA, 0x555, 0x000})) << "the person, kept darkened by 5";
  for (const int palette : {8, 10}) {
    for (int i = 1; i < 16; ++i) {
      poke16(static_cast<std::uint16_t>(0xFE00 + 32 * palette + 2 * i),
             game_word(static_cast<std::uint16_t>(0xC600 + 32 * palette + 2 * i)));
    }
  }
  frame();
  EXPECT_EQ(colours(8), (Greys{0xFFF, 0xAAA, 0x000})) << "the player, lit again";
  EXPECT_EQ(colours(10), (Greys{0xFFF, 0xAAA, 0x000})) << "the person, lit again";
}

TEST_F(GbActors, PlayerTakesItsPoseOrVehicleAndLeavesNothingWhenReleased) {
  lay_field(9);
  swap_.set_enabled(wsc_, true);
  swap_.sprite_rows[9] = 0;
  poke(0xD005, 9);
  poke(0xD520, 1);
  poke(0xD521, 0x45);
  poke(0xD526, 2);
  wsc_.cpu.registers().ds = 0;
  GfxSwap::TileGroup vehicle;
  vehicle.fill(0x23);
  swap_.object_sets[49] = std::vector<GfxSwap::TileGroup>(8, vehicle);
  for (const int tile : {20, 40}) {
    SCOPED_TRACE(tile);
    const auto at = static_cast<std::uint16_t>(0x4000 + 32 * tile);
    poke16(0xC200, static_cast<std::uint16_t>(tile));
    poke(0xD0D6, 0);
    Machine m = machine();
    GfxSwap::player_hook(m, 0xC200);
    ASSERT_TRUE(swap_.player_drawn);
    const GfxSwap::TileGroup pose7 = swap_.actor_tiles(0, 1, 7);
    EXPECT_EQ(wsc_.second_ram[at], pose7[0]);
    EXPECT_EQ(pose7[0], first_byte(3, false, 0)) << "0x45 with step 2 is pose 7";
    EXPECT_EQ(shown(0xFF06), 0x000);
    poke(0xD0D6, 2);
    GfxSwap::player_hook(m, 0xC200);
    EXPECT_EQ(wsc_.second_ram[at + 127], 0x23) << "vehicle form 2: object set 49";

    poke(0xD0D6, 4);  // no such form
    GfxSwap::player_hook(m, 0xC200);
    EXPECT_FALSE(swap_.player_drawn);
    EXPECT_EQ(swap_.actors.count(GfxSwap::kPlayerKey), 0u);
    EXPECT_EQ(owned_anywhere() - owned_in(0x1000, 0x800), 0) << "nothing of the player owned";
  }
}

// The field's dialogue draws the player while DS holds its text segment: the entries are read
// where the game wrote them (its data segment, SS), so the Game Boy figure goes on the player's
// own tiles and never on the blank tile 0x1FF that the game's empty cells show.
TEST_F(GbActors, ThePlayersEntriesAreReadWhereTheGameWroteThemWhateverDsHolds) {
  lay_field(9);
  swap_.set_enabled(wsc_, true);
  swap_.sprite_rows[9] = 0;
  poke(0xD005, 9);
  poke(0xD0D6, 0);
  poke16(0xC210, 0x0014);
  wsc_.cpu.registers().ss = 0;
  wsc_.cpu.registers().ds = 0x9000;
  Machine m = machine();
  ASSERT_NE(m.rd16(0x9000, 0xC210), 0x0014) << "the text segment must not hold the entry";
  GfxSwap::player_hook(m, 0xC210);
  ASSERT_TRUE(swap_.player_drawn);
  EXPECT_EQ(swap_.actors.at(GfxSwap::kPlayerKey).tile, 0x14);
  EXPECT_EQ(owned_in(0x4000 + 32 * 0x1FF, 128), 0) << "the blank tile 0x1FF and those after it";
}

TEST_F(GbActors, ImportCompletesTheSheetAndMapsTheGamesSpriteTypes) {
  std::vector<std::uint8_t>& rom = wsc_.rom;
  // Row 2, pose 1, bottom-right tile: its first line's left pixel is value 3.
  rom[0x326000 + 256 * 2 + 16 * (4 * 1 + 3)] = 0x80;
  rom[0x326000 + 256 * 2 + 16 * (4 * 1 + 3) + 1] = 0x80;
  for (int t = 0; t < 256; ++t) rom[0x3976E8 + 2 * t] = 0x3F;  // sprite type 63 by default
  rom[0x3976E8 + 2 * 7] = 0x43;                                // type 7 → sprite type 3
  rom[0x3976E8 + 2 * 8] = 0x05;
  rom[0x3976E8 + 2 * 201] = 32;
  swap_.sprites.assign(2 * 1024, 0);
  swap_.sprite_rows.fill(-1);
  swap_.sprite_rows[7] = 1;
  swap_.sprite_rows[8] = 1;
  Session::of(wsc_).tables.set_row(Table::monster_graphics, 8, {0x06, 0});

  GfxSwap small_image;
  small_image.sprites = swap_.sprites;
  emu::Wsc one_mib(test::CartridgeImage(0x100000).bytes(), 0);
  small_image.import_field_sprites(one_mib);
  EXPECT_EQ(small_image.sprites.size(), 2048u) << "only the 4 MiB cartridge completes the sheet";
  EXPECT_EQ(small_image.field_sprite_rows[32], -1);

  swap_.import_field_sprites(wsc_);
  ASSERT_EQ(swap_.sprites.size(), 21u * 1024);
  EXPECT_EQ(swap_.sprites[2 * 1024 + 256 * 1 + 16 * 8 + 8], 3);
  EXPECT_EQ(swap_.sprites[1024], 0) << "rows held are kept";
  EXPECT_EQ(swap_.field_sprite_rows[3], 1);
  EXPECT_EQ(swap_.field_sprite_rows[6], 1) << "the edited record";
  EXPECT_EQ(swap_.field_sprite_rows[5], -1) << "not the cartridge's record it replaced";
  EXPECT_EQ(swap_.field_sprite_rows[42], 20);
  EXPECT_EQ(swap_.field_sprite_rows[29], 13);
  EXPECT_EQ(swap_.sprite_rows[201], 0) << "types 200+ through the fixed row of sprite type 32";
  EXPECT_EQ(swap_.sprite_rows[200], -1) << "sprite type 63 has no row";
}

TEST_F(GbActors, IntroMapFloorsNegativeLinesAndRepeatsTheBandAboveTop) {
  Map map;
  std::array<std::uint8_t, 256> upper{};
  upper[16 * 15 + 0] = 2;  // last line, first column
  upper[16 * 15 + 1] = 1;
  std::array<std::uint8_t, 256> lower{};
  lower[16 * 15] = 3;
  map.metatiles = {lower, upper};
  map.cell_list.set(0x0000, 0);
  map.cell_list.set(0xFF00, 1);  // world row -1, column 0
  swap_.field_maps[30] = std::move(map);

  std::vector<std::uint16_t> pixels(224 * 144, 0x123);
  swap_.draw_intro_map(30, 112, 71, pixels, -1000);  // line 0 is world line -1
  EXPECT_EQ(pixels[0], 0x555);
  EXPECT_EQ(pixels[1], 0xAAA);
  EXPECT_EQ(pixels[16], 0x123) << "column 1 has no cell";
  EXPECT_EQ(pixels[224], 0xFFF) << "world line 0";

  std::fill(pixels.begin(), pixels.end(), 0x123);
  swap_.draw_intro_map(30, 112, 71, pixels, 0);
  EXPECT_EQ(pixels[0], 0x000) << "above the top: line 15 of the band below";

  std::vector<std::uint16_t> untouched(224 * 144, 0x123);
  swap_.draw_intro_map(31, 112, 71, untouched, 0);
  EXPECT_EQ(untouched, std::vector<std::uint16_t>(224 * 144, 0x123)) << "no such map";
}

}  // namespace
}  // namespace tamrok::game
