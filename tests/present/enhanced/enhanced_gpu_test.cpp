// The Enhanced level's passes on a real GPU renderer (Mesa's software Vulkan under Xvfb): the
// compositor's picture read back and compared with the C++ reference of its shader, and the
// influence field's maximum blend. A machine without a Vulkan device, or an SDL without the
// project's patches, skips these cases and says so.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../system_libraries.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/enhanced/enhanced_frame_passes.h"
#include "present/enhanced/enhanced_graphics.h"
#include "present/enhanced/fast_forward_look.h"
#include "present/enhanced/fast_forward_vfx.h"
#include "present/enhanced/focus_pass.h"
#include "present/enhanced/gpu_shader.h"
#include "present/enhanced/water_pattern.h"
#include "scene_shader_reference.h"
#include "sdl_ext/render_states.h"

namespace tamrok {
namespace {

// Gives each test its own SDL, window and renderer. A skip in SetUp leaves out the test body but
// still runs TearDown, so the two pointers may be null there.
class EnhancedGpuTest : public testing::Test {
 protected:
  void SetUp() override {
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    // The window has the size of the scene picture, 224 by 144, so that reading it back gives one
    // pixel for each picture pixel; several tests depend on this.
    window = SDL_CreateWindow("tamrok enhanced test", 224, 144, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    renderer = create_spirv_gpu_renderer(window);
    if (renderer == nullptr) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
    // This asks about the SDL the test was compiled against; the probe texture below asks the
    // library that is actually running. Both have to agree before the passes can work on its
    // textures.
    if (!TAMROK_SDL_RENDER_STATES)
      GTEST_SKIP() << "this SDL was built without the project's patches";
    SDL_Texture* probe =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const bool exposed =
        SDL_GetPointerProperty(SDL_GetTextureProperties(probe),
                               SDL_PROP_TEXTURE_GPU_TEXTURE_POINTER, nullptr) != nullptr;
    SDL_DestroyTexture(probe);
    if (!exposed) GTEST_SKIP() << "this SDL does not expose its GPU textures (sdl_ext patch 0002)";
  }
  void TearDown() override {
    // The renderer draws into the window and is destroyed before it.
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Reads a render target, or the window for null, and puts the previous target back. On failure
  // the result is empty and `w` and `h` stay as they were, so callers check the size. The top byte
  // of a pixel carries no colour and is masked off before an exact comparison.
  std::vector<std::uint32_t> read_back(SDL_Texture* target, int& w, int& h) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_SetRenderTarget(renderer, previous);
    if (read == nullptr) return {};
    SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
    SDL_DestroySurface(read);
    if (xrgb == nullptr) return {};
    w = xrgb->w;
    h = xrgb->h;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
    // Copied row by row, because the pitch of a surface may be larger than the four bytes per
    // pixel of its width.
    for (int y = 0; y < h; ++y) {
      std::memcpy(out.data() + y * w, static_cast<std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch,
                  static_cast<std::size_t>(w) * 4);
    }
    SDL_DestroySurface(xrgb);
    return out;
  }

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

// A picture with many colours, and ownership codes with a host-UI box, a sprite and a pixel
// run whose scene picture stays untouched.
struct Scene {
  std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(kScenePixels);
  // The flat Game Boy art differs from the picture, so a blend of the two shows up in the
  // comparison.
  std::vector<std::uint32_t> gb = std::vector<std::uint32_t>(kScenePixels, 0x00306030);
  std::vector<std::uint32_t> codes = std::vector<std::uint32_t>(kScenePixels, 0);
  EnhancedParameters p;

  Scene() {
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) {
        const auto i = static_cast<std::size_t>(y * 224 + x);
        // The three channels grow at different rates and wrap at 256, so a picture shifted or
        // mirrored by a pass would not match. Pixel (100, 50), for instance, has red 550 & 255 =
        // 38, green 350 & 255 = 94 and blue 400 & 255 = 144, or 0x265E90.
        picture[i] = static_cast<std::uint32_t>(((x * 5 + y) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 |
                                                ((x * 3 + y * 2) & 0xFF));
        // A code carries the host-UI flag in bit 16 and the class of the pixel in bits 8 to 15.
        // The three rectangles do not overlap, so the order of these tests does not matter.
        if (x >= 10 && x < 40 && y >= 100 && y < 130) codes[i] = 0x010000;  // host UI
        if (x >= 150 && x < 160 && y >= 20 && y < 40) codes[i] = 200 << 8;  // sprite
        if (x >= 170 && x < 180 && y >= 20 && y < 40) codes[i] = 127 << 8;  // untouched
      }
    }
    // Weight 1 shows the enhanced look in full; a case that sets it to 0 expects the plain
    // picture.
    p.enhanced_weight = 1;
  }
};

// Counts the pixels outside the tolerance and describes the first of them in reading order. The
// biggest difference also covers pixels within the tolerance, so it tells how close a passing
// picture came to failing.
struct Comparison {
  int wrong = 0;
  int biggest = 0;
  std::string first;
};

// Compares every output pixel with `expected` (0..1 RGB per texture coordinate), within 2/255.
template <typename Expected>
Comparison compare(const std::vector<std::uint32_t>& drawn, int w, int h, Expected expected) {
  Comparison c;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The half pixel puts the sample at the centre of the output pixel, where the GPU evaluates
      // it too; at the edge, the reference could pick a neighbouring texel.
      const test::Rgb e = expected((x + 0.5f) / w, (y + 0.5f) / h);
      const std::uint32_t got = drawn[static_cast<std::size_t>(y * w + x)];
      const int channels[3] = {static_cast<int>((got >> 16) & 0xFF),
                               static_cast<int>((got >> 8) & 0xFF), static_cast<int>(got & 0xFF)};
      int worst = 0;
      for (int k = 0; k < 3; ++k) {
        // The expected value is rounded to the nearest byte first: 0.5 gives 127.5 and so 128, and
        // a drawn 126 to 130 is accepted.
        worst = std::max(worst, std::abs(channels[k] - static_cast<int>(std::lround(
                                                           e[static_cast<std::size_t>(k)] * 255))));
      }
      c.biggest = std::max(c.biggest, worst);
      // The count goes up only when the pixel is out of tolerance, because the second half of the
      // condition is not evaluated otherwise. It is 0 before the increase just once, so one
      // message is kept.
      if (worst > 2 && c.wrong++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "output pixel (%d, %d): drew %06x, expected %.3f %.3f %.3f", x, y,
                      got & 0xFFFFFF, e[0], e[1], e[2]);
        c.first = text;
      }
    }
  }
  return c;
}

