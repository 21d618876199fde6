/*
 * Turns what the frame loop gathered about one presented frame into the flat sample that the log
 * writes as a row. Most fields are plain copies; the others come from the frame description, when
 * there is one, and from two counters the sampler keeps between calls. Since each call to sample()
 * advances the present counter, it must run once per presented frame, and next_present_id() names
 * that frame only if read before the call.
 */
#include "app/diagnostics/frame_timing_sample.h"

#include "present/frame_description.h"

namespace tamrok::app {
namespace {

// Picture owner codes of the host picture above which a host screen covers the picture; the
// code 5 is the field with a host window over it, which still shows the scene.
constexpr int kOwnerFieldWindow = 5;

double frames_to_ms(std::uint64_t frames) {
  return static_cast<double>(frames) * 1000.0 / kOutputRate;
}

}  // namespace

// Stages without an assignment here, such as describe and the flat and projected ones, keep the
// zero they start with.
FrameTimingSample FrameTimingSampler::sample(const TimingFrame& f) {
  FrameTimingSample s;
  s.time = f.now;
  // A fixture's clock replaces only the presentation time; s.time stays on the host clock.
  s.presentation_time = f.fixture_time.value_or(f.now);
  s.ran = f.rounds;
  s.speed = f.speed;
  s.stage(TimingStage::tick) = f.game_ns;
  s.stage(TimingStage::upload) = f.upload_ns;
  s.stage(TimingStage::draw) = f.draw_ns;
  s.stage(TimingStage::present) = f.present_ns;
  s.stage(TimingStage::m7_update) = f.m7_update_ns;
  s.stage(TimingStage::m7_project) = f.m7_project_ns;
  s.stage(TimingStage::m7_draw) = f.m7_draw_ns;
  s.stage(TimingStage::m7_effects) = f.m7_effects_ns;
  s.stage(TimingStage::focus) = f.focus_ns;
  s.stage(TimingStage::game_tick) = f.last_step_ns;
  s.production_end = f.last_step_end;
  s.clock_reset = f.clock_reset;
  s.accelerated = f.accelerated;
  s.width = f.width;
  s.height = f.height;
  s.refresh_hz = f.refresh_hz;
  s.vsync = f.vsync;
  s.pacing = f.pacing;
  s.screen = f.screen;
  s.graphics = f.graphics;
  s.paused = f.paused;
  s.mode7_drawn = f.world_drawn;
  s.full_ui = f.owner_code > 1 && f.owner_code != kOwnerFieldWindow;
  s.held = f.host_held;
  s.game_frame = f.has_handheld ? f.game_frame : 0;
  s.generation = f.has_handheld ? f.generation : 0;
  // -1 marks "no handheld", since 0 could be a real map number.
  s.map = f.has_handheld ? f.ram_map : -1;

  if (const FrameDescription* p = f.presentation; p != nullptr) {
    s.picture_frame = p->describe_key.frame;
    s.picture_map = p->current_scene.map;
    s.scene = p->current_scene.kind;
    s.battle = p->current_scene.kind == kSceneBattle;
    s.mode7 = p->world_amount;
    s.scroll_x = p->motion_sample.offset[0];
    s.scroll_y = p->motion_sample.offset[1];
    s.interpolation = p->motion_sample.t;
    s.from_frame = p->motion_sample.previous_frame;
    s.to_frame = p->motion_sample.current_frame;
    s.snapped = p->motion_sample.snap;
    s.field_picture = f.has_handheld && p->current_scene.kind == kSceneField;
  }

  s.audio_queued_ms = frames_to_ms(f.audio.queued);
  s.audio_target_ms = frames_to_ms(f.audio.target);
  s.audio_underruns = f.audio.underruns;
  s.audio_trimmed_frames = f.audio.trimmed;
  s.audio_synth_ms = f.synth_ms;
  s.audio_dropped = f.synth_dropped;
  s.pixel_probe = f.pixel_probe;
  s.picture_hash = f.picture_hash;
  s.picture_readback = f.picture_readback_ns;
  s.upload_bytes = f.upload.bytes;
  s.upload_calls = f.upload.calls;
  s.upload_allocations = f.upload.work;

  // The post-increment gives the first sample 0, after which next_present_id() returns 1.
  s.present_id = present_id_++;
  if (f.gpu_present_id) {
    s.gpu_valid = true;
    s.gpu_present_id = *f.gpu_present_id;
    s.gpu_ms = f.gpu_ms;
    // At 60 Hz the budget is 1000 / 60 = 16.67 ms, so 17 ms counts and 16 ms does not. An unknown
    // rate of 0 counts nothing and never reaches the division.
    if (f.refresh_hz > 0 && f.gpu_ms > 1000.0 / static_cast<double>(f.refresh_hz)) {
      ++gpu_over_budget_;
    }
  }
  // A running total, so it is written even when this frame brought no GPU time.
  s.gpu_over_budget_count = gpu_over_budget_;
  return s;
}

}  // namespace tamrok::app
