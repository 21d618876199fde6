#pragma once

// The handheld's sound unit: four wave-table channels of 32 four-bit samples each, programmed
// through ports 0x80-0x9F, with three alternate modes: channel 2 plays an 8-bit voice byte
// (port 0x89), channel 3 sweeps its frequency, channel 4 plays a 15-bit noise shift register.
// The unit runs on the CPU's cycles and mixes one stereo sample every 128 cycles (24,000 Hz at
// 3,072,000 cycles a second) into two streams: the main stream and an effects stream that holds
// only the channels named by `effects_mask`, so that the host can replace the game's music and
// keep its sound effects. Both streams pass through a DC blocker, as the handheld's output
// capacitor does.
//
// Not modelled: sound DMA (ports 0x4A-0x52), the hyper voice and the internal speaker's mono
// downmix (port 0x91 is kept by the machine and ignored here).
//
// The unit reads and writes the machine's port bytes and reads its RAM directly (the wave
// tables); both arrays are given at construction or by `attach` and must outlive the unit.
//
// Lazy running: the machine may `owe` the unit the cycles of its steps instead of running it at
// every step, and the unit runs what it is owed (`catch_up`) before anything reads what it
// computes or changes what it reads: its ports, its wave tables and the RAM the effects-mask
// provider declares, its gains and effects mask, its samples and its state. Running owed cycles
// in one go gives the same result as running them step by step because the unit only works at
// sample boundaries and at period ends, except while the sweep runs (its frequency change lands
// inside a sample); the machine runs the unit at every step then (`sweeping`).
//
// Files: apu.cpp (channel timing, noise and sweep), apu_mix.cpp (mixing, filters, the sample
// buffers), apu_ports.cpp (port writes and computed reads), apu_state.cpp (reset and snapshots).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/always_inline.h"

namespace tamrok::emu {

class Apu {
 public:
  static constexpr int kChannels = 4;
  static constexpr int kSampleCycles = 128;      // CPU cycles per output sample
  static constexpr int kSampleRate = 24000;      // output samples per second, each stereo
  static constexpr int kSweepTickCycles = 8192;  // one sweep tick; a step every (time + 1) ticks
  static constexpr int kWaveSamples = 32;        // four-bit samples per wave table
  // A main buffer that is never taken stops growing here (about 21.8 s of stereo samples).
  static constexpr std::size_t kBufferCap = 1048576;
  // A fresh buffer is reserved for this many values, a little over two frames of stereo
  // samples, so that a buffer taken every frame is refilled without ever growing.
  static constexpr std::size_t kBufferReserve = 2048;
  // Noise feedback tap, by port 0x8E bits 0-2.
  static constexpr std::array<int, 8> kTap = {14, 10, 13, 4, 8, 6, 9, 11};

  // Ports of the unit.
  static constexpr std::uint8_t kPortFrequency = 0x80;  // + 2c: low byte, + 2c + 1: bits 8-10
  static constexpr std::uint8_t kPortVolume = 0x88;     // + c: high nibble left, low right
  static constexpr std::uint8_t kPortVoiceByte = 0x89;  // channel 2's volume doubles as it
  static constexpr std::uint8_t kPortSweepAmount = 0x8C;
  static constexpr std::uint8_t kPortSweepTime = 0x8D;
  static constexpr std::uint8_t kPortNoise = 0x8E;
  static constexpr std::uint8_t kPortWaveBase = 0x8F;
  static constexpr std::uint8_t kPortControl = 0x90;
  static constexpr std::uint8_t kPortVoiceVolume = 0x94;

  // Bits of port 0x90 above the four channel enables.
  static constexpr std::uint8_t kControlVoice = 0x20;  // channel 2 plays the voice byte
  static constexpr std::uint8_t kControlSweep = 0x40;  // channel 3 sweeps
  static constexpr std::uint8_t kControlNoise = 0x80;  // channel 4 plays noise
  // Bits of port 0x8E.
  static constexpr std::uint8_t kNoiseReset = 0x08;  // a write with it clears the register
  static constexpr std::uint8_t kNoiseRun = 0x10;    // the register steps with channel 4

