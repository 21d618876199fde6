#pragma once

// The host frame loop: one iteration per host frame on the main thread. It drains the window
// system's events, takes the menu input, follows the graphics and music level settings, decides
// the game speed and the target time, runs the catch-up rounds of game steps and then presents
// a picture or sleeps, as the pacing decides.

#include <cstdint>
#include <string>

#include "app/shell/frame_loop_steps.h"
#include "app/shell/pacing.h"
#include "app/shell/program_passes.h"
#include "present/enhanced/enhanced_frame_passes.h"
#include "present/frame_drawing_replay.h"
#include "present/frame_passes.h"
#include "present/frame_upload.h"
#include "present/hd_menus/hd_menu_frame_passes.h"
#include "present/render_recovery.h"
#include "ui/input_state.h"

struct SDL_Window;
union SDL_Event;

namespace tamrok {
struct Config;
struct Fidelity;
struct Settings;
class PresentationRenderer;
}  // namespace tamrok

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::ui {
struct InputMap;
class TouchControls;
}  // namespace tamrok::ui

namespace tamrok::app {

struct LaunchArgs;
class AudioOutput;
class GameFrame;
class GameOptions;
class Hotkeys;
class OptionsHost;
struct PictureLook;
struct PresentTargets;

// The components the loop works with, all owned by the program's entry.
struct LoopLinks {
  const LaunchArgs* args = nullptr;
  Config* config = nullptr;
  Settings* settings = nullptr;
  emu::Wsc* machine = nullptr;  // null: the program runs without a game
  Fidelity* fidelity = nullptr;
  SDL_Window* window = nullptr;
  PresentationRenderer* presenter = nullptr;
  PresentTargets* targets = nullptr;  // the native picture and the options backdrop
  ui::Input* input = nullptr;
  const ui::InputMap* bindings = nullptr;
  ui::TouchControls* touch = nullptr;  // null: no touch controls
  AudioOutput* audio = nullptr;
  GameFrame* game = nullptr;
  bool* running = nullptr;
  GameOptions* options = nullptr;       // the game-option hooks; null: none
  OptionsHost* options_host = nullptr;  // the options overlay; null: the options button quits
  Hotkeys* hotkeys = nullptr;           // the host actions; null: none
};

class FrameLoop {
 public:
  FrameLoop(LoopLinks links, std::uint64_t now);

  // Runs iterations while the running flag is set.
  void run();
  // One host frame; false once the loop has ended.
  bool iteration();

  // Uploads and draws the window's picture for the renderer's current output size (the first
  // present of start-up uses it too).
  void draw(std::uint64_t now);

  // The presentation's GPU objects: set up in stages, released at shutdown, rebuilt after a
  // render event.
  RenderRecovery& gpu_objects() { return recovery_; }
  // The Enhanced level's passes; a scene source plugs in here.
  EnhancedPresentation& enhanced() { return enhanced_; }
  // Until the scene observer describes the game's scenes, a scripted source stands in: it
  // describes each frame's scene (a field while it holds a scene) and supplies what the
  // Enhanced level draws from. The caller keeps it alive while plugged; null unplugs it, and
  // with no scene the Enhanced level shows the WSC picture.
  void use_scene_source(ScriptedSceneSource* source);

  void start_game_clock(std::uint64_t now) { clock_.set(now); }
  bool focused = true;

  // Read by tests and diagnostics.
  int frame_count() const { return frame_count_; }
  const std::string& fps_text() const { return fps_text_; }

 private:
  void handle_event(const SDL_Event& event);
  // Shows or hides the touch controls (a machine, the focus and the setting decide) and lays
  // them out for an output of width × height.
  void layout_touch_controls(int width, int height);
  PacingInputs pacing_inputs(int speed) const;
  // Moves the game's frame to the GPU for an output of width x height.
  void upload(int width, int height, const PictureLook& look);
  UploadInputs upload_inputs(int width, int height, const PictureLook& look) const;
  PictureLook picture_look(std::uint64_t now) const;
  RecoveryLinks recovery_links();
  EnhancedLinks enhanced_links();
  void present(std::uint64_t now, int rounds, int speed, bool clock_reset);
  void bookkeeping(std::uint64_t now);
  // The next game step is shown as a jump: the clock jumped or the level changed.
  void clear_motion_continuity();
  void dropout_check(std::uint64_t now);

  LoopLinks l_;
  // The Enhanced level's compositor and GPU passes; without a scene source the level shows the
  // ordinary picture. The world renderer keeps the null answers until it exists.
  EnhancedPresentation enhanced_;
  // The GPU passes of the frame drawing: the enhanced ones, the high-resolution menus and the
  // options canvas.
  HdMenuFramePasses hd_passes_;
  ProgramFramePasses program_passes_{enhanced_.passes(), hd_passes_};
  FramePasses* passes_ = &program_passes_;
  RenderRecovery recovery_;
  ReplayState replay_;  // the last field frame, for the battle-entry wipe
  GameClock clock_;
  Pacing pacing_;
  ui::MenuActions pending_{};
  std::uint64_t last_present_ = 0;
  int presented_count_ = 0;
  std::uint64_t last_fps_time_ = 0;
  int frame_count_ = 0;
  std::uint64_t dropout_baseline_ = 0;
  std::uint64_t next_dropout_warning_ = 0;
  std::string fps_text_;
  std::string readback_path_;  // TAMROK_PRESENT_READBACK; empty: off
};

}  // namespace tamrok::app
