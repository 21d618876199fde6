#pragma once

// One game step of 13.25 ms: the handheld gets its buttons and the game's option bytes, runs
// one frame, and the step's picture and (when asked) sound are taken for the presentation and
// the audio output. Runs on the main thread between host frames and never draws.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/diagnostics/frame_audit_log.h"
#include "app/music/enhanced_frame.h"
#include "app/shell/audio_latency.h"
#include "present/frame_description.h"

namespace tamrok {
struct Fidelity;
struct Settings;
}  // namespace tamrok

namespace tamrok::emu {
class Wsc;
struct UiText;
struct UiFill;
}

namespace tamrok::game {
class GfxSwap;
class SceneObserver;
}

namespace tamrok::app {

class EnhancedObserver;
class GbMusic;
class InputMovie;
class SaveWriter;
struct UiScreens;

// The game's option bytes in RAM, written every step from the settings.
inline constexpr std::uint16_t kRamMessageSpeed = 0xD0E6;
inline constexpr std::uint16_t kRamOptions = 0xD0E7;
inline constexpr std::uint16_t kRamYMenus = 0xD0E8;  // four bytes, Y1 ... Y4

// How one step's music is split between the three sources, from the music levels' weights (GB,
// WSC, Enhanced): the handheld's share is set on its channels and cues before the step runs;
// the Game Boy player and the enhanced-audio request take theirs with the step's sound.
struct MusicShares {
  float enhanced_music = 0.0f;
  float enhanced_cue = 0.0f;
  float gb_music = 0.0f;    // the Game Boy share o times the music volume
  float gb_effects = 0.0f;  // o times the effects volume
};
// Sets the handheld's channel and cue gains for `weights` and returns the other sources' gains.
// `available`: the enhanced music could load its soundfont; `music` and `sfx`: the volumes.
MusicShares apply_music_weights(emu::Wsc& machine, const EnhancedObserver* observer,
                                const GbMusic* gb, const std::array<float, 3>& weights,
                                bool available, float music, float sfx);

// `gameplay.message_speed` as the game's message-speed byte.
std::uint8_t message_speed_byte(int setting);
// Writes the message speed, the option bits and the Y menu assignments into the game's RAM.
void write_game_options(emu::Wsc& machine, const Settings& settings);

class GameFrame {
 public:
  // What the step reads and feeds; owned by the program's entry for the run.
  struct Links {
    emu::Wsc* machine = nullptr;
    const Settings* settings = nullptr;
    const Fidelity* fidelity = nullptr;
    std::function<std::uint16_t()> held_buttons;  // the handheld key word from the input state
    // Receives each audio step's request: the driver's snapshot with the step's main and
    // effects samples (interleaved stereo, 24,000 Hz) and its gains (`EnhancedAudio::submit`).
    std::function<void(EnhancedFrame)> submit_audio;
    InputMovie* movie = nullptr;   // replays or records the buttons; null: live buttons only
    UiScreens* screens = nullptr;  // the host screens ticked after each step; may be null
    // The enhanced music's observer of the sound driver; null: no snapshots, nothing replaced.
    EnhancedObserver* observer = nullptr;
    // Whether the enhanced music loaded its soundfont; empty: it did not.
    std::function<bool()> enhanced_available;
    // The Game Boy music player; null or without a program: the Game Boy share is 0.
    GbMusic* gb_music = nullptr;
  };

  explicit GameFrame(Links links);
  ~GameFrame();

  // One game step; `audio` hands this step's sound on.
  void run_game_frame(bool audio);
  // Installs the sound unit's effects-mask provider: the channels sound effects hold, less
  // those whose music the observer or the Game Boy music replaces. Removed again when the game frame goes.
  void install_mask_provider();
  // The per-frame presentation update: fills `frame_picture` (the blended picture of the
  // graphics levels) and the presentation state.
  void describe_frame();
  // A black picture in place of a described one: what the window shows before the first step.
  void blank_picture();
  // Whether the coming step draws the second picture with every line: the GB level, a blend
  // still showing some of it, or a fixture's Game Boy weight.
  bool second_picture_shown() const;
  // Once per presented frame, before the upload: the motion at `fraction` of the step past the
  // last one, interpolated when the pacing shows in-between frames.
  void sample_motion(double fraction, bool interpolate);