// Collects pointers and copies nothing: the graphics object, the scene and the three vectors have
// to outlive the returned inputs. The uniforms are those of the last upload, so the scene to be
// compared must have been uploaded before.
test::ShaderInputs reference_inputs(const EnhancedGraphics& g, const Scene& s,
                                    const std::vector<std::uint32_t>& mask,
                                    const std::vector<std::uint32_t>& water,
                                    const std::vector<std::uint32_t>& pattern) {
  test::ShaderInputs in;
  in.u = &g.uniforms();
  // Without a background of its own, the picture itself serves as the background, and the
  // reference must make the same choice as the passes.
  in.picture = s.p.background.empty() ? &s.picture : &s.p.background;
  in.original = &s.picture;
  in.gb = &s.gb;
  in.mask = &mask;
  in.water = &water;
  in.pattern = &pattern;
  return in;
}

TEST_F(EnhancedGpuTest, CompositeMatchesTheReferenceOfItsShader) {
  EnhancedGraphics graphics;
  ASSERT_TRUE(graphics.init(renderer)) << SDL_GetError();
  const std::vector<std::uint32_t> pattern = build_water_pattern();

  struct Case {
    const char* what;
    // The setups capture nothing, so plain function pointers are enough to hold them.
    void (*setup)(Scene&);
  };
  const Case cases[] = {
      {"identity: no grade, bloom, lights, water or fade", [](Scene&) {}},
      {"enhanced weight 0 returns the unaltered picture",
       [](Scene& s) {
         // The warm grade and the water are switched on as well, so an unaltered result shows that
         // weight 0 overrides them and not that there was nothing to do.
         s.p.enhanced_weight = 0;
         s.p.warm_grade = 1;
         s.p.water_strength = 1;
         s.p.water_map.assign(kScenePixels, 0x000012);
       }},
      {"water of kind 3 at depth 5, graded",
       [](Scene& s) {
         s.p.warm_grade = 0.5f;
         s.p.water_strength = 1.2f;
         s.p.frame = 700;
         s.p.water_map.assign(kScenePixels, 0);
         for (int y = 60; y < 144; ++y) {
           for (int x = 0; x < 224; ++x) {
             // The low byte holds the kind in its upper and the depth in its lower four bits, so
             // 0x35 is kind 3 at depth 5. The two bytes above it run with the column and the row
             // and repeat after 64 of them.
             s.p.water_map[static_cast<std::size_t>(y * 224 + x)] =
                 static_cast<std::uint32_t>((x * 4) & 0xFF) << 16 |
                 static_cast<std::uint32_t>((y * 4) & 0xFF) << 8 | 0x35;
           }
         }
       }},
      {"a palette fade and the Game Boy art blended in",
       [](Scene& s) {
         s.p.palette_fade = {0.1f, 0.8f};
         s.p.gb_weight = 0.25f;
       }},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case, so that no setting of one case carries over to the next, while
    // the graphics object is kept and has to cope with the change.
    Scene scene;
    c.setup(scene);
    ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p))
        << c.what << ": " << SDL_GetError();
    SDL_Texture* out = graphics.render(true);
    ASSERT_NE(out, nullptr) << c.what << ": " << SDL_GetError();
    int w = 0;
    int h = 0;
    const std::vector<std::uint32_t> drawn = read_back(out, w, h);
    // The output is three times as wide and as high as the 224 by 144 picture.
    ASSERT_EQ(w, 672) << c.what;
    ASSERT_EQ(h, 432) << c.what;
    std::vector<std::uint32_t> mask;
    build_ownership_mask(scene.codes, mask);
    // An empty water map means no water, which the reference gets as a full map of zeros because
    // it reads one entry per scene pixel.
    const std::vector<std::uint32_t> water =
        scene.p.water_map.empty() ? std::vector<std::uint32_t>(kScenePixels, 0) : scene.p.water_map;
    // Made after the upload, because the uniforms it points to are filled in from the parameters
    // of this case.
    const test::ShaderInputs in = reference_inputs(graphics, scene, mask, water, pattern);
    const Comparison result =
        compare(drawn, w, h, [&](float u, float v) { return test::composite(in, u, v); });
    EXPECT_EQ(result.wrong, 0) << c.what << "; first: " << result.first << "; largest difference "
                               << result.biggest;
    // The plain cases are recognised by the start of their text, so rewording these descriptions
    // changes which checks a case gets.
    const bool plain_case = std::string(c.what).starts_with("identity") ||
                            std::string(c.what).starts_with("enhanced weight");
    // Guards against a test that passes because shader and reference both do nothing. It counts
    // the scene pixels whose blue moves by more than 8 of 255 in the reference; more than 1000 of
    // the 32256 must do so where a look is set.
    int altered = 0;
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) {
        const test::Rgb e = test::composite(in, (x + 0.5f) / 224, (y + 0.5f) / 144);
        const std::uint32_t p = scene.picture[static_cast<std::size_t>(y * 224 + x)];
        altered += std::abs(e[2] * 255 - static_cast<float>(p & 0xFF)) > 8;
      }
    }
    if (!plain_case) {
      EXPECT_GT(altered, 1000) << c.what << ": the look changes the picture";
    }
    if (plain_case) {
      // These two are the picture itself: the reference agrees with the plain picture too.
      const Comparison plain = compare(drawn, w, h, [&](float u, float v) {
        // Cutting off the fraction finds the source pixel under an output pixel: column 4 of 672
        // gives 4.5 / 672 * 224 = 1.5 and so column 1. Three by three output pixels share one
        // source pixel.
        const auto x = static_cast<std::size_t>(u * 224);
        const auto y = static_cast<std::size_t>(v * 144);
        const std::uint32_t p = scene.picture[y * 224 + x];
        return test::Rgb{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f,
                         (p & 0xFF) / 255.0f};
      });
      EXPECT_EQ(plain.wrong, 0) << c.what << ": the unaltered picture; first: " << plain.first;
    }
  }
}

