/*
 * Feeds hand-filled TimingFrame values to FrameTimingSampler and checks the FrameTimingSample that
 * comes out. The sampler numbers its samples and keeps a running count of frames whose GPU time
 * exceeded the refresh period, so the first test shares one sampler across its cases. The second
 * test takes a fresh sampler for each call, because it checks values derived from a single frame.
 */
#include "app/diagnostics/frame_timing_sample.h"

#include <gtest/gtest.h>

#include "present/frame_description.h"

namespace tamrok::app {
namespace {

TEST(FrameTimingSample, GpuTimeOverTheRefreshPeriodCountsOnce) {
  struct Case {
    float refresh_hz;
    double gpu_ms;
    bool known;
    std::uint64_t count_after;
  };
  // Run in order against one sampler: the count only grows.
  const Case cases[] = {
      {60.0f, 16.6, true, 0},    // within 16.67 ms
      {60.0f, 16.7, true, 1},    // over by a hair
      {60.0f, 500.0, true, 2},   // far over still counts one
      {60.0f, 500.0, false, 2},  // no GPU time known for this frame
      {0.0f, 500.0, true, 2},    // no refresh rate: no budget
      {144.0f, 7.0, true, 3},    // 6.94 ms at 144 Hz
  };
  FrameTimingSampler sampler;
  std::uint64_t id = 0;
  for (const Case& c : cases) {
    TimingFrame f;
    f.refresh_hz = c.refresh_hz;
    // Left unset, the id marks the GPU time as unknown, so the 500 ms put into gpu_ms must not
    // count.
    if (c.known) f.gpu_present_id = id;
    f.gpu_ms = c.gpu_ms;
    const FrameTimingSample s = sampler.sample(f);
    EXPECT_EQ(s.present_id, id) << "samples are numbered from 0";
    EXPECT_EQ(s.gpu_valid, c.known);
    // The budget is 1000 / refresh_hz in milliseconds: 16.7 exceeds 16.67 at 60 Hz, and 7.0
    // exceeds 6.94 at 144 Hz.
    EXPECT_EQ(s.gpu_over_budget_count, c.count_after) << c.gpu_ms << " ms at " << c.refresh_hz;
    ++id;
  }
  EXPECT_EQ(sampler.next_present_id(), id);
}

TEST(FrameTimingSample, ColumnsFromTheFrameAndThePresentation) {
  FrameDescription presentation;
  presentation.describe_key.frame = 321;
  presentation.current_scene.kind = kSceneBattle;
  presentation.current_scene.map = 9;
  presentation.world_amount = 0.75f;
  presentation.motion_sample.t = 0.5f;
  presentation.motion_sample.previous_frame = 320;
  presentation.motion_sample.current_frame = 321;
  presentation.motion_sample.snap = false;

  TimingFrame f;
  f.now = 7'000;
  f.fixture_time = 3'000;
  f.game_ns = 11;
  f.upload_ns = 12;
  f.draw_ns = 13;
  f.present_ns = 14;
  f.m7_update_ns = 15;
  f.m7_project_ns = 16;
  f.owner_code = 5;
  // The frame holds only a pointer, so the presentation must live until sample() returns.
  f.presentation = &presentation;
  // Queue sizes are frames at 24 per millisecond: 2400 / 24 = 100 ms and 3120 / 24 = 130 ms. The
  // trimmed amount stays in frames.
  f.audio.queued = 2'400;
  f.audio.target = 3'120;
  f.audio.trimmed = 48;
  f.upload = {1'000, 2, 1};
  FrameTimingSample s = FrameTimingSampler().sample(f);
  EXPECT_EQ(s.time, 7'000u);
  EXPECT_EQ(s.presentation_time, 3'000u) << "the fixture clock when it runs";
  EXPECT_EQ(s.stage(TimingStage::tick), 11u);
  EXPECT_EQ(s.stage(TimingStage::present), 14u);
  EXPECT_EQ(s.stage(TimingStage::m7_update), 15u);
  EXPECT_EQ(s.stage(TimingStage::m7_project), 16u);
  EXPECT_EQ(s.map, -1) << "no handheld: no map byte";
  EXPECT_EQ(s.game_frame, 0u);
  EXPECT_EQ(s.picture_frame, 321u);
  EXPECT_EQ(s.picture_map, 9);
  EXPECT_TRUE(s.battle);
  EXPECT_FALSE(s.field_picture);
  EXPECT_FALSE(s.full_ui) << "owner 5 is a window over the field";
  EXPECT_FLOAT_EQ(s.mode7, 0.75f);
  EXPECT_EQ(s.from_frame, 320u);
  EXPECT_FALSE(s.snapped);
  EXPECT_DOUBLE_EQ(s.audio_queued_ms, 100.0);
  EXPECT_DOUBLE_EQ(s.audio_target_ms, 130.0);
  EXPECT_EQ(s.audio_trimmed_frames, 48u);
  EXPECT_EQ(s.upload_allocations, 1u);
  EXPECT_FALSE(s.pixel_probe);
  EXPECT_EQ(s.picture_hash, 0u);

  f.owner_code = 4;
  f.has_handheld = true;
  f.ram_map = 9;
  // Without a fixture time the presentation time falls back to now, which is 7000.
  f.fixture_time.reset();
  s = FrameTimingSampler().sample(f);
  EXPECT_TRUE(s.full_ui);
  EXPECT_EQ(s.map, 9);
  EXPECT_EQ(s.presentation_time, 7'000u);
}

}  // namespace
}  // namespace tamrok::app
