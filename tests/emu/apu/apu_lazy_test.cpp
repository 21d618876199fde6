// The lazy sound unit against the unit run at every step: two machines run the same program,
// one with `sound_every_step`, and between steps the same random changes reach both (gains, the
// effects mask with a provider that reads game RAM, `audio_enabled`, samples taken mid-frame).
// Samples, the unit's state, ports, RAM and cycles must be identical after every frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emu/apu/apu.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

constexpr std::uint16_t kCodeSegment = 0xF000;
constexpr std::uint16_t kWaveRam = 0x0800;    // wave tables the random programs point port 0x8F at
constexpr std::uint16_t kReadBack = 0x0200;   // where the random programs store what they read
constexpr std::uint16_t kMaskInput = 0x0202;  // the RAM byte the effects-mask provider reads

// A program that keeps reprogramming the sound unit: port writes (the sweep, noise and voice
// modes included), stores into the wave tables by the CPU and by general DMA, reads of the
// computed ports, and waits of random length between them; then it starts over.
CartridgeImage random_sound_program(std::uint32_t seed) {
  std::mt19937 dice(seed);
  const auto below = [&](unsigned n) { return static_cast<std::uint8_t>(dice() % n); };
  std::vector<std::uint8_t> code = {0x31, 0xC0, 0x8E, 0xD8};  // xor ax, ax; mov ds, ax
  const std::size_t loop_start = code.size();
  for (int op = 0; op < 300; ++op) {
    const unsigned kind = below(20);
    if (kind < 7) {
      std::uint8_t port = static_cast<std::uint8_t>(0x80 + below(0x20));
      std::uint8_t value = below(255);
      if (port == 0x8F) value = static_cast<std::uint8_t>((kWaveRam >> 6) + below(4));
      if (port == 0x90 && below(2) == 0) value |= 0x0F;    // all channels on more often
      code.insert(code.end(), {0xB0, value, 0xE6, port});  // mov al, value; out port, al
    } else if (kind < 12) {
      const auto address = static_cast<std::uint16_t>(kWaveRam + below(0x100));
      code.insert(code.end(), {0xC6, 0x06, static_cast<std::uint8_t>(address),
                               static_cast<std::uint8_t>(address >> 8), below(255)});
    } else if (kind < 14) {
      const auto port = static_cast<std::uint8_t>(0x80 + below(0x20));
      const auto address = static_cast<std::uint16_t>(kReadBack + below(4));
      code.insert(code.end(), {0xE4, port, 0xA2, static_cast<std::uint8_t>(address),
                               static_cast<std::uint8_t>(address >> 8)});  // in al; mov [], al
    } else if (kind < 15) {
      // General DMA of 32 ROM bytes into the wave tables.
      const auto destination = static_cast<std::uint16_t>(kWaveRam + 2 * below(0x70));
      const std::uint8_t writes[][2] = {
          {0x40, static_cast<std::uint8_t>(2 * below(0x80))},
          {0x41, below(255)},
          {0x42, 0x02},
          {0x44, static_cast<std::uint8_t>(destination)},
          {0x45, static_cast<std::uint8_t>(destination >> 8)},
          {0x46, 32},
          {0x47, 0},
          {0x48, 0x80},
      };
      for (const auto& [port, value] : writes) code.insert(code.end(), {0xB0, value, 0xE6, port});
    } else {
      const auto count = static_cast<std::uint16_t>(1 + dice() % 400);
      code.insert(code.end(), {0xB9, static_cast<std::uint8_t>(count),
                               static_cast<std::uint8_t>(count >> 8), 0xE2, 0xFE});
    }
  }
  code.insert(code.end(), {0xEA, static_cast<std::uint8_t>(loop_start), 0x00,
                           static_cast<std::uint8_t>(kCodeSegment),
                           static_cast<std::uint8_t>(kCodeSegment >> 8)});
  CartridgeImage image;
  image.put(0, code);
  image.footer(kCodeSegment, 0);
  return image;
}

