#pragma once

// The frame timing log: one CSV row per presented host frame, with the shell's and the
// presentation's timings, the game and picture frame numbers, the picture's geometry and the
// audio and upload statistics. Switched on by --frame-timing-log or --frame-picture-log, or by
// TAMROK_FRAME_LOG when neither is given and no screenshot fixture runs (that fixture keeps the
// variable for its own log). The writer only formats: the frame loop and the presentation fill
// the sample (frame_timing_sample.h). Main thread only.

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace tamrok::app {

struct LaunchArgs;

// The stage durations of a frame, in the order of the log's columns tick_ms ... ui_restore_ms.
enum class TimingStage : int {
  tick,
  upload,
  describe,
  m7_update,
  m7_project,
  m7_draw,
  m7_effects,
  draw,
  present,
  game_tick,
  m7_atlas,
  m7_ground,
  m7_ownership,
  m7_water,
  flat_scene,
  flat_bloom_x,
  flat_composite,
  projected_scene,
  projected_bloom_x,
  projected_composite,
  focus,
  ui_restore,
  count,
};
inline constexpr int kTimingStages = static_cast<int>(TimingStage::count);

// One presented frame. Times in nanoseconds unless the name says milliseconds; the positions
// a frame did not measure stay not-a-number, which the log writes as "nan".
struct FrameTimingSample {
  static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

  std::uint64_t time = 0;  // when the sample was taken
  int ran = 0;             // catch-up rounds run this frame, 0-4
  int speed = 1;
  std::array<std::uint64_t, kTimingStages> stages{};
  double audio_queued_ms = 0;
  double audio_synth_ms = 0;
  std::uint64_t audio_dropped = 0;
  std::uint64_t game_frame = 0;
  std::uint64_t picture_frame = 0;
  std::uint64_t generation = 0;
  int graphics = 0;
  int map = -1;
  int picture_map = -1;
  int width = 0;
  int height = 0;
  float refresh_hz = 0;
  int vsync = 0;
  float mode7 = 0;
  float pixel_scale = 0;
  float scroll_x = 0;
  float scroll_y = 0;
  float origin_x = 0;
  float origin_y = 0;
  std::uint64_t topology_hash = 0;  // compared with the previous row's
  std::uint64_t tile_hash = 0;
  std::uint64_t palette_hash = 0;
  bool held = false;
  bool paused = false;
  bool clock_reset = false;
  bool accelerated = false;
  std::uint64_t production_end = 0;
  int pacing = 0;
  int screen = 0;
  bool mode7_drawn = false;
  int scene = 0;
  bool battle = false;
  bool full_ui = false;
  float interpolation = 0;
  std::uint64_t from_frame = 0;
  std::uint64_t to_frame = 0;
  bool snapped = false;
  std::uint64_t presentation_time = 0;
  bool pixel_probe = false;  // picture read-back is on (--frame-picture-log)
  std::uint64_t picture_hash = 0;
  std::uint64_t picture_readback = 0;
  float geometry_ground_x = kNone;  // written only with pixel_probe and mode7_drawn
  float geometry_ground_y = kNone;
  float geometry_party_x = kNone;
  float geometry_party_y = kNone;
  float pixel_ground_x = kNone;  // written only with pixel_ground_valid
  float pixel_ground_y = kNone;
  float pixel_ground_dx = kNone;
  float pixel_ground_dy = kNone;
  bool pixel_ground_valid = false;
  float pixel_ground_error = 0;
  int ground_patch_x = 0;
  int ground_patch_y = 0;
  float pixel_party_x = kNone;  // written only with pixel_party_valid
  float pixel_party_y = kNone;
  bool pixel_party_valid = false;
  float pixel_party_error = 0;
  std::uint64_t ground_segment = 0;
  std::uint64_t present_id = 0;
  std::uint64_t gpu_present_id = 0;
  double gpu_ms = 0;
  bool gpu_valid = false;
  std::uint64_t gpu_over_budget_count = 0;
  bool field_picture = false;
  std::uint64_t audio_underruns = 0;
  std::uint64_t audio_trimmed_frames = 0;
  double audio_target_ms = 0;
  bool title_active = false;
  std::uint64_t upload_bytes = 0;
  std::uint64_t upload_calls = 0;
  std::uint64_t upload_allocations = 0;

  std::uint64_t& stage(TimingStage s) { return stages[static_cast<std::size_t>(s)]; }
};

inline constexpr std::string_view kFrameTimingHeader =
    "t_ms,frame_ms,ran,speed,tick_ms,upload_ms,describe_ms,m7_update_ms,m7_project_ms,"
    "m7_draw_ms,m7_effects_ms,draw_ms,present_ms,game_tick_ms,m7_atlas_ms,m7_ground_ms,"
    "m7_ownership_ms,m7_water_ms,flat_scene_ms,flat_bloom_x_ms,flat_composite_ms,"
    "projected_scene_ms,projected_bloom_x_ms,projected_composite_ms,focus_ms,ui_restore_ms,"
    "audio_queued_ms,audio_synth_ms,audio_dropped,game_frame,picture_frame,game_delta,"
    "picture_delta,repeated,dropped,generation,graphics,map,picture_map,width,height,"
    "refresh_hz,vsync,mode7,pixel_scale,scroll_x,scroll_y,scroll_dx,scroll_dy,origin_x,"
    "origin_y,topology_changed,tiles_changed,palettes_changed,held,paused,clock_reset,"
    "accelerated,production_end_ms,pacing,screen,mode7_drawn,scene,battle,full_ui,"
    "interpolation,from_frame,to_frame,snapped,presentation_time_ms,pixel_probe,picture_hash,"
    "picture_readback_ms,geometry_ground_x,geometry_ground_y,geometry_party_x,"
    "geometry_party_y,pixel_ground_x,pixel_ground_y,pixel_ground_dx,pixel_ground_dy,"
    "pixel_ground_valid,pixel_ground_error,ground_patch_x,ground_patch_y,pixel_party_x,"
    "pixel_party_y,pixel_party_valid,pixel_party_error,ground_segment,present_id,"
    "gpu_present_id,gpu_ms,gpu_valid,gpu_over_budget_count,field_picture,"
    "scanout_missed_refreshes,audio_underruns,audio_trimmed_frames,audio_target_ms,"
    "title_active,upload_bytes,upload_calls,upload_allocations\n";

// The file the log writes, chosen from the command line and the value of TAMROK_FRAME_LOG
// (null when unset); empty: the log stays off.
std::string frame_timing_path(const LaunchArgs& args, const char* env_frame_log);

class FrameTimingLog {
 public:
  static constexpr std::uint64_t kFlushNs = 1'000'000'000;

  FrameTimingLog() = default;
  ~FrameTimingLog();
  FrameTimingLog(const FrameTimingLog&) = delete;
  FrameTimingLog& operator=(const FrameTimingLog&) = delete;

  // Creates the file and writes the header; false (and the log off) when it cannot.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  // Writes one row; rows reach the file at least once a second of sample time.
  void write(const FrameTimingSample& sample);
  // One row as text, against the previous row (null: the first row).
  static std::string format(const FrameTimingSample& sample, const FrameTimingSample* previous);
  // Flushes and closes (also done by the destructor).
  void close();

 private:
  std::FILE* file_ = nullptr;
  bool has_previous_ = false;
  std::uint64_t last_flush_ = 0;
  FrameTimingSample previous_;
};

}  // namespace tamrok::app
