/*
 * Writes one row per sample, with columns derived from the sample before it. write keeps a copy of
 * the last sample and hands it to format, which works out time gaps, frame deltas and change flags
 * through the Row helper. The first row after open has no predecessor, so its deltas and flags
 * come out as 0. Flushes are timed by the samples' own time, not by a clock read here.
 */
#include "app/diagnostics/frame_timing_log.h"

#include <cmath>
#include <cstdarg>

#include "app/shell/launch_args.h"

namespace tamrok::app {
namespace {

constexpr double kNsPerMs = 1'000'000.0;

// Builds one CSV row: each value is appended with a leading comma except the first.
class Row {
 public:
  void f6(double v) { add("%.6f", v); }
  void f3(double v) { add("%.3f", v); }
  // 16,666,667 ns is written as 16.666667.
  void ms(std::uint64_t ns) { f6(static_cast<double>(ns) / kNsPerMs); }
  void d(int v) { add("%d", v); }
  void flag(bool v) { d(v ? 1 : 0); }
  void u(std::uint64_t v) { add("%llu", static_cast<unsigned long long>(v)); }
  void text(const char* v) { add("%s", v); }
  std::string end() {
    text_ += '\n';
    // Moves the text out, so a Row makes one line and is then spent.
    return std::move(text_);
  }

 private:
  // The format is argument 2 because the hidden this pointer is argument 1. The attribute lets the
  // compiler check the values against it.
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // A longer value is cut to 63 characters.
    char cell[64];
    va_list list;
    va_start(list, format);
    std::vsnprintf(cell, sizeof cell, format, list);
    va_end(list);
    if (!text_.empty()) text_ += ',';
    text_ += cell;
  }

  std::string text_;
};

// The increase of a counter over the previous row, never below 0.
std::uint64_t increase(std::uint64_t now, std::uint64_t before) {
  return now > before ? now - before : 0;
}

// printf writes a negative not-a-number as "-nan"; the log's absent values are plain "nan".
double or_nan(bool present, float v) {
  return present ? static_cast<double>(v) : std::nan("");
}

}  // namespace

// The launch argument wins. The environment's path counts only when no shot overlay was asked for,
// and an empty result means no log.
std::string frame_timing_path(const LaunchArgs& args, const char* env_frame_log) {
  if (!args.frame_log.empty()) return args.frame_log;
  if (!args.shot_overlay.empty() || env_frame_log == nullptr) return {};
  return env_frame_log;
}

FrameTimingLog::~FrameTimingLog() {
  close();
}

bool FrameTimingLog::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  std::fwrite(kFrameTimingHeader.data(), 1, kFrameTimingHeader.size(), file_);
  std::fflush(file_);
  // Keeps the first row of a new file from being compared with the last row of the old one.
  has_previous_ = false;
  last_flush_ = 0;
  return true;
}

void FrameTimingLog::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void FrameTimingLog::write(const FrameTimingSample& sample) {
  if (file_ == nullptr) return;
  // Formatted before previous_ is replaced; the other way round, the row would be compared with
  // itself.
  const std::string row = format(sample, has_previous_ ? &previous_ : nullptr);
  std::fwrite(row.data(), 1, row.size(), file_);
  previous_ = sample;
  has_previous_ = true;
  if (sample.time > last_flush_ + kFlushNs) {
    std::fflush(file_);
    last_flush_ = sample.time;
  }
}

