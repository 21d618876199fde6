// The underlay picture (the game's windows taken out), the scene remembered beneath them, the
// per-pixel layer capture, the compositor serials and what a reset clears.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "display_test_rig.h"
#include "emu/display/layer_digest.h"

namespace tamrok::test {
namespace {

using emu::LayerPixel;

// The three tile numbers stand on either side of kThreshold, 0x100: 0x150 and 0x140 are at or
// above it, and 11 is below. Moving one across the threshold changes which of them the underlay
// rule can take out.
constexpr int kWindowTile = 0x150;  // at or above the threshold below
constexpr int kFontTile = 0x140;    // one of the game's font tiles
constexpr int kBeneathTile = 11;    // a scene tile a window comes to cover
constexpr std::uint16_t kThreshold = 0x100;

// Fixture whose colours tell where a pixel came from. Solid tiles of value 1 show as 0x101 on
// screen 1, 0x201 in the scene cell at x 0-7 and 0xF01 in the window cell at x 8-15, so a single
// comparison names the layer that won.
class DisplayUnderlay : public testing::Test {
 protected:
  void SetUp() override {
    rig_.ramp(0, 0x100);
    rig_.ramp(2, 0x200);
    rig_.ramp(15, 0xF00);
    // Palettes 8-14 get 0x80 in the low byte to set sprites apart from the screens: palette 9
    // starts at 0x980, so its value 1 shows as 0x981. The shift binds before the OR.
    for (int p = 8; p < 15; ++p) rig_.ramp(p, static_cast<std::uint16_t>(p << 8 | 0x80));
    rig_.solid_tile(1, 1);
    rig_.solid_tile(5, 1);
    rig_.solid_tile(kWindowTile, 1);
    rig_.fill_map(1, DisplayRig::entry(1, 0));
    rig_.map(2, 0, 0, DisplayRig::entry(5, 2));             // the scene
    rig_.map(2, 1, 0, DisplayRig::entry(kWindowTile, 15));  // a window
    // Bits 0 and 1 turn on screens 1 and 2. Sprites need bit 2 as well, so tests that use them
    // write the port again.
    rig_.port(0x00) = 0x03;
  }
  // Both palette masks hold one bit per palette, and 0x8000 is bit 15, the window's palette. The
  // tile mask works together with the threshold to choose what is taken out. The skip mask has to
  // be non-zero for the scene beneath to be noted at all.
  void window_settings() {
    emu::Wsc& w = rig_.wsc();
    w.underlay_tile_palettes = 0x8000;
    w.underlay_tile_threshold = kThreshold;
    w.underlay_skip_palettes = 0x8000;
  }
  DisplayRig rig_{kColour4Packed};
};

// Covers both ways the underlay slot gets its records: copied from the main capture while no rule
// is set, and drawn by a pass of its own once one is. The second half goes from the first way to
// the second without a read between.
TEST_F(DisplayUnderlay, WithoutSettingsTheUnderlayIsThePicture) {
  rig_.sprite(0, 1, 0x00, 0, 30);
  rig_.port(0x00) = 0x07;
  rig_.wsc().capture_layers(true, false);
  rig_.render_all();
  EXPECT_EQ(rig_.wsc().underlay_picture[0], rig_.wsc().framebuffer);
  rig_.wsc().settle_underlay_capture();  // what every reader of the underlay capture does
  // These references are used again after the later renders. That holds because the slots stay
  // allocated as long as capture_layers is not called to drop them.
  const emu::FrameLayers& main = *rig_.wsc().layers[0];
  const emu::FrameLayers& underlay = *rig_.wsc().layers[1];
  EXPECT_TRUE(main.planes == underlay.planes) << "the capture is copied, not rendered again";
  EXPECT_EQ(main.line_ports, underlay.line_ports);
  EXPECT_EQ(main.line_flags, underlay.line_flags);

  // Lines drawn without an underlay, not read, then drawn with one that takes the sprite out:
  // the underlay pass's records are the ones read, not the main capture's copied over them.
  rig_.render_all();
  // No settle call comes between the last render_all and these settings, so the copy for that
  // frame has not been asked for when the rule changes. A settle that still made it would put the
  // sprite back into slot 1.
  emu::Wsc& w = rig_.wsc();
  // Limit 1 with top 0 takes out sprite 0 alone: its index is below 1 and its y of 0 is not above
  // the top.
  w.underlay_sprite_limit = 1;
  w.underlay_sprite_top = 0;
  rig_.render_all();
  w.settle_underlay_capture();
  ASSERT_TRUE(w.underlay_active());
  // Looks in both sprite planes, so the answer does not depend on the sprite's priority over
  // screen 2.
  const auto sprite = [&](const emu::FrameLayers& f) {
    const int at = 0 * emu::kScreenWidth + 30;  // the sprite's top-left pixel
    return (f.planes[emu::kPlaneSpritesBelow][at].flags & LayerPixel::kPresent) != 0 ||
           (f.planes[emu::kPlaneSpritesAbove][at].flags & LayerPixel::kPresent) != 0;
  };
  EXPECT_TRUE(sprite(main));
  EXPECT_FALSE(sprite(underlay)) << "the main capture was copied over the underlay's own";
}

// Order matters here: the first render sees tile 5 in cell (0, 0), and only then is the window put
// there. The cell beside it held a window from the start, so it has nothing to fall back on.
TEST_F(DisplayUnderlay, WindowTileShowsTheSceneLastSeenBeneathIt) {
  window_settings();
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(8, 0)), hex3(0xF01)) << "main picture: the window";
  EXPECT_EQ(hex3(rig_.underlay(8, 0)), hex3(0x101))
      << "nothing was seen beneath the window: screen 1 shows through";
  EXPECT_EQ(hex3(rig_.underlay(0, 0)), hex3(0x201)) << "scene tiles stay";