  // DC blocker of one stereo stream: y = 0.999 y' + (x - x').
  struct Filter {
    double left = 0.0;
    double right = 0.0;
    double prev_left = 0.0;  // previous input
    double prev_right = 0.0;
    bool operator==(const Filter&) const = default;
  };

  // Everything a machine snapshot keeps of the unit: its registers and filters, and the
  // lengths of the two buffers (not their samples).
  struct State {
    std::array<std::int32_t, kChannels> period_counter{};
    std::array<std::uint32_t, kChannels> sample_index{};
    std::uint16_t noise = 0;
    std::int32_t sweep_cycles = 0;
    std::int32_t sweep_steps = 0;
    std::int32_t sample_cycles = 0;
    std::uint16_t out_left = 0;
    std::uint16_t out_right = 0;
    Filter main_filter;
    Filter effects_filter;
    std::uint64_t effect_length = 0;
    std::uint64_t main_length = 0;
    bool operator==(const State&) const = default;
  };

  Apu() = default;
  // `ports`: the machine's 256 port bytes; `ram`: its 64 KiB of RAM.
  Apu(std::uint8_t* ports, const std::uint8_t* ram) { attach(ports, ram); }
  void attach(std::uint8_t* ports, const std::uint8_t* ram);

  // Power-on state: registers, counters and filters cleared, both buffers emptied with their
  // capacity kept. `gains` and `effects_mask` are kept.
  void reset();

  // Called after the machine stored `value` into `port` (0x80-0x9F except 0x91): narrows the
  // stored byte where the hardware has fewer bits and restarts the sweep or the noise.
  void write(std::uint8_t port, std::uint8_t value);
  // Reads of ports 0x92, 0x93 (noise register) and 0x96-0x9B (channel sums); any other port
  // answers its stored byte.
  std::uint8_t read(std::uint8_t port) const;

  // Advances the unit by what it is owed and then by `cycles` CPU cycles (nothing for 0 or
  // less), mixing a sample at every 128-cycle boundary.
  void run(int cycles) {
    catch_up();
    advance(cycles);
  }
  // Lazy running (see the top of this file): adds cycles the unit has not run yet, and runs them.
  void owe(int cycles) { owed_ += cycles; }
  void catch_up() {
    if (owed_ > 0) advance(static_cast<int>(std::exchange(owed_, 0)));
  }
  std::int64_t owed() const { return owed_; }
  // The sweep is running: owed cycles would not give the step-by-step result.
  bool sweeping() const {
    return (ports[kPortControl] & (0x04 | kControlSweep)) == (0x04 | kControlSweep);
  }
  // Whether the unit reads RAM byte `address` (0-0xFFFF): the wave tables at port 0x8F × 64 and
  // the RAM the effects-mask provider declared. A write there must catch the unit up first.
  // Asked by every direct store of translated code in a build with asserts (core/always_inline.h).
  TAMROK_ALWAYS_INLINE bool reads_ram(std::uint32_t address) const {
    if (((address - ports[kPortWaveBase] * 64u) & 0xFFFF) < 64) return true;
    for (const auto& [first, count] : mask_reads_) {
      if (address - first < count) return true;
    }
    return false;
  }
  // One wave step of `channel` (0-3): the next table sample, and for channel 4 the noise.
  void step_channel(int channel);
  // Mixes one stereo sample from the channels' current positions.
  void mix();

  // Move the samples (interleaved left, right) out of the unit, after running what it is owed.
  // The unit starts a fresh buffer.
  std::vector<std::int16_t> take();
  std::vector<std::int16_t> take_effects();
  // The same into the caller's buffer, whose old contents are dropped and whose storage the
  // unit keeps for its next samples: a caller that takes into the same two vectors every frame
  // makes the unit allocate nothing.
  void take(std::vector<std::int16_t>& into);
  void take_effects(std::vector<std::int16_t>& into);