TEST_F(EnhancedGpuTest, BloomOfAFlatBrightAreaIsBlackAndABrightSpotGlows) {
  EnhancedGraphics graphics;
  ASSERT_TRUE(graphics.init(renderer)) << SDL_GetError();
  const std::vector<std::uint32_t> pattern = build_water_pattern();
  Scene scene;
  // One bright colour everywhere: bright enough to start the bloom passes, but with no pixel
  // brighter than its surroundings.
  scene.picture.assign(kScenePixels, 0x00E8E8E8);
  scene.codes.assign(kScenePixels, 0);
  scene.p.bloom = 1;
  ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p)) << SDL_GetError();
  SDL_Texture* out = graphics.render(true);
  ASSERT_NE(out, nullptr) << SDL_GetError();
  // Without this check a skipped bloom chain would also leave the picture without glow, and the
  // comparison below would prove nothing.
  EXPECT_GT(graphics.counters().bloom_pixels, 0u) << "the bloom passes ran";
  int w = 0;
  int h = 0;
  const std::vector<std::uint32_t> flat = read_back(out, w, h);
  std::vector<std::uint32_t> mask;
  build_ownership_mask(scene.codes, mask);
  const std::vector<std::uint32_t> water(kScenePixels, 0);
  const test::ShaderInputs in = reference_inputs(graphics, scene, mask, water, pattern);  // glow 0
  const Comparison result =
      compare(flat, w, h, [&](float u, float v) { return test::composite(in, u, v); });
  EXPECT_EQ(result.wrong, 0) << "a flat area has no local contrast, so no glow; first: "
                             << result.first;

  // A bright block on a dark ground: its surroundings pick up glow.
  scene.picture.assign(kScenePixels, 0x00101010);
  // The block covers columns 100 to 123 and rows 60 to 83, well away from the edges of the
  // picture.
  for (int y = 60; y < 84; ++y) {
    for (int x = 100; x < 124; ++x)
      scene.picture[static_cast<std::size_t>(y * 224 + x)] = 0x00FFFFFF;
  }
  ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p));
  ASSERT_NE(graphics.render(true), nullptr) << SDL_GetError();
  const std::vector<std::uint32_t> spot = read_back(graphics.render(false), w, h);
  // In the output, which is three times as large, this is the corner of source pixel (127, 72),
  // level with the middle of the block and a few columns to its right. The ground is 0x10, so a
  // value above 0x12 is more than the rounding allowed elsewhere.
  const std::uint32_t beside = spot[static_cast<std::size_t>(72 * 3 * w + 127 * 3)];
  EXPECT_GT(beside & 0xFF, 0x12u) << "the dark pixel just right of the block glows: " << std::hex
                                  << beside;
}

TEST_F(EnhancedGpuTest, PassesRunInOrderAndTheBloomChainOnlyWhenItCanGlow) {
  using Log = std::vector<std::string>;
  // Copies the names into strings. They are C strings, which would otherwise be compared by
  // address, and the next render changes the log.
  const auto log_of = [](const EnhancedGraphics& g) {
    return Log(g.pass_log().begin(), g.pass_log().end());
  };
  EnhancedGraphics scene;
  ASSERT_TRUE(scene.init(renderer)) << SDL_GetError();
  Scene s;
  s.p.bloom = 1;
  ASSERT_TRUE(scene.upload(s.picture, s.gb, s.codes, s.p));
  ASSERT_NE(scene.render(true), nullptr) << SDL_GetError();
  // The composite comes last because it uses the glow that the three passes before it prepare:
  // bright parts first, then the blur in x and in y.
  EXPECT_EQ(log_of(scene), (Log{"bloom-extract", "bloom-x", "bloom-y", "effect-composite"}));
  s.picture.assign(kScenePixels, 0);  // all dark: brightness 0, no bloom chain
  ASSERT_TRUE(scene.upload(s.picture, s.gb, s.codes, s.p));
  ASSERT_NE(scene.render(false), nullptr) << SDL_GetError();
  EXPECT_EQ(log_of(scene), (Log{"effect-composite"})) << "the composite still runs";

  // The world-view instance on three textures of the world renderer, sharing the shader.
  SDL_Texture* world[3];
  for (SDL_Texture*& t : world) {
    t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 448, 288);
    ASSERT_NE(t, nullptr) << SDL_GetError();
  }
  {
    // The inner scope ends the view before the world textures it draws into are destroyed. The
    // instance whose shader it shares is declared outside and outlives it.
    EnhancedGraphics view;
    ASSERT_TRUE(view.init(renderer, world[0], world[1], world[2], &scene)) << SDL_GetError();
    EXPECT_TRUE(view.external());
    Scene w;
    ASSERT_TRUE(view.upload(w.picture, w.gb, w.codes, w.p));
    SDL_Texture* finish = view.render(false);
    ASSERT_NE(finish, nullptr) << SDL_GetError();
    // With textures supplied from outside, the result has their size of 448 by 288 and not the 672
    // by 432 of an instance that makes its own.
    EXPECT_EQ(finish->w, 448);
    // Here the composite is followed by two passes that the instance for the ordinary scene does
    // not run.
    EXPECT_EQ(log_of(view),
              (Log{"effect-composite", "effect-multiply-layer", "effect-layer-finish"}));
    EXPECT_FALSE(view.present(finish, world[0], SDL_FRect{0, 0, 448, 288}, false))
        << "the world-view instance has no final draw of its own";
  }
  for (SDL_Texture* t : world) SDL_DestroyTexture(t);
}

