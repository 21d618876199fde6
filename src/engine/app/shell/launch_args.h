#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamrok::app {

// The values --scale takes: 1 (which counts as 2, the smallest window of 448 x 288) to the
// largest whose window of N x 224 by N x 144 fits the window settings' limit of 16,384.
inline constexpr int kScaleLow = 1;
inline constexpr int kScaleHigh = 16384 / 224;

// What the audio review tool captures (--audio-review-*). The first sub-option on the command
// line creates the record with these defaults.
struct AudioReviewOptions {
  int song = 138;          // sound-request id of the song, 0-255
  int frames = 1510;       // capture length in game frames
  std::uint8_t start = 1;  // music source at the start: 0 "gb", 1 "wsc", 2 "enhanced"
  std::vector<std::pair<int, int>> steps;  // (game frame, +1 or -1): step the music source there
  std::string output;                      // WAV file name inside the review directory
};

// The parsed command line, one field per option. The parser fills the fields while it walks the
// arguments from left to right; a later option of the same kind replaces an earlier one unless
// said otherwise (the repeatable ones append).
struct LaunchArgs {
  // A field preview of one map, written to `output` (from the step fixtures or a map batch).
  struct MapShot {
    int map = 0;
    int x = 0;
    int y = 0;
    std::string output;
  };
  // One RAM byte written before the game step of one movie frame.
  struct ShotPoke {
    std::uint32_t address = 0;  // below 0x10000
    std::uint32_t value = 0;    // at most 255
    std::uint32_t frame = 0;
  };
  // A render event pushed at one fixture view; the kind is SDL's event type number.
  struct RenderReset {
    std::uint64_t view = 0;
    int kind = 0;
  };
  // A RAM byte held at a value before every game step.
  struct ShotHold {
    int address = 0;
    int value = 0;
  };
  // A graphics and music level step by the sign of `step` at one movie frame.
  struct ShotStep {
    std::uint64_t frame = 0;
    int step = 0;
  };

