// The second picture: the shadow RAM the host owns byte by byte, palette swaps that follow the
// game's fades, on-demand rendering from the last finished frame, the held picture under the
// shutter, the scene picture, and the presentation copy into another machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display_test_rig.h"
#include "emu/wsc/wsc.h"

namespace tamrok::test {
namespace {

using emu::Fade;
using emu::Wsc;
using Colours = std::array<std::uint16_t, 16>;

// A rig with screen 1 on, filled with tile 1 (palette 1) whose rows are all different: row y of
// the picture shows colour (y mod 8) + 1 of palette 1.
class SecondPicture : public ::testing::Test {
 protected:
  SecondPicture() : rig_(kColour4Packed) {
    TilePixels rows;
    for (int y = 0; y < 8; ++y) rows[static_cast<std::size_t>(y)].fill(y + 1);
    rig_.tile(1, rows);
    rig_.fill_map(1, DisplayRig::entry(1, 1));
    rig_.ramp(1, 0x100);
    rig_.port(0x00) = 0x01;
  }

  Wsc& w() { return rig_.wsc(); }
  std::uint16_t second_pixel(int x, int y) {
    return w().second_picture()[static_cast<std::size_t>(y * emu::kScreenWidth + x)];
  }
  Colours palette(int p) {
    Colours c;
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t* e = w().ram.data() + 0xFE00 + 32 * p + 2 * i;
      c[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(e[0] | (e[1] & 15) << 8);
    }
    return c;
  }
  void set_palette(int p, const Colours& c, std::uint16_t base = 0xFE00) {
    for (int i = 0; i < 16; ++i) {
      w().ram[static_cast<std::size_t>(base + 32 * p + 2 * i)] =
          static_cast<std::uint8_t>(c[static_cast<std::size_t>(i)]);
      w().ram[static_cast<std::size_t>(base + 32 * p + 2 * i + 1)] =
          static_cast<std::uint8_t>(c[static_cast<std::size_t>(i)] >> 8);
    }
  }
  // Swaps to one ramp for palettes 2 and 13 (sprites too) and 10 (screens only).
  void swap_three_palettes() {
    Colours to;
    for (int i = 0; i < 16; ++i) {
      to[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x9C3 - 0x101 * i);
    }
    w().palette_swaps = {Wsc::PaletteSwap{palette(2), to, 1}, Wsc::PaletteSwap{palette(10), to, 0},
                         Wsc::PaletteSwap{palette(13), to, 1}};
  }
  void assign(const std::uint8_t* image) {
    if (w().palette_inputs_changed(image)) w().update_second_swaps(image);
  }

