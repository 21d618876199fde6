/*
 * Turns finger and mouse events into the outputs of an SDL virtual gamepad and draws the matching
 * controls over the frame. layout() fixes the geometry and the output size that event() then uses
 * to scale positions; event() updates the fingers in state_, and sync() derives the pad's buttons
 * and axes from them. Option and mode presses are instead held as flags until the take functions
 * read them. render() draws from the same layout that the hit tests use, so picture and touch
 * areas agree. init() must succeed before sync() has a pad to write to; input is ignored until
 * show() makes the controls visible.
 */
#include "ui/touch_controls.h"

#include <SDL3/SDL.h>

#include <span>

#include "core/config.h"
#include "core/debug_log.h"
#include "ui/touch_art.h"

namespace tamrok::ui {
namespace {

constexpr int kPadAxes = 6;
constexpr int kPadButtons = 26;
// Full deflection is symmetric: its negative, -32767, also fits a Sint16.
constexpr Sint16 kAxisFull = 32767;
// A finger's width on a display of scale 1, in window units, and the size unit of the layout.
constexpr float kFingerWidth = 57.0f;
constexpr float kFingerUnit = 120.0f;

constexpr float kBaseAlpha = 0.75f;
constexpr float kYPadAlpha = 0.45f;  // the Y pad is used less; it stays fainter
constexpr float kPadLabelAlpha = 215.0f / 255.0f;

// Grid cells become pixel rectangles of the art; cell (2, 1), for instance, starts at (1024, 512)
// and is 512 on each side.
SDL_FRect cell_rect(TouchArtCell cell) {
  return {static_cast<float>(cell.column * touch_art::kCell),
          static_cast<float>(cell.row * touch_art::kCell), static_cast<float>(touch_art::kCell),
          static_cast<float>(touch_art::kCell)};
}

// The layout stores centres, while SDL rectangles start at the top left corner.
SDL_FRect centred(float x, float y, float w, float h) {
  return {x - w / 2, y - h / 2, w, h};
}

}  // namespace

bool touch_controls_wanted(const CVar* setting, bool real_controller_connected) {
  if (setting == nullptr || setting->hidden) return false;
  switch (setting->current()) {
    case kTouchOn:
      return true;
    case kTouchAuto:
      return !real_controller_connected;
    // kTouchOff lands here, and so does a value outside the three known ones.
    default:
      return false;
  }
}

// A second call while the pad is open returns early, so only one virtual pad is attached.
bool TouchControls::init() {
  if (joystick_ != nullptr) return true;
  SDL_VirtualJoystickDesc desc;
  // Zeroes the description and records its size for SDL, so it has to come before the fields are
  // filled in.
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = kPadAxes;
  desc.nbuttons = kPadButtons;
  // One bit per button, numbered from 0: 26 buttons give 0x3FFFFFF, and the 6 axes below give
  // 0x3F.
  desc.button_mask = (1u << kPadButtons) - 1;
  desc.axis_mask = (1u << kPadAxes) - 1;
  desc.name = kPadName;
  joystick_id_ = SDL_AttachVirtualJoystick(&desc);
  if (joystick_id_ == 0) return false;
  joystick_ = SDL_OpenJoystick(joystick_id_);
  // A pad that cannot be opened is detached again, so that SDL does not go on listing a gamepad
  // nobody drives.
  if (joystick_ == nullptr) {
    SDL_DetachVirtualJoystick(joystick_id_);
    joystick_id_ = 0;
    return false;
  }
  // Started only once the pad exists; a failed init() leaves no drawing thread behind.
  art_pixels_ = std::async(std::launch::async, draw_touch_art);
  return true;
}

void TouchControls::shutdown() {
  if (art_pixels_.valid()) art_pixels_.wait();  // the drawing thread ends before we do
  art_pixels_ = {};
  state_.clear();
  // Written while the joystick is still open, so that held buttons are released before the pad
  // disappears. Without an open joystick this does nothing.
  sync();
  shown_ = false;
  menu_style_ = false;
  release_renderer();
  if (joystick_ != nullptr) SDL_CloseJoystick(joystick_);
  joystick_ = nullptr;
  if (joystick_id_ != 0) SDL_DetachVirtualJoystick(joystick_id_);
  joystick_id_ = 0;
}

// Repeating the same arguments while visible keeps the fingers, so this can be called each frame.
// A change of style has to clear them: held() does not look at the style, so a finger left on the
// Y pad would keep steering after the menu stopped showing that pad. A finger still on the glass
// afterwards counts again only after a new press.
void TouchControls::show(bool visible, bool menu_style) {
  if ((!visible && (shown_ || !state_.fingers.empty())) || menu_style != menu_style_) {
    state_.clear();
    sync();
  }
  shown_ = visible;
  menu_style_ = menu_style;
}

// SDL destroys a renderer's textures along with it, so this must run before the renderer goes, or
// art_ would dangle.
void TouchControls::release_renderer() {
  if (art_ != nullptr) SDL_DestroyTexture(art_);
  art_ = nullptr;
}

void TouchControls::layout(SDL_Window* window, SDL_Renderer* /*renderer*/, float output_w,
                           float output_h, float game_w) {
  TouchWindow w;
  int width = 0;
  int height = 0;
  // Without a window size both stay 0, and layout_for() then keeps the previous layout.
  if (window != nullptr && SDL_GetWindowSize(window, &width, &height)) {
    w.width = static_cast<float>(width);
    w.height = static_cast<float>(height);
  }
  SDL_Rect safe{0, 0, width, height};
  // With no safe area to be had, the whole window counts as safe.
  if (window == nullptr || !SDL_GetWindowSafeArea(window, &safe)) safe = {0, 0, width, height};
  w.safe = {static_cast<float>(safe.x), static_cast<float>(safe.y), static_cast<float>(safe.w),
            static_cast<float>(safe.h)};
  // SDL returns 0 when it cannot tell the scale; the hint then becomes 0 and the layout falls back
  // to its default finger size.
  w.display_scale = window != nullptr ? SDL_GetWindowDisplayScale(window) : 0.0f;
  layout_for(w, output_w, output_h, game_w);
}

void TouchControls::layout_for(const TouchWindow& window, float output_w, float output_h,
                               float game_w) {
  // tamrok: a minimised window reports sizes of 0; the layout it would give divides by them,
  // so the last real layout stays until the window is back.
  if (!(window.width >= 1 && window.height >= 1 && output_w >= 1 && output_h >= 1)) return;
  // event() multiplies by these sizes, so they change only together with the layout they belong
  // to.
  output_w_ = output_w;
  output_h_ = output_h;
  // Output pixels per window unit, which differ from 1 on high-density displays.
  const float rx = output_w / window.width;
  const float ry = output_h / window.height;
  const SDL_FRect safe{window.safe.x * rx, window.safe.y * ry, window.safe.w * rx,
                       window.safe.h * ry};
  // The finger width in output pixels, divided by 120. At display scale 1 with a 1000-unit window
  // and a 2000-pixel output, rx is 2 and the hint is 57 * 2 / 120 = 0.95, which
  // TouchLayout::make() turns back into 114 pixels.
  const float hint = window.display_scale * kFingerWidth * rx / kFingerUnit;
  state_.layout = TouchLayout::make(output_w, output_h, game_w, safe, hint);
}

bool TouchControls::in_active_area(float x, float y) const {
  return state_.hit(x, y, menu_style_).has_value();
}

// A finger belongs to the controls from a press that hits one until it lifts, wherever it slides
// meanwhile; a finger that first lands elsewhere is left to the caller.
bool TouchControls::event(const SDL_Event& event, SDL_Window* window, bool mouse_as_finger) {
  if (!shown_) return false;
  bool consumed = false;
  switch (event.type) {
    case SDL_EVENT_FINGER_DOWN:
      // SDL gives finger positions as fractions of the window, so multiplying by the output size
      // yields layout pixels.
      state_.down(event.tfinger.fingerID, event.tfinger.x * output_w_, event.tfinger.y * output_h_,
                  menu_style_);
      consumed = state_.knows(event.tfinger.fingerID);
      break;
    case SDL_EVENT_FINGER_MOTION:
      consumed = state_.knows(event.tfinger.fingerID);
      state_.move(event.tfinger.fingerID, event.tfinger.x * output_w_, event.tfinger.y * output_h_);
      break;
    case SDL_EVENT_FINGER_UP:
    case SDL_EVENT_FINGER_CANCELED:
      // Asked before up() erases the finger; afterwards the release would look foreign and reach
      // the caller.
      consumed = state_.knows(event.tfinger.fingerID);
      state_.up(event.tfinger.fingerID);
      break;
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      // Motion and button events keep `which` at the same place in SDL's event union, so this read
      // serves both.
      if (event.motion.which != SDL_TOUCH_MOUSEID && !mouse_as_finger) return false;
      consumed = mouse_event(event, window, mouse_as_finger);
      break;
    default:
      return false;
  }
  sync();
  return consumed;
}

// Mouse positions come in window units, unlike the fractions of finger events, so they are scaled
// by output size over window size; if the window size is unknown they are taken as they are.
bool TouchControls::mouse_event(const SDL_Event& event, SDL_Window* window, bool mouse_as_finger) {
  float sx = 1;
  float sy = 1;
  int width = 0;
  int height = 0;
  if (window != nullptr && SDL_GetWindowSize(window, &width, &height) && width > 0 && height > 0) {
    sx = output_w_ / static_cast<float>(width);
    sy = output_h_ / static_cast<float>(height);
  }
  // The two event structures hold x and y at different offsets, so the type decides which one to
  // read.
  const bool motion = event.type == SDL_EVENT_MOUSE_MOTION;
  const float x = (motion ? event.motion.x : event.button.x) * sx;
  const float y = (motion ? event.motion.y : event.button.y) * sy;
  // SDL repeats every touch as a mouse event; the finger itself has been handled already.
  if (event.motion.which == SDL_TOUCH_MOUSEID) return in_active_area(x, y);

  constexpr std::uint64_t kMouse = TouchState::kMouseFinger;
  // Worked out before the state changes, so that the release ending a drag outside the controls is
  // still consumed.
  const bool consumed = in_active_area(x, y) || state_.knows(kMouse);
  if (!mouse_as_finger) return consumed;
  if (motion) {
    // Without a button down the mouse is an unknown finger and move() ignores it, so hovering
    // presses nothing.
    state_.move(kMouse, x, y);
  } else if (event.button.button == SDL_BUTTON_LEFT) {
    if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
      state_.down(kMouse, x, y, menu_style_);
    } else {
      state_.up(kMouse);
    }
  }
  return consumed;
}

