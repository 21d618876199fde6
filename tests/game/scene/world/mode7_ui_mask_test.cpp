// The world view's UI mask on hand-made layer captures: which pixels stay flat (the game's
// interface and the host's drawing) and which the world redraws.

#include "game/scene/world/mode7_ui_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "emu/wsc.h"

namespace tamrok::game {
namespace {

// Paints one pixel of a captured frame at a time and checks whether the mask marks it as
// interface, to stay flat, or as world, to be redrawn. MaskMachine holds the machine, its two
// layer captures and the host's marks; each case starts from a cleared probe, changes it through
// its setup and runs mode7_ui_mask with its own switches. A second test counts marked pixels over
// the whole screen through Mode7UiMask, which keeps the mask and a count between calls. The
// probe's index is 20 * 224 + 30 = 4510.
constexpr int kProbe = 20 * 224 + 30;  // row 20, column 30

// The machine gets a raw pointer to the marks through host_mask, so the vector must not be resized
// or outlive its use while a mask is being built.
struct MaskMachine {
  std::unique_ptr<emu::Wsc> wsc;
  std::vector<std::uint8_t> marks = std::vector<std::uint8_t>(emu::kScreenPixels, 0);

  MaskMachine() : wsc(std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(1u << 16, 0), 0)) {
    wsc->ports[0x60] = 0xE0;
    for (const int slot : {emu::kSlotMain, emu::kSlotMainUnderlay}) {
      wsc->layers[static_cast<std::size_t>(slot)] = std::make_unique<emu::FrameLayers>();
      // A line whose flag is 0 counts as uncaptured and turns wholly flat, so every line starts at
      // 1 to let the pixel rules decide.
      wsc->layers[static_cast<std::size_t>(slot)]->line_flags.fill(1);
    }
    // Entry 0 is a sprite of the player's tiles 16-23; entry 5 is nobody's.
    wsc->sprite_count = 6;
    // 0x10 is tile 16, the low end of the player's range, which makes entry 0 an owned sprite.
    wsc->sprite_snapshot[0] = 0x10;
  }
  // Back to an empty capture, every line captured, and no marks.
  void clear() {
    for (const int slot : {emu::kSlotMain, emu::kSlotMainUnderlay}) {
      emu::FrameLayers& f = *wsc->layers[static_cast<std::size_t>(slot)];
      // Only the probe is emptied, so a setup that wrote another pixel or mark would leak into the
      // cases after it. Line flags are refilled whole, which undoes the uncaptured-line case.
      for (auto& plane : f.planes) plane[kProbe] = emu::LayerPixel{};
      f.line_flags.fill(1);
    }
    marks[kProbe] = 0;
  }
  emu::LayerPixel& pixel(int plane, int slot = emu::kSlotMain) {
    return wsc->layers[static_cast<std::size_t>(slot)]
        ->planes[static_cast<std::size_t>(plane)][kProbe];
  }
  // The entry 0xFF stands for a pixel that names no sprite, as the tile-plane cases use it; sprite
  // cases pass the entry whose owner is to be looked up.
  void put(int plane, std::uint16_t tile, std::uint8_t palette, int entry = 0xFF,
           std::uint8_t flags = emu::LayerPixel::kPresent, int slot = emu::kSlotMain) {
    emu::LayerPixel& p = pixel(plane, slot);
    p.tile = tile;
    p.palette = palette;
    p.sprite = static_cast<std::uint8_t>(entry);
    p.flags = flags;
  }
};

struct Args {
  // The cases fill these by position, so the order matters: {false, true, false, false} selects
  // the underlay capture.
  bool menu = false, slot = false, marks_only = false, all_actors = false;
};

TEST(Mode7UiMaskTest, PixelsOfTheInterfaceStayFlat) {
  using S = MaskMachine;
  struct Case {
    const char* why;
    std::function<void(S&)> setup;
    Args args;
    bool ui;
  };
  // Many cases come in pairs that differ in one thing, to pin a limit: tile 300 against 40 in
  // palette 3, the player's palette 15 with tile 200 against 30, or menu entry 26 against 27. An
  // empty args list leaves all four switches off.
  const std::vector<Case> cases = {
      {"an empty captured pixel", [](S&) {}, {}, false},
      {"a host mark", [](S& s) { s.marks[kProbe] = 255; }, {}, true},
      {"an uncaptured line", [](S& s) { s.wsc->layers[0]->line_flags[20] = 0; }, {}, true},
      {"window tile 300", [](S& s) { s.put(emu::kPlaneScreen1, 300, 3); }, {}, true},
      {"ground tile 40 in palette 3", [](S& s) { s.put(emu::kPlaneScreen1, 40, 3); }, {}, false},
      {"a tile of palette 7", [](S& s) { s.put(emu::kPlaneScreen2, 40, 7); }, {}, true},
      {"a host-drawn tile pixel",
       [](S& s) { s.put(emu::kPlaneScreen2, 40, 3, 0xFF, 3); },
       {},
       true},
      {"unowned sprite entry 5", [](S& s) { s.put(emu::kPlaneSpritesAbove, 40, 9, 5); }, {}, true},
      {"unowned entry 5 with all actors",
       [](S& s) { s.put(emu::kPlaneSpritesAbove, 40, 9, 5); },
       {false, false, false, true},
       false},
      {"the player's sprite in palette 15, tile 30",
       [](S& s) { s.put(emu::kPlaneSpritesBelow, 30, 15, 0); },
       {},
       false},
      {"the player's sprite in palette 15, tile 200",
       [](S& s) { s.put(emu::kPlaneSpritesBelow, 200, 15, 0); },
       {},
       true},
      {"the player's sprite in palette 7",
       [](S& s) { s.put(emu::kPlaneSpritesBelow, 30, 7, 0); },
       {},
       true},
      {"menu: entry 26",
       [](S& s) { s.put(emu::kPlaneSpritesAbove, 40, 9, 26); },
       {true, false, false, false},
       true},
      {"menu: entry 27",
       [](S& s) { s.put(emu::kPlaneSpritesAbove, 40, 9, 27); },
       {true, false, false, false},
       false},
      {"the marks plane", [](S& s) { s.put(emu::kPlaneHostSprites, 0, 0); }, {}, true},
      {"marks only ignores the planes",
       [](S& s) { s.put(emu::kPlaneScreen1, 300, 7); },
       {false, false, true, false},
       false},
      {"marks only keeps host marks",
       [](S& s) { s.marks[kProbe] = 255; },
       {false, false, true, false},
       true},
      {"slot 1 is the underlay capture",
       [](S& s) { s.put(emu::kPlaneScreen1, 300, 3, 0xFF, 1, emu::kSlotMainUnderlay); },
       {false, true, false, false},
       true},
      {"slot 0 ignores the underlay capture",
       [](S& s) { s.put(emu::kPlaneScreen1, 300, 3, 0xFF, 1, emu::kSlotMainUnderlay); },
       {},
       false},
  };
  MaskMachine s;
  for (const Case& c : cases) {
    s.clear();
    c.setup(s);
    s.wsc->host_mask = s.marks.data();
    const std::vector<std::uint32_t> mask =
        mode7_ui_mask(*s.wsc, c.args.menu, c.args.slot, c.args.marks_only, c.args.all_actors);
    ASSERT_EQ(mask.size(), static_cast<std::size_t>(emu::kScreenPixels));
    EXPECT_EQ(mask[kProbe], c.ui ? kUiPixel : 0u) << c.why;
    // An uncaptured line flattens its whole row, so there the neighbour at column 31 must be
    // marked too; in the other cases a marked probe must not spread to it.
    const bool whole_row = s.wsc->layers[0]->line_flags[20] == 0;
    EXPECT_EQ(mask[kProbe + 1], whole_row ? kUiPixel : 0u) << c.why << ": the neighbour";
  }
}

TEST(Mode7UiMaskTest, WholeMasksAndTheCount) {
  const auto ui_pixels = [](std::span<const std::uint32_t> mask) {
    return std::count(mask.begin(), mask.end(), kUiPixel);
  };
  MaskMachine s;
  Mode7UiMask kept;
  EXPECT_EQ(ui_pixels(kept.get(*s.wsc, false, false, true, false)), 0) << "marks only, no map";
  // Rows 80 to 143 are 64 rows of 224 pixels, 14336 of the screen's 32256.
  EXPECT_EQ(ui_pixels(kept.get(*s.wsc, true, false, true, false)), 64 * 224)
      << "marks only with menu: rows 80-143";
  // With slot 1 asked for and its capture gone, nothing can be told apart, so the whole screen
  // stays flat.
  s.wsc->layers[emu::kSlotMainUnderlay].reset();
  EXPECT_EQ(ui_pixels(kept.get(*s.wsc, false, true, false, false)), emu::kScreenPixels)
      << "no capture slot";
  // One for each get above, including the one that found no capture.
  EXPECT_EQ(kept.count, 3u);
  EXPECT_EQ(kept.mask.size(), static_cast<std::size_t>(emu::kScreenPixels));
}

}  // namespace
}  // namespace tamrok::game