  DisplayRig rig_;
};

TEST_F(SecondPicture, HostBytesSurviveGameWritesUntilReleased) {
  w().set_second(true);
  const std::uint8_t* shadow = &w().second_ram[Wsc::kSecondShadow];
  w().write8(0x2100, 0x11);
  EXPECT_EQ(shadow[0x2100], 0x11) << "game writes reach bytes the host does not own";
  w().shadow_write8(0x2100, 0x77);
  w().write8(0x2100, 0x55);
  EXPECT_EQ(shadow[0x2100], 0x77) << "a host byte survives a game write";
  // A DMA into it does not reach it either.
  w().ports[0x40] = 0x00;
  w().ports[0x41] = 0x30;
  w().ports[0x42] = 0x00;
  w().ports[0x44] = 0x00;
  w().ports[0x45] = 0x21;
  w().ports[0x46] = 0x02;
  w().ports[0x47] = 0x00;
  w().ram[0x3000] = 0x99;
  w().out8(0x48, 0x80);
  EXPECT_EQ(w().ram[0x2100], 0x99);
  EXPECT_EQ(shadow[0x2100], 0x77);

  w().shadow_release(0x2100, 1);
  EXPECT_EQ(shadow[0x2100], 0x99) << "released: the game's byte";
  w().write8(0x2100, 0x66);
  EXPECT_EQ(shadow[0x2100], 0x66) << "released: it follows the game again";

  // A release runs over the end of RAM into its start.
  w().shadow_write8(0xFFFF, 1);
  w().shadow_write8(0x0000, 2);
  w().shadow_release(0xFFFF, 2);
  EXPECT_EQ(shadow[0xFFFF], w().ram[0xFFFF]);
  EXPECT_EQ(shadow[0x0000], w().ram[0x0000]);
}

TEST_F(SecondPicture, LiveSecondPictureShowsTheHostsArt) {
  w().set_second(true);
  rig_.render_all();
  for (int y : {0, 77, 143}) {
    ASSERT_EQ(second_pixel(10, y), rig_.pixel(10, y)) << "unchanged shadow, line " << y;
  }
  // The host gives palette 1 other colours in the shadow RAM only.
  w().shadow_write8(0xFE00 + 32 + 2 * 3, 0x0F);
  w().shadow_write8(0xFE00 + 32 + 2 * 3 + 1, 0x00);
  rig_.render_all();
  EXPECT_EQ(second_pixel(10, 2), 0x00F) << "line 2 shows colour 3 of the host's palette";
  EXPECT_EQ(rig_.pixel(10, 2), 0x103) << "the game's picture is untouched";
  EXPECT_EQ(w().framebuffer_rgb(emu::kColorPlain, true, false, false)[2 * 224 + 10], 0x0000FFu);
  EXPECT_EQ(w().underlay_picture[1][2 * 224 + 10], 0x00F) << "second underlay follows";

  w().set_second(false);
  EXPECT_EQ(w().second_ram, nullptr);
  EXPECT_EQ(w().framebuffer_rgb(emu::kColorPlain, true, false, false)[2 * 224 + 10], 0x110033u);
}

TEST_F(SecondPicture, ResetKeepsTheBufferAndTheHostsBytes) {
  w().set_second(true);
  w().shadow_write8(0x0500, 0xAA);
  w().write8(0x0501, 0xBB);
  w().hold_second_picture(true);
  w().scene_picture_mapped = 1;
  w().reset();
  ASSERT_NE(w().second_ram, nullptr);
  EXPECT_EQ(w().second_ram[Wsc::kSecondShadow + 0x0500], 0xAA);
  EXPECT_EQ(w().second_ram[Wsc::kSecondShadow + 0x0501], 0x00) << "follows the cleared RAM";
  EXPECT_EQ(w().second_ram[Wsc::kSecondShadow + 0xFE00], 0xFF) << "white palettes after boot";
  EXPECT_EQ(w().held_second, nullptr);
  EXPECT_EQ(w().scene_picture_mapped, 0);
}

TEST_F(SecondPicture, SwapsFollowTheGamesFades) {
  const Colours from = {0x000, 0x8A2, 0x123, 0x456, 0x789, 0xABC, 0xDEF, 0xF00,
                        0x0F0, 0x00F, 0x333, 0x444, 0x555, 0x666, 0x777, 0x888};
  Colours minus3;  // every channel 3 lower, clamped at 0
  for (std::size_t i = 0; i < 16; ++i) {
    std::uint16_t c = 0;
    for (int shift = 0; shift <= 8; shift += 4) {
      const int v = std::max(((from[i] >> shift) & 15) - 3, 0);
      c = static_cast<std::uint16_t>(c | v << shift);
    }
    minus3[i] = c;
  }
  Colours low = {0x000, 0x82A, 0x123, 0x231, 0x444, 0x012, 0x100, 0x002,
                 0x020, 0x040, 0x333, 0x004, 0x010, 0x001, 0x000, 0x222};
  Colours capped = low;
  capped[1] = 0x424;  // red 8 -> 4, green 2, blue 10 -> 4; every other channel at most 4
  Colours unexplained = from;
  unexplained[1] = 0x9A2;
  unexplained[2] = 0x023;

  struct Case {
    const char* what;
    Colours swap_from;
    Colours now;
    int swap;
    Fade fade;
  };
  const Case cases[] = {
      {"matched as it is", from, from, 0, {0, 0}},
      {"faded by -3, some channels clamped at 0", from, minus3, 0, {0, -3}},
      {"colour 1 capped at 4", low, capped, 0, {1, 4}},
      {"no single fade explains it", from, unexplained, -1, {0, 0}},
  };
  for (const Case& c : cases) {
    SecondPicture::SetUp();
    w().palette_swaps = {Wsc::PaletteSwap{c.swap_from, {}, 0}};
    w().forget_second_swaps();
    set_palette(2, c.swap_from);
    assign(w().ram.data());
    ASSERT_EQ(w().swap_of_palette[2], 0) << c.what << ": the palette matches its swap first";
    set_palette(2, c.now);
    assign(w().ram.data());
    EXPECT_EQ(w().swap_of_palette[2], c.swap) << c.what;
    EXPECT_EQ(w().palette_fades[2].kind, c.fade.kind) << c.what;
    EXPECT_EQ(w().palette_fades[2].level, c.fade.level) << c.what;
    EXPECT_EQ(w().swap_of_palette[3], -1) << c.what << ": palette 3 has no swap";
  }
}

// One fade for several palettes at once: each palette bounds it, so a palette the fade has made
// black (which alone tells only that the fade is at least as deep as its brightest channel) takes
// the depth another palette still shows, and palettes that fade apart have no fade in common.
TEST(PaletteFades, OneFadeExplainsSeveralPalettesOrNone) {
  Colours bright;  // up to 15 in a channel
  Colours dim;     // at most 5 in every channel
  for (std::size_t i = 0; i < 16; ++i) {
    bright[i] = static_cast<std::uint16_t>(0x0A5 + 0x110 * (i % 6));
    dim[i] = static_cast<std::uint16_t>(0x123 + 0x111 * (i % 3));
  }
  const auto shifted = [](const Colours& c, Fade fade) {
    Colours out;
    for (std::size_t i = 0; i < 16; ++i) out[i] = Wsc::faded(c[i], fade);
    return out;
  };
  const Colours black{};
  struct Case {
    const char* what;
    std::vector<Colours> now;
    std::vector<Colours> from;
    bool found;
    Fade fade;
  };
  const Case cases[] = {
      {"both darkened by 7, the dim one to black",
       {shifted(bright, {0, -7}), black},
       {bright, dim},
       true,
       {0, -7}},
      {"the dim one black alone: the least depth that makes it so", {black}, {dim}, true, {0, -5}},
      {"both raised to at least 9",
       {shifted(bright, {2, 9}), shifted(dim, {2, 9})},
       {bright, dim},
       true,
       {2, 9}},
      {"one darkened by 2, the other by 3",
       {shifted(bright, {0, -2}), shifted(dim, {0, -3})},
       {bright, dim},
       false,
       {}},
      {"no palettes", {}, {}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    const std::optional<Fade> fade = Wsc::fade_between(c.now, c.from);
    ASSERT_EQ(fade.has_value(), c.found) << c.what;
    if (!fade) continue;
    EXPECT_EQ(fade->kind, c.fade.kind) << c.what;
    EXPECT_EQ(fade->level, c.fade.level) << c.what;
  }
}

TEST_F(SecondPicture, AlternateCopyMatchesAFadedPalette) {
  Colours from;
  Colours now;
  for (std::size_t i = 0; i < 16; ++i) {
    from[i] = static_cast<std::uint16_t>(0x444 + i % 8);
    now[i] = static_cast<std::uint16_t>(from[i] + 0x222);  // the game's fade: +2 everywhere
  }
  w().palette_swaps = {Wsc::PaletteSwap{from, {}, 0}};
  w().alt_palette_address = 0xC600;
  set_palette(5, from, 0xC600);
  set_palette(5, now);
  assign(w().ram.data());
  EXPECT_EQ(w().swap_of_palette[5], 0);
  EXPECT_EQ(w().palette_fades[5].kind, 0);
  EXPECT_EQ(w().palette_fades[5].level, 2);
}

TEST_F(SecondPicture, SwapInputsAreCheckedNotRecomputed) {
  const std::uint8_t* image = w().ram.data();
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "nothing cached yet";
  EXPECT_FALSE(w().palette_inputs_changed(image)) << "empty list, unchanged palettes";
  w().ram[0xFE00 + 511] ^= 1;
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "a palette byte";
  EXPECT_FALSE(w().palette_inputs_changed(image));
  w().palette_swaps.push_back({});
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "the number of swaps";
  w().palette_swaps[0].from[15] = 1;
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "a swap's from colours";
  w().alt_palette_address = 0xC600;
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "the alternate address";
  EXPECT_FALSE(w().palette_inputs_changed(image));
  w().ram[0xC600 + 300] ^= 1;
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "a byte of the alternate copy";
  w().forget_second_swaps();
  EXPECT_TRUE(w().palette_inputs_changed(image)) << "forgotten";
}

// The assignment is checked on every line of the second picture, drawn live or on demand: after
// each line it is the one a fresh computation makes from the same inputs, whichever of them
// changed mid-frame (a palette, a swap's colours, the alternate copy past the 64 KiB wrap).
TEST_F(SecondPicture, EachLinesAssignmentIsThatOfAFreshComputation) {
  Colours base;
  for (std::size_t i = 0; i < 16; ++i)
    base[i] = static_cast<std::uint16_t>(0x321 + 0x010 * (i % 4));
  Colours brighter;  // `base` a step up: the game's fade of it
  for (std::size_t i = 0; i < 16; ++i) brighter[i] = static_cast<std::uint16_t>(base[i] + 0x111);
  Colours other = base;
  other[7] = 0x0F0;
  const auto write_palette = [&](std::uint16_t at, const Colours& c) {
    for (std::size_t i = 0; i < 16; ++i) {
      w().write8(static_cast<std::uint16_t>(at + 2 * i), static_cast<std::uint8_t>(c[i]));
      w().write8(static_cast<std::uint16_t>(at + 2 * i + 1), static_cast<std::uint8_t>(c[i] >> 8));
    }
  };
  // The alternate copy of palette p lies at 0xFF00 + 32p: palettes 8-15 past the wrap, at 0.
  constexpr std::uint16_t kAlternate = 0xFF00;
  struct Change {
    int line;
    const char* what;
    std::function<void()> change;
    int palette;  // then shows swap `swap` at fade level `level`
    int swap;
    int level;
  };
  const std::vector<Change> changes = {
      {20, "a palette becomes a swap's colours", [&] { write_palette(0xFE00 + 32 * 5, other); }, 5,
       0, 0},
      {40, "the alternate copy past the wrap holds a faded palette's colours",
       [&] { write_palette(static_cast<std::uint16_t>(kAlternate + 32 * 12), base); }, 12, 1, 1},
      {60, "a swap's colours become the faded palette's",
       [&] { w().palette_swaps[1].from = brighter; }, 12, 1, 0},
      {80, "another palette", [&] { write_palette(0xFE00 + 32 * 11, other); }, 11, 0, 0},
      {100, "the faded palette takes another swap's colours",
       [&] { write_palette(0xFE00 + 32 * 12, other); }, 12, 0, 0},
  };
  for (const bool live : {true, false}) {
    const char* how = live ? "live" : "on demand";
    for (const int p : {5, 11}) write_palette(static_cast<std::uint16_t>(0xFE00 + 32 * p), {});
    write_palette(static_cast<std::uint16_t>(kAlternate + 32 * 12), {});
    write_palette(0xFE00 + 32 * 12, brighter);
    w().set_second(false);
    w().set_second(true);
    w().second_live = live ? 1 : 0;
    w().palette_swaps = {Wsc::PaletteSwap{other, {}, 0}, Wsc::PaletteSwap{base, {}, 0}};
    w().alt_palette_address = kAlternate;
    w().forget_second_swaps();
    const std::uint8_t* shadow = &w().second_ram[Wsc::kSecondShadow];
    std::size_t next = 0;
    for (int line = 0; line < emu::kScreenHeight; ++line) {
      const Change* change = nullptr;
      if (next < changes.size() && changes[next].line == line) change = &changes[next++];
      if (change != nullptr) change->change();
      rig_.render(line);
      if (change != nullptr) {
        const auto p = static_cast<std::size_t>(change->palette);
        EXPECT_EQ(w().swap_of_palette[p], change->swap) << how << ": " << change->what;
        EXPECT_EQ(w().palette_fades[p].level, change->level) << how << ": " << change->what;
      }
      const auto swaps = w().swap_of_palette;
      const auto fades = w().palette_fades;
      w().update_second_swaps(shadow);
      for (std::size_t p = 0; p < 16; ++p) {
        ASSERT_EQ(swaps[p], w().swap_of_palette[p])
            << how << ", line " << line << ", palette " << p;
        ASSERT_EQ(fades[p].kind, w().palette_fades[p].kind)
            << how << ", line " << line << ", palette " << p;
        ASSERT_EQ(fades[p].level, w().palette_fades[p].level)
            << how << ", line " << line << ", palette " << p;
      }
    }
  }
}

TEST_F(SecondPicture, SwappedPaletteShowsItsColoursFaded) {
  Colours to;
  to.fill(0x0A0);
  to[4] = 0x0C0;
  w().set_second(true);
  w().palette_swaps = {Wsc::PaletteSwap{palette(1), to, 0}};
  // Faded by +2 in the game's RAM and so in the shadow (the host owns none of it).
  Colours brighter = palette(1);
  for (auto& c : brighter) c = static_cast<std::uint16_t>(Wsc::faded(c, Fade{0, 2}));
  rig_.render_all();
  EXPECT_EQ(second_pixel(0, 3), 0x0C0) << "row 3 shows swapped colour 4";
  for (int i = 0; i < 16; ++i) {
    w().write8(static_cast<std::uint32_t>(0xFE00 + 32 + 2 * i),
               static_cast<std::uint8_t>(brighter[static_cast<std::size_t>(i)]));
    w().write8(static_cast<std::uint32_t>(0xFE00 + 32 + 2 * i + 1),
               static_cast<std::uint8_t>(brighter[static_cast<std::size_t>(i)] >> 8));
  }
  rig_.render_all();
  EXPECT_EQ(second_pixel(0, 3), 0x2E2) << "swapped colour 4 faded by +2";
  EXPECT_EQ(rig_.pixel(0, 3), 0x326) << "the game's own picture shows its own fade";
}

// The second pass resolves its colours a palette at a time; every colour must match the one-colour
// lookup: swapped screen palettes (faded), sprite palettes that keep or take their swap, grey high
// palettes and sprites, and the top bits of the palette words dropped.
TEST_F(SecondPicture, PassColoursMatchTheColourLookup) {
  for (int p = 0; p < 16; ++p) {
    for (int i = 0; i < 16; ++i) {
      rig_.colour(p, i, static_cast<std::uint16_t>(0xF000 | (p * 0x0F1 + i * 0x013)));
    }
  }
  // Tile 2 shows values 1-15 across its rows; a sprite of each sprite palette (8-15) on lines 0-7.
  const TilePixels sprite_rows = rig_.gradient_tile(2, 15, 1);
  for (int s = 0; s < 8; ++s) rig_.sprite(s, 2, s << 1, 0, 8 * s);
  rig_.port(0x00) = 0x04;  // sprites over the backdrop
  swap_three_palettes();
  w().set_second(true);
  rig_.render_all();
  // The game darkens palette 13 by 3: its swap follows.
  Colours darker = palette(13);
  for (auto& c : darker) c = Wsc::faded(c, Fade{0, -3});
  for (int i = 0; i < 32; ++i) {
    w().write8(static_cast<std::uint32_t>(0xFE00 + 32 * 13 + i),
               static_cast<std::uint8_t>(darker[static_cast<std::size_t>(i / 2)] >> (8 * (i % 2))));
  }
  for (const int grey : {0, 1}) {
    w().grey_high_palettes = static_cast<std::uint8_t>(grey);
    rig_.port(0x01) = 0;
    for (int line = 0; line < 8; ++line) rig_.render(line);
    ASSERT_EQ(w().swap_of_palette[13], 2);
    ASSERT_EQ(w().palette_fades[13].level, -3) << "palette 13 darkened by 3";
    ASSERT_EQ(w().swap_of_palette[10], 1);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 64; ++x) {
        const int palette_number = 8 + x / 8;
        const int value = sprite_rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x % 8)];
        EXPECT_EQ(second_pixel(x, y),
                  w().presentation_palette_color(palette_number, value, true, true))
            << "grey " << grey << ", sprite pixel (" << x << ", " << y << "): palette "
            << palette_number << " colour " << value;
      }
    }
    for (int backdrop = 0; backdrop < 256; ++backdrop) {
      rig_.port(0x01) = static_cast<std::uint8_t>(backdrop);
      rig_.render(100);
      EXPECT_EQ(second_pixel(100, 100),
                w().presentation_palette_color(backdrop >> 4, backdrop & 15, true, false))
          << "grey " << grey << ", backdrop palette " << (backdrop >> 4) << " colour "
          << (backdrop & 15);
    }
  }
}

