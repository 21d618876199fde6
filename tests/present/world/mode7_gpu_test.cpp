// The world renderer on a real GPU renderer: under Xvfb this is Mesa's software Vulkan, run
// with the Khronos validation layer, whose errors fail the test. The lifecycle of its
// resources, and what the mode7 shader draws, read back and compared with the C++ reference on
// a small synthetic surface. A machine without a Vulkan device, or an SDL without the project's
// patches, skips these cases and says so.

#include <SDL3/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../system_libraries.h"
#include "../vulkan_validation.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"
#include "mode7_shader_reference.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/enhanced/gpu_shader.h"
#include "present/frame_description.h"
#include "present/lcd_looks.h"
#include "present/world/mode7_renderer.h"
#include "present/world/world_frame_passes.h"
#include "sdl_ext/render_states.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

class Mode7Gpu : public testing::Test {
 protected:
  // One window for the whole program: Xvfb starts over when its last client leaves, and a
  // connection made meanwhile finds no display.
  static void SetUpTestSuite() {
    keep_system_libraries_loaded();
    if (SDL_Init(SDL_INIT_VIDEO))
      window = SDL_CreateWindow("tamrok world renderer test", 224, 144, 0);
  }
  static void TearDownTestSuite() {
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
  }

  void SetUp() override {
    test::VulkanValidation::begin();
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = create_spirv_gpu_renderer(window);
    if (renderer == nullptr) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
    if (!TAMROK_SDL_RENDER_STATES) GTEST_SKIP() << "this SDL lacks the project's patches";
    SDL_GPUDevice* device = SDL_GetGPURendererDevice(renderer);
    const char* driver = device != nullptr ? SDL_GetGPUDeviceDriver(device) : nullptr;
    vulkan = driver != nullptr && std::string(driver) == "vulkan";
    if (!vulkan) GTEST_SKIP() << "the GPU renderer is not on Vulkan here";
  }
  void TearDown() override {
    world.shutdown();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    test::VulkanValidation::end(vulkan);
  }

  // The target's pixels as 0xAARRGGBB.
  std::vector<std::uint32_t> read_back(SDL_Texture* target) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_SetRenderTarget(renderer, previous);
    if (read == nullptr) return {};
    SDL_Surface* argb = read->format == SDL_PIXELFORMAT_ARGB8888
                            ? read
                            : SDL_ConvertSurface(read, SDL_PIXELFORMAT_ARGB8888);
    if (argb != read) SDL_DestroySurface(read);
    if (argb == nullptr) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(argb->w * argb->h));
    for (int y = 0; y < argb->h; ++y) {
      std::memcpy(out.data() + y * argb->w,
                  static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch,
                  static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_DestroySurface(argb);
    return out;
  }

  void upload(SDL_Texture* t, const std::vector<std::uint32_t>& pixels, int width) {
    ASSERT_TRUE(SDL_UpdateTexture(t, nullptr, pixels.data(), width * 4)) << SDL_GetError();
  }
  void upload_surface(const test::SyntheticSurface& s) {
    upload(world.words(), s.words, 160);
    upload(world.indices(), s.indices, 128);
    upload(world.palettes(), s.palettes, 16);
    upload(world.water(), s.water, 256);
  }

  // One full-target draw of `source` through `state` with the current uniforms.
  bool draw_pass(SDL_GPURenderState* state, SDL_Texture* target, SDL_Texture* source) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    const bool ok = SDL_SetRenderTarget(renderer, target) && world.set_uniforms(state) &&
                    SDL_SetGPURenderState(renderer, state) &&
                    SDL_RenderTexture(renderer, source, nullptr, nullptr);
    SDL_SetGPURenderState(renderer, nullptr);
    SDL_SetRenderTarget(renderer, previous);
    return ok;
  }

  SDL_Texture* white_target(int w, int h) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetRenderTarget(renderer, t);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    return t;
  }

  static inline SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool vulkan = false;
  Mode7Renderer world;
  // Set for each case, not for the program: every GPU suite of this test program would otherwise
  // run under the validation layer, which took a third or more of each of their cases' time,
  // while only the suites that read the layer's log should pay for it.
  test::ScopedEnv layer_settings{"VK_LAYER_SETTINGS_PATH",
                                 test::VulkanValidation::settings_dir().c_str()};
  test::ScopedEnv validation{"SDL_RENDER_GPU_DEBUG", "1"};
};

int size_of(SDL_Texture* t, int axis) {
  return t == nullptr ? -1 : (axis == 0 ? t->w : t->h);
}

TEST_F(Mode7Gpu, ResourcesLiveThroughResizesFailuresAndResets) {
  world.shutdown();  // before init: harmless
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  EXPECT_EQ(world.shader_format(), SDL_GPU_SHADERFORMAT_SPIRV);
  EXPECT_EQ(size_of(world.scanlines(), 1), 144);

  ASSERT_TRUE(world.resize(448, 288)) << SDL_GetError();
  EXPECT_EQ(size_of(world.scene_target(), 0), 448);
  EXPECT_EQ(size_of(world.water_target(), 1), 288);
  EXPECT_EQ(size_of(world.scanlines(), 0), 2);
  EXPECT_EQ(size_of(world.scanlines(), 1), 288);
  SDL_Texture* scene = world.scene_target();
  SDL_GPURenderState* state = world.main_state();
  EXPECT_TRUE(world.resize(448, 288));
  EXPECT_EQ(world.scene_target(), scene) << "the same size recreates nothing";
  EXPECT_EQ(world.main_state(), state);

  // A table that cannot be made: the same size must not pass for done afterwards.
  world.faults.scanlines = true;
  EXPECT_FALSE(world.resize(224, 144));
  EXPECT_EQ(world.scanlines(), nullptr);
  EXPECT_FALSE(world.resize(224, 144)) << "same size after a failed table";
  world.faults.scanlines = false;
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  EXPECT_EQ(size_of(world.scanlines(), 1), 144);
  EXPECT_NE(world.scanline_state(), nullptr);

  EXPECT_TRUE(world.warmup()) << SDL_GetError();
  EXPECT_TRUE(world.atlas_complete());
  EXPECT_EQ(world.params().control[0], 0) << "warm-up leaves the uniforms reset";
  EXPECT_EQ(world.params().raster[0], 1);

  // Overlays with nothing to draw answer true and leave the target alone.
  SDL_Texture* out = white_target(224, 144);
  world.set_grid(true, 1);
  EXPECT_TRUE(world.draw_field_grid({0, 0, 224, 144})) << "perspective view: no field grid";
  EXPECT_TRUE(world.draw_minimap({0, 0, 64, 64}, 1, 0, 0, 2, {3, 3}, 1, 1, 1, 1))
      << "no map uploaded yet";
  for (std::uint32_t v : read_back(out)) ASSERT_EQ(v & 0xFFFFFF, 0xFFFFFFu);
  SDL_DestroyTexture(out);

  world.shutdown();
  world.shutdown();
  EXPECT_EQ(world.words(), nullptr);
  EXPECT_EQ(world.output_width(), 224);
  ASSERT_TRUE(world.init(renderer)) << "init after shutdown: " << SDL_GetError();
  EXPECT_EQ(world.output_width(), 224);
}