std::string FrameTimingLog::format(const FrameTimingSample& s, const FrameTimingSample* previous) {
  // Deltas count only within one session generation; the picture's scroll and content
  // comparisons also only within one map.
  const bool same_generation = previous != nullptr && previous->generation == s.generation;
  // Either flag being true implies that previous is not null, which the lines that read through it
  // rely on.
  const bool same_picture = same_generation && previous->picture_map == s.picture_map;
  const std::uint64_t game_delta =
      same_generation ? increase(s.game_frame, previous->game_frame) : 0;
  const std::uint64_t picture_delta =
      same_generation ? increase(s.picture_frame, previous->picture_frame) : 0;

  // The calls below must follow the column order of kFrameTimingHeader. Each one adds exactly one
  // cell, whatever the sample holds, so the columns stay aligned.
  Row r;
  r.ms(s.time);
  // Measured across generations too, as host time runs on when the session changes.
  r.ms(previous != nullptr ? increase(s.time, previous->time) : 0);
  r.d(s.ran);
  r.d(s.speed);
  for (const std::uint64_t stage : s.stages) r.ms(stage);
  r.f3(s.audio_queued_ms);
  r.f3(s.audio_synth_ms);
  r.u(s.audio_dropped);
  r.u(s.game_frame);
  r.u(s.picture_frame);
  r.u(game_delta);
  r.u(picture_delta);
  // Set when the same picture was shown again. With picture frames 100 then 103, the delta is 3,
  // this flag is 0 and the next column counts 2 skipped pictures.
  r.flag(same_generation && picture_delta == 0);
  r.u(picture_delta > 0 ? picture_delta - 1 : 0);
  r.u(s.generation);
  r.d(s.graphics);
  r.d(s.map);
  r.d(s.picture_map);
  r.d(s.width);
  r.d(s.height);
  r.f3(s.refresh_hz);
  r.d(s.vsync);
  r.f3(s.mode7);
  r.f6(s.pixel_scale);
  r.f6(s.scroll_x);
  r.f6(s.scroll_y);
  // Subtracted as doubles, which keeps small scroll steps from being rounded to float. A change of
  // map gives 0 instead of a jump.
  r.f6(same_picture ? static_cast<double>(s.scroll_x) - previous->scroll_x : 0.0);
  r.f6(same_picture ? static_cast<double>(s.scroll_y) - previous->scroll_y : 0.0);
  r.f6(s.origin_x);
  r.f6(s.origin_y);
  // A new map or generation does not count as a change of content; only a different hash within
  // the same one does.
  r.flag(same_picture && s.topology_hash != previous->topology_hash);
  r.flag(same_picture && s.tile_hash != previous->tile_hash);
  r.flag(same_picture && s.palette_hash != previous->palette_hash);
  r.flag(s.held);
  r.flag(s.paused);
  r.flag(s.clock_reset);
  r.flag(s.accelerated);
  r.ms(s.production_end);
  r.d(s.pacing);
  r.d(s.screen);
  r.flag(s.mode7_drawn);
  r.d(s.scene);
  r.flag(s.battle);
  r.flag(s.full_ui);
  r.f6(s.interpolation);
  r.u(s.from_frame);
  r.u(s.to_frame);
  r.flag(s.snapped);
  r.ms(s.presentation_time);
  r.flag(s.pixel_probe);
  r.u(s.picture_hash);
  r.ms(s.picture_readback);
  // The geometry values mean something only when the probe ran on a frame with mode7 drawn;
  // otherwise the cells hold nan, so that they cannot be taken for a position of 0.
  const bool geometry = s.pixel_probe && s.mode7_drawn;
  r.f6(or_nan(geometry, s.geometry_ground_x));
  r.f6(or_nan(geometry, s.geometry_ground_y));
  r.f6(or_nan(geometry, s.geometry_party_x));
  r.f6(or_nan(geometry, s.geometry_party_y));
  // The measured ground and party positions each depend on their own valid flag, so one can be nan
  // while the other has numbers.
  r.f6(or_nan(s.pixel_ground_valid, s.pixel_ground_x));
  r.f6(or_nan(s.pixel_ground_valid, s.pixel_ground_y));
  r.f6(or_nan(s.pixel_ground_valid, s.pixel_ground_dx));
  r.f6(or_nan(s.pixel_ground_valid, s.pixel_ground_dy));
  r.flag(s.pixel_ground_valid);
  r.f3(s.pixel_ground_error);
  r.d(s.ground_patch_x);
  r.d(s.ground_patch_y);
  r.f6(or_nan(s.pixel_party_valid, s.pixel_party_x));
  r.f6(or_nan(s.pixel_party_valid, s.pixel_party_y));
  r.flag(s.pixel_party_valid);
  r.f3(s.pixel_party_error);
  r.u(s.ground_segment);
  r.u(s.present_id);
  r.u(s.gpu_present_id);
  r.f6(s.gpu_ms);
  r.flag(s.gpu_valid);
  r.u(s.gpu_over_budget_count);
  r.flag(s.field_picture);
  r.text("-1");  // scanout_missed_refreshes: no display reports missed refreshes
  r.u(s.audio_underruns);
  r.u(s.audio_trimmed_frames);
  r.f3(s.audio_target_ms);
  r.flag(s.title_active);
  r.u(s.upload_bytes);
  r.u(s.upload_calls);
  r.u(s.upload_allocations);
  return r.end();
}

}  // namespace tamrok::app