// Second passes keep their resolved colours from line to line: whatever they are resolved from,
// changed between two lines, shows on the next line. Screen 1 shows palettes 0-15 side by side
// in columns 0-127, sprites of palettes 8-15 cover columns 128-191, every pixel shows one of
// values 1-15.
TEST_F(SecondPicture, PassColoursFollowEveryChangeBetweenLines) {
  for (int p = 0; p < 16; ++p) {
    for (int i = 0; i < 16; ++i) {
      rig_.colour(p, i, static_cast<std::uint16_t>(0x3000 | (p * 0x0B7 + i * 0x025)));
    }
  }
  const TilePixels rows = rig_.gradient_tile(2, 15, 1);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) rig_.map(1, c, r, DisplayRig::entry(2, c % 16));
  }
  for (int s = 0; s < 8; ++s) {
    for (int band = 0; band < 2; ++band) {
      rig_.sprite(2 * s + band, 2, s << 1, 8 * band, 128 + 8 * s);
    }
  }
  rig_.port(0x00) = 0x05;
  swap_three_palettes();
  w().set_second(true);

  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"a host colour of a screen palette", [&] { w().shadow_write8(0xFE00 + 32 * 5 + 14, 0x3C); }},
      {"a host colour of a sprite palette",
       [&] { w().shadow_write8(0xFE00 + 32 * 12 + 21, 0x05); }},
      {"a swap's colours", [&] { w().palette_swaps[2].to[12] = 0x0F0; }},
      {"a swap no longer for sprites", [&] { w().palette_swaps[2].sprites = 0; }},
      {"a swap for sprites", [&] { w().palette_swaps[1].sprites = 1; }},
      {"a palette's fade",
       [&] {
         w().palette_fades[10] = Fade{0, -2};
       }},
      {"a palette's swap", [&] { w().swap_of_palette[10] = 0; }},
      {"grey high palettes", [&] { w().grey_high_palettes = 1; }},
      {"the game darkens a swapped palette",
       [&] {
         Colours darker = palette(13);
         for (auto& c : darker) c = Wsc::faded(c, Fade{0, -3});
         for (int i = 0; i < 32; ++i) {
           w().write8(
               static_cast<std::uint32_t>(0xFE00 + 32 * 13 + i),
               static_cast<std::uint8_t>(darker[static_cast<std::size_t>(i / 2)] >> (8 * (i % 2))));
         }
       }},
      {"colour again", [&] { w().grey_high_palettes = 0; }},
      {"a shorter swap list", [&] { w().palette_swaps.pop_back(); }},
      {"no swaps", [&] { w().palette_swaps.clear(); }},
  };
  int line = 0;
  for (const Change& c : changes) {
    c.change();
    rig_.render(line);
    for (int x = 0; x < 192; ++x) {
      const bool sprite = x >= 128;
      const int palette_number = sprite ? 8 + (x - 128) / 8 : x / 8;
      const int value = rows[static_cast<std::size_t>(line % 8)][static_cast<std::size_t>(x % 8)];
      ASSERT_EQ(second_pixel(x, line),
                w().presentation_palette_color(palette_number, value, true, sprite))
          << c.what << ": line " << line << ", x " << x << ", palette " << palette_number
          << " colour " << value;
    }
    ++line;
  }
}

