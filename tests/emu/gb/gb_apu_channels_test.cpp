// The Game Boy sound unit's channels: triggers, duty and wave steps, length counters, sweep,
// envelopes and the noise shift register, observed through `digital` and NR52 as time runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/gb/gb_apu.h"

namespace tamrok::test {
namespace {

using emu::GbApu;

constexpr int kStep = GbApu::kSequencerCycles;  // one frame-sequencer step

TEST(GbApuChannels, TriggerWithTheDacOffLeavesThePulseSilent) {
  GbApu apu;
  apu.write(0xFF12, 0x00);
  apu.write(0xFF11, 0x80);
  apu.write(0xFF14, 0x87);
  EXPECT_FALSE(apu.channel(0).enabled);
  apu.run(1000);
  EXPECT_EQ(apu.digital(0), 0);
  EXPECT_EQ(apu.read(0xFF26), 0xF0);
}

TEST(GbApuChannels, PulseFollowsItsDutyWaveform) {
  // Frequency 2047: the duty position moves every 4 cycles.
  const std::vector<std::vector<int>> expected = {{0, 0, 0, 0, 0, 0, 0, 1},
                                                  {1, 0, 0, 0, 0, 0, 0, 1},
                                                  {1, 0, 0, 0, 0, 1, 1, 1},
                                                  {0, 1, 1, 1, 1, 1, 1, 0}};
  for (int duty = 0; duty < 4; ++duty) {
    GbApu apu;
    apu.write(0xFF16, static_cast<std::uint8_t>(duty << 6));
    apu.write(0xFF17, 0xA0);  // volume 10
    apu.write(0xFF18, 0xFF);
    apu.write(0xFF19, 0x87);
    std::vector<int> seen;
    for (int position = 0; position < 8; ++position) {
      seen.push_back(apu.digital(1) / 10);
      apu.run(4);
    }
    EXPECT_EQ(seen, expected[static_cast<std::size_t>(duty)]) << "duty " << duty;
    EXPECT_EQ(apu.channel(1).position, 0) << "eight steps come back to the start";
  }
}

TEST(GbApuChannels, WavePlaysItsSamplesAtEachLevel) {
  for (int level = 0; level < 4; ++level) {
    GbApu apu;
    for (int i = 0; i < 16; ++i) {
      apu.write(static_cast<std::uint16_t>(0xFF30 + i),
                static_cast<std::uint8_t>((2 * i % 16) << 4 | (2 * i + 1) % 16));
    }
    apu.write(0xFF1A, 0x80);
    apu.write(0xFF1C, static_cast<std::uint8_t>(level << 5));
    apu.write(0xFF1D, 0xFF);
    apu.write(0xFF1E, 0x87);
    EXPECT_EQ(apu.volume(2), GbApu::kWaveLevel[static_cast<std::size_t>(level)]);
    for (int position = 0; position < 32; ++position) {
      const int sample = position % 16;
      const int want = level == 0 ? 0 : sample >> (level - 1);
      ASSERT_EQ(apu.digital(2), want) << "level " << level << ", sample " << position;
      apu.run(2);  // frequency 2047: one wave sample every 2 cycles
    }
  }
}

TEST(GbApuChannels, WaveDacOffSilencesTheChannel) {
  GbApu apu;
  apu.write(0xFF1A, 0x80);
  apu.write(0xFF1E, 0x80);
  ASSERT_TRUE(apu.channel(2).enabled);
  apu.write(0xFF1A, 0x00);
  EXPECT_FALSE(apu.channel(2).enabled);
}

struct LengthCase {
  const char* name;
  std::uint16_t dac_register;
  std::uint8_t dac_value;
  std::uint16_t length_register;
  std::uint8_t length_value;
  std::uint16_t trigger_register;
  int channel;
  int length_clocks;  // clocks until the channel stops
};

TEST(GbApuChannels, LengthCountersStopTheirChannels) {
  const std::vector<LengthCase> cases = {
      {"pulse length 1", 0xFF12, 0xF0, 0xFF11, 0x3F, 0xFF14, 0, 1},
      {"pulse NR21 = 0 is the longest length, 64", 0xFF17, 0xF0, 0xFF16, 0x00, 0xFF19, 1, 64},
      {"wave length 1", 0xFF1A, 0x80, 0xFF1B, 0xFF, 0xFF1E, 2, 1},
      {"wave NR31 = 0 is the longest length, 256", 0xFF1A, 0x80, 0xFF1B, 0x00, 0xFF1E, 2, 256},
      {"noise length 2", 0xFF21, 0xF0, 0xFF20, 0x3E, 0xFF23, 3, 2},
  };
  for (const LengthCase& c : cases) {
    GbApu apu;
    apu.write(c.dac_register, c.dac_value);
    apu.write(c.length_register, c.length_value);
    apu.write(c.trigger_register, 0xC0);  // trigger with length enable
    // Length clocks fall on even sequencer steps: the first after kStep cycles, then every 2.
    const std::int64_t stop = kStep + std::int64_t{2} * kStep * (c.length_clocks - 1);
    apu.run(stop - 1);
    EXPECT_TRUE(apu.channel(c.channel).enabled) << c.name << ": one cycle before its last clock";
    apu.run(1);
    EXPECT_FALSE(apu.channel(c.channel).enabled) << c.name;
  }
}

TEST(GbApuChannels, AnExpiredLengthReloadsInFullOnTheNextTrigger) {
  struct Case {
    const char* name;
    std::uint16_t dac_register;
    std::uint8_t dac_value;
    std::uint16_t length_register;
    std::uint16_t trigger_register;
    int channel;
    int full;  // the length a trigger gives a counter that reached 0
  };
  const std::vector<Case> cases = {
      {"pulse", 0xFF17, 0xF0, 0xFF16, 0xFF19, 1, 64},
      {"wave", 0xFF1A, 0x80, 0xFF1B, 0xFF1E, 2, 256},
  };
  for (const Case& c : cases) {
    GbApu apu;
    apu.write(c.dac_register, c.dac_value);
    apu.write(c.length_register, c.channel == 2 ? 0xFF : 0x3F);  // length 1
    apu.write(c.trigger_register, 0xC0);
    apu.run(kStep);  // the first length clock stops it
    ASSERT_FALSE(apu.channel(c.channel).enabled) << c.name;
    apu.write(c.trigger_register, 0xC0);  // retrigger without writing a length
    // From here the length clocks come every 2 steps: the last after 2 × full steps.
    apu.run(std::int64_t{2} * kStep * c.full - 1);
    EXPECT_TRUE(apu.channel(c.channel).enabled) << c.name << ": one cycle before its last clock";
    apu.run(1);
    EXPECT_FALSE(apu.channel(c.channel).enabled) << c.name;
  }
}

TEST(GbApuChannels, LengthWithoutLengthEnableNeverStops) {
  GbApu apu;
  apu.write(0xFF12, 0xF0);
  apu.write(0xFF11, 0x3F);
  apu.write(0xFF14, 0x80);
  apu.run(kStep * 40);
  EXPECT_TRUE(apu.channel(0).enabled);
}

TEST(GbApuChannels, SweepOverflowOnTriggerDisablesAtOnce) {
  GbApu apu;
  apu.write(0xFF10, 0x11);  // period 1, increase, shift 1
  apu.write(0xFF12, 0xF0);
  apu.write(0xFF13, 0xFF);
  apu.write(0xFF14, 0x87);  // frequency 0x7FF
  EXPECT_FALSE(apu.channel(0).enabled);
}

struct SweepCase {
  const char* name;
  std::uint8_t nr10;
  int frequency;
  // Frequency after the sweep clocks at steps 2, 6, 2 of the next round; -1 = channel stopped.
  std::vector<int> after;
};

TEST(GbApuChannels, SweepMovesTheFrequencyOnSteps2And6) {
  const std::vector<SweepCase> cases = {
      {"increase by half", 0x11, 0x100, {0x180, 0x240, 0x360}},
      {"decrease by half", 0x19, 0x400, {0x200, 0x100, 0x080}},
      {"period 2 skips a clock", 0x21, 0x100, {0x100, 0x180, 0x180}},
      {"overflow check after the write stops it", 0x12, 0x500, {0x640, -1, -1}},
      {"shift 0 never writes", 0x10, 0x300, {0x300, 0x300, 0x300}},
  };
  for (const SweepCase& c : cases) {
    GbApu apu;
    apu.write(0xFF10, c.nr10);
    apu.write(0xFF12, 0xF0);
    apu.write(0xFF13, static_cast<std::uint8_t>(c.frequency));
    apu.write(0xFF14, static_cast<std::uint8_t>(0x80 | c.frequency >> 8));
    ASSERT_TRUE(apu.channel(0).enabled) << c.name;
    const std::int64_t clocks[] = {3 * kStep, 7 * kStep, 11 * kStep};
    std::int64_t now = 0;
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      apu.run(clocks[i] - now);
      now = clocks[i];
      const int seen = apu.channel(0).enabled ? apu.channel(0).frequency : -1;
      EXPECT_EQ(seen, c.after[i]) << c.name << ", sweep clock " << i + 1;
    }
  }
}

TEST(GbApuChannels, LeavingNegateAfterANegateCalculationStopsPulseOne) {
  struct Case {
    const char* name;
    std::uint8_t nr10;            // at the trigger
    std::int64_t run_before;      // cycles before NR10 is rewritten
    std::uint8_t retrigger_nr14;  // 0 = no new trigger before the rewrite
    bool stays_on;
  };
  const Case cases[] = {
      {"negate used by the trigger's calculation", 0x19, 0, 0, false},
      {"negate used by a sweep clock", 0x79, 3 * kStep, 0, false},
      {"negate set but shift 0: no calculation", 0x18, 0, 0, true},
      {"addition mode only", 0x13, 3 * kStep, 0, true},
      {"a new trigger forgets the use", 0x19, 0, 0x84, true},
  };
  for (const Case& c : cases) {
    GbApu apu;
    apu.write(0xFF10, c.nr10);
    apu.write(0xFF12, 0xF0);
    apu.write(0xFF13, 0x00);
    apu.write(0xFF14, 0x84);  // frequency 0x400
    apu.run(c.run_before);
    if (c.retrigger_nr14 != 0) {
      apu.write(0xFF10, 0x00);  // this rewrite stops the channel; the trigger starts it afresh
      apu.write(0xFF14, c.retrigger_nr14);
    }
    ASSERT_TRUE(apu.channel(0).enabled) << c.name;
    apu.write(0xFF10, 0x01);  // negate off
    EXPECT_EQ(apu.channel(0).enabled, c.stays_on) << c.name;
    EXPECT_EQ(apu.read(0xFF26) & 1, c.stays_on ? 1 : 0) << c.name;
  }
}

TEST(GbApuChannels, EnvelopeStepsOnStep7AndStopsAtItsLimits) {
  struct Case {
    std::uint8_t nr12;
    std::vector<int> volumes;  // after each of five envelope clocks
  };
  const std::vector<Case> cases = {
      {0x71, {6, 5, 4, 3, 2}},       // down, period 1
      {0xE9, {15, 15, 15, 15, 15}},  // up, stops at 15
      {0x12, {1, 0, 0, 0, 0}},       // down, period 2: every other clock
      {0x50, {5, 5, 5, 5, 5}},       // period 0: never moves
  };
  for (const Case& c : cases) {
    GbApu apu;
    apu.write(0xFF12, c.nr12);
    apu.write(0xFF14, 0x80);
    std::vector<int> seen;
    apu.run(8 * kStep);  // step 7 is the eighth sequencer step
    seen.push_back(apu.volume(0));
    for (int clock = 1; clock < 5; ++clock) {
      apu.run(8 * kStep);
      seen.push_back(apu.volume(0));
    }
    EXPECT_EQ(seen, c.volumes) << "NR12 " << std::hex << int(c.nr12);
  }
}

// The period of the noise output, found by comparing the output sequence with itself shifted.
int noise_period(bool seven_bit) {
  GbApu apu;
  apu.write(0xFF21, 0xF0);
  apu.write(0xFF22, seven_bit ? 0x08 : 0x00);  // divisor 8, shift 0: one step every 8 cycles
  apu.write(0xFF23, 0x80);
  std::vector<int> out;
  const int steps = 70000;
  for (int i = 0; i < steps; ++i) {
    apu.run(8);
    out.push_back(apu.digital(3));
  }
  // Skip the first steps: the 7-bit register needs a few to leave the upper bits behind.
  for (int period = 1; period < 40000; ++period) {
    bool same = true;
    for (int i = 100; i + period < steps && same; ++i)
      same = out[static_cast<std::size_t>(i)] == out[static_cast<std::size_t>(i + period)];
    if (same) return period;
  }
  return -1;
}

TEST(GbApuChannels, NoiseRepeatsAfter32767Or127Steps) {
  EXPECT_EQ(noise_period(false), 32767);
  EXPECT_EQ(noise_period(true), 127);
}

TEST(GbApuChannels, NoiseStartsFromAFullRegisterOnTrigger) {
  GbApu apu;
  apu.write(0xFF21, 0xF0);
  apu.write(0xFF23, 0x80);
  EXPECT_EQ(apu.digital(3), 0) << "bit 0 of 0x7FFF is set: the output is low";
  apu.run(8);  // 1 XOR 1 = 0 goes into bit 14; bit 0 stays set for 14 more steps
  EXPECT_EQ(apu.channel(3).noise_lfsr, 0x3FFF);
  apu.run(8 * 14);
  EXPECT_EQ(apu.digital(3), 15);
}

TEST(GbApuChannels, PeriodsOfEachChannelKind) {
  GbApu apu;
  EXPECT_EQ(apu.period(0), 8192);  // frequency 0
  apu.write(0xFF1D, 0xFF);
  apu.write(0xFF1E, 0x07);
  EXPECT_EQ(apu.period(2), 2);
  apu.write(0xFF22, 0xF7);
  EXPECT_EQ(apu.period(3), 112 << 15);
  apu.write(0xFF22, 0x00);
  EXPECT_EQ(apu.period(3), 8);
}

TEST(GbApuChannels, FrequencyWriteDoesNotReloadTheTimer) {
  GbApu apu;
  apu.write(0xFF12, 0xF0);
  apu.write(0xFF13, 0x00);
  apu.write(0xFF14, 0x80);  // period 8192
  apu.run(100);
  apu.write(0xFF13, 0xFF);
  apu.write(0xFF14, 0x07);  // period 4 from the next reload on
  EXPECT_EQ(apu.channel(0).timer, 8192 - 100);
}

}  // namespace
}  // namespace tamrok::test
