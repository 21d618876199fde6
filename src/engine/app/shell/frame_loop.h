#pragma once

// The host frame loop: one iteration per host frame on the main thread. It drains the window
// system's events, takes the menu input, follows the graphics and music level settings, decides
// the game speed and the target time, runs the catch-up rounds of game steps and then presents
// a picture or sleeps, as the pacing decides.

#include <array>
#include <cstdint>
#include <string>

#include "app/audio/dropout_report.h"
#include "app/diagnostics/debug_watch.h"
#include "app/diagnostics/frame_timing_sample.h"
#include "app/diagnostics/presented_picture.h"
#include "app/shell/frame_loop_steps.h"
#include "app/shell/pacing.h"
#include "app/shell/program_passes.h"
#include "present/enhanced/enhanced_frame_passes.h"
#include "present/frame_drawing_replay.h"
#include "present/frame_passes.h"
#include "present/frame_upload.h"
#include "present/hd_menus/hd_menu_frame_passes.h"
#include "present/render_recovery.h"
#include "present/world/world_frame_passes.h"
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

namespace tamrok::game {
class HostPicture;
}

namespace tamrok::ui {
struct InputMap;
class TouchControls;
}  // namespace tamrok::ui

namespace tamrok::app {

struct LaunchArgs;
class AudioOutput;
class EnhancedAudio;
class FrameTimingLog;
class LivePictureCheck;
class GameFrame;
class WorldLink;
class ObservedScene;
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
  GameOptions* options = nullptr;        // the game-option hooks; null: none
  OptionsHost* options_host = nullptr;   // the options overlay; null: the options button quits
  Hotkeys* hotkeys = nullptr;            // the host actions; null: none
  FrameTimingLog* timing_log = nullptr;  // written while open; null: none
  // The live picture check: while it is open the loop runs on a simulated display clock of
  // --shot-display-hz, without sound, and records every presented picture. Null: off.
  LivePictureCheck* live = nullptr;
  const EnhancedAudio* enhanced = nullptr;  // the enhanced-audio thread's statistics; null: none
  game::HostPicture* compositor = nullptr;  // the letterings the overlays follow; null: none
};

class FrameLoop {
 public:
  FrameLoop(LoopLinks links, std::uint64_t now);
  // The world view stops asking the loop for its settings.
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // Runs iterations while the running flag is set.
  void run();
  // One host frame; false once the loop has ended.
  bool iteration();
  // Handles every pending window-system event as a host frame does; false when one of them
  // ended the run (a quit, a failed render-device rebuild).
  bool drain_events();
  // The graphics and music levels follow the settings `video.graphics` and `audio.music_mode`
  // at `now`: a host frame does it before its game steps, and a fixture run before each of its
  // own, so that a level chosen in the options overlay takes effect in either.
  void follow_level_settings(std::uint64_t now);
  // What a host frame does before its game steps, and a fixture run before each of its own:
  // the game-option hooks refreshed, and the graphics swap switched on while it holds Game Boy
  // art.
  void prepare_game_steps();

  // Uploads and draws the picture for the size of the renderer's current target: the window
  // (the first present of start-up uses it too) or a fixture's off-screen target.
  void draw(std::uint64_t now);

  // The presentation's GPU objects: set up in stages, released at shutdown, rebuilt after a
  // render event.
  RenderRecovery& gpu_objects() { return recovery_; }
  // The Enhanced level's passes; a scene source plugs in here.
  EnhancedPresentation& enhanced() { return enhanced_; }
  // The world view's renderer and compositor instance.
  WorldPresentation& world() { return world_; }
  // Until the scene observer describes the game's scenes, a scripted source stands in: it
  // describes each frame's scene (a field while it holds a scene) and supplies what the
  // Enhanced level draws from. The caller keeps it alive while plugged; null unplugs it, and
  // with no scene the Enhanced level shows the WSC picture.
  void use_scene_source(ScriptedSceneSource* source);
  // The game's scene observer: from now on the source that a null scripted source falls back
  // to, plugged at once. The caller keeps it alive while the loop runs.
  void observe_scenes(ObservedScene* observed);

  // A fixture view, drawn off screen instead of presented: its GPU time is measured from
  // here while the frame timing log is open, and its timing row written after its read-back.
  struct FixtureTiming {
    std::uint64_t clock = 0;    // the fixture's clock at the view, ns
    int steps = 0;              // game steps the view ran
    std::uint64_t game_ns = 0;  // their duration
    std::uint64_t draw_ns = 0;  // the view's drawing, its upload included
    int width = 0;              // the view's size
    int height = 0;
  };
  void start_fixture_timing();
  // What the last draw showed besides the picture: the notices' inputs, and whether the
  // enhanced compositor drew the scene (the fixtures' masks report both).
  const NoticeInputs& notice_inputs() const { return program_passes_.notice_inputs; }
  // The title logo and world-card overlays: the program makes their first objects at start-up.
  TitleLogoOverlay& title_logo() { return program_passes_.title_logo; }
  WorldCardOverlay& world_cards() { return program_passes_.world_cards; }
  bool enhanced_drawn() const;
  // A fixture view's frame for the effects and the world view's lights, in place of
  // --shot-effect-frame (the mode-7 steps move it a view at a time).
  void set_effect_frame(int frame) { effect_frame_ = frame; }
  // A fixture view's output size: its game steps run before its off-screen target exists, and
  // the world view's camera must already fit that size (0 x 0: the current target's size).
  void set_fixture_output(int width, int height) { fixture_output_ = {width, height}; }
  // The last upload drew the world view and the drawing kept it.
  bool world_drawn() const;
  void write_fixture_sample(const FixtureTiming& view);

