// The ROM selection screen's window: SDL set-up and tear-down, the frame loop, the canvas and
// logo textures and the open-file dialog. The behaviour lives in rom_screen_controller.cpp.
#include "app/rom/rom_screen.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/resources/archive_currency.h"
#include "app/shell/splash.h"

namespace tamrok::app {
namespace {

constexpr int kWindowWidth = 896;
constexpr int kWindowHeight = 576;
// Without vertical sync the loop would spin: about 60 frames a second instead.
constexpr Uint32 kFallbackFrameMs = 16;

// The array has static storage because SDL may still read the filters after SDL_ShowOpenFileDialog
// has returned, up to the moment its callback runs.
const SDL_DialogFileFilter kFilters[] = {
    {"WonderSwan Color ROM (.wsc, .zip, .7z)", "wsc;zip;7z"},
    {"All files", "*"},
};

// The window and what is drawn in it, released in reverse order of creation.
class Window {
 public:
  // Textures go before the renderer that owns them, and the renderer before its window. The null
  // checks let this also clean up after a create() that stopped halfway.
  ~Window() {
    for (SDL_Gamepad* pad : gamepads_) SDL_CloseGamepad(pad);
    if (logo_texture_ != nullptr) SDL_DestroyTexture(logo_texture_);
    if (screen_ != nullptr) SDL_DestroyTexture(screen_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  // Fails without a window or a renderer. A missing canvas texture, scaling mode or logo is
  // tolerated, and draw() skips whichever texture it lacks.
  bool create() {
    window_ = SDL_CreateWindow("Tamrok", kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return fail();
    set_window_icon(window_);
    renderer_ = SDL_CreateRenderer(window_, nullptr);
    if (renderer_ == nullptr) return fail();
    vsync_ = SDL_SetRenderVSync(renderer_, 1);
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kRomScreenWidth, kRomScreenHeight);
    if (screen_ != nullptr) SDL_SetTextureScaleMode(screen_, SDL_SCALEMODE_NEAREST);
    // From here on, render coordinates are canvas pixels. Whole-number scaling keeps the canvas
    // pixels equally large and leaves a border around them in windows that are not an exact
    // multiple.
    if (!SDL_SetRenderLogicalPresentation(renderer_, kRomScreenWidth, kRomScreenHeight,
                                          SDL_LOGICAL_PRESENTATION_INTEGER_SCALE)) {
      SDL_Log("ROM screen: %s", SDL_GetError());
    }
    logo_ = load_logo(Logo::OnBlack, &logo_width_, &logo_height_);
    return true;
  }

  SDL_Window* window() const { return window_; }

  // SDL delivers a gamepad's button and axis events once it is open, so the handle is kept until
  // the window goes. A pad that fails to open is skipped.
  void open_gamepad(SDL_JoystickID id) {
    if (SDL_Gamepad* pad = SDL_OpenGamepad(id)) gamepads_.push_back(pad);
  }

  // Window positions become canvas positions, undoing the scale and the border. A failed
  // conversion gives (-1, -1), a point outside the canvas.
  void to_canvas(float x, float y, float* cx, float* cy) const {
    if (!SDL_RenderCoordinatesFromWindow(renderer_, x, y, cx, cy)) {
      *cx = -1;
      *cy = -1;
    }
  }

  void draw(const RomScreenState& state) {
    const std::vector<std::uint32_t> canvas = draw_rom_screen(state);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Each row is kRomScreenWidth pixels of four bytes with no padding, hence the pitch.
    if (screen_ != nullptr &&
        SDL_UpdateTexture(screen_, nullptr, canvas.data(), kRomScreenWidth * 4)) {
      SDL_RenderTexture(renderer_, screen_, nullptr, nullptr);
    }
    draw_logo();
    SDL_RenderPresent(renderer_);
    if (!vsync_) SDL_Delay(kFallbackFrameMs);
  }

 private:
  bool fail() {
    SDL_Log("ROM screen: %s", SDL_GetError());
    return false;
  }

  // The logo at the window's real pixel size, remade when the scale changes, so that it is
  // sharp at any integer scale of the canvas.
  void draw_logo() {
    if (logo_.empty()) return;
    SDL_FRect output{};
    if (!SDL_GetRenderLogicalPresentationRect(renderer_, &output)) return;
    const RomScreenRect area = rom_screen_logo();
    const float scale = output.w / kRomScreenWidth;
    // The size is the logo area in window pixels, capped at the source image's size and rounded to
    // the nearest integer. With an area 100 wide at scale 3, a 250-pixel logo gives min(250, 300)
    // = 250, and a 400-pixel one gives 300.
    const int width = static_cast<int>(std::floor(std::fmin(logo_width_, area.w * scale) + 0.5f));
    const int height = static_cast<int>(std::floor(std::fmin(logo_height_, area.h * scale) + 0.5f));
    if (width > 0 && height > 0 && (width != texture_width_ || height != texture_height_)) {
      if (logo_texture_ != nullptr) SDL_DestroyTexture(logo_texture_);
      // The size is recorded before the texture is made, so a failed creation is not tried again
      // every frame but waits for the next change of size.
      texture_width_ = width;
      texture_height_ = height;
      logo_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STATIC, width, height);
      if (logo_texture_ != nullptr) {
        const std::vector<std::uint32_t> pixels =
            scale_rom_screen_logo(logo_, logo_width_, logo_height_, width, height);
        SDL_UpdateTexture(logo_texture_, nullptr, pixels.data(), width * 4);
        // This blend mode expects colour values already multiplied by alpha.
        SDL_SetTextureBlendMode(logo_texture_, SDL_BLENDMODE_BLEND_PREMULTIPLIED);
      }
    }
    if (logo_texture_ == nullptr) return;
    // The target is in canvas units, and the renderer applies the scale. A texture that was not
    // capped thus lands about one to one on window pixels.
    const SDL_FRect target{static_cast<float>(area.x), static_cast<float>(area.y),
                           static_cast<float>(area.w), static_cast<float>(area.h)};
    SDL_RenderTexture(renderer_, logo_texture_, nullptr, &target);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* logo_texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  bool vsync_ = false;
  std::vector<std::uint32_t> logo_;
  int logo_width_ = 0;
  int logo_height_ = 0;
  std::vector<SDL_Gamepad*> gamepads_;
};

// The dialog request carries its own reference to the hand-over record.
void show_dialog(SDL_Window* window, const std::shared_ptr<RomScreen::Picked>& picked) {
  // The request gets a heap-allocated shared_ptr, which keeps the record alive however late the
  // answer comes. Nothing here deletes it: it passes to RomScreen::picked as the callback's user
  // data. The 2 must match the number of entries in kFilters.
  SDL_ShowOpenFileDialog(&RomScreen::picked, new std::shared_ptr<RomScreen::Picked>(picked), window,
                         kFilters, 2, nullptr, false);
}

}  // namespace

std::string run_rom_screen(const std::string& data_dir, const std::string& base_dir,
                           const std::string& rebuild_rom, const RomScreenBuild& build,
                           std::string* failure) {
  if (failure != nullptr) failure->clear();
  // Reads SDL's last error, so it has to run before another SDL call can replace the message.
  // After a failed create() that means while the window object still exists, ahead of its
  // destructor.
  const auto no_window = [failure] {
    if (failure != nullptr) *failure = std::string("no window could be made: ") + SDL_GetError();
  };
  constexpr SDL_InitFlags kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMEPAD;
  if (!SDL_InitSubSystem(kSubsystems)) {
    no_window();
    return {};
  }
  // Declared outside the block so that it outlives the screen and the window, both of which must
  // be gone before SDL_QuitSubSystem.
  std::string result;
  {
    Window window;
    if (!window.create()) {
      no_window();
    } else {
      RomScreen::Hooks hooks;
      hooks.build = build;
      // The hooks hold the window by reference. That works because the screen is declared after
      // the window and is therefore destroyed first.
      hooks.open_dialog = [&window](const std::shared_ptr<RomScreen::Picked>& picked) {
        show_dialog(window.window(), picked);
      };
      hooks.to_canvas = [&window](float x, float y, float* cx, float* cy) {
        window.to_canvas(x, y, cx, cy);
      };
      hooks.open_gamepad = [&window](SDL_JoystickID id) { window.open_gamepad(id); };
      RomScreen screen(data_dir, base_dir, rebuild_rom, std::move(hooks));
      screen.start();
      for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) screen.handle_event(event);
        // A finished screen leaves before another frame is drawn.
        if (screen.update()) break;
        window.draw(screen.state());
        // A close during a build waits for the build to end, the window still showing its
        // progress, so that the archives and the stored copy are never left half written.
        if (screen.closing() && !screen.worker_running()) break;
      }
      result = screen.result();
    }
  }
  SDL_QuitSubSystem(kSubsystems);
  return result;
}

std::string run_rom_screen(const std::string& data_dir, const std::string& base_dir,
                           const std::string& gb_maps_dir, const std::string& rebuild_rom,
                           std::string* failure) {
  // The folders are captured by value, so the build does not depend on the caller's strings.
  const RomScreenBuild build = [data_dir, gb_maps_dir](
                                   const std::vector<std::uint8_t>& rom, const std::string& sha1,
                                   const std::function<void(float)>& progress, std::string* error) {
    return ensure_archives(data_dir, rom, sha1, gb_maps_dir, progress, error);
  };
  // The fourth argument's type, a build function instead of a string, selects the other overload.
  return run_rom_screen(data_dir, base_dir, rebuild_rom, build, failure);
}

}  // namespace tamrok::app
