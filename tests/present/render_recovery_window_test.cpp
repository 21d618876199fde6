// Render events on a real window (Mesa's software Vulkan under Xvfb for the "gpu" renderer):
// after each kind of reset the presentation is rebuilt and the game picture comes back.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell/program_window.h"
#include "present/frame_drawing.h"
#include "present/presentation_renderer.h"
#include "present/render_recovery.h"
#include "present/sdl_draw_device.h"
#include "system_libraries.h"

namespace tamrok {
namespace {

// Twice the picture: the game rectangle fills the window at scale 2.
constexpr int kWindowWidth = 448;
constexpr int kWindowHeight = 288;

// A picture no blank or stale window could pass for: every pixel's colour from its position.
std::vector<std::uint32_t> test_picture() {
  // Red holds the column, green the row and blue a mix of both: column 10, row 20 gives 70 + 60 =
  // 130 in blue, so the word is 0x0A1482. The top byte stays zero, which the masked comparison in
  // wrong_pixels relies on.
  std::vector<std::uint32_t> out(app::kPicturePixels);
  for (int y = 0; y < app::kPictureHeight; ++y) {
    for (int x = 0; x < app::kPictureWidth; ++x) {
      out[y * app::kPictureWidth + x] = static_cast<std::uint32_t>(x) << 16 |
                                        static_cast<std::uint32_t>(y) << 8 |
                                        static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
    }
  }
  return out;
}

// The number of game pixels whose middle in the window is not the picture's colour.
int wrong_pixels(SDL_Renderer* renderer, const std::vector<std::uint32_t>& picture) {
  // Reads the current render target, so it has to run after drawing and before SDL_RenderPresent,
  // which leaves the back buffer's content undefined. A failed read or conversion returns -1,
  // which cannot be mistaken for the 0 of a perfect picture.
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  if (read == nullptr) return -1;
  // The renderer chooses the format of what it reads. After this conversion each pixel is 4 bytes
  // laid out like the words of the picture.
  SDL_Surface* xrgb = SDL_ConvertSurface(read, SDL_PIXELFORMAT_XRGB8888);
  SDL_DestroySurface(read);
  if (xrgb == nullptr) return -1;
  const app::GameRect rect(xrgb->w, xrgb->h);
  int wrong = 0;
  for (int y = 0; y < app::kPictureHeight; ++y) {
    for (int x = 0; x < app::kPictureWidth; ++x) {
      // Half a pixel is added to hit the middle: at scale 2 column 10 covers window columns 20 and
      // 21 from the rectangle's left edge, and 10.5 * 2 gives 21. Edges, where a filter may blend
      // neighbours, are thus avoided.
      const int wx = static_cast<int>(rect.x + (x + 0.5f) * rect.scale);
      const int wy = static_cast<int>(rect.y + (y + 0.5f) * rect.scale);
      std::uint32_t shown = 0;
      // Rows are found by the pitch, which may be larger than width * 4. The unused top byte is
      // masked off because its value carries no colour.
      std::memcpy(&shown, static_cast<std::uint8_t*>(xrgb->pixels) + wy * xrgb->pitch + wx * 4, 4);
      if ((shown & 0xFFFFFF) != picture[y * app::kPictureWidth + x]) ++wrong;
    }
  }
  SDL_DestroySurface(xrgb);
  return wrong;
}

// The shell around one renderer: its targets, the presentation state and the recovery.
struct Presentation {
  PresentationRenderer presenter;
  app::PresentTargets targets;
  FrameDescription frame;
  FrameCompositors compositors;  // none: the ordinary picture only
  NullFramePasses passes;
  SDL_Window* window = nullptr;