  // The state; the caller catches up first (a const unit cannot run what it is owed).
  State state() const;
  // Restores a snapshot's state; a buffer longer than its recorded length is cut back to it, so
  // samples made after the snapshot are dropped (a buffer taken since is left alone). Nothing
  // is owed afterwards.
  void set_state(const State& state);

  // Channel c's frequency: 11 bits from ports 0x80 + 2c and 0x81 + 2c.
  int frequency(int channel) const;

  // --- Set from outside (the setters catch the unit up first) ---
  // Bits 0-3 of the mask's result name the channels of the effects stream, asked once per
  // sample. `reads`: the RAM ranges {first address, byte count} the provider reads, so that a
  // game write there catches the unit up before it lands.
  using EffectsMask = std::function<std::uint8_t()>;
  void set_effects_mask(EffectsMask mask,
                        std::vector<std::pair<std::uint32_t, std::uint32_t>> reads = {}) {
    catch_up();
    effects_mask_ = std::move(mask);
    mask_reads_ = std::move(reads);
    ++mask_reads_version_;
  }
  // The RAM ranges the effects-mask provider reads, and a count of their changes.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& mask_reads() const {
    return mask_reads_;
  }
  std::uint64_t mask_reads_version() const { return mask_reads_version_; }
  const EffectsMask& effects_mask() const { return effects_mask_; }
  void set_gain(int channel, float gain) {
    catch_up();
    gains_[static_cast<std::size_t>(channel)] = gain;
  }
  void set_gains(const std::array<float, kChannels>& gains) {
    catch_up();
    gains_ = gains;
  }
  const std::array<float, kChannels>& gains() const { return gains_; }  // never changed by the unit

  // --- The machine's memory ---
  std::uint8_t* ports = nullptr;
  const std::uint8_t* ram = nullptr;

  // --- Registers ---
  std::array<std::int32_t, kChannels> period_counter{};  // cycles until the next wave step
  std::array<std::uint32_t, kChannels> sample_index{};   // 0-31
  std::uint16_t noise = 0;                               // 15-bit shift register
  std::int32_t sweep_cycles = 0;                         // toward the next sweep tick
  std::int32_t sweep_steps = 0;                          // ticks since the last sweep step
  std::int32_t sample_cycles = 0;                        // toward the next output sample, 0-127
  std::uint16_t out_left = 0;  // last sums of the four channels before gains
  std::uint16_t out_right = 0;

  // --- Output ---
  // False: the unit runs its channels, noise, sweep and channel sums (all the game can read
  // back) but makes no samples and leaves its filters standing, for a machine no one listens
  // to (the routine tests' kept machines, where mixing was a tenth of an animation's frame).
  // Kept by `reset`, like the gains.
  bool makes_samples = true;
  Filter main_filter;
  Filter effects_filter;
  std::vector<std::int16_t> main_samples;  // interleaved left, right
  std::vector<std::int16_t> effect_samples;

 private:
  // Runs `cycles` now (the body of `run` and `catch_up`).
  void advance(int cycles);
  // Spends `cycles` of one chunk, more than are left in the current period, on an enabled
  // channel: the wave steps they hold and the reloaded counter.
  void finish_period(int channel, int cycles);
  void step_noise();
  void clock_sweep(int cycles);
  // Channel c's four-bit wave sample at its current position.
  int wave_sample(int channel) const;

  EffectsMask effects_mask_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> mask_reads_;
  std::uint64_t mask_reads_version_ = 0;
  std::array<float, kChannels> gains_ = {1.0f, 1.0f, 1.0f, 1.0f};
  std::int64_t owed_ = 0;  // cycles of completed steps not run yet
};

}  // namespace tamrok::emu
