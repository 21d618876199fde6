// The one owner of GPU timings: the driver's in-order results collected by identifier, frame
// and pass identifiers kept apart, and results nobody took dropped after 16 frames.

#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "present/diagnostics/gpu_timings.h"

namespace tamrok {
namespace {

// What the driver has finished, in the order it reports it.
std::deque<std::pair<std::uint64_t, double>> finished;

// Hands over one result per call and removes it from the queue. False on an empty queue leaves
// both outputs untouched and tells the collector to stop asking.
bool fake_poll(SDL_Renderer*, std::uint64_t* id, double* ms) {
  if (finished.empty()) return false;
  *id = finished.front().first;
  *ms = finished.front().second;
  finished.pop_front();
  return true;
}

class GpuTimingsTest : public ::testing::Test {
 protected:
  // The queue is a global that outlives a fixture, so results left by one test would otherwise
  // reach the next.
  GpuTimingsTest() { finished.clear(); }
  GpuTimings timings{fake_poll};
};

TEST_F(GpuTimingsTest, EachConsumerTakesItsOwnIdentifier) {
  // The added bit keeps this identifier apart from frame identifiers such as 7 and 8, although all
  // three arrive through one queue.
  const std::uint64_t pass = GpuTimings::kPassBit | 1;
  finished = {{7, 2.5}, {8, 3.0}, {pass, 0.25}};
  timings.poll_frame(nullptr);
  EXPECT_EQ(timings.take(pass), 0.25) << "the pass timer's result waits for it";
  EXPECT_EQ(timings.take(pass), std::nullopt) << "taken once";
  const auto frame = timings.take_frame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->present_id, 8u) << "the newest finished frame";
  EXPECT_EQ(frame->ms, 3.0);
  EXPECT_EQ(timings.take(7), std::nullopt) << "older frames go with the newest";
  EXPECT_EQ(timings.take_frame(), std::nullopt);
}

TEST_F(GpuTimingsTest, AFrameNeverTakesAPassResult) {
  finished = {{GpuTimings::kPassBit | 2, 1.0}};
  timings.drain(nullptr);
  EXPECT_EQ(timings.take_frame(), std::nullopt);
  EXPECT_EQ(timings.waiting(), 1u);
}

TEST_F(GpuTimingsTest, UntakenResultsAreDroppedAfterSixteenFrames) {
  finished = {{GpuTimings::kPassBit | 3, 1.0}};
  timings.poll_frame(nullptr);
  // With the limit at 16, this makes 16 more polls after the one that collected the result, which
  // is the last age still kept; the poll after the loop is the first beyond it.
  for (std::uint64_t frame = 1; frame <= GpuTimings::kKeepFrames; ++frame) {
    timings.poll_frame(nullptr);
  }
  EXPECT_EQ(timings.waiting(), 1u) << "kept while 16 frames old";
  timings.poll_frame(nullptr);
  EXPECT_EQ(timings.waiting(), 0u) << "dropped when older";
}

TEST_F(GpuTimingsTest, DrainingForAPassDoesNotAgeResults) {
  finished = {{5, 1.0}};
  timings.poll_frame(nullptr);
  // Forty drains are far more than the 16 frames a result may wait, so its survival shows that a
  // drain does not count as a frame.
  for (int i = 0; i < 40; ++i) timings.drain(nullptr);
  EXPECT_EQ(timings.take(5), 1.0);
}

}  // namespace
}  // namespace tamrok
