// `run_frame` runs plain instructions in one loop to the end of the line and hands every other
// step to `tick`. A machine with a step callback takes `tick` for every step, so it is the
// reference: over whole cartridge runs with keys, natives and mid-frame host changes, both must
// show the same picture, sound, registers and cycle totals after every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"
#include "support/natives_everywhere.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

// How the two machines are set up besides the cartridge.
enum class Setup {
  kPlain,           // keys only
  kNatives,         // natives bound all over the ROM: most decline, one at the reset entry runs
  kColourAndSound,  // colour mode forced on, the sound unit stopped and restarted mid-run
};

struct RunCase {
  const char* cartridge;
  Setup setup;
};

void prepare(Wsc& wsc, Setup setup) {
  if (setup == Setup::kColourAndSound) {
    wsc.out8(0x60, static_cast<std::uint8_t>(wsc.ports[0x60] | 0x80));
  }
  if (setup == Setup::kNatives) bind_natives_everywhere(wsc);
}

std::string describe(const Wsc& wsc) {
  const auto& cpu = wsc.cpu;
  char text[160];
  std::snprintf(text, sizeof text,
                "CS:IP %04X:%04X AX %04X FLAGS %04X line %d+%d cycles %llu raster %016llx", cpu.cs,
                cpu.ip, cpu.ax, cpu.flags, wsc.line, wsc.line_cycles,
                static_cast<unsigned long long>(cpu.cycles),
                static_cast<unsigned long long>(wsc.raster_hash()));
  return text;
}

class RunSteps : public testing::TestWithParam<RunCase> {};

TEST_P(RunSteps, RunFrameMatchesTickByTick) {
  const RunCase& run = GetParam();
  const std::vector<std::uint8_t> rom = load_cartridge(run.cartridge);
  ASSERT_FALSE(rom.empty()) << run.cartridge << " was not assembled";
  Wsc looped(rom, 0x8000);
  Wsc stepped(rom, 0x8000);
  std::uint64_t reference_steps = 0;
  stepped.step_callback = [&](Wsc&) { ++reference_steps; };
  prepare(looped, run.setup);
  prepare(stepped, run.setup);

  for (int frame = 1; frame <= 40; ++frame) {
    // A button goes down every fourth frame for two frames.
    const auto keys =
        static_cast<std::uint16_t>(frame % 4 < 2 ? Wsc::kKeyStart << (frame / 4 % 11) : 0);
    for (Wsc* wsc : {&looped, &stepped}) {
      wsc->keys = keys;
      if (run.setup == Setup::kColourAndSound) wsc->audio_enabled = frame % 10 < 6;
      wsc->run_frame();
    }
    const std::string where = std::string(run.cartridge) + " frame " + std::to_string(frame);
    ASSERT_EQ(describe(looped), describe(stepped)) << where;
    ASSERT_EQ(looped.ram, stepped.ram) << where;
    ASSERT_EQ(looped.ports, stepped.ports) << where;
    ASSERT_EQ(looped.apu.take(), stepped.apu.take()) << where << ": sound samples";
  }
  EXPECT_GT(reference_steps, 500u) << "the reference ran too little to compare";
}

const RunCase kRunCases[] = {
    {"wsc_irq_soak", Setup::kPlain},
    {"wsc_irq_soak", Setup::kNatives},
    {"wsc_bench_busy", Setup::kPlain},
    {"wsc_bench_busy", Setup::kColourAndSound},
    {"v30mz_bench_mix", Setup::kNatives},
    {"apu_channels", Setup::kPlain},
    {"apu_voice", Setup::kColourAndSound},
    {"display_raster", Setup::kNatives},
    {"demo", Setup::kPlain},
    {"wsc_self_modify", Setup::kPlain},
    {"wsc_self_modify", Setup::kColourAndSound},
    {"wsc_repeat_strings", Setup::kPlain},
    {"wsc_repeat_strings", Setup::kColourAndSound},
    {"wsc_interrupt_window", Setup::kPlain},
};

std::string case_name(const testing::TestParamInfo<RunCase>& info) {
  static const char* const kSetups[] = {"Plain", "Natives", "ColourAndSound"};
  return std::string(info.param.cartridge) + "_" + kSetups[static_cast<int>(info.param.setup)];
}

INSTANTIATE_TEST_SUITE_P(Cartridges, RunSteps, testing::ValuesIn(kRunCases), case_name);

