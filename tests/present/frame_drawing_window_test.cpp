// The frame drawing's own textures on a real window, on the "gpu" renderer (Mesa's software
// Vulkan under Xvfb) and a legacy one: the battle wipe's snapshot, the zoomed vignette and the
// zoom backdrop, each read back from the window.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/program_window.h"
#include "present/frame_drawing.h"
#include "present/presentation_renderer.h"
#include "present/sdl_draw_device.h"
#include "system_libraries.h"

namespace tamrok {
namespace {

// Twice the picture: the game rectangle fills the window at scale 2.
constexpr int kWindowWidth = 448;
constexpr int kWindowHeight = 288;

std::vector<std::uint32_t> position_picture() {
  std::vector<std::uint32_t> out(app::kPicturePixels);
  for (int y = 0; y < app::kPictureHeight; ++y) {
    for (int x = 0; x < app::kPictureWidth; ++x) {
      out[y * app::kPictureWidth + x] =
          static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | 0x5A;
    }
  }
  return out;
}

// The window as 0x00RRGGBB words, row by row.
std::vector<std::uint32_t> read_window(SDL_Renderer* renderer) {
  std::vector<std::uint32_t> out;
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  if (read == nullptr) return out;
  SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
  SDL_DestroySurface(read);
  if (xrgb == nullptr) return out;
  out.resize(static_cast<std::size_t>(xrgb->w) * xrgb->h);
  for (int y = 0; y < xrgb->h; ++y) {
    for (int x = 0; x < xrgb->w; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, static_cast<std::uint8_t*>(xrgb->pixels) + y * xrgb->pitch + x * 4, 4);
      out[static_cast<std::size_t>(y) * xrgb->w + x] = word & 0xFFFFFF;
    }
  }
  SDL_DestroySurface(xrgb);
  return out;
}

// The window pixels, sampled every second pixel (the middle of each picture pixel at scale 2),
// that are not the colour `expected(x, y)` names.
template <typename Expected>
int wrong(const std::vector<std::uint32_t>& window, Expected expected) {
  if (window.size() != static_cast<std::size_t>(kWindowWidth) * kWindowHeight) return -1;
  int count = 0;
  for (int wy = 1; wy < kWindowHeight; wy += 2) {
    for (int wx = 1; wx < kWindowWidth; wx += 2) {
      if (window[static_cast<std::size_t>(wy) * kWindowWidth + wx] != expected(wx, wy)) ++count;
    }
  }
  return count;
}

// The handheld's captured lines: every line captured, no scroll, screen 2 nowhere.
struct OpenLayers {
  std::array<std::uint8_t, app::kPictureHeight> valid{};
  std::vector<std::uint8_t> ports = std::vector<std::uint8_t>(app::kPictureHeight * 24, 0);
  std::vector<std::uint8_t> screen2 = std::vector<std::uint8_t>(app::kPicturePixels, 0);
  OpenLayers() { valid.fill(1); }
  app::WipeLayers layers() const { return {valid.data(), ports.data(), 24, screen2.data(), 1}; }
};

class FrameDrawingWindow : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok frame drawing test", kWindowWidth, kWindowHeight, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
};

TEST_F(FrameDrawingWindow, TheWipeVignetteAndZoomBackdropShowThePicture) {
  const std::vector<std::uint32_t> picture = position_picture();
  const auto at = [&](int x, int y) { return picture[y * app::kPictureWidth + x]; };
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy renderer" : "gpu renderer");
    PresentationRenderer presenter;
    ASSERT_TRUE(presenter.init(window, legacy, true)) << SDL_GetError();
    if (!legacy && !presenter.is_gpu()) GTEST_SKIP() << "no GPU renderer on this machine";
    app::PresentTargets targets;
    ASSERT_TRUE(targets.create(presenter)) << SDL_GetError();
    SDL_Renderer* renderer = presenter.renderer();
    FrameUpload& upload = targets.picture.upload;
    const auto show = [&](const std::vector<std::uint32_t>& pixels) {
      upload.previous.clear();
      SDL_UpdateTexture(targets.picture.native, nullptr, pixels.data(), app::kPictureWidth * 4);
    };
    OpenLayers open;
    NullFramePasses passes;
    FrameDescription frame;
    frame.current_scene.kind = kSceneField;
    frame.current_scene.map = 40;
    DrawInputs in;
    in.width = kWindowWidth;
    in.height = kWindowHeight;
    in.has_machine = true;
    in.enhanced_level = true;
    in.enhanced_weight = 1;
    in.generation = 3;
    in.ram_map = 40;
    const auto draw = [&](const DrawInputs& inputs) {
      SdlDrawDevice device(presenter, targets.picture, targets.backdrop, [] {});
      device.set_wipe(&targets.wipe, open.layers());
      device.set_zoom(&targets.zoom);
      draw_scene(inputs, frame, upload, device, passes);
      std::vector<std::uint32_t> shown = read_window(renderer);
      SDL_RenderPresent(renderer);
      return shown;
    };

    // A full-Enhanced field frame goes through the wipe's snapshot and comes out whole.
    show(picture);
    EXPECT_EQ(wrong(draw(in), [&](int wx, int wy) { return at(wx / 2, wy / 2); }), 0)
        << "the field frame did not come out of the wipe's snapshot intact";
    EXPECT_EQ(targets.wipe.map(), 40);
    EXPECT_EQ(targets.wipe.generation(), 3u);

    // The wipe starts: the game's picture is black, the snapshot still shows the field.
    show(std::vector<std::uint32_t>(app::kPicturePixels, 0));
    DrawInputs wipe = in;
    wipe.wipe_presented = true;
    frame.current_scene.kind = kSceneTransition;
    EXPECT_EQ(wrong(draw(wipe), [&](int wx, int wy) { return at(wx / 2, wy / 2); }), 0)
        << "the wipe did not redraw the snapshot";

    // The zoomed vignette: 4 window pixels per picture pixel from picture point (112, 72).
    show(picture);
    DrawInputs zoomed = in;
    frame.current_scene.kind = kSceneBattle;
    frame.current_scene.transition = 5;
    frame.world_amount = 1;
    zoomed.camera = {.zoom = 4, .origin_x = 112, .origin_y = 72};
    EXPECT_EQ(wrong(draw(zoomed), [&](int wx, int wy) { return at(112 + wx / 4, 72 + wy / 4); }), 0)
        << "the vignette did not show the picture zoomed from its origin";

    // Behind the options menu the zoomed field is blurred and darkened to 90 %.
    show(std::vector<std::uint32_t>(app::kPicturePixels, 0xC86432));
    DrawInputs menu = in;
    menu.options_canvas_live = true;
    menu.fullscreen = true;  // the cover is the game rectangle: the whole window
    menu.camera.zoom = 2;
    upload.world_drawn = true;  // the world pass fails with the null passes: the ordinary picture
    frame.current_scene.transition = 0;
    testing::internal::CaptureStderr();
    const std::vector<std::uint32_t> blurred = draw(menu);
    testing::internal::GetCapturedStderr();
    const int off = wrong(blurred, [](int, int) { return 0xB45A2Du; });
    EXPECT_LE(off, kWindowWidth * kWindowHeight / 4 / 100)
        << "the backdrop is not the picture at 90 % (0xB45A2D): " << off << " samples differ";
    targets.release();
    presenter.shutdown();
  }
}

}  // namespace
}  // namespace tamrok