// Over the host's picture standing in for screen 1, screen 2 leaves out its tiles of the palettes
// the host names: the stand-in shows there, and screen 2's other tiles as in the game's own
// picture, inside or outside the screen-2 window.
TEST_F(SecondPicture, ScreenTwoLeavesOutChosenPalettesOverTheStandIn) {
  constexpr std::uint16_t kStandIn = 0x0AB;
  rig_.ramp(2, 0x200);
  rig_.ramp(3, 0x300);
  rig_.solid_tile(5, 6);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) rig_.map(2, c, r, DisplayRig::entry(5, 2 + (c / 2) % 2));
  }
  rig_.port(0x12) = 5;  // screen-2 tile columns start at x 3, 11, ...: palettes 2, 3, 3, 2, 2, ...
  rig_.port(0x08) = 40;
  rig_.port(0x09) = 0;
  rig_.port(0x0A) = 100;
  rig_.port(0x0B) = 143;
  w().palette_swaps = {Wsc::PaletteSwap{palette(1), palette(1), 0}};
  w().screen1_swap = 0;
  w().screen1_picture.assign(emu::kScreenPixels, kStandIn);
  w().screen2_hidden_palettes = 1u << 3;
  w().set_second(true);
  for (const std::uint8_t control : {0x03, 0x23, 0x33}) {
    rig_.port(0x00) = control;
    rig_.render(20);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      // The game's picture shows screen 2 (palettes 2 and 3) or screen 1 (palette 1).
      const std::uint16_t game = rig_.pixel(x, 20);
      ASSERT_EQ(hex3(second_pixel(x, 20)), hex3(game >> 8 == 2 ? game : kStandIn))
          << "port 0x00 " << int{control} << ", x " << x << ", the game's " << hex3(game);
    }
  }
}

