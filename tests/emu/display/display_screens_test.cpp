// Backdrop, the two screens (maps, scrolling, transparency, the screen-2 window), the layer
// order, host cell pixels and host sprites.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "display_test_rig.h"

namespace tamrok::test {
namespace {

TEST(DisplayBackdrop, MonochromeShadeAndColourPaletteEntry) {
  DisplayRig mono(kMono);
  mono.port(0x01) = 0x0B;  // shade 3 (the low 3 bits): the high nibble of port 0x1D
  mono.port(0x1D) = 0x90;
  mono.render(5);
  EXPECT_EQ(hex3(mono.pixel(0, 5)), hex3(6 * 0x111));
  EXPECT_EQ(hex3(mono.pixel(223, 5)), hex3(6 * 0x111));

  DisplayRig colour(kColour4Packed);
  colour.colour(6, 9, 0x4A7);
  colour.port(0x01) = 0x69;
  colour.render(5);
  EXPECT_EQ(hex3(colour.pixel(100, 5)), hex3(0x4A7));
}

TEST(DisplayScreens, ScrollWrapsAtTwoHundredFiftySixPixels) {
  DisplayRig rig(kColour4Packed);
  rig.ramp(0, 0x500);
  // Cell (c, r) shows solid value 1 + (c + 3r) mod 15.
  for (int v = 1; v < 16; ++v) rig.solid_tile(v, v);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) rig.map(1, c, r, DisplayRig::entry(1 + (c + 3 * r) % 15, 0));
  }
  rig.port(0x00) = 0x01;
  rig.port(0x10) = 250;
  rig.port(0x11) = 200;
  for (int line : {0, 55, 56, 143}) {
    rig.render(line);
    for (int x = 0; x < 224; ++x) {
      const int c = ((x + 250) & 255) / 8;
      const int r = ((line + 200) & 255) / 8;
      ASSERT_EQ(hex3(rig.pixel(x, line)),
                hex3(static_cast<std::uint16_t>(0x500 + 1 + (c + 3 * r) % 15)))
          << "pixel " << x << "," << line;
    }
  }
}

TEST(DisplayScreens, MapBaseIsMaskedBySevenInMonochrome) {
  for (const std::uint8_t mode : {kMono, kColour2}) {
    DisplayRig rig(mode);
    rig.solid_tile(1, 3);
    rig.solid_tile(2, 1);
    rig.port(0x07) = 0x09;  // screen 1 map: 0x800 in monochrome, 0x4800 in colour
    rig.ram()[0x0800] = 1;
    rig.ram()[0x4800] = 2;
    rig.port(0x20) = 0x10;  // monochrome palette 0: colour 1 -> shade 1, colour 3 -> shade 0
    rig.port(0x1C) = 0x50;  // shade 1 level 5
    rig.colour(0, 1, 0x111);
    rig.colour(0, 3, 0x333);
    rig.port(0x00) = 0x01;
    rig.render(0);
    if (mode == kMono) {
      EXPECT_EQ(hex3(rig.pixel(0, 0)), hex3(15 * 0x111)) << "tile 1 (colour 3, shade 0)";
    } else {
      EXPECT_EQ(hex3(rig.pixel(0, 0)), hex3(0x111)) << "tile 2 from the map at 0x4800";
    }
  }
}

struct TransparencyCase {
  std::uint8_t mode;
  int palette;
  bool opaque;
};

