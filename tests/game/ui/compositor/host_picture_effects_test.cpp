// The host picture following the game's palette fades, per-line warp and battle scenery.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/ui/compositor/compositor_rig.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::test {
namespace {

using game::HostPicture;
using game::hooks::Event;

constexpr std::size_t kPixels = emu::kScreenPixels;

TEST(HostPictureFade, ScalesThePictureAndEveryLayerColourByBrightness) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  rig.picture();
  rig.emit(Event::frame_wait, 3);
  ASSERT_EQ(rig.host.fade_reference(), 15);

  rig.fill.windows = {{0, 8, 0xFFFFFF, 0xFF0000, 90}};
  rig.fill.colour[5] = 0x00FFFF;
  rig.fill.backing[5] = 0xFF;
  rig.fill.owner[5] = 7;
  rig.text.pixels[3] = {.colour = 0xFFFFFF,
                        .under = 0xFF00FF,
                        .shadow_colour = 0xFFFFFF,
                        .corner = 0,
                        .kind = emu::UiText::kInk,
                        .shadow = true,
                        .corner_under = false};
  rig.text.bars.rects = {{4, 0, 8, 2, 1.0f}};
  rig.text.bars.pixels[4] = {.bar = 1, .colour = 0xFFFFFF, .under = 0xFF, .shadow = false};
  rig.text.corners = {{1, 2, false, 0, 8, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 0xFF00FF}};
  const HostPicture::Picture white(kPixels, 0xAAFFFFFF);

  EXPECT_EQ(rig.host.fade_picture(*rig.wsc, white, true), white) << "at the reference";
  rig.palette_level(7);
  EXPECT_EQ(rig.host.fade_picture(*rig.wsc, white, false), white) << "not asked to fade";
  const HostPicture::Picture faded = rig.host.fade_picture(*rig.wsc, white, true);
  EXPECT_EQ(faded[0], 0xAA777777u) << "255 × 7 ÷ 15 = 119; the top byte stays";
  EXPECT_EQ(faded[kPixels - 1], 0xAA777777u);
  EXPECT_EQ(rig.fill.windows[0].top_colour, 0x777777u);
  EXPECT_EQ(rig.fill.windows[0].bottom_colour, 0x770000u);
  EXPECT_EQ(rig.fill.colour[5], 0x007777u);
  EXPECT_EQ(rig.fill.backing[5], 0x77u);
  EXPECT_EQ(rig.fill.owner[5], 7u) << "the owner plane is not a colour";
  EXPECT_EQ(rig.text.pixels[3].colour, 0x777777u);
  EXPECT_EQ(rig.text.pixels[3].under, 0x770077u);
  EXPECT_EQ(rig.text.pixels[3].shadow_colour, 0x777777u);
  EXPECT_EQ(rig.text.bars.pixels[4].colour, 0x777777u);
  EXPECT_EQ(rig.text.bars.pixels[4].under, 0x77u);
  const emu::UiText::Corner& corner = rig.text.corners[0];
  EXPECT_EQ(corner.top_colour, 0x77u);
  EXPECT_EQ(corner.bottom_colour, 0x7700u);
  EXPECT_EQ(corner.outline_colour, 0x770000u);
  EXPECT_EQ(corner.bevel_colour, 0x777777u);
  EXPECT_EQ(corner.inner_bevel_colour, 0x770077u);

  // The fade's end releases the reference once the palette is back.
  rig.emit(Event::frame_wait, 4);
  rig.host.frame(*rig.wsc);
  EXPECT_EQ(rig.host.fade_reference(), 15);
  rig.palette_level(15);
  rig.host.frame(*rig.wsc);
  EXPECT_EQ(rig.host.fade_reference(), 0);
}

