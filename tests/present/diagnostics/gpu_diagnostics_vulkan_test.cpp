// The GPU renderer's diagnostics on a real window: under Xvfb this is Mesa's software Vulkan,
// run with the Khronos validation layer, whose errors fail the test. The pipeline cache written
// by the first start is read by the second; upload statistics count uploads and upload buffers;
// GPU timestamps come back for the pass timer. A machine without a Vulkan device skips these.

#include <SDL3/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../system_libraries.h"
#include "../vulkan_validation.h"
#include "core/data_dir.h"
#include "present/diagnostics/gpu_pass_timer.h"
#include "present/presentation_renderer.h"
#include "present/upload_work.h"
#include "sdl_ext/gpu_diagnostics.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

constexpr int kW = 224;
constexpr int kH = 144;

// The data folder of the whole test program (data_dir is chosen once per process).
test::TempDir& home() {
  // Local to the function, so it exists before a fixture member asks for its path, and it stays
  // for the whole program instead of going with one test.
  static test::TempDir dir;
  return dir;
}

// Runs each test on its own SDL video start and window, with SDL's log collected in a vector. The
// environment switches are members, so they are set before SetUp starts SDL or a test creates a
// renderer.
class GpuDiagnosticsVulkan : public testing::Test {
 protected:
  void SetUp() override {
    keep_system_libraries_loaded();
    test::VulkanValidation::begin();
    // The old log function is kept so that TearDown can put it back; the new one writes into a
    // member that dies with the fixture.
    SDL_GetLogOutputFunction(&old_log, &old_log_data);
    SDL_SetLogOutputFunction(
        [](void* data, int, SDL_LogPriority, const char* message) {
          static_cast<std::vector<std::string>*>(data)->push_back(message);
        },
        &log);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok gpu diagnostics test", kW, kH, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so the window can still be null.
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    SDL_SetLogOutputFunction(old_log, old_log_data);
    test::VulkanValidation::end(used_vulkan);
  }

