// The font, the hand cursor, the window and title colours, the enemy portraits with their
// dissolve and the party icons in Game Boy art, on a real machine: what the shadow owns, when it
// is given back, and the palette swaps the second picture is given each frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gb_swap_world.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kTextSegmentRom = 0x390000;    // segment 0x9000 in the 4 MiB image
constexpr std::uint32_t kColourSegmentRom = 0x3E0000;  // segment 0xE000

class GbPortraits : public GbSwapWorld {
 protected:
  void frame() { swap_.frame(wsc_); }
  static std::uint16_t battle_cell(int row, int column) {
    return static_cast<std::uint16_t>(0x1800 + 64 * row + 2 * column);
  }
  void put_rom16(std::uint32_t at, std::uint16_t word) {
    wsc_.rom[at] = static_cast<std::uint8_t>(word);
    wsc_.rom[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  // Enemy group `slot` of monster type 17 (Game Boy picture 3: 8 × 8 tiles, tile row r's
  // pixels all r) with an area of width × height cells.
  void enemy_group(int slot, int width, int height) {
    swap_.monster_pics[3] = {8, 8, std::vector<std::uint8_t>(64 * 64)};
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x)
        swap_.monster_pics[3].pixels[64 * y + x] = static_cast<std::uint8_t>(y / 8);
    }
    swap_.monster_pic_ids[17] = 3;
    poke(static_cast<std::uint16_t>(0xD6D5 + 2 * slot), 17);
    const auto record = static_cast<std::uint16_t>(0xD502 + 12 * slot);
    poke16(record, 0x1000);
    poke(static_cast<std::uint16_t>(record + 6), 2);
    poke(static_cast<std::uint16_t>(record + 7), static_cast<std::uint8_t>(width));
    poke(static_cast<std::uint16_t>(record + 8), static_cast<std::uint8_t>(height));
    for (int i = 0; i < 16; ++i) {
      put_rom16(kColourSegmentRom + 0x1000 + 64 + 2 * static_cast<std::uint32_t>(i),
                static_cast<std::uint16_t>(0xF100 | i));
    }
  }
  void paint(int slot, std::uint16_t position) {
    Machine m = machine();
    GfxSwap::portrait_hook(m, slot, position);
  }
};

TEST_F(GbPortraits, GlyphsAndHandAreOwnedWhileTheGameShowsItsOwn) {
  swap_.font_loaded = true;
  swap_.font_glyphs[0x21] = true;
  std::fill_n(swap_.font_tiles.begin() + 32 * 0x21, 32, 0x5A);
  swap_.hand_loaded = true;
  swap_.hand_tiles.fill(0x2C);
  for (std::uint32_t i = 0; i < 32; ++i) {
    wsc_.rom[kTextSegmentRom + 0x80 + 32 * 0x21 + i] = static_cast<std::uint8_t>(i + 1);
    wsc_.rom[kTextSegmentRom + 0x80 + 32 * 0x22 + i] = static_cast<std::uint8_t>(i + 1);
    poke(static_cast<std::uint16_t>(0x6000 + 32 * 0x21 + i), static_cast<std::uint8_t>(i + 1));
    poke(static_cast<std::uint16_t>(0x6000 + 32 * 0x22 + i), static_cast<std::uint8_t>(i + 1));
  }
  for (std::uint32_t i = 0; i < 128; ++i) {
    wsc_.rom[kTextSegmentRom + 0x2000 + i] = static_cast<std::uint8_t>(0x80 + i);
    poke(static_cast<std::uint16_t>(0x7F60 + i), static_cast<std::uint8_t>(0x80 + i));
  }
  swap_.set_enabled(wsc_, true);
  const std::uint16_t glyph = 0x6000 + 32 * 0x21;
  EXPECT_EQ(owned_in(glyph, 32), 32);
  EXPECT_EQ(wsc_.second_ram[glyph + 7], 0x5A);
  EXPECT_EQ(owned_in(glyph + 32, 32), 0) << "a code without a Game Boy glyph keeps the game's";
  EXPECT_EQ(owned_in(0x7F60, 128), 128);
  EXPECT_EQ(wsc_.second_ram[0x7F60 + 100], 0x2C);

  poke(glyph + 3, 0xEE);  // the game writes another character there
  poke(0x7F60 + 70, 0);   // and changes the hand's third tile
  frame();
  EXPECT_EQ(owned_in(glyph, 32), 0) << "released the frame the game writes another glyph";
  EXPECT_EQ(wsc_.second_ram[glyph + 3], 0xEE);
  EXPECT_EQ(owned_in(0x7F60, 128), 96);
  EXPECT_FALSE(owned(0x7F60 + 64));

  poke(glyph + 3, 4);
  frame();
  EXPECT_EQ(owned_in(glyph, 32), 32) << "owned again once the glyph is back";
  EXPECT_EQ(wsc_.second_ram[glyph + 3], 0x5A);
}