// Each channel × brightness ÷ reference, truncated, for every byte value and every brightness
// below a reference; the top byte stays.
TEST(HostPictureFade, DimsEveryChannelValueExactly) {
  for (const int reference : {15, 11, 2}) {
    CompositorRig rig;
    rig.inventory().is_up = true;
    rig.picture();
    rig.palette_level(reference);
    rig.emit(Event::frame_wait, 3);
    ASSERT_EQ(rig.host.fade_reference(), reference);
    HostPicture::Picture picture(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
      const auto v = static_cast<std::uint32_t>(i);  // each byte takes every value
      picture[i] =
          (v & 0xFF) << 24 | (v >> 2 & 0xFF) << 16 | (v >> 4 & 0xFF) << 8 | (v >> 6 & 0xFF);
    }
    for (int brightness = 0; brightness < reference; ++brightness) {
      rig.palette_level(brightness);
      const HostPicture::Picture faded = rig.host.fade_picture(*rig.wsc, picture, true);
      const auto b = static_cast<std::uint32_t>(brightness);
      const auto r = static_cast<std::uint32_t>(reference);
      const auto dim = [&](std::uint32_t colour, int shift) {
        return ((colour >> shift & 0xFF) * b / r) << shift;
      };
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < kPixels; ++i) {
        const std::uint32_t c = picture[i];
        const std::uint32_t want = (c & 0xFF000000u) | dim(c, 16) | dim(c, 8) | dim(c, 0);
        if (faded[i] != want && wrong++ == 0) {
          ADD_FAILURE() << "pixel " << i << " at " << brightness << "/" << reference << ": "
                        << std::hex << c << " became " << faded[i] << ", not " << want;
        }
      }
      EXPECT_EQ(wrong, 0u) << brightness << "/" << reference;
    }
  }
}

