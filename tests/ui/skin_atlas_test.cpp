/*
 * Checks the menu skin from the raw game data up to the quads it draws. The SkinAtlas tests build
 * a synthetic ROM whose pixels follow a simple formula and compare the atlas, its fourfold
 * enlargement and the silhouette copy with colours worked out from that formula. The SkinRenderer
 * tests build a Skin on a software renderer and mostly inspect the vertices it adds to a private
 * ImGui draw list. The skin has to be built before it draws and released while its renderer still
 * exists.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <vector>

#include "core/png.h"
#include "game/text/host_font.h"
#include "ui/button_icons.h"
#include "ui/skin.h"

namespace tamrok::ui {
namespace {

// A ROM image just long enough for the menu art: palette word i has blue i, green 15 - i and
// red 3i mod 16; tile t's pixel (x, y) has colour index (t + x + 2y) mod 16.
std::vector<std::uint8_t> synthetic_rom(std::size_t size = kSkinRomBytes) {
  // Filled at full length and resized only at the end, so the writes below stay in bounds when a
  // test asks for a shorter image.
  std::vector<std::uint8_t> rom(kSkinRomBytes, 0);
  for (int i = 0; i < 16; ++i) {
    // Bits 8 to 11 hold red, 4 to 7 green and 0 to 3 blue, stored low byte first. Word 5 is red
    // 15, green 10, blue 5: 0xFFA5, stored as A5 FF.
    const unsigned word = 0xF000u | ((3 * i) % 16) << 8 | (15 - i) << 4 | i;  // top bits ignored
    rom[kSkinPaletteOffset + 2 * i] = word & 0xFF;
    rom[kSkinPaletteOffset + 2 * i + 1] = word >> 8;
  }
  for (int t = 0; t < 256; ++t) {
    for (int y = 0; y < 8; ++y) {
      // Each byte holds two pixels, the left one in the high half, so a row takes 4 bytes and a
      // tile 32. Tile 1 at y 1, x 2 has indices 5 and 6, which puts 0x56 at offset 32 + 4 + 1 =
      // 37.
      for (int x = 0; x < 8; x += 2) {
        const int left = (t + x + 2 * y) % 16;
        const int right = (t + x + 1 + 2 * y) % 16;
        rom[kSkinTilesOffset + t * 32 + y * 4 + x / 2] =
            static_cast<std::uint8_t>(left << 4 | right);
      }
    }
  }
  rom.resize(size);
  return rom;
}

int rom_index(int t, int x, int y) {
  return (t + x + 2 * y) % 16;
}

// Red is the low byte and alpha the high one. Multiplying by 17 repeats a 4-bit value in both
// halves of a byte, so 15 becomes 255. Colour 5 gives 0xFF55AAFF.
std::uint32_t expected_colour(int i) {
  return 0xFF000000u | (i * 17u) << 16 | ((15 - i) * 17u) << 8 | ((3 * i) % 16) * 17u;
}

// Cells are 12 pixels wide and high in a 384-pixel atlas, so (1, 1) of cell (16, 17) is pixel
// (193, 205).
std::uint32_t skin_pixel(const SkinArt& art, int column, int row, int x, int y) {
  return art.pixels[(row * kSkinCellPixels + y) * kSkinPixels + column * kSkinCellPixels + x];
}

TEST(SkinAtlas, PaletteTilesFontAndWhiteBlock) {
  const SkinArt art = skin_art(synthetic_rom());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(art.colours[i], expected_colour(i)) << "colour " << i;

  for (const int t : {0x00, 0x37, 0xD5, 0xFF}) {
    std::uint64_t mask = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // The ring repeats the nearest edge pixel of the tile.
        const int index = rom_index(t, std::clamp(x - 1, 0, 7), std::clamp(y - 1, 0, 7));
        // Indices 9 to 11 are the window background, which the three variants treat differently: A
        // keeps it, B drops it and C makes it translucent.
        const bool window = index >= 9 && index <= 11;
        // Bits go row by row from the tile's top-left pixel and leave out the ring: x 3, y 2 is
        // bit 1 * 8 + 2 = 10.
        if (x >= 1 && x <= 8 && y >= 1 && y <= 8 && window) mask |= 1ull << ((y - 1) * 8 + x - 1);
        // Index 0 is transparent in the tiles, although art.colours[0] itself is opaque.
        const std::uint32_t c = index == 0 ? 0 : expected_colour(index);
        // B lies 16 columns to the right of A, and C 16 rows below it: tile 0x37 is at cells (7,
        // 3), (23, 3) and (7, 19).
        const std::uint32_t a = skin_pixel(art, t % 16, t / 16, x, y);
        const std::uint32_t b = skin_pixel(art, 16 + t % 16, t / 16, x, y);
        const std::uint32_t v = skin_pixel(art, t % 16, 16 + t / 16, x, y);
        EXPECT_EQ(a, c) << "tile " << t << " variant A at " << x << "," << y;
        EXPECT_EQ(b, window ? 0u : c) << "tile " << t << " variant B at " << x << "," << y;
        EXPECT_EQ(v, window ? (c & 0xFFFFFF) | 0xE6000000 : c)
            << "tile " << t << " variant C at " << x << "," << y;
      }
    }
    EXPECT_EQ(art.background[t], mask) << "background mask of tile " << t;
    for (const int edge : {10, 11}) {
      EXPECT_EQ(skin_pixel(art, t % 16, t / 16, edge, 3), 0u) << "outside the 10x10 block";
    }
  }

  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(skin_pixel(art, 16, 17, x, y), x < 10 && y < 10 ? 0xFFFFFFFFu : 0u)
          << "white block at " << x << "," << y;
    }
  }

  // Glyph j sits at (1, 1) of cell (16 + j mod 16, 20 + j div 16): ink in colour 2, a shadow in
  // colour 1 right of and below the ink.
  const auto face = game::m5x7_glyphs();
  // A glyph's index is its character code less 0x20, so 0x21 is the letter A, in cell (17, 22).
  for (const int j : {0x21, 0x4D, 113}) {
    const int column = 16 + j % 16;
    const int row = 20 + j / 16;
    // Bit 7 is the leftmost pixel, at column 1. The bounds make the edges blank, so the loops can
    // ask for c - 1 and r - 1 and for the last column and row, which hold only shadow.
    const auto ink = [&](int c, int r) {
      return r >= 0 && r < 9 && c >= 1 && c <= 8 && ((face[j].rows[r] >> (8 - c)) & 1);
    };
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) {
        const std::uint32_t want = ink(c, r)                          ? art.colours[2]
                                   : (ink(c - 1, r) || ink(c, r - 1)) ? art.colours[1]
                                                                      : 0u;
        EXPECT_EQ(skin_pixel(art, column, row, 1 + c, 1 + r), want)
            << "glyph " << j << " at " << c << "," << r;
      }
    }
  }
}

TEST(SkinAtlas, SilhouetteAndTheGameBoyHand) {
  const SkinArt art = skin_art(synthetic_rom());
  const std::vector<std::uint32_t> enlarged = enlarge_skin(art.pixels);
  ASSERT_EQ(enlarged.size(), 1536u * 1536u);
  // Each source pixel becomes a 4x4 block: texel (802, 55) comes from pixel (200, 13).
  EXPECT_EQ(enlarged[(4 * 13 + 3) * 1536 + 4 * 200 + 2], art.pixels[13 * 384 + 200]);

  std::vector<std::uint32_t> silhouette = enlarged;
  // False reports only the lacking hand; the silhouette itself is still made, as the loop below
  // checks.
  EXPECT_FALSE(make_silhouette(silhouette, art.colours[1], {})) << "no hand picture";
  for (std::size_t i = 0; i < enlarged.size(); i += 97) {
    // Only the right half, columns 16 to 31, changes: transparent texels and those in shadow
    // colour 1 end up empty, the rest white.
    const bool right = i % 1536 >= 768;
    std::uint32_t want = enlarged[i];
    if (right) want = (enlarged[i] != 0 && enlarged[i] != art.colours[1]) ? 0xFFFFFFFF : 0;
    ASSERT_EQ(silhouette[i], want) << "texel " << i % 1536 << "," << i / 1536;
  }

  IndexedImage hand{16, 16, std::vector<std::uint8_t>(256)};
  for (int i = 0; i < 256; ++i) hand.pixels[i] = static_cast<std::uint8_t>((i / 16 + i) % 4);
  const std::vector<std::uint32_t> palette = {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x000000};
  std::vector<std::uint32_t> with_hand = enlarged;
  ASSERT_TRUE(make_silhouette(with_hand, art.colours[1], encode_indexed_png(hand, palette)));
  // Index 0 becomes transparent whatever its palette colour; the others get full alpha.
  const std::uint32_t colours[4] = {0, 0xFFFFFFFF, 0xFFAAAAAA, 0xFF000000};
  // Tile 0xFE (bottom-right quarter) in cell (16 + 14, 15); its block pixel (3, 9) repeats
  // quarter pixel (2, 7), hand pixel (10, 15).
  const int texel_x = ((16 + 14) * 12 + 3) * 4 + 1;
  const int texel_y = (15 * 12 + 9) * 4 + 2;
  // Hand pixel (10, 15) has index (10 + 15) mod 4 = 1, so the texel is white.
  EXPECT_EQ(with_hand[texel_y * 1536 + texel_x], colours[hand.pixels[15 * 16 + 10]]);

  IndexedImage small{8, 8, std::vector<std::uint8_t>(64, 1)};
  std::vector<std::uint32_t> refused = enlarged;
  EXPECT_FALSE(make_silhouette(refused, art.colours[1], encode_indexed_png(small, palette)))
      << "a hand picture that is not 16x16";
  EXPECT_FALSE(make_silhouette(refused, art.colours[1], std::vector<std::uint8_t>{1, 2, 3}));
}

class SkinRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }
  // The order matters: the skin's textures belong to the renderer, and the renderer draws into the
  // surface. The null checks cover a SetUp() that stopped halfway, since TearDown() runs even
  // then.
  void TearDown() override {
    skin_.release();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_DestroySurface(surface_);
  }

  // The quads drawn into a fresh list, each as its top-left and bottom-right corners, the
  // top-left texel and the colour.
  struct Quad {
    float x0, y0, x1, y1;
    int u, v;
    std::uint32_t colour;         // of the top-left corner
    std::uint32_t bottom_colour;  // of the bottom-right corner
  };
  template <typename Draw>
  std::vector<Quad> quads(Draw&& draw) {
    // The shared data is declared first so that it outlives the list, which keeps a pointer to it.
    // The reset gives the list its first draw command, which drawing needs.
    ImDrawListSharedData shared;
    ImDrawList list(&shared);
    list._ResetForNewFrame();
    draw(&list);
    std::vector<Quad> out;
    // Relies on each quad adding four vertices in order around its edge from the top-left, so i +
    // 2 is the opposite corner.
    for (int i = 0; i + 3 < list.VtxBuffer.Size; i += 4) {
      const ImDrawVert& a = list.VtxBuffer[i];
      const ImDrawVert& c = list.VtxBuffer[i + 2];
      out.push_back({a.pos.x, a.pos.y, c.pos.x, c.pos.y, static_cast<int>(a.uv.x * 1536 + 0.5f),
                     static_cast<int>(a.uv.y * 1536 + 0.5f), a.col, c.col});
    }
    return out;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Skin skin_;
};

TEST_F(SkinRenderer, BuildsFromAnImageJustLongEnough) {
  EXPECT_FALSE(skin_.build(renderer_, synthetic_rom(kSkinRomBytes - 1), {}));
  EXPECT_FALSE(skin_.built());
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {})) << SDL_GetError();
  EXPECT_TRUE(skin_.built());
  EXPECT_NE(skin_.silhouette_atlas(), nullptr);
  EXPECT_FALSE(skin_.gb_hand());
  EXPECT_EQ(skin_.colour(5), expected_colour(5));
  float w = 0, h = 0;
  SDL_GetTextureSize(skin_.atlas(), &w, &h);
  EXPECT_EQ(w, 1536);
  EXPECT_EQ(h, 1536);
  SDL_Texture* first = skin_.atlas();
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  EXPECT_EQ(skin_.atlas(), first) << "a rebuild refills the textures it made";
  skin_.release();
  EXPECT_FALSE(skin_.built());
}

TEST_F(SkinRenderer, FramesTileOnlyWholeCells) {
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  // Cells are 48 texels in the enlarged atlas and a tile starts 4 texels in, past its ring. u 244
  // and v 628 give column 5 and row 13, so 13 * 32 + 5 = 421.
  const auto cell_of = [](const Quad& q) { return ((q.v - 4) / 48) * 32 + (q.u - 4) / 48; };
  struct Case {
    int w, h;
    std::vector<int> cells;  // atlas cell (row × 32 + column) of each tile, in drawing order
  };
  const int tl = 0xD5 / 16 * 32 + 0xD5 % 16;  // row 13, column 5
  // The white frame's tiles are numbered from 0xD5 to 0xDD. At 8x8 only the top-left one fits; a
  // width of 16 gives the two corners, 24 adds the middle between them, and 20x20 is cut to 2x2
  // tiles. Less than 8 either way draws nothing.
  const Case cases[] = {
      {8, 8, {tl}},
      {7, 20, {}},
      {16, 8, {tl, tl + 2}},
      {24, 8, {tl, tl + 1, tl + 2}},
      {20, 20, {tl, tl + 2, tl + 6 /*0xDB*/, tl + 8 /*0xDD*/}},
  };
  for (const Case& c : cases) {
    const std::vector<Quad> drawn =
        quads([&](ImDrawList* l) { skin_.frame(l, 10, 20, c.w, c.h, Skin::Frame::white, false); });
    std::vector<int> cells;
    for (const Quad& q : drawn) cells.push_back(cell_of(q));
    EXPECT_EQ(cells, c.cells) << c.w << "x" << c.h;
    float right = 10, bottom = 20;
    for (const Quad& q : drawn) {
      right = std::max(right, q.x1);
      bottom = std::max(bottom, q.y1);
    }
    // A width of 20 counts as 16, so the right edge is 26. The last factor is 0 for the 7x20 case,
    // where no quad moves right from its start of 10.
    EXPECT_EQ(right, 10 + c.w / 8 * 8 * (c.w > 7 && c.h > 7)) << "tiles cover whole cells only";
  }
  // Translucent frames take variant C, the Enhanced look variant B.
  const std::vector<Quad> translucent =
      quads([&](ImDrawList* l) { skin_.frame(l, 0, 0, 8, 8, Skin::Frame::orange, true); });
  ASSERT_EQ(translucent.size(), 1u);
  EXPECT_EQ(cell_of(translucent[0]), (16 + 0xDE / 16) * 32 + 0xDE % 16);
}

