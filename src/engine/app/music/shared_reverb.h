#pragma once

// One stereo reverb for the mixed send of every soundfont lane, so that its cost does not grow
// with the number of lanes. Freeverb's design (eight lowpass-feedback combs and four series
// all-passes a side, the right side's delays 23 samples longer at 44.1 kHz), with these choices:
// no dry path (the output already holds the dry mix, the wet tail is added to it), no freeze
// mode, no denormal guard, and a mono send (both input channels summed) into a stereo tail.
// Nothing is allocated after construction.

#include <cstdint>
#include <vector>

namespace tamrok::app {

class SharedReverb {
 public:
  struct Comb {
    std::vector<float> buffer;
    float lowpass = 0.0f;
    std::size_t position = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    std::size_t position = 0;
  };

  static constexpr int kCombs = 8;
  static constexpr int kAllpasses = 4;
  static constexpr float kInputGain = 0.015f;
  static constexpr float kAllpassFeedback = 0.5f;

  SharedReverb(std::int32_t rate, double room, double damping, double width, double gain);

  void reset();
  // Adds the wet signal of `count` interleaved stereo frames of `in` to `out`.
  void process(const float* in, float* out, int count);

  float feedback() const { return feedback_; }
  float damp() const { return damp_; }
  float wet1() const { return wet1_; }
  float wet2() const { return wet2_; }
  const Comb& left_comb(int i) const { return left_combs_[static_cast<std::size_t>(i)]; }
  const Comb& right_comb(int i) const { return right_combs_[static_cast<std::size_t>(i)]; }
  const Allpass& left_allpass(int i) const { return left_allpasses_[static_cast<std::size_t>(i)]; }
  const Allpass& right_allpass(int i) const {
    return right_allpasses_[static_cast<std::size_t>(i)];
  }

 private:
  Comb left_combs_[kCombs];
  Comb right_combs_[kCombs];
  Allpass left_allpasses_[kAllpasses];
  Allpass right_allpasses_[kAllpasses];
  float feedback_;
  float damp_;
  float wet1_;
  float wet2_;
};

}  // namespace tamrok::app
