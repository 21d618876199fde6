// Offline song rendering: the loop found by the first repeat of the driver state, how long the
// render goes on after it, and the per-frame channel record.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/gb/gb_song_render.h"
#include "gb_driver_program.h"

namespace tamrok::test {
namespace {

using emu::GbSongRender;
using emu::render_gb_song;
using emu::render_gb_song_locked;

constexpr std::uint64_t kNone = ~std::uint64_t{0};
// The melody's state after its first loop note (tick 7) is the first to come back, 8 ticks on;
// the tick hook sees it as tick count 8 and again at 16.
constexpr std::int32_t kMelodyLoopTick = 8;
constexpr std::int32_t kMelodyLoopTicks = 8;

TEST(GbSongRender, FindsTheLoopAndStopsAfterTheAskedPasses) {
  struct Case {
    std::int32_t loops;
    std::size_t frames;  // one tick a frame at the driver's own speed
  };
  for (const Case& c : {Case{0, 16}, Case{1, 16}, Case{2, 24}, Case{3, 32}}) {
    const GbSongRender r =
        render_gb_song(driver_program(), emu::velk1_sound_driver(), kMelody, c.loops, 600);
    EXPECT_EQ(r.loop_start_tick, kMelodyLoopTick) << c.loops;
    EXPECT_EQ(r.loop_ticks, kMelodyLoopTicks) << c.loops;
    EXPECT_EQ(r.loop_speed, 60);
    ASSERT_EQ(r.channel_frames.size(), c.frames) << c.loops << " loops";
    ASSERT_EQ(r.frame_ticks.size(), c.frames);
    EXPECT_EQ(r.frame_ticks.back(), static_cast<std::int32_t>(c.frames));
    EXPECT_EQ(r.loop_start_frame, kMelodyLoopTick) << "tick 9 falls in frame 8";
    EXPECT_DOUBLE_EQ(r.loop_frames, 8.0);
    EXPECT_EQ(r.loop_samples, 6429u) << "8 × 70,224 cycles at 48,000 Hz";

    // Every frame adds 803 or 804 stereo samples (the first also those of the driver's init).
    const std::uint64_t after_loop_start = r.pcm.size() / 2 - r.loop_start_sample;
    EXPECT_GE(after_loop_start, 803 * (c.frames - 8));
    EXPECT_LE(after_loop_start, 804 * (c.frames - 8));
    EXPECT_GE(r.loop_start_sample, 803u * 8);
    EXPECT_LE(r.loop_start_sample, 804u * 8 + 20);
  }
}

TEST(GbSongRender, RecordsEachFramesChannels) {
  const GbSongRender r =
      render_gb_song(driver_program(), emu::velk1_sound_driver(), kMelody, 1, 600);
  ASSERT_EQ(r.channel_frames.size(), 16u);
  // Pulse 1 starts notes at ticks 1, 7, 11 and 15, pulse 2 at 1 and 9; one tick a frame.
  for (std::size_t f = 0; f < r.channel_frames.size(); ++f) {
    const auto& pulse1 = r.channel_frames[f][0];
    const auto& pulse2 = r.channel_frames[f][1];
    EXPECT_EQ(pulse1.triggered, f == 0 || f == 6 || f == 10 || f == 14) << f;
    EXPECT_EQ(pulse2.triggered, f == 0 || f == 8) << f;
    EXPECT_TRUE(pulse1.channel_on);
    EXPECT_EQ(pulse1.channel_level, 15);
    EXPECT_EQ(pulse1.channel_frequency, f < 6 ? 1750 : (f < 10 || f >= 14) ? 1798 : 1839) << f;
    EXPECT_EQ(pulse2.channel_frequency, 1546);
    EXPECT_FALSE(r.channel_frames[f][2].channel_on) << "the wave channel is unused";
    EXPECT_EQ(r.channel_frames[f][3].channel_frequency, 0);
  }
}

TEST(GbSongRender, WithoutARepeatOrWithASpeedOfZeroThereIsNoLoopFrame) {
  const GbSongRender endless =
      render_gb_song(driver_program(), emu::velk1_sound_driver(), kLongNote, 2, 100);
  EXPECT_EQ(endless.loop_start_tick, -1);
  EXPECT_EQ(endless.loop_ticks, 0);
  EXPECT_EQ(endless.loop_start_frame, -1);
  EXPECT_EQ(endless.loop_start_sample, kNone);
  EXPECT_EQ(endless.channel_frames.size(), 100u) << "runs to max_frames";

  // Speed 240 plays four ticks in the first frame; the song sets speed 0 on the first and
  // repeats from the second.
  const GbSongRender stalled =
      render_gb_song(driver_program(), emu::velk1_sound_driver(), kStall, 0, 50);
  EXPECT_EQ(stalled.loop_start_tick, 2);
  EXPECT_EQ(stalled.loop_ticks, 1);
  EXPECT_EQ(stalled.loop_speed, 0);
  EXPECT_EQ(stalled.channel_frames.size(), 1u);
  EXPECT_EQ(stalled.loop_start_frame, -1);
  EXPECT_EQ(stalled.loop_frames, 0.0);
  EXPECT_EQ(stalled.loop_samples, 0u);
  EXPECT_EQ(stalled.loop_start_sample, kNone);
}

TEST(GbSongRender, LockedFramesFollowTheirTickList) {
  const std::vector<std::uint8_t> ticks = {0, 1, 2, 3, 1, 0, 2, 4, 1};
  const GbSongRender varied =
      render_gb_song_locked(driver_program(), emu::velk1_sound_driver(), kMelody, ticks, 55574.528);
  ASSERT_EQ(varied.frame_ticks.size(), ticks.size());
  std::int32_t total = 0;
  for (std::size_t f = 0; f < ticks.size(); ++f) {
    total += ticks[f];
    EXPECT_EQ(varied.frame_ticks[f], total) << f;
  }
  const double frame_samples = 55574.528 * 48000 / 4194304;
  EXPECT_NEAR(static_cast<double>(varied.pcm.size() / 2), ticks.size() * frame_samples, 12.0);

  // Two ticks a frame: tick 9 falls in frame 4, tick 17 in frame 8.
  const GbSongRender r = render_gb_song_locked(driver_program(), emu::velk1_sound_driver(), kMelody,
                                               std::vector<std::uint8_t>(12, 2), 55574.528);
  EXPECT_EQ(r.loop_start_tick, kMelodyLoopTick);
  EXPECT_EQ(r.loop_ticks, kMelodyLoopTicks);
  EXPECT_EQ(r.loop_speed, 0);
  EXPECT_EQ(r.loop_samples, 0u);
  EXPECT_EQ(r.loop_start_frame, 4);
  EXPECT_DOUBLE_EQ(r.loop_frames, 4.0);
  EXPECT_NEAR(static_cast<double>(r.loop_start_sample), 4 * frame_samples, 12.0);

  const GbSongRender short_list =
      render_gb_song_locked(driver_program(), emu::velk1_sound_driver(), kMelody,
                            std::vector<std::uint8_t>(16, 1), 55574.528);
  EXPECT_EQ(short_list.loop_start_tick, kMelodyLoopTick);
  EXPECT_EQ(short_list.loop_start_frame, -1) << "tick 17 was never played";
  EXPECT_EQ(short_list.loop_start_sample, kNone);
}

}  // namespace
}  // namespace tamrok::test