TEST_F(SkinRenderer, GameBoyLookIsFlat) {
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  skin_.gb_look = true;
  const std::vector<Quad> frame =
      quads([&](ImDrawList* l) { skin_.frame(l, 0, 0, 40, 30, Skin::Frame::orange, true); });
  // Four edge strips come first and the inside last, so index 4 is the fill.
  ASSERT_EQ(frame.size(), 5u);
  EXPECT_EQ(frame[0].y1 - frame[0].y0, 4) << "orange frames have 4-pixel edges";
  EXPECT_EQ(frame[0].colour, 0xFF000000u);
  EXPECT_EQ(frame[4].colour, 0xE6FFFFFFu) << "translucent inside";
  const std::vector<Quad> grey =
      quads([&](ImDrawList* l) { skin_.frame(l, 0, 0, 40, 30, Skin::Frame::grey, false); });
  EXPECT_EQ(grey[0].y1 - grey[0].y0, 2);
  EXPECT_EQ(grey[0].colour, 0xFF808080u);

  const std::vector<Quad> bar =
      quads([&](ImDrawList* l) { skin_.bar(l, 0, 0, 3, 0, false, 6, 5); });
  ASSERT_EQ(bar.size(), 3u) << "no shadows in the Game Boy look";
  for (const Quad& q : bar) EXPECT_EQ(q.colour, 0xFFC0C0C0u);
  EXPECT_TRUE(quads([&](ImDrawList* l) { skin_.hand(l, 0, 0, 1); }).empty())
      << "no hand without a usable hand picture";
  const std::vector<Quad> tile =
      quads([&](ImDrawList* l) { skin_.glyph_tile(l, 0, 0, 0xD5, 0xFFFFFFFF, 2); });
  ASSERT_EQ(tile.size(), 1u);
  EXPECT_EQ(tile[0].colour, 0xFF000000u) << "white tiles are black silhouettes";
  EXPECT_EQ(tile[0].u, 48 * (16 + 5) + 4);
  EXPECT_EQ(tile[0].x1, 16);

  ButtonIcon icon;
  icon.width = 2;
  icon.height = 1;
  icon.pixels = {ButtonIcon::kGrey, ButtonIcon::kInside};
  icon.grey = 0x123456;
  icon.fill = 0x654321;
  float advance = 0;
  const std::vector<Quad> drawn =
      quads([&](ImDrawList* l) { advance = skin_.icon(l, 0, 0, icon, 0xFFFFFFFF, 2, ""); });
  EXPECT_EQ(advance, 8);
  ASSERT_EQ(drawn.size(), 1u) << "inside pixels are never drawn in the Game Boy look";
  EXPECT_EQ(drawn[0].colour, 0xFF808080u) << "grey pixels are grey whatever the icon says";
}