  // The game opens a window over the scene cell it drew before.
  rig_.map(2, 0, 0, DisplayRig::entry(kWindowTile, 15));
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(0, 0)), hex3(0xF01));
  EXPECT_EQ(hex3(rig_.underlay(0, 0)), hex3(0x201)) << "the remembered scene tile";

  // A remembered entry that is itself a window tile is not drawn.
  const int address = rig_.map_address(2, 0, 0);
  // The memory is indexed by map entry, and an entry takes two bytes, hence address / 2. Bit 16
  // lies above the 16 bits of the entry itself. Planting a window entry by hand reaches a case the
  // renders above do not produce.
  rig_.wsc().scene_underlay[0][static_cast<std::size_t>(address / 2)] =
      0x10000 | DisplayRig::entry(kWindowTile, 15);
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.underlay(0, 0)), hex3(0x101));

  rig_.wsc().reset_scene_underlay();
  EXPECT_TRUE(rig_.wsc().scene_underlay[0].empty());
}

// Palette and threshold must both match for a tile to go. Cell 0 meets both, cell 2 (x 16) fails
// on the tile number 0xFF, and cell 3 (x 24) fails on palette 14.
TEST_F(DisplayUnderlay, WindowTilesAreRemovedOnlyInTheUnderlay) {
  window_settings();
  rig_.wsc().underlay_skip_palettes = 0;  // no scene is remembered: windows simply vanish
  rig_.map(2, 0, 0, DisplayRig::entry(kWindowTile, 15));
  rig_.solid_tile(kThreshold - 1, 1);
  rig_.map(2, 2, 0, DisplayRig::entry(kThreshold - 1, 15));  // below the threshold: stays
  rig_.map(2, 3, 0, DisplayRig::entry(kWindowTile, 14));     // other palette: stays
  rig_.render(0);
  EXPECT_TRUE(rig_.wsc().scene_underlay[0].empty()) << "nothing noted while skip is 0";
  EXPECT_EQ(hex3(rig_.underlay(0, 0)), hex3(0x101));
  EXPECT_EQ(hex3(rig_.underlay(16, 0)), hex3(0xF01));
  EXPECT_EQ(hex3(rig_.underlay(24, 0)), hex3(0xE81));
  EXPECT_EQ(hex3(rig_.pixel(0, 0)), hex3(0xF01));
  // The picture without screen 2 shows screen 1 here whatever the underlay rules say, while the
  // main picture keeps the window.
  EXPECT_EQ(hex3(rig_.no_screen2(0, 0)), hex3(0x101));
}