// Channel distance of two 0xAARRGGBB values (alpha included when `alpha`).
int distance(std::uint32_t a, std::uint32_t b, bool alpha) {
  int worst = 0;
  for (int shift : {0, 8, 16, 24}) {
    if (shift == 24 && !alpha) continue;
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                     static_cast<int>((b >> shift) & 255)));
  }
  return worst;
}

// Counts texels of `drawn` (side x side) further than `tolerance` from the reduction of
// `above`, and names the first.
int reduction_misses(const std::vector<std::uint32_t>& drawn,
                     const std::vector<std::uint32_t>& above, int above_side, std::string& first) {
  const auto expected = test::reduce(above, above_side);
  int misses = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    constexpr int kShift[4] = {16, 8, 0, 24};
    for (std::size_t c = 0; c < 4; ++c) {
      const float got = static_cast<float>((drawn[i] >> kShift[c]) & 255);
      if (std::abs(got - expected[i][c]) > 1.0f && misses++ == 0) {
        first = "texel " + std::to_string(i) + " channel " + std::to_string(c) + ": drew " +
                std::to_string(got) + ", expected " + std::to_string(expected[i][c]);
      }
    }
  }
  return misses;
}

int atlas_misses(const std::vector<std::uint32_t>& drawn,
                 const std::vector<std::uint32_t>& expected, std::string& first) {
  int misses = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (drawn[i] != expected[i] && misses++ == 0) {
      char text[120];
      std::snprintf(text, sizeof text, "atlas texel (%zu, %zu): drew %08x, expected %08x", i % 1280,
                    i / 1280, drawn[i], expected[i]);
      first = text;
    }
  }
  return misses;
}

game::Mode7Surface game_surface(const test::SyntheticSurface& s) {
  game::Mode7Surface g;
  g.words = s.words;
  g.indices = s.indices;
  return g;
}

// The UI mask of the ground tests: a UI box (red, blue 255 as the frame pass sends it), pixels
// with blue 200 (flag 4) and blue 1 (flag 8, no field grid).
std::vector<std::uint32_t> ground_ui() {
  std::vector<std::uint32_t> ui(224 * 144, 0);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x) {
      std::uint32_t& v = ui[static_cast<std::size_t>(y * 224 + x)];
      if (x >= 10 && x < 50 && y >= 100 && y < 130)
        v = 0xFF00FF;
      else if (x >= 150 && x < 170 && y < 20)
        v = 200;
      else if (x >= 180 && y >= 120)
        v = 1;
    }
  }
  return ui;
}