// The game's glyphs are read where the bank register maps the text segment at each frame.
TEST_F(GbPortraits, GlyphsFollowTheBankTheTextSegmentIsReadFrom) {
  swap_.font_loaded = true;
  swap_.font_glyphs[0x21] = true;
  const std::uint16_t glyph = 0x6000 + 32 * 0x21;
  constexpr std::uint32_t kOtherTextSegmentRom = 0x290000;  // bank register 2
  for (std::uint32_t i = 0; i < 32; ++i) {
    wsc_.rom[kTextSegmentRom + 0x80 + 32 * 0x21 + i] = static_cast<std::uint8_t>(i + 1);
    wsc_.rom[kOtherTextSegmentRom + 0x80 + 32 * 0x21 + i] = static_cast<std::uint8_t>(i + 2);
    poke(static_cast<std::uint16_t>(glyph + i), static_cast<std::uint8_t>(i + 1));
  }
  const std::uint8_t bank = wsc_.ports[0xC0];
  swap_.set_enabled(wsc_, true);
  ASSERT_EQ(owned_in(glyph, 32), 32);

  wsc_.out8(0xC0, 2);
  frame();
  EXPECT_EQ(owned_in(glyph, 32), 0) << "the other bank holds another glyph";
  for (std::uint32_t i = 0; i < 32; ++i) {
    poke(static_cast<std::uint16_t>(glyph + i), static_cast<std::uint8_t>(i + 2));
  }
  frame();
  EXPECT_EQ(owned_in(glyph, 32), 32) << "the game shows the other bank's glyph";
  wsc_.out8(0xC0, bank);
  frame();
  EXPECT_EQ(owned_in(glyph, 32), 0);
}