TEST(DisplayScreens, ColourZeroIsTransparentForPalettesWithBitTwoAndInFourBitModes) {
  const TransparencyCase cases[] = {
      {kColour2, 3, true},        {kColour2, 4, false},       {kColour2, 11, true},
      {kColour2, 12, false},      {kColour2Packed, 3, true},  {kColour4, 3, false},
      {kColour4Packed, 3, false}, {kColour4Packed, 8, false}, {kMono, 3, true},
      {kMono, 4, false},
  };
  for (const TransparencyCase& c : cases) {
    DisplayRig rig(c.mode);
    rig.solid_tile(1, 0);
    for (int p = 0; p < 16; ++p) rig.colour(p, 0, 0x0F0);
    rig.colour(0, 0, 0x00F);
    rig.port(0x01) = 0x00;  // colour backdrop 0x00F; monochrome backdrop shade 0 (white)
    rig.port(0x1C) = 0x00;
    for (int p = 0; p < 16; ++p) rig.port(0x20 + 2 * p) = 0x07;  // mono colour 0: shade 7
    rig.port(0x1F) = 0xF0;                                       // shade 7: black
    rig.map(1, 0, 0, DisplayRig::entry(1, c.palette));
    rig.port(0x00) = 0x01;
    rig.render(0);
    const bool mono = c.mode == kMono;
    const std::uint16_t tile_colour = mono ? 0x000 : 0x0F0;
    const std::uint16_t backdrop = mono ? 0xFFF : 0x00F;
    EXPECT_EQ(hex3(rig.pixel(0, 0)), hex3(c.opaque ? tile_colour : backdrop))
        << "mode 0x" << std::hex << int{c.mode} << std::dec << " palette " << c.palette;
  }
}

// With and without layer capture: the renderer draws records-free lines on a faster path.
class DisplayWindow : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) rig_.wsc().capture_layers(true, false);
    rig_.ramp(0, 0x100);
    rig_.ramp(1, 0x200);
    rig_.solid_tile(1, 1);
    rig_.fill_map(1, DisplayRig::entry(1, 0));
    rig_.fill_map(2, DisplayRig::entry(1, 1));
    rig_.port(0x08) = 10;  // window x0, y0, x1, y1
    rig_.port(0x09) = 20;
    rig_.port(0x0A) = 30;
    rig_.port(0x0B) = 40;
  }
  bool screen2_at(int x, int line) {
    rig_.render(line);
    return rig_.pixel(x, line) == 0x201;
  }
  DisplayRig rig_{kColour4Packed};
};

TEST_P(DisplayWindow, InsideModeDrawsTheInclusiveRectangle) {
  rig_.port(0x00) = 0x23;  // both screens, window on, draws inside
  EXPECT_TRUE(screen2_at(10, 20));
  EXPECT_TRUE(screen2_at(30, 20)) << "x = x1 is inside";
  EXPECT_FALSE(screen2_at(31, 20)) << "x = x1 + 1 is outside";
  EXPECT_FALSE(screen2_at(9, 30));
  EXPECT_TRUE(screen2_at(30, 40)) << "line = y1 is inside";
  EXPECT_FALSE(screen2_at(20, 41));
  EXPECT_FALSE(screen2_at(20, 19));
}

TEST_P(DisplayWindow, OutsideModeDrawsEverythingElse) {
  rig_.port(0x00) = 0x33;
  EXPECT_FALSE(screen2_at(10, 20));
  EXPECT_FALSE(screen2_at(30, 40));
  EXPECT_TRUE(screen2_at(31, 20));
  EXPECT_TRUE(screen2_at(20, 41));
  EXPECT_TRUE(screen2_at(0, 0));
}

TEST_P(DisplayWindow, WindowOffDrawsTheWholeScreen) {
  rig_.port(0x00) = 0x13;  // bit 4 alone changes nothing
  EXPECT_TRUE(screen2_at(0, 0));
  EXPECT_TRUE(screen2_at(20, 30));
}

TEST_P(DisplayWindow, ScrolledWindowEdgesFallInsideTileColumns) {
  rig_.port(0x12) = 3;  // screen 2 scrolled: tile columns start at x 5, 13, ...
  rig_.port(0x08) = 7;
  rig_.port(0x0A) = 9;
  rig_.port(0x00) = 0x23;
  rig_.render(25);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(rig_.pixel(x, 25) == 0x201, x >= 7 && x <= 9) << "inside mode, x " << x;
  }
  rig_.port(0x00) = 0x33;
  rig_.render(25);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(rig_.pixel(x, 25) == 0x201, x < 7 || x > 9) << "outside mode, x " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Capture, DisplayWindow, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "Captured" : "Plain";
                         });

