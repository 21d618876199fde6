#pragma once

// The Game Boy's sound unit (registers 0xFF10-0xFF3F): channel 0 a pulse with frequency sweep,
// channel 1 a pulse, channel 2 the 32-sample wave channel, channel 3 noise. Register meanings,
// length counters, envelopes, sweep, 15- and 7-bit noise, duty waveforms, the 512 Hz frame
// sequencer, the DAC curve and the output high-pass filter follow the real hardware.
//
// The model's own choices: it runs from event to event (a waveform step or a sequencer step) and
// integrates each constant stretch exactly into the output samples, so its cost follows the
// number of waveform steps, not the clock rate. It mixes two streams (the main one and, when
// `split_effects` is set, one holding the channels of `effect_mask`), with a gain per channel
// and a linear fade that the effect channels ignore.
//
// Not modelled: wave RAM access while the wave channel plays, the envelope's "zombie mode"
// writes, the extra length clock an NRx4 write can cause, and the DMG's keeping of the length
// counters through a power-off (they are cleared with everything else).
//
// Files: gb_apu.cpp (construction, stepping, the sequencer), gb_apu_regs.cpp (register writes
// and reads, triggers), gb_apu_mix.cpp (mixing, the filter and the sample arrays).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrok::emu {

class GbApu {
 public:
  static constexpr int kChannels = 4;
  static constexpr std::uint16_t kFirstRegister = 0xFF10;
  static constexpr std::uint16_t kWaveRam = 0xFF30;
  static constexpr std::uint16_t kLastRegister = 0xFF3F;
  static constexpr std::uint16_t kNR50 = 0xFF24;
  static constexpr std::uint16_t kNR51 = 0xFF25;
  static constexpr std::uint16_t kNR52 = 0xFF26;
  static constexpr double kClock = 4194304.0;    // CPU cycles a second
  static constexpr int kSequencerCycles = 8192;  // 512 Hz
  // A sample array that is never taken stops growing here (about 10.9 s at 48,000 Hz).
  static constexpr std::size_t kSampleCap = 1048576;

  static constexpr std::array<std::uint8_t, 4> kDuty = {0x01, 0x81, 0x87, 0x7E};
  static constexpr std::array<std::int32_t, 8> kNoiseDivisor = {8, 16, 32, 48, 64, 80, 96, 112};
  static constexpr std::array<int, 4> kBase = {0, 5, 10, 15};
  static constexpr std::array<std::int32_t, 4> kWaveLevel = {0, 15, 8, 4};
  // Read-back OR masks of 0xFF10-0xFF27 (the bits a register does not keep read as 1).
  static constexpr std::array<std::uint8_t, 24> kOr = {
      0x80, 0x3F, 0x00, 0xFF, 0xBF,  // NR10-NR14
      0xFF, 0x3F, 0x00, 0xFF, 0xBF,  // 0xFF15, NR21-NR24
      0x7F, 0xFF, 0x9F, 0xFF, 0xBF,  // NR30-NR34
      0xFF, 0xFF, 0x00, 0x00, 0xBF,  // 0xFF1F, NR41-NR44
      0x00, 0x00, 0x70, 0xFF};       // NR50-NR52, 0xFF27

  struct Channel {
    bool enabled = false;
    bool dac = false;
    bool length_enable = false;
    std::int32_t length = 0;
    std::int32_t frequency = 0;
    std::int32_t timer = 0;
    std::int32_t position = 0;
    std::int32_t duty = 0;
    std::int32_t volume = 0;
    std::int32_t envelope_period = 0;
    std::int32_t envelope_timer = 0;
    bool envelope_increase = false;
    std::int32_t sweep_period = 0;
    std::int32_t sweep_shift = 0;
    std::int32_t sweep_timer = 0;
    std::int32_t sweep_shadow = 0;
    bool sweep_negate = false;
    bool sweep_negate_used = false;  // a negate calculation since the last trigger
    bool sweep_enabled = false;
    std::int32_t wave_level = 0;
    std::int32_t noise_divisor_code = 0;
    std::int32_t noise_shift = 0;
    bool noise_7bit = false;
    std::uint16_t noise_lfsr = 0x7FFF;
  };

  bool split_effects = false;
  std::uint8_t effect_mask = 0;
  std::array<bool, kChannels> channel_mute{};
  std::array<float, kChannels> channel_gain{1.0f, 1.0f, 1.0f, 1.0f};

  GbApu();

  void reset();
  // Refuses a rate of 0 or less (returns false and keeps the current one).
  bool set_sample_rate(std::int32_t rate);
  void write(std::uint16_t address, std::uint8_t value);
  std::uint8_t read(std::uint16_t address) const;
  void run(std::int64_t cycles);
  std::vector<std::int16_t> take();
  std::vector<std::int16_t> take_effects();
  std::int32_t volume(int channel) const;

  // The steps of `run`, open for the sound host and the tests.
  std::int32_t period(int channel) const;
  std::int32_t sweep_calc();
  void trigger(int channel);
  std::int32_t digital(int channel) const;
  void clock_length();
  void clock_sweep();
  void clock_envelope();
  void mix_span(double span);

  // The fade, set by the Game Boy music player.
  float fade_from = 1.0f;
  float fade_to = 1.0f;
  double fade_cycles = 1.0;
  double fade_elapsed = 0.0;

  bool powered() const { return power_; }
  std::int32_t sample_rate() const { return sample_rate_; }
  double cycles_per_sample() const { return cycles_per_sample_; }
  double filter_factor() const { return filter_factor_; }
  const Channel& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
  std::int32_t sequencer_step() const { return sequencer_step_; }
  std::int32_t sequencer_countdown() const { return sequencer_countdown_; }
  std::size_t pending_samples() const { return main_samples_.size(); }

 private:
  std::uint8_t& reg(std::uint16_t address) { return registers_[address - kFirstRegister]; }
  std::uint8_t reg(std::uint16_t address) const { return registers_[address - kFirstRegister]; }
  Channel& ch(int c) { return channels_[static_cast<std::size_t>(c)]; }
  void write_channel(int c, int index, std::uint8_t value);
  void power_off();
  void step_waveform(Channel& c, int index);
  void emit_sample();

  std::array<std::uint8_t, 48> registers_{};
  std::array<Channel, kChannels> channels_{};
  bool power_ = true;
  std::int32_t sequencer_countdown_ = kSequencerCycles;
  std::int32_t sequencer_step_ = 0;
  std::array<double, 2> main_acc_{};
  double acc_cycles_ = 0.0;
  std::int32_t sample_rate_ = 48000;
  double cycles_per_sample_ = kClock / 48000.0;
  double filter_factor_ = 1.0;
  std::array<double, 2> main_filter_{};
  std::vector<std::int16_t> main_samples_;
  std::vector<std::int16_t> effect_samples_;
  std::array<double, 2> effect_acc_{};
  std::array<double, 2> effect_filter_{};
};

}  // namespace tamrok::emu
