// The Game Boy sound unit's output: each stretch between two events holds every channel level
// constant, so it is added to the output samples it overlaps weighted by the cycles it covers.
// A completed sample passes the high-pass filter of the hardware's output capacitor and is
// scaled so that four full channels at master volume 7 reach half of the 16-bit range.

#include <algorithm>
#include <cmath>

#include "emu/gb/gb_apu.h"

namespace tamrok::emu {

namespace {

constexpr double kSampleScale = 32767.0 / 64.0;

std::int16_t to_sample(double value) {
  const double scaled = std::clamp(value * kSampleScale, -32768.0, 32767.0);
  return static_cast<std::int16_t>(scaled);  // truncates toward zero
}

void append(std::vector<std::int16_t>& samples, std::int16_t left, std::int16_t right) {
  // tamrok: a stream nobody takes stops growing instead of eating memory.
  if (samples.size() + 2 > GbApu::kSampleCap) return;
  samples.push_back(left);
  samples.push_back(right);
}

}  // namespace

void GbApu::mix_span(double span) {
  const double progress = std::min((fade_elapsed + span / 2.0) / fade_cycles, 1.0);
  const double fade = fade_from + (static_cast<double>(fade_to) - fade_from) * progress;
  fade_elapsed += span;

  double main_left = 0.0, main_right = 0.0, effect_left = 0.0, effect_right = 0.0;
  if (power_) {
    const std::uint8_t routing = reg(kNR51);
    for (int c = 0; c < kChannels; ++c) {
      const auto index = static_cast<std::size_t>(c);
      if (!channels_[index].dac || channel_mute[index]) continue;
      const bool effect = (effect_mask >> c) & 1;
      // The DAC maps 0-15 to +1..-1; a disabled channel with its DAC on holds +1.
      const double value = (1.0 - digital(c) / 7.5) * channel_gain[index] * (effect ? 1.0 : fade);
      const bool to_effects = split_effects && effect;
      double& left = to_effects ? effect_left : main_left;
      double& right = to_effects ? effect_right : main_right;
      if ((routing >> (c + 4)) & 1) left += value;
      if ((routing >> c) & 1) right += value;
    }
  }
  const std::uint8_t master = reg(kNR50);
  const double left_volume = ((master >> 4) & 7) + 1;
  const double right_volume = (master & 7) + 1;
  main_left *= left_volume;
  effect_left *= left_volume;
  main_right *= right_volume;
  effect_right *= right_volume;

  double remaining = span;
  while (remaining > 0.0) {
    const double d = std::min(remaining, cycles_per_sample_ - acc_cycles_);
    main_acc_[0] += d * main_left;
    main_acc_[1] += d * main_right;
    effect_acc_[0] += d * effect_left;
    effect_acc_[1] += d * effect_right;
    acc_cycles_ += d;
    remaining -= d;
    if (acc_cycles_ >= cycles_per_sample_ - 1e-9) emit_sample();
  }
}

void GbApu::emit_sample() {
  std::array<std::int16_t, 2> main{};
  std::array<std::int16_t, 2> effects{};
  for (std::size_t side = 0; side < 2; ++side) {
    const double in = main_acc_[side] / acc_cycles_;
    const double out = in - main_filter_[side];
    main_filter_[side] = in - out * filter_factor_;
    main[side] = to_sample(out);

    const double effect_in = effect_acc_[side] / acc_cycles_;
    const double effect_out = effect_in - effect_filter_[side];
    effect_filter_[side] = effect_in - effect_out * filter_factor_;
    effects[side] = to_sample(effect_out);
  }
  append(main_samples_, main[0], main[1]);
  if (split_effects) append(effect_samples_, effects[0], effects[1]);
  main_acc_ = {};
  effect_acc_ = {};
  acc_cycles_ = 0.0;
}

// The array left behind keeps the taken one's capacity, so a stream taken every frame is
// refilled without growing.
std::vector<std::int16_t> GbApu::take() {
  std::vector<std::int16_t> out;
  out.reserve(main_samples_.capacity());
  out.swap(main_samples_);
  return out;
}

std::vector<std::int16_t> GbApu::take_effects() {
  std::vector<std::int16_t> out;
  out.reserve(effect_samples_.capacity());
  out.swap(effect_samples_);
  return out;
}

}  // namespace tamrok::emu
