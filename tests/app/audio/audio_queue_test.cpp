#include "app/audio/audio_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tamrok::app {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr std::uint64_t kS = 1'000 * kMs;
constexpr std::uint64_t kGameFrame = 318;  // frames of sound per 13.25 ms game step

std::vector<std::int16_t> constant_block(std::size_t frames, std::int16_t left,
                                         std::int16_t right) {
  std::vector<std::int16_t> block(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    block[2 * i] = left;
    block[2 * i + 1] = right;
  }
  return block;
}

// Plays the device's side: a stream of queued frames drained in fixed pulls, with the dropout
// fade the get callback puts in when a pull finds too little.
struct Device {
  AudioQueue queue;
  std::uint64_t queued = 0;
  std::uint64_t fades = 0;
  std::uint64_t trimmed = 0;

  void submit(std::size_t frames, std::uint64_t now, std::int16_t value = 1000) {
    std::vector<std::int16_t> block = constant_block(frames, value, value);
    const AudioQueue::Plan plan = queue.plan(queued, frames, now);
    queued += plan.pad;
    std::span<std::int16_t> kept(block.data() + 2 * plan.skip, 2 * (frames - plan.skip));
    const std::size_t sent = queue.prepare(kept, plan.trim);
    trimmed += kept.size() / 2 - sent;
    queued += sent;
  }

  void pull(std::uint64_t frames, std::uint64_t now) {
    if (frames > queued) {
      const auto fade = queue.underrun(now);
      if (!fade.empty()) ++fades;
      queued += fade.size() / 2;
    }
    queued -= std::min(frames, queued);
  }
};

TEST(AudioQueue, FirstBlockIsPaddedToTheTarget) {
  AudioQueue q;
  EXPECT_EQ(q.plan(0, kGameFrame, 0), (AudioQueue::Plan{2400 - kGameFrame, 0, 0}));
  // Only the first one: the next block queues as it comes.
  EXPECT_EQ(q.plan(2400, kGameFrame, 13 * kMs), (AudioQueue::Plan{0, 0, 0}));
  EXPECT_EQ(q.plan(100, 0, 20 * kMs), (AudioQueue::Plan{0, 0, 0}));  // an empty block: nothing
}

TEST(AudioQueue, DropoutsFadeOutOnceAndRaiseTheTarget) {
  AudioQueue q;
  std::vector<std::int16_t> block = constant_block(kGameFrame, 12000, -12000);
  q.prepare(block, 0);
  const auto fade = q.underrun(5 * kMs);
  ASSERT_EQ(fade.size(), 240u);
  // Frame i is the last frame x (119 - i) / 120, truncated toward zero.
  EXPECT_EQ(fade[0], 11900);
  EXPECT_EQ(fade[1], -11900);
  EXPECT_EQ(fade[2 * 60], 12000 * 59 / 120);
  EXPECT_EQ(fade[238], 0);
  EXPECT_EQ(fade[239], 0);
  EXPECT_TRUE(q.underrun(6 * kMs).empty()) << "a second empty callback faded again";
  EXPECT_EQ(q.underruns, 1u);
  EXPECT_EQ(q.target, 2880u);
  EXPECT_EQ(q.plan(0, kGameFrame, 7 * kMs).pad, 2880 - kGameFrame) << "no padding after a dropout";

  for (int i = 0; i < 10; ++i) {
    q.prepare(block, 0);
    q.underrun((10 + i) * kMs);
  }
  EXPECT_EQ(q.target, 3120u);
  EXPECT_EQ(q.underruns, 11u);
}

TEST(AudioQueue, SoundFadesBackInFromTheFirstAudibleFrame) {
  AudioQueue q;  // a fresh queue fades in like one after a dropout
  std::vector<std::int16_t> block = constant_block(200, 1200, -600);
  for (std::size_t i = 0; i < 10; ++i) block[2 * i] = block[2 * i + 1] = 0;  // leading silence
  EXPECT_EQ(q.prepare(block, 0), 200u);
  EXPECT_EQ(block[2 * 9], 0);
  EXPECT_EQ(block[2 * 10], 0) << "the first audible frame is the start of the ramp";
  EXPECT_EQ(block[2 * 11], 1200 * 1 / 120);
  EXPECT_EQ(block[2 * 11 + 1], -600 * 1 / 120);
  EXPECT_EQ(block[2 * 70], 1200 * 60 / 120);
  EXPECT_EQ(block[2 * 129], 1200 * 119 / 120);
  EXPECT_EQ(block[2 * 130], 1200) << "the ramp is 120 frames long";
  EXPECT_EQ(q.fade_position, 0u);
  EXPECT_EQ(q.last_frame, (std::array<std::int16_t, 2>{1200, -600}));
  EXPECT_EQ(q.in_underrun, 0);
}