// Tries the two sprite rules one after the other, each with sprites that just escape it. Sprites
// are given as index, tile, attributes, y, x.
TEST_F(DisplayUnderlay, SpritesAreRemovedByIndexAndHeightOrByPalette) {
  emu::Wsc& w = rig_.wsc();
  // Only sprites are on, so a removed sprite leaves the backdrop, colour 15 of palette 0, which
  // the fixture's ramp makes 0x10F.
  rig_.port(0x00) = 0x04;
  rig_.port(0x01) = 0x0F;
  w.underlay_sprite_limit = 4;
  w.underlay_sprite_top = 100;
  rig_.sprite(2, 1, 0x00, 120, 0);   // index < 4, y >= 100: removed
  rig_.sprite(3, 1, 0x00, 250, 10);  // y 250 counts as -6: kept
  rig_.sprite(6, 1, 0x00, 120, 20);  // index >= 4: kept
  rig_.render(120);
  rig_.render(0);
  EXPECT_EQ(hex3(rig_.pixel(0, 120)), hex3(0x881));
  EXPECT_EQ(hex3(rig_.underlay(0, 120)), hex3(0x10F)) << "sprite 2 removed (backdrop)";
  EXPECT_EQ(hex3(rig_.underlay(10, 0)), hex3(0x881)) << "sprite 3 at y -6 kept";
  EXPECT_EQ(hex3(rig_.underlay(20, 120)), hex3(0x881)) << "sprite 6 kept";

  // A limit of 0 matches no index, which leaves the palette rule to act alone.
  w.underlay_sprite_limit = 0;
  w.underlay_sprite_palettes = 0x0200;  // palette 9
  // The low attribute bits choose among palettes 8-15: 0x02 gives 8 + 1 = 9, and 0x04 gives 8 + 2
  // = 10. The mask 0x0200 has bit 9 set, so it names the first of these only.
  rig_.sprite(8, 1, 0x02, 60, 40);      // palette 9: removed ...
  rig_.sprite(12, 1, 0x02, 60, 60);     // ... unless a field NPC kept by `keep_npcs`
  rig_.sprite(13, 1, 0x04, 60, 80);     // palette 10: kept
  // The group's first sprite is 12, so sprite 8 stays outside it although it has the same palette.
  // With the keep flag cleared further down, the same group no longer protects sprite 12.
  w.sprite_groups[1] = {12, 0, 1};
  w.underlay_keep_npcs = 1;
  rig_.render(60);
  EXPECT_EQ(hex3(rig_.underlay(40, 60)), hex3(0x10F));
  EXPECT_EQ(hex3(rig_.underlay(60, 60)), hex3(0x981));
  EXPECT_EQ(hex3(rig_.underlay(80, 60)), hex3(0xA81));
  w.underlay_keep_npcs = 0;
  rig_.render(60);
  EXPECT_EQ(hex3(rig_.underlay(60, 60)), hex3(0x10F));
}

TEST_F(DisplayUnderlay, CaptureRecordsEveryLayerOfALine) {
  rig_.colour(0, 15, 0x0AB);
  rig_.port(0x01) = 0x0F;
  rig_.port(0x00) = 0x27;  // screen-2 window on, inside 0-223 x 0-143
  rig_.port(0x0A) = 223;
  rig_.port(0x0B) = 143;
  rig_.port(0x10) = 3;
  rig_.map(1, 1, 1, DisplayRig::entry(1, 0, true, false));
  rig_.sprite(0, 1, 0x40, 250, 250);  // hflip; y and x past 247 are negative
  // Attribute 0x22 is 0x20, above screen 2, plus 0x02, palette 9.
  rig_.sprite(1, 1, 0x22, 3, 100);    // palette 9, above screen 2
  emu::Wsc& w = rig_.wsc();
  w.capture_layers(true, false);
  rig_.render(1);
  rig_.render(8);

  // The record's fields run colour, tile, map address, palette, pixel value, sprite index, flags,
  // then the sprite's x and y. Layers that are not sprites carry 0xFF as the index, because 0 is a
  // real sprite.
  EXPECT_EQ(rig_.layer(0, emu::kPlaneBackdrop, 7, 1),
            (LayerPixel{0x0AB, 0, 0, 0, 15, 0xFF, LayerPixel::kPresent, 0, 0}));
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen1, 0, 1),
            (LayerPixel{0x101, 1, static_cast<std::uint16_t>(kMap1), 0, 1, 0xFF,
                        LayerPixel::kPresent, 0, 0}));
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen1, 5, 8).flags,
            LayerPixel::kPresent | LayerPixel::kHFlip)
      << "map cell (1, 1): x 5 + scroll 3";
  // Row 1, column 1 is entry 1 * 32 + 1 = 33 of a map 32 entries wide, at two bytes each.
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen1, 5, 8).address, kMap1 + 33 * 2);
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen2, 0, 1),
            (LayerPixel{0x201, 5, static_cast<std::uint16_t>(kMap2), 2, 1, 0xFF,
                        LayerPixel::kPresent | LayerPixel::kWindowed, 0, 0}));
  // Position is recorded after the wrap to negative numbers, so it is -6 and not the 250 written
  // to the sprite.
  EXPECT_EQ(rig_.layer(0, emu::kPlaneSpritesBelow, 0, 1),
            (LayerPixel{0x881, 1, 0, 8, 1, 0, LayerPixel::kPresent | LayerPixel::kHFlip, -6, -6}));
  EXPECT_EQ(rig_.layer(0, emu::kPlaneSpritesAbove, 100, 8),
            (LayerPixel{0x981, 1, 0, 9, 1, 1, LayerPixel::kPresent, 100, 3}));
  // A sprite pixel goes into one of the two sprite planes by its priority. The other must stay
  // empty at the same place.
  EXPECT_EQ(rig_.layer(0, emu::kPlaneSpritesBelow, 100, 8), LayerPixel{});
  EXPECT_EQ(w.layers[0]->line_ports[1][0x10], 3);
  EXPECT_EQ(w.layers[0]->line_ports[1][0x00], 0x27);
  EXPECT_EQ(w.layers[0]->line_flags[1], 1);
  EXPECT_EQ(w.layers[0]->line_flags[2], 0) << "line 2 was not drawn";

  // Planes 1-5 start empty on every line drawn.
  rig_.port(0x00) = 0x00;
  rig_.render(1);
  EXPECT_EQ(rig_.layer(0, emu::kPlaneSpritesBelow, 0, 1), LayerPixel{});
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen1, 0, 1), LayerPixel{});
}

