// The sound host's memory map, its fitting of a routine's sound into a given length, locked
// frames, and the driver's songs as they sound: pitch, level and silence measured on the samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/gb/gb_sound_host.h"
#include "gb_driver_program.h"

namespace tamrok::test {
namespace {

using emu::GbSoundHost;

TEST(GbSoundHostMap, BanksBlankRangesAndFixedBytes) {
  std::vector<std::uint8_t> rom(0x24000);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i / 0x4000);
  GbSoundHost host(rom, emu::velk1_sound_driver());
  struct Case {
    std::uint8_t bank_write;
    std::uint8_t mapped;
  };
  for (const Case& c : {Case{0x00, 1}, Case{0x08, 8}, Case{0x09, 0}, Case{0x23, 3}}) {
    host.write(0x2000, c.bank_write);
    EXPECT_EQ(host.rom_bank(), c.mapped) << int{c.bank_write};
    EXPECT_EQ(host.read(0x4000), c.mapped) << int{c.bank_write};
  }

  // A short program is padded to two banks with 0xFF; beyond it the window reads 0xFF.
  GbSoundHost small(std::vector<std::uint8_t>(0x100, 0x11), emu::velk1_sound_driver());
  EXPECT_EQ(small.read(0x00FF), 0x11);
  EXPECT_EQ(small.read(0x0100), 0xFF);
  small.write(0x2000, 7);
  EXPECT_EQ(small.read(0x7FFF), 0xFF);

  host.write(0xFE10, 0x55);
  EXPECT_EQ(host.read(0xFE10), 0xFF);
  host.write(0xFF44, 0x00);
  EXPECT_EQ(host.read(0xFF44), 0x90);
  host.write(0x4000, 0x77);  // not a bank write
  EXPECT_EQ(host.rom_bank(), 3);
  for (std::uint16_t a : {0x8123, 0xA123, 0xC123, 0xFF05, 0xFF90}) {
    host.write(a, 0x5A);
    EXPECT_EQ(host.read(a), 0x5A) << std::hex << a;
  }
  EXPECT_EQ(host.read(0xE123), 0x5A) << "work RAM echo";
}

TEST(GbSoundHostMap, BlankedCallsReadZeroOnlyInsideDualFrames) {
  auto host = started_host(kMelody);
  EXPECT_EQ(host->read(0x4034), 0xCD);
  EXPECT_EQ(host->read(0x404D), 0xCD);
  EXPECT_EQ(host->read(0x43E2), 0xE0);
  host->write(0xCE00, 0x01);  // an effect owns pulse 1
  std::vector<std::uint8_t> seen;
  host->cpu.watch_pc = host->driver.tick_pc;
  host->cpu.on_watch = [&] {
    for (std::uint16_t a : {0x4034, 0x4035, 0x4036, 0x404D, 0x404E, 0x404F, 0x43E2, 0x43E3})
      seen.push_back(host->read(a));
    seen.push_back(host->read(0x43E4));  // the RET after the blanked write
  };
  ASSERT_TRUE(host->frame_dual(1, 55574.528));
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xC9}));
  EXPECT_FALSE(host->calls_blanked());
  EXPECT_FALSE(host->shadow_mode());
  EXPECT_EQ(host->read(0x43E2), 0xE0);
}

// A routine of exactly 70,224 cycles that turns pulse 1's DAC on at its cycle 100 and off at
// 70,000, in a two-bank program of its own.
std::vector<std::uint8_t> two_write_routine() {
  std::vector<std::uint8_t> rom(0x8000, 0x00);  // NOP, 4 cycles
  std::size_t at = 0x0100;
  const auto put = [&](std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) rom[at++] = b;
  };
  put({0x3E, 0xF0});  // LD A,0xF0           8 cycles
  at += 23;           // NOPs               92
  put({0xE0, 0x12});  // LDH (NR12),A at cycle 100, 12
  put({0xAF});        // XOR A               4: 116
  at += (70000 - 116) / 4;
  put({0xE0, 0x12});  // LDH (NR12),A at cycle 70,000
  at += 49;           // NOPs to 70,208
  put({0xC9});        // RET                16: 70,224
  return rom;
}