// The bottom half the second picture adds under a sprite group stays on floor: colour 1 of the
// floor palette. Screen 1 here is floor on rows 0, 8, 16, ... only.
TEST_F(SecondPicture, AddedSpriteHalfStaysOnTheFloor) {
  rig_.solid_tile(6, 3);  // the added half: tiles 6 and 7 under the group's tiles 4 and 5
  rig_.solid_tile(7, 3);
  rig_.colour(8, 3, 0xF0F);
  rig_.sprite(0, 4, 0x00, 16, 40);
  rig_.sprite(1, 5, 0x00, 16, 48);
  w().sprite_groups[1] = emu::SpriteGroup{0, 0x0004, 1};
  w().floor_palette = 1;
  rig_.port(0x00) = 0x05;  // screen 1 and sprites
  rig_.port(0x10) = 3;     // tile columns split across pixels
  w().set_second(true);
  rig_.render_all();
  for (int x = 40; x < 56; ++x) {
    EXPECT_EQ(second_pixel(x, 24), 0xF0F) << "added half on the floor at (" << x << ", 24)";
    EXPECT_EQ(second_pixel(x, 25), rig_.pixel(x, 25)) << "off the floor at (" << x << ", 25)";
  }
  EXPECT_EQ(rig_.pixel(44, 24), 0x101) << "the game's picture has no added half";
  // Host cell pixels anywhere send screen 1 through the cell-by-cell drawing: same floor.
  const std::vector<std::uint16_t> plain(w().second_picture(),
                                         w().second_picture() + emu::kScreenPixels);
  w().cell_pixels[0xFFFE] = emu::CellPixels{};
  rig_.render_all();
  for (int i = 0; i < emu::kScreenPixels; ++i) {
    ASSERT_EQ(w().second_picture()[i], plain[static_cast<std::size_t>(i)])
        << "pixel (" << i % emu::kScreenWidth << ", " << i / emu::kScreenWidth << ")";
  }
}

TEST_F(SecondPicture, HeldPictureUnderTheShutter) {
  w().frame_counter = 5;
  w().set_second(true);
  rig_.render_all();
  std::vector<std::uint16_t> held(w().second_picture(), w().second_picture() + emu::kScreenPixels);
  w().hold_second_picture(true);
  ASSERT_NE(w().held_second, nullptr);

  // The game moves on (colour 1 of palette 1, line 0's colour); the held picture does not.
  w().write8(0xFE00 + 32 + 2, 0x01);
  w().write8(0xFE00 + 32 + 3, 0x02);
  w().shutter_offsets = {10};
  w().hold_frame = w().frame_counter;
  w().shutter_row = 80;
  rig_.render_all();
  for (int line = 0; line < emu::kScreenHeight; ++line) {
    const int row = line < 70 ? line : line + 10;
    const std::uint16_t want =
        row < 144 ? held[static_cast<std::size_t>(row * emu::kScreenWidth + 33)] : 0xFFF;
    ASSERT_EQ(second_pixel(33, line), want) << "line " << line << " shows row " << row;
  }
  EXPECT_EQ(rig_.pixel(33, 0), 0x201) << "the main picture is live";

  // The host's own picture slides the same way one frame later.
  w().hold_frame = w().frame_counter - 1;
  std::vector<std::uint32_t> host(emu::kScreenPixels);
  for (int i = 0; i < emu::kScreenPixels; ++i) host[static_cast<std::size_t>(i)] = i / 224;
  w().move_second_picture(host);
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    const std::uint32_t want = y < 70 ? y : (y + 10 < 144 ? y + 10 : 0x00FFFFFFu);
    ASSERT_EQ(host[static_cast<std::size_t>(y * 224 + 5)], want) << "host row " << y;
  }
  std::vector<std::uint32_t> odd(100, 7);
  w().move_second_picture(odd);
  EXPECT_EQ(odd, std::vector<std::uint32_t>(100, 7)) << "only whole pictures move";

  w().hold_second_picture(false);
  rig_.render_all();
  EXPECT_EQ(second_pixel(33, 0), 0x201) << "released: live again";
}