// One renderer through every mode the frame and the overlays use, sharing one atlas build (a
// software rasteriser pays for each 1280x1280 pass).
TEST_F(Mode7Gpu, DrawsWhatTheReferenceDraws) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  test::SyntheticSurface s = test::SyntheticSurface::varied();
  upload_surface(s);
  ASSERT_TRUE(world.draw_mips(std::nullopt)) << SDL_GetError();
  std::vector<std::uint32_t> expected_atlas = test::atlas(s);
  {
    SCOPED_TRACE("atlas build and reductions");
    EXPECT_TRUE(world.atlas_complete());
    std::vector<std::uint32_t> level = read_back(world.mip(0));
    ASSERT_EQ(level.size(), 1280u * 1280u);
    std::string first;
    EXPECT_EQ(atlas_misses(level, expected_atlas, first), 0) << first;
    for (int d = 1; d < Mode7Renderer::kLevels; ++d) {
      const std::vector<std::uint32_t> below = read_back(world.mip(d));
      EXPECT_EQ(reduction_misses(below, level, 1280 >> (d - 1), first), 0)
          << "level " << d << ": " << first;
      level = below;
    }

    // New colours for palette 6: the cells that use them are rebuilt through all five levels,
    // and the whole atlas matches the surface with its new palettes.
    world.cache_palette_usage(game_surface(s));
    std::array<std::uint16_t, 16> masks{};
    for (int c : {2, 9}) {
      s.palettes[static_cast<std::size_t>(6 * 16 + c)] ^= 0x00A05A;
      masks[6] |= static_cast<std::uint16_t>(1u << c);
    }
    upload(world.palettes(), s.palettes, 16);
    world.pixel_counts = {};
    ASSERT_TRUE(world.draw_palette_mips(masks)) << SDL_GetError();
    EXPECT_GT(world.pixel_counts[3], 0u);
    EXPECT_LT(world.pixel_counts[3], 1280u * 1280u) << "only the cells using the colours";
    level = read_back(world.mip(0));
    expected_atlas = test::atlas(s);
    EXPECT_EQ(atlas_misses(level, expected_atlas, first), 0) << first;
    for (int d = 1; d < Mode7Renderer::kLevels; ++d) {
      const std::vector<std::uint32_t> below = read_back(world.mip(d));
      EXPECT_EQ(reduction_misses(below, level, 1280 >> (d - 1), first), 0)
          << "level " << d << ": " << first;
      level = below;
    }
    EXPECT_TRUE(world.atlas_complete());
    world.faults.atlas = true;
    EXPECT_FALSE(world.draw_palette_mips(masks));
    EXPECT_FALSE(world.atlas_complete()) << "the next frame rebuilds the whole atlas";
    world.faults.atlas = false;

    // A rectangle builds level 0 there only; a refused draw keeps what was built.
    ASSERT_TRUE(world.draw_mips(AtlasRect{64, 96, 32, 48}));
    EXPECT_EQ(world.atlas_rect(), (AtlasRect{64, 96, 32, 48}));
    EXPECT_FALSE(world.atlas_complete());
    world.faults.atlas = true;
    EXPECT_FALSE(world.draw_mips(std::nullopt));
    EXPECT_EQ(world.atlas_rect(), (AtlasRect{64, 96, 32, 48}));
    EXPECT_FALSE(world.atlas_complete());
    world.faults.atlas = false;
  }
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("ground table, ground, water metadata and field grid");
    const std::vector<std::uint32_t> ui = ground_ui();
    upload(world.ui(), ui, 224);
    const std::vector<std::uint32_t>& level0 = expected_atlas;

    // The table of a pitched camera: each row's two floats, bit for bit through the target.
    Mode7Params& p = world.params();
    p.control = {8, 0, 0, 0};
    p.camera = {230.0f, 0.5f, 0.8660254f, 180.0f};
    ASSERT_TRUE(draw_pass(world.scanline_state(), world.scanlines(), world.words()));
    std::vector<std::uint32_t> table = read_back(world.scanlines());
    ASSERT_EQ(table.size(), 2u * 144u);
    for (int row = 0; row < 144; ++row) {
      const std::array<float, 2> expected = test::table_row(p, row, 144);
      for (int c = 0; c < 2; ++c) {
        float got;
        std::memcpy(&got, &table[static_cast<std::size_t>(row * 2 + c)], 4);
        // The row's centre reaches the shader through interpolation, a few ulps off.
        EXPECT_NEAR(got, expected[static_cast<std::size_t>(c)],
                    std::abs(expected[static_cast<std::size_t>(c)]) * 1e-5f + 1e-4f)
            << "row " << row << " column " << c;
      }
    }

    struct Case {
      const char* what;
      float zoom;  // 0: through the table, no pitch, distance = world pixels per picture pixel
      float distance;
      std::array<float, 4> scroll;
      float grid;
    };
    const Case cases[] = {
        {"flat zoom 2", 2, 0, {3.1f, -7.3f, 400, 600}, 0},
        {"flat zoom 2, grid", 2, 0, {3.1f, -7.3f, 400, 600}, 1},
        {"flat zoom 2 over the top edge", 2, 0, {0.1f, 0.2f, -200, -170}, 1},
        {"table", 0, 0.5f, {500.1f, 300.2f, 0, 0}, 0},
        {"table, grid", 0, 0.5f, {500.1f, 300.2f, 0, 0}, 1},
    };
    for (const Case& c : cases) {
      p = {};
      p.camera = {200, 0, 1, c.distance};
      p.control = {8, 0, 0, 0};
      if (c.zoom == 0)
        ASSERT_TRUE(draw_pass(world.scanline_state(), world.scanlines(), world.words()));
      p.control = {0, 0, c.zoom, 1};
      p.scroll = c.scroll;
      p.rectangle = {0, 0, 224, 144};
      p.screen_params = {1, 1, c.grid, 0};
      ASSERT_TRUE(draw_pass(world.main_state(), world.scene_target(), world.words()));
      const std::vector<std::uint32_t> drawn = read_back(world.scene_target());
      ASSERT_EQ(drawn.size(), 224u * 144u);
      int wrong = 0;
      std::vector<int> flags(drawn.size());
      for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 224; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * 224 + x);
          const test::GroundPixel e = test::ground(s, level0, ui, p, x, y, 224, 144);
          std::uint32_t want = static_cast<std::uint32_t>(e.flags) << 24;
          for (int k = 0; k < 3; ++k) {
            want |=
                static_cast<std::uint32_t>(std::lround(e.rgb[static_cast<std::size_t>(k)] * 255))
                << (16 - 8 * k);
          }
          flags[i] = static_cast<int>(drawn[i] >> 24);
          if ((distance(drawn[i], want, false) > 1 || (drawn[i] >> 24) != (want >> 24)) &&
              wrong++ == 0) {
            ADD_FAILURE() << c.what << ": pixel (" << x << ", " << y << ") drew " << std::hex
                          << drawn[i] << ", expected " << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << c.what;
      if (c.zoom == 0) continue;

      // Water metadata over the same ground.
      p.control[0] = 2;
      ASSERT_TRUE(draw_pass(world.main_state(), world.water_target(), world.words()));
      const std::vector<std::uint32_t> water = read_back(world.water_target());
      int water_wrong = 0;
      int wet = 0;
      for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 224; ++x) {
          const std::uint32_t want = test::water_metadata(s, ui, p, x, y, 224, 144);
          const std::uint32_t got = water[static_cast<std::size_t>(y * 224 + x)] & 0xFFFFFF;
          wet += want != 0;
          if (got != want && water_wrong++ == 0) {
            ADD_FAILURE() << c.what << ": water at (" << x << ", " << y << ") " << std::hex << got
                          << ", expected " << want;
          }
        }
      }
      EXPECT_EQ(water_wrong, 0) << c.what;
      EXPECT_GT(wet, 1000) << "the surface has water here";

      // The field grid multiplied over white: its factor, white under UI pixels and flag 8.
      world.set_grid(true, c.grid);
      p.control[0] = 0;
      Mode7Params grid_params = p;
      grid_params.screen_params[2] = c.grid;
      SDL_Texture* out = white_target(224, 144);
      ASSERT_TRUE(world.draw_field_grid({0, 0, 224, 144})) << SDL_GetError();
      const std::vector<std::uint32_t> grid = read_back(out);
      SDL_DestroyTexture(out);
      int grid_wrong = 0;
      for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 224; ++x) {
          const float f = test::field_grid(ui, flags, grid_params, x, y, 224, 144);
          const std::uint32_t g = static_cast<std::uint32_t>(std::lround(f * 255));
          const std::uint32_t got = grid[static_cast<std::size_t>(y * 224 + x)];
          if (distance(got, g << 16 | g << 8 | g, false) > 1 && grid_wrong++ == 0) {
            ADD_FAILURE() << c.what << ": field grid at (" << x << ", " << y << ") " << std::hex
                          << got << ", expected factor " << f;
          }
        }
      }
      EXPECT_EQ(grid_wrong, 0) << c.what;
      EXPECT_EQ(p.screen_params[2], 0) << "the field grid leaves its strength behind";
    }
  }
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("UI grid and minimap grade");
    ASSERT_TRUE(world.resize(448, 288));

    // Mode 9 over atlas level 3: grey mixed back by the saturation, times brightness, alpha.
    Mode7Params& p = world.params();
    p.control = {9, 0.8f, 0.25f, 0.6f};
    SDL_Texture* graded =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 160, 160);
    ASSERT_TRUE(draw_pass(world.main_state(), graded, world.mip(3)));
    const std::vector<std::uint32_t> map = read_back(world.mip(3));
    const std::vector<std::uint32_t> drawn = read_back(graded);
    SDL_DestroyTexture(graded);
    int wrong = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
      const std::array<float, 4> e = test::grade(map[i], p);
      std::uint32_t want = 0;
      constexpr int kShift[4] = {16, 8, 0, 24};
      for (std::size_t c = 0; c < 4; ++c) {
        want |= static_cast<std::uint32_t>(std::lround(e[c] * 255)) << kShift[c];
      }
      if (distance(drawn[i], want, true) > 1 && wrong++ == 0) {
        ADD_FAILURE() << "grade of texel " << i << ": " << std::hex << drawn[i] << ", expected "
                      << want;
      }
    }
    EXPECT_EQ(wrong, 0);

    // The UI grid at twice the picture: the mask multiplied in over UI pixels of the regions.
    std::vector<std::uint32_t> ui(224 * 144, 0);
    for (int y = 40; y < 60; ++y) {
      for (int x = 30; x < 90; ++x) ui[static_cast<std::size_t>(y * 224 + x)] = 0xFF00FF;
    }
    upload(world.ui(), ui, 224);
    world.protected_regions.update(ui, false);
    world.set_grid(true, 1);
    SDL_Texture* out = white_target(448, 288);
    ASSERT_TRUE(world.draw_ui_grid({0, 0, 448, 288})) << SDL_GetError();
    const std::vector<std::uint32_t> grid = read_back(out);
    SDL_DestroyTexture(out);
    EXPECT_EQ(world.protected_regions.draws, 1);
    EXPECT_EQ(world.protected_regions.covered_pixels, 2u * 72 * 2 * 32) << "blocks 3-11, 4-7";
    const std::vector<std::uint32_t> columns = ips_mask(448, 224, true, 1);
    const std::vector<std::uint32_t> rows = ips_mask(288, 144, false, 1);
    int grid_wrong = 0;
    int darkened = 0;
    for (int y = 0; y < 288; ++y) {
      for (int x = 0; x < 448; ++x) {
        const bool over_ui = x / 2 >= 30 && x / 2 < 90 && y / 2 >= 40 && y / 2 < 60;
        std::uint32_t want = 0xFFFFFF;
        if (over_ui) {
          const float a = static_cast<float>(rows[static_cast<std::size_t>(y)] & 255) / 255;
          want = 0;
          for (int shift : {16, 8, 0}) {
            const float t =
                static_cast<float>((columns[static_cast<std::size_t>(x)] >> shift) & 255) / 255;
            want |= static_cast<std::uint32_t>(std::lround(t * a * 255)) << shift;
          }
        }
        const std::uint32_t got = grid[static_cast<std::size_t>(y * 448 + x)] & 0xFFFFFF;
        darkened += got != 0xFFFFFF;
        if (distance(got, want, false) > 1 && grid_wrong++ == 0) {
          ADD_FAILURE() << "UI grid at (" << x << ", " << y << ") " << std::hex << got
                        << ", expected " << want;
        }
      }
    }
    EXPECT_EQ(grid_wrong, 0);
    EXPECT_GT(darkened, 0) << "the mask darkens something";
  }
}

