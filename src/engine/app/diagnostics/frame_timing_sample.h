#pragma once

// The frame timing sample: after every presented frame with the frame timing log open, the
// frame loop hands over its own timings and flags, and the sampler adds what the presentation
// knows of the frame (the picture's frame and map, the scene, the world view, the motion
// sample, the audio and upload statistics, the GPU time) before the log writes the row.
// Columns whose source the program does not have yet stay 0 (nan for the measured positions).

#include <cstdint>
#include <optional>

#include "app/audio/audio_sink.h"
#include "app/diagnostics/frame_timing_log.h"
#include "present/upload_work.h"

namespace tamrok {
class FrameDescription;
}

namespace tamrok::app {

// What the frame loop knows of one presented frame.
struct TimingFrame {
  std::uint64_t now = 0;                      // SDL's nanosecond clock at the sample
  std::optional<std::uint64_t> fixture_time;  // a fixture's clock, when it runs one
  std::uint64_t game_ns = 0;                  // input and game steps of the frame
  std::uint64_t upload_ns = 0;
  std::uint64_t draw_ns = 0;
  std::uint64_t present_ns = 0;
  std::uint64_t last_step_ns = 0;   // the last game step's own duration
  // The world view's parts of the presentation update: the world model's update and its
  // projection (the steps' and the presented frame's).
  std::uint64_t m7_update_ns = 0;
  std::uint64_t m7_project_ns = 0;
  // The world view's parts of the upload and the drawing: the world renderer's frame, the
  // compositor's world instance upload, the focus pass.
  std::uint64_t m7_draw_ns = 0;
  std::uint64_t m7_effects_ns = 0;
  std::uint64_t focus_ns = 0;
  std::uint64_t last_step_end = 0;  // when it ended
  int rounds = 0;
  int speed = 1;
  bool clock_reset = false;
  bool accelerated = false;  // fast-forward is on
  int width = 0;
  int height = 0;
  float refresh_hz = 0;  // --shot-display-hz, else the display's, else 0
  int vsync = 0;
  int pacing = 0;
  int screen = 0;       // the effective screen mode
  int graphics = 1;     // the graphics level
  bool paused = false;  // the options menu is open
  bool world_drawn = false;
  int owner_code = 0;      // the host picture's owner
  bool host_held = false;  // the host picture holds its frame
  // The handheld: null values without one.
  bool has_handheld = false;
  std::uint64_t game_frame = 0;
  std::uint64_t generation = 0;
  int ram_map = -1;  // the game's current map byte
  const FrameDescription* presentation = nullptr;
  AudioStats audio;
  double synth_ms = 0;              // the enhanced-audio thread's last mix
  std::uint64_t synth_dropped = 0;  // frames and blocks it dropped
  TamrokRendererUploadWork upload;
  // --frame-picture-log: the read-back of the presented picture.
  bool pixel_probe = false;
  std::uint64_t picture_hash = 0;
  std::uint64_t picture_readback_ns = 0;
  // The newest finished GPU frame time, when one is known.
  std::optional<std::uint64_t> gpu_present_id;
  double gpu_ms = 0;
};

class FrameTimingSampler {
 public:
  // The sample of one presented frame; counts it (present_id) and its GPU time's budget.
  FrameTimingSample sample(const TimingFrame& frame);

  // The identifier of the next sample: the GPU timing started for the frame being presented.
  std::uint64_t next_present_id() const { return present_id_; }

 private:
  std::uint64_t present_id_ = 0;
  std::uint64_t gpu_over_budget_ = 0;
};

}  // namespace tamrok::app