// What the host may change between two frames, each of which the loop must take up exactly as
// `tick` does at the next instruction: general DMA started by the host (its cycles are charged
// with the first instruction), the frequency sweep switched on and off through its port, the
// trap flag set in the registers (every instruction then traps), CS:IP moved (the queue
// holds nothing of the new code), and the queue's own state.
struct HostChange {
  const char* what;
  void (*apply)(Wsc& wsc, int frame);
};

const HostChange kHostChanges[] = {
    {"general DMA started by the host",
     [](Wsc& wsc, int frame) {
       wsc.out8(0x40, 0x00);  // from ROM segment 0xF (the cartridge's last bank) ...
       wsc.out8(0x41, 0x00);
       wsc.out8(0x42, 0x0F);
       wsc.out8(0x44, 0x00);  // ... to 0x2000
       wsc.out8(0x45, 0x20);
       wsc.out8(0x46, static_cast<std::uint8_t>(2 * frame));
       wsc.out8(0x47, 0x00);
       wsc.out8(0x48, 0x80);
     }},
    {"the frequency sweep switched on and off",
     [](Wsc& wsc, int frame) {
       wsc.out8(0x8C, 0x03);  // sweep step and time
       wsc.out8(0x8D, 0x01);
       wsc.out8(0x90, frame % 3 == 0 ? 0x00 : 0x44);
       wsc.out8(0x91, 0x0F);
     }},
    {"the trap flag set by the host",
     [](Wsc& wsc, int frame) {
       if (frame % 4 == 1) wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | 0x0100);
     }},
    {"CS:IP moved to the reset vector by the host",
     [](Wsc& wsc, int frame) {
       if (frame % 5 == 3) {
         wsc.cpu.cs = 0xFFFF;
         wsc.cpu.ip = 0x0000;
       }
     }},
    // No step leaves the queue more than 8 bytes ahead, but a restored snapshot may: the queue
    // then runs ahead until the next jump.
    {"the queue set far ahead of CS:IP by the host",
     [](Wsc& wsc, int frame) {
       if (frame % 3 == 2) wsc.cpu.queue_fill = wsc.cpu.expected_fetch + 2 * (frame + 4);
     }},
};

TEST(RunSteps, HostChangesBetweenFramesTakeEffectAsInTick) {
  const std::vector<std::uint8_t> rom = load_cartridge("wsc_bench_busy");
  ASSERT_FALSE(rom.empty()) << "wsc_bench_busy was not assembled";
  for (const HostChange& change : kHostChanges) {
    Wsc looped(rom, 0x8000);
    Wsc stepped(rom, 0x8000);
    stepped.step_callback = [](Wsc&) {};
    for (int frame = 1; frame <= 12; ++frame) {
      for (Wsc* wsc : {&looped, &stepped}) {
        change.apply(*wsc, frame);
        wsc->run_frame();
      }
      const std::string where = std::string(change.what) + ", frame " + std::to_string(frame);
      ASSERT_EQ(describe(looped), describe(stepped)) << where;
      ASSERT_EQ(looped.ram, stepped.ram) << where;
      ASSERT_EQ(looped.ports, stepped.ports) << where;
      ASSERT_EQ(looped.apu.take(), stepped.apu.take()) << where << ": sound samples";
    }
  }
}

// The self-modifying cartridge checks itself: a store into the next instruction, into a taken
// jump's target and a string store over the code after it must all run as stored, with
// interrupts landing anywhere. Its fault count stays 0 whichever way the machine runs.
TEST(RunSteps, CodeRewrittenInRamRunsAsStored) {
  const std::vector<std::uint8_t> rom = load_cartridge("wsc_self_modify");
  ASSERT_FALSE(rom.empty()) << "wsc_self_modify was not assembled";
  constexpr std::uint16_t kVblanks = 0x0100, kHtimers = 0x0102, kRounds = 0x0104,
                          kFaults = 0x0110;
  for (const bool stepping : {false, true}) {
    Wsc wsc(rom, 0);
    if (stepping) wsc.step_callback = [](Wsc&) {};
    for (int frame = 0; frame < 4; ++frame) wsc.run_frame();
    const auto word = [&wsc](std::uint16_t at) {
      return static_cast<unsigned>(wsc.ram[at] | wsc.ram[at + 1] << 8);
    };
    const char* const how = stepping ? "step by step" : "in the loop";
    EXPECT_EQ(word(kFaults), 0u) << how << ": an old instruction ran after its bytes changed";
    EXPECT_GT(word(kRounds), 300u) << how << ": the program hardly ran";
    EXPECT_GE(word(kVblanks), 3u) << how;
    EXPECT_GT(word(kHtimers), 60u) << how << ": interrupts did not land inside the rounds";
  }
}