// A model of the synthetic surface with every counter at 1, as an update leaves a first frame.
game::Mode7World model_of(const test::SyntheticSurface& s, int map) {
  game::Mode7World m;
  m.map = map;
  m.surface.words = s.words;
  m.surface.indices = s.indices;
  m.surface.water = s.water;
  std::copy(s.palettes.begin(), s.palettes.end(), m.surface.palettes.begin());
  m.surface.words_revision = m.surface.generation = 1;
  m.surface.indices_revision = m.surface.palettes_revision = 1;
  m.surface.stamps.fill(1);
  return m;
}

// A ground figure of 8x16 opaque texels standing on (x, y).
game::Mode7Sprite figure(std::uint64_t key, float x, float y) {
  game::Mode7Sprite f;
  f.key = key;
  f.x = x;
  f.y = y;
  f.width = 8;
  f.height = 16;
  f.anchor_row = 15;
  f.pixels = std::make_shared<const std::vector<std::uint32_t>>(8 * 16, 0xFF336699u);
  return f;
}

// Frames on one renderer, read through what each frame sent and rebuilt. The whole-atlas
// rebuilds are few: each is a 1280x1280 pass on a software rasteriser.
TEST_F(Mode7Gpu, FramesSendAndRebuildOnlyWhatChanged) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  const test::SyntheticSurface s = test::SyntheticSurface::varied();
  game::Mode7World m = model_of(s, 88);
  const std::vector<std::uint32_t> ui(224 * 144, 0);
  game::Mode7Camera perspective;
  perspective.pitch = 20;
  auto frame = [&](const game::Mode7Camera& camera, bool shadows = false) {
    return world.draw(m, camera, false, ui, false, shadows, 1, 0.5f, 1);
  };
  using Work = Mode7Renderer::AtlasWork;

  ASSERT_TRUE(frame(perspective)) << SDL_GetError();
  EXPECT_TRUE(world.full_refresh);
  EXPECT_TRUE(world.draw_log.words_whole && world.draw_log.water && world.draw_log.indices &&
              world.draw_log.palettes);
  EXPECT_EQ(world.draw_log.atlas, Work::whole);
  EXPECT_EQ(world.last_map(), 88);
  EXPECT_EQ(world.pixel_counts[4], 288u) << "two table texels per output row";
  EXPECT_EQ(world.pixel_counts[0], 224u * 144u);

  ASSERT_TRUE(frame(perspective));
  EXPECT_FALSE(world.full_refresh);
  EXPECT_FALSE(world.draw_log.words_whole || world.draw_log.words_rect || world.draw_log.water ||
               world.draw_log.indices || world.draw_log.palettes);
  EXPECT_EQ(world.draw_log.atlas, Work::none);

  // Two cells far apart: one rectangle of words covering both, then the whole atlas.
  m.surface.words_revision = 2;
  m.surface.stamps[5 * 80 + 3] = 2;
  m.surface.stamps[40 * 80 + 10] = 2;
  ASSERT_TRUE(frame(perspective));
  EXPECT_EQ(world.draw_log.words_rect, (AtlasRect{6, 10, 16, 72}));
  EXPECT_FALSE(world.draw_log.words_whole);
  EXPECT_EQ(world.draw_log.atlas, Work::whole);

  // Only palettes, atlas complete: the cells using the changed colours.
  m.surface.palettes[6 * 16 + 2] ^= 0x00A05Au;
  m.surface.palettes_revision = 2;
  ASSERT_TRUE(frame(perspective));
  EXPECT_TRUE(world.draw_log.palettes);
  EXPECT_EQ(world.draw_log.atlas, Work::palettes);

  // Flat zoom 2 away from the atlas edges: the window with its margin, rebuilt only once the
  // window leaves what was built by more than 14 texels.
  game::Mode7Camera flat = perspective;
  flat.flat_zoom = 2;
  flat.origin_x = flat.origin_y = 400;
  // A new generation or another map: everything sent again (in flat zoom, whose atlas
  // work is the window's).
  struct Refresh {
    const char* name;
    void (*change)(game::Mode7World&);
  };
  const Refresh refreshes[] = {
      {"new generation", [](game::Mode7World& w) { w.surface.generation = 7; }},
      {"other map", [](game::Mode7World& w) { w.map = 89; }},
  };
  for (const Refresh& r : refreshes) {
    SCOPED_TRACE(r.name);
    r.change(m);
    ASSERT_TRUE(frame(flat));
    EXPECT_TRUE(world.full_refresh);
    EXPECT_TRUE(world.draw_log.words_whole && world.draw_log.water);
    EXPECT_EQ(world.draw_log.atlas, Work::window);
  }

  EXPECT_EQ(world.atlas_rect(), (AtlasRect{512, 512, 144, 104}));
  EXPECT_EQ(world.pixel_counts[4], 0u) << "no ground table in flat zoom";
  struct Move {
    float dx, dy;
    Work work;
  };
  for (const Move& move :
       {Move{14, 0, Work::none}, Move{-14, 14, Work::none}, Move{0, -14, Work::none},
        Move{15, 0, Work::window}, Move{15, -15, Work::window}}) {
    SCOPED_TRACE(testing::Message() << "moved " << move.dx << ", " << move.dy);
    game::Mode7Camera moved = flat;
    moved.origin_x += move.dx;
    moved.origin_y += move.dy;
    ASSERT_TRUE(frame(moved));
    EXPECT_EQ(world.draw_log.atlas, move.work);
    ASSERT_TRUE(frame(flat)) << "back to the window first built";
  }
  m.surface.words_revision = 3;
  m.surface.stamps[70 * 80 + 70] = 3;
  ASSERT_TRUE(frame(flat));
  EXPECT_EQ(world.draw_log.atlas, Work::window) << "words changed in flat zoom: the window";

  // Twenty-five ground figures on the view, one of the first twenty over water.
  float wet_x = -1, wet_y = -1, dry_x = -1, dry_y = -1;
  for (int y = 420; y < 460 && (wet_x < 0 || dry_x < 0); ++y) {
    for (int x = 420; x < 500; ++x) {
      const bool water = m.water_at(static_cast<float>(x), static_cast<float>(y));
      if (water && wet_x < 0) wet_x = static_cast<float>(x), wet_y = static_cast<float>(y);
      if (!water && dry_x < 0) dry_x = static_cast<float>(x), dry_y = static_cast<float>(y);
    }
  }
  ASSERT_GE(wet_x, 0) << "the synthetic surface has water in view";
  ASSERT_GE(dry_x, 0);
  for (int i = 0; i < 25; ++i) {
    const bool wet = i == 7;
    m.sprites.push_back(
        figure(100 + static_cast<std::uint64_t>(i), wet ? wet_x : dry_x, wet ? wet_y : dry_y));
  }
  ASSERT_TRUE(frame(flat, true)) << SDL_GetError();
  EXPECT_EQ(world.draw_log.shadow_candidates, 20);
  EXPECT_EQ(world.draw_log.shadows_stamped, 19);
  EXPECT_GT(world.protected_regions.statistics.stamps, 0u);
  EXPECT_GT(world.params().screen_params[3], 0) << "shadow strength goes to the shader";
  EXPECT_EQ(world.draw_log.cards_drawn, 50) << "every figure in both passes";
  EXPECT_EQ(world.cached_cards(), 25u);

  // A standing card with a shaft to the picture's top, foot at y 100 with scale 2.
  game::Mode7Sprite tower = figure(1, 450, 450);
  tower.standing = true;
  tower.shaft_rows = -1;
  m.sprites = {tower};
  ASSERT_TRUE(frame(flat));
  EXPECT_EQ(world.params().shape[1], 130);
  EXPECT_EQ(world.params().card[3], 146);

  // The cache beyond 256 textures keeps only the current keys.
  m.sprites.clear();
  for (int i = 0; i < 257; ++i)
    m.sprites.push_back(figure(1000 + static_cast<std::uint64_t>(i), dry_x, dry_y));
  ASSERT_TRUE(frame(flat));
  EXPECT_EQ(world.cached_cards(), 257u) << "pruned to the frame's keys";
  m.sprites.resize(1);
  ASSERT_TRUE(frame(flat));
  EXPECT_EQ(world.cached_cards(), 1u);

  // No water: the water target is cleared once, and its pass is not drawn afterwards.
  m.surface.water.assign(m.surface.water.size(), 0);
  m.surface.generation = 9;
  ASSERT_TRUE(frame(flat));
  EXPECT_TRUE(world.water_target_cleared());
  EXPECT_EQ(world.pixel_counts[2], 0u);
  EXPECT_EQ(read_back(world.water_target())[5000] & 0xFFFFFF, 0u);
  ASSERT_TRUE(frame(flat));
  EXPECT_EQ(world.pixel_counts[2], 0u);
  EXPECT_GT(world.pixel_counts[0], 0u);

  // Without its ground table the frame is refused rather than drawn into the window.
  world.faults.scanlines = true;
  EXPECT_FALSE(world.resize(448, 288));
  EXPECT_FALSE(frame(perspective));
  world.faults.scanlines = false;
}