// A line empties only the records it drew last time and copies only those into the underlay
// slot, and keeps them whole where nothing they are made from changed: frame after frame,
// whatever comes and goes (the underlay's rules and the scene beneath its windows too), the
// captures, the pictures and the text records equal those of a capture made afresh for the
// frame, and each line's noted digest is its records'.
TEST(DisplayCaptureRecords, EqualAFreshCaptureWhateverComesAndGoes) {
  // Run on both rigs, so they start from the same RAM, palettes and ports and can differ only in
  // how their captures are managed.
  const auto scene = [](DisplayRig& rig) {
    rig.ramp(0, 0x100);
    rig.ramp(2, 0x200);
    rig.ramp(8, 0x880);
    rig.ramp(15, 0xF00);
    rig.solid_tile(1, 1);
    rig.solid_tile(5, 1);
    rig.solid_tile(kWindowTile, 1);
    rig.solid_tile(kFontTile, 2);  // text ink where the host lays it
    rig.gradient_tile(7, 4);       // with see-through pixels
    rig.solid_tile(kBeneathTile, 3);
    rig.fill_map(1, DisplayRig::entry(1, 0));
    rig.map(2, 0, 0, DisplayRig::entry(5, 2));
    rig.map(2, 1, 0, DisplayRig::entry(kWindowTile, 15));
    rig.sprite(0, 1, 0x00, 0, 30);    // below screen 2
    rig.sprite(1, 1, 0x20, 20, 60);   // above screen 2
    rig.port(0x00) = 0x07;
  };
  // The cell is keyed by its map address, two bytes per entry, and its entry is the one fill_map
  // put there. A change to the map fill must be followed here.
  const auto text_cell = [](emu::Wsc& w) {
    emu::CellPixels cell;
    cell.entry = DisplayRig::entry(1, 0);
    cell.overlay.fill(2);
    cell.marks.fill(1);
    w.cell_pixels[kMap1 + 2 * 3] = cell;  // screen 1, column 3 of row 0
  };
  // The steps build on each other: each starts from the state the previous ones left, in both
  // rigs. Inserting or moving one changes what the later ones test. Steps that change nothing
  // check that lines kept whole are still right.
  const std::vector<RigChange> changes = {
      {"the first frame", [](DisplayRig&) {}},
      {"nothing changes", [](DisplayRig&) {}},
      {"records written by another hand, their digest cleared", [](DisplayRig& r) {
         // This writes into slot 0 directly, so it cannot be the first step: the fresh rig has no
         // slots until one round has run.
         emu::FrameLayers& main = *r.wsc().layers[0];
         for (int y = 0; y < emu::kScreenHeight; y += 7) {
           main.row(emu::kPlaneScreen1, y)[y] = LayerPixel{0xABC, 9, 9, 9, 9, 9, 9, 9, 9};
           // Marking all planes as drawn makes the next drawing empty each of them, and the zero
           // digest keeps the line from being taken as unchanged. Without both, the planted record
           // could survive in the kept rig.
           main.drawn_planes[static_cast<std::size_t>(y)] = emu::FrameLayers::kAllPlanes;
           main.line_digests[static_cast<std::size_t>(y)] = 0;
         } }},
      {"a screen tile's pixels", [](DisplayRig& r) { r.gradient_tile(1, 3, 1); }},
      {"a map entry", [](DisplayRig& r) { r.map(1, 5, 2, DisplayRig::entry(5, 2, true)); }},
      {"a screen colour in its palette", [](DisplayRig& r) { r.colour(0, 2, 0x0DE); }},
      {"screen 1 scrolled down", [](DisplayRig& r) { r.port(0x11) = 5; }},
      {"the sprites take a tile of their own", [](DisplayRig& r) {
         // Until now the sprites shared tile 1 with screen 1. With tile 9 to themselves, the next
         // step changes pixels that only sprites show.
         r.sprite(0, 9, 0x00, 0, 30);
         r.sprite(1, 9, 0x20, 20, 60); }},
      {"a sprite's pixels", [](DisplayRig& r) { r.gradient_tile(9, 4, 1); }},
      {"a sprite flipped and moved right", [](DisplayRig& r) { r.sprite(0, 9, 0xC0, 0, 31); }},
      {"a sprite colour in its palette", [](DisplayRig& r) { r.colour(8, 3, 0x0F0); }},
      {"a glyph stands in for a tile", [](DisplayRig& r) {
         emu::GlyphOverride glyph;
         // Tile 1 starts 32 bytes into the tile data at 0x4000. Its bytes are read at this moment
         // because an earlier step redrew the tile, and an override applies only if the expected
         // bytes match.
         std::copy_n(r.ram() + 0x4000 + 32, 32, glyph.expected.begin());
         // Packed pixels take the high nibble first, so 0x35 gives value 3 at even x and 5 at odd
         // x.
         glyph.replacement.fill(0x35);
         r.wsc().set_glyph_overrides({{1, {glyph}}}); }},
      {"the sprites move down", [](DisplayRig& r) { r.sprite(0, 1, 0x00, 40, 30);
                                                    r.sprite(1, 1, 0x20, 90, 60); }},
      {"the sprites go", [](DisplayRig& r) { r.wsc().sprite_count = 0; }},
      {"a host sprite", [](DisplayRig& r) {
         r.wsc().host_sprites.push_back({100, 7, DisplayRig::entry(1, 8)}); }},
      {"the host sprite takes a tile of its own", [](DisplayRig& r) {
         r.wsc().host_sprites[0].entry = DisplayRig::entry(10, 8); }},
      {"the host sprite's pixels", [](DisplayRig& r) { r.gradient_tile(10, 3, 1); }},
      {"the host sprite goes", [](DisplayRig& r) { r.wsc().host_sprites.clear(); }},
      {"host text on a cell", [&](DisplayRig& r) { text_cell(r.wsc()); }},
      {"nothing changes over the host text", [](DisplayRig&) {}},
      {"the host text's ink changes", [](DisplayRig& r) {
         // Only the ink changes; the map entry and tile stay the same. A line judged unchanged by
         // those alone would keep the old text.
         r.wsc().cell_pixels[kMap1 + 2 * 3].overlay.fill(1); }},
      {"the host text goes with screen 1", [](DisplayRig& r) {
         r.wsc().cell_pixels.clear();
         r.port(0x00) = 0x06; }},
      {"an underlay", [](DisplayRig& r) {
         r.port(0x00) = 0x07;
         r.wsc().underlay_tile_palettes = 0x8000;
         r.wsc().underlay_tile_threshold = kThreshold; }},
      {"nothing changes under the underlay", [](DisplayRig&) {}},
      {"the scene beneath windows noted", [](DisplayRig& r) {
         r.wsc().underlay_skip_palettes = 0x8000; }},
      {"a scene tile where the window was", [](DisplayRig& r) {
         // Column 1 has held a window since the start, so there was no scene to note there.
         // Showing tile 11 for one round gives the underlay something to remember when the window
         // returns.
         r.map(2, 1, 0, DisplayRig::entry(kBeneathTile, 2)); }},
      {"the window back over it", [](DisplayRig& r) {
         r.map(2, 1, 0, DisplayRig::entry(kWindowTile, 15)); }},
      {"the pixels of the tile beneath the window", [](DisplayRig& r) {
         // Tile 11 is no longer in the map, only in the remembered scene. The main picture stays
         // the same while the underlay must change, so the line cannot be kept on the strength of
         // the main picture.
         r.gradient_tile(kBeneathTile, 2, 1); }},
      {"the scene tile mirrored where the window was", [](DisplayRig& r) {
         // The tile is the same but its entry now has the flip bit, so the remembered entry must
         // be replaced and not just its tile number.
         r.map(2, 1, 0, DisplayRig::entry(kBeneathTile, 2, true)); }},
      {"the window over it again", [](DisplayRig& r) {
         r.map(2, 1, 0, DisplayRig::entry(kWindowTile, 15)); }},
      {"host text on the window", [](DisplayRig& r) {
         emu::CellPixels cell;
         cell.entry = DisplayRig::entry(kWindowTile, 15);
         cell.overlay.fill(2);
         cell.marks.fill(1);
         r.wsc().cell_pixels[kMap2 + 2 * 1] = cell; }},
      {"the window's records written by another hand", [](DisplayRig& r) {
         emu::FrameLayers& main = *r.wsc().layers[0];
         for (int y = 0; y < 8; ++y) {
           // x 9 lies inside the window's cell at x 8-15, where the two slots are meant to differ.
           // The bad record must neither stay in slot 0 nor reach slot 1.
           main.row(emu::kPlaneScreen2, y)[9] = LayerPixel{0xABC, 9, 9, 9, 9, 9, 9, 9, 9};
           main.drawn_planes[static_cast<std::size_t>(y)] = emu::FrameLayers::kAllPlanes;
           main.line_digests[static_cast<std::size_t>(y)] = 0;
         } }},
      {"the underlay takes out the sprites of palette 8", [](DisplayRig& r) {
         r.wsc().underlay_sprite_palettes = 1 << 8; }},
      {"and the first sprite", [](DisplayRig& r) { r.wsc().underlay_sprite_limit = 1; }},
      {"no underlay again", [](DisplayRig& r) {
         r.wsc().underlay_tile_palettes = 0;
         r.wsc().underlay_sprite_palettes = 0;
         r.wsc().underlay_sprite_limit = 0;
         r.wsc().cell_pixels.clear(); }},
      {"screen 2 off", [](DisplayRig& r) { r.port(0x00) = 0x05; }},
      {"screens off", [](DisplayRig& r) { r.port(0x00) = 0x00; }},
      {"all on again", [](DisplayRig& r) { r.port(0x00) = 0x07; r.sprite(0, 1, 0x00, 3, 3); }},
      {"host text a host sprite lays over screen 1", [](DisplayRig& r) {
         r.wsc().host_sprites.push_back({40, 12, DisplayRig::entry(kFontTile, 0)}); }},
      {"the host text goes", [](DisplayRig& r) { r.wsc().host_sprites.clear(); }},
      {"another backdrop colour", [](DisplayRig& r) { r.port(0x01) = 0x05; }},
      {"the backdrop colour changes in its palette", [](DisplayRig& r) { r.colour(0, 5, 0xABC); }},
      {"screen 2 in its window", [](DisplayRig& r) {
         r.port(0x00) = 0x27;
         // Left 20, top 0, right 200, bottom 100. The scene's own screen-2 cells lie at x 0-15, so
         // they are cut off here and come back in the last step, which shows screen 2 outside the
         // same rectangle.
         r.port(0x08) = 20;
         r.port(0x09) = 0;
         r.port(0x0A) = 200;
         r.port(0x0B) = 100; }},
      {"screen 1 scrolled, with see-through pixels", [](DisplayRig& r) {
         // Tile 7 has pixels of value 0, which are transparent in this mode, so screen 1 has gaps.
         // A scroll of 3 also makes the line begin inside a cell.
         r.fill_map(1, DisplayRig::entry(7, 0));
         r.port(0x10) = 3; }},
      {"screen 2 outside its window", [](DisplayRig& r) { r.port(0x00) = 0x37; }},
  };
  // The kept rig holds on to its capture for the whole run, while the fresh one has its slots
  // dropped and made again each round. The fresh rig is thus the reference for what a capture
  // without history contains.
  DisplayRig kept{kColour4Packed};
  DisplayRig fresh{kColour4Packed};
  scene(kept);
  scene(fresh);
  kept.wsc().capture_layers(true, false);
  for (const RigChange& c : changes) {
    c.change(kept);
    c.change(fresh);
    // Switching off first is what makes the slots new, since capture_layers(true, false) alone
    // would keep existing ones. It comes after the change, which may itself write into the old
    // slots.
    fresh.wsc().capture_layers(false, false);
    fresh.wsc().capture_layers(true, false);
    kept.render_all();
    fresh.render_all();
    // Settling both comes before any read of slot 1, whose records may otherwise still be waiting
    // to be copied from slot 0.
    kept.wsc().settle_underlay_capture();
    fresh.wsc().settle_underlay_capture();
    for (int slot = 0; slot < 2; ++slot) {
      const emu::FrameLayers& a = *kept.wsc().layers[static_cast<std::size_t>(slot)];
      const emu::FrameLayers& b = *fresh.wsc().layers[static_cast<std::size_t>(slot)];
      for (int plane = 0; plane < emu::kLayerPlanes; ++plane) {
        for (int i = 0; i < emu::kScreenPixels; ++i) {
          const auto at = static_cast<std::size_t>(i);
          // ASSERT stops at the first wrong pixel, so one bad line does not print thousands of
          // failures. The message turns the flat index back into x and line.
          ASSERT_EQ(a.planes[static_cast<std::size_t>(plane)][at],
                    b.planes[static_cast<std::size_t>(plane)][at])
              << c.what << ": slot " << slot << ", plane " << plane << ", x " << i % 224
              << ", line " << i / 224;
        }
      }
      EXPECT_EQ(a.line_ports, b.line_ports) << c.what;
      EXPECT_EQ(a.line_flags, b.line_flags) << c.what;
      EXPECT_EQ(a.drawn_planes, b.drawn_planes) << c.what << ": slot " << slot;
      // The digest each line notes is that of the records it left, the underlay slot's too.
      for (int y = 0; y < emu::kScreenHeight; ++y) {
        // The digest is worked out again from the records as they stand. A stale one would let a
        // later frame keep a line whose records do not match it.
        ASSERT_EQ(a.line_digests[static_cast<std::size_t>(y)], emu::captured_line_digest(a, y))
            << c.what << ": slot " << slot << ", line " << y;
      }
    }
    for (int i = 0; i < emu::kScreenPixels; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ASSERT_TRUE(kept.wsc().ui_text->pixels[at] == fresh.wsc().ui_text->pixels[at])
          << c.what << ": the text record at x " << i % 224 << ", line " << i / 224;
    }
    EXPECT_EQ(kept.wsc().text_mask, fresh.wsc().text_mask) << c.what;
    EXPECT_EQ(kept.wsc().framebuffer, fresh.wsc().framebuffer) << c.what;
    EXPECT_EQ(kept.wsc().no_screen2[0], fresh.wsc().no_screen2[0]) << c.what;
    EXPECT_EQ(kept.wsc().underlay_picture[0], fresh.wsc().underlay_picture[0]) << c.what;
  }
}