TEST_F(GbPortraits, WindowAndTitleColoursGoThroughTheSwapList) {
  swap_.font_loaded = true;
  swap_.title_picture.assign(224 * 144, 0);
  for (std::uint32_t w = 0; w < 4; ++w) {
    for (std::uint32_t i = 0; i < 16; ++i)
      put_rom16(kTextSegmentRom + 32 * w + 2 * i, static_cast<std::uint16_t>(0x7100 * (w + 1) + i));
  }
  // Title colour i has green level i.
  for (std::uint32_t i = 0; i < 16; ++i) {
    put_rom16(0x2F6050 + 2 * i, static_cast<std::uint16_t>(0x300 + i));
    put_rom16(0x2F7A08 + 2 * i, static_cast<std::uint16_t>(0xF000 | i << 4));
  }
  swap_.set_enabled(wsc_, true);
  const auto& swaps = wsc_.palette_swaps;
  ASSERT_EQ(swaps.size(), 6u);
  EXPECT_EQ(wsc_.alt_palette_address, 0xC600) << "the fade buffer is matched too";
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w);
    const auto& s = swaps[static_cast<std::size_t>(w)];
    EXPECT_EQ(s.from[3], (0x7100 * (w + 1) + 3) & 0xFFF);
    EXPECT_EQ(s.to[0], s.from[0]);
    EXPECT_EQ(s.to[1], 0xFFF);
    EXPECT_EQ(s.to[2], w < 2 ? 0x000 : 0x555);
    const std::uint16_t middle = w % 2 == 1 ? 0xAAA : 0xFFF;
    EXPECT_EQ(s.to[9], middle);
    EXPECT_EQ(s.to[11], middle);
    EXPECT_EQ(s.to[5], 0xAAA);
    EXPECT_EQ(s.to[12], 0xAAA);
    EXPECT_EQ(s.sprites, 0);
  }
  EXPECT_EQ(swaps[4].from, swaps[4].to);
  EXPECT_EQ(swaps[4].from[1], 0x301);
  const auto& title = swaps[5];
  EXPECT_EQ(title.to[0], title.from[0]);
  EXPECT_EQ(title.to[4], 0xFFF);
  EXPECT_EQ(title.to[5], 0xAAA);
  EXPECT_EQ(title.to[12], 0x555);
  EXPECT_EQ(title.to[13], 0x000);
  EXPECT_EQ(title.sprites, 1);
}

TEST_F(GbPortraits, TitlePictureStandsInForTheLogoPaletteAndFollowsItsFade) {
  swap_.font_loaded = true;  // the window swaps come first: the title's swap number is not 0
  // The Game Boy title: light grey left of column 112, black right of it.
  swap_.title_picture.assign(224 * 144, 0xAAA);
  for (int y = 0; y < 144; ++y) {
    for (int x = 112; x < 224; ++x) swap_.title_picture[static_cast<std::size_t>(224 * y + x)] = 0;
  }
  for (std::uint32_t i = 0; i < 16; ++i) {
    put_rom16(0x2F6050 + 2 * i, static_cast<std::uint16_t>(0x300 + i));  // the logo palette
    put_rom16(0x2F7A08 + 2 * i, static_cast<std::uint16_t>(0x0D0 + i));  // green level 13
  }
  wsc_.ports[0x00] = 0x03;  // screens 1 and 2 on
  wsc_.ports[0x07] = 0x32;  // screen 1's map at 0x1000, screen 2's at 0x1800
  for (int i = 0; i < 16; ++i) {
    poke16(static_cast<std::uint16_t>(0xFE00 + 2 * i), static_cast<std::uint16_t>(0x300 + i));
    poke16(static_cast<std::uint16_t>(0xC600 + 2 * i), static_cast<std::uint16_t>(0x300 + i));
    poke16(static_cast<std::uint16_t>(0xFE60 + 2 * i), static_cast<std::uint16_t>(0x0D0 + i));
    poke16(static_cast<std::uint16_t>(0xC660 + 2 * i), static_cast<std::uint16_t>(0x0D0 + i));
    poke(static_cast<std::uint16_t>(0x2010 + i), 0xFF);  // tile 1: colour 3 throughout
  }
  // Screen 2: tile 0 of palette 0 everywhere (hidden over the title), and tile 1 of palette 3
  // (the title's grey palette) in the first cell of row 10.
  poke16(battle_cell(10, 0), 0x0601);
  swap_.set_enabled(wsc_, true);
  const auto picture = [&](bool gb) {
    for (int line = 0; line < 144; ++line) wsc_.render_line(line);
    return wsc_.framebuffer_rgb(emu::kColorPlain, gb, false, false);
  };
  std::vector<std::uint32_t> rgb = picture(true);
  EXPECT_EQ(rgb[224 * 5 + 10], 0xAAAAAAu) << "the title picture stands in for screen 1";
  EXPECT_EQ(rgb[224 * 5 + 200], 0x000000u);
  EXPECT_EQ(rgb[224 * 140 + 50], 0xAAAAAAu) << "screen 2's palette-0 tiles are hidden over it";
  EXPECT_EQ(rgb[224 * 82 + 3], 0x000000u) << "the grey title palette: green 13 is black";
  EXPECT_EQ(picture(false)[224 * 5 + 10], 0x330000u) << "the game's own picture is untouched";

  // The game fades the logo palette down by 3 from its buffer at 0xC600: so does the picture.
  for (int i = 0; i < 16; ++i) {
    const int blue = std::max(i - 3, 0);
    poke16(static_cast<std::uint16_t>(0xFE00 + 2 * i), static_cast<std::uint16_t>(blue));
  }
  frame();
  rgb = picture(true);
  EXPECT_EQ(rgb[224 * 5 + 10], 0x777777u);
  EXPECT_EQ(rgb[224 * 5 + 200], 0x000000u);

  // Without a Game Boy title, screen 1 is the game's again.
  swap_.title_picture.clear();
  frame();
  EXPECT_EQ(picture(true)[224 * 5 + 10], 0x000000u);
}