// Rewrites all the outputs from the current fingers rather than tracking changes, so a cleared
// state releases everything.
void TouchControls::sync() {
  if (joystick_ == nullptr) return;
  const auto held = [this](TouchControl control, int dir) { return state_.held(control, dir); };
  // The order must follow the button numbers from kButtonDpadUp: 11 up, 12 down, 13 left, 14
  // right.
  const int dirs[] = {TouchState::kUp, TouchState::kDown, TouchState::kLeft, TouchState::kRight};
  for (int i = 0; i < 4; ++i) {
    SDL_SetJoystickVirtualButton(joystick_, kButtonDpadUp + i, held(TouchControl::x_pad, dirs[i]));
  }
  const int right = held(TouchControl::y_pad, TouchState::kRight) ? 1 : 0;
  const int left = held(TouchControl::y_pad, TouchState::kLeft) ? 1 : 0;
  const int down = held(TouchControl::y_pad, TouchState::kDown) ? 1 : 0;
  const int up = held(TouchControl::y_pad, TouchState::kUp) ? 1 : 0;
  // Right alone gives 32767 and left alone -32767; two fingers holding opposite sides cancel to 0.
  // Down is positive on the vertical axis, as SDL has it.
  SDL_SetJoystickVirtualAxis(joystick_, kAxisRightX,
                             static_cast<Sint16>(kAxisFull * (right - left)));
  SDL_SetJoystickVirtualAxis(joystick_, kAxisRightY, static_cast<Sint16>(kAxisFull * (down - up)));
  SDL_SetJoystickVirtualButton(joystick_, kButtonSouth, state_.held(TouchControl::a));
  SDL_SetJoystickVirtualButton(joystick_, kButtonEast, state_.held(TouchControl::b));
  SDL_SetJoystickVirtualButton(joystick_, kButtonStart, state_.held(TouchControl::start));
  // Virtual values only turn into joystick events when SDL updates its joysticks.
  SDL_UpdateJoysticks();
}