TEST(AudioQueue, OverflowCutsBackToTheTargetAndCrossFades) {
  AudioQueue q;
  q.plan(0, kGameFrame, 0);
  std::vector<std::int16_t> loud = constant_block(kGameFrame, 3000, 3000);
  q.prepare(loud, 0);  // fades in, ends on 3000

  const AudioQueue::Plan plan = q.plan(4000, kGameFrame, 10 * kMs);
  EXPECT_EQ(plan, (AudioQueue::Plan{0, kGameFrame, 0})) << "4,318 frames > cap: the block goes";
  EXPECT_EQ(q.dropped, kGameFrame);
  EXPECT_EQ(q.overflowing, 1);
  // Still above the target: cut on until it is reached, then stop cutting.
  EXPECT_EQ(q.plan(2200, kGameFrame, 20 * kMs).skip, 118u);
  EXPECT_EQ(q.dropped, kGameFrame + 118);
  EXPECT_EQ(q.plan(2000, kGameFrame, 30 * kMs), (AudioQueue::Plan{0, 0, 0}));
  EXPECT_EQ(q.overflowing, 0);

  // The block after the cut starts from the last frame played, not with a click.
  std::vector<std::int16_t> quiet = constant_block(kGameFrame, 0, 0);
  q.prepare(quiet, 0);
  EXPECT_EQ(quiet[0], 3000);
  EXPECT_EQ(quiet[2], 3000 * 119 / 120);
  EXPECT_EQ(quiet[2 * 119], 3000 * 1 / 120);
  EXPECT_EQ(quiet[2 * 120], 0);
}

TEST(AudioQueue, TrimmingResamplesInPlace) {
  AudioQueue q;
  q.fade_position = 0;  // no fade-in: look at the resampling alone
  // A straight line stays a straight line: output k is the source at k x 479 / 477.
  std::vector<std::int16_t> block(2 * 480);
  for (int i = 0; i < 480; ++i) {
    block[2 * i] = static_cast<std::int16_t>(10 * i);
    block[2 * i + 1] = static_cast<std::int16_t>(-10 * i);
  }
  ASSERT_EQ(q.prepare(block, 2), 478u);
  for (int k = 0; k < 478; ++k) {
    const int expected = 10 * k * 479 / 477;
    ASSERT_NEAR(block[2 * k], expected, 1) << "frame " << k;
    ASSERT_NEAR(block[2 * k + 1], -expected, 1) << "frame " << k;
  }
  EXPECT_EQ(block[2 * 477], 4790) << "the last frame is kept";
  EXPECT_EQ(q.last_frame[0], 4790);
  // A trim never takes a block below two frames.
  std::vector<std::int16_t> tiny = constant_block(2, 5, 5);
  EXPECT_EQ(q.prepare(tiny, 5), 2u);
  std::vector<std::int16_t> one(1);
  EXPECT_EQ(q.prepare(one, 0), 0u);
}

TEST(AudioQueue, ResetStartsOver) {
  AudioQueue q;
  std::vector<std::int16_t> block = constant_block(kGameFrame, 100, 100);
  q.prepare(block, 0);
  q.underrun(0);
  q.plan(5000, kGameFrame, kMs);
  q.reset();
  EXPECT_EQ(q.target, 2400u);
  EXPECT_EQ(q.fade_position, 120u);
  EXPECT_EQ(q.pad_pending, 1);
  EXPECT_EQ(q.in_underrun, 1);
  EXPECT_EQ(q.underruns, 0u);
  EXPECT_EQ(q.dropped, 0u);
  EXPECT_EQ(q.overflowing, 0);
  EXPECT_EQ(q.last_frame, (std::array<std::int16_t, 2>{0, 0}));
}