// With nothing remembered beneath the window at x 8, the underlay's record there is empty and not
// a copy of the main one, while the scene tile at x 0 is recorded as usual.
TEST_F(DisplayUnderlay, UnderlayCaptureIsRenderedWhenSettingsAreActive) {
  window_settings();
  rig_.wsc().capture_layers(true, false);
  rig_.render(0);
  EXPECT_EQ(rig_.layer(0, emu::kPlaneScreen2, 8, 0).tile, kWindowTile);
  EXPECT_EQ(rig_.layer(1, emu::kPlaneScreen2, 8, 0), LayerPixel{}) << "window removed";
  EXPECT_EQ(rig_.layer(1, emu::kPlaneScreen2, 0, 0).tile, 5);
}

// The first switch governs slots 0 and 1 together with the text records, the second slots 2 and 3.
TEST(DisplayCapture, SlotsFollowTheSwitch) {
  DisplayRig rig;
  emu::Wsc& w = rig.wsc();
  EXPECT_FALSE(w.layers[0]);
  w.capture_layers(true, true);
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(w.layers[slot]) << "slot " << slot;
  ASSERT_TRUE(w.ui_text);
  EXPECT_EQ(w.text_mask.size(), 32256u);
  EXPECT_EQ(w.layers[2]->planes[3][100], LayerPixel{}) << "a new slot starts empty";
  // The bare pointer is kept only to compare addresses: an equal one means the slot was not
  // allocated again.
  const emu::FrameLayers* kept = w.layers[0].get();
  w.capture_layers(true, false);
  EXPECT_EQ(w.layers[0].get(), kept) << "an existing slot is kept";
  EXPECT_FALSE(w.layers[2]);
  EXPECT_FALSE(w.layers[3]);
  w.capture_layers(false, false);
  for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(w.layers[slot]) << "slot " << slot;
  EXPECT_FALSE(w.ui_text);
  EXPECT_TRUE(w.text_mask.empty());
}