TEST_F(EnhancedGpuTest, UnchangedFramesDrawNothingAndRegionRestoreNeedsHostUi) {
  EnhancedGraphics graphics;
  ASSERT_TRUE(graphics.init(renderer)) << SDL_GetError();
  Scene scene;
  ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p));
  SDL_Texture* first = graphics.render(false);
  ASSERT_NE(first, nullptr) << SDL_GetError();
  EXPECT_EQ(graphics.counters().passes, 1u) << "no bloom: only the composite";
  ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p));
  // The same texture comes back, so a caller may go on drawing it without knowing that no pass
  // ran.
  EXPECT_EQ(graphics.render(false), first);
  // The count covers the latest frame and not the whole life of the object; otherwise it would
  // still be 1 from the first render.
  EXPECT_EQ(graphics.counters().passes, 0u) << "an identical frame draws nothing";

  SDL_Texture* ordinary =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 224, 144);
  ASSERT_NE(ordinary, nullptr);
  const SDL_FRect rect{0, 0, 224, 144};
  // With the last argument true, only the host-UI regions are restored from the ordinary texture.
  // The codes contain a single such box, at columns 10 to 39 and rows 100 to 129, which makes one
  // draw.
  EXPECT_TRUE(graphics.present(first, ordinary, rect, true)) << SDL_GetError();
  EXPECT_EQ(graphics.counters().present_draws, 1u) << "one host-UI region";
  scene.codes.assign(kScenePixels, 0);
  ASSERT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p));
  // Read after the upload, so that nothing but the present call below can account for a change.
  const std::uint64_t before = graphics.counters().present_draws;
  EXPECT_TRUE(graphics.present(first, ordinary, rect, true)) << "no host UI: nothing to draw";
  EXPECT_EQ(graphics.counters().present_draws, before);
  // With the last argument false the scene itself is drawn, and this works without any host UI in
  // the codes.
  EXPECT_TRUE(graphics.present(first, ordinary, rect, false)) << SDL_GetError();
  SDL_DestroyTexture(ordinary);
}

TEST_F(EnhancedGpuTest, FocusKeepsTheMiddleSharpAndBlursTheEdges) {
  FocusPass focus;
  ASSERT_TRUE(focus.init(renderer)) << SDL_GetError();
  // A checkerboard of single pixels is the finest detail a picture can hold, so even a slight blur
  // changes its blacks and whites.
  std::vector<std::uint32_t> checks(kScenePixels);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 224; ++x)
      checks[static_cast<std::size_t>(y * 224 + x)] = (x + y) % 2 ? 0xFFFFFF : 0;
  }
  SDL_Texture* picture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 224, 144);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, 224, 144);
  ASSERT_TRUE(SDL_UpdateTexture(picture, nullptr, checks.data(), 224 * 4));
  // Nearest scaling is set so that the end of the test can tell whether the pass put it back after
  // drawing.
  SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_NEAREST);
  const SDL_FRect rect{0, 0, 224, 144};
  // Draws the picture into the target at the given strength and returns it without the undefined
  // top byte, since the checkerboard it is compared with has zeros there.
  const auto drawn = [&](float strength) {
    SDL_SetRenderTarget(renderer, target);
    EXPECT_TRUE(focus.draw(picture, rect, strength, 0.5f)) << SDL_GetError();
    SDL_SetRenderTarget(renderer, nullptr);
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> out = read_back(target, w, h);
    for (std::uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  };
  EXPECT_EQ(drawn(0), checks) << "strength 0 draws the picture plainly";
  const std::vector<std::uint32_t> tilted = drawn(1);
  ASSERT_EQ(tilted.size(), checks.size());
  // Leaves a margin of 33 pixels on all sides, so columns 33 to 190 and rows 33 to 110 must come
  // through unchanged, to the last bit.
  for (int y = 33; y < 144 - 33; ++y) {
    for (int x = 33; x < 224 - 33; ++x) {
      const auto i = static_cast<std::size_t>(y * 224 + x);
      ASSERT_EQ(tilted[i], checks[i])
          << "pixel (" << x << ", " << y << ") lies inside the sharp middle";
    }
  }
  // Pixel (1, 72) is white in the checkerboard, as 1 + 72 is odd. A value strictly between black
  // and white can come only from mixing it with its black neighbours.
  const std::uint32_t edge = tilted[static_cast<std::size_t>(72 * 224 + 1)];
  EXPECT_NE(edge & 0xFF, 0u) << "the edge is blurred toward grey";
  EXPECT_NE(edge & 0xFF, 0xFFu) << "the edge is blurred toward grey";
  // Starts as the other mode, so a query that fails cannot pass for a restored setting.
  SDL_ScaleMode scale = SDL_SCALEMODE_LINEAR;
  SDL_GetTextureScaleMode(picture, &scale);
  EXPECT_EQ(scale, SDL_SCALEMODE_NEAREST) << "the texture's own scaling is restored";
  SDL_DestroyTexture(picture);
  SDL_DestroyTexture(target);
}