TEST_F(SecondPicture, OnDemandPictureIsDrawnFromTheLastFinishedFrame) {
  w().set_second(true);
  w().second_live = 0;
  rig_.port(0x01) = 0x12;  // backdrop: palette 1, colour 2
  rig_.port(0x00) = 0x00;  // only the backdrop
  // Vertical blank of the finished frame: its state is saved.
  w().line = Wsc::kVblankLine;
  w().start_line();
  ASSERT_EQ(w().second_ram[Wsc::kSecondSavedValid], 1);

  // The game goes on into the next frame.
  rig_.port(0x01) = 0x15;
  w().write8(0x0800, 0x42);
  rig_.render_all();
  EXPECT_EQ(w().second_stale, 1);
  const std::array<std::uint8_t, 256> live_ports = w().ports;
  const std::vector<std::uint8_t> live_shadow(&w().second_ram[0], &w().second_ram[0x10000]);
  const std::vector<std::uint8_t> live_sprites(&w().second_ram[Wsc::kSecondSprites],
                                               &w().second_ram[Wsc::kSecondSprites + 512]);

  w().refresh_second();
  EXPECT_EQ(w().second_stale, 0);
  EXPECT_EQ(second_pixel(100, 100), 0x102) << "drawn with the saved backdrop port";
  EXPECT_EQ(rig_.pixel(100, 100), 0x105);
  EXPECT_EQ(w().ports, live_ports) << "live ports restored";
  EXPECT_TRUE(std::equal(live_shadow.begin(), live_shadow.end(), &w().second_ram[0]))
      << "live shadow RAM restored";
  EXPECT_TRUE(
      std::equal(live_sprites.begin(), live_sprites.end(), &w().second_ram[Wsc::kSecondSprites]))
      << "live second sprite snapshot restored";
}

// The host's screen-1 picture stands in for the replaced palette's line; screen 2's tiles of the
// palettes it hides are not drawn over it, the others are.
TEST_F(SecondPicture, ScreenOnePictureHidesTheNamedPalettesOfScreenTwo) {
  rig_.solid_tile(2, 5);
  rig_.ramp(3, 0x300);
  rig_.ramp(4, 0x400);
  rig_.map(2, 0, 0, DisplayRig::entry(2, 3));  // hidden over the picture
  rig_.map(2, 1, 0, DisplayRig::entry(2, 4));  // drawn over it
  rig_.port(0x00) = 0x03;
  w().set_second(true);
  w().palette_swaps = {Wsc::PaletteSwap{palette(1), palette(1), 0}};
  w().screen1_swap = 0;
  w().screen1_picture.assign(emu::kScreenPixels, 0x0AB);
  w().screen2_hidden_palettes = 1 << 3;
  rig_.render(0);
  ASSERT_EQ(w().swap_of_palette[1], 0);
  EXPECT_EQ(hex3(second_pixel(3, 0)), "0x0AB") << "screen 2's tile of a hidden palette";
  EXPECT_EQ(hex3(second_pixel(11, 0)), "0x405") << "screen 2's tile of another palette";
  EXPECT_EQ(hex3(second_pixel(20, 0)), "0x0AB") << "screen 2's see-through tile";
  EXPECT_EQ(hex3(rig_.pixel(3, 0)), "0x305") << "the main picture draws every tile";
}

TEST_F(SecondPicture, ScenePictureStandsInForLines) {
  w().capture_layers(true, true);
  w().set_second(true);
  w().scene_picture.assign(emu::kScreenPixels, 0);
  for (int i = 0; i < emu::kScreenPixels; ++i) {
    w().scene_picture[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x800 + i % 224);
  }
  w().scene_picture[5 * 224 + 40] = 0xFFF;
  w().host_sprites.push_back({16, 0, DisplayRig::entry(1, 1)});
  rig_.render_all();
  EXPECT_EQ(second_pixel(100, 50), 0x800 + 100) << "row 50 of the scene picture";
  EXPECT_EQ(second_pixel(16, 3), 0x104) << "host sprite stays on top";
  const emu::LayerPixel& p = w().layers[emu::kSlotSecond]->row(emu::kPlaneScreen1, 50)[100];
  EXPECT_EQ(p.colour, 0x800 + 100);
  EXPECT_EQ(p.flags, emu::LayerPixel::kPresent);

  // Mapped on screen 1 scrolled by 8: columns at or past 224 show white, 0xFFF shows nothing.
  w().scene_picture_mapped = 1;
  w().scene_screen1_row = 0;
  rig_.port(0x10) = 8;
  w().scene_clears_host_sprites = 1;
  rig_.render_all();
  EXPECT_EQ(second_pixel(0, 60), 0x800 + 8);
  EXPECT_EQ(second_pixel(215, 60), 0x800 + 223);
  EXPECT_EQ(second_pixel(216, 60), 0xFFF) << "column 224 lies outside the picture";
  EXPECT_EQ(second_pixel(32, 5), 0xFFF) << "a clear word leaves white";
  EXPECT_EQ(second_pixel(16, 3), 0x800 + 24) << "host sprites cleared";
}