// Backdrop, screen 1, sprites below screen 2, screen 2, sprites above, host sprites.
TEST(DisplayScreens, LayersStackInTheHandheldsOrder) {
  DisplayRig rig(kColour4Packed);
  rig.ramp(0, 0x100);   // screen 1
  rig.ramp(1, 0x200);   // screen 2
  rig.ramp(8, 0x800);   // sprite below
  rig.ramp(9, 0x900);   // sprite above
  rig.ramp(10, 0xA00);  // host sprite
  rig.port(0x01) = 0x0F;
  rig.solid_tile(1, 1);
  rig.solid_tile(2, 2);
  rig.fill_map(1, DisplayRig::entry(1, 0));
  rig.map(2, 2, 0, DisplayRig::entry(1, 1));  // screen 2 covers x 16-23 only
  rig.sprite(0, 2, 0x00, 0, 12);              // palette 8, below screen 2: x 12-19
  rig.sprite(1, 2, 0x22, 0, 20);              // palette 9, above: x 20-27
  rig.wsc().host_sprites.push_back({26, 0, DisplayRig::entry(2, 10)});  // x 26-33
  rig.port(0x00) = 0x07;
  rig.render(0);

  EXPECT_EQ(hex3(rig.pixel(0, 0)), hex3(0x101)) << "screen 1";
  EXPECT_EQ(hex3(rig.pixel(12, 0)), hex3(0x802)) << "sprite below, over screen 1";
  EXPECT_EQ(hex3(rig.pixel(17, 0)), hex3(0x201)) << "screen 2 over the sprite below it";
  EXPECT_EQ(hex3(rig.pixel(21, 0)), hex3(0x902)) << "sprite above, over screen 2";
  EXPECT_EQ(hex3(rig.pixel(26, 0)), hex3(0xA02)) << "host sprite over everything";

  // The picture without screen 2 keeps every other layer.
  EXPECT_EQ(hex3(rig.no_screen2(17, 0)), hex3(0x802));
  EXPECT_EQ(hex3(rig.no_screen2(21, 0)), hex3(0x902));
  EXPECT_EQ(hex3(rig.no_screen2(27, 0)), hex3(0xA02));

  // Sprites decide among themselves first: where the lower index lies under screen 2, a
  // higher-index sprite above screen 2 at the same place does not show.
  rig.map(2, 5, 0, DisplayRig::entry(1, 1));  // screen 2 at x 40-47
  rig.sprite(2, 2, 0x00, 0, 40);              // below
  rig.sprite(3, 2, 0x22, 0, 40);              // above, but a higher index
  rig.render(0);
  EXPECT_EQ(hex3(rig.pixel(41, 0)), hex3(0x201));
  rig.sprite(2, 2, 0x00, 0, 60);  // moved away: the sprite above shows
  rig.render(0);
  EXPECT_EQ(hex3(rig.pixel(41, 0)), hex3(0x902));

  rig.port(0x00) = 0x00;  // everything off: the backdrop alone
  rig.render(0);
  EXPECT_EQ(hex3(rig.pixel(21, 0)), hex3(0x10F));
}

class DisplayCells : public testing::Test {
 protected:
  void SetUp() override {
    rig_.ramp(3, 0x300);
    rig_.solid_tile(270, 9);
    rig_.map(1, 0, 0, DisplayRig::entry(270, 3));
    rig_.port(0x00) = 0x01;
    cell_.entry = DisplayRig::entry(270, 3);
    cell_.base.fill(4);
    cell_.under.fill(6);
    cell_.overlay[0 * 8 + 1] = 2;  // row 0: ink at x 1, shade at x 2
    cell_.overlay[0 * 8 + 2] = 1;
    cell_.base[0 * 8 + 3] = 2;  // a base pixel of value 2 marked as text
    cell_.marks[0 * 8 + 3] = 1;
    cell_.base[0 * 8 + 4] = 1;  // value 1 without a mark: not text
  }
  DisplayRig rig_{kColour4Packed};
  emu::CellPixels cell_;
};

