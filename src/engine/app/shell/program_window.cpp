/*
 * Opens the program's window, makes the textures the presentation draws with, and writes changed
 * settings back. Window size and flags come from the settings, while the textures are made on the
 * presenter's renderer and belong to it. A non-empty shot_overlay marks a screenshot run, which is
 * never fullscreen, keeps its requested size and saves nothing.
 */
#include "app/shell/program_window.h"

#include <SDL3/SDL.h>

#include "app/shell/launch_args.h"
#include "app/shell/settings_start.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/settings.h"
#include "present/game_rect.h"
#include "present/presentation_renderer.h"
#include "present/presentation_switches.h"

namespace tamrok::app {

int ProgramWindow::create(const LaunchArgs& args, const Settings& settings) {
  SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen->current() != 0 && args.shot_overlay.empty()) {
    flags |= SDL_WINDOW_FULLSCREEN;
  }
  if (settings.borderless->current() != 0) flags |= SDL_WINDOW_BORDERLESS;
  int width = settings.window_width->current();
  int height = settings.window_height->current();
  // A screenshot fixture keeps the size it asked for, whatever screen it runs on.
  SDL_Rect area{};
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  if (args.shot_overlay.empty() && display != 0 && SDL_GetDisplayUsableBounds(display, &area)) {
    // Both sides shrink by the smaller ratio, so the shape holds: 1792x1152 in a usable 1536x864
    // gives 0.75 and opens at 1344x864. The 448x288 minimum wins over a smaller display.
    const WindowFit fit = fit_window(width, height, area.w, area.h);
    if (fit.cut) {
      debug_log::warnf("start", "a window of %dx%d does not fit the display's usable %dx%d: it "
                       "opens at %dx%d", width, height, area.w, area.h, fit.width, fit.height);
    }
    width = fit.width;
    height = fit.height;
  }
  window_ = SDL_CreateWindow("Tamrok", width, height, flags);
  if (window_ == nullptr) {
    debug_log::criticalf("start", "SDL_CreateWindow failed: %s", SDL_GetError());
    return 1;
  }
  // window icon: set_window_icon.
  SDL_SetWindowAspectRatio(window_, kWindowAspect, kWindowAspect);
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  return 0;
}

// Clearing the pointer lets the destructor run after an explicit call without destroying the
// window twice.
void ProgramWindow::destroy() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

// On false, whatever was already made stays until release().
bool PresentTargets::create(PresentationRenderer& presenter) {
  SDL_Renderer* renderer = presenter.renderer();
  if (!presentation_diagnostics::cpu_only()) SDL_SetRenderVSync(renderer, 1);
  if (!picture.create(renderer)) return false;
  backdrop = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kPictureWidth, kPictureHeight);
  if (backdrop == nullptr) return false;
  SDL_SetTextureScaleMode(backdrop, SDL_SCALEMODE_LINEAR);
  int width = 0;
  int height = 0;
  SDL_GetRenderOutputSize(renderer, &width, &height);
  // Sized from the renderer's output in pixels, which can differ from the window size on a
  // high-density display.
  const GameRect rect(width, height);
  // The zoom backdrop's levels and the wipe's snapshot are made now so that the first battle
  // does not pay for them; both are re-made on a size change.
  if (zoom.begin(renderer, static_cast<int>(rect.width), static_cast<int>(rect.height),
                 rect.scale)) {
    SDL_SetRenderTarget(renderer, nullptr);
  }
  wipe.prepare(renderer, width, height);
  return true;
}

// Must run before the renderer is destroyed, because SDL frees a renderer's textures with it and
// the backdrop pointer would dangle.
void PresentTargets::release() {
  picture.release();
  if (backdrop != nullptr) SDL_DestroyTexture(backdrop);
  backdrop = nullptr;
  zoom.release();
  wipe.release();
}

void save_settings(const LaunchArgs& args, Config& config, const std::string& path) {
  // A live picture log also counts as a fixture run.
  if (!config.dirty || path.empty() || !args.shot_overlay.empty() ||
      !args.live_picture_log.empty()) {
    return;
  }
  std::string error;
  // A read-only file has had its one warning from Config::save.
  if (!config.save(path, &error) && !config.file_read_only) {
    debug_log::errorf("config", "%s", error.c_str());
  }
}

}  // namespace tamrok::app