  // The presentation state that describe_frame keeps for the drawing.
  FrameDescription presentation;
  // The scene observer, host picture and world the update asks; null objects until their
  // subsystems land (the host picture is the handheld's own meanwhile).
  std::unique_ptr<SceneObserver> scene_observer;
  std::unique_ptr<HostPicture> host_picture;
  std::unique_ptr<WorldModel> world_model;
  // The host picture's step after the host screens' (empty: none), and where the records of its
  // last main picture that the high-resolution menu passes redraw lie (empty: none), asked for
  // after each picture.
  std::function<void()> host_step;
  std::function<const emu::UiText*()> host_text;
  std::function<const emu::UiFill*()> host_fill;

  // Hook events that break the picture's continuity (battle start and end, dialogue, some
  // frame waits), counted for the motion state.
  std::uint64_t continuity_events = 0;

  // The options overlay freezes the game while it is open: the sound keeps going and the
  // picture is the one behind the overlay (options_host.h). Empty: never frozen.
  std::function<bool()> frozen_by_options;
  // The options menu is open: the presentation neither glides the world nor lets the game's
  // own movement steer it meanwhile.
  bool options_open() const;
  std::function<std::vector<std::uint32_t>()> options_backdrop;
  // Opens the overlay when the game asks for it: the party menu's category the host answers
  // (Event 18 with a = 0) sets `options_requested`, which the next step serves. Empty: the
  // request is dropped.
  std::function<void()> open_options;
  bool options_requested = false;

  // The time the level blends are read at; empty: the SDL clock. The fixtures run on their own.
  std::function<std::uint64_t()> clock;
  // A screenshot run: every step is described afresh, never reused from the last description.
  bool shot_overlay = false;
  // --shot-gb-weight: the Game Boy layer's blend weight (0-256) in place of the level blend's.
  std::optional<int> shot_gb_weight;
  // --shot-native-ui with a shot overlay: the pictures are the handheld's own, not the host
  // picture's (what the host picture says of holds and owners still counts).
  bool shot_native_ui = false;

  // Fixture memory (--shot-hold, --shot-poke): writes RAM before the frame of the given game
  // frame number runs; empty: none.
  std::function<void(emu::Wsc&, std::uint64_t)> fixture_memory;

  // Carries out a changed language setting before the step's frame runs; empty: none.
  std::function<void(emu::Wsc&)> language_step;

  // The scene audit log, open or not; null: none. Every game step writes a row while it is open.
  FrameAuditLog* audit_log = nullptr;
  // The game's scene observer, for the audit's published-field column; null: none.
  const game::SceneObserver* scene_watch = nullptr;
  // The audit sample of this step (fixture view -1) or of a fixture view.
  FrameAuditSample audit_sample(std::int64_t fixture_view) const;
  // Writes the audit row of a game step or fixture view while the log is open.
  void write_audit(std::int64_t fixture_view);
  std::uint64_t battle_starts = 0;  // Events 0 and 1 so far, for the audit
  std::uint64_t battle_ends = 0;

  // While the frame timing log is open, the last machine step's duration and end (ns).
  bool timing_on = false;
  std::uint64_t step_ns = 0;
  std::uint64_t step_end = 0;

  // State the step keeps for the shell.
  std::uint16_t held_after_splash = 0;  // buttons suppressed until released
  bool game_options_enabled = true;     // no input movie is replayed
  SaveWriter* save_writer = nullptr;    // stores what the game saved, after each step
  game::GfxSwap* gfx_swap = nullptr;    // the Game Boy art swap, run after each step; null: none
  std::uint64_t game_frame = 0;         // steps that ran the machine
  int game_frames_per_second = 0;       // steps since the last frames-per-second update
  int audio_speed = 1;
  AudioLatency audio_latency;                // the music levels' cross-fade and the output delay
  std::vector<std::uint32_t> frame_picture;  // 224x144 0x00RRGGBB: the picture of this step
  std::vector<std::uint32_t> lcd_picture;    // the "lcd" look's working picture
  std::vector<std::uint32_t> persistence;    // what the "lcd" look shows (with ghosting)

 private:
  struct Subscriptions;
  // The music gains of this step (only on a step that hands its sound on).
  struct MusicGains : MusicShares {
    int latency = 0;
  };
  MusicGains apply_music_gains();
  void submit_audio(const MusicGains& gains);

  Links links_;
  std::unique_ptr<Subscriptions> subscriptions_;
  std::unique_ptr<HostPicture> native_pictures_;  // the handheld's own, for --shot-native-ui
  bool mask_provider_ = false;
};

}  // namespace tamrok::app