TEST_F(DisplayCells, RecordReplacesTheTileWhileTheMapHoldsItsEntry) {
  rig_.wsc().cell_pixels[static_cast<std::uint16_t>(rig_.map_address(1, 0, 0))] = cell_;
  rig_.wsc().capture_layers(true, false);
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(0, 0)), hex3(0x304)) << "base pixel";
  EXPECT_EQ(hex3(rig_.pixel(1, 0)), hex3(0x302)) << "overlay over base";
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen1, 1, 0).flags,
            emu::LayerPixel::kPresent | emu::LayerPixel::kHostDrawn);

  const auto& text = rig_.wsc().ui_text->pixels;
  const auto& mask = rig_.wsc().text_mask;
  EXPECT_EQ(text[1].kind, emu::UiText::kInk);
  EXPECT_EQ(text[1].colour, 0x302u);
  EXPECT_EQ(text[1].under, 0x304u) << "under an overlay pixel lies the base pixel";
  EXPECT_EQ(text[2].kind, emu::UiText::kShadow);
  EXPECT_EQ(text[3].kind, emu::UiText::kInk) << "marked base pixel";
  EXPECT_EQ(text[3].under, 0x306u) << "under a base pixel lies the under plane";
  EXPECT_EQ(text[4].kind, emu::UiText::kNone);
  EXPECT_EQ(text[0].kind, emu::UiText::kNone);
  EXPECT_EQ((std::vector<int>{mask[0], mask[1], mask[2], mask[3], mask[4]}),
            (std::vector<int>{0, 1, 1, 1, 0}));
}

TEST_F(DisplayCells, ScreenTwoTilesOverTheTextClearItsRecordsAndMask) {
  rig_.wsc().cell_pixels[static_cast<std::uint16_t>(rig_.map_address(1, 0, 0))] = cell_;
  rig_.wsc().capture_layers(true, false);
  rig_.ramp(2, 0x200);
  rig_.solid_tile(271, 5);
  rig_.map(2, 0, 0, DisplayRig::entry(271, 2));  // screen 2 over x 0-7
  rig_.port(0x00) = 0x03;
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(1, 0)), hex3(0x205)) << "screen 2 covers the text";
  const auto& text = rig_.wsc().ui_text->pixels;
  const auto& mask = rig_.wsc().text_mask;
  for (int x = 1; x <= 3; ++x) {
    EXPECT_EQ(text[static_cast<std::size_t>(x)].kind, emu::UiText::kNone) << "x " << x;
    EXPECT_EQ(mask[static_cast<std::size_t>(x)], 0) << "x " << x;
  }
}

TEST_F(DisplayCells, RecordOfAnotherEntryIsIgnored) {
  cell_.entry = DisplayRig::entry(271, 3);
  rig_.wsc().cell_pixels[static_cast<std::uint16_t>(rig_.map_address(1, 0, 0))] = cell_;
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(1, 0)), hex3(0x309)) << "the tile's own pixel";
}

TEST_F(DisplayCells, GameWritesToTheCellDropTheRecord) {
  const std::uint16_t address = static_cast<std::uint16_t>(rig_.map_address(1, 0, 0));
  // A CPU write to the odd byte of the entry.
  rig_.wsc().cell_pixels[address] = cell_;
  rig_.wsc().write8(address + 1u, rig_.ram()[address + 1]);
  EXPECT_EQ(rig_.wsc().cell_pixels.count(address), 0u);
  // A DMA of one word onto the entry (port 0x60 in colour mode; source in RAM at 0x0100).
  rig_.wsc().cell_pixels[address] = cell_;
  rig_.wsc().cell_pixels[static_cast<std::uint16_t>(address + 2)] = cell_;
  rig_.port(0x40) = 0x00;
  rig_.port(0x41) = 0x01;
  rig_.port(0x42) = 0x00;
  rig_.port(0x44) = static_cast<std::uint8_t>(address);
  rig_.port(0x45) = static_cast<std::uint8_t>(address >> 8);
  rig_.port(0x46) = 2;
  rig_.port(0x47) = 0;
  rig_.wsc().out8(0x48, 0x80);
  EXPECT_EQ(rig_.wsc().cell_pixels.count(address), 0u);
  EXPECT_EQ(rig_.wsc().cell_pixels.count(static_cast<std::uint16_t>(address + 2)), 1u)
      << "the next word was not written";
}

