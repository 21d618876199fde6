// The world renderer's CPU side: the protected regions around UI pixels, the palette usage of
// atlas cells and the rectangles a palette change rebuilds, the shader form a device gets, and
// the minimap's source rectangle and marker colour, and the refusal of a renderer without a GPU
// device.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "game/scene/world/mode7_world.h"
#include "present/world/mode7_atlas.h"
#include "present/world/mode7_overlays.h"
#include "present/world/protected_regions.h"
#include "present/world/world_minimap.h"

namespace tamrok {
namespace {

std::vector<std::uint32_t> ui_mask(std::initializer_list<std::pair<int, int>> pixels) {
  std::vector<std::uint32_t> mask(224 * 144, 0);
  for (auto [x, y] : pixels) mask[static_cast<std::size_t>(y * 224 + x)] = 0xFF0000;
  return mask;
}

TEST(ProtectedRegions, BlocksAroundUiPixels) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> mask;
    std::vector<ProtectedRect> regions;
  };
  const Case cases[] = {
      {"pixel (0, 0): block (0, 0) only", ui_mask({{0, 0}}), {{0, 0, 8, 8}}},
      {"pixel (9, 9): rows and columns 0-1", ui_mask({{9, 9}}), {{0, 0, 16, 16}}},
      {"x 223: column 27", ui_mask({{223, 50}}), {{216, 48, 8, 8}}},
      {"y 143: row 17", ui_mask({{50, 143}}), {{48, 136, 8, 8}}},
      {"equal runs in two block rows: height 16", ui_mask({{20, 4}, {20, 12}}), {{16, 0, 8, 16}}},
      {"two runs in one block row: two regions",
       ui_mask({{20, 4}, {100, 4}}),
       {{16, 0, 8, 8}, {96, 0, 8, 8}}},
      {"runs of different width stay apart",
       ui_mask({{20, 4}, {20, 12}, {29, 12}}),
       {{16, 0, 8, 8}, {16, 8, 16, 8}}},
      {"no UI pixel: no region", ui_mask({}), {}},
  };
  for (const Case& c : cases) {
    ProtectedRegions pr;
    pr.regions = {{1, 1, 1, 1}};  // a stale list is replaced
    pr.update(c.mask, false);
    EXPECT_EQ(pr.regions, c.regions) << c.what;
  }
}

TEST(ProtectedRegions, MarkedPixelsCountOnlyWhenAsked) {
  std::vector<std::uint32_t> mask(224 * 144, 0);
  mask[static_cast<std::size_t>(70 * 224 + 100)] = 0x00FE00;
  mask[static_cast<std::size_t>(70 * 224 + 180)] = 0x00FD00;  // not a marked value
  ProtectedRegions pr;
  pr.update(mask, false);
  EXPECT_TRUE(pr.regions.empty());
  pr.update(mask, true);
  EXPECT_EQ(pr.regions, (std::vector<ProtectedRect>{{96, 64, 8, 16}}));
}

// A word for word row r: tile, palette, bank bit 8/13 of the value as the surface packs them.
std::uint32_t word_value(std::uint32_t tile, std::uint32_t palette) {
  const std::uint32_t word = (tile & 511) | palette << 9 | (tile >> 9) << 13;
  return (word & 255) << 16 | (word >> 8) << 8;
}

TEST(PaletteUsage, CellsCollectTheColoursTheirTilesUse) {
  std::vector<std::uint32_t> words(160 * 160, word_value(0, 0));
  std::vector<std::uint32_t> indices(8192, 0);  // tile 0 uses colour 0 only
  indices[300 * 8 + 2] = 0x30000005;            // tile 300: colours 0, 3 and 5
  indices[700 * 8 + 7] = 0x0000000F;            // tile 700 (bank bit): colours 0 and 15
  indices[5 * 8] = 0x11111111;                  // tile 5: colour 1
  words[4 * 160 + 6] = word_value(300, 2);      // read by word row 0 as well
  words[1 * 160 + 8] = word_value(5, 9);        // word row 1 reads row 5 instead: unseen
  words[100 * 160 + 31] = word_value(700, 15);
  const std::vector<PaletteUsage> usage = palette_usage_of(words, indices);
  ASSERT_EQ(usage.size(), 6400u);
  EXPECT_EQ(usage[3][2], 0x0029) << "cell (0, 3): rows 0-1 read rows 4-5";
  EXPECT_EQ(usage[2 * 80 + 3][2], 0x0029) << "cell (2, 3): word row 4 itself";
  EXPECT_EQ(usage[4][9], 0) << "word row 1 is never shown";
  EXPECT_EQ(usage[50 * 80 + 15][15], 0x8001) << "bank bit: tile 700";
  EXPECT_EQ(usage[50 * 80 + 15][0], 0x0001) << "the cell's other tiles";
}

std::vector<PaletteUsage> usage_with(std::initializer_list<std::pair<int, int>> cells) {
  std::vector<PaletteUsage> usage(6400);
  for (auto [row, column] : cells) usage[static_cast<std::size_t>(row * 80 + column)][4] = 0x0100;
  return usage;
}