TEST(GbSoundHostTimedCall, FitsTheRoutineSoundIntoTheGivenLength) {
  struct Case {
    std::int32_t cycles;
    std::int64_t on_at;   // first sample of the DAC's level
    std::int64_t off_at;  // first sample after it is off again
  };
  // A locked frame fits the play routine's sound the same way when the routine runs longer than
  // the frame; a shorter routine leaves the CPU clock at the frame's end.
  emu::GbSoundDriver as_play = emu::velk1_sound_driver();
  as_play.play_pc = 0x0100;
  for (bool locked : {false, true}) {
    for (const Case& c : {Case{35112, 50, 35000}, Case{70224 * 2, 100, 70000}, Case{0, -1, -1}}) {
      GbSoundHost host(two_write_routine(), as_play);
      host.apu.set_sample_rate(4194304);  // one sample a cycle
      host.write(0xFF24, 0x77);
      host.write(0xFF25, 0x11);
      const std::int32_t step = host.apu.sequencer_countdown();
      const bool returned =
          locked ? host.frame_locked(1, c.cycles) : host.timed_call(0x0100, c.cycles);
      ASSERT_TRUE(returned);
      const std::uint64_t end = locked ? std::max(70224, c.cycles) : 70224;
      EXPECT_EQ(host.cpu.cycles, end) << c.cycles << (locked ? " locked" : "");
      EXPECT_EQ(host.sound_clock(), end);
      const std::vector<std::int16_t> pcm = host.apu.take();
      ASSERT_EQ(pcm.size(), static_cast<std::size_t>(c.cycles) * 2) << c.cycles;
      EXPECT_FALSE(host.apu.channel(0).dac) << "both writes applied";
      if (c.cycles == 0) {
        EXPECT_EQ(host.apu.sequencer_countdown(), step) << "the unit did not advance";
        continue;
      }
      const auto level = [&](std::int64_t i) { return pcm[static_cast<std::size_t>(2 * i)]; };
      const std::string name = std::to_string(c.cycles) + (locked ? " locked" : "");
      EXPECT_EQ(level(c.on_at - 1), 0) << name;
      EXPECT_GT(level(c.on_at), 3000) << name;
      EXPECT_GT(level(c.off_at - 1), 0) << name;
      EXPECT_LT(level(c.off_at), -1000) << name;
    }
  }
}

TEST(GbSoundHostFailures, RoutinesThatDoNotReturnFailAndTheFrameTimeGoesOn) {
  std::vector<std::uint8_t> spins(0x8000, 0x00);
  spins[0x0100] = 0x18;  // JR -2
  spins[0x0101] = 0xFE;
  std::vector<std::uint8_t> halts(0x8000, 0x00);
  halts[0x0100] = 0x76;  // HALT
  emu::GbSoundDriver driver = emu::velk1_sound_driver();
  driver.init_pc = driver.play_pc = 0x0100;

  GbSoundHost spinning(spins, driver);
  const std::uint16_t sp = spinning.cpu.SP;
  EXPECT_FALSE(spinning.frame());
  EXPECT_GE(spinning.cpu.cycles, 70224u);
  EXPECT_LT(spinning.cpu.cycles, 70224u + 12) << "stopped at the budget";
  EXPECT_EQ(spinning.sound_clock(), spinning.cpu.cycles);
  EXPECT_EQ(spinning.cpu.SP, sp);

  GbSoundHost halting(halts, driver);
  EXPECT_FALSE(halting.init());
  EXPECT_FALSE(halting.frame_locked(1, 1000.5));
  EXPECT_TRUE(halting.cpu.halted);
  EXPECT_EQ(halting.sound_clock(), halting.cpu.cycles);
  EXPECT_FALSE(halting.frame_locked(1, 1000.5));
  EXPECT_EQ(halting.sound_clock() - 4, 2001u) << "two frames of 1,000.5 after init's HALT";
}

