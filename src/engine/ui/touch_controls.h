#pragma once

// The on-screen touch controls: a handheld drawn beside the game picture whose pads and buttons
// drive an SDL virtual gamepad. SDL reports that pad like any other, so the input state and the
// default gamepad bindings carry touch input into the game and the menus with no special path.
// Only the options and level buttons bypass the pad: they raise tapped flags that the frame loop
// takes once per frame. Main thread only.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <future>
#include <vector>

#include "ui/touch_state.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace tamrok {
struct CVar;
}

namespace tamrok::ui {

// Values of the `input.touch_controls` setting.
inline constexpr int kTouchAuto = 0;  // shown while no real controller is connected
inline constexpr int kTouchOn = 1;
inline constexpr int kTouchOff = 2;

// Whether the player wants the controls, by the setting (null or hidden: the launch option
// that offers them was not given, so never).
bool touch_controls_wanted(const CVar* setting, bool real_controller_connected);

// What the layout needs of the window besides the output size.
struct TouchWindow {
  float width = 0;  // window size in window coordinates
  float height = 0;
  SDL_FRect safe{};         // the safe area, in window coordinates
  float display_scale = 1;  // SDL_GetWindowDisplayScale
};

class TouchControls {
 public:
  // The virtual pad's outputs (SDL gamepad button and axis numbers).
  static constexpr int kButtonSouth = 0;
  static constexpr int kButtonEast = 1;
  static constexpr int kButtonStart = 6;
  static constexpr int kButtonDpadUp = 11;  // then down, left, right
  static constexpr int kAxisRightX = 2;
  static constexpr int kAxisRightY = 3;
  static constexpr const char* kPadName = "Tamrok touch controls";

  TouchControls() = default;
  ~TouchControls() { shutdown(); }
  TouchControls(const TouchControls&) = delete;
  TouchControls& operator=(const TouchControls&) = delete;

  // Attaches and opens the virtual pad (SDL's joystick subsystem must be up) and starts drawing
  // the art in the background. False with SDL's error set when the pad cannot be made; the
  // controls then stay inert.
  bool init();
  // Releases every output, drops the art and detaches the virtual pad. Safe to repeat.
  void shutdown();
  // Hiding, or switching between the game and the options-menu style, forgets every finger and
  // both taps and releases the pad.
  void show(bool visible, bool menu_style);
  // Drops the art texture (the render device is being rebuilt); the next render makes it again.
  void release_renderer();

  // Lays the controls out for a render output of output_w × output_h showing a game picture
  // game_w wide, with the window's size, safe area and display scale. While the window or the
  // output is smaller than a pixel (minimised) the previous layout stays.
  void layout(SDL_Window* window, SDL_Renderer* renderer, float output_w, float output_h,
              float game_w);
  void layout_for(const TouchWindow& window, float output_w, float output_h, float game_w);

  // Offers an event; true when it belongs to the touch controls (the caller drops it).
  // `mouse_as_finger`: a real mouse acts as a finger (the --touch-controls launch option).
  bool event(const SDL_Event& event, SDL_Window* window, bool mouse_as_finger);
  // Writes the pad's outputs from the fingers and lets SDL report them.
  void sync();
  // Draws the visible controls over whatever the frame holds.
  void render(SDL_Renderer* renderer);

  // The frame loop reads each tap once.
  bool take_options_tap();
  bool take_mode_tap();

  SDL_JoystickID joystick_id() const { return joystick_id_; }
  bool shown() const { return shown_; }
  bool menu_style() const { return menu_style_; }
  const TouchState& state() const { return state_; }
  float output_width() const { return output_w_; }
  float output_height() const { return output_h_; }

 private:
  bool mouse_event(const SDL_Event& event, SDL_Window* window, bool mouse_as_finger);
  bool in_active_area(float x, float y) const;
  bool ensure_art(SDL_Renderer* renderer);

  TouchState state_;
  SDL_JoystickID joystick_id_ = 0;
  SDL_Joystick* joystick_ = nullptr;
  bool shown_ = false;
  bool menu_style_ = false;
  float output_w_ = 1;
  float output_h_ = 1;
  SDL_Texture* art_ = nullptr;
  bool art_failed_ = false;  // reported once, not every frame that retries
  // The art's pixels, drawn in the background from init() so that the first frame showing the
  // controls does not wait for them; consumed by the first upload.
  std::future<std::vector<std::uint32_t>> art_pixels_;
};

}  // namespace tamrok::ui