// The battle sweep's composition: screen 1 shows the scene picture from row 252 on (four rows
// down) left of the column limit, screen 2 from row 4 on (four rows up) right of it, each through
// its own scroll, screen 2 over screen 1; rows the picture does not have stay white.
TEST_F(SecondPicture, ScenePictureComposedPerScreenWithAColumnLimit) {
  w().set_second(true);
  const auto scene_word = [](int row, int column) {
    return static_cast<std::uint16_t>((row * 7 + column) & 0x7FF);
  };
  w().scene_picture.assign(emu::kScreenPixels, 0);
  for (int i = 0; i < emu::kScreenPixels; ++i) {
    w().scene_picture[static_cast<std::size_t>(i)] = scene_word(i / 224, i % 224);
  }
  w().scene_picture_mapped = 1;
  w().scene_screen1_row = 252;
  w().scene_screen2_row = 4;
  w().scene_split_column = 112;
  rig_.port(0x00) = 0x03;  // screens 1 and 2
  rig_.port(0x12) = 16;    // screen 2 scrolled 16 to the right
  rig_.render_all();
  const struct {
    int x, line;
    std::uint16_t want;
  } cases[] = {
      {0, 0, scene_word(4, 0)},
      {111, 50, scene_word(46, 127)},
      {0, 140, 0xFFF},
      {100, 60, scene_word(56, 116)},
      {96, 60, scene_word(56, 112)},
      {95, 60, scene_word(64, 95)},
      {200, 2, 0xFFF},
      {207, 20, scene_word(16, 223)},
      {208, 20, 0xFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(second_pixel(c.x, c.line), c.want) << "column " << c.x << " line " << c.line;
  }
}

// A line of the second picture drawn from the same inputs as last time stands as drawn: frame
// after frame, whatever the host and the game change, the picture, the one without screen 2 and
// the capture equal those of every line drawn afresh; with the layers captured and without.
class SecondPictureLines : public ::testing::TestWithParam<bool> {};

TEST_P(SecondPictureLines, EqualLinesDrawnAfreshWhateverChanges) {
  const bool capture = GetParam();
  const auto scene = [capture](DisplayRig& r) {
    r.ramp(1, 0x100);
    r.ramp(2, 0x200);
    r.ramp(8, 0x880);
    r.solid_tile(1, 1);
    r.gradient_tile(2, 5, 1);
    r.solid_tile(4, 2);
    r.solid_tile(5, 2);
    r.solid_tile(6, 3);
    r.solid_tile(7, 3);
    r.fill_map(1, DisplayRig::entry(1, 1));
    r.map(1, 3, 2, DisplayRig::entry(2, 2));
    r.map(2, 4, 4, DisplayRig::entry(2, 2));
    r.sprite(0, 4, 0x00, 16, 40);
    r.sprite(1, 5, 0x00, 16, 48);
    r.port(0x00) = 0x07;
    if (capture) r.wsc().capture_layers(true, true);
    r.wsc().set_second(true);
  };
  const auto to = [] {
    Colours c;
    for (int i = 0; i < 16; ++i) c[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x9C3 - 0x101 * i);
    return c;
  };
  const std::vector<RigChange> changes = {
      {"the first frame", [](DisplayRig&) {}},
      {"nothing changes", [](DisplayRig&) {}},
      {"the host's tile pixels", [](DisplayRig& r) { r.wsc().shadow_write8(0x4000 + 32 + 9, 0x33); }},
      {"the host's map cell", [](DisplayRig& r) { r.wsc().shadow_write8(kMap1 + 2 * 5, 2); }},
      {"the host's colour", [](DisplayRig& r) { r.wsc().shadow_write8(0xFE00 + 32 + 2, 0x0F); }},
      {"the game's map cell", [](DisplayRig& r) { r.wsc().write8(kMap1 + 2 * 9, 2); }},
      {"a swap", [&](DisplayRig& r) {
         std::array<std::uint16_t, 16> from;
         for (int i = 0; i < 16; ++i) from[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x200 + i);
         r.wsc().palette_swaps = {Wsc::PaletteSwap{from, to(), 1}};
         r.wsc().swap_of_palette[2] = 0; }},
      {"the swap's colours", [](DisplayRig& r) { r.wsc().palette_swaps[0].to[3] = 0x0F0; }},
      {"the palette's fade", [](DisplayRig& r) { r.wsc().palette_fades[2] = Fade{0, -2}; }},
      {"the host's screen-1 picture stands in for the palette", [](DisplayRig& r) {
         r.wsc().screen1_picture.assign(emu::kScreenPixels, 0x0AB);
         r.wsc().screen1_swap = 0; }},
      {"one word of the screen-1 picture", [](DisplayRig& r) {
         r.wsc().screen1_picture[40 * 224 + 9] = 0x0CD; }},
      {"screen 2 hidden over it", [](DisplayRig& r) { r.wsc().screen2_hidden_palettes = 1 << 2; }},
      {"the replaced palette's fade", [](DisplayRig& r) { r.wsc().palette_fades[2] = Fade{0, 3}; }},
      {"no screen-1 picture", [](DisplayRig& r) { r.wsc().screen1_swap = -1; }},
      {"grey high palettes", [](DisplayRig& r) { r.wsc().grey_high_palettes = 1; }},
      {"a group grows a bottom pair", [](DisplayRig& r) {
         r.wsc().sprite_groups[1] = emu::SpriteGroup{0, 0x0004, 1}; }},
      {"the floor", [](DisplayRig& r) { r.wsc().floor_palette = 1; }},
      {"the group moves", [](DisplayRig& r) {
         // The second picture's own copy of the sprite table: y and x of the pair.
         std::uint8_t* sprites = &r.wsc().second_ram[Wsc::kSecondSprites];
         sprites[2] = sprites[6] = 20;
         sprites[3] = 41;
         sprites[7] = 49; }},
      {"a host sprite", [](DisplayRig& r) {
         r.wsc().host_sprites.push_back({100, 30, DisplayRig::entry(2, 8)}); }},
      {"cell pixels", [](DisplayRig& r) {
         emu::CellPixels cell;
         cell.entry = DisplayRig::entry(1, 1);
         cell.overlay.fill(3);
         r.wsc().cell_pixels[kMap1 + 2 * 7] = cell; }},
      {"a scene picture over the lines", [](DisplayRig& r) {
         r.wsc().scene_picture.assign(emu::kScreenPixels, 0x456); }},
      {"the same scene picture", [](DisplayRig&) {}},
      {"one word of the scene picture", [](DisplayRig& r) {
         r.wsc().scene_picture[30 * 224 + 17] = 0x123; }},
      {"the scene picture clears the host sprites", [](DisplayRig& r) {
         r.wsc().scene_clears_host_sprites = 1; }},
      {"the scene picture mapped on screen 1", [](DisplayRig& r) {
         r.wsc().scene_picture_mapped = 1;
         r.wsc().scene_screen1_row = 4; }},
      {"its row on screen 1 moves", [](DisplayRig& r) { r.wsc().scene_screen1_row = 6; }},
      {"and screen 2 shows it, split", [](DisplayRig& r) {
         r.wsc().scene_screen2_row = 2;
         r.wsc().scene_split_column = 100; }},
      {"the split moves", [](DisplayRig& r) { r.wsc().scene_split_column = 60; }},
      {"a word of a row both screens show", [](DisplayRig& r) {
         r.wsc().scene_picture[50 * 224 + 120] = 0x321; }},
      {"no scene picture", [](DisplayRig& r) {
         r.wsc().scene_picture.clear();
         r.wsc().scene_picture_mapped = 0;
         r.wsc().scene_clears_host_sprites = 0; }},
      {"the picture held, slid by the shutter", [](DisplayRig& r) {
         r.wsc().hold_second_picture(true);
         r.wsc().shutter_offsets = {10};
         r.wsc().hold_frame = r.wsc().frame_counter;
         r.wsc().shutter_row = 80; }},
      {"the picture let go", [](DisplayRig& r) { r.wsc().hold_second_picture(false); }},
      {"a scene picture while the shutter's offsets run on", [](DisplayRig& r) {
         r.wsc().scene_picture.assign(emu::kScreenPixels, 0x654);
         r.wsc().shutter_offsets = {0, 20, 40};
         r.wsc().hold_frame = r.wsc().frame_counter; }},
      {"the next frame's offset", [](DisplayRig& r) { ++r.wsc().frame_counter; }},
      {"past the offsets", [](DisplayRig& r) { r.wsc().frame_counter += 5; }},
      {"no scene picture again", [](DisplayRig& r) {
         r.wsc().scene_picture.clear();
         r.wsc().shutter_offsets.clear(); }},
      {"an underlay", [](DisplayRig& r) {
         r.wsc().underlay_tile_palettes = 1 << 2;
         r.wsc().underlay_tile_threshold = 2; }},
      {"no underlay", [](DisplayRig& r) { r.wsc().underlay_tile_palettes = 0; }},
      {"the same underlay again", [](DisplayRig& r) { r.wsc().underlay_tile_palettes = 1 << 2; }},
      {"no underlay once more", [](DisplayRig& r) { r.wsc().underlay_tile_palettes = 0; }},
      {"drawn on demand", [](DisplayRig& r) { r.wsc().set_second_live(false); }},
      {"on demand, the game's map cell", [](DisplayRig& r) { r.wsc().write8(kMap1 + 2 * 11, 2); }},
      {"on demand, nothing changes", [](DisplayRig&) {}},
      {"drawn live again", [](DisplayRig& r) { r.wsc().set_second_live(true); }},
  };
  DisplayRig kept{kColour4Packed};
  DisplayRig fresh{kColour4Packed};
  scene(kept);
  scene(fresh);
  for (const RigChange& c : changes) {
    c.change(kept);
    c.change(fresh);
    fresh.wsc().forget_drawn_lines();
    kept.render_all();
    fresh.render_all();
    kept.wsc().refresh_second();  // drawn on demand: nothing until asked for
    fresh.wsc().refresh_second();
    const Wsc& a = kept.wsc();
    const Wsc& b = fresh.wsc();
    ASSERT_TRUE(std::equal(a.second_picture(), a.second_picture() + emu::kScreenPixels,
                           b.second_picture()))
        << c.what;
    ASSERT_EQ(a.no_screen2[1], b.no_screen2[1]) << c.what;
    ASSERT_EQ(a.underlay_picture[1], b.underlay_picture[1]) << c.what;
    if (!capture) continue;
    for (int slot : {emu::kSlotSecond, emu::kSlotSecondUnderlay}) {
      const emu::FrameLayers& x = *a.layers[static_cast<std::size_t>(slot)];
      const emu::FrameLayers& y = *b.layers[static_cast<std::size_t>(slot)];
      ASSERT_TRUE(x.planes == y.planes) << c.what << ": slot " << slot;
      ASSERT_EQ(x.drawn_planes, y.drawn_planes) << c.what << ": slot " << slot;
      ASSERT_EQ(x.line_ports, y.line_ports) << c.what << ": slot " << slot;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Capture, SecondPictureLines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Captured" : "NotCaptured";
                         });

TEST_F(SecondPicture, PresentationCopyTakesBatteryRamWithItsSize) {
  Wsc game(CartridgeImage().bytes(), 8192);
  game.sram[8191] = 0x5C;
  game.ram[0x1234] = 0x77;
  game.ports[0x10] = 0x21;
  game.sprite_snapshot[511] = 9;
  game.sprite_count = 17;
  game.sprite_groups[3].first = 12;
  game.frame_counter = 4242;
  Wsc copy(CartridgeImage().bytes(), 0);
  game.copy_presentation_to(copy);
  ASSERT_EQ(copy.sram.size(), 8192u);
  EXPECT_EQ(copy.sram[8191], 0x5C);
  EXPECT_EQ(copy.ram[0x1234], 0x77);
  EXPECT_EQ(copy.ports[0x10], 0x21);
  EXPECT_EQ(copy.sprite_snapshot[511], 9);
  EXPECT_EQ(copy.sprite_count, 17);
  EXPECT_EQ(copy.sprite_groups[3].first, 12);
  EXPECT_EQ(copy.frame_counter, 4242u);
  // And back into a machine with more battery RAM: it shrinks to the source's.
  Wsc bigger(CartridgeImage().bytes(), 32768);
  game.copy_presentation_to(bigger);
  EXPECT_EQ(bigger.sram.size(), 8192u);
}

}  // namespace
}  // namespace tamrok::test