TEST(PaletteUsage, ChangedColoursBecomeFewRectangles) {
  std::array<std::uint16_t, 16> masks{};
  masks[4] = 0x0100;
  struct Case {
    const char* what;
    std::vector<PaletteUsage> usage;
    std::vector<AtlasRect> rects;
  };
  const Case cases[] = {
      {"equal runs down the rows merge",
       usage_with({{3, 5}, {3, 6}, {4, 5}, {4, 6}, {5, 5}, {5, 6}}),
       {{80, 48, 32, 48}}},
      {"two runs in a row", usage_with({{0, 0}, {0, 79}}), {{0, 0, 16, 16}, {1264, 0, 16, 16}}},
      {"a gap row breaks the merge",
       usage_with({{1, 2}, {3, 2}}),
       {{32, 16, 16, 16}, {32, 48, 16, 16}}},
      {"a narrower run below starts anew",
       usage_with({{1, 2}, {1, 3}, {2, 2}}),
       {{32, 16, 32, 16}, {32, 32, 16, 16}}},
  };
  for (const Case& c : cases) EXPECT_EQ(palette_rects(c.usage, masks), c.rects) << c.what;
  masks[4] = 0x0200;  // a colour no cell uses
  EXPECT_TRUE(palette_rects(usage_with({{0, 0}}), masks).empty());
}

TEST(Mode7Shader, DevicesGetTheirForm) {
  struct Case {
    SDL_GPUShaderFormat offered;
    SDL_GPUShaderFormat chosen;
    const char* entry;
  };
  const Case cases[] = {
      {SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL, SDL_GPU_SHADERFORMAT_SPIRV, "main"},
      {SDL_GPU_SHADERFORMAT_MSL, SDL_GPU_SHADERFORMAT_MSL, "main0"},
      {SDL_GPU_SHADERFORMAT_DXIL | SDL_GPU_SHADERFORMAT_MSL, SDL_GPU_SHADERFORMAT_MSL, "main0"},
      {SDL_GPU_SHADERFORMAT_DXIL, SDL_GPU_SHADERFORMAT_INVALID, nullptr},  // not built here
  };
  for (const Case& c : cases) {
    const Mode7ShaderChoice choice = choose_mode7_shader(c.offered);
    EXPECT_EQ(choice.format, c.chosen) << "offered " << c.offered;
    EXPECT_EQ(choice.code.empty(), c.entry == nullptr) << "offered " << c.offered;
    if (c.entry != nullptr) EXPECT_STREQ(choice.entry, c.entry) << "offered " << c.offered;
  }
}