TEST(DisplaySerials, LineTakesTheCaughtUpSerialOnlyWhileItMatchesTheFrame) {
  DisplayRig rig;
  emu::Wsc& w = rig.wsc();
  w.host_serial = w.caught_up_serial = w.presented_serial = 0x1234;
  w.line = 144;
  w.start_line();
  EXPECT_EQ(w.frame_serial, 0x1234u);
  rig.render(3);
  EXPECT_EQ(w.line_serials[3], 0x1234u);
  w.host_serial = 0x9999;
  rig.render(4);
  EXPECT_EQ(w.line_serials[4], 0u) << "host serial differs from caught-up";
  // Host and caught-up now agree on 0x5555, but the frame still carries 0x1234, so the line gets
  // 0. Agreement between those two is not enough.
  w.host_serial = w.caught_up_serial = 0x5555;
  rig.render(5);
  EXPECT_EQ(w.line_serials[5], 0u) << "caught-up differs from the frame serial";
  w.start_line();
  EXPECT_EQ(w.frame_serial, 0x5555u) << "presented serial counts only with a second picture";
}

// Everything is first given a value that differs from its cleared state, since a check after
// reset() proves nothing about a field that was already clear.
TEST(DisplayReset, ResetClearsPicturesRecordsAndLatches) {
  DisplayRig rig;
  emu::Wsc& w = rig.wsc();
  w.capture_layers(true, false);
  rig.port(0x00) = 0x01;
  rig.colour(0, 0, 0x123);
  rig.render_all();
  w.underlay_tile_palettes = 1;
  w.underlay_skip_palettes = 2;
  // Called directly so that the scene memory is filled without depending on what the renders drew.
  // The ASSERT makes sure of it before reset() is judged.
  w.note_scene_underlay(0x0800);
  ASSERT_FALSE(w.scene_underlay[0].empty());
  w.cell_pixels[0x0800] = {};
  w.ui_text->pixels[7].kind = 1;
  w.text_mask[7] = 1;
  // The live groups and the ones in sprite_groups are separate copies, so both are set and both
  // are checked.
  w.live_sprite_groups[2] = {5, 1, 1};
  w.sprite_groups[2] = {5, 1, 1};
  w.sprite_count = 9;

  w.reset();
  // 224 * 144 = 32256, so the count of zeros covers the whole picture.
  EXPECT_EQ(std::count(w.framebuffer.begin(), w.framebuffer.end(), 0), 32256);
  EXPECT_EQ(std::count(w.underlay_picture[0].begin(), w.underlay_picture[0].end(), 0), 32256);
  EXPECT_EQ(std::count(w.no_screen2[0].begin(), w.no_screen2[0].end(), 0), 32256);
  EXPECT_EQ(w.underlay_tile_palettes, 0);
  EXPECT_TRUE(w.scene_underlay[0].empty());
  EXPECT_TRUE(w.cell_pixels.empty());
  // The text record and slot 0 are still there to be read: reset() clears what a capture holds but
  // does not switch it off.
  EXPECT_EQ(w.ui_text->pixels[7], emu::UiText::Pixel{});
  EXPECT_EQ(w.text_mask[7], 0);
  EXPECT_EQ(std::count(w.layers[0]->line_flags.begin(), w.layers[0]->line_flags.end(), 0), 144);
  // An unused group has -1 as its first sprite, because 0 would name sprite 0.
  EXPECT_EQ(w.live_sprite_groups[2].first, -1);
  EXPECT_EQ(w.sprite_groups[2].first, -1);
  EXPECT_EQ(w.sprite_count, 0);
  EXPECT_EQ(w.palette_ram, w.ram.data());
}

}  // namespace
}  // namespace tamrok::test