// The game's blocks with a few ms of jitter against a device pulling 1,024 frames at a time:
// the queue settles at its target, never runs dry and never skips.
TEST(AudioQueue, SteadyJitteryProducerNeverDropsOut) {
  Device d;
  std::srand(7);
  std::uint64_t next_block = 0;
  std::uint64_t block_index = 0;
  std::uint64_t next_pull = 0;
  const std::uint64_t pull_period = 1024 * kS / 24'000;
  std::uint64_t low = ~0ull;
  std::uint64_t high = 0;
  for (std::uint64_t now = 0; now < 60 * kS; now += kMs / 4) {
    if (now >= next_block) {
      d.submit(kGameFrame, now);
      ++block_index;
      // 13.25 ms on average, each arrival up to 4 ms late.
      next_block = block_index * 13'250'000 + static_cast<std::uint64_t>(std::rand() % 4000) * 1000;
    }
    if (now >= next_pull) {
      d.pull(1024, now);
      next_pull += pull_period;
      if (now > kS) {
        low = std::min(low, d.queued);
        high = std::max(high, d.queued);
      }
    }
  }
  EXPECT_EQ(d.queue.underruns, 0u);
  EXPECT_EQ(d.queue.dropped, 0u);
  EXPECT_EQ(d.queue.target, 2400u);
  EXPECT_GT(low, 500u) << "queue ran low";
  EXPECT_LE(high, AudioQueue::kCap) << "queue above the cap";
}

// A 200 ms stall: one dropout, one fade, the target raised; ten seconds later it shrinks by 48
// frames a second back to 2,400, the excess trimmed frame by frame rather than cut.
TEST(AudioQueue, StallRecoversAndShrinksBack) {
  Device d;
  const std::uint64_t pull_period = 480 * kS / 24'000;  // 20 ms
  std::uint64_t next_pull = 0;
  std::uint64_t block_index = 0;
  std::uint64_t stall_at = 0;
  std::uint64_t back_to_target_at = 0;
  for (std::uint64_t now = 0; now < 40 * kS; now += kMs / 4) {
    const std::uint64_t due = block_index * 13'250'000;
    const bool stalled = now >= 5 * kS && now < 5 * kS + 200 * kMs;
    if (now >= due && !stalled) {
      d.submit(kGameFrame, now);
      ++block_index;
    } else if (stalled && now >= due) {
      ++block_index;  // the game frame's sound never arrives
    }
    if (now >= next_pull) {
      d.pull(480, now);
      next_pull += pull_period;
    }
    if (d.queue.underruns == 1 && stall_at == 0) stall_at = now;
    if (stall_at != 0 && back_to_target_at == 0 && d.queue.target == 2400) back_to_target_at = now;
  }
  EXPECT_EQ(d.queue.underruns, 1u);
  EXPECT_EQ(d.fades, 1u);
  EXPECT_EQ(d.queue.dropped, 0u);
  ASSERT_NE(stall_at, 0u);
  // 480 frames to give back at 48 a second, starting 10 s after the dropout.
  ASSERT_NE(back_to_target_at, 0u) << "target stuck at " << d.queue.target;
  EXPECT_GE(back_to_target_at, stall_at + 19 * kS);
  EXPECT_LE(back_to_target_at, stall_at + 21 * kS);
  EXPECT_EQ(d.trimmed, 480u) << "the excess leaves by trimming";
  EXPECT_EQ(d.queue.trimmed, d.trimmed) << "the statistics count every trimmed frame";
}

// A producer running 1 % fast fills the queue; the overflow cut holds it under the cap.
TEST(AudioQueue, FastProducerIsCutBack) {
  Device d;
  const std::uint64_t pull_period = 480 * kS / 24'000;
  std::uint64_t next_pull = 0;
  std::uint64_t next_block = 0;
  std::uint64_t high = 0;
  for (std::uint64_t now = 0; now < 30 * kS; now += kMs / 4) {
    if (now >= next_block) {
      d.submit(kGameFrame, now);
      next_block += 13'250'000 * 99 / 100;
    }
    if (now >= next_pull) {
      d.pull(480, now);
      next_pull += pull_period;
    }
    high = std::max(high, d.queued);
  }
  EXPECT_EQ(d.queue.underruns, 0u);
  EXPECT_GT(d.queue.dropped, 0u);
  // The 1 % surplus of 30 s (7,200 frames) goes, less what is still queued above the target
  // (at most the 1,680 frames up to the cap).
  EXPECT_GE(d.queue.dropped, 7'200u - 1'680u);
  EXPECT_LE(d.queue.dropped, 7'200u + kGameFrame);
  EXPECT_LE(high, AudioQueue::kCap);
}

}  // namespace
}  // namespace tamrok::app