// A figure between whole pixels in a whole-number flat zoom is drawn at whole output pixels:
// its colour fills exactly the 16 x 32 box the camera's projection gives, snapped.
TEST_F(Mode7Gpu, BillboardLandsOnWholeOutputPixels) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  game::Mode7World m = model_of(test::SyntheticSurface::varied(), 88);
  for (std::uint32_t& w : m.surface.words) w &= ~0xFFu;  // no ground covers the figure's feet
  game::Mode7Sprite f = figure(7, 450.3f, 450.2f);
  constexpr std::uint32_t kColour = 0xFF12FE34u;
  f.pixels = std::make_shared<const std::vector<std::uint32_t>>(8 * 16, kColour);
  m.sprites = {f};
  game::Mode7Camera flat;
  flat.flat_zoom = 2;
  flat.origin_x = flat.origin_y = 400;
  const std::vector<std::uint32_t> ui(224 * 144, 0);
  // The frame is traced: its inputs and what the renderer holds, each row once.
  test::TempDir dir;
  std::FILE* rows = std::fopen((dir / "trace.csv").c_str(), "w");
  ASSERT_NE(rows, nullptr);
  presentation_diagnostics::trace().attach(rows);
  presentation_diagnostics::trace().begin(1);
  ASSERT_TRUE(world.draw(m, flat, true, ui, false, false, 1, 0, 1)) << SDL_GetError();
  presentation_diagnostics::trace().close();
  std::map<std::string, std::string> bytes;
  std::ifstream in(dir / "trace.csv");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    for (std::size_t at = 0, comma; at != std::string::npos;
         at = comma == std::string::npos ? comma : comma + 1) {
      comma = line.find(',', at);
      fields.push_back(line.substr(at, comma == std::string::npos ? comma : comma - at));
    }
    if (fields.size() == 5) EXPECT_TRUE(bytes.emplace(fields[2], fields[3]).second) << line;
  }
  const std::pair<const char*, const char*> expected[] = {
      {"Mode7Surface.words", "102408"},
      {"Mode7Surface.palettes", "1032"},
      {"Mode7Surface.water", "1048584"},
      {"Mode7.view", "55"},
      {"Mode7.ui", "129032"},
      {"Mode7.sprites", "563"},  // count, 35 bytes, then 8 + 512 bytes of pixels
      {"resident.Mode7.words", "102408"},
      {"work.resident.Mode7.indices", "32776"},
      {"work.resident.Mode7.palettes", "1032"},
  };
  for (const auto& [name, size] : expected) EXPECT_EQ(bytes[name], size) << name;
  EXPECT_NE(bytes.count("resident.Mode7.sampled_indices"), 0u);
  EXPECT_NE(bytes.count("resident.Mode7.sampled_palettes"), 0u);
  const game::PicturePoint foot = flat.project(f.x, f.y);
  const int left = static_cast<int>(std::floor(foot.x + 0.5f)) - 8;
  // The foot row (15, the last) spans the two output rows from the snapped foot point down.
  const int bottom = static_cast<int>(std::floor(foot.y + 0.5f)) + 2;
  const std::vector<std::uint32_t> scene = read_back(world.scene_target());
  ASSERT_EQ(scene.size(), 224u * 144u);
  int wrong = 0;
  for (int y = 60; y < 110; ++y) {
    for (int x = 80; x < 120; ++x) {
      const bool card = x >= left && x < left + 16 && y >= bottom - 32 && y < bottom;
      const bool drawn =
          (scene[static_cast<std::size_t>(y * 224 + x)] & 0xFFFFFF) == (kColour & 0xFFFFFF);
      if (card != drawn && wrong++ == 0) {
        ADD_FAILURE() << "(" << x << ", " << y << ") " << (card ? "lacks" : "has")
                      << " the figure's colour";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A veiled figure (its lower half at half alpha) over flat ground, partly under the UI: the
// upper half drawn as it is, the lower half blended once over the ground, the UI pixels keeping
// the ground with flag 1 and no card.
TEST_F(Mode7Gpu, AVeiledFigureBlendsItsLowerHalfOnceAndLeavesTheUiAlone) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  game::Mode7World m = model_of(test::SyntheticSurface::varied(), 88);
  for (std::uint32_t& w : m.surface.words) w &= ~0xFFu;  // no ground covers the figure
  game::Mode7Camera flat;
  flat.flat_zoom = 2;
  flat.origin_x = flat.origin_y = 400;
  // The UI: picture rows 0-79, columns 0-99, which the figure's left part reaches into.
  std::vector<std::uint32_t> ui(224 * 144, 0);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) ui[static_cast<std::size_t>(y * 224 + x)] = 0xFF0000;
  }
  ASSERT_TRUE(world.draw(m, flat, true, ui, false, false, 1, 0, 1)) << SDL_GetError();
  const std::vector<std::uint32_t> ground = read_back(world.scene_target());

  game::Mode7Sprite f = figure(9, 450.3f, 450.2f);
  f.translucent = true;
  constexpr std::uint32_t kColour = 0x00F02010u;
  std::vector<std::uint32_t> pixels(8 * 16, 0xFF000000u | kColour);
  for (std::size_t i = 8 * 8; i < pixels.size(); ++i) pixels[i] = 0x80000000u | kColour;
  f.pixels = std::make_shared<const std::vector<std::uint32_t>>(pixels);
  m.sprites = {f};
  ASSERT_TRUE(world.draw(m, flat, true, ui, false, false, 1, 0, 1)) << SDL_GetError();
  const std::vector<std::uint32_t> scene = read_back(world.scene_target());
  ASSERT_EQ(scene.size(), 224u * 144u);
  ASSERT_EQ(ground.size(), scene.size());

  const game::PicturePoint foot = flat.project(f.x, f.y);
  const int left = static_cast<int>(std::floor(foot.x + 0.5f)) - 8;
  const int bottom = static_cast<int>(std::floor(foot.y + 0.5f)) + 2;
  const int top = bottom - 32;
  ASSERT_LT(left, 100) << "the figure must reach into the UI";
  ASSERT_GE(left + 16, 100);
  int upper_wrong = 0;
  int lower_wrong = 0;
  int ui_wrong = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < left + 16; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 224 + x);
      const std::uint32_t flag = scene[i] >> 24;
      if (x < 100 && y < 80) {
        // Under the UI: the ground as it was, with flag 1.
        if ((scene[i] & 0xFFFFFF) != (ground[i] & 0xFFFFFF) || (flag & 1) == 0) ++ui_wrong;
        continue;
      }
      if (y < top + 16) {
        if ((scene[i] & 0xFFFFFF) != kColour) ++upper_wrong;
        continue;
      }
      // Once over the ground: half of each, a rounding step either way.
      for (int shift : {0, 8, 16}) {
        const int c = static_cast<int>((kColour >> shift) & 0xFF);
        const int g = static_cast<int>((ground[i] >> shift) & 0xFF);
        const int got = static_cast<int>((scene[i] >> shift) & 0xFF);
        if (std::abs(got - (c + g) / 2) > 2) {
          if (lower_wrong++ == 0) {
            ADD_FAILURE() << "(" << x << ", " << y << ") channel " << shift << ": " << got
                          << " from card " << c << " over ground " << g;
          }
        }
      }
    }
  }
  EXPECT_EQ(upper_wrong, 0);
  EXPECT_EQ(lower_wrong, 0);
  EXPECT_EQ(ui_wrong, 0);
}

