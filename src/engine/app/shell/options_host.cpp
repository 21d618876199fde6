/*
 * Runs the options menu between the program and the overlay that draws it. Input is gathered by
 * queue_actions and event; present_frame hands the queued actions to the overlay, which is
 * rendered into a texture that draw_canvas later copies over the frame. Changes come back through
 * the hooks, which act on the window, machine, audio and cheats. Two flags follow an opening:
 * opened_ is set at once, while canvas_live_ waits for the first rendered canvas and, after
 * closing, triggers one fresh description of the game. init must come before opening, and
 * release_renderer and restore_renderer go around a renderer change.
 */
#include "app/shell/options_host.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/audio/audio_sink.h"
#include "app/game_options/cheats.h"
#include "app/shell/fidelity.h"
#include "app/shell/game_frame.h"
#include "app/shell/launch_args.h"
#include "app/shell/program_window.h"
#include "app/shell/setting_features.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/settings.h"
#include "emu/wsc/wsc.h"
#include "game/routines/registry.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/utf.h"
#include "present/backdrop.h"
#include "present/game_rect.h"
#include "present/upload.h"
#include "ui/skin.h"
#include "ui/touch_controls.h"

namespace tamrok::app {
namespace {

constexpr std::uint16_t kRamFloorCount = 0xD0DA;
constexpr std::uint16_t kRamFloor = 0xD0DB;
constexpr std::uint16_t kRamFieldMap = 0xD0DC;
constexpr int kMaxFloors = 23;
constexpr int kBackdropRadius = 2;

// Only the exact value "1" counts; it makes the backdrop be blurred again even when the picture is
// unchanged.
bool presentation_fresh() {
  const char* value = SDL_getenv("TAMROK_PRESENTATION_FRESH");
  return value != nullptr && SDL_strcmp(value, "1") == 0;
}

}  // namespace

bool setting_feature_built(const CVar& setting) {
  return setting_key_built(setting.key);
}

// The canvas starts 16 menu units left of the menu, rounded to whole pixels: 40 pixels at scale
// 2.5. The width returned is the menu's own, without that margin; draw_canvas takes just the
// position from here and the size from the texture.
SDL_FRect options_canvas_rect(int width, int height) {
  const MenuRect menu(width, height);
  return {menu.x - std::round(16 * menu.scale), menu.y, menu.width, menu.height};
}

OptionsHost::OptionsHost(Links links) : l_(std::move(links)) {}

// SDL destroys a renderer's textures along with it, so this must run while the renderer still
// exists, or after release_renderer has cleared the pointer.
OptionsHost::~OptionsHost() {
  if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
  overlay.shutdown();
}

void OptionsHost::init(std::span<const std::uint8_t> rom, std::span<const std::uint8_t> hand_png) {
  rom_ = rom;
  hand_png_ = hand_png;
  if (!overlay.init(l_.renderer, *l_.config, *l_.settings, hooks())) {
    unavailable_ = std::string("it could not be set up: ") + SDL_GetError();
    debug_log::warnf("options", "cannot set up the options menu: %s", SDL_GetError());
    return;
  }
  build_skin();
}

// SDL's error text is only the cause when SDL failed: a ROM too short to hold the skin fails
// before SDL is asked anything, and the text left over from an earlier call would mislead.
void OptionsHost::build_skin() {
  if (overlay.build_skin(rom_, hand_png_)) return;
  char reason[160];
  if (rom_.size() < ui::kSkinRomBytes) {
    std::snprintf(reason, sizeof reason,
                  "the ROM (%zu bytes) is too small to hold the menu's skin (%zu bytes)",
                  rom_.size(), ui::kSkinRomBytes);
  } else {
    std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
  }
  unavailable_ = std::string("its font could not be built: ") + reason;
  debug_log::warnf("options", "cannot build the options menu's font: %s", reason);
}

// The lambdas capture this and read l_ when called, so a link replaced later, such as the
// renderer, is seen. The host must stay at its address, which the deleted copy operations help to
// ensure.
ui::Overlay::Hooks OptionsHost::hooks() {
  ui::Overlay::Hooks h;
  h.setting_changed = [this](CVar& cvar) { setting_changed(cvar); };
  h.reset_game = [this] { reset_game(); };
  h.quit = [this] {
    if (l_.running != nullptr) *l_.running = false;
  };
  h.closed = [this] { closed(); };
  h.input = l_.input;
  h.bindings = l_.bindings;
  // Zero floors are reported without a machine, without a session on it, or while the field map
  // byte is 0; otherwise the count from RAM is held to 23.
  h.floor_count = [this] {
    emu::Wsc* m = l_.machine;
    if (m == nullptr || game::Session::find(*m) == nullptr || m->ram[kRamFieldMap] == 0) return 0;
    return std::min<int>(m->ram[kRamFloorCount], kMaxFloors);
  };
  h.current_floor = [this] {
    return l_.machine != nullptr ? static_cast<int>(l_.machine->ram[kRamFloor]) : 1;
  };
  // Without cheats the hook stays empty, which is how the overlay learns there is no warp.
  if (l_.cheats != nullptr) {
    h.warp_to_floor = [this](int floor) { l_.cheats->warp_floor = floor; };
  }
  // Level 0 answers yes here and level 2 answers yes below; level 1 answers no to both.
  h.gb_look = [this] { return l_.fidelity != nullptr && l_.fidelity->graphics_level == 0; };
  h.enhanced_look = [this] { return l_.fidelity != nullptr && l_.fidelity->graphics_level == 2; };
  // The given text is the fallback when there is no machine or the lookup yields nothing.
  h.text = [this](std::string_view id, std::string_view text) {
    if (l_.machine == nullptr) return std::string(text);
    std::string shown = game::name_utf8(game::host_text(*l_.machine, id, U""));
    return shown.empty() ? std::string(text) : shown;
  };
  h.built = l_.built;
  return h;
}

// Settings are told apart by address, so cvar must be the very object that l_.settings points to,
// not a copy.
void OptionsHost::setting_changed(CVar& cvar) {
  Settings& s = *l_.settings;
  if (&cvar == s.fullscreen && l_.window != nullptr) {
    if (!SDL_SetWindowFullscreen(l_.window, cvar.current() != 0)) {
      debug_log::errorf("options", "Fullscreen switch failed: %s", SDL_GetError());
    }
  } else if (&cvar == s.borderless && l_.window != nullptr) {
    // SDL asks whether the window has a border, the opposite of the setting, hence the comparison
    // with 0.
    if (!SDL_SetWindowBordered(l_.window, cvar.current() == 0)) {
      debug_log::errorf("options", "Border switch failed: %s", SDL_GetError());
    }
  }
  // The language is read by the game step before every frame, which carries a change out at
  // the first moment the game allows; the other settings are read where they are used.
}

void OptionsHost::reset_game() {
  if (l_.machine == nullptr) return;
  l_.machine->reset();
  // The two branches differ in kind, so the result is a temporary copy, which the reference keeps
  // alive to the end of the function.
  const std::string& native = l_.args != nullptr ? l_.args->native : std::string();
  // The natives are set up again after the machine's reset. A null name stands for "all"; an empty
  // selection skips the step.
  if (!native.empty()) game::reset_natives(*l_.machine, native == "all" ? nullptr : native.c_str());
  if (l_.game != nullptr) {
    l_.game->frame_picture.clear();
    l_.game->presentation.frame_picture.clear();
  }
  if (l_.audio != nullptr) l_.audio->clear();
}

// Reached from close_options and from the overlay's own closed hook. It leaves canvas_live_ set,
// since redescribe_after_options needs it to notice the closing.
void OptionsHost::closed() {
  opened_ = false;
  // Buttons held as the overlay closes reach the game only once released.
  if (l_.game != nullptr && l_.input != nullptr && l_.bindings != nullptr) {
    l_.game->held_after_splash = l_.input->held(*l_.bindings);
  }
  save_settings();
}

void OptionsHost::save_settings() {
  if (l_.args == nullptr || l_.config == nullptr) return;
  app::save_settings(*l_.args, *l_.config, l_.config_path);
}

void OptionsHost::options_button(bool pressed) {
  if (!pressed) return;
  if (l_.touch != nullptr) l_.touch->show(false, false);
  if (l_.clear_motion_continuity) l_.clear_motion_continuity();
  if (l_.machine == nullptr) {
    if (l_.running != nullptr) *l_.running = false;  // no game: the button ends the program
    return;
  }
  // An overlay that could not be set up ignores the press; one without its font ends the
  // program as the title screen's Options would. Either way the log says why, once.
  if (!overlay.ready()) {
    tell_unavailable();
    return;
  }
  if (!overlay.skin_built()) {
    tell_unavailable();
    if (l_.running != nullptr) *l_.running = false;
    return;
  }
  if (overlay.is_open()) {
    close_options();
  } else {
    open_options();
  }
}

// A key that cannot open the menu says why, once, rather than leave the player guessing.
void OptionsHost::tell_unavailable() {
  if (unavailable_told_) return;
  unavailable_told_ = true;
  debug_log::warnf("options", "the options key cannot open the options menu: %s",
                   unavailable_.empty() ? "it was never set up" : unavailable_.c_str());
}

void OptionsHost::open_options() {
  if (!overlay.ready()) {
    tell_unavailable();
    return;
  }
  // Repeated from options_button because this method can also be called directly.
  if (l_.touch != nullptr) l_.touch->show(false, false);
  if (l_.clear_motion_continuity) l_.clear_motion_continuity();
  overlay.set_open(true);
  opened_ = true;
  // Actions left from before the opening must not act on the menu's first frame.
  queued_ = {};
  refresh_options_backdrop();
}

void OptionsHost::close_options() {
  overlay.set_open(false);
  closed();
}

void OptionsHost::queue_actions(const ui::MenuActions& actions) {
  if (!overlay.is_open()) {
    queued_ = {};
    return;
  }
  // Flags are merged, not counted: two presses of down before the next presented frame move once.
  queued_.up |= actions.up;
  queued_.down |= actions.down;
  queued_.left |= actions.left;
  queued_.right |= actions.right;
  queued_.confirm |= actions.confirm;
  queued_.back |= actions.back;
  queued_.prev_page |= actions.prev_page;
  queued_.next_page |= actions.next_page;
  queued_.clear |= actions.clear;
}

void OptionsHost::event(const SDL_Event& event) {
  if (!overlay.is_open() || l_.window == nullptr || l_.renderer == nullptr) return;
  float x = 0;
  float y = 0;
  switch (event.type) {
    case SDL_EVENT_MOUSE_MOTION:
      x = event.motion.x;
      y = event.motion.y;
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      x = event.button.x;
      y = event.button.y;
      break;
    case SDL_EVENT_MOUSE_WHEEL:
      x = event.wheel.mouse_x;
      y = event.wheel.mouse_y;
      break;
    // This event carries no position, so it goes on with window point 0, 0.
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
      break;
    default:
      return;
  }
  int window_width = 0;
  int window_height = 0;
  int output_width = 0;
  int output_height = 0;
  SDL_GetWindowSize(l_.window, &window_width, &window_height);
  SDL_GetRenderOutputSize(l_.renderer, &output_width, &output_height);
  const MenuRect rect(output_width, output_height);
  if (rect.scale <= 0) return;
  // Window coordinates become output pixels, then menu units. With a window 800 wide, an output
  // 1600 wide, a menu at x 100 and scale 2, x 300 becomes 600, then 250.
  const float cx =
      (x * (static_cast<float>(output_width) / std::max(window_width, 1)) - rect.x) / rect.scale;
  const float cy =
      (y * (static_cast<float>(output_height) / std::max(window_height, 1)) - rect.y) / rect.scale;
  overlay.mouse_event(event, cx, cy);
}

void OptionsHost::present_frame(int output_width, int output_height, std::uint64_t now) {
  // A clock that went back (a fixture's) counts as no time passed.
  const float seconds = last_frame_ == 0 || now < last_frame_
                            ? 0.0f
                            : static_cast<float>(static_cast<double>(now - last_frame_) / 1e9);
  last_frame_ = now;
  if (overlay.is_open()) {
    // The queue is emptied before the frame runs, so that an action is applied once.
    const ui::MenuActions actions = queued_;
    queued_ = {};
    run_options_frame(actions, seconds, output_width, output_height);
  }
  // Called whether or not the overlay was open, because the frame just run may have closed it.
  redescribe_after_options();
}

void OptionsHost::run_options_frame(const ui::MenuActions& actions, float seconds, int width,
                                    int height) {
  overlay.frame(actions, seconds);
  // The first frame of an opening has no draw data from before: one more, without input.
  if (overlay.is_open() && !canvas_live_) overlay.frame({}, 0.0f);
  const MenuRect rect(width, height);
  // The margin is rounded just as in options_canvas_rect so that the two agree: a menu width of
  // 480.5 at scale 2.5 gives 520 pixels. The minimum of 1 keeps the texture size valid.
  const int canvas_width =
      std::max(1, static_cast<int>(std::floor(rect.width + std::round(16 * rect.scale))));
  const int canvas_height = std::max(1, static_cast<int>(std::floor(rect.height)));
  if (canvas_ == nullptr || canvas_width != canvas_width_ || canvas_height != canvas_height_) {
    if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(l_.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                canvas_width, canvas_height);
    overlay.forget_signature();
    // The pointer stays null here, so the next frame tries again and draw_canvas skips meanwhile.
    if (canvas_ == nullptr) {
      debug_log::errorf("options", "Options canvas allocation failed: %s", SDL_GetError());
      return;
    }
    canvas_width_ = canvas_width;
    canvas_height_ = canvas_height;
    SDL_SetTextureScaleMode(canvas_, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_BLEND_PREMULTIPLIED);
  }
  // The caller's target is put back after rendering; otherwise later drawing would land in the
  // canvas.
  SDL_Texture* previous = SDL_GetRenderTarget(l_.renderer);
  if (!SDL_SetRenderTarget(l_.renderer, canvas_)) {
    debug_log::errorf("options", "Options canvas target failed: %s", SDL_GetError());
    return;
  }
  overlay.render(l_.renderer, rect.scale, true);
  SDL_SetRenderTarget(l_.renderer, previous);
  canvas_live_ = true;
}

// Clearing canvas_live_ makes this run once per closing. If no canvas was ever rendered, there is
// nothing to undo and it returns early.
void OptionsHost::redescribe_after_options() {
  if (!canvas_live_ || overlay.is_open()) return;
  opened_ = false;
  canvas_live_ = false;
  if (l_.clear_motion_continuity) l_.clear_motion_continuity();
  if (l_.game != nullptr && l_.machine != nullptr) {
    l_.game->describe_frame();
  }
}

void OptionsHost::draw_canvas(SDL_Renderer* renderer, const SDL_FRect& rect) const {
  if (canvas_ == nullptr || !canvas_live_) return;
  // The canvas is drawn pixel for pixel: its size already follows the window.
  const SDL_FRect at{rect.x, rect.y, static_cast<float>(canvas_width_),
                     static_cast<float>(canvas_height_)};
  if (!SDL_RenderTexture(renderer, canvas_, nullptr, &at)) {
    debug_log::errorf("options", "Options canvas draw failed: %s", SDL_GetError());
  }
}

std::vector<std::uint32_t> OptionsHost::refresh_options_backdrop() {
  if (l_.machine == nullptr || l_.game == nullptr) return {};
  l_.game->describe_frame();
  std::vector<std::uint32_t> picture = l_.game->frame_picture;
  // A picture of another size, such as an empty one, is returned without touching the backdrop.
  if (picture.size() != static_cast<std::size_t>(kPictureWidth * kPictureHeight)) return picture;
  if (picture == backdrop_source_ && backdrop_made_ && !presentation_fresh()) return picture;
  if (l_.targets != nullptr && l_.targets->backdrop != nullptr) {
    const std::vector<std::uint32_t> blurred =
        BlurredBackdrop(picture, kPictureWidth, kPictureHeight, kBackdropRadius);
    // A failed upload leaves backdrop_made_ false, so the next call tries again even with the same
    // picture.
    backdrop_made_ = upload_pixels(l_.targets->backdrop, blurred, kPictureWidth, kPictureHeight,
                                   backdrop_uploaded_);
  }
  backdrop_source_ = picture;
  return picture;
}

// Must run while the old renderer still exists. The null canvas makes the next options frame
// create a new one whatever its size, and clearing the backdrop state forces a new upload.
void OptionsHost::release_renderer() {
  if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  backdrop_made_ = false;
  backdrop_uploaded_.clear();
  overlay.release_renderer();
}

void OptionsHost::restore_renderer(SDL_Renderer* renderer) {
  if (!overlay.ready()) return;  // never set up: nothing to restore
  // The new renderer is stored first because later canvas creation and rendering use l_.renderer.
  // An open menu also gets its backdrop back at once, rather than at the next opening.
  l_.renderer = renderer;
  overlay.restore_renderer(renderer);
  build_skin();
  if (overlay.is_open()) refresh_options_backdrop();
}

}  // namespace tamrok::app