TEST_F(EnhancedGpuTest, FastForwardGhostMatchesTheSoftwareLookAndSparesHostUi) {
  FastForwardVfx vfx;
  std::vector<std::uint32_t> codes(kScenePixels, 0);
  // Marks the top 20 rows as host UI, which the ghost has to leave alone.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 224; ++x) codes[static_cast<std::size_t>(y * 224 + x)] = 0x010000;
  }
  Scene first;
  std::vector<std::uint32_t> second(kScenePixels);
  // Flips all bits of red and one bit each of green and blue, so the two frames differ at every
  // pixel and a ghost of the first is visible wherever it is drawn.
  for (std::size_t i = 0; i < kScenePixels; ++i) second[i] = first.picture[i] ^ 0x00FF8040u;
  SDL_Texture* source =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 224, 144);
  const SDL_FRect game{0, 0, 224, 144};
  const float time = 2.0f;
  std::vector<std::uint32_t> window;
  // The two frames go through the same object: the first leaves behind the picture that the second
  // shows as its ghost. What is drawn between begin and end is what the effect works on, and its
  // result lands in the window.
  for (const std::vector<std::uint32_t>* picture : {&first.picture, &second}) {
    ASSERT_TRUE(vfx.begin(renderer, 224, 144)) << SDL_GetError();
    SDL_UpdateTexture(source, nullptr, picture->data(), 224 * 4);
    SDL_RenderTexture(renderer, source, nullptr, nullptr);
    // Persistence 1: the result is the ghost alone, which has no grain.
    EXPECT_TRUE(vfx.end(game, codes, 1.0f, 1.0f, time)) << SDL_GetError();
    int w = 0;
    int h = 0;
    window = read_back(nullptr, w, h);
    ASSERT_EQ(window.size(), kScenePixels);
    // Compares the addresses, not the contents, to tell which of the two frames this is.
    if (picture == &first.picture) {
      // The first frame is its own previous frame: no ghost outside the dark band.
      std::vector<std::uint32_t> expected = first.picture;
      // The software look changes `expected` in place and takes the previous frame as its second
      // argument; for the first frame that is the frame itself.
      fast_forward_pixels(expected, first.picture, 224, 144, game, codes, 1, 1, time);
      const Comparison c = compare(window, 224, 144, [&](float u, float v) {
        const std::uint32_t p = expected[static_cast<std::size_t>(static_cast<int>(v * 144) * 224 +
                                                                  static_cast<int>(u * 224))];
        return test::Rgb{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f,
                         (p & 0xFF) / 255.0f};
      });
      EXPECT_EQ(c.wrong, 0) << "first frame; first: " << c.first;
    }
  }
  // Now the first picture is the previous frame, with the same persistence, strength and time as
  // in the GPU passes, so the results can be compared pixel by pixel.
  std::vector<std::uint32_t> expected = second;
  fast_forward_pixels(expected, first.picture, 224, 144, game, codes, 1, 1, time);
  const Comparison c = compare(window, 224, 144, [&](float u, float v) {
    const std::uint32_t p = expected[static_cast<std::size_t>(static_cast<int>(v * 144) * 224 +
                                                              static_cast<int>(u * 224))];
    return test::Rgb{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f};
  });
  EXPECT_EQ(c.wrong, 0) << "the ghost of the first frame in the second; first: " << c.first;
  // Takes every 17th pixel of row 5, from column 0 to 221. The row lies inside the host-UI band,
  // so it must show the second frame exactly, without the tolerance of the comparison above.
  for (int x = 0; x < 224; x += 17) {
    EXPECT_EQ(window[static_cast<std::size_t>(5 * 224 + x)] & 0xFFFFFF,
              second[static_cast<std::size_t>(5 * 224 + x)])
        << "host UI pixel (" << x << ", 5) stays clean";
  }
  SDL_DestroyTexture(source);
}

TEST_F(EnhancedGpuTest, FramePassesDrawTheSceneOnlyWhileASceneIsGiven) {
  SDL_Texture* ordinary =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 224, 144);
  ASSERT_NE(ordinary, nullptr) << SDL_GetError();
  // One flat colour for the ordinary texture makes it easy to tell which parts of the window came
  // from it and not from the scene.
  const std::vector<std::uint32_t> teal(kScenePixels, 0x00123456);
  ASSERT_TRUE(SDL_UpdateTexture(ordinary, nullptr, teal.data(), 224 * 4));
  ScriptedSceneSource source;
  EnhancedLinks links;
  // The passes ask for the ordinary texture through this function when they need it. It refers to
  // the local variable, so both have to stay alive as long as the presentation.
  links.ordinary = [&] { return ordinary; };
  EnhancedPresentation enhanced(links);
  EXPECT_TRUE(enhanced.passes().enhanced_built());
  ASSERT_TRUE(enhanced.passes().init_scene(renderer)) << SDL_GetError();
  FrameDescription frame;
  Scene scene;
  frame.frame_picture = scene.picture;
  frame.game_picture = scene.picture;
  EXPECT_FALSE(enhanced.compositors().scene_ready()) << "no source: the WSC picture shows";
  // A source plugged into the running passes: still no scene until it is given one.
  enhanced.set_source(&source);
  // Being ready takes three things: passes that are set up, a source, and a scene in that source.
  // This test adds them one at a time and later removes the source and the passes again.
  EXPECT_FALSE(enhanced.compositors().scene_ready()) << "no scene: the WSC picture shows";
  EXPECT_FALSE(enhanced.compositors().upload_scene(frame));

  EnhancedScene given;
  given.codes = scene.codes;
  // From here on the source has a scene to give; its codes still mark the host-UI box that is
  // checked in the window below.
  source.set(given);
  EXPECT_TRUE(enhanced.compositors().scene_ready());
  ASSERT_TRUE(enhanced.compositors().upload_scene(frame)) << SDL_GetError();
  // The scene is rendered for an output of 672 by 432 but drawn into a rectangle of the size of
  // the window, so the pixels read back below line up with the scene picture.
  EXPECT_TRUE(enhanced.passes().render_scene(renderer, SDL_FRect{0, 0, 224, 144}, {672, 432}))
      << SDL_GetError();
  int w = 0;
  int h = 0;
  const std::vector<std::uint32_t> window = read_back(nullptr, w, h);
  ASSERT_EQ(window.size(), kScenePixels);
  // No grade, lights or water (the settings are absent): the picture comes through, its
  // host-UI box from the ordinary texture.
  EXPECT_EQ(window[static_cast<std::size_t>(50 * 224 + 100)] & 0xFFFFFF,
            scene.picture[static_cast<std::size_t>(50 * 224 + 100)]);
  // Pixel (20, 110) lies in the host-UI box, so the colour of the ordinary texture is expected and
  // not that of the scene.
  EXPECT_EQ(window[static_cast<std::size_t>(110 * 224 + 20)] & 0xFFFFFF, 0x123456u);
  enhanced.set_source(nullptr);
  EXPECT_FALSE(enhanced.compositors().scene_ready()) << "unplugged: the WSC picture shows";
  // The source is plugged in again with its scene before the release, so the refusal that follows
  // can only come from the released passes.
  enhanced.set_source(&source);
  enhanced.passes().release(false);
  EXPECT_FALSE(enhanced.compositors().scene_ready()) << "released passes draw nothing";
  SDL_DestroyTexture(ordinary);
}