TEST_F(SkinRenderer, IconsDrawShadowThenPixels) {
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  ButtonIcon icon;
  icon.width = 3;
  icon.height = 1;
  icon.dx = -1;
  icon.pixels = {ButtonIcon::kInk, ButtonIcon::kGrey, ButtonIcon::kInside};
  icon.fill = 0x112233;
  const std::vector<Quad> drawn =
      quads([&](ImDrawList* l) { skin_.icon(l, 10, 10, icon, 0xFF0000FF, 2, ""); });
  // One shadow, cast by the ink pixel alone, then the three pixels.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].x0, 10);  // the shadow of the ink pixel, (s, s) from it
  EXPECT_EQ(drawn[0].y0, 12);
  EXPECT_EQ(drawn[0].colour, skin_.colour(1));
  // dx counts icon pixels, so the ink starts at 10 - 1 * 2 = 8 and its shadow 2 further right.
  EXPECT_EQ(drawn[1].x0, 8);
  EXPECT_EQ(drawn[1].colour, 0xFF0000FFu);
  EXPECT_EQ(drawn[2].colour, 0xFF0000FFu) << "grey pixels take the ink without their own grey";
  EXPECT_EQ(drawn[3].colour, 0xFF332211u) << "fill 0x112233 as an ImGui colour";
  ButtonIcon empty;
  empty.width = 5;
  float advance = 0;
  EXPECT_TRUE(
      quads([&](ImDrawList* l) { advance = skin_.icon(l, 0, 0, empty, 0, 1.5f, ""); }).empty());
  // Nothing is drawn without pixels, yet the position still moves on by the width plus 2: 10.5 at
  // this scale.
  EXPECT_EQ(advance, 7 * 1.5f);
}

