// Channel timing: period counters, wave steps, the noise register and the frequency sweep.

#include <algorithm>
#include <cassert>

#include "emu/apu/apu.h"

namespace tamrok::emu {

namespace {
constexpr int kPeriodBase = 2048;  // a channel steps every 2048 - frequency cycles
}  // namespace

void Apu::attach(std::uint8_t* port_bytes, const std::uint8_t* ram_bytes) {
  ports = port_bytes;
  ram = ram_bytes;
  // A buffer taken every frame never grows: see kBufferReserve.
  main_samples.reserve(kBufferReserve);
  effect_samples.reserve(kBufferReserve);
}

int Apu::frequency(int channel) const {
  const int port = kPortFrequency + 2 * channel;
  return ports[port] | (ports[port + 1] & 7) << 8;
}

void Apu::step_channel(int channel) {
  sample_index[channel] = (sample_index[channel] + 1) % kWaveSamples;
  if (channel == 3 && (ports[kPortNoise] & kNoiseRun)) step_noise();
}

void Apu::step_noise() {
  const int tap = kTap[ports[kPortNoise] & 7];
  const int bit = ((noise >> 7) ^ (noise >> tap)) & 1;
  noise = static_cast<std::uint16_t>((((noise & 0x3FFF) << 1) | bit) ^ 1);
}

void Apu::finish_period(int channel, int cycles) {
  std::int32_t& counter = period_counter[channel];
  // `cycles` outlast the counter: each step reloads a whole period and the last one is left
  // partly spent. The frequency cannot change inside a chunk.
  cycles -= counter;
  const int period = kPeriodBase - frequency(channel);
  const int steps = cycles <= period ? 1 : (cycles + period - 1) / period;
  counter = steps * period - cycles;
  if (channel == 3 && (ports[kPortNoise] & kNoiseRun)) {
    for (int i = 0; i < steps; ++i) step_channel(channel);
  } else {
    sample_index[channel] = (sample_index[channel] + steps) % kWaveSamples;
  }
}

void Apu::clock_sweep(int cycles) {
  sweep_cycles += cycles;
  while (sweep_cycles >= kSweepTickCycles) {
    sweep_cycles -= kSweepTickCycles;
    if (sweep_steps < (ports[kPortSweepTime] & 0x1F)) {
      ++sweep_steps;
      continue;
    }
    sweep_steps = 0;
    const int amount = static_cast<std::int8_t>(ports[kPortSweepAmount]);
    const int swept = (frequency(2) + amount) & 0x7FF;
    ports[kPortFrequency + 4] = static_cast<std::uint8_t>(swept);
    ports[kPortFrequency + 5] = static_cast<std::uint8_t>(swept >> 8);
  }
}

void Apu::advance(int cycles) {
  assert(ports != nullptr && ram != nullptr);
  while (cycles > 0) {
    // Work in chunks up to the next sample boundary: the channels only need their positions at
    // the moment of mixing.
    const int chunk = std::min(kSampleCycles - sample_cycles, cycles);
    const std::uint8_t control = ports[kPortControl];
    for (int c = 0; c < kChannels; ++c) {
      if (!(control & (1 << c))) continue;
      // The counter is reloaded only once it has run out, so a frequency written in the middle
      // of a period takes effect from the next one.
      if (period_counter[c] >= chunk) {
        period_counter[c] -= chunk;
      } else {
        finish_period(c, chunk);
      }
    }
    if ((control & 0x04) && (control & kControlSweep)) clock_sweep(chunk);
    sample_cycles += chunk;
    if (sample_cycles >= kSampleCycles) {
      sample_cycles -= kSampleCycles;
      mix();
    }
    cycles -= chunk;
  }
}

}  // namespace tamrok::emu
