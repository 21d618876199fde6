// Cartridges that program the sound unit through the machine: port writes and computed reads by
// the CPU, the unit running on the CPU's cycles, and the streams taken frame by frame.
//
// These run only once the machine holds the real sound unit; against a stand-in they are
// skipped. Each body is a template on the machine type so that it is compiled only then.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "apu_test_rig.h"
#include "emu/apu/apu.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::Apu;
using emu::Wsc;

template <typename Machine>
constexpr bool kHasSoundUnit = std::is_same_v<decltype(Machine::apu), Apu>;

constexpr const char* kNoSoundUnit = "the machine still holds a stand-in for the sound unit";

template <typename Machine>
std::uint16_t ram16(const Machine& wsc, int address) {
  return static_cast<std::uint16_t>(wsc.ram[address] | wsc.ram[address + 1] << 8);
}

struct Played {
  std::vector<std::int16_t> main;
  std::vector<std::int16_t> effects;
};

// Runs `frames` frames and collects both streams, taken after every frame as the shell does.
template <typename Machine>
Played play(Machine& wsc, int frames) {
  Played played;
  for (int frame = 0; frame < frames; ++frame) {
    wsc.run_frame();
    const std::vector<std::int16_t> main = wsc.apu.take();
    const std::vector<std::int16_t> effects = wsc.apu.take_effects();
    played.main.insert(played.main.end(), main.begin(), main.end());
    played.effects.insert(played.effects.end(), effects.begin(), effects.end());
  }
  return played;
}

// Sample numbers where one side of a stream jumps up by more than `threshold`.
std::vector<std::size_t> rising_edges(const std::vector<std::int16_t>& v, int side, int threshold) {
  std::vector<std::size_t> edges;
  for (std::size_t n = 1; 2 * n + 1 < v.size(); ++n) {
    if (v[2 * n + side] - v[2 * (n - 1) + side] > threshold) edges.push_back(n);
  }
  return edges;
}

template <typename Machine = Wsc>
void channels_cartridge() {
  if constexpr (!kHasSoundUnit<Machine>) {
    GTEST_SKIP() << kNoSoundUnit;
  } else {
    const std::vector<std::uint8_t> rom = load_cartridge("apu_channels");
    ASSERT_FALSE(rom.empty());
    Machine wsc(rom, 0);
    // The cycle at which the cartridge switches the channels on (port 0x90), for the sweep.
    std::uint64_t started = 0;
    wsc.bus_trace = [&wsc, &started](char kind, std::uint32_t address) {
      if (kind == 'O' && address == 0x90) started = wsc.cpu.cycles;
    };
    constexpr int kFrames = 12;
    const Played played = play(wsc, kFrames);
    ASSERT_NE(started, 0u) << "the cartridge never wrote port 0x90";

    EXPECT_EQ(wsc.ram[0x0100], 0x07) << "port 0x81 read back after writing 0xFF";
    EXPECT_EQ(ram16(wsc, 0x0102), kFrames) << "VBlank interrupts";
    EXPECT_EQ(played.main.size(), 2 * (wsc.cpu.cycles / 128))
        << "one stereo sample per 128 of the machine's cycles";
    EXPECT_TRUE(played.effects.empty()) << "no effects stream without a mask";

    // Left: channel 1 alone, a square wave whose rises are 6,400 cycles (50 samples) apart.
    const std::vector<std::size_t> rises = rising_edges(played.main, 0, 32 * 225 / 2);
    ASSERT_GE(rises.size(), 2u);
    EXPECT_NEAR(static_cast<double>(rises.size()), wsc.cpu.cycles / 6400.0, 1.5);
    for (std::size_t i = 1; i < rises.size(); ++i) {
      EXPECT_EQ(rises[i] - rises[i - 1], 50u) << "rise " << i << " of channel 1's square wave";
    }

    // Channel 3's frequency went up by one every 8,192 cycles since it started.
    const int swept = wsc.ports[0x84] | wsc.ports[0x85] << 8;
    const std::uint64_t sweeping = wsc.cpu.cycles - started;
    EXPECT_NEAR(swept, 0x400 + static_cast<double>(sweeping / 8192), 1.0)
        << "channel 3 frequency after " << sweeping << " cycles of sweep";

    // The noise register as the CPU read it at each VBlank: frames are 40,704 cycles apart, so
    // each reading is 2,544 steps (of 16 cycles) on from the one before.
    ApuRig noise;
    noise.out(0x8E, 0x10);  // tap 14
    for (int frame = 1; frame + 1 < kFrames; ++frame) {
      const std::uint16_t before = ram16(wsc, 0x0200 + 2 * frame);
      const std::uint16_t after = ram16(wsc, 0x0200 + 2 * (frame + 1));
      EXPECT_LT(before, 0x8000);
      noise.apu.noise = before;
      for (int step = 0; step < 2544; ++step) noise.apu.step_channel(3);
      EXPECT_EQ(noise.apu.noise, after)
          << "noise register at VBlank " << frame + 2 << " (read " << hex(after)
          << ") is not 2,544 steps on from " << hex(before);
    }
  }
}

