// The shared reverb: its delay lengths and parameters, the first echo of an impulse worked out
// by hand, the unmixed sides at width 1, reset, and that it only adds to the output.

#include "app/music/shared_reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tamrok::test {
namespace {

using app::SharedReverb;

SharedReverb renderer_reverb() {
  return SharedReverb(24000, 0.55, 0.3, 0.8, 0.4);
}

TEST(SharedReverb, DelayLengthsAt24000Hz) {
  const SharedReverb reverb = renderer_reverb();
  const int left_combs[] = {607, 646, 694, 737, 773, 811, 847, 880};
  const int right_combs[] = {619, 659, 707, 750, 786, 823, 859, 892};
  const int left_allpasses[] = {302, 240, 185, 122};
  const int right_allpasses[] = {315, 252, 198, 134};
  for (int i = 0; i < SharedReverb::kCombs; ++i) {
    EXPECT_EQ(reverb.left_comb(i).buffer.size(), static_cast<std::size_t>(left_combs[i])) << i;
    EXPECT_EQ(reverb.right_comb(i).buffer.size(), static_cast<std::size_t>(right_combs[i])) << i;
  }
  for (int i = 0; i < SharedReverb::kAllpasses; ++i) {
    EXPECT_EQ(reverb.left_allpass(i).buffer.size(), static_cast<std::size_t>(left_allpasses[i]));
    EXPECT_EQ(reverb.right_allpass(i).buffer.size(), static_cast<std::size_t>(right_allpasses[i]));
  }
  EXPECT_FLOAT_EQ(reverb.feedback(), 0.854f);
  EXPECT_FLOAT_EQ(reverb.damp(), 0.12f);
  EXPECT_FLOAT_EQ(reverb.wet1(), 1.08f);
  EXPECT_FLOAT_EQ(reverb.wet2(), 0.12f);
}

// Frames of an impulse on the left input at frame 0, processed in blocks of `block` frames.
std::vector<float> impulse_response(SharedReverb& reverb, int frames, int block) {
  std::vector<float> in(static_cast<std::size_t>(2 * frames), 0.0f);
  std::vector<float> out(in.size(), 0.0f);
  in[0] = 1.0f;
  for (int at = 0; at < frames; at += block) {
    const int count = std::min(block, frames - at);
    reverb.process(in.data() + 2 * at, out.data() + 2 * at, count);
  }
  return out;
}

TEST(SharedReverb, ALeftImpulseFirstEchoesOnBothSidesAtFrame607) {
  SharedReverb reverb = renderer_reverb();
  const std::vector<float> out = impulse_response(reverb, 700, 318);
  for (int frame = 0; frame < 607; ++frame) {
    ASSERT_EQ(out[2 * frame], 0.0f) << "left output at frame " << frame;
    ASSERT_EQ(out[2 * frame + 1], 0.0f) << "right output at frame " << frame;
  }
  // The shortest left comb returns 0.015; the four all-passes pass it with its sign restored.
  EXPECT_NEAR(out[2 * 607], 0.015 * 1.08, 1e-7);
  EXPECT_NEAR(out[2 * 607 + 1], 0.015 * 0.12, 1e-7);
}

TEST(SharedReverb, WidthOneKeepsTheSidesApart) {
  SharedReverb reverb(24000, 0.55, 0.3, 1.0, 0.5);
  EXPECT_FLOAT_EQ(reverb.wet1(), 1.5f);
  EXPECT_EQ(reverb.wet2(), 0.0f);
  const std::vector<float> out = impulse_response(reverb, 620, 64);
  EXPECT_NEAR(out[2 * 607], 0.015 * 1.5, 1e-7);
  EXPECT_EQ(out[2 * 607 + 1], 0.0f) << "the right side waits for its own comb at frame 619";
  EXPECT_NE(out[2 * 619 + 1], 0.0f);
}

TEST(SharedReverb, OutputIsAddedAndResetSilencesTheTail) {
  SharedReverb reverb = renderer_reverb();
  std::vector<float> in(2 * 2000, 0.0f);
  in[0] = 1.0f;
  in[1] = 1.0f;
  std::vector<float> out(in.size(), 0.25f);  // the dry mix already there
  reverb.process(in.data(), out.data(), 2000);
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_NE(out[2 * 1500], 0.25f) << "the tail is still ringing";

  reverb.reset();
  std::vector<float> silence(in.size(), 0.0f);
  std::vector<float> after(in.size(), 0.0f);
  reverb.process(silence.data(), after.data(), 2000);
  for (float v : after) ASSERT_EQ(v, 0.0f) << "silence after reset adds nothing";
  reverb.process(silence.data(), after.data(), 0);
  reverb.process(silence.data(), after.data(), -5);
}

}  // namespace
}  // namespace tamrok::test