// The flag is raised on the press, not the release, and several presses between two reads count as
// one.
bool TouchControls::take_options_tap() {
  const bool tapped = state_.options_tapped;
  state_.options_tapped = false;
  return tapped;
}

bool TouchControls::take_mode_tap() {
  const bool tapped = state_.mode_tapped;
  state_.mode_tapped = false;
  return tapped;
}

// Runs on each visible frame, so after a failure it tries again with the next one; art_failed_
// limits the log to one warning until an attempt succeeds.
bool TouchControls::ensure_art(SDL_Renderer* renderer) {
  if (art_ != nullptr) return true;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                        touch_art::kWidth, touch_art::kHeight);
  // Leaves before the future is read, so the pixels drawn in the background are still there for
  // the next try.
  if (texture == nullptr) {
    if (!art_failed_) {
      debug_log::warnf("gpu", "Touch controls texture creation failed: %s", SDL_GetError());
    }
    art_failed_ = true;
    return false;
  }
  // Drawn anew only after the render device was rebuilt, which is rare.
  const std::vector<std::uint32_t> pixels =
      art_pixels_.valid() ? art_pixels_.get() : draw_touch_art();
  // The row pitch is 2048 pixels of 4 bytes, 8192 bytes.
  if (!SDL_UpdateTexture(texture, nullptr, pixels.data(), touch_art::kWidth * 4) ||
      !SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR) ||
      !SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND)) {
    if (!art_failed_) {
      debug_log::warnf("gpu", "Touch controls texture upload failed: %s", SDL_GetError());
    }
    art_failed_ = true;
    SDL_DestroyTexture(texture);
    return false;
  }
  // Set only after all the steps have succeeded, so render() never sees a half-prepared texture.
  art_ = texture;
  art_failed_ = false;
  return true;
}