  std::optional<int> scale;             // --scale N: window of N x 224 by N x 144, N from kScaleLow to kScaleHigh
  std::optional<std::uint32_t> frames;  // --frames N: stop after N presented host frames
  std::string rom;                      // TAMROK_ROM when set, replaced by each --rom PATH
  std::string audio_review_dir;         // --audio-review DIR
  std::optional<AudioReviewOptions> audio_review;  // any --audio-review-* sub-option
  std::string error;                               // a sub-option's message; start-up exits with 1
  std::string assets;                              // --assets PATH: an asset patch pack
  std::vector<std::string> mods;                   // each --mod PATH, in command-line order
  std::string english;                             // --english PATH: the English text file
  bool any_rom = false;                            // --any-rom: accept an unsupported ROM digest
  bool verbose = false;                            // --verbose: start-up timings on the terminal
  std::string native = "all";                      // --native: "all", one routine name, "" for none
  std::string record;                              // --record PATH: input movie to write
  std::string sram;                                // --sram PATH: battery RAM to start from
  bool no_save = false;                            // --no-save
  std::string frame_log;                           // --frame-timing-log / --frame-picture-log PATH
  bool frame_picture_log = false;                  // --frame-picture-log
  std::string config;                              // --config PATH: settings file to use
  std::string shot_overlay;                        // --shot-overlay PREFIX
  std::string shot_page;                           // --shot-page NAME
  std::string inputs;                              // --inputs PATH: input movie to replay
  int shot_row = -1;                               // --shot-row N
  std::string shot_options_sequence;               // --shot-options-sequence / --shot-options-file
  std::string shot_keys;                           // --shot-keys TEXT
  int shot_width = 0;                              // --shot-size WxH
  int shot_height = 0;
  std::string renderer;              // --renderer gpu|legacy
  bool enhanced_graphics = false;    // --enhanced-graphics
  bool no_snap_to_grid = false;      // --no-snap-to-grid
  bool shot_native_ui = false;       // --shot-native-ui
  bool shot_badges = false;          // --shot-badges
  std::string shot_mask;             // --shot-mask PATH
  std::string shot_state;            // --shot-state PATH
  bool shot_state_frames = false;    // --shot-state-frames
  std::string shot_map_batch;        // --shot-map-batch FILE
  bool shot_field_party = false;     // --shot-field-party
  bool shot_mode7_steps = false;     // --shot-mode7-steps (also --shot-mode7-entry)
  bool shot_mode7_flat = false;      // --shot-mode7-flat
  bool shot_mode7_north = false;     // --shot-mode7-north
  bool shot_mode7_entry = false;     // --shot-mode7-entry
  bool shot_field_npcs = false;      // --shot-field-npcs
  bool shot_native_npcs = false;     // --shot-native-npcs
  bool shot_field_walk = false;      // --shot-field-walk
  bool shot_timing_only = false;     // --shot-timing-only
  bool shot_mode7_no_walk = false;   // --shot-mode7-no-walk
  bool shot_fidelity_steps = false;  // --shot-fidelity-steps
  std::vector<MapShot> map_shots;    // filled by check_shot_args
  int shot_map = -1;                 // --shot-map ID,X,Y (negative: no field preview)
  int shot_x = 0;
  int shot_y = 0;
  int shot_benchmark = 0;                    // --shot-benchmark N, 0-1000
  int shot_effect_frame = -1;                // --shot-effect-frame N
  bool touch_controls = false;               // --touch-controls
  bool identity_shader = false;              // --identity-shader
  int shot_gb_weight = -1;                   // --shot-gb-weight N, 0-256 (negative: not given)
  std::string live_picture_log;              // --live-picture-log PATH
  int live_warmup = 0;                       // --live-warmup N
  int shot_display_hz = 0;                   // --shot-display-hz N, 1-1000 (0: not given)
  bool shot_ff_review = false;               // --shot-ff-review
  std::string shot_soak;                     // --shot-soak FILE
  int shot_start_level = 2;                  // --shot-start-level N, 0-2
  std::vector<std::uint64_t> shot_captures;  // each --shot-capture N
  std::vector<std::uint64_t> shot_state_views;  // each --shot-state-view N
  std::vector<RenderReset> render_resets;    // each --shot-render-reset N:KIND
  std::string unavailable;           // the first option given whose feature is not built yet
  std::string render_reset_error;    // a bad --shot-render-reset; start-up exits with 2, usage line too
  std::vector<ShotHold> shot_holds;  // each --shot-hold ADDR=VAL
  bool shot_audit_only = false;      // --shot-audit-only
  int shot_run = 0;                  // --shot-run N, 0-10,000,000
  std::vector<ShotStep> shot_steps;  // each --shot-step FRAME:N
  std::array<float, 4> shot_camera = {16.0f, 24.0f, 1.5f, 1.5f};  // --shot-camera A,B,C,D
  bool shot_camera_given = false;  // --shot-camera was given: its zoom replaces the setting's
  std::string shot_store;                                         // --shot-store FILE
  std::string shot_audio;                                         // --shot-audio PATH.wav
  bool shot_write_saves = false;                                  // --shot-write-saves
  std::vector<ShotPoke> shot_pokes;                               // each --shot-poke ADDR=VAL@FRAME
  // A word that is no option, an option without its value, or a value that does not parse;
  // start-up exits with 2 and the usage line.
  std::string usage_error;
  // A numeric value outside what its option accepts (or what its field can hold); start-up
  // exits with 2 and the usage line. Checked before any value is used, so no later arithmetic
  // can overflow.
  std::string value_error;
};

// The views of a fixture run: `shot_run` when above 0, else the number of `map_shots`; at least
// 1. Here, beside the options, so that the command line's checks count them as the run does.
inline std::uint64_t shot_view_count(const LaunchArgs& args) {
  if (args.shot_run > 0) return static_cast<std::uint64_t>(args.shot_run);
  return args.map_shots.empty() ? 1 : args.map_shots.size();
}

}  // namespace tamrok::app
