// The GPU renderer with the program's own render states, on a real window: under Xvfb this is
// Mesa's software Vulkan. A machine without any Vulkan device skips these cases (and says so).

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/shell/machine_glue.h"
#include "emu/wsc.h"
#include "game/data/cartridge.h"
#include "present/gpu_warmup.h"
#include "present/presentation_renderer.h"
#include "sdl_ext/render_states.h"
#include "support/cartridge_image.h"
#include "system_libraries.h"
#include "test_shaders/embedded.h"

namespace tamrok {
namespace {

constexpr int kW = 224;
constexpr int kH = 144;

class GpuTest : public testing::Test {
 protected:
  void SetUp() override {
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok gpu test", kW, kH, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  // This runs after a skip or a failed SetUp as well, so the window may be null. It must go before
  // SDL_Quit shuts the video subsystem down.
  void TearDown() override {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
};

// The demo cartridge's picture after a few frames: something with more than one colour.
std::vector<std::uint32_t> demo_picture() {
  // A cartridge that cannot be loaded gives an empty picture; the caller's size check then turns
  // it into a failure.
  std::vector<std::uint8_t> rom = test::load_cartridge("demo");
  if (rom.empty()) return {};
  // The size must be read before the ROM is moved into the machine, because the vector's contents
  // cannot be relied on after that.
  const std::uint64_t sram = game::cartridge_sram_size(rom);
  emu::Wsc machine(std::move(rom), sram);
  for (int i = 0; i < 8; ++i) machine.run_frame();
  return app::latest_picture_rgb(machine);
}

// Reads the current render target, so it has to be called before the target is switched back. The
// result is one 0xRRGGBB value per pixel, row by row, or empty if SDL could not read or convert
// the picture.
std::vector<std::uint32_t> read_xrgb(SDL_Renderer* renderer) {
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  if (read == nullptr) return {};
  SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
  SDL_DestroySurface(read);
  if (xrgb == nullptr) return {};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(xrgb->w * xrgb->h));
  for (int y = 0; y < xrgb->h; ++y) {
    // Rows are copied one at a time because a surface's pitch may be larger than its width times
    // four; a single copy would then shear the picture.
    std::memcpy(out.data() + y * xrgb->w,
                static_cast<std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch,
                static_cast<std::size_t>(xrgb->w) * 4);
  }
  SDL_DestroySurface(xrgb);
  // The top byte of XRGB8888 carries no colour and may hold anything, so it is cleared before
  // values are compared.
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

TEST_F(GpuTest, RenderStateDrawsTheDemoThroughAnEmbeddedShader) {
  const SDL_PropertiesID props = SDL_CreateProperties();
  SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
  // Asking for the renderer by name keeps SDL from falling back to another backend, so a null
  // result means there is no usable GPU here and the test is skipped instead of failed.
  SDL_SetStringProperty(props, SDL_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
  SDL_SetBooleanProperty(props, SDL_PROP_RENDERER_CREATE_GPU_SHADERS_SPIRV_BOOLEAN, true);
  SDL_Renderer* renderer = SDL_CreateRendererWithProperties(props);
  SDL_DestroyProperties(props);
  if (renderer == nullptr) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
  // A skip returns from the test at once, so the renderer made above has to be destroyed first.
  if (!TAMROK_SDL_RENDER_STATES) {
    SDL_DestroyRenderer(renderer);
    GTEST_SKIP() << "this SDL was built without the project's patches";
  }
  SDL_GPUDevice* device = SDL_GetGPURendererDevice(renderer);
  ASSERT_NE(device, nullptr) << SDL_GetError();
  EXPECT_NE(SDL_GetStringProperty(SDL_GetGPUDeviceProperties(device),
                                  SDL_PROP_GPU_DEVICE_NAME_STRING, "")[0],
            '\0')
      << "the device reports its adapter's name";

  SDL_GPUShaderCreateInfo info{};
  info.code = test_shaders::invert_mix_spirv.data();
  info.code_size = test_shaders::invert_mix_spirv.size();
  info.entrypoint = "main";
  info.format = SDL_GPU_SHADERFORMAT_SPIRV;
  info.stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
  // These counts must agree with what the shader declares: one sampler for the texture being drawn
  // and one uniform buffer for the mix amount.
  info.num_samplers = 1;
  info.num_uniform_buffers = 1;
  SDL_GPUShader* shader = SDL_CreateGPUShader(device, &info);
  ASSERT_NE(shader, nullptr) << SDL_GetError();
  SDL_GPURenderStateCreateInfo state_info{};
  state_info.fragment_shader = shader;
  SDL_GPURenderState* state = SDL_CreateGPURenderState(renderer, &state_info);
  ASSERT_NE(state, nullptr) << SDL_GetError();
  const float full = 1.0f;
  EXPECT_TRUE(warm_gpu_state(renderer, state, &full, sizeof full, false)) << SDL_GetError();

  const std::vector<std::uint32_t> picture = demo_picture();
  ASSERT_EQ(picture.size(), static_cast<std::size_t>(kW * kH));
  SDL_Texture* source =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
  ASSERT_NE(source, nullptr) << SDL_GetError();
  ASSERT_NE(target, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_UpdateTexture(source, nullptr, picture.data(), kW * 4)) << SDL_GetError();
  ASSERT_TRUE(SDL_SetRenderTarget(renderer, target));

  // Left half inverted (amount 1), right half as it is (amount 0), queued in one batch: the
  // second uniform value must not reach the first draw.
  const SDL_FRect left{0, 0, kW / 2, kH};
  // Each half serves as both source and destination, so every pixel lands on its own coordinates
  // and the result can be compared index by index. The halves meet at x = 112.
  const SDL_FRect right{kW / 2, 0, kW / 2, kH};
  const float none = 0.0f;
  ASSERT_TRUE(SDL_SetGPURenderState(renderer, state));
  ASSERT_TRUE(SDL_SetGPURenderStateFragmentUniforms(state, 0, &full, sizeof full));
  ASSERT_TRUE(SDL_RenderTexture(renderer, source, &left, &left));
  ASSERT_TRUE(SDL_SetGPURenderStateFragmentUniforms(state, 0, &none, sizeof none));
  ASSERT_TRUE(SDL_RenderTexture(renderer, source, &right, &right));
  // The state stays in force for later draws until it is cleared.
  ASSERT_TRUE(SDL_SetGPURenderState(renderer, nullptr));
  const std::vector<std::uint32_t> drawn = read_xrgb(renderer);
  ASSERT_EQ(drawn.size(), picture.size());

  int wrong = 0;
  int colours_seen = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t p = picture[static_cast<std::size_t>(y * kW + x)];
      // Column 111 is the last one inverted and 112 the first left plain. In the left half
      // 0x336699 must come out as 0xCC9966; the mask drops the top byte, which the inversion would
      // otherwise fill with ones.
      const std::uint32_t expected = x < kW / 2 ? (~p & 0xFFFFFF) : p;
      const std::uint32_t got = drawn[static_cast<std::size_t>(y * kW + x)];
      // The counter rises only on a mismatch, so all wrong pixels are counted while just the first
      // five are printed.
      if (got != expected && wrong++ < 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << std::hex << expected
                      << " (picture " << p << "), drew " << got;
      }
      // This counts pixels that differ from the first one, not distinct colours. A picture of a
      // single colour would hide draws that sample the wrong place.
      if (p != picture[0]) ++colours_seen;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the inverted/plain demo picture";
  EXPECT_GT(colours_seen, 0) << "the demo picture has more than one colour";

  // The target is released before its texture is destroyed, and everything made from the renderer
  // or its device goes before the renderer itself.
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_DestroyTexture(source);
  SDL_DestroyTexture(target);
  SDL_DestroyGPURenderState(state);
  SDL_ReleaseGPUShader(device, shader);
  SDL_DestroyRenderer(renderer);
}

TEST_F(GpuTest, PresentationRendererAcceptsTheGpuWithTheIdentityShader) {
  PresentationRenderer presenter;
  ASSERT_TRUE(presenter.init(window, false, true)) << SDL_GetError();
  // init also succeeds without a GPU renderer, so its result alone does not tell whether the rest
  // of the test applies.
  if (!presenter.is_gpu()) GTEST_SKIP() << "no GPU renderer here: " << SDL_GetError();
  if (!TAMROK_SDL_RENDER_STATES) GTEST_SKIP() << "this SDL was built without the project's patches";
  EXPECT_NE(presenter.identity_state(), nullptr) << "the identity shader was made and warmed";
  EXPECT_TRUE(presenter.begin_game());
  EXPECT_TRUE(presenter.end_game());
  EXPECT_TRUE(warm_gpu_defaults(presenter.renderer())) << SDL_GetError();
  EXPECT_TRUE(warm_gpu_state(presenter.renderer(), nullptr, nullptr, 16, true))
      << "the half-float target with the maximum blend: " << SDL_GetError();
  // Warming draws into targets of its own, so this checks that the caller's target was put back;
  // otherwise the next frame would miss the window.
  EXPECT_EQ(SDL_GetRenderTarget(presenter.renderer()), nullptr) << "the window is the target again";
  presenter.shutdown();
  EXPECT_EQ(presenter.identity_state(), nullptr);
}

// Without a GPU the warm-up calls still return true, so callers need no separate path for this
// renderer.
TEST_F(GpuTest, LegacyRendererWarmsNothingAndHasNoIdentityShader) {
  PresentationRenderer presenter;
  ASSERT_TRUE(presenter.init(window, true, true)) << SDL_GetError();
  EXPECT_FALSE(presenter.is_gpu());
  EXPECT_EQ(presenter.identity_state(), nullptr);
  EXPECT_TRUE(presenter.begin_game());
  EXPECT_TRUE(presenter.end_game());
  EXPECT_TRUE(warm_gpu_defaults(presenter.renderer()));
  EXPECT_TRUE(warm_gpu_state(presenter.renderer(), nullptr, nullptr, 0, false));
}

}  // namespace
}  // namespace tamrok