// A line with cell pixels (or an underlay pass, or scene cells noted) is drawn column by column:
// its columns of map tiles alone must come out exactly as on a line without any of that,
// whatever the screen-2 window and the scrolls. Here each cell holds its own tile's pixels, so
// the whole picture, its records and text mask equal those drawn without cells.
TEST(DisplayColumns, MapTilesBesideCellPixelsDrawAsWithoutThem) {
  constexpr int kWindowPalette = 15;
  const auto scene = [](DisplayRig& rig, std::uint8_t control, bool capture) {
    if (capture) rig.wsc().capture_layers(true, false);
    for (int p = 0; p < 8; ++p) rig.ramp(p, static_cast<std::uint16_t>(0x100 * (p + 1)));
    rig.gradient_tile(2, 16);  // values 0-15
    rig.gradient_tile(3, 5);   // values 0-4
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c) {
        rig.map(1, c, r, DisplayRig::entry(2, c % 4));
        // Palettes 4-7: colour 0 transparent; every third column mirrored.
        rig.map(2, c, r, DisplayRig::entry(3, 4 + c % 4, c % 3 == 0));
      }
    }
    rig.port(0x10) = 3;  // screen 1 tile columns start at x 5, 13, ...
    rig.port(0x12) = 5;
    rig.port(0x08) = 13;  // window x0, y0, x1, y1: edges inside tile columns
    rig.port(0x09) = 4;
    rig.port(0x0A) = 77;
    rig.port(0x0B) = 11;
    rig.port(0x00) = control;
  };
  // Cells on row 0 of each screen: first and last visible columns (cut by the screen's edges),
  // neighbours and a lone one.
  const auto add_cells = [](DisplayRig& rig) {
    for (const auto& [screen, column] :
         {std::pair{1, 0}, {1, 4}, {1, 5}, {1, 20}, {1, 28}, {2, 1}, {2, 10}, {2, 11}, {2, 28}}) {
      const int address = rig.map_address(screen, column, 0);
      emu::CellPixels cell;
      cell.entry = static_cast<std::uint16_t>(rig.ram()[address] | rig.ram()[address + 1] << 8);
      const int values = screen == 1 ? 16 : 5;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          cell.base[static_cast<std::size_t>(y * 8 + x)] =
              static_cast<std::uint8_t>((x + 2 * y) % values);
        }
      }
      rig.wsc().cell_pixels[static_cast<std::uint16_t>(address)] = cell;
    }
  };
  struct Case {
    const char* what;
    std::uint8_t control;
    bool underlay;  // an underlay pass whose window tiles are nowhere on the map
    bool noted;     // the scene beneath the map noted
  };
  const Case cases[] = {
      {"no window", 0x03, false, false},
      {"window inside", 0x23, false, false},
      {"window outside", 0x33, false, false},
      {"window inside, underlay", 0x23, true, false},
      {"window outside, underlay", 0x33, true, false},
      {"no window, scene noted", 0x03, false, true},
      {"window outside, scene noted", 0x33, false, true},
  };
  for (const bool capture : {false, true}) {
    for (const Case& c : cases) {
      DisplayRig plain{kColour4Packed};
      DisplayRig cells{kColour4Packed};
      scene(plain, c.control, capture);
      scene(cells, c.control, capture);
      add_cells(cells);
      if (c.underlay) {
        cells.wsc().underlay_tile_palettes = 1u << kWindowPalette;
        cells.wsc().underlay_tile_threshold = 0x150;
      }
      if (c.noted) cells.wsc().underlay_skip_palettes = 1u << kWindowPalette;
      plain.render_all();
      cells.render_all();
      const std::string what = std::string(c.what) + (capture ? ", captured" : "");
      EXPECT_EQ(cells.wsc().framebuffer, plain.wsc().framebuffer) << what;
      EXPECT_EQ(cells.wsc().underlay_picture[0], plain.wsc().underlay_picture[0]) << what;
      EXPECT_EQ(cells.wsc().no_screen2[0], plain.wsc().no_screen2[0]) << what;
      if (!capture) continue;
      EXPECT_EQ(cells.wsc().text_mask, plain.wsc().text_mask) << what;
      // The records differ only in marking the cells' pixels as host-drawn.
      for (int slot = 0; slot < 2; ++slot) {
        for (int plane = 0; plane < emu::kLayerPlanes; ++plane) {
          for (int y = 0; y < emu::kScreenHeight; ++y) {
            for (int x = 0; x < emu::kScreenWidth; ++x) {
              emu::LayerPixel expected = plain.layer(slot, plane, x, y);
              if ((plane == emu::kPlaneScreen1 || plane == emu::kPlaneScreen2) &&
                  expected.flags != 0 && cells.wsc().cell_pixels.count(expected.address) != 0) {
                expected.flags |= emu::LayerPixel::kHostDrawn;
              }
              ASSERT_EQ(cells.layer(slot, plane, x, y), expected)
                  << what << ": slot " << slot << ", plane " << plane << ", (" << x << ", " << y
                  << ")";
            }
          }
        }
      }
    }
  }
}

