// Mixing one stereo sample: the channel outputs, the voice byte, the effects split, the DC
// blockers and the two sample buffers.

#include <algorithm>
#include <utility>

#include "emu/apu/apu.h"

namespace tamrok::emu {

namespace {

// The four-bit channel sums reach at most 1,023; scaled by 32 they fill the 16-bit range.
constexpr double kOutputScale = 32.0;
constexpr double kFilterPole = 0.999;

void filter(Apu::Filter& f, double in_left, double in_right) {
  f.left = kFilterPole * f.left + (in_left - f.prev_left);
  f.right = kFilterPole * f.right + (in_right - f.prev_right);
  f.prev_left = in_left;
  f.prev_right = in_right;
}

std::int16_t to_sample(double value) {
  // Clamped, then truncated toward zero by the conversion.
  return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

void append(std::vector<std::int16_t>& buffer, const Apu::Filter& f) {
  // A buffer that was just taken starts with room for a couple of frames, not from nothing.
  if (buffer.capacity() == 0) buffer.reserve(Apu::kBufferReserve);
  buffer.push_back(to_sample(f.left));
  buffer.push_back(to_sample(f.right));
}

}  // namespace

int Apu::wave_sample(int channel) const {
  const std::uint32_t index = sample_index[channel];
  const std::uint8_t byte = ram[(ports[kPortWaveBase] * 64 + 16 * channel + index / 2) & 0xFFFF];
  // Even samples are the low nibble.
  return (index & 1) ? byte >> 4 : byte & 0x0F;
}

void Apu::mix() {
  const std::uint8_t control = ports[kPortControl];
  int left[kChannels] = {};
  int right[kChannels] = {};
  for (int c = 0; c < kChannels; ++c) {
    if (!(control & (1 << c))) continue;
    int n;
    if (c == 3 && (control & kControlNoise)) {
      n = (noise & 1) ? 15 : 0;
    } else {
      n = wave_sample(c);
    }
    const std::uint8_t volume = ports[kPortVolume + c];
    left[c] = n * (volume >> 4);
    right[c] = n * (volume & 0x0F);
  }
  if (control & kControlVoice) {
    // The voice byte replaces channel 2 whether or not channel 2 is on. Port 0x94: bit 0 right
    // full, bit 1 right half, bit 2 left full, bit 3 left half; full wins over half.
    const int v = ports[kPortVoiceByte];
    const std::uint8_t voice = ports[kPortVoiceVolume];
    left[1] = (voice & 0x04) ? v : (voice & 0x08) ? v >> 1 : 0;
    right[1] = (voice & 0x01) ? v : (voice & 0x02) ? v >> 1 : 0;
  }
  out_left = static_cast<std::uint16_t>(left[0] + left[1] + left[2] + left[3]);
  out_right = static_cast<std::uint16_t>(right[0] + right[1] + right[2] + right[3]);
  if (!makes_samples) return;

  double main_left = 0.0;
  double main_right = 0.0;
  for (int c = 0; c < kChannels; ++c) {
    main_left += left[c] * static_cast<double>(gains_[c]);
    main_right += right[c] * static_cast<double>(gains_[c]);
  }
  main_left *= kOutputScale;
  main_right *= kOutputScale;

  double effects_left = 0.0;
  double effects_right = 0.0;
  if (effects_mask_) {
    const std::uint8_t mask = effects_mask_();
    for (int c = 0; c < kChannels; ++c) {
      if (!(mask & (1 << c))) continue;
      effects_left += kOutputScale * left[c] * static_cast<double>(gains_[c]);
      effects_right += kOutputScale * right[c] * static_cast<double>(gains_[c]);
    }
    main_left -= effects_left;
    main_right -= effects_right;
  }

  // The filters move on even when the buffer is full, so that a late take resumes smoothly.
  filter(effects_filter, effects_left, effects_right);
  filter(main_filter, main_left, main_right);

  if (main_samples.size() >= kBufferCap) return;
  append(main_samples, main_filter);
  if (effects_mask_) append(effect_samples, effects_filter);
}

std::vector<std::int16_t> Apu::take() {
  catch_up();
  return std::exchange(main_samples, {});
}

std::vector<std::int16_t> Apu::take_effects() {
  catch_up();
  return std::exchange(effect_samples, {});
}

void Apu::take(std::vector<std::int16_t>& into) {
  catch_up();
  into.clear();
  into.swap(main_samples);
}

void Apu::take_effects(std::vector<std::int16_t>& into) {
  catch_up();
  into.clear();
  into.swap(effect_samples);
}

}  // namespace tamrok::emu