TEST(Mode7Renderer, RefusesARendererWithoutGpuDevice) {
  SDL_Surface* surface = SDL_CreateSurface(224, 144, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(software, nullptr) << SDL_GetError();
  Mode7Renderer world;
  EXPECT_FALSE(world.init(software));
  EXPECT_STREQ(SDL_GetError(), "Mode 7 requires SDL_GPU");
  EXPECT_FALSE(world.warmup()) << "an unusable renderer reports failure";
  EXPECT_FALSE(world.draw_mips(std::nullopt));
  EXPECT_TRUE(world.draw_minimap({0, 0, 64, 64}, 1, 0, 0, 2, {3, 3}, 1, 1, 1, 1))
      << "nothing to draw";
  world.shutdown();
  SDL_DestroyRenderer(software);
  SDL_DestroySurface(surface);
}

TEST(Minimap, SourceAndMarker) {
  const SDL_FRect source = minimap_source(1, 2);
  EXPECT_EQ(source.x, 18);
  EXPECT_EQ(source.y, 20);
  EXPECT_EQ(source.w, 124);
  EXPECT_EQ(source.h, 120);
  EXPECT_EQ(marker_byte(1.5f), 255);
  EXPECT_EQ(marker_byte(-0.2f), 0);
  EXPECT_EQ(marker_byte(0.5f), 128) << "half away from zero";
}

// The minimap of a 1120 x 720 game rectangle (scale 5): one cell is round(720 / 4 / 64) = 3
// output pixels, the large map's max(4, round(4.5)) = 5, four scaled pixels from the corner.
TEST(Minimap, LaysOutInTheCornerForEachWorld) {
  constexpr std::uint64_t kTilted = 0x010101;  // a world map, in perspective, drawn unzoomed
  const SDL_FRect r = {0, 0, 1120, 720};
  struct Case {
    int map;
    bool large;
    SDL_FRect rect;
    int crop_y;
    int crop_x;
  };
  const Case cases[] = {
      {88, false, {908, 508, 192, 192}, 0, 0},
      {88, true, {780, 380, 320, 320}, 0, 0},
      {102, false, {908, 514, 192, 186}, 1, 0},
      {199, false, {914, 520, 186, 180}, 2, 1},  // 122's world, the narrow one
      {24, false, {908, 508, 192, 192}, 0, 0},   // 136's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    MinimapInputs in;
    in.shown = true;
    in.large = c.large;
    in.screen_state = kTilted;
    in.still_shot = true;
    in.world_amount = 1;
    in.enhanced_weight = 0.5f;
    in.world_drawn = true;
    in.map = c.map;
    in.offset = {400, 300};
    MinimapFade fade;
    const MinimapDraw d = lay_out_minimap(in, fade, r, 5);
    ASSERT_TRUE(d.draw);
    EXPECT_EQ(d.rect.x, c.rect.x);
    EXPECT_EQ(d.rect.y, c.rect.y);
    EXPECT_EQ(d.rect.w, c.rect.w);
    EXPECT_EQ(d.rect.h, c.rect.h);
    EXPECT_EQ(d.crop_y, c.crop_y);
    EXPECT_EQ(d.crop_x, c.crop_x);
    EXPECT_EQ(d.marker, 5) << "at least the scale";
    EXPECT_EQ(d.position, (std::array<int, 2>{32, 23}));
    EXPECT_FLOAT_EQ(d.alpha, 0.45f) << "0.9 x the fade x min(world amount, Enhanced weight)";
    EXPECT_FLOAT_EQ(d.marker_alpha, 0.5f);
    EXPECT_FLOAT_EQ(d.marker_grey, 0.8f) << "a still shot does not pulse";
  }
  // Neither a world without a minimap, nor a flat zoom, nor an undrawn world.
  MinimapInputs in;
  in.shown = true;
  in.screen_state = kTilted;
  in.still_shot = true;
  in.world_amount = in.enhanced_weight = 1;
  in.world_drawn = true;
  for (const auto& change :
       {+[](MinimapInputs& i) { i.map = 74; }, +[](MinimapInputs& i) { i.flat_zoom = 2; },
        +[](MinimapInputs& i) { i.world_drawn = false; }}) {
    MinimapInputs other = in;
    other.map = 88;
    change(other);
    MinimapFade fade;
    EXPECT_FALSE(lay_out_minimap(other, fade, r, 5).draw);
  }
}

TEST(Minimap, FadesInOverAFifthOfASecondAndSnapsOffUnderAWindow) {
  MinimapInputs in;
  in.shown = true;
  in.screen_state = 0x010101;
  in.world_amount = in.enhanced_weight = 1;
  in.world_drawn = true;
  in.map = 88;
  MinimapFade fade;
  const SDL_FRect r = {0, 0, 224, 144};
  const auto at = [&](std::uint64_t ms) {
    in.now = 10'000'000'000ULL + ms * 1'000'000;
    return lay_out_minimap(in, fade, r, 1);
  };
  EXPECT_FALSE(at(0).draw) << "the fade starts from nothing";
  EXPECT_FLOAT_EQ(at(100).marker_alpha, 0.5f);
  EXPECT_FLOAT_EQ(at(300).marker_alpha, 1.0f);
  // 350 ms into a pulse period of 2.5 s: the middle of the 0.7 s dip.
  in.now = 12'500'000'000ULL + 350'000'000;
  EXPECT_NEAR(lay_out_minimap(in, fade, r, 1).marker_grey, 0.3f, 1e-5f);
  in.screen_state |= std::uint64_t{1} << 32;  // the dialogue screen
  EXPECT_FALSE(at(301).draw) << "snaps off";
  EXPECT_EQ(fade.mode, 1) << "keeps the size it showed";
  in.screen_state = 0x010101;
  in.screen_state |= std::uint64_t{1} << 48;  // the game's dialogue overlay: fades out
  EXPECT_FALSE(at(302).draw);
  in.screen_state = 0x010101;
  EXPECT_NEAR(at(352).marker_alpha, 0.25f, 1e-5f);
}

// How far the ground shadow moves down: from the foot row to the lowest opaque row.
TEST(Mode7Sprite, ShadowOffsetFollowsTheLowestOpaqueRow) {
  struct Case {
    const char* name;
    int width, height, anchor;
    int opaque_row;  // -1: nothing opaque; -2: no pixels
    float offset;
  };
  const Case cases[] = {
      {"feet on the foot row", 4, 8, 7, 7, -0.5f},
      {"feet two rows above", 4, 8, 7, 5, -2.5f},
      {"feet below the foot row", 4, 8, 3, 6, 2.5f},
      {"nothing opaque", 4, 8, 7, -1, -0.5f},
      {"no pixels", 4, 8, 7, -2, -0.5f},
      {"no width", 0, 8, 7, 7, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::Mode7Sprite s;
    s.width = c.width;
    s.height = c.height;
    s.anchor_row = c.anchor;
    if (c.opaque_row != -2) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(4 * c.height), 0x00FFFFFFu);
      if (c.opaque_row >= 0) pixels[static_cast<std::size_t>(c.opaque_row * 4 + 1)] = 0xFF000000u;
      if (c.opaque_row > 0) pixels[0] = 0xFF000000u;  // a higher row does not count
      s.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
    }
    EXPECT_EQ(s.shadow_offset(), c.offset);
  }
}

}  // namespace
}  // namespace tamrok