void TouchControls::render(SDL_Renderer* renderer) {
  if (!shown_ || renderer == nullptr || !ensure_art(renderer)) return;
  const auto draw = [this, renderer](TouchArtCell cell, const SDL_FRect& box, float alpha) {
    const SDL_FRect source = cell_rect(cell);
    // All cells share one texture, so its alpha has to be set anew before each draw.
    SDL_SetTextureAlphaModFloat(art_, alpha);
    SDL_RenderTexture(renderer, art_, &source, &box);
  };
  const TouchControl normal[] = {TouchControl::options, TouchControl::mode,  TouchControl::start,
                                 TouchControl::y_pad,   TouchControl::x_pad, TouchControl::a,
                                 TouchControl::b};
  // Must list the same controls as the menu order used by TouchState::hit(); otherwise a control
  // would be drawn but dead, or invisible but active.
  const TouchControl menu[] = {TouchControl::options, TouchControl::x_pad, TouchControl::a,
                               TouchControl::b};
  const std::span<const TouchControl> order =
      menu_style_ ? std::span<const TouchControl>(menu) : std::span<const TouchControl>(normal);
  for (const TouchControl control : order) {
    const TouchArea& a = state_.layout[control];
    if (a.w <= 0 || a.h <= 0) continue;  // pads that fit at no size
    const SDL_FRect box = centred(a.x, a.y, a.w, a.h);
    // A button 240 pixels high gives a unit of 2, and so three bars 112 pixels wide.
    const float unit = a.h / 120;  // the small buttons' design unit
    switch (control) {
      case TouchControl::options:
        draw(touch_art::kCircle, box, kBaseAlpha);
        draw(touch_art::kThreeBars, centred(a.x, a.y, 56 * unit, 56 * unit), kBaseAlpha);
        break;
      case TouchControl::mode:
        draw(touch_art::kCircle, box, kBaseAlpha);
        draw(touch_art::kDoubleChevron, centred(a.x, a.y - 2 * unit, 66 * unit, 66 * unit),
             kBaseAlpha);
        break;
      case TouchControl::start: {
        draw(touch_art::kRoundedRect, box, kBaseAlpha);
        SDL_FRect label = box;
        label.y += unit;
        draw(touch_art::kStartLettering, label, kBaseAlpha);
        break;
      }
      case TouchControl::y_pad:
      case TouchControl::x_pad: {
        const bool y = control == TouchControl::y_pad;
        // A pad 640 pixels high gives u = 2: a letter of 160 pixels, centred 220 pixels left of
        // and above the pad's centre, in the corner between two arms.
        const float u = a.h / 320;  // the pads' design unit
        draw(touch_art::kCrossPad, box, y ? kYPadAlpha : kBaseAlpha);
        draw(y ? touch_art::kLetterY : touch_art::kLetterX,
             centred(a.x - 110 * u, a.y - 110 * u, 80 * u, 80 * u), kPadLabelAlpha);
        break;
      }
      case TouchControl::a:
      case TouchControl::b: {
        // The letter takes 70/172 of the circle: 140 pixels on a button of 344.
        const float side = 70 * a.h / 172;
        draw(touch_art::kCircle, box, kBaseAlpha);
        draw(control == TouchControl::a ? touch_art::kLetterA : touch_art::kLetterB,
             centred(a.x, a.y, side, side), kBaseAlpha);
        break;
      }
    }
  }
}

}  // namespace tamrok::ui