TEST(GbSoundHostLocked, FramesKeepTheAverageLengthAndTheDriverSpeed) {
  auto host = started_host(kTone440);
  std::uint64_t clock = host->sound_clock();
  const std::uint64_t first = clock;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(host->frame_locked(1, 55574.528));
    host->apu.take();
    const std::uint64_t length = host->sound_clock() - clock;
    ASSERT_TRUE(length == 55574 || length == 55575) << "frame " << i << ": " << length;
    clock = host->sound_clock();
  }
  EXPECT_EQ(clock - first, 55574528u);
  EXPECT_NEAR(host->cycle_fraction(), 0.0, 1e-6);

  struct Case {
    std::uint8_t song;
    std::int32_t ticks;
    std::uint8_t speed;  // the driver's own speed between frames
  };
  for (const Case& c : {Case{kTone440, 2, 60}, Case{kOwnSpeed, 2, 30}, Case{kOwnSpeed, 0, 30}}) {
    auto h = started_host(c.song);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(h->frame_locked(c.ticks, 55574.528));
    EXPECT_EQ(h->read(0xFFEA), c.speed) << int{c.song} << " at " << c.ticks;
    EXPECT_EQ(h->saved_speed(), c.speed) << int{c.song} << " at " << c.ticks;
    EXPECT_EQ(h->read(0xCEC2), 0) << "whole ticks leave no phase";
  }
}

TEST(GbSoundHostLocked, TicksAdvanceTheSongWhateverTheFrameLength) {
  // Pulse 1 of the melody changes note after 6 ticks, then every 4.
  for (std::int32_t ticks : {1, 2, 3}) {
    auto host = started_host(kMelody);
    std::vector<std::int32_t> note_frames;
    for (int frame = 0; frame < 12; ++frame) {
      const std::int32_t before = host->trigger_counts()[0];
      ASSERT_TRUE(host->frame_locked(ticks, 20000.0));
      if (host->trigger_counts()[0] != before) note_frames.push_back(frame);
    }
    std::vector<std::int32_t> expected;
    for (std::int32_t tick : {1, 7, 11, 15, 19, 23, 27, 31, 35})
      if ((tick - 1) / ticks < 12) expected.push_back((tick - 1) / ticks);
    EXPECT_EQ(note_frames, expected) << ticks << " ticks a frame";
  }
}

// Frequency from the rising zero crossings of the left channel; the level from the largest step
// between two samples, a whole edge of the square, which the output filter passes undiminished.
struct Measured {
  double hertz;
  double edge;
};
Measured measure(const std::vector<std::int16_t>& pcm, double rate) {
  std::vector<std::size_t> rises;
  int edge = 0;
  for (std::size_t i = 2; i < pcm.size(); i += 2) {
    if (pcm[i - 2] < 0 && pcm[i] >= 0) rises.push_back(i / 2);
    edge = std::max(edge, std::abs(pcm[i] - pcm[i - 2]));
  }
  if (rises.size() < 2) return {0.0, static_cast<double>(edge)};
  const double periods = static_cast<double>(rises.size() - 1);
  return {periods * rate / static_cast<double>(rises.back() - rises.front()),
          static_cast<double>(edge)};
}

TEST(GbSoundHostSound, SongsSoundAtTheirPitchAndLevelAndStop) {
  struct Case {
    std::uint8_t song;
    std::int32_t frequency;
    std::int32_t level;
  };
  for (const Case& c : {Case{kTone440, 1750, 15}, Case{kTone1049, 1923, 7}}) {
    auto host = started_host(c.song);
    for (int i = 0; i < 10; ++i) host->frame();  // past the high-pass filter's settling
    host->apu.take();
    for (int i = 0; i < 40; ++i) host->frame();
    const Measured m = measure(host->apu.take(), 48000.0);
    const double expected = 131072.0 / (2048 - c.frequency);
    EXPECT_NEAR(m.hertz, expected, expected * 0.01) << int{c.song};
    // The DAC swings level / 7.5 at master volume 8, 32,767 / 64 a unit.
    const double swing = c.level / 7.5 * 8.0 * 32767.0 / 64.0;
    EXPECT_NEAR(m.edge, swing, swing * 0.03) << int{c.song};

    host->stop_music();
    for (int i = 0; i < 30; ++i) host->frame();
    host->apu.take();
    host->frame();
    const Measured after = measure(host->apu.take(), 48000.0);
    EXPECT_LT(after.edge, 8.0) << int{c.song};
  }
}

}  // namespace
}  // namespace tamrok::test