// Rows of text records holding nothing and rows holding some, and fill rows with and without
// windows, each dimmed as a whole: an empty record's shadow colour dims too.
TEST(HostPictureFade, DimsRowsOfEmptyAndWrittenRecordsAlike) {
  CompositorRig rig;
  rig.inventory().is_up = true;
  rig.picture();
  rig.emit(Event::frame_wait, 3);
  rig.palette_level(7);
  constexpr std::size_t kRow = 224;
  const emu::UiText::Pixel glyph{.colour = 0xFFFFFF,
                                 .under = 0xF0F0F0,
                                 .shadow_colour = 0x1E1E1E,
                                 .corner = 0,
                                 .kind = emu::UiText::kInk,
                                 .shadow = true,
                                 .corner_under = false};
  rig.text.pixels[2 * kRow] = glyph;                            // a row's first record ...
  rig.text.pixels[3 * kRow + 223] = glyph;                      // ... and another's last
  rig.text.pixels[5 * kRow + 100].kind = emu::UiText::kShadow;  // no colour, yet not empty
  rig.text.pixels[6 * kRow + 7] = {.colour = 0xF0F0F0,
                                   .under = 0,
                                   .shadow_colour = emu::UiText::kDefaultShadowColour,
                                   .corner = 2,
                                   .kind = emu::UiText::kCorner,
                                   .shadow = false,
                                   .corner_under = true};
  rig.text.pixels[kPixels - 1] = glyph;
  rig.fill.colour[3 * kRow + 223] = 0xF0F0F0;
  rig.fill.backing[kPixels - 1] = 0x1E1E1E;
  const std::vector<emu::UiText::Pixel> before = rig.text.pixels;

  rig.host.fade_picture(*rig.wsc, HostPicture::Picture(kPixels, 0), true);
  const auto dim = [](std::uint32_t colour) {
    std::uint32_t out = 0;
    for (const int shift : {0, 8, 16}) out |= (colour >> shift & 0xFF) * 7 / 15 << shift;
    return out;
  };
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kPixels; ++i) {
    emu::UiText::Pixel want = before[i];
    want.colour = dim(want.colour);
    want.under = dim(want.under);
    want.shadow_colour = dim(want.shadow_colour);
    if (!(rig.text.pixels[i] == want) && wrong++ == 0) {
      ADD_FAILURE() << "text record " << i << " (row " << i / kRow << ")";
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(rig.text.pixels[0].shadow_colour, 0x070707u) << "0x11 × 7 ÷ 15 = 7";
  EXPECT_EQ(rig.text.pixels[5 * kRow + 100].kind, emu::UiText::kShadow);
  EXPECT_EQ(rig.fill.colour[3 * kRow + 223], 0x707070u);
  EXPECT_EQ(rig.fill.backing[kPixels - 1], 0x0E0E0Eu);
}

// Records of every kind written into `fill` and `text`.
void write_records(emu::UiFill& fill, emu::UiText& text) {
  fill.windows = {{0, 8, 0xFFFFFF, 0xF0F0F0, 90}};
  fill.owner[300] = 1;
  fill.colour[300] = 0xF0F0F0;
  fill.backing[301] = 0x1E1E1E;
  text.pixels[400] = {.colour = 0xFFFFFF,
                      .under = 0xF0F0F0,
                      .shadow_colour = 0x1E1E1E,
                      .corner = 1,
                      .kind = emu::UiText::kCorner,
                      .shadow = false,
                      .corner_under = true};
  text.bars.rects = {{4, 0, 8, 2, 1.0f}};
  text.bars.pixels[4] = {.bar = 1, .colour = 0xFFFFFF, .under = 0xF0F0F0, .shadow = false};
  text.corners = {{16, 0, true, 0, 8, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 0xF0F0F0}};
  text.touched = true;
}

// With the rows shown in the sinks' stead, a fade leaves the sinks as it leaves a copy of the
// row's records.
TEST(HostPictureFade, ShownRowsRecordsDimIntoTheSinksAsACopyOfThem) {
  CompositorRig copied(false);
  CompositorRig shown(true);
  for (CompositorRig* rig : {&copied, &shown}) {
    rig->inventory().is_up = true;
    rig->picture();
    rig->emit(Event::frame_wait, 3);
    rig->palette_level(7);
  }
  ASSERT_NE(shown.host.shown_text(&shown.text), &shown.text) << "the row shows";
  write_records(copied.fill, copied.text);  // as though the row had been copied there
  game::HostPicture::Row& row = shown.host.row(0);
  write_records(row.fill, row.text);
  shown.fill.colour[5000] = 0xABCDEF;  // the sinks' own, which a copy replaces
  shown.fill.backing[5000] = 0xABCDEF;
  shown.text.pixels[5000].kind = emu::UiText::kInk;
  const HostPicture::Picture picture(kPixels, 0xFFFFFF);
  EXPECT_EQ(shown.host.fade_picture(*shown.wsc, picture, true),
            copied.host.fade_picture(*copied.wsc, picture, true));

  EXPECT_EQ(shown.host.shown_text(&shown.text), &shown.text) << "the sinks hold them now";
  EXPECT_EQ(shown.fill.windows, copied.fill.windows);
  EXPECT_EQ(shown.fill.owner, copied.fill.owner);
  EXPECT_EQ(shown.fill.colour, copied.fill.colour);
  EXPECT_EQ(shown.fill.backing, copied.fill.backing);
  EXPECT_TRUE(shown.text.pixels == copied.text.pixels);
  ASSERT_EQ(shown.text.bars.rects.size(), 1u);
  EXPECT_EQ(shown.text.bars.rects[0].x, 4);
  EXPECT_EQ(shown.text.bars.pixels[4].colour, copied.text.bars.pixels[4].colour);
  EXPECT_EQ(shown.text.bars.pixels[4].under, copied.text.bars.pixels[4].under);
  ASSERT_EQ(shown.text.corners.size(), 1u);
  EXPECT_EQ(shown.text.corners[0].x, 16);
  EXPECT_EQ(shown.text.corners[0].inner_bevel_colour, copied.text.corners[0].inner_bevel_colour);
  EXPECT_TRUE(shown.text.touched);
  EXPECT_EQ(copied.text.pixels[400].colour, 0x777777u) << "and both dimmed";
}

// A held picture fades from its row's records on every picture: with private sinks, the records
// the last fade dimmed there are copied afresh, not dimmed again.
TEST(HostPictureFade, HeldPictureDimsTheRowsRecordsOncePerPicture) {
  CompositorRig rig;
  rig.host.private_sinks = true;
  rig.inventory().is_up = true;
  rig.picture();
  rig.emit(Event::inventory_tab, 1);  // the game redraws: the picture is held
  rig.emit(Event::frame_wait, 3);
  ASSERT_EQ(rig.host.fade_reference(), 15);
  rig.palette_level(7);
  for (const int picture : {1, 2}) {
    SCOPED_TRACE(picture);
    rig.picture();
    ASSERT_TRUE(rig.host.showing_retained());
    EXPECT_EQ(rig.text.pixels[0].colour, 0x0059776Fu) << "0xC0FFEE × 7 ÷ 15, once";
  }
}

TEST(HostPictureFade, ReferenceIsTakenOnlyWhileAHostScreenShows) {
  CompositorRig rig;
  rig.emit(Event::frame_wait, 3);
  EXPECT_EQ(rig.host.fade_reference(), 0) << "nothing host-drawn on screen";
  EXPECT_EQ(rig.host.fade_nesting(), 1);
  rig.emit(Event::frame_wait, 4);
  rig.inventory().is_up = true;
  rig.palette_level(0);
  rig.emit(Event::frame_wait, 3);
  EXPECT_EQ(rig.host.fade_reference(), 1) << "a black palette records 1";
  rig.emit(Event::frame_wait, 3);
  rig.emit(Event::frame_wait, 4);
  EXPECT_EQ(rig.host.fade_nesting(), 1);
}

// The palette's brightness is its brightest channel nibble (RGB444) over all 256 palette words.
TEST(HostPictureFade, BrightnessIsTheBrightestChannelOfAnyPaletteWord) {
  CompositorRig rig;
  struct Case {
    std::uint16_t address, word;
    int brightness;
  };
  const Case cases[] = {
      {0xFE00, 0x000F, 15}, {0xFE40, 0x00F0, 15}, {0xFE80, 0x0F00, 15},
      {0xFFFE, 0x0050, 5},  {0xFF10, 0x0B00, 11}, {0xFE02, 0x0003, 3},
      {0xFF00, 0x0123, 3},  {0xFE00, 0xF000, 0},  // the top nibble is no channel
  };
  for (const Case& c : cases) {
    rig.palette_level(0);
    rig.wsc->ram[c.address] = static_cast<std::uint8_t>(c.word);
    rig.wsc->ram[c.address + 1] = static_cast<std::uint8_t>(c.word >> 8);
    EXPECT_EQ(game::palette_brightness(*rig.wsc), c.brightness)
        << std::hex << c.word << " at " << c.address;
  }
}

// After a fade the reference holds while the palette is still dark; a picture composed for
// anything new (a change of the host's state, or another screen) drops it, unless a fade is open.
TEST(HostPictureFade, ComposingForANewStateOrOwnerDropsTheReference) {
  struct Case {
    const char* what;
    void (*change)(CompositorRig&);
    int reference;
  };
  const Case cases[] = {
      {"the same screen, nothing new", [](CompositorRig&) {}, 15},
      {"another screen shows", [](CompositorRig& rig) { rig.party().is_up = true; }, 0},
      {"the screen's state changed",
       [](CompositorRig& rig) {
         rig.emit(Event::inventory_tab, 1);
         rig.emit(Event::frame_wait, 1);  // the game catches up ...
         for (int i = 0; i < 2; ++i) rig.wsc->run_frame();  // ... and draws a whole frame
       },
       0},
      {"another screen, while a new fade is open",
       [](CompositorRig& rig) {
         rig.party().is_up = true;
         rig.emit(Event::frame_wait, 3);  // taken again at the palette's brightness
       },
       7},
  };
  for (const Case& c : cases) {
    CompositorRig rig;
    rig.inventory().is_up = true;
    rig.picture();
    rig.emit(Event::frame_wait, 3);
    rig.emit(Event::frame_wait, 4);
    rig.palette_level(7);
    rig.host.frame(*rig.wsc);
    ASSERT_EQ(rig.host.fade_reference(), 15) << c.what;
    c.change(rig);
    rig.picture();
    EXPECT_FALSE(rig.host.showing_retained()) << c.what << ": composed afresh";
    EXPECT_EQ(rig.host.fade_reference(), c.reference) << c.what;
  }
}

TEST(HostPictureWarp, ShiftsTheLineAndItsRecords) {
  CompositorRig rig;
  constexpr int kLine = 10;
  constexpr std::size_t kStart = kLine * 224;
  rig.wsc->ram[0xDCFE + kLine] = static_cast<std::uint8_t>(-3);
  HostPicture::Picture picture(kPixels, 0);
  for (int x = 0; x < 224; ++x) picture[kStart + x] = 0x100 + x;
  rig.mask[kStart] = 255;
  rig.fill.owner[kStart] = 1;
  rig.fill.colour[kStart + 1] = 0xABC;
  rig.fill.backing[kStart + 2] = 0xDEF;
  rig.text.pixels[kStart].kind = emu::UiText::kInk;
  rig.text.bars.pixels[kStart + 220].bar = 1;
  rig.text.bars.rects = {{50, kLine, 20, 4, 1.0f}, {50, 11, 20, 4, 1.0f}};
  rig.text.corners = {{40, kLine}, {40, 200}};
  rig.wsc->ram[0xDCFE + 143] = 2;

  rig.host.warp_picture(*rig.wsc, picture);
  EXPECT_EQ(picture[kStart + 0], 0u);
  EXPECT_EQ(picture[kStart + 2], 0u);
  EXPECT_EQ(picture[kStart + 3], 0x100u);
  EXPECT_EQ(picture[kStart + 223], 0x100u + 220);
  EXPECT_EQ(picture[kStart + 224], 0u) << "the next line stays";
  EXPECT_EQ(rig.mask[kStart], 0);
  EXPECT_EQ(rig.mask[kStart + 3], 255);
  EXPECT_EQ(rig.fill.owner[kStart + 3], 1u);
  EXPECT_EQ(rig.fill.colour[kStart + 4], 0xABCu);
  EXPECT_EQ(rig.fill.backing[kStart + 5], 0xDEFu);
  EXPECT_EQ(rig.fill.owner[kStart], 0u);
  EXPECT_EQ(rig.text.pixels[kStart + 3].kind, emu::UiText::kInk);
  EXPECT_EQ(rig.text.pixels[kStart], emu::UiText::Pixel{}) << "vacated: the cleared state";
  EXPECT_EQ(rig.text.bars.pixels[kStart + 223].bar, 1u);
  EXPECT_EQ(rig.text.bars.pixels[kStart + 220].bar, 0u);
  EXPECT_EQ(rig.text.bars.rects[0].x, 53);
  EXPECT_EQ(rig.text.bars.rects[1].x, 50);
  EXPECT_EQ(rig.text.corners[0].x, 43);
  EXPECT_EQ(rig.text.corners[1].x, 38) << "below the picture: the last line's warp";

  // Another size is left alone, and so are layers whose size differs from the picture's.
  HostPicture::Picture small(100, 7);
  rig.host.warp_picture(*rig.wsc, small);
  EXPECT_EQ(small, HostPicture::Picture(100, 7));
  rig.fill.colour.assign(10, 5);
  HostPicture::Picture again(kPixels, 0);
  rig.host.warp_picture(*rig.wsc, again);
  EXPECT_EQ(rig.fill.colour, std::vector<std::uint32_t>(10, 5));
  EXPECT_EQ(rig.mask[kStart + 6], 255) << "the mask moved again";
}

TEST(HostPictureWarp, FadeWarpsOnlyWhileADestinationWarpIsOpen) {
  CompositorRig rig;
  rig.wsc->ram[0xDCFE] = 1;
  HostPicture::Picture picture(kPixels, 0);
  picture[1] = 9;
  EXPECT_EQ(rig.host.fade_picture(*rig.wsc, picture, true)[0], 0u);
  rig.emit(Event::destination_warp, 1);
  EXPECT_EQ(rig.host.fade_picture(*rig.wsc, picture, true)[0], 9u);
  rig.emit(Event::destination_warp, 0);
  rig.emit(Event::destination_warp, 0);
  EXPECT_EQ(rig.host.warp_nesting(), 0) << "never below 0";
}

// A battle screen owning a machine whose layers are captured, its picture retained.
struct BattleRig : CompositorRig {
  // `touches`: the battle screen marks its text records drawn on; `shows` as the rig's.
  explicit BattleRig(bool touches = false, std::optional<bool> shows = std::nullopt)
      : CompositorRig(shows) {
    wsc->capture_layers(true, false);
    battle().is_up = true;
    battle().live = true;
    battle().touches = touches;
    wsc->run_frame();
    picture();
    emit(Event::battle_start, 1);  // armed, and the frame is no longer consistent
  }
  static constexpr std::size_t kScenery = 3000;
};

// The scenery is compared by the topmost layer present at each pixel: host sprites, sprites over
// screen 2, screen 2, sprites under it, screen 1, and the backdrop where none is.
TEST(HostPictureBattleScene, TopmostLayerIsTheHighestPresentPlane) {
  struct Case {
    const char* what;
    std::vector<int> present;  // planes with a record at the pixel
    int topmost;
  };
  const Case cases[] = {
      {"nothing drawn", {}, emu::kPlaneBackdrop},
      {"screen 1 alone", {emu::kPlaneScreen1}, emu::kPlaneScreen1},
      {"a sprite under screen 2", {emu::kPlaneScreen1, emu::kPlaneSpritesBelow},
       emu::kPlaneSpritesBelow},
      {"screen 2", {emu::kPlaneScreen1, emu::kPlaneScreen2}, emu::kPlaneScreen2},
      {"a sprite over screen 2", {emu::kPlaneSpritesBelow, emu::kPlaneSpritesAbove},
       emu::kPlaneSpritesAbove},
      {"a host sprite", {emu::kPlaneScreen1, emu::kPlaneScreen2, emu::kPlaneHostSprites},
       emu::kPlaneHostSprites},
  };
  constexpr int kPixel = 5000;
  const auto capture = std::make_unique<emu::FrameLayers>();
  for (const Case& c : cases) {
    // Every plane's record names its plane; only those of `present` are marked so.
    for (int plane = 0; plane < emu::kLayerPlanes; ++plane) {
      emu::LayerPixel& record = capture->planes[static_cast<std::size_t>(plane)][kPixel];
      record = {};
      record.tile = static_cast<std::uint16_t>(0x100 + plane);
      if (std::find(c.present.begin(), c.present.end(), plane) != c.present.end()) {
        record.flags = emu::LayerPixel::kPresent;
      }
    }
    EXPECT_EQ(game::topmost_layer(*capture, kPixel).tile, 0x100 + c.topmost)
        << c.what;
  }
}

// The raster a battle composition keeps is the capture's topmost records, however much of the
// capture changed since the last composition: a screen switched off, then on again.
TEST(HostPictureBattleScene, RasterFollowsTheCaptureThroughCompositions) {
  CompositorRig rig;
  rig.wsc->capture_layers(true, false);
  rig.battle().is_up = true;
  const auto mismatches = [&] {
    rig.wsc->settle_underlay_capture();
    const emu::FrameLayers& capture = *rig.wsc->layers[emu::kSlotMainUnderlay];
    const std::vector<emu::LayerPixel>& raster = rig.host.row(0).raster;
    int count = 0;
    for (int i = 0; i < emu::kScreenPixels; ++i) {
      count += raster.at(static_cast<std::size_t>(i)) == game::topmost_layer(capture, i) ? 0 : 1;
    }
    return count;
  };
  // Screen 1 shows tile 0 everywhere, its every pixel of colour 1 (packed 4-bit tiles).
  std::fill_n(rig.wsc->ram.begin() + 0x4000, 32, std::uint8_t{0x11});
  for (const std::uint8_t screens : {1, 0, 1, 1}) {
    SCOPED_TRACE(int{screens});
    rig.wsc->ports[0x00] = screens;
    rig.wsc->run_frame();
    rig.picture();
    EXPECT_EQ(mismatches(), 0);
    const emu::LayerPixel& top = rig.host.row(0).raster[BattleRig::kScenery];
    EXPECT_EQ((top.flags & emu::LayerPixel::kPresent) != 0 && top.palette == 0 && top.pixel == 1,
              screens == 1);
  }
}

TEST(HostPictureBattleScene, ColourOnlyChangeRefreshesTheScenery) {
  BattleRig rig;
  ASSERT_EQ(rig.host.row(0).raster.size(), kPixels);
  const std::uint32_t old = rig.host.row(0).retained[BattleRig::kScenery];
  rig.palette_level(9);
  rig.wsc->run_frame();
  const HostPicture::Picture shown = rig.picture();
  EXPECT_NE(shown[BattleRig::kScenery], old);
  EXPECT_EQ(shown[BattleRig::kScenery], 0x999999u);
  EXPECT_EQ(shown[0], kScreenInk) << "the host screen's pixels stay";
  EXPECT_FALSE(rig.host.showing_retained());
}

// A held battle screen whose scenery is refreshed leaves the sinks with the row's records, whether
// they hold copies of them or show them where they lie, with the records drawn on or not: the
// picture the refresh takes publishes nothing into them.
TEST(HostPictureBattleScene, ShownRowsReadAsTheCopiesWouldThroughARefresh) {
  for (const bool touches : {false, true}) {
    SCOPED_TRACE(touches ? "records drawn on" : "records the game's text goes into");
    BattleRig copied(touches, false);
    BattleRig shown(touches, true);
    for (BattleRig* rig : {&copied, &shown}) {
      rig->picture();
      rig->palette_level(9);
      rig->wsc->run_frame();
    }
    EXPECT_EQ(shown.picture(), copied.picture());
    EXPECT_FALSE(shown.host.showing_retained()) << "the scenery was refreshed";
    const emu::UiText& text = *shown.host.shown_text(&shown.text);
    EXPECT_TRUE(text.pixels == copied.text.pixels);
    EXPECT_EQ(text.touched, copied.text.touched);
    EXPECT_EQ(text.touched, touches);
    EXPECT_EQ(shown.host.shown_fill(&shown.fill)->owner, copied.fill.owner);
    EXPECT_EQ(shown.mask, copied.mask);
  }
}

TEST(HostPictureBattleScene, StructuralChangeLeavesTheRetainedPicture) {
  BattleRig rig;
  const std::uint32_t old = rig.host.row(0).retained[BattleRig::kScenery];
  rig.host.row(0).raster[BattleRig::kScenery + 10].tile ^= 1;
  rig.palette_level(9);
  rig.wsc->run_frame();
  EXPECT_EQ(rig.picture()[BattleRig::kScenery], old);
  EXPECT_TRUE(rig.host.showing_retained());

  rig.battle().live = false;  // the game's palette is not live: nothing either
  rig.host.row(0).raster[BattleRig::kScenery + 10].tile ^= 1;
  EXPECT_EQ(rig.picture()[BattleRig::kScenery], old);
}

TEST(HostPictureBattleScene, OpenSweepComparesLinesOnlyAndTakesTheFullPicture) {
  BattleRig rig;
  rig.host.row(0).raster[BattleRig::kScenery + 10].tile ^= 1;  // not read during a sweep
  rig.emit(Event::battle_raster_effect, 1);
  rig.emit(Event::battle_raster_effect, 2);  // above 1: not a sweep
  ASSERT_EQ(rig.host.sweep_nesting(), 1);
  rig.palette_level(9);
  rig.wsc->run_frame();
  EXPECT_EQ(rig.picture()[BattleRig::kScenery], 0x999999u);
  EXPECT_FALSE(rig.host.showing_retained());
}

}  // namespace
}  // namespace tamrok::test