// The loop stores RAM bytes in place where a store has no other effect; wherever it has one the
// store must still take the bus. A program fills 0x3F00-0x50FF with a changing word over and over
// (REP STOSW, interrupts off), so every frame stores across the end of mono RAM, into the second
// picture's shadow and over host cell pixels; the reference steps through `tick`.
struct StoreCase {
  const char* what;
  bool colour;
  bool second_picture;
  bool cell_pixels;
};

CartridgeImage filling_program() {
  constexpr std::uint16_t kCodeSegment = 0xF000;
  CartridgeImage image;
  image.put(0, {
                   0xFA,              // cli
                   0x31, 0xC0,        // xor ax, ax
                   0x8E, 0xC0,        // mov es, ax
                   0xBF, 0x00, 0x3F,  // again: mov di, 0x3F00
                   0xB9, 0x00, 0x09,  // mov cx, 0x0900 (words)
                   0x40,              // inc ax
                   0xF3, 0xAB,        // rep stosw
                   0xEB, 0xF5,        // jmp again
               });
  image.footer(kCodeSegment, 0);
  return image;
}

TEST(RunSteps, StoresInTheLoopKeepEveryEffectOfTheBus) {
  const StoreCase cases[] = {
      {"mono: RAM from 0x4000 is absent", false, false, false},
      {"colour with the second picture's shadow RAM", true, true, false},
      {"colour with host cell pixels", true, false, true},
  };
  constexpr std::uint16_t kUntouchedCell = 0x6000;  // outside the filled range
  const CartridgeImage image = filling_program();
  for (const StoreCase& c : cases) {
    Wsc looped(image.bytes(), 0);
    Wsc stepped(image.bytes(), 0);
    stepped.step_callback = [](Wsc&) {};
    for (Wsc* wsc : {&looped, &stepped}) {
      wsc->out8(0x60, c.colour ? 0x80 : 0x00);
      if (c.second_picture) wsc->set_second(true);
      if (c.cell_pixels) {
        for (std::uint32_t entry = 0x3F00; entry < 0x5100; entry += 2) {
          wsc->cell_pixels[static_cast<std::uint16_t>(entry)] = {};
        }
        wsc->cell_pixels[kUntouchedCell] = {};
      }
    }
    for (int frame = 1; frame <= 3; ++frame) {
      looped.run_frame();
      stepped.run_frame();
      const std::string where = std::string(c.what) + ", frame " + std::to_string(frame);
      ASSERT_EQ(describe(looped), describe(stepped)) << where;
      ASSERT_EQ(looped.ram, stepped.ram) << where;
    }
    if (!c.colour) {
      EXPECT_EQ(looped.ram[0x4000], 0) << c.what << ": a store reached absent RAM";
      EXPECT_EQ(looped.ram[0x50FF], 0) << c.what << ": a store reached absent RAM";
    }
    EXPECT_NE(looped.ram[0x3F00] | looped.ram[0x3F01], 0)
        << c.what << ": the program stored nothing";
    if (c.second_picture) {
      ASSERT_NE(looped.second_ram, nullptr);
      const std::uint8_t* shadow = &looped.second_ram[Wsc::kSecondShadow];
      EXPECT_TRUE(std::equal(looped.ram.begin(), looped.ram.end(), shadow))
          << c.what << ": the shadow RAM missed stores the game made";
    }
    if (c.cell_pixels) {
      EXPECT_EQ(looped.cell_pixels.size(), 1u) << c.what << ": stored-over cells kept their pixels";
      EXPECT_EQ(looped.cell_pixels.count(kUntouchedCell), 1u)
          << c.what << ": a cell the program never stored over lost its pixels";
      EXPECT_EQ(stepped.cell_pixels.size(), 1u) << c.what << ": the reference";
    }
  }
}

