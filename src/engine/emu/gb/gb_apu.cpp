// The Game Boy sound unit's time: construction and reset, channel periods, and `run`, which
// moves from event to event (a channel's waveform step or a frame-sequencer step) and mixes
// each stretch between two events as a whole.

#include <algorithm>
#include <cmath>

#include "emu/gb/gb_apu.h"

namespace tamrok::emu {

// Advances four sound channels in CPU cycles and passes each stretch of constant output to
// `mix_span`. `run` finds the nearest event, mixes the levels that held until then, and only
// afterwards steps the waveforms and the frame sequencer, so a change is heard from the next
// stretch on. The sequencer's clocks edit the same `channels_` entries that `digital` reads for
// the mixer. The constructor sets the rate before the reset because `reset` derives the filter
// factor from `cycles_per_sample_`.
GbApu::GbApu() {
  set_sample_rate(48000);
  reset();
}

// The sample rate, mutes, gains and effect routing survive a reset; samples not yet taken are
// dropped.
void GbApu::reset() {
  fade_from = 1.0f;
  fade_to = 1.0f;
  fade_cycles = 1.0;
  fade_elapsed = 0.0;
  registers_.fill(0);
  channels_.fill(Channel{});
  power_ = true;
  sequencer_countdown_ = kSequencerCycles;
  sequencer_step_ = 0;
  main_acc_ = {};
  effect_acc_ = {};
  acc_cycles_ = 0.0;
  main_filter_ = {};
  effect_filter_ = {};
  main_samples_.clear();
  effect_samples_.clear();
  filter_factor_ = std::pow(0.999958, cycles_per_sample_);
}

bool GbApu::set_sample_rate(std::int32_t rate) {
  // A rate of 0 or less would give a sample that never completes.
  if (rate <= 0) return false;
  sample_rate_ = rate;
  cycles_per_sample_ = kClock / rate;
  filter_factor_ = std::pow(0.999958, cycles_per_sample_);
  // A partly filled sample was measured against the old sample length, so it is dropped rather
  // than completed at the new one.
  main_acc_ = {};
  effect_acc_ = {};
  acc_cycles_ = 0.0;
  effect_filter_ = {};
  main_samples_.clear();
  effect_samples_.clear();
  return true;
}

std::int32_t GbApu::period(int channel) const {
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  switch (channel) {
    case 0:
    case 1:
      // One of eight waveform steps: 4 cycles at frequency 2047, 8,192 at frequency 0.
      return (2048 - c.frequency) * 4;
    case 2:
      return (2048 - c.frequency) * 2;
    default:
      return kNoiseDivisor[static_cast<std::size_t>(c.noise_divisor_code)] << c.noise_shift;
  }
}

std::int32_t GbApu::volume(int channel) const {
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  if (channel == 2) return kWaveLevel[static_cast<std::size_t>(c.wave_level)];
  return c.volume;
}

std::int32_t GbApu::digital(int channel) const {
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  if (!c.enabled) return 0;
  switch (channel) {
    case 0:
    case 1:
      // Position 0 picks bit 7 of the duty byte, so 0x01 is high only at position 7.
      return (kDuty[static_cast<std::size_t>(c.duty)] >> (7 - c.position)) & 1 ? c.volume : 0;
    case 2: {
      if (c.wave_level == 0) return 0;
      const std::uint8_t pair = registers_[(kWaveRam - kFirstRegister) + c.position / 2];
      // Two samples share a byte, high nibble first: position 5 takes the low nibble of the third
      // byte.
      const int sample = (c.position & 1) ? (pair & 0x0F) : (pair >> 4);
      return sample >> (c.wave_level - 1);
    }
    default:
      return (c.noise_lfsr & 1) ? 0 : c.volume;
  }
}

void GbApu::step_waveform(Channel& c, int index) {
  switch (index) {
    case 0:
    case 1:
      c.position = (c.position + 1) & 7;
      break;
    case 2:
      c.position = (c.position + 1) & 31;
      break;
    default: {
      // The XOR of the two lowest bits enters at bit 14; in 7-bit mode it also replaces bit 6.
      const auto feedback = static_cast<std::uint16_t>((c.noise_lfsr ^ (c.noise_lfsr >> 1)) & 1);
      c.noise_lfsr = static_cast<std::uint16_t>((c.noise_lfsr >> 1) | (feedback << 14));
      if (c.noise_7bit) {
        c.noise_lfsr = static_cast<std::uint16_t>((c.noise_lfsr & ~0x40u) | (feedback << 6));
      }
      break;
    }
  }
}

void GbApu::clock_length() {
  for (Channel& c : channels_) {
    // A counter already at 0 does nothing; only the step from 1 to 0 silences the channel.
    if (c.length_enable && c.length > 0 && --c.length == 0) c.enabled = false;
  }
}

void GbApu::clock_sweep() {
  Channel& c = ch(0);
  if (--c.sweep_timer > 0) return;
  c.sweep_timer = c.sweep_period != 0 ? c.sweep_period : 8;
  if (!c.sweep_enabled || c.sweep_period == 0) return;
  // With a shift of 0 the overflow check still runs, but the frequency stays. Adding from 1024
  // with shift 2 stores 1280, and the second call then tests 1600.
  const std::int32_t next = sweep_calc();
  if (next > 2047 || c.sweep_shift == 0) return;
  c.sweep_shadow = c.frequency = next;
  reg(0xFF13) = static_cast<std::uint8_t>(next & 0xFF);
  reg(0xFF14) = static_cast<std::uint8_t>((reg(0xFF14) & ~7u) | ((next >> 8) & 7));
  // The hardware checks the following step at once and silences the channel if it overflows.
  sweep_calc();
}

std::int32_t GbApu::sweep_calc() {
  Channel& c = ch(0);
  const std::int32_t delta = c.sweep_shadow >> c.sweep_shift;
  if (c.sweep_negate) c.sweep_negate_used = true;
  // Subtracting cannot go below 0, because the delta is the shadow value shifted right.
  const std::int32_t next = c.sweep_negate ? c.sweep_shadow - delta : c.sweep_shadow + delta;
  if (next > 2047) c.enabled = false;
  return next;
}

void GbApu::clock_envelope() {
  for (int index : {0, 1, 3}) {
    Channel& c = ch(index);
    if (c.envelope_period <= 0) continue;
    if (--c.envelope_timer > 0) continue;
    c.envelope_timer = c.envelope_period;
    if (c.envelope_increase && c.volume < 15) ++c.volume;
    if (!c.envelope_increase && c.volume > 0) --c.volume;
  }
}

void GbApu::run(std::int64_t cycles) {
  while (cycles > 0) {
    std::int64_t stretch = std::min<std::int64_t>(cycles, sequencer_countdown_);
    for (const Channel& c : channels_) {
      if (c.enabled) stretch = std::min<std::int64_t>(stretch, c.timer);
    }
    // A timer already at 0 would otherwise give an empty stretch and stall the loop.
    stretch = std::max<std::int64_t>(stretch, 1);
    mix_span(static_cast<double>(stretch));

    const auto span = static_cast<std::int32_t>(stretch);
    sequencer_countdown_ -= span;
    for (int index = 0; index < kChannels; ++index) {
      Channel& c = ch(index);
      if (!c.enabled) continue;
      c.timer -= span;
      if (c.timer <= 0) {
        // Outside a trigger, a changed frequency is picked up only here, once the running step has
        // ended.
        c.timer += period(index);
        step_waveform(c, index);
      }
    }
    if (sequencer_countdown_ <= 0) {
      sequencer_countdown_ += kSequencerCycles;
      if (power_) {
        if ((sequencer_step_ & 1) == 0) clock_length();
        if (sequencer_step_ == 2 || sequencer_step_ == 6) clock_sweep();
        if (sequencer_step_ == 7) clock_envelope();
      }
      sequencer_step_ = (sequencer_step_ + 1) & 7;
    }
    cycles -= stretch;
  }
}

}  // namespace tamrok::emu