TEST_F(GbPortraits, PictureIsCutForSeveralGroupsAndKeptWithinTheMap) {
  swap_.set_enabled(wsc_, true);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) poke16(battle_cell(r, c), 0x0042);
  }
  enemy_group(0, 10, 8);
  poke(0xD6D4, 1);
  paint(0, 0x0203);
  const GfxSwap::PortraitSlot& slot = swap_.portraits[0];
  ASSERT_TRUE(slot.active);
  EXPECT_EQ(slot.saved_words.size(), 80u);
  EXPECT_EQ(shown(battle_cell(2, 3)), 0x01FF) << "the game's area blanked";
  EXPECT_EQ(shown(battle_cell(2, 4)), 0x2900) << "a lone group's picture whole, centred";
  EXPECT_EQ(shown(battle_cell(9, 11)), 0x293F);
  EXPECT_EQ(wsc_.second_ram[0xA000], 0x00);
  EXPECT_EQ(wsc_.second_ram[0xA000 + 32 * 63], 0x77);
  EXPECT_EQ(owned_in(0xA000, 64 * 32), 64 * 32);
  frame();
  bool swapped = false;
  for (const auto& s : wsc_.palette_swaps) {
    if (s.from[5] != 0x105 || s.sprites != 1) continue;
    swapped = s.to[0] == 0x100 && s.to[1] == 0xFFF && s.to[4] == 0x000 && s.to[5] == 0x105;
  }
  EXPECT_TRUE(swapped) << "the group's colours with colours 1-4 the field greys";

  // Two groups: only the bottom five tile rows, painted again over the old picture.
  poke(0xD6D4, 2);
  paint(0, 0x0203);
  EXPECT_EQ(slot.height, 5);
  EXPECT_EQ(shown(battle_cell(5, 4)), 0x2900);
  EXPECT_EQ(wsc_.second_ram[0xA000], 0x33) << "the picture's fourth tile row comes first";
  EXPECT_EQ(shown(battle_cell(2, 4)), 0x01FF);
  EXPECT_EQ(owned_in(0xA000 + 40 * 32, 24 * 32), 0) << "the old tiles are given back";

  // At the right edge the picture moves left to end at column 31.
  enemy_group(1, 4, 8);
  paint(1, 0x021C);
  EXPECT_EQ(swap_.portraits[1].x, 24);
  EXPECT_EQ(shown(battle_cell(5, 24)), 0x2B28);
  EXPECT_EQ(shown(battle_cell(9, 31)), 0x2B4F);

  // An area of 255 × 255 cells: nothing outside the map is owned.
  enemy_group(2, 255, 255);
  paint(2, 0x0000);
  EXPECT_TRUE(swap_.portraits[2].active);
  EXPECT_EQ(owned_anywhere() - owned_in(0x1800, 0x800) - owned_in(0xA000, 3 * 1280), 0);
  EXPECT_EQ(swap_.portraits[2].x, 24);
}

