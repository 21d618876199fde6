// The Game Boy sound unit's registers: read-back masks, NR52's status and power switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/gb/gb_apu.h"

namespace tamrok::test {
namespace {

using emu::GbApu;

struct Readback {
  std::uint16_t address;
  std::uint8_t write;  // written first unless `skip_write`
  std::uint8_t read;
  bool skip_write = false;
};

TEST(GbApuRegisters, ReadBackAfterResetAndAfterWrites) {
  const std::vector<Readback> cases = {
      {0xFF10, 0, 0x80, true},  // NR10 after reset
      {0xFF26, 0, 0xF0, true},  // NR52: powered, no channel on
      {0xFF11, 0, 0x3F, true}, {0xFF13, 0, 0xFF, true}, {0xFF14, 0, 0xBF, true},
      {0xFF1A, 0, 0x7F, true}, {0xFF1C, 0, 0x9F, true}, {0xFF27, 0, 0xFF, true},
      {0xFF2F, 0, 0xFF, true}, {0xFF0F, 0, 0xFF, true}, {0xFF40, 0, 0xFF, true},
      {0xFF11, 0x80, 0xBF},                           // duty kept, length write-only
      {0xFF12, 0xA5, 0xA5},    {0xFF13, 0x12, 0xFF},  // frequency is write-only
      {0xFF14, 0x47, 0xFF},    {0xFF14, 0x07, 0xBF},  // only length enable reads back
      {0xFF1C, 0x20, 0xBF},    {0xFF1C, 0x60, 0xFF},    {0xFF22, 0x5A, 0x5A},
      {0xFF24, 0x77, 0x77},    {0xFF25, 0xF3, 0xF3},    {0xFF30, 0x9C, 0x9C},
      {0xFF3F, 0x01, 0x01},    {0xFF28, 0x00, 0xFF},    {0xFF15, 0x00, 0xFF},
  };
  for (const Readback& c : cases) {
    GbApu apu;
    if (!c.skip_write) apu.write(c.address, c.write);
    EXPECT_EQ(apu.read(c.address), c.read)
        << std::hex << "register " << c.address << " after writing " << int(c.write);
  }
}

TEST(GbApuRegisters, Nr52ReportsEachSoundingChannel) {
  GbApu apu;
  apu.write(0xFF12, 0xF0);  // DAC on
  apu.write(0xFF14, 0x80);
  EXPECT_EQ(apu.read(0xFF26), 0xF1);
  apu.write(0xFF21, 0x10);
  apu.write(0xFF23, 0x80);
  EXPECT_EQ(apu.read(0xFF26), 0xF9);
  apu.write(0xFF12, 0x00);  // switching the DAC off silences the channel
  EXPECT_EQ(apu.read(0xFF26), 0xF8);
}

TEST(GbApuRegisters, PowerOffClearsAndLocksTheChannelRegistersButNotWaveRam) {
  GbApu apu;
  apu.write(0xFF24, 0x77);
  apu.write(0xFF12, 0xF0);
  apu.write(0xFF14, 0x80);
  apu.write(0xFF26, 0x00);
  EXPECT_EQ(apu.read(0xFF26), 0x70);
  EXPECT_EQ(apu.read(0xFF24), 0x00) << "NR50 is cleared by the power-off";
  EXPECT_FALSE(apu.channel(0).enabled);

  apu.write(0xFF11, 0xFF);
  EXPECT_EQ(apu.read(0xFF11), 0x3F) << "a write while off is ignored";
  apu.write(0xFF30, 0xA7);
  EXPECT_EQ(apu.read(0xFF30), 0xA7) << "wave RAM is written while off";

  apu.write(0xFF26, 0x80);
  EXPECT_EQ(apu.read(0xFF26), 0xF0);
  EXPECT_EQ(apu.sequencer_step(), 0);
  apu.write(0xFF11, 0xC0);
  EXPECT_EQ(apu.read(0xFF11), 0xFF);
}

TEST(GbApuRegisters, PowerOnRestartsTheSequencerStepAndKeepsItsCountdown) {
  GbApu apu;
  apu.run(8192 * 3 + 100);  // three sequencer steps and 100 cycles into the fourth
  ASSERT_EQ(apu.sequencer_step(), 3);
  apu.write(0xFF26, 0x00);
  apu.run(8192 * 2);  // the sequencer still steps while the power is off
  EXPECT_EQ(apu.sequencer_step(), 5);
  apu.write(0xFF26, 0x80);
  EXPECT_EQ(apu.sequencer_step(), 0);
  EXPECT_EQ(apu.sequencer_countdown(), 8192 - 100);
}

TEST(GbApuRegisters, ResetKeepsTheHostsSettings) {
  GbApu apu;
  apu.split_effects = true;
  apu.effect_mask = 0x05;
  apu.channel_mute[2] = true;
  apu.channel_gain[1] = 0.25f;
  ASSERT_TRUE(apu.set_sample_rate(24000));
  apu.write(0xFF24, 0x77);
  apu.fade_to = 0.0f;
  apu.reset();
  EXPECT_TRUE(apu.split_effects);
  EXPECT_EQ(apu.effect_mask, 0x05);
  EXPECT_TRUE(apu.channel_mute[2]);
  EXPECT_FLOAT_EQ(apu.channel_gain[1], 0.25f);
  EXPECT_EQ(apu.sample_rate(), 24000);
  EXPECT_EQ(apu.read(0xFF24), 0x00);
  EXPECT_FLOAT_EQ(apu.fade_to, 1.0f);
}

}  // namespace
}  // namespace tamrok::test
