#pragma once

// The shell's side of the options overlay: the overlay's hooks into the program, the options
// button, opening and closing (the game is frozen while it is open), the menu actions and mouse
// events it receives, the canvas it is drawn into and the blurred backdrop behind it, and the
// settings save when it closes.

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/input_state.h"
#include "ui/options/overlay.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace tamrok {
struct Config;
struct Fidelity;
struct Settings;
}  // namespace tamrok

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {
class Cheats;
}

namespace tamrok::ui {
class TouchControls;
}

namespace tamrok::app {

struct LaunchArgs;
class AudioOutput;
class GameFrame;
struct PresentTargets;

// Whether the program has the feature a setting steers. The Enhanced graphics passes, the music
// and effect mixes, the fast-forward look, the enemy HP boxes and the Esper prompt are not part
// of it yet: their settings show so in the overlay and cannot change.
bool setting_feature_built(const CVar& setting);

// Where the options canvas goes in an output of width × height: the options rectangle with the
// canvas's left margin for the hand cursor.
SDL_FRect options_canvas_rect(int width, int height);

class OptionsHost {
 public:
  struct Links {
    const LaunchArgs* args = nullptr;
    Config* config = nullptr;
    Settings* settings = nullptr;
    std::string config_path;
    emu::Wsc* machine = nullptr;  // null: no game; the options button then quits
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ui::Input* input = nullptr;
    ui::InputMap* bindings = nullptr;
    ui::TouchControls* touch = nullptr;
    GameFrame* game = nullptr;
    PresentTargets* targets = nullptr;
    Fidelity* fidelity = nullptr;
    AudioOutput* audio = nullptr;
    game::Cheats* cheats = nullptr;  // receives the Teleport row's floor warp; null: no row
    bool* running = nullptr;
    std::function<void()> clear_motion_continuity;
    // Whether a setting's feature is part of the program; empty: every one is.
    std::function<bool(const CVar&)> built;
  };

  explicit OptionsHost(Links links);
  ~OptionsHost();
  OptionsHost(const OptionsHost&) = delete;
  OptionsHost& operator=(const OptionsHost&) = delete;

  // Sets the overlay up on the renderer with the skin made from the ROM and the Game Boy hand
  // picture. A failure is logged once under "options"; the overlay then stays shut.
  void init(std::span<const std::uint8_t> rom, std::span<const std::uint8_t> hand_png);

  // The options button of this frame's menu actions (and a tap on the touch controls).
  void options_button(bool pressed);
  void open_options();
  void close_options();
  bool overlay_open() const { return overlay.is_open(); }
  // The overlay was opened and has not closed yet: the game stays frozen.
  bool opened() const { return opened_; }
  bool canvas_live() const { return canvas_live_; }

  // Menu actions of frames not presented are kept for the next overlay frame while it is open.
  void queue_actions(const ui::MenuActions& actions);
  // The mouse, while the overlay is open, in canvas coordinates.
  void event(const SDL_Event& event);
  // Once per presented frame before the frame drawing: the overlay's frame into its canvas
  // while it is open, and the live game again on the first frame after it closed.
  void present_frame(int output_width, int output_height, std::uint64_t now);
  void run_options_frame(const ui::MenuActions& actions, float seconds, int width, int height);
  void redescribe_after_options();
  // The canvas over the frame, at the options canvas rectangle (its left margin included).
  void draw_canvas(SDL_Renderer* renderer, const SDL_FRect& rect) const;
  // The game picture behind the overlay, blurred into the backdrop texture when it changed.
  std::vector<std::uint32_t> refresh_options_backdrop();
  void save_settings();
  // Around a render-device rebuild.
  void release_renderer();
  // The skin is made again from the bytes init was given, which must outlive the host.
  void restore_renderer(SDL_Renderer* renderer);

  ui::Overlay overlay;

 private:
  ui::Overlay::Hooks hooks();
  void closed();
  void setting_changed(CVar& cvar);
  void reset_game();
  void build_skin();

  Links l_;
  void tell_unavailable();
  std::string unavailable_;  // why the overlay could not be set up, for the options key's word
  bool unavailable_told_ = false;
  std::span<const std::uint8_t> rom_;
  std::span<const std::uint8_t> hand_png_;
  ui::MenuActions queued_{};
  bool opened_ = false;
  bool canvas_live_ = false;
  SDL_Texture* canvas_ = nullptr;
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  std::vector<std::uint32_t> backdrop_source_;
  std::vector<std::uint32_t> backdrop_uploaded_;
  bool backdrop_made_ = false;
  std::uint64_t last_frame_ = 0;
};

}  // namespace tamrok::app