// The water target read back and judged by the camera alone: each output pixel holds the world
// pixel the camera's ground() puts there (its x and y mod 256) and the water code of that
// pixel, or nothing where it is dry. In perspective, the rows where a world row appears are the
// rows project() gives for it.
TEST_F(Mode7Gpu, TheWaterTargetHoldsTheWorldPixelsTheCameraShows) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  test::SyntheticSurface s = test::SyntheticSurface::varied();
  for (std::uint32_t& w : s.water) w = w != 0 ? game::kStillWater : 0;  // one code everywhere
  game::Mode7World m = model_of(s, 88);
  m.motion = {300, 340};
  const std::vector<std::uint32_t> ui(224 * 144, 0);
  game::Mode7Camera perspective;
  perspective.pitch = 30;
  perspective.blend = 1;
  game::Mode7Camera flat;
  flat.flat_zoom = 2;
  flat.origin_x = 40;
  flat.origin_y = 24;
  const std::uint32_t code = game::kStillWater >> 16;
  struct View {
    const char* name;
    const game::Mode7Camera* camera;
  };
  for (const View& v : {View{"perspective", &perspective}, View{"flat zoom 2", &flat}}) {
    SCOPED_TRACE(v.name);
    const game::Mode7Camera& camera = *v.camera;
    ASSERT_TRUE(world.draw(m, camera, false, ui, false, false, 1, 0, 1)) << SDL_GetError();
    const std::vector<std::uint32_t> water = read_back(world.water_target());
    ASSERT_EQ(water.size(), 224u * 144u);
    int wet = 0;
    int wrong = 0;
    int misplaced_rows = 0;
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) {
        // The pixel's centre, and a quarter pixel around it for the ground table's rounding.
        bool outside = false;
        bool matched = false;
        float world_x = 0;
        for (float dy : {0.0f, -0.25f, 0.25f}) {
          for (float dx : {0.0f, -0.25f, 0.25f}) {
            const game::GroundPoint g = camera.ground(x + 0.5f + dx, y + 0.5f + dy);
            const float wx = g.x + m.motion[0];
            const float wy = g.y + m.motion[1];
            if (wx < 8 || wy < 8 || wx > 1000 || wy > 1000) outside = true;
            const std::uint32_t want =
                m.water_at(wx, wy)
                    ? (static_cast<std::uint32_t>(std::floor(wx)) & 255) << 16 |
                          (static_cast<std::uint32_t>(std::floor(wy)) & 255) << 8 | code
                    : 0;
            const std::uint32_t got = water[static_cast<std::size_t>(y * 224 + x)] & 0xFFFFFF;
            if (got == want) matched = true;
            if (dx == 0 && dy == 0) world_x = wx;
          }
        }
        if (outside) continue;
        const std::uint32_t got = water[static_cast<std::size_t>(y * 224 + x)] & 0xFFFFFF;
        if (got != 0) ++wet;
        if (!matched && wrong++ == 0) {
          ADD_FAILURE() << "(" << x << ", " << y << ") holds " << std::hex << got;
        }
        if (got == 0 || camera.flat()) continue;
        // The world row this pixel shows, whole: the one near the camera's answer with the
        // low byte the target holds.
        const float centre_y = camera.ground(x + 0.5f, y + 0.5f).y + m.motion[1];
        float row = std::floor(centre_y) - 2;
        while ((static_cast<std::uint32_t>(row) & 255) != ((got >> 8) & 255) && row < centre_y + 3)
          row += 1;
        const float from = camera.project(world_x - m.motion[0], row - m.motion[1]).y;
        const float to = camera.project(world_x - m.motion[0], row + 1 - m.motion[1]).y;
        const float centre = y + 0.5f;
        if (centre < std::min(from, to) - 0.25f || centre > std::max(from, to) + 0.25f) {
          if (misplaced_rows++ == 0) {
            ADD_FAILURE() << "world row " << row << " shown at output row " << y
                          << ", projected between " << from << " and " << to;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(misplaced_rows, 0);
    EXPECT_GT(wet, 1000) << "the surface has water in view";
  }
}

// A landmark's standing card in perspective: its opaque rows stand above the base line that
// project() gives for its foot, as tall as the card's rows at the foot's scale; lying on the
// ground (the world view's entry not begun) it spans the ground rows behind the foot instead.
TEST_F(Mode7Gpu, ALandmarkStandsAboveItsBaseLine) {
  ASSERT_TRUE(world.init(renderer)) << SDL_GetError();
  ASSERT_TRUE(world.resize(224, 144)) << SDL_GetError();
  game::Mode7World m = model_of(test::SyntheticSurface::varied(), 88);
  for (std::uint32_t& w : m.surface.words) w &= ~0xFFu;  // no ground covers the card
  game::Mode7Camera camera;
  camera.pitch = 45;
  const game::GroundPoint at = camera.ground(112, 110);
  game::Mode7Sprite tower = figure(5, std::floor(at.x), std::floor(at.y));
  tower.standing = true;
  tower.width = 8;
  tower.height = 32;
  tower.anchor_row = 31;
  constexpr std::uint32_t kColour = 0xFF12FE34u;
  tower.pixels = std::make_shared<const std::vector<std::uint32_t>>(8 * 32, kColour);
  m.sprites = {tower};
  const std::vector<std::uint32_t> ui(224 * 144, 0);
  const game::PicturePoint foot = camera.project(tower.x, tower.y);
  ASSERT_GT(foot.scale, 0);
  struct Entry {
    const char* name;
    float blend;
  };
  for (const Entry& e : {Entry{"standing", 1}, Entry{"lying", 0}}) {
    SCOPED_TRACE(e.name);
    camera.blend = e.blend;
    ASSERT_TRUE(world.draw(m, camera, false, ui, false, false, 1, 0, 1)) << SDL_GetError();
    const std::vector<std::uint32_t> scene = read_back(world.scene_target());
    ASSERT_EQ(scene.size(), 224u * 144u);
    int first = -1;
    int last = -1;
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) {
        if ((scene[static_cast<std::size_t>(y * 224 + x)] & 0xFFFFFF) == (kColour & 0xFFFFFF)) {
          if (first < 0) first = y;
          last = y;
        }
      }
    }
    ASSERT_GE(first, 0) << "the card is drawn";
    if (e.blend == 1) {
      // Its last opaque row is the foot row: it ends on the base line.
      EXPECT_LE(last, static_cast<int>(std::ceil(foot.y + foot.scale)));
      EXPECT_GE(last, static_cast<int>(std::floor(foot.y)) - 1);
      EXPECT_NEAR(first, foot.y - 31 * foot.scale, 1.5);
    } else {
      // Flat on the ground, from the ground row 31 rows behind the foot to the foot row.
      const float behind = camera.project(tower.x, tower.y - 31).y;
      EXPECT_NEAR(first, behind, 1.5);
      EXPECT_LE(last, static_cast<int>(std::ceil(camera.project(tower.x, tower.y + 1).y)));
    }
  }
}