TEST_F(SkinRenderer, TextDrawsGlyphsAndTokenIcons) {
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  // Only token 8, the one for {A}, gets a picture; the empty icon for the others makes text() fall
  // back to the button's name.
  set_button_token_icons([](int token) { return token == 8 ? keycap_icon("X") : ButtonIcon{}; });
  const ButtonIcon cap = keycap_icon("X");
  int ink = 0;
  for (const std::uint8_t p : cap.pixels) ink += p == ButtonIcon::kInk;

  // "Pr{A}x{B}" at scale 2: P, r, the icon of A one pixel (× 2) up, x, and B's name as text.
  const std::vector<Quad> drawn =
      quads([&](ImDrawList* l) { skin_.text(l, 10, 20, "Pr{A}x{B}", 0xFFFFFFFF, 2); });
  ASSERT_EQ(drawn.size(), 4u + 2u * ink) << "four glyphs and the keycap's shadow and ink";
  // A glyph quad covers 10 pixels, shadow included, so 20 at scale 2. The letter P is index 48:
  // column 16, row 23, texel (772, 1108).
  const auto glyph_at = [](const Quad& q, float x, char c) {
    const int j = c - 0x20;
    return q.x0 == x && q.y0 == 20 && q.x1 == x + 20 && q.u == 48 * (16 + j % 16) + 4 &&
           q.v == 48 * (20 + j / 16) + 4;
  };
  EXPECT_TRUE(glyph_at(drawn[0], 10, 'P'));
  EXPECT_TRUE(glyph_at(drawn[1], 22, 'r'));  // P advances 6
  float top = 1e9f;
  // Everything between the first two and the last two glyphs belongs to the icon, which starts at
  // 10 + 12 + 10 = 32.
  for (std::size_t i = 2; i < drawn.size() - 2; ++i) {
    top = std::min(top, drawn[i].y0);
    EXPECT_GE(drawn[i].x0, 32) << "icon pixel " << i;
  }
  EXPECT_EQ(top, 18) << "icons sit one pixel above the text line";
  EXPECT_TRUE(glyph_at(drawn[drawn.size() - 2], 50, 'x')) << "the icon advances (7 + 2) x 2";
  EXPECT_TRUE(glyph_at(drawn[drawn.size() - 1], 62, 'B'));
  EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(Skin::text_width("Pr{A}x{B}", 2), 62 + 12 - 10);

  skin_.gb_look = true;
  const std::vector<Quad> gb =
      quads([&](ImDrawList* l) { skin_.text(l, 0, 0, "P", 0xFFFFFFFF, 1); });
  ASSERT_EQ(gb.size(), 1u);
  EXPECT_EQ(gb[0].colour, 0xFF000000u) << "white text is black in the Game Boy look";
  // The token icons are set outside the skin and would stay in place for the next test.
  set_button_token_icons({});
}