  // True when the renderer is SDL's GPU renderer on Vulkan with the project's patches.
  bool on_vulkan(SDL_Renderer* renderer) {
    // A null renderer counts as no Vulkan, so callers may pass a failed creation straight in. The
    // answer is also kept in used_vulkan, which TearDown hands to the validation check.
    if (renderer == nullptr || !TAMROK_SDL_GPU_DIAGNOSTICS) return false;
    SDL_GPUDevice* device = SDL_GetGPURendererDevice(renderer);
    const char* driver = device != nullptr ? SDL_GetGPUDeviceDriver(device) : nullptr;
    used_vulkan = driver != nullptr && std::string(driver) == "vulkan";
    return used_vulkan;
  }
  // Returns null when SDL can't create the renderer. The caller destroys the result, and must do
  // so before another renderer is made for the same window.
  SDL_Renderer* gpu_renderer() {
    const SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
    SDL_SetStringProperty(props, SDL_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
    SDL_Renderer* renderer = SDL_CreateRendererWithProperties(props);
    SDL_DestroyProperties(props);
    return renderer;
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : log) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  test::ScopedEnv layer_settings{"VK_LAYER_SETTINGS_PATH",
                                 test::VulkanValidation::settings_dir().c_str()};
  // SDL reads this hint from the environment when it creates the GPU renderer, and then asks for a
  // debug device.
  test::ScopedEnv validation{"SDL_RENDER_GPU_DEBUG", "1"};
  test::ScopedEnv home_env{"TAMROK_HOME", home().str().c_str()};
  SDL_LogOutputFunction old_log = nullptr;
  void* old_log_data = nullptr;
  std::vector<std::string> log;
  SDL_Window* window = nullptr;
  bool used_vulkan = false;
};

// One start of the presentation renderer: its cache status, a drawn and presented frame, the
// start-up persist, and the shutdown (where the driver saves again).
std::string start_and_present(SDL_Window* window) {
  // A local, so returning from the function is the shutdown; the window stays with the caller and
  // can serve the next start.
  PresentationRenderer presenter;
  // This answer is neither "hit" nor "miss", so a start without the GPU renderer fails the
  // caller's comparison.
  if (!presenter.init(window, false, false) || !presenter.is_gpu()) return "no gpu";
  SDL_Renderer* renderer = presenter.renderer();
  const char* status =
      SDL_GetStringProperty(SDL_GetGPUDeviceProperties(SDL_GetGPURendererDevice(renderer)),
                            "tamrok.pipeline-cache-status", "unavailable");
  // Copied at once, because the pointer belongs to the device's properties and the device goes
  // away with the presenter.
  const std::string result = status;
  SDL_SetRenderDrawColor(renderer, 40, 80, 120, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  presenter.persist_startup_cache();
  return result;
}

std::vector<std::filesystem::path> cache_files() {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("gpu-", 0) == 0) out.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting puts the cache file before its receipt, since a name
  // sorts before the same name with ".crc" added.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(GpuDiagnosticsVulkan, TheSecondStartBuildsItsPipelinesFromTheCache) {
  // A throwaway renderer finds out whether Vulkan is in use. It is destroyed first because the
  // presenter needs the window for its own renderer.
  SDL_Renderer* probe = gpu_renderer();
  const bool vulkan = on_vulkan(probe);
  if (probe != nullptr) SDL_DestroyRenderer(probe);
  if (!vulkan) GTEST_SKIP() << "no patched GPU renderer on Vulkan here";
  // The data folder is shared by the whole program, so files of an earlier test could turn the
  // expected miss into a hit.
  for (const auto& old : cache_files()) std::filesystem::remove(old);

  EXPECT_EQ(start_and_present(window), "miss") << "first start: no cache file yet";
  EXPECT_TRUE(logged("startup: Vulkan pipeline cache miss (0 bytes)"));
  const auto files = cache_files();
  ASSERT_EQ(files.size(), 2u) << "the cache file and its receipt";
  EXPECT_EQ(files[1].string(), files[0].string() + ".crc");
  // Taken before the second start, which reads the file at this size but may save it again with
  // another one at its shutdown.
  const auto size = std::filesystem::file_size(files[0]);

  // Without this, lines of the first start could satisfy the next search.
  log.clear();
  EXPECT_EQ(start_and_present(window), "hit") << "second start: the cache is read";
  EXPECT_TRUE(logged("startup: Vulkan pipeline cache hit (" + std::to_string(size) + " bytes)"))
      << "the log line names the file's size";

  // A damaged receipt: the file is ignored once, then written again.
  test::write_bytes(files[1], "TMPC1:1:00000000\n");
  log.clear();
  // This start ignores the cache but still saves one on its way out, which is why the start after
  // it hits.
  EXPECT_EQ(start_and_present(window), "miss");
  EXPECT_TRUE(logged("ignored: its receipt does not match"));
  EXPECT_EQ(start_and_present(window), "hit") << "the receipt was written again";
}

TEST_F(GpuDiagnosticsVulkan, UploadsAreCountedAndUploadBuffersKept) {
  SDL_Renderer* renderer = gpu_renderer();
  if (!on_vulkan(renderer)) {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    GTEST_SKIP() << "no patched GPU renderer on Vulkan here";
  }
  // The counters are compared as differences from here, so whatever the renderer uploaded while it
  // was created drops out.
  const TamrokRendererUploadWork start = read_upload_work(renderer);
  SDL_Texture* streaming =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  SDL_Texture* still =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
  ASSERT_NE(streaming, nullptr) << SDL_GetError();
  ASSERT_NE(still, nullptr) << SDL_GetError();
  std::vector<std::uint32_t> pixels(kW * kH, 0x336699);
  const SDL_Rect small{0, 0, 8, 8};
  // A null texture means no update, only a reading of the counters; a null rect updates the whole
  // texture.
  struct Step {
    const char* what;
    SDL_Texture* texture;
    const SDL_Rect* rect;
    std::uint64_t bytes, calls, buffers;  // totals since the start
  };
  // At 4 bytes a pixel, the full streaming update is 224 × 144 × 4 = 129024 bytes, the 8 × 8 rect
  // 256 and the whole 16 × 16 texture 1024. The streaming texture brings its own buffer (1), the
  // first static update adds one (2), and 1024 bytes don't fit in one made for 256, so a third
  // follows. Repeats of a size add none.
  const Step steps[] = {
      {"the streaming texture made its buffer", nullptr, nullptr, 0, 0, 1},
      {"a full streaming update", streaming, nullptr, kW * kH * 4, 1, 1},
      {"a static texture's first update", still, &small, kW * kH * 4 + 256, 2, 2},
      {"the same size again", still, &small, kW * kH * 4 + 512, 3, 2},
      {"a larger update grows the buffer", still, nullptr, kW * kH * 4 + 512 + 1024, 4, 3},
      {"and the larger size fits after", still, nullptr, kW * kH * 4 + 512 + 2048, 5, 3},
  };
  for (const Step& step : steps) {
    if (step.texture != nullptr) {
      // The pitch describes the source rows, so it stays kW * 4 for the small updates too; they
      // read the top left corner of the same pixels.
      ASSERT_TRUE(SDL_UpdateTexture(step.texture, step.rect, pixels.data(), kW * 4))
          << SDL_GetError();
    }
    const TamrokRendererUploadWork work = read_upload_work(renderer) - start;
    EXPECT_EQ(work.bytes, step.bytes) << step.what;
    EXPECT_EQ(work.calls, step.calls) << step.what;
    // The field named work holds the number of upload buffers made.
    EXPECT_EQ(work.work, step.buffers) << step.what;
  }
  // Both textures are drawn in a frame, so the validation layer also sees the uploaded data being
  // used.
  SDL_RenderTexture(renderer, streaming, nullptr, nullptr);
  SDL_RenderTexture(renderer, still, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  // Textures go before their renderer: SDL frees those that are left when it destroys the
  // renderer, and these pointers would then dangle.
  SDL_DestroyTexture(still);
  SDL_DestroyTexture(streaming);
  SDL_DestroyRenderer(renderer);
}

TEST_F(GpuDiagnosticsVulkan, OtherRenderersCountNothing) {
  SDL_Surface* surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_XRGB8888);
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(software, nullptr) << SDL_GetError();
  SDL_Texture* texture =
      SDL_CreateTexture(software, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, 8, 8);
  std::vector<std::uint32_t> pixels(64, 1);
  ASSERT_TRUE(SDL_UpdateTexture(texture, nullptr, pixels.data(), 32));
  const TamrokRendererUploadWork work = read_upload_work(software);
  // The counters are unsigned and can't cancel out, so a sum of zero stands for three zeros.
  EXPECT_EQ(work.bytes + work.calls + work.work, 0u);
  EXPECT_FALSE(TamrokRendererTimingStart(software, 1));
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(software);
  // The software renderer draws into this surface, so the surface has to outlive it.
  SDL_DestroySurface(surface);
}

TEST_F(GpuDiagnosticsVulkan, APassTimerLogsItsGpuTime) {
  // Set before this test first asks enabled(), which keeps its first answer; if something asked
  // earlier, the test skips.
  test::ScopedEnv timing("TAMROK_GPU_PASS_TIMING", "1");
  if (!GpuPassTimer::enabled()) GTEST_SKIP() << "the switch was read before this test set it";
  SDL_Renderer* renderer = gpu_renderer();
  if (!on_vulkan(renderer)) {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    GTEST_SKIP() << "no patched GPU renderer on Vulkan here";
  }
  for (int pass = 0; pass < 20; ++pass) {  // more passes than the driver has slots
    // The timer lives for one turn of the loop, so each pass ends before the next one starts.
    GpuPassTimer timer(renderer, "fill");
    ASSERT_TRUE(timer.started()) << "pass " << pass;
    SDL_SetRenderDrawColor(renderer, 200, 100, 50, 255);
    SDL_RenderFillRect(renderer, nullptr);
  }
  int lines = 0;
  // Matches only at the start of a line, and the space after the name keeps out passes whose names
  // merely begin with "fill". The count comes before the renderer is destroyed, so a time reported
  // only at shutdown would be missed.
  for (const std::string& line : log) lines += line.rfind("GPU pass: fill ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, 20) << "every pass reported its time";
  SDL_DestroyRenderer(renderer);
}

}  // namespace
}  // namespace tamrok