// The world view as the frame drives it: the world renderer and the compositor's world
// instance made by the frame passes, one upload drawing the world and uploading the instance,
// the render through the focus pass, the game's UI put back from the ordinary picture, the
// minimap in its corner, and everything made again after a device reset.
TEST_F(Mode7Gpu, TheFramePassesDrawTheWorldAndRebuildItAfterAReset) {
  SDL_Texture* ordinary =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 224, 144);
  ASSERT_NE(ordinary, nullptr) << SDL_GetError();
  constexpr std::uint32_t kUiColour = 0xFF20C040u;
  upload(ordinary, std::vector<std::uint32_t>(224 * 144, kUiColour), 224);
  EnhancedPresentation enhanced(EnhancedLinks{});
  WorldPresentation p(enhanced, nullptr, [ordinary] { return ordinary; });
  struct Release {
    WorldPresentation& p;
    SDL_Texture* ordinary;
    ~Release() {
      p.passes().release(false);
      SDL_DestroyTexture(ordinary);
    }
  } release{p, ordinary};
  FramePasses& passes = p.passes();
  FrameCompositors& compositors = p.compositors();

  game::Mode7World m = model_of(test::SyntheticSurface::varied(), 88);
  game::Mode7Camera camera;
  camera.pitch = 20;
  camera.blend = 1;
  EXPECT_FALSE(compositors.world_ready()) << "nothing made yet";
  // The start-up's order: the world first, the scene instance sharing its shader.
  ASSERT_TRUE(passes.init_world(renderer, {224, 144})) << SDL_GetError();
  ASSERT_TRUE(passes.init_scene(renderer)) << SDL_GetError();
  EXPECT_FALSE(compositors.world_ready()) << "no world to draw";
  p.set_view([&] {
    WorldFrameView v;
    v.world = &m;
    v.camera = camera;
    return v;
  });
  ASSERT_TRUE(compositors.world_ready());

  // The UI covers the top-left 32 x 16 picture pixels.
  FrameDescription frame;
  frame.world_amount = frame.world_weight = 1;
  frame.game_picture.assign(224 * 144, 0xFF000000u);
  frame.ui_mask.assign(224 * 144, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) frame.ui_mask[static_cast<std::size_t>(y * 224 + x)] = 0xFF0000;
  }
  p.upload_inputs.rect_width = 448;
  p.upload_inputs.rect_height = 288;
  ASSERT_TRUE(compositors.draw_world(frame, {224, 144})) << SDL_GetError();
  EXPECT_TRUE(p.renderer().full_refresh);
  EXPECT_TRUE(compositors.world_restores_ui());

  // The target is half the game rectangle: drawn at its size and scaled up.
  SDL_Texture* out = white_target(448, 288);
  ASSERT_NE(out, nullptr) << SDL_GetError();
  SDL_SetRenderTarget(renderer, out);
  const SDL_FRect r = {0, 0, 448, 288};
  ASSERT_TRUE(passes.render_world(renderer, r, 1)) << SDL_GetError();
  ASSERT_TRUE(passes.restore_world_ui(renderer)) << SDL_GetError();
  p.minimap_inputs.shown = true;
  p.minimap_inputs.screen_state = 0x010101;
  p.minimap_inputs.still_shot = true;
  p.minimap_inputs.world_amount = p.minimap_inputs.enhanced_weight = 1;
  p.minimap_inputs.world_drawn = true;
  p.minimap_inputs.map = 88;
  passes.draw_minimap(renderer, r);
  SDL_SetRenderTarget(renderer, nullptr);
  const std::vector<std::uint32_t> picture = read_back(out);
  SDL_DestroyTexture(out);
  ASSERT_EQ(picture.size(), 448u * 288u);
  const auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y * 448 + x)]; };
  int ui_wrong = 0;
  int world_ui = 0;
  for (int y = 0; y < 288; ++y) {
    for (int x = 0; x < 448; ++x) {
      const bool in_ui = x < 64 && y < 32;
      const bool ui_colour = (at(x, y) & 0xFFFFFF) == (kUiColour & 0xFFFFFF);
      if (in_ui && !ui_colour) ++ui_wrong;
      if (!in_ui && ui_colour) ++world_ui;
    }
  }
  EXPECT_EQ(ui_wrong, 0) << "the UI comes back from the ordinary picture";
  EXPECT_EQ(world_ui, 0) << "nowhere else";
  // The minimap: one output pixel per cell at this height, 4 pixels in from the corner.
  MinimapFade fresh;
  const MinimapDraw map = lay_out_minimap(p.minimap_inputs, fresh, r, 2);
  ASSERT_TRUE(map.draw);
  EXPECT_EQ(map.rect.x, 448 - 8 - 64);
  const std::vector<std::uint32_t> plain = [&] {
    SDL_Texture* t = white_target(448, 288);
    SDL_SetRenderTarget(renderer, t);
    passes.render_world(renderer, r, 1);
    SDL_SetRenderTarget(renderer, nullptr);
    std::vector<std::uint32_t> v = read_back(t);
    SDL_DestroyTexture(t);
    return v;
  }();
  ASSERT_EQ(plain.size(), picture.size());
  int map_pixels = 0;
  int stray = 0;
  for (int y = 0; y < 288; ++y) {
    for (int x = 64; x < 448; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 448 + x);
      const bool inside = x >= map.rect.x && y >= map.rect.y;
      if (picture[i] != plain[i]) (inside ? map_pixels : stray)++;
    }
  }
  EXPECT_GT(map_pixels, 64 * 32) << "the minimap covers its corner";
  EXPECT_EQ(stray, 0);

  // A device reset: everything released, then the rebuild's order (scene first); the next
  // upload sends the whole world again.
  passes.release(true);
  EXPECT_FALSE(compositors.world_ready());
  ASSERT_TRUE(passes.init_scene(renderer)) << SDL_GetError();
  ASSERT_TRUE(passes.init_world(renderer, {224, 144})) << SDL_GetError();
  ASSERT_TRUE(compositors.draw_world(frame, {224, 144})) << SDL_GetError();
  EXPECT_TRUE(p.renderer().full_refresh);
  // A new size: the renderer and the instance follow it.
  ASSERT_TRUE(compositors.resize_world({448, 288})) << SDL_GetError();
  ASSERT_TRUE(compositors.draw_world(frame, {448, 288})) << SDL_GetError();
  EXPECT_EQ(p.renderer().output_width(), 448);
  EXPECT_EQ(p.world_graphics().output_width(), 448);
}

}  // namespace
}  // namespace tamrok