// Before the first frame the compositor runs once over a grey picture and draws it into the
// game rectangle, the focus pass after it; passes never set up draw nothing and do not fail.
TEST_F(EnhancedGpuTest, WarmUpDrawsTheCompositorOnceOverAGreyPicture) {
  SDL_Texture* ordinary =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 224, 144);
  ASSERT_NE(ordinary, nullptr) << SDL_GetError();
  EnhancedLinks links;
  links.ordinary = [&] { return ordinary; };
  EnhancedPresentation enhanced(links);
  const SDL_FRect rect{0, 0, 224, 144};
  // A black window to start with: any grey found at the end was drawn by the warm-up.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  // Nothing has been set up yet, so this call must succeed without drawing; the draw counter
  // confirms it.
  EXPECT_TRUE(enhanced.passes().warm_up(renderer, rect)) << "nothing set up: nothing to warm";
  EXPECT_EQ(enhanced.scene_graphics().counters().present_draws, 0u);
  ASSERT_TRUE(enhanced.passes().init_scene(renderer)) << SDL_GetError();
  ASSERT_TRUE(enhanced.passes().init_focus(renderer)) << SDL_GetError();
  ASSERT_TRUE(enhanced.passes().warm_up(renderer, rect)) << SDL_GetError();
  const std::vector<const char*>& log = enhanced.scene_graphics().pass_log();
  // The log holds C strings, and the conversion makes this a comparison of the text and not of
  // addresses.
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const char* pass) { return std::string(pass) == "effect-composite"; }),
            log.end());
  // One draw into the window in total, which also shows that the earlier call did not count.
  EXPECT_EQ(enhanced.scene_graphics().counters().present_draws, 1u);
  int w = 0;
  int h = 0;
  const std::vector<std::uint32_t> window = read_back(nullptr, w, h);
  ASSERT_EQ(window.size(), kScenePixels);
  // Looks at the first pixel, the centre (112, 72) and the last pixel, so a warm-up that covered
  // only part of the rectangle is noticed.
  for (const std::size_t at : {std::size_t{0}, std::size_t{72 * 224 + 112}, kScenePixels - 1}) {
    // Checks blue, green and red separately; a grey with a colour cast would fail in one of them.
    // The margin of 6 leaves room for the rounding of the passes in between.
    for (const int shift : {0, 8, 16}) {
      EXPECT_NEAR(static_cast<int>((window[at] >> shift) & 0xFF), 0x80, 6)
          << "pixel " << at << " is 0x" << std::hex << window[at];
    }
  }
  SDL_DestroyTexture(ordinary);
}