  // Built anew on each call because a rebuild replaces the native texture and may replace the
  // renderer; a stored copy would keep pointers to destroyed objects.
  UploadInputs inputs() const {
    UploadInputs in;
    in.renderer = presenter.renderer();
    in.native_texture = targets.picture.native;
    in.rect_width = kWindowWidth;
    in.rect_height = kWindowHeight;
    return in;
  }
  // The callbacks capture this object, so it must not move and must outlive the recovery.
  RecoveryLinks links(bool legacy) {
    RecoveryLinks l;
    l.window = window;
    l.presenter = &presenter;
    l.passes = &passes;
    l.has_machine = true;
    l.force_legacy = legacy;
    l.release_targets = [this] { targets.release(); };
    l.create_targets = [this] { return targets.create(presenter); };
    // The size returned is what the recovery compares with the full picture to decide whether the
    // upload was whole. The inputs are taken inside the callback, after the targets were made
    // again.
    l.reupload = [this] {
      targets.picture.upload.upload_frame(frame, inputs(), compositors);
      targets.picture.upload.upload_native_picture(frame, inputs());
      return targets.picture.upload.previous.size();
    };
    return l;
  }
  void draw() {
    DrawInputs in;
    in.width = kWindowWidth;
    in.height = kWindowHeight;
    in.has_machine = true;
    SdlDrawDevice device(presenter, targets.picture, targets.backdrop,
                         [this] { targets.picture.upload.upload_native_picture(frame, inputs()); });
    draw_scene(in, frame, targets.picture.upload, device, passes);
  }
};

class RenderRecoveryWindow : public testing::Test {
 protected:
  // Without a display the case is skipped before SDL starts. The window then stays null, which
  // TearDown checks for.
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
    // Done before SDL_Init so that the libraries are already pinned when SDL_Quit closes its own
    // handles.
    keep_system_libraries_loaded();
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    window = SDL_CreateWindow("tamrok render recovery test", kWindowWidth, kWindowHeight, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Window* window = nullptr;
};

TEST_F(RenderRecoveryWindow, ThePictureComesBackAfterEveryKindOfRenderEvent) {
  const std::vector<std::uint32_t> picture = test_picture();
  for (const bool legacy : {false, true}) {
    const char* renderer_name = legacy ? "legacy" : "gpu";
    for (const SDL_EventType type : {SDL_EVENT_RENDER_TARGETS_RESET, SDL_EVENT_RENDER_DEVICE_RESET,
                                     SDL_EVENT_RENDER_DEVICE_LOST}) {
      SCOPED_TRACE(std::string(renderer_name) + ", render event " + std::to_string(type));
      // Each round starts with a fresh presentation on the shared window, so no texture or upload
      // state carries over from the event before.
      Presentation p;
      p.window = window;
      ASSERT_TRUE(p.presenter.init(window, legacy, true)) << SDL_GetError();
      if (!legacy && !p.presenter.is_gpu()) GTEST_SKIP() << "no GPU renderer on this machine";
      ASSERT_TRUE(p.targets.create(p.presenter)) << SDL_GetError();
      p.frame.frame_picture = picture;
      p.targets.picture.upload.upload_frame(p.frame, p.inputs(), p.compositors);
      p.draw();
      // This check comes first so that a failure after the event can be blamed on the rebuild and
      // not on the first drawing.
      ASSERT_EQ(wrong_pixels(p.presenter.renderer(), picture), 0) << "before the event";
      SDL_RenderPresent(p.presenter.renderer());

      RenderRecovery recovery(p.links(legacy));
      SDL_Event pushed{};
      pushed.type = type;
      // The real window id is needed; an event with another window's id would be ignored and still
      // answer true.
      pushed.render.windowID = SDL_GetWindowID(window);
      ASSERT_TRUE(SDL_PushEvent(&pushed)) << SDL_GetError();
      bool handled = false;
      // The queue may also hold events from creating the window, so other types are passed over.
      // The flag catches the case where the loop ends without having tested anything.
      for (SDL_Event event; SDL_PollEvent(&event);) {
        if (event.type != type) continue;
        ASSERT_TRUE(recovery.handle_render_event(event)) << SDL_GetError();
        handled = true;
      }
      ASSERT_TRUE(handled) << "the pushed event never arrived";
      EXPECT_EQ(p.targets.picture.upload.previous.size(), picture.size())
          << "the first upload after the rebuild is not whole";

      // The frame is not filled again, so this drawing has to work from what the rebuild left.
      p.draw();
      // The renderer is asked for again because a lost device gets a new one, and a pointer kept
      // from before would be stale.
      EXPECT_EQ(wrong_pixels(p.presenter.renderer(), picture), 0)
          << "game pixels missing from the window after the rebuild";
      SDL_RenderPresent(p.presenter.renderer());
      // The textures go before the renderer that owns them, and the renderer must be gone before
      // the next round because an SDL window can have only one.
      p.targets.release();
      p.presenter.shutdown();
    }
  }
}

}  // namespace
}  // namespace tamrok