// A word read takes both bytes from one direct page only where neither its offset nor the page
// ends between them. A program reads the three words that straddle such an end and stores them:
// 0000:FFFF (the offset wraps to 0000:0000), linear 0x0FFFF (the high byte is battery RAM,
// outside the RAM page), linear 0x2FFFF (the high byte is in segment 3, another bank) and
// 2001:FFFF (the low byte in segment 3, the high byte back at 2001:0000 in segment 2). The loop
// and a machine whose traced bus takes every byte through the map must store the same words.
TEST(RunSteps, WordReadsAcrossAnOffsetOrPageEndTakeEachByteWhereItLies) {
  constexpr std::size_t kCodeBank = 0x30000;  // segment 0xF000 with the bank port at reset
  CartridgeImage image(0x40000);
  image.put(0x0FFFF, {0x12});  // bank 0's last byte
  image.put(0x10000, {0x34});  // bank 1's first byte
  image.put(0x1000F, {0x9A});  // 2001:FFFF
  image.put(0x00010, {0xBC});  // 2001:0000
  image.put(kCodeBank, {
                           0xFA,                          // cli
                           0xB0, 0x00, 0xE6, 0xC2,        // segment 2 shows bank 0
                           0xB0, 0x01, 0xE6, 0xC3,        // segment 3 shows bank 1
                           0x31, 0xC0, 0x8E, 0xD8,        // ds = 0
                           0xC6, 0x06, 0xFF, 0xFF, 0x56,  // mov byte [0xFFFF], 0x56
                           0xC6, 0x06, 0x00, 0x00, 0x78,  // mov byte [0x0000], 0x78
                           0xA1, 0xFF, 0xFF,              // mov ax, [0xFFFF]
                           0xA3, 0x00, 0x01,              // mov [0x0100], ax
                           0xB8, 0xF0, 0x0F, 0x8E, 0xD8,  // ds = 0x0FF0
                           0xA1, 0xFF, 0x00,              // mov ax, [0x00FF]: linear 0x0FFFF
                           0x89, 0xC3,                    // mov bx, ax
                           0xB8, 0xF0, 0x2F, 0x8E, 0xD8,  // ds = 0x2FF0
                           0xA1, 0xFF, 0x00,              // mov ax, [0x00FF]: linear 0x2FFFF
                           0x89, 0xC1,                    // mov cx, ax
                           0xB8, 0x01, 0x20, 0x8E, 0xD8,  // ds = 0x2001
                           0xA1, 0xFF, 0xFF,              // mov ax, [0xFFFF]: linear 0x3000F
                           0x89, 0xC2,                    // mov dx, ax
                           0x31, 0xC0, 0x8E, 0xD8,        // ds = 0
                           0x89, 0x1E, 0x02, 0x01,        // mov [0x0102], bx
                           0x89, 0x0E, 0x04, 0x01,        // mov [0x0104], cx
                           0x89, 0x16, 0x06, 0x01,        // mov [0x0106], dx
                           0xEB, 0xFE,                    // jmp $
                       });
  image.footer(0xF000, 0);
  Wsc looped(image.bytes(), 0x8000);
  Wsc traced(image.bytes(), 0x8000);
  traced.bus_trace = [](char, std::uint32_t) {};
  for (Wsc* wsc : {&looped, &traced}) {
    wsc->out8(0x60, static_cast<std::uint8_t>(wsc->ports[0x60] | 0x80));
    wsc->run_frame();
  }
  const auto word = [](const Wsc& wsc, std::uint16_t at) {
    return static_cast<unsigned>(wsc.ram[at] | wsc.ram[at + 1] << 8);
  };
  const unsigned battery_high = looped.peek8(0x10000);
  const struct {
    const char* what;
    std::uint16_t at;
    unsigned expected;
  } reads[] = {
      {"0000:FFFF", 0x0100, 0x7856},
      {"linear 0x0FFFF", 0x0102, 0x56 | battery_high << 8},
      {"linear 0x2FFFF", 0x0104, 0x3412},
      {"2001:FFFF", 0x0106, 0xBC9A},
  };
  for (const auto& read : reads) {
    EXPECT_EQ(word(looped, read.at), read.expected) << read.what << " in the loop";
    EXPECT_EQ(word(traced, read.at), read.expected) << read.what << " through the map";
  }
  EXPECT_EQ(describe(looped), describe(traced));
}

}  // namespace
}  // namespace tamrok::test