// The same change, applied to both machines between two steps.
void change_both(Wsc& oracle, Wsc& lazy, std::mt19937& dice) {
  switch (dice() % 5) {
    case 0: {
      const int channel = static_cast<int>(dice() % 4);
      const float gain = static_cast<float>(dice() % 9) / 4.0f;
      oracle.apu.set_gain(channel, gain);
      lazy.apu.set_gain(channel, gain);
      break;
    }
    case 1: {
      // A provider that reads game RAM declares it, so the game's writes there catch up.
      for (Wsc* w : {&oracle, &lazy}) {
        const std::uint8_t* ram = w->ram.data();
        w->apu.set_effects_mask([ram] { return static_cast<std::uint8_t>(ram[kMaskInput] & 15); },
                                {{kMaskInput, 1}});
      }
      break;
    }
    case 2:
      oracle.apu.set_effects_mask(nullptr);
      lazy.apu.set_effects_mask(nullptr);
      break;
    case 3:
      oracle.audio_enabled = !oracle.audio_enabled;
      lazy.audio_enabled = oracle.audio_enabled;
      break;
    default: {
      const std::vector<std::int16_t> a = oracle.apu.take();
      const std::vector<std::int16_t> b = lazy.apu.take();
      EXPECT_EQ(a, b) << "samples taken in the middle of a frame";
      break;
    }
  }
}

// The first difference between the two machines after a frame, or "".
std::string difference(Wsc& oracle, Wsc& lazy) {
  if (lazy.apu.take() != oracle.apu.take()) return "main samples";
  if (lazy.apu.take_effects() != oracle.apu.take_effects()) return "effects samples";
  if (!(lazy.apu.state() == oracle.apu.state())) return "sound unit state";
  if (lazy.ports != oracle.ports) return "ports";
  if (lazy.ram != oracle.ram) return "RAM";
  if (lazy.cpu.cycles != oracle.cpu.cycles) return "cycle total";
  return "";
}

// With `whole_frames`, both machines run by `run_frame` (the lazy one through its loop of plain
// instructions, the reference through `tick`) and the changes come between frames.
void compare_runs(const std::vector<std::uint8_t>& rom, std::uint32_t seed, const char* what,
                  bool whole_frames = false) {
  auto oracle = std::make_unique<Wsc>(rom, 0);
  auto lazy = std::make_unique<Wsc>(rom, 0);
  oracle->sound_every_step = true;
  // Both machines keep their samples until compared; the RAM byte the provider reads changes
  // with the program (a read-back of the computed ports).
  std::mt19937 dice(seed);
  std::int64_t most_owed = 0;
  for (int frame = 1; frame <= 24; ++frame) {
    if (whole_frames) {
      oracle->run_frame();
      lazy->run_frame();
      change_both(*oracle, *lazy, dice);
    } else {
      oracle->begin_frame();
      lazy->begin_frame();
    }
    bool done = whole_frames;
    while (!done) {
      done = oracle->tick(true, true);
      lazy->tick(true, true);
      most_owed = std::max(most_owed, lazy->apu.owed());
      if (dice() % 600 == 0) change_both(*oracle, *lazy, dice);
    }
    lazy->catch_up_sound();
    EXPECT_EQ(oracle->apu.owed(), 0) << "the reference never owes";
    const std::string differs = difference(*oracle, *lazy);
    ASSERT_EQ(differs, "") << what << ", frame " << frame << ": the lazy unit's " << differs
                           << " differ from the unit run at every step";
  }
  if (!whole_frames) {
    EXPECT_GT(most_owed, 0) << what << ": the lazy unit never ran behind, so nothing was tested";
  }
}

TEST(ApuLazy, SoundCartridgesMatchTheUnitRunAtEveryStep) {
  for (const char* name : {"apu_channels", "apu_voice"}) {
    const std::vector<std::uint8_t> rom = load_cartridge(name);
    ASSERT_FALSE(rom.empty()) << name;
    compare_runs(rom, 7, name);
  }
}

TEST(ApuLazy, RandomSoundProgramsMatchTheUnitRunAtEveryStep) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    compare_runs(random_sound_program(seed).bytes(), seed * 31,
                 ("random program " + std::to_string(seed)).c_str());
  }
}

TEST(ApuLazy, RandomSoundProgramsRunByFrameMatchTheUnitRunAtEveryStep) {
  for (const std::uint32_t seed : {5u, 6u, 7u}) {
    compare_runs(random_sound_program(seed).bytes(), seed * 31,
                 ("random program " + std::to_string(seed) + " by frame").c_str(), true);
  }
}