TEST_F(GbPortraits, DissolveKeepingAndReleasingWithTheIcons) {
  swap_.set_enabled(wsc_, true);
  enemy_group(0, 8, 8);
  poke(0xD6D4, 1);
  // Party member 0 (type 9) with its icon on the battle map, its last quarter mirrored; its
  // second word lacks the bank bit, but its tile is drawn in the upper bank and given back there.
  poke(0xD000, 1);
  poke(0xD005, 9);
  poke(0xD01F, 0xFF);  // members 1-3 absent
  poke(0xD03E, 0xFF);
  poke(0xD05D, 0xFF);
  swap_.sprite_rows[9] = 0;
  swap_.sprites.assign(1024, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) swap_.sprites[16 * y + x] = static_cast<std::uint8_t>(x / 4);
  }
  const std::uint16_t icon_words[4] = {0x3A64, 0x1A65, 0x3A66, 0x7A67};
  for (int j = 0; j < 4; ++j) poke16(battle_cell(16 + j / 2, 1 + j % 2), icon_words[j]);

  Machine m = machine();
  GfxSwap::dissolve_hook(m, 0, 0x43E8 + 0x10);
  EXPECT_EQ(owned_anywhere(), 0) << "no dissolve without a portrait";
  frame();
  EXPECT_EQ(swap_.icons[0].palette, -1) << "no icon without a portrait";

  hooks::emit(hooks::Event::battle_raster_effect, m, {0, 0, 0});
  EXPECT_TRUE(swap_.portraits[0].hidden) << "the shutter's other steps hide that slot's picture";
  paint(0, 0x0000);
  EXPECT_FALSE(swap_.portraits[0].hidden) << "until it is painted";
  frame();
  EXPECT_EQ(swap_.icons[0].palette, 13);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 100 + 2], 0x11);
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 103], 0x33) << "mirrored";
  EXPECT_EQ(wsc_.second_ram[0x8000 + 32 * 103 + 2], 0x22);
  EXPECT_EQ(shown(0xFE00 + 32 * 13 + 4), 0xAAA);
  EXPECT_EQ(shown(0xFE00 + 32 * 13 + 8), 0xFFF);
  EXPECT_EQ(swap_.icons[1].palette, -1) << "an empty place keeps the game's icon";

  wsc_.rom[kColourSegmentRom + 0x10] = 0x0F;
  GfxSwap::dissolve_hook(m, 0, 0x43E8 + 0x10);
  EXPECT_EQ(wsc_.second_ram[0xA000 + 32 * 63], 0x07) << "each byte ANDed with the step's mask";

  poke16(battle_cell(0, 0), 0x1234);  // the game redraws the area during the battle
  frame();
  EXPECT_TRUE(swap_.portraits[0].active) << "kept through the battle";
  swap_.in_battle = false;
  frame();
  EXPECT_FALSE(swap_.portraits[0].active) << "released after it on change";
  EXPECT_EQ(swap_.icons[0].palette, -1) << "no portrait: the icon goes";
  EXPECT_TRUE(swap_.portrait_swaps.empty());
  EXPECT_EQ(owned_anywhere(), 0) << "every owned byte given back";
  EXPECT_EQ(shown(battle_cell(0, 0)), 0x1234);

  // Icon words changing while a portrait is shown: the old tiles go back, the new are drawn.
  paint(0, 0x0000);
  frame();
  poke16(battle_cell(16, 1), 0x3A70);
  frame();
  EXPECT_EQ(swap_.icons[0].words[0], 0x3A70);
  EXPECT_EQ(owned_in(0x8000 + 32 * 100, 32), 0);
  poke(0xD000, 0xFF);
  frame();
  EXPECT_EQ(swap_.icons[0].palette, -1) << "the member left";
  EXPECT_EQ(owned_in(0xFE00 + 32 * 13, 32), 0);
}

}  // namespace
}  // namespace tamrok::game