TEST(DisplayHostSprites, DrawOverEverythingAndMarkFontInk) {
  DisplayRig rig(kColour4Packed);
  rig.ramp(0, 0x100);
  rig.ramp(15, 0xF00);
  rig.solid_tile(1, 1);
  rig.fill_map(1, DisplayRig::entry(1, 0));
  TilePixels glyph{};
  glyph[0] = {0, 1, 2, 3, 0, 1, 2, 3};
  rig.tile(300, glyph);  // a font tile (256-468)
  rig.tile(500, glyph);  // not a font tile
  rig.wsc().host_sprites.push_back({-2, 10, DisplayRig::entry(300, 15)});
  rig.wsc().host_sprites.push_back({100, 10, DisplayRig::entry(500, 15)});
  rig.wsc().host_sprites.push_back({220, 10, DisplayRig::entry(300, 15, true)});  // clipped
  rig.port(0x00) = 0x01;
  rig.wsc().capture_layers(true, false);
  rig.render(10);

  const std::size_t row = 10 * 224;
  const auto& mask = rig.wsc().text_mask;
  const auto& text = rig.wsc().ui_text->pixels;
  // Sprite at x -2: its pixels 2..7 land on x 0..5 (values 2, 3, 0, 1, 2, 3).
  EXPECT_EQ(hex3(rig.pixel(0, 10)), hex3(0xF02));
  EXPECT_EQ(hex3(rig.pixel(2, 10)), hex3(0x101)) << "value 0 is transparent in 4-bit modes";
  EXPECT_EQ(mask[row + 0], 1) << "value 2 of a font tile";
  EXPECT_EQ(mask[row + 1], 0) << "value 3 is not text";
  EXPECT_EQ(mask[row + 3], 1) << "value 1 of a font tile";
  EXPECT_EQ(text[row + 0].kind, emu::UiText::kInk);
  EXPECT_EQ(text[row + 0].under, 0x101u);
  EXPECT_EQ(text[row + 3].kind, emu::UiText::kShadow);
  EXPECT_EQ(mask[row + 101], 0) << "tile 500 is not a font tile";
  EXPECT_EQ(hex3(rig.pixel(101, 10)), hex3(0xF01));
  // Mirrored at x 220: pixels 7..4 land on x 220..223.
  EXPECT_EQ(hex3(rig.pixel(220, 10)), hex3(0xF03));
  EXPECT_EQ(hex3(rig.pixel(223, 10)), hex3(0x101));

  const emu::LayerPixel& record = rig.layer(0, emu::kPlaneHostSprites, 0, 10);
  EXPECT_EQ(record, (emu::LayerPixel{0xF02, 300, 0, 15, 2, 0xFF, 0x03, 0, 0}));
  EXPECT_EQ(rig.layer(0, emu::kPlaneHostSprites, 2, 10), emu::LayerPixel{});
  EXPECT_EQ(hex3(rig.no_screen2(0, 10)), hex3(0xF02));
  rig.render(18);
  EXPECT_EQ(hex3(rig.pixel(0, 18)), hex3(0x101)) << "a host sprite is 8 lines tall";
}

}  // namespace
}  // namespace tamrok::test