TEST_F(SkinRenderer, HandCursorFromTheGameOrTheGameBoyPicture) {
  IndexedImage picture{16, 16, std::vector<std::uint8_t>(256, 3)};
  const std::vector<std::uint8_t> png =
      encode_indexed_png(picture, {0xFF00FF, 0xFFFFFF, 0xAAAAAA, 0x000000});
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), png));
  EXPECT_TRUE(skin_.gb_hand());
  for (const bool gb : {false, true}) {
    skin_.gb_look = gb;
    ImDrawListSharedData shared;
    ImDrawList list(&shared);
    list._ResetForNewFrame();
    skin_.hand(&list, 4, 6, 2);
    ASSERT_EQ(list.VtxBuffer.Size, 16) << "four tiles";
    // The hand is two by two tiles, 8 pixels at scale 2 = 16 apart. Both looks use the same cells
    // and differ only in the texture.
    const int tiles[4] = {0xFB, 0xFC, 0xFD, 0xFE};
    for (int i = 0; i < 4; ++i) {
      const ImDrawVert& v = list.VtxBuffer[4 * i];
      EXPECT_EQ(v.pos.x, 4 + (i % 2) * 16);
      EXPECT_EQ(v.pos.y, 6 + (i / 2) * 16);
      EXPECT_EQ(static_cast<int>(v.uv.x * 1536 + 0.5f), 48 * (16 + tiles[i] % 16) + 4);
      EXPECT_EQ(v.col, 0xFFFFFFFFu) << "untinted";
    }
    SDL_Texture* want = gb ? skin_.silhouette_atlas() : skin_.atlas();
    ImTextureID used = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.ElemCount > 0) used = cmd.TexRef.GetTexID();
    }
    EXPECT_EQ(used, static_cast<ImTextureID>(reinterpret_cast<std::uintptr_t>(want)))
        << (gb ? "the Game Boy hand" : "the game's own hand");
  }
}