// The final draw over a flat grey battle scene with one enemy group (its pixels class 255 at
// columns 100-119, rows 30-49) targeted: with the battle lighting the background above row 80
// dims, the enemy brightens and the cells beside it take the outline colour; rows 80 and below,
// and the whole frame without the battle lighting, keep the picture.
TEST_F(EnhancedGpuTest, FinalDrawLightsTheBattleAboveRow80AndOutlinesTheTarget) {
  EnhancedGraphics graphics;
  ASSERT_TRUE(graphics.init(renderer)) << SDL_GetError();
  // The same flat grey serves as the scene, the Game Boy art and the ordinary texture, so whatever
  // differs from 0x80 at the end was made by the lighting of the final draw.
  const std::vector<std::uint32_t> grey(kScenePixels, 0x00808080);
  SDL_Texture* ordinary =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 224, 144);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, 224, 144);
  ASSERT_NE(ordinary, nullptr) << SDL_GetError();
  ASSERT_NE(target, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_UpdateTexture(ordinary, nullptr, grey.data(), 224 * 4));
  std::vector<std::uint32_t> codes(kScenePixels, 0);
  for (int y = 30; y < 50; ++y) {
    // Class 255 sits in bits 8 to 15 of the code and marks the 20 by 20 block as belonging to the
    // enemy group.
    for (int x = 100; x < 120; ++x) codes[static_cast<std::size_t>(y * 224 + x)] = 255 << 8;
  }
  // One channel is enough here, since the picture is grey and the tests ask only for brighter,
  // darker or unchanged.
  const auto red = [](const std::vector<std::uint32_t>& px, int x, int y) {
    return static_cast<int>((px[static_cast<std::size_t>(y * 224 + x)] >> 16) & 0xFF);
  };
  // Both rounds use the same group and the same target weight; the lighting switch is the only
  // difference, so the first round shows that the switch alone turns the dimming, the outline and
  // the brightening on.
  for (const bool lit : {false, true}) {
    EnhancedParameters p;
    p.battle_lighting = lit ? 1.0f : 0.0f;
    // The group is placed at (110, 40), the middle of the block marked above, and the weight of 1
    // in the next statement makes it the target.
    p.battle_groups[0] = {110, 40, 0, 1.5f};
    p.target_weight[0] = 1;
    ASSERT_TRUE(graphics.upload(grey, grey, codes, p)) << SDL_GetError();
    SDL_Texture* scene = graphics.render(true);
    ASSERT_NE(scene, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_SetRenderTarget(renderer, target));
    ASSERT_TRUE(graphics.present(scene, ordinary, SDL_FRect{0, 0, 224, 144}, false))
        << SDL_GetError();
    SDL_SetRenderTarget(renderer, nullptr);
    int w = 0;
    int h = 0;
    // Read from the separate target texture, because the final draw went there and not to the
    // window.
    const std::vector<std::uint32_t> drawn = read_back(target, w, h);
    ASSERT_EQ(drawn.size(), kScenePixels);
    int changed_below = 0;
    // Adds up all deviating pixels of rows 80 to 143, so a fault there is reported once and not
    // for thousands of pixels.
    for (int y = 80; y < 144; ++y) {
      for (int x = 0; x < 224; ++x) changed_below += std::abs(red(drawn, x, y) - 0x80) > 2;
    }
    EXPECT_EQ(changed_below, 0) << "rows 80 and below keep the picture (lit " << lit << ")";
    if (!lit) {
      EXPECT_NEAR(red(drawn, 5, 5), 0x80, 2) << "without battle lighting the background stays";
      EXPECT_NEAR(red(drawn, 99, 40), 0x80, 2) << "without battle lighting there is no outline";
      EXPECT_NEAR(red(drawn, 110, 40), 0x80, 2) << "without battle lighting the enemy stays";
      continue;
    }
    // Far from the group, inside the vignette's ellipse, the background dims by 0.82.
    EXPECT_NEAR(red(drawn, 8, 40), 0x80 * 0.82, 3) << "the background dims";
    // The cell left of the enemy touches it: the outline colour at weight 0.7 + 0.3 * 0.5/1.2.
    EXPECT_GT(red(drawn, 99, 40), 220) << "the cell beside the target is outlined";
    // Column 120 is the first one to the right of the block, whose last column is 119, so the
    // outline is checked on both sides.
    EXPECT_GT(red(drawn, 120, 35), 220) << "the cell right of the target is outlined";
    // Grey dimmed by 0.82 is about 105, well below the 128 of the picture; an outline reaching
    // this far would lift it above.
    EXPECT_LT(red(drawn, 96, 40), 0x80) << "three cells away is no outline, only dimmed";
    // The enemy's own pixels are brightened by its emphasis: 1 + 0.15 * 0.5.
    EXPECT_NEAR(red(drawn, 110, 40), 0x80 * 1.075, 3) << "the targeted enemy brightens";
  }
  SDL_DestroyTexture(target);
  SDL_DestroyTexture(ordinary);
}

