// The four channels: wave periods, wave-table layout, the noise register, the sweep and the
// voice byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "apu_test_rig.h"

namespace tamrok::test {
namespace {

using emu::Apu;

// --- Periods ---

TEST(ApuChannels, WaveStepsOncePerPeriod) {
  // The period is 2048 - frequency cycles: 0x7FF steps every cycle, 0 every 2,048.
  const int frequencies[] = {0x7FF, 0x7FE, 0x7C0, 0x700, 0x400, 0x001, 0x000};
  for (int channel = 0; channel < 4; ++channel) {
    for (int frequency : frequencies) {
      ApuRig rig;
      rig.set_frequency(channel, frequency);
      rig.out(0x90, 1 << channel);
      const int period = 2048 - frequency;
      std::vector<int> step_cycles;
      std::uint32_t index = 0;
      for (int cycle = 1; cycle <= 4 * period; ++cycle) {
        rig.apu.run(1);
        if (rig.apu.sample_index[channel] != index) {
          index = rig.apu.sample_index[channel];
          step_cycles.push_back(cycle);
        }
      }
      // A counter that has run out steps at once: the first step falls in the first cycle.
      const std::vector<int> expected = {1, 1 + period, 1 + 2 * period, 1 + 3 * period};
      EXPECT_EQ(step_cycles, expected) << "channel " << channel + 1 << " frequency "
                                       << hex(frequency) << " (period " << period << ")";
    }
  }
}

TEST(ApuChannels, ChunkSizesDoNotChangeTheResult) {
  // The machine runs the unit with each instruction's whole cost; any split of the same cycles
  // must give the same registers and samples as running cycle by cycle.
  auto setup = [](ApuRig& rig) {
    for (int i = 0; i < 64; ++i) rig.ram[0x1000 + i] = static_cast<std::uint8_t>(i * 37 + 11);
    rig.out(0x8F, 0x40);
    const int frequencies[] = {0x7A3, 0x7FF, 0x6F0, 0x7E1};
    for (int c = 0; c < 4; ++c) {
      rig.set_frequency(c, frequencies[c]);
      rig.out(0x88 + c, 0x97 + c * 0x11);
    }
    rig.out(0x8C, 0xFD);  // sweep down by 3
    rig.out(0x8D, 0x01);
    rig.out(0x8E, 0x13);  // noise running, tap 4
    rig.out(0x90, 0xCF);  // all four on, sweep, noise
  };
  ApuRig fine;
  ApuRig coarse;
  setup(fine);
  setup(coarse);
  std::uint32_t seed = 12345;
  int total = 0;
  while (total < 3 * 40704) {
    seed = seed * 1103515245u + 12345u;
    const int chunk = static_cast<int>(seed >> 16) % 700 + 1;
    coarse.apu.run(chunk);
    for (int i = 0; i < chunk; ++i) fine.apu.run(1);
    total += chunk;
    ASSERT_EQ(coarse.apu.state(), fine.apu.state()) << "after " << total << " cycles";
  }
  EXPECT_EQ(coarse.apu.main_samples, fine.apu.main_samples);
  EXPECT_EQ(coarse.ports, fine.ports) << "the sweep wrote a different frequency";
  EXPECT_NE(coarse.apu.noise, 0) << "the noise register should have run";
}

TEST(ApuChannels, NewFrequencyTakesEffectAtTheNextPeriod) {
  ApuRig rig;
  rig.set_frequency(0, 0x000);  // 2,048 cycles
  rig.out(0x90, 0x01);
  rig.apu.run(100);
  EXPECT_EQ(rig.apu.sample_index[0], 1u);
  EXPECT_EQ(rig.apu.period_counter[0], 1948);
  rig.set_frequency(0, 0x7FF);  // one cycle, but only once the current period has run out
  rig.apu.run(1948);
  EXPECT_EQ(rig.apu.sample_index[0], 1u) << "the old period was cut short";
  rig.apu.run(10);
  EXPECT_EQ(rig.apu.sample_index[0], 11u);
}

TEST(ApuChannels, ChannelThatIsOffHoldsItsPlace) {
  ApuRig rig;
  rig.set_frequency(1, 0x7F0);
  rig.out(0x90, 0x02);
  rig.apu.run(20);  // steps at cycles 1 and 17
  EXPECT_EQ(rig.apu.sample_index[1], 2u);
  EXPECT_EQ(rig.apu.period_counter[1], 12);
  rig.out(0x90, 0x00);
  rig.apu.run(5000);
  EXPECT_EQ(rig.apu.sample_index[1], 2u);
  EXPECT_EQ(rig.apu.period_counter[1], 12);
  rig.out(0x90, 0x02);
  rig.apu.run(12);
  EXPECT_EQ(rig.apu.sample_index[1], 2u);
  rig.apu.run(1);
  EXPECT_EQ(rig.apu.sample_index[1], 3u);
}

// --- Wave tables ---

TEST(ApuChannels, WaveTableNibblesAndBase) {
  // Each channel's 32 samples are 16 bytes at port 0x8F × 64 + 16c, low nibble first.
  for (int base : {0x00, 0x23, 0xFF}) {
    for (int channel = 0; channel < 4; ++channel) {
      ApuRig rig;
      rig.ram.fill(0xFF);  // everything outside the table would read as 15
      rig.out(0x8F, base);
      const int table = base * 64 + 16 * channel;
      for (int i = 0; i < 16; ++i) {
        // Sample 2i is i, sample 2i + 1 is 15 - i.
        rig.ram[table + i] = static_cast<std::uint8_t>(i | (15 - i) << 4);
      }
      rig.out(0x88 + channel, 0x21);  // left ×2, right ×1
      rig.out(0x90, 1 << channel);
      for (int sample = 0; sample < 32; ++sample) {
        rig.apu.sample_index[channel] = static_cast<std::uint32_t>(sample);
        rig.apu.mix();
        const int nibble = (sample & 1) ? 15 - sample / 2 : sample / 2;
        EXPECT_EQ(rig.apu.out_left, 2 * nibble)
            << "channel " << channel + 1 << " sample " << sample << " with base " << hex(base);
        EXPECT_EQ(rig.apu.out_right, nibble);
      }
    }
  }
}

TEST(ApuChannels, ChannelsAddUpAndVolumesSplitLeftAndRight) {
  ApuRig rig;
  const int nibbles[] = {15, 7, 3, 1};
  const int volumes[] = {0xF0, 0x0F, 0x53, 0x9E};
  for (int c = 0; c < 4; ++c) {
    rig.fill_wave(c, nibbles[c]);
    rig.out(0x88 + c, volumes[c]);
  }
  struct Case {
    int control;
    int left;
    int right;
  };
  const Case cases[] = {
      {0x01, 225, 0},
      {0x02, 0, 105},
      {0x04, 15, 9},
      {0x08, 9, 14},
      {0x0F, 225 + 15 + 9, 105 + 9 + 14},
      {0x00, 0, 0},
  };
  for (const Case& c : cases) {
    rig.out(0x90, c.control);
    rig.apu.mix();
    EXPECT_EQ(rig.apu.out_left, c.left) << "port 0x90 = " << hex(c.control);
    EXPECT_EQ(rig.apu.out_right, c.right) << "port 0x90 = " << hex(c.control);
  }
}

// --- Noise ---

// The register after `steps` steps from 0 with tap select `tap`.
std::uint16_t noise_after(int tap, int steps) {
  ApuRig rig;
  rig.out(0x8E, 0x18 | tap);
  for (int i = 0; i < steps; ++i) rig.apu.step_channel(3);
  return rig.apu.noise;
}

TEST(ApuNoise, SequenceFromAClearedRegister) {
  struct Case {
    int tap;  // port 0x8E bits 0-2
    int steps;
    std::uint16_t expected;
  };
  // Each step shifts in the inverse of bit 7 XOR the tap bit: from 0 the register first fills
  // with ones.
  const Case cases[] = {
      {0, 1, 0x0001},    {0, 2, 0x0003},    {0, 8, 0x00FF},    {0, 100, 0x722C},
      {0, 1000, 0x1F40}, {0, 5000, 0x23D1}, {1, 1000, 0x219A}, {2, 1000, 0x0C0F},
      {3, 8, 0x00F8},    {3, 1000, 0x4B6F}, {4, 1000, 0x7BB9}, {5, 8, 0x00FE},
      {5, 1000, 0x6655}, {6, 1000, 0x3CCC}, {7, 1000, 0x70F0}, {7, 5000, 0x7F0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(noise_after(c.tap, c.steps), c.expected)
        << "tap select " << c.tap << " (bit " << Apu::kTap[c.tap] << ") after " << c.steps
        << " steps";
  }
}

TEST(ApuNoise, PeriodOfEachTap) {
  struct Case {
    int tap;
    int lead_in;  // steps from 0 before the register enters its cycle
    int period;
  };
  // Tap 14 gives the full 32,767-step sequence; the others give the handheld's shorter ones.
  const Case cases[] = {{0, 0, 32767}, {1, 4, 1953}, {2, 1, 254}, {3, 7, 217},
                        {4, 6, 73},    {5, 7, 63},   {6, 5, 42},  {7, 3, 28}};
  for (const Case& c : cases) {
    ApuRig rig;
    rig.out(0x8E, 0x18 | c.tap);
    for (int i = 0; i < c.lead_in; ++i) rig.apu.step_channel(3);
    const std::uint16_t start = rig.apu.noise;
    int steps = 0;
    do {
      rig.apu.step_channel(3);
      ++steps;
      ASSERT_EQ(rig.apu.noise & 0x8000, 0) << "the register has 15 bits";
    } while (rig.apu.noise != start && steps <= 32767);
    EXPECT_EQ(steps, c.period) << "tap select " << c.tap;
  }
}

TEST(ApuNoise, RunsOnlyWithChannel4OnAndTheRunBit) {
  struct Case {
    int control;
    int noise_port;
    bool steps;
  };
  const Case cases[] = {
      {0x08, 0x10, true},  {0x88, 0x14, true},  {0x08, 0x00, false},
      {0x07, 0x10, false}, {0xF7, 0x17, false}, {0x80, 0x10, false},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    rig.set_frequency(3, 0x7F0);
    rig.out(0x8E, c.noise_port);
    rig.out(0x90, c.control);
    rig.apu.run(1000);
    EXPECT_EQ(rig.apu.noise != 0, c.steps)
        << "port 0x90 = " << hex(c.control) << ", port 0x8E = " << hex(c.noise_port)
        << ": noise register " << hex(rig.apu.noise);
  }
}

TEST(ApuNoise, OutputIsBit0AtFullScale) {
  ApuRig rig;
  rig.fill_wave(3, 5);  // the wave table is ignored in noise mode
  rig.out(0x8B, 0xA3);
  rig.out(0x90, 0x88);
  rig.apu.noise = 0x1235;
  rig.apu.mix();
  EXPECT_EQ(rig.apu.out_left, 150);
  EXPECT_EQ(rig.apu.out_right, 45);
  rig.apu.noise = 0x7FFE;
  rig.apu.mix();
  EXPECT_EQ(rig.apu.out_left, 0);
  EXPECT_EQ(rig.apu.out_right, 0);
  rig.out(0x90, 0x08);  // wave mode again
  rig.apu.mix();
  EXPECT_EQ(rig.apu.out_left, 50);
  EXPECT_EQ(rig.apu.out_right, 15);
}

TEST(ApuNoise, ClearStrobeRestartsTheSequence) {
  ApuRig rig;
  rig.set_frequency(3, 0x7FF);
  rig.out(0x8E, 0x10);
  rig.out(0x90, 0x08);
  rig.apu.run(8);
  EXPECT_EQ(rig.apu.noise, 0x00FF);
  rig.out(0x8E, 0x18);
  EXPECT_EQ(rig.apu.noise, 0);
  EXPECT_EQ(rig.ports[0x8E], 0x10) << "the clear bit is not kept; the run bit is";
  rig.apu.run(2);
  EXPECT_EQ(rig.apu.noise, 0x0003) << "the register keeps running after the clear";
  rig.out(0x8E, 0x11);  // a write without the clear bit leaves the register alone
  EXPECT_EQ(rig.apu.noise, 0x0003);
}

// --- Sweep ---

TEST(ApuSweep, StepsChannel3Frequency) {
  struct Case {
    int time;    // port 0x8D
    int amount;  // port 0x8C, signed
    int start;
    int cycles;
    int expected;
  };
  const Case cases[] = {
      {0, 0x10, 0x100, 8191, 0x100},
      {0, 0x10, 0x100, 8192, 0x110},
      {0, 0x10, 0x100, 5 * 8192, 0x150},
      {3, 0x10, 0x100, 4 * 8192 - 1, 0x100},  // a step every (time + 1) × 8,192 cycles
      {3, 0x10, 0x100, 4 * 8192, 0x110},
      {3, 0x10, 0x100, 8 * 8192, 0x120},
      {0, 0xF0, 0x100, 2 * 8192, 0x0E0},  // negative amount
      {0, 0x10, 0x7F8, 8192, 0x008},      // 11 bits wrap
      {0, 0x80, 0x050, 8192, 0x7D0},
      {31, 0x01, 0x000, 32 * 8192, 0x001},
      {31, 0x01, 0x000, 32 * 8192 - 1, 0x000},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    rig.set_frequency(2, c.start);
    rig.out(0x8C, c.amount);
    rig.out(0x8D, c.time);
    rig.out(0x90, 0x44);
    rig.apu.run(c.cycles);
    EXPECT_EQ(rig.apu.frequency(2), c.expected)
        << "sweep time " << c.time << ", amount " << hex(c.amount) << ", start " << hex(c.start)
        << ", after " << c.cycles << " cycles";
    EXPECT_EQ(rig.ports[0x85] & ~7, 0) << "port 0x85 holds bits 8-10 only";
  }
}

TEST(ApuSweep, NeedsChannel3AndTheSweepBit) {
  for (int control : {0x40, 0x04, 0xBB}) {
    ApuRig rig;
    rig.set_frequency(2, 0x100);
    rig.out(0x8C, 0x10);
    rig.out(0x90, control);
    rig.apu.run(10 * 8192);
    EXPECT_EQ(rig.apu.frequency(2), 0x100) << "port 0x90 = " << hex(control);
    EXPECT_EQ(rig.apu.sweep_cycles, 0) << "the sweep clock ran while off";
  }
}

TEST(ApuSweep, SweepTimeWriteRestartsTheClock) {
  ApuRig rig;
  rig.set_frequency(2, 0x100);
  rig.out(0x8C, 0x01);
  rig.out(0x8D, 0x01);
  rig.out(0x90, 0x44);
  rig.apu.run(8192 + 8000);
  EXPECT_EQ(rig.apu.sweep_steps, 1);
  rig.out(0x8D, 0x00);
  EXPECT_EQ(rig.apu.sweep_cycles, 0);
  EXPECT_EQ(rig.apu.sweep_steps, 0);
  rig.apu.run(8191);
  EXPECT_EQ(rig.apu.frequency(2), 0x100) << "the restarted clock stepped early";
  rig.apu.run(1);
  EXPECT_EQ(rig.apu.frequency(2), 0x101);
}

// --- Voice ---

TEST(ApuVoice, ByteReplacesChannel2) {
  struct Case {
    int volume;  // port 0x94
    int byte;    // port 0x89
    int left;
    int right;
  };
  const Case cases[] = {
      {0x05, 0x80, 128, 128}, {0x0A, 0x80, 64, 64}, {0x0F, 0xFF, 255, 255},  // full wins
      {0x04, 0x7F, 127, 0},   {0x02, 0x7F, 0, 63},  {0x09, 0x33, 25, 51},
      {0x00, 0xFF, 0, 0},     {0xF5, 0x01, 1, 1},  // stored as & 0x0F
  };
  for (const Case& c : cases) {
    for (int control : {0x20, 0x22}) {  // whether or not channel 2 is on
      ApuRig rig;
      rig.fill_wave(1, 15);
      rig.out(0x89, c.byte);
      rig.out(0x94, c.volume);
      rig.out(0x90, control);
      rig.apu.mix();
      EXPECT_EQ(rig.apu.out_left, c.left) << "port 0x94 = " << hex(c.volume) << ", voice byte "
                                          << hex(c.byte) << ", port 0x90 = " << hex(control);
      EXPECT_EQ(rig.apu.out_right, c.right) << "port 0x94 = " << hex(c.volume) << ", voice byte "
                                            << hex(c.byte) << ", port 0x90 = " << hex(control);
    }
  }
}

TEST(ApuVoice, OtherChannelsStillAdd) {
  ApuRig rig;
  for (int c = 0; c < 4; ++c) rig.fill_wave(c, 2);
  for (int c = 0; c < 4; ++c) rig.out(0x88 + c, 0x11);
  rig.out(0x89, 0xC8);
  rig.out(0x94, 0x06);  // left full, right half
  rig.out(0x90, 0x2F);
  rig.apu.mix();
  EXPECT_EQ(rig.apu.out_left, 200 + 3 * 2);
  EXPECT_EQ(rig.apu.out_right, 100 + 3 * 2);
}

}  // namespace
}  // namespace tamrok::test