  // The game clock starts; so do the loop's measures of presented frames, which would else
  // count the start-up (splash, set-up, warm-ups) as one long frame.
  void start_game_clock(std::uint64_t now) {
    clock_.set(now);
    last_present_ = last_fps_time_ = now;
  }
  // The live picture check runs (its file is open) on its simulated clock, which starts at
  // 1 s plus one game step for every warm-up frame.
  bool live_check() const;
  static std::uint64_t live_start(std::uint64_t warmup_frames);
  void start_live_clock(std::uint64_t now) { live_clock_ = now; }
  // Snapshot refreshes of the live picture check's frames.
  std::uint64_t live_retains() const { return live_retains_; }
  // The run's exit status: 2 after a live picture read-back failed, else 0.
  int exit_status() const { return exit_status_; }
  bool focused = true;

  // Read by tests and diagnostics.
  int frame_count() const { return frame_count_; }
  // CPU time of the last draw's picture collection and upload, ns (the fixtures' benchmark).
  std::uint64_t last_upload_ns() const { return upload_ns_; }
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
  // What the world view reads of the settings, the renderer and this output (width x height),
  // and the minimap's inputs of this frame.
  void follow_world(int width, int height, const PictureLook& look, std::uint64_t now);
  // The settings, the renderer's state and the fixture's options the world view's step reads.
  void world_settings(WorldLink& link) const;
  // After the upload: what the minimap reads of the screen (needs a machine).
  void follow_minimap(float enhanced_weight);
  WorldLink* world_link() const;
  // The frame the effects animate at when a fixture fixes it, else -1.
  int effect_frame() const;
  RecoveryLinks recovery_links();
  EnhancedLinks enhanced_links();
  void present(std::uint64_t now, int rounds, int speed, bool clock_reset);
  void bookkeeping(std::uint64_t now);
  // The next game step is shown as a jump: the clock jumped or the level changed.
  void clear_motion_continuity();
  // The title logo overlay watches the title; the world cards learn the letterings and weights.
  void observe_letterings(std::uint64_t now, const std::array<float, 3>& weights);
  void dropout_check(std::uint64_t now);
  void write_timing_sample(std::uint64_t now, int rounds, int speed, bool clock_reset);
  TimingFrame timing_frame(std::uint64_t now, int rounds, int speed, bool clock_reset);
  void write_timing_frame(const TimingFrame& frame);
  void record_live_picture(std::uint64_t work_ns, std::uint64_t work_cpu_ns);
  // --frame-picture-log: reads the picture on the render target back and hashes it.
  void check_presented_picture();
  // Moves the simulated clock on by one refresh of the simulated display.
  void advance_live_clock();
  bool timing_log_open() const;

  LoopLinks l_;
  // The Enhanced level's compositor and GPU passes; without a scene source the level shows the
  // ordinary picture. The world renderer keeps the null answers until it exists.
  EnhancedPresentation enhanced_;
  // The world view's renderer and compositor instance over the Enhanced level's faces.
  WorldPresentation world_;
  ObservedScene* observed_ = nullptr;  // the game's scenes, once the program plugs them
  // The GPU passes of the frame drawing: the enhanced ones, the high-resolution menus and the
  // options canvas.
  HdMenuFramePasses hd_passes_;
  ProgramFramePasses program_passes_{world_.passes(), hd_passes_};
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
  DropoutReport dropouts_;
  std::string fps_text_;
  std::string readback_path_;  // TAMROK_PRESENT_READBACK; empty: off
  DebugWatch watch_;           // stalls and stuck pictures, to the session log
  // The frame timing log's measurements of the frame being presented.
  FrameTimingSampler timing_sampler_;
  std::uint64_t game_ns_ = 0;
  std::uint64_t upload_ns_ = 0;
  std::uint64_t draw_ns_ = 0;
  std::uint64_t present_ns_ = 0;
  PresentedPicture presented_;  // the last check_presented_picture's
  std::uint64_t live_clock_ = 0;
  std::uint64_t live_retains_ = 0;
  int exit_status_ = 0;
  int effect_frame_ = -1;  // negative: --shot-effect-frame, or the game's own frame
  TargetSize fixture_output_{0, 0};
};

}  // namespace tamrok::app