// With the presentation trace open, the upload writes its rows in order and the influence layer
// it drew is written at the next view, and again at every later view until it is redrawn.
TEST_F(EnhancedGpuTest, TraceRowsOfTheUploadAndItsInfluenceLayer) {
  const std::string path = testing::TempDir() + "enhanced_trace.csv";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  presentation_diagnostics::Trace& trace = presentation_diagnostics::trace();
  // The trace is shared by the whole process. One left open would mix its rows into this file, so
  // the test stops before it attaches its own.
  ASSERT_FALSE(trace.open()) << "another test left the trace open";
  trace.attach(file);
  EnhancedGraphics graphics;
  // Kept in a variable and not asserted: an early return here would leave the shared trace open
  // for the tests that follow. For the same reason nothing between attaching and closing ends the
  // test.
  bool made = graphics.init(renderer);
  EXPECT_TRUE(made) << SDL_GetError();
  Scene scene;
  scene.p.light_strength = 1;
  PointLight lamp;
  lamp.x = 60;
  lamp.y = 50;
  lamp.radius = 20;
  lamp.r = lamp.g = lamp.b = lamp.intensity = 1;
  scene.p.lights.push_back(lamp);
  // The frame number changes from view to view while the picture and the lamp stay the same, so
  // the influence layer needs drawing only the first time.
  for (std::uint64_t frame : {7, 8, 9}) {
    trace.begin(frame);
    scene.p.frame = frame;
    if (made) {
      EXPECT_TRUE(graphics.upload(scene.picture, scene.gb, scene.codes, scene.p));
      EXPECT_NE(graphics.render(false), nullptr) << SDL_GetError();
    }
  }
  trace.close();  // writes the last view's pending rows and closes the file
  if (!made) return;
  std::string text;
  std::FILE* in = std::fopen(path.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) text += buffer;
  std::fclose(in);
  std::remove(path.c_str());

  std::vector<std::string> rows;
  std::istringstream lines(text);
  // Cuts each line at its last comma. The hashes are not compared with fixed values; the names,
  // their order and the byte counts are.
  for (std::string line; std::getline(lines, line);) {
    // view,game_frame,component,bytes: the hash is left out.
    rows.push_back(line.substr(0, line.rfind(',')));
  }
  // A row counts the eight bytes of the element count and then the data: 8 + 4 * 32256 = 129032
  // for a full picture. A range with nothing in it, such as the water here, comes to 8.
  const std::string picture_bytes = std::to_string(8 + 4 * kScenePixels);
  const std::vector<std::string> first_view = {"view,game_frame,component,bytes",
                                               "0,7,Enhanced.picture," + picture_bytes,
                                               "0,7,Enhanced.gb," + picture_bytes,
                                               "0,7,Enhanced.mask," + picture_bytes,
                                               "0,7,Enhanced.water,8",
                                               "0,7,Enhanced.background,8",
                                               "0,7,Enhanced.actors,8",
                                               "0,7,Enhanced.lights,68",
                                               "0,7,Enhanced.uniforms,512"};
  // The size is asserted first, because the loop below reads the rows by index.
  ASSERT_GE(rows.size(), first_view.size()) << text;
  for (std::size_t i = 0; i < first_view.size(); ++i) {
    EXPECT_EQ(rows[i], first_view[i]) << "row " << i << " of\n" << text;
  }
  // Layer 0 (the lamp) was drawn in view 0 only; its row is written with views 0 and 1 (at the
  // next begin) and view 2 (at the close), each time with the same hash.
  std::vector<std::string> layer_rows;
  // Goes through the text a second time, since the rows above have lost the hash that is needed
  // here.
  std::istringstream again(text);
  for (std::string line; std::getline(again, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
    // Only complete rows with five fields are taken. The component ends in the layer number, so
    // ".0" selects the layer of the lamp.
    if (fields.size() == 5 && fields[2].starts_with("Influence.") && fields[2].ends_with(".0")) {
      layer_rows.push_back(line);
    }
  }
  ASSERT_EQ(layer_rows.size(), 3u) << text;
  for (std::size_t view = 0; view < 3; ++view) {
    // Four characters cover the view, the frame and both commas, as in "0,7,"; this holds because
    // both numbers have a single digit in this test.
    EXPECT_EQ(layer_rows[view].substr(0, 4),
              std::to_string(view) + "," + std::to_string(7 + view) + ",")
        << layer_rows[view];
    // The text from the last comma on is the hash, compared with that of the view in which the
    // layer was drawn.
    EXPECT_EQ(layer_rows[view].substr(layer_rows[view].rfind(',')),
              layer_rows[0].substr(layer_rows[0].rfind(',')))
        << "the undrawn layer repeats its hash";
  }
}

TEST_F(EnhancedGpuTest, InfluenceLayersTakeTheMaximumAndDarknessGoesToAlpha) {
  InfluenceBuffer buffer;
  // Asks for three layers, numbered 0 to 2; the measurements below use the last of them and the
  // light off the picture uses layer 0.
  ASSERT_TRUE(buffer.init(renderer, 224, 144, 3)) << SDL_GetError();
  PointLight glow;
  glow.x = 112;
  glow.y = 72;
  glow.radius = 12;
  glow.r = glow.g = glow.b = 1;
  glow.intensity = 0.5f;
  glow.kind = 6;
  // A copy that differs in its kind alone, at the same place and strength, so any change it makes
  // to the result is due to its being darkness.
  PointLight dark = glow;
  dark.kind = 7;
  // Draws the glow once or twice, with or without the darkness, between one begin and end, and
  // returns the centre pixel of the layer. The layer becomes the render target for reading, and
  // the window is set again afterwards.
  const auto centre = [&](int layer, bool twice, bool with_dark) {
    EXPECT_TRUE(buffer.begin(layer)) << SDL_GetError();
    EXPECT_TRUE(buffer.light(glow, {}, layer));
    if (twice) {
      EXPECT_TRUE(buffer.light(glow, {}, layer));
    }
    if (with_dark) {
      EXPECT_TRUE(buffer.light(dark, {}, layer));
    }
    EXPECT_TRUE(buffer.end()) << SDL_GetError();
    SDL_SetRenderTarget(renderer, buffer.layer(layer));
    const SDL_Rect one{112, 72, 1, 1};
    SDL_Surface* s = SDL_RenderReadPixels(renderer, &one);
    SDL_SetRenderTarget(renderer, nullptr);
    // Stays at zero when the pixel cannot be read, which then fails the check on the brightness of
    // the first result.
    std::array<float, 4> rgba{};
    if (s != nullptr) {
      // Floats are needed because the tolerance of 0.001 used below is finer than one step of an
      // 8-bit channel, about 0.004.
      SDL_Surface* f = SDL_ConvertSurface(s, SDL_PIXELFORMAT_RGBA128_FLOAT);
      if (f != nullptr) std::memcpy(rgba.data(), f->pixels, sizeof rgba);
      // The conversion may have failed and left a null pointer, which this call accepts.
      SDL_DestroySurface(f);
      SDL_DestroySurface(s);
    }
    return rgba;
  };
  const auto once = centre(2, false, false);
  const auto both = centre(2, true, false);
  const auto darkened = centre(2, false, true);
  EXPECT_GT(once[0], 0.3f) << "a spell glow lights its centre";
  // Adding the lights up would roughly double a value that is above 0.3, far outside this
  // tolerance; only the larger of two equal values leaves it unchanged.
  EXPECT_NEAR(both[0], once[0], 1e-3f) << "two equal lights give the value of one";
  EXPECT_NEAR(darkened[0], once[0], 1e-3f) << "darkness leaves RGB untouched";
  EXPECT_GT(darkened[3], 0.3f) << "and raises alpha";
  // Zero without darkness shows that the alpha seen in the darkened case was put there by the dark
  // light and not by the glow.
  EXPECT_EQ(once[3], 0.0f);

  PointLight outside = glow;
  // With a radius of 12, a centre 100 pixels to the left of the picture is far out of reach.
  outside.x = -100;
  EXPECT_TRUE(buffer.begin(0));
  // Read after begin, so the comparison covers just the one light call.
  const std::uint64_t quads = buffer.counters().quads;
  EXPECT_TRUE(buffer.light(outside, {}, 0)) << "a light off the picture succeeds";
  EXPECT_EQ(buffer.counters().quads, quads) << "and queues nothing";
  EXPECT_TRUE(buffer.end());
}

}  // namespace
}  // namespace tamrok