TEST_F(SkinRenderer, TextThroughTheRendererRestoresTheTexture) {
  ASSERT_TRUE(skin_.build(renderer_, synthetic_rom(), {}));
  skin_.text_sdl(renderer_, 0, 0, "{A}", 2, 0.5f, true);
  float alpha = 0;
  Uint8 r = 0, g = 0, b = 0;
  // Alpha and colour modulation stay on an SDL texture after the call, so leaving 0.5 behind would
  // fade whatever is drawn with it next.
  SDL_GetTextureAlphaModFloat(skin_.silhouette_atlas(), &alpha);
  SDL_GetTextureColorMod(skin_.silhouette_atlas(), &r, &g, &b);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(SkinRenderer, EnhancedGradientRunsFromTheBrightestWindowColour) {
  // Colours 9 and 11 are red 6; colour 10 (green 1, blue 11) has the same luma. Colour 9 then
  // counts as both the brightest and the darkest.
  std::vector<std::uint8_t> rom = synthetic_rom();
  const auto set_word = [&](int i, unsigned word) {
    rom[kSkinPaletteOffset + 2 * i] = word & 0xFF;
    rom[kSkinPaletteOffset + 2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
  };
  set_word(9, 0x600);
  set_word(10, 0x01B);
  set_word(11, 0x600);
  ASSERT_TRUE(skin_.build(renderer_, rom, {}));
  skin_.enhanced_look = true;
  const std::vector<Quad> drawn =
      quads([&](ImDrawList* l) { skin_.frame(l, 0, 0, 16, 16, Skin::Frame::white, false); });
  ASSERT_GT(drawn.size(), 4u) << "four tiles, then the gradient's runs";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn[i].u / 48, 16 + (0xD5 + (i / 2) * 6 + (i % 2) * 2) % 16)
        << "the Enhanced look draws variant B";
  }
  EXPECT_EQ(drawn[4].y0, 0);
  EXPECT_EQ(drawn[4].colour, 0xFF000066u) << "red 6 x 17 at the top";
  EXPECT_EQ(drawn.back().y1, 16);
  EXPECT_EQ(drawn.back().bottom_colour, 0xFF00005Bu) << "(102 x 58986) >> 16 = 91 at the bottom";
  // Variant B leaves the background pixels open and background_mask() says which they are, so a
  // run of the gradient may cover only those. At x 10, y 9 the tile is 0xDD and the bit is 1 * 8 +
  // 2 = 10.
  for (std::size_t i = 4; i < drawn.size(); ++i) {
    const int r = static_cast<int>(drawn[i].y0);
    const int tile = r < 8 ? 0xD5 : 0xDB;
    for (int x = static_cast<int>(drawn[i].x0); x < drawn[i].x1; ++x) {
      const int t = x < 8 ? tile : tile + 2;
      EXPECT_TRUE(skin_.background_mask(t) >> ((r % 8) * 8 + x % 8) & 1)
          << "gradient over a non-background pixel " << x << "," << r;
    }
  }
}

}  // namespace
}  // namespace tamrok::ui
