// Dual frames: the music at the host's frame rate, the effect routine at the Game Boy's own, and
// pulse channel 1 handed between the music and an effect through the owner bit.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "emu/gb/gb_sound_host.h"
#include "gb_driver_program.h"

namespace tamrok::test {
namespace {

using emu::GbSoundHost;

// Drives a sound host through dual frames: each call plays the given music ticks over the given
// cycles, while the effect routine runs once every 70,224 cycles on its own clock. Effects are
// requested by writing 0xFFE4, and ownership is read back through effect_owners, the unit's
// effect_mask and the channel gains. The constant is the host's frame length in cycles. It is
// shorter than the effect period, so such a frame holds at most one effect run.
constexpr double kHandheldFrame = 55574.528;

TEST(GbSoundHostDual, EffectRoutineKeepsTheGameBoyFrameRate) {
  auto host = started_host(kMelody);
  const auto effect_runs = [&] { return host->effect_frames(); };
  std::uint64_t last_second_runs = 0;
  for (int frame = 1; frame <= 302; ++frame) {
    ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
    host->apu.take();
    // Integer arithmetic gives the whole cycles so far without rounding drift: frame 2 is 111,149
    // cycles, so one effect run and 40,925 cycles left on the effect clock.
    const std::uint64_t cycles = static_cast<std::uint64_t>(frame) * 55574528 / 1000;
    ASSERT_EQ(effect_runs(), cycles / 70224) << "frame " << frame;
    ASSERT_EQ(host->effect_clock(), static_cast<double>(cycles % 70224)) << "frame " << frame;
    if (frame % 151 == 0) {  // two seconds each: 119 or 120 runs
      // Frame 151 ends at 8,391,753 cycles with 119 runs and frame 302 at 16,783,507 with 238, so
      // both blocks count 119.
      const std::uint64_t runs = effect_runs() - last_second_runs;
      EXPECT_TRUE(runs == 119 || runs == 120) << runs;
      last_second_runs = effect_runs();
    }
  }
  // Notes start at tick 1, tick 7 and then every 4 ticks. The + 3 rounds the division up: 1 + 299
  // / 4 = 75.
  EXPECT_EQ(host->trigger_counts()[0], 1 + (302 - 6 + 3) / 4) << "one note a tick-4 step";
}

TEST(GbSoundHostDual, WithoutAnEffectRoutineADualFrameIsALockedOne) {
  emu::GbSoundDriver no_effects = emu::velk1_sound_driver();
  no_effects.effect_pc = 0;
  auto dual = started_host(kMelody, no_effects);
  auto locked = started_host(kMelody);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(dual->frame_dual(2, kHandheldFrame));
    ASSERT_TRUE(locked->frame_locked(2, kHandheldFrame));
  }
  EXPECT_EQ(dual->effect_frames(), 0u);
  EXPECT_EQ(dual->cpu.cycles, locked->cpu.cycles);
  EXPECT_EQ(dual->driver_state(), locked->driver_state());
  EXPECT_EQ(dual->trigger_counts(), locked->trigger_counts());
  EXPECT_EQ(dual->apu.take(), locked->apu.take());
}

TEST(GbSoundHostDual, OwnedPulseReachesOnlyTheRegisterCopies) {
  auto host = started_host(kMelody);
  host->gains(0.5f, 0.25f, 0, {1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  EXPECT_EQ(host->apu.channel(0).frequency, 1750);
  EXPECT_FLOAT_EQ(host->apu.channel_gain[0], 0.5f);

  // The OR keeps the other bits of the byte. No frame runs before the next checks, so the gain and
  // mask must change with the write itself.
  host->write(0xCE00, static_cast<std::uint8_t>(host->read(0xCE00) | 1));
  EXPECT_FLOAT_EQ(host->apu.channel_gain[0], 0.25f) << "the effect gain at once";
  EXPECT_EQ(host->apu.effect_mask, 0x01);
  const auto triggers = host->trigger_counts();
  // These are ticks 2 to 11, which hold two note starts that would raise the trigger count if
  // pulse 1 were not owned.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  // Pulse 1 changed note at tick 7 and 11; pulse 2 did not.
  EXPECT_EQ(host->trigger_counts()[0], triggers[0]) << "no music write reached pulse 1";
  EXPECT_EQ(host->apu.channel(0).frequency, 1750);
  EXPECT_EQ(host->read(0xCE1A), 1839 & 0xFF) << "NR13 copy";
  EXPECT_EQ(host->read(0xCE1B), 0x80 | (1839 >> 8)) << "NR14 copy";
  EXPECT_EQ(host->read(0xCE3A), 1546 & 0xFF) << "NR23 copy";
  EXPECT_EQ(host->read(0xCE00) & 1, 1) << "the music kept the owner bit";
  EXPECT_FLOAT_EQ(host->apu.channel_gain[0], 0.25f);
}

TEST(GbSoundHostDual, EffectRoutineTakesAndReleasesPulseOne) {
  auto host = started_host(kMelody);
  host->gains(1.0f, 0.5f, 0, {0.8f, 1.0f, 1.0f});
  ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
  host->write(0xFFE4, kBlipEffect);
  int frames = 0;
  // The request waits for an effect run, and the second dual frame brings the first one. The bound
  // ends the loop if the effect never takes the channel.
  while (host->effect_owners() == 0 && frames < 3) {
    ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
    ++frames;
  }
  ASSERT_EQ(host->effect_owners(), 0x01) << "taken by the effect routine outside shadow mode";
  EXPECT_EQ(host->apu.channel(0).frequency, 1900) << "the effect's own NR13/NR14 reached pulse 1";
  EXPECT_FLOAT_EQ(host->apu.channel_gain[0], 0.5f);
  // With at most one effect run per host frame, checking after each frame cannot skip the run that
  // releases the channel, so the difference below is exact.
  const std::uint64_t taken_at = host->effect_frames();
  // The count goes on from the loop above. Twelve effect runs span about 15 host frames, well
  // inside the bound.
  while (host->effect_owners() != 0 && frames < 40) {
    ASSERT_TRUE(host->frame_dual(1, kHandheldFrame));
    ++frames;
  }
  EXPECT_EQ(host->effect_owners(), 0);
  EXPECT_EQ(host->effect_frames() - taken_at, 12u) << "two steps of 6";
  EXPECT_FLOAT_EQ(host->apu.channel_gain[0], 0.8f);
  const std::uint16_t copy =
      static_cast<std::uint16_t>(host->read(0xCE1A) | (host->read(0xCE1B) & 7) << 8);
  EXPECT_EQ(host->apu.channel(0).frequency, copy) << "the music's note back from the copies";
}

TEST(GbSoundHostDual, CancelEffectsSilencesThemOrDoesNothingWithoutASilence) {
  for (std::uint16_t silence : {std::uint16_t{0x6C57}, std::uint16_t{0}}) {
    emu::GbSoundDriver driver = emu::velk1_sound_driver();
    driver.silence_addr = silence;
    auto host = started_host(kMelody, driver);
    host->write(0xFFE4, kBurstEffect);
    // From a fresh clock, 70,224 cycles reach exactly one effect run, enough for the effect to
    // take the noise channel, bit 3.
    ASSERT_TRUE(host->frame_dual(1, 70224.0));
    ASSERT_EQ(host->effect_owners(), 0x08);
    const auto state = host->driver_state();
    const std::uint8_t counter = host->read(0xCEC4);
    host->cancel_effects();
    if (silence == 0) {
      EXPECT_EQ(host->effect_owners(), 0x08);
      EXPECT_EQ(host->driver_state(), state);
      EXPECT_EQ(host->read(0xCEC4), counter);
    } else {
      EXPECT_EQ(host->effect_owners(), 0);
      EXPECT_EQ(host->read(0xFFED), 0x57);
      EXPECT_EQ(host->read(0xFFEE), 0x6C);
      EXPECT_EQ(host->apu.channel_gain[3], 0.0f);
    }
  }
}

TEST(GbSoundHostDual, EffectOwnersAndGains) {
  struct Case {
    std::uint8_t pulse_byte, noise_byte;
    std::uint16_t pulse_addr, noise_addr;
    std::uint8_t owners;
    std::array<float, 4> gains;  // music 0.5 × (1, 0.5, 2), effects 0.25, channel 1 muted
  };
  // The third row shows that only bit 0 of the pulse byte counts, since 0xFE leaves pulse 1 to the
  // music. The fourth shows that an address of 0 means no owner, although both bytes are 1. An
  // owned channel gets the plain effect gain, without the music level, and noise without an owner
  // gets 0.
  const Case cases[] = {
      {0x81, 0x00, 0xCE00, 0xCEC7, 0x01, {0.25f, 0.0f, 1.0f, 0.0f}},
      {0x00, 0x01, 0xCE00, 0xCEC7, 0x08, {0.5f, 0.0f, 1.0f, 0.25f}},
      {0xFE, 0xFF, 0xCE00, 0xCEC7, 0x08, {0.5f, 0.0f, 1.0f, 0.25f}},
      {0x01, 0x01, 0x0000, 0x0000, 0x00, {0.5f, 0.0f, 1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    emu::GbSoundDriver driver = emu::velk1_sound_driver();
    driver.pulse_owner_addr = c.pulse_addr;
    driver.noise_owner_addr = c.noise_addr;
    GbSoundHost host(driver_program(), driver);
    host.write(0xCE00, c.pulse_byte);
    host.write(0xCEC7, c.noise_byte);
    host.gains(0.5f, 0.25f, 0x02, {1.0f, 0.5f, 2.0f});
    EXPECT_EQ(host.effect_owners(), c.owners) << int{c.pulse_byte} << "/" << int{c.noise_byte};
    EXPECT_EQ(host.apu.effect_mask, c.owners);
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_FLOAT_EQ(host.apu.channel_gain[static_cast<std::size_t>(ch)],
                      c.gains[static_cast<std::size_t>(ch)])
          << "channel " << ch << " with " << int{c.pulse_byte} << "/" << int{c.noise_byte};
    }
  }
}

}  // namespace
}  // namespace tamrok::test