// The program switches channel 3's frequency sweep on and off every few dozen instructions, so
// the sweep starts in the middle of lines over and over; a channel-3 period of a few dozen
// cycles lets a sweep step that lands inside a sample change what the sample mixes.
CartridgeImage sweep_switching_program() {
  std::vector<std::uint8_t> code = {
      0x31, 0xC0,        // xor ax, ax
      0x8E, 0xC0,        // mov es, ax
      0xBF, 0x20, 0x00,  // mov di, 0x0020 (channel 3's wave table)
      0xB8, 0x3C, 0x9F,  // mov ax, 0x9F3C
      0xB9, 0x08, 0x00,  // mov cx, 8
      0xF3, 0xAB,        // rep stosw
  };
  const std::uint8_t set_up[][2] = {
      {0x84, 0xF0}, {0x85, 0x07},  // channel 3 frequency 0x7F0
      {0x8A, 0xFF},                // its volume
      {0x8C, 0xFF}, {0x8D, 0x00},  // sweep by -1 at every tick
      {0x91, 0x0F},                // the outputs on
  };
  for (const auto& [port, value] : set_up) code.insert(code.end(), {0xB0, value, 0xE6, port});
  const std::size_t again = code.size();
  code.insert(code.end(), {
                              0xB0, 0x44, 0xE6, 0x90,  // mov al, 0x44; out 0x90, al (sweep on)
                              0xB9, 0x07, 0x00,        // mov cx, 7
                              0xE2, 0xFE,              // loop $
                              0xB0, 0x04, 0xE6, 0x90,  // mov al, 0x04; out 0x90, al (sweep off)
                              0xB9, 0x05, 0x00,        // mov cx, 5
                              0xE2, 0xFE,              // loop $
                          });
  const auto back = static_cast<std::int8_t>(static_cast<int>(again) -
                                             static_cast<int>(code.size() + 2));
  code.insert(code.end(), {0xEB, static_cast<std::uint8_t>(back)});  // jmp again
  CartridgeImage image;
  image.put(0, code);
  image.footer(kCodeSegment, 0);
  return image;
}

TEST(ApuLazy, TheSweepSwitchedOnInsideALineRunsAtEveryStepFromThere) {
  compare_runs(sweep_switching_program().bytes(), 11, "the sweep switched on and off", true);
}

TEST(ApuLazy, PortsAndStateReadThroughTheMachineIncludeWhatIsOwed) {
  const std::vector<std::uint8_t> rom = load_cartridge("apu_voice");
  ASSERT_FALSE(rom.empty());
  Wsc oracle(rom, 0);
  Wsc lazy(rom, 0);
  oracle.sound_every_step = true;
  oracle.run_frame();
  lazy.run_frame();
  ASSERT_EQ(lazy.apu.owed(), 0) << "run_frame returns with nothing owed";
  for (int i = 0; i < 700; ++i) {
    oracle.tick(true, true);
    lazy.tick(true, true);
  }
  ASSERT_GT(lazy.apu.owed(), 0);
  for (const std::uint16_t port : {0x92, 0x93, 0x96, 0x97, 0x9A, 0x9B}) {
    EXPECT_EQ(lazy.in8(port), oracle.in8(port)) << "computed port " << port;
  }
  EXPECT_EQ(lazy.snapshot().apu, oracle.snapshot().apu) << "a snapshot takes the owed cycles";
  EXPECT_EQ(lazy.raster_hash(), oracle.raster_hash());
  EXPECT_EQ(lazy.apu.owed(), 0);
}

// A unit that makes no samples (a machine no one listens to) still runs everything the game can
// read back: programs that read the computed ports into RAM run to the same RAM, ports, cycles
// and channel state as with samples made.
TEST(ApuLazy, AUnitThatMakesNoSamplesRunsTheGameAlike) {
  for (const std::uint32_t seed : {8u, 9u}) {
    const CartridgeImage program = random_sound_program(seed);
    Wsc heard(program.bytes(), 0);
    Wsc unheard(program.bytes(), 0);
    unheard.apu.makes_samples = false;
    for (int frame = 1; frame <= 12; ++frame) {
      heard.run_frame();
      unheard.run_frame();
      const emu::Apu::State a = heard.apu.state();
      const emu::Apu::State b = unheard.apu.state();
      ASSERT_EQ(unheard.ram, heard.ram) << "seed " << seed << ", frame " << frame;
      ASSERT_EQ(unheard.ports, heard.ports) << "seed " << seed << ", frame " << frame;
      ASSERT_EQ(unheard.cpu.cycles, heard.cpu.cycles);
      ASSERT_TRUE(a.period_counter == b.period_counter && a.sample_index == b.sample_index &&
                  a.noise == b.noise && a.sweep_cycles == b.sweep_cycles &&
                  a.sweep_steps == b.sweep_steps && a.sample_cycles == b.sample_cycles &&
                  a.out_left == b.out_left && a.out_right == b.out_right)
          << "seed " << seed << ", frame " << frame;
    }
    EXPECT_FALSE(heard.apu.take().empty());
    EXPECT_TRUE(unheard.apu.take().empty());
  }
}

}  // namespace
}  // namespace tamrok::test