template <typename Machine = Wsc>
void channels_cartridge_with_effects_mask() {
  if constexpr (!kHasSoundUnit<Machine>) {
    GTEST_SKIP() << kNoSoundUnit;
  } else {
    const std::vector<std::uint8_t> rom = load_cartridge("apu_channels");
    ASSERT_FALSE(rom.empty());
    Machine whole(rom, 0);
    Machine split(rom, 0);
    split.apu.set_effects_mask([] { return std::uint8_t{0x01}; });  // channel 1 is an effect
    const Played unsplit = play(whole, 6);
    const Played played = play(split, 6);
    ASSERT_EQ(played.main.size(), unsplit.main.size());
    ASSERT_EQ(played.effects.size(), played.main.size());
    for (std::size_t n = 0; 2 * n < played.main.size(); ++n) {
      // Channel 1 plays only on the left: the main left is silent, the effects carry it all.
      ASSERT_EQ(played.main[2 * n], 0) << "main left, sample " << n;
      ASSERT_EQ(played.effects[2 * n], unsplit.main[2 * n]) << "effects left, sample " << n;
      ASSERT_EQ(played.main[2 * n + 1], unsplit.main[2 * n + 1]) << "main right, sample " << n;
      ASSERT_EQ(played.effects[2 * n + 1], 0) << "effects right, sample " << n;
    }
  }
}

template <typename Machine = Wsc>
void voice_cartridge() {
  if constexpr (!kHasSoundUnit<Machine>) {
    GTEST_SKIP() << kNoSoundUnit;
  } else {
    const std::vector<std::uint8_t> rom = load_cartridge("apu_voice");
    ASSERT_FALSE(rom.empty());
    Machine wsc(rom, 0);
    std::vector<std::int16_t> main;
    int loud_vblanks = 0;
    int quiet_vblanks = 0;
    constexpr int kFrames = 10;
    for (int frame = 1; frame <= kFrames; ++frame) {
      wsc.run_frame();
      const std::vector<std::int16_t> taken = wsc.apu.take();
      main.insert(main.end(), taken.begin(), taken.end());
      if (frame == 1) continue;  // the first VBlank may come before the first flip
      // The sums the CPU read at VBlank: the voice byte is 0x00 or 0xFF then.
      const int right = ram16(wsc, 0x0104);
      const int left = ram16(wsc, 0x0106);
      const int both = ram16(wsc, 0x0108);
      if (left == 255) {
        ++loud_vblanks;
        EXPECT_EQ(right, 127) << "frame " << frame << ": right is at half volume";
        EXPECT_EQ(both, 0x017E) << "frame " << frame << ": ports 0x9A/0x9B for 255 + 127";
      } else {
        ++quiet_vblanks;
        EXPECT_EQ(left, 0) << "frame " << frame;
        EXPECT_EQ(right, 0) << "frame " << frame;
        EXPECT_EQ(both, 0) << "frame " << frame;
      }
    }
    // A frame is 159 lines, so the byte at VBlank alternates from frame to frame.
    EXPECT_GT(loud_vblanks, 0);
    EXPECT_GT(quiet_vblanks, 0);

    const int lines = ram16(wsc, 0x0100);
    EXPECT_NEAR(lines, static_cast<double>(wsc.cpu.cycles) / 256, 2.0) << "HBlank interrupts";
    // The byte rises every other line: every 512 cycles, 4 samples.
    const std::vector<std::size_t> rises = rising_edges(main, 0, 32 * 255 / 2);
    EXPECT_NEAR(static_cast<double>(rises.size()), lines / 2.0, 1.5);
    std::size_t regular = 0;
    for (std::size_t i = 1; i < rises.size(); ++i) regular += rises[i] - rises[i - 1] == 4;
    EXPECT_GE(regular * 100, (rises.size() - 1) * 95) << "rises not 4 samples apart";
    // Right at half volume: the right stream is the left one scaled by 127/255.
    for (std::size_t n = 0; 2 * n < main.size(); ++n) {
      ASSERT_NEAR(main[2 * n + 1], main[2 * n] * 127.0 / 255.0, 2.0) << "sample " << n;
    }
  }
}

TEST(ApuMachine, ChannelsCartridge) {
  channels_cartridge();
}
TEST(ApuMachine, ChannelsCartridgeWithEffectsMask) {
  channels_cartridge_with_effects_mask();
}
TEST(ApuMachine, VoiceCartridge) {
  voice_cartridge();
}

}  // namespace
}  // namespace tamrok::test
