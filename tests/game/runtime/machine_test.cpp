// The machine view: reads through the text segments and the bus, word wrap-around, the read
// watch, and the exact stack effects of the two call-outs.

#include "game/runtime/machine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/runtime/fiber.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : wsc_(test::CartridgeImage().bytes(), 0) {
    wsc_.ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM
  }

  // A session whose text table holds a 5-byte blob, translated record 0 at blob offset 0 and
  // the game's own record 0 at blob offset 2.
  TextTable& with_text() {
    TextTable& table = Session::of(wsc_).text_table;
    table.blob = {0x11, 0x22, 0x33, 0x44, 0x55};
    table.description_offsets[0] = 0;
    table.original_description_offsets[0] = 2;
    return table;
  }

  emu::Wsc wsc_;
};

TEST_F(MachineTest, TextSegmentsServeTheTableAndFallBackToRam) {
  with_text();
  wsc_.ram[0x53E0] = 0xA0;  // 0x0000:0x53E0; 0x9000:0x53E0 itself is ROM (linear 0x953E0)
  struct Case {
    const char* what;
    std::uint8_t text_mode;
    std::uint16_t segment, offset;
    std::uint8_t expected;
  };
  const std::uint8_t rom_53fb = wsc_.read8(0x953FB);
  const Case cases[] = {
      {"translated record 0, byte 0", 0, 0x9000, 0x53E0, 0x11},
      {"translated record 0, byte 1", 0, 0x9000, 0x53E1, 0x22},
      {"the game's own record 0 in text mode 1", 1, 0x9000, 0x53E0, 0x33},
      {"record byte beyond the blob: emulated memory", 0, 0x9000, 0x53E5, wsc_.read8(0x953E5)},
      {"record 1 is not in the table: emulated memory", 0, 0x9000, 0x53FB, rom_53fb},
      {"below the records: emulated memory", 0, 0x9000, 0x53DF, wsc_.read8(0x953DF)},
      {"blob byte 4", 0, 0x0FFF, 4, 0x55},
      {"past the blob", 0, 0x0FFF, 5, 0xFF},
      {"an ordinary segment", 0, 0x0000, 0x53E0, 0xA0},
  };
  for (const Case& c : cases) {
    Machine m = Machine::of(wsc_);
    m.text_mode = c.text_mode;
    EXPECT_EQ(m.rd8(c.segment, c.offset), c.expected)
        << c.what << " (" << std::hex << c.segment << ":" << c.offset << ")";
  }
}

TEST_F(MachineTest, WithoutASessionTheTextSegmentsAreMemory) {
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(m.text, nullptr);
  wsc_.ram[0xFFF5] = 0x3C;
  EXPECT_EQ(m.rd8(0x0FFF, 0x0005), 0x3C) << "0x0FFF:0x0005 is RAM 0xFFF5";
  EXPECT_EQ(m.rd8(0x9000, 0x53E0), wsc_.read8(0x953E0));
}

TEST_F(MachineTest, WordReadsWrapWithinTheSegment) {
  with_text();
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(m.rd16(0x0FFF, 4), 0xFF55) << "last blob byte low, 0xFF high";
  wsc_.ram[0x0FFF] = 0x34;  // 0x0000:0x0FFF
  wsc_.ram[0x1000] = 0x12;
  EXPECT_EQ(m.rd16(0x0000, 0x0FFF), 0x1234);
  wsc_.ram[0xFFFF] = 0xCD;  // 0x0000:0xFFFF, high byte from 0x0000:0x0000
  wsc_.ram[0x0000] = 0xAB;
  EXPECT_EQ(m.rd16(0x0000, 0xFFFF), 0xABCD);
  m.wr16(0x0000, 0xFFFF, 0x5678);
  EXPECT_EQ(wsc_.ram[0xFFFF], 0x78);
  EXPECT_EQ(wsc_.ram[0x0000], 0x56) << "wr16's high byte wraps to offset 0";
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> g_watched;
void watch(std::uint16_t segment, std::uint16_t offset) {
  g_watched.emplace_back(segment, offset);
}

TEST_F(MachineTest, TheReadWatchSeesBusReadsOnly) {
  with_text();
  g_watched.clear();
  Session::of(wsc_).machine_hooks.read_watch = &watch;
  Machine m = Machine::of(wsc_);
  m.rd8(0x0FFF, 1);       // served by the blob
  m.rd8(0x9000, 0x53E0);  // served by the table
  m.rd16(0x1000, 0x0010);
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {{0x1000, 0x0010},
                                                                         {0x1000, 0x0011}};
  EXPECT_EQ(g_watched, expected);
}

// The hooks are the machine's own: another machine (the archive builder's, on its worker
// thread) reads none of them, with or without a session of its own.
TEST_F(MachineTest, HooksBelongToOneMachine) {
  with_text();
  g_watched.clear();
  Session::of(wsc_).machine_hooks.read_watch = &watch;
  emu::Wsc other(std::vector<std::uint8_t>(0x10000, 0x90), 0);
  EXPECT_EQ(Machine::of(other).hooks, nullptr) << "a machine without a session has no hooks";
  Machine::of(other).rd8(0x1000, 0x0010);
  Session::of(other);
  Machine::of(other).rd8(0x1000, 0x0020);
  EXPECT_TRUE(g_watched.empty()) << "the other machine fired this machine's read watch";
  Machine::of(wsc_).rd8(0x1000, 0x0030);
  EXPECT_EQ(g_watched.size(), 1u);
}

TEST_F(MachineTest, ByteRegistersAreTheHalvesOfTheWords) {
  Machine m = Machine::of(wsc_);
  m.regs->ax = 0x1234;
  m.set_ah(0xAB);
  m.set_bl(0xCD);
  EXPECT_EQ(m.regs->ax, 0xAB34);
  EXPECT_EQ(m.al(), 0x34);
  EXPECT_EQ(m.regs->bx & 0xFF, 0xCD);
}

// Runs `call` on a fiber and checks the machine while the fiber waits inside the call-out.
template <typename Call, typename Check>
void while_called_out(emu::Wsc& wsc, Call call, Check check) {
  Fiber fiber([&] {
    Machine m = Machine::of(wsc);
    call(m);
  });
  ASSERT_FALSE(fiber.resume()) << "the call-out did not yield";
  check();
  EXPECT_TRUE(fiber.resume());
}

TEST_F(MachineTest, CallNearPushesTheTrapOffsetAndWaits) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.ss = 0x0000;
  wsc_.cpu.sp = 0x2000;
  wsc_.cpu.ip = 0x0300;
  while_called_out(
      wsc_, [](Machine& m) { m.call_near(0x1234); },
      [&] {
        EXPECT_EQ(wsc_.ram[0x1FFE], 0xFF);
        EXPECT_EQ(wsc_.ram[0x1FFF], 0xFF);
        EXPECT_EQ(wsc_.cpu.sp, 0x1FFE);
        EXPECT_EQ(wsc_.cpu.ip, 0x1234);
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x2000);
      });
  EXPECT_EQ(wsc_.cpu.ip, 0xFFFF) << "IP after the call-out returned";
}

TEST_F(MachineTest, CallFarPushesCsAndTheTrapOffsetAndWaits) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.ss = 0x0000;
  wsc_.cpu.sp = 0x2000;
  while_called_out(
      wsc_, [](Machine& m) { m.call_far(0x5000, 0x0100); },
      [&] {
        EXPECT_EQ(wsc_.ram[0x1FFE] | wsc_.ram[0x1FFF] << 8, 0x4000) << "CS at SS:0x1FFE";
        EXPECT_EQ(wsc_.ram[0x1FFC] | wsc_.ram[0x1FFD] << 8, 0xFFFF) << "0xFFFF at SS:0x1FFC";
        EXPECT_EQ(wsc_.cpu.sp, 0x1FFC);
        EXPECT_EQ(wsc_.cpu.cs, 0x5000);
        EXPECT_EQ(wsc_.cpu.ip, 0x0100);
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x2000);
      });
  EXPECT_EQ(wsc_.cpu.ip, 0xFFFF);
}

TEST_F(MachineTest, CallOutByRomAddress) {
  EXPECT_EQ(Machine::code_segment_of(0x340009), 0x4000);
  EXPECT_EQ(Machine::code_segment_of(0x3C1234), 0xC000);
  EXPECT_EQ(Machine::code_segment_of(0x3FFFF0), 0xF000);
  wsc_.cpu.cs = 0x5000;
  wsc_.cpu.sp = 0x2000;
  while_called_out(
      wsc_, [](Machine& m) { m.call_far_at(0x34005C); },
      [&] {
        EXPECT_EQ(wsc_.cpu.cs, 0x4000);
        EXPECT_EQ(wsc_.cpu.ip, 0x005C);
        EXPECT_EQ(Machine::pending_callout().cs, 0x5000);
      });
}

TEST_F(MachineTest, WaitAtTrapParksWithTheCurrentStack) {
  wsc_.cpu.cs = 0x4000;
  wsc_.cpu.sp = 0x1F00;
  wsc_.cpu.ip = 0x0009;
  while_called_out(
      wsc_, [](Machine& m) { m.wait_at_trap(); },
      [&] {
        EXPECT_EQ(wsc_.cpu.ip, 0xFFFF);
        EXPECT_EQ(wsc_.cpu.sp, 0x1F00) << "a wait pushes nothing";
        EXPECT_EQ(Machine::pending_callout().cs, 0x4000);
        EXPECT_EQ(Machine::pending_callout().sp, 0x1F00);
      });
}

// Translated code's memory goes through the machine's direct pages wherever a byte is plain RAM
// or ROM, and through the full map everywhere else. Two identical machines, one view with the
// direct path and one without, run the same reads and stores over a table of addresses in each
// way the map can change under them; every value read, every read-watch call, every traced bus
// access and the memory afterwards must be the same.
std::vector<std::pair<std::uint16_t, std::uint16_t>> g_direct_watched;

TEST(MachineDirectMemory, TheDirectPathGivesWhatTheFullMapGives) {
  struct Address {
    const char* what;
    std::uint16_t segment, offset;
  };
  const Address addresses[] = {
      {"work RAM", 0x0000, 0x1234},
      {"the last byte of mono RAM (a word runs into absent RAM there)", 0x0000, 0x3FFF},
      {"RAM only colour mode has", 0x0400, 0x0000},
      {"the sound unit's wave tables (port 0x8F = 0x20)", 0x0080, 0x0010},
      {"the palettes", 0x0000, 0xFE02},
      {"the top of RAM (a word wraps to 0x0000)", 0x0000, 0xFFFF},
      {"a segment past 1 MiB wraps to RAM", 0xFFFF, 0x0020},
      {"battery RAM (wraps by modulo)", 0x1000, 0x7FFF},
      {"ROM through port 0xC2", 0x2000, 0x0100},
      {"ROM through port 0xC3", 0x3000, 0x0101},
      {"ROM through port 0xC0", 0x4000, 0x8000},
      {"the top of the address space", 0xF000, 0xFFFF},
      {"the text blob segment", Machine::kTextBlobSegment, 0x0003},
      {"the text record segment", Machine::kTextRecordSegment, 0x53E0},
  };
  struct Setting {
    const char* what;
    bool colour, traced, cell_pixels, second_picture;
  };
  const Setting settings[] = {
      {"mono", false, false, false, false},
      {"colour", true, false, false, false},
      {"colour, bus traced", true, true, false, false},
      {"colour, host cell pixels", true, false, true, false},
      {"colour, the second picture", true, false, false, true},
  };
  test::CartridgeImage image(0x40000);
  for (std::size_t i = 0; i + 16 < image.size(); ++i) {
    image.bytes()[i] = static_cast<std::uint8_t>(i * 7 + (i >> 16));
  }

  struct Run {
    std::vector<unsigned> reads;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> watched;
    std::vector<std::pair<char, std::uint32_t>> bus;
    std::vector<std::uint8_t> ram, sram, shadow;
    std::size_t cells = 0;
  };
  for (const Setting& setting : settings) {
    const auto run = [&](bool direct) {
      emu::Wsc wsc(image.bytes(), 0x6000);  // battery RAM of a size that is no power of two
      Run result;
      wsc.out8(0x60, setting.colour ? 0x80 : 0x00);
      wsc.out8(0x8F, 0x20);
      wsc.out8(0xC0, 0x01);
      wsc.out8(0xC1, 0x03);
      wsc.out8(0xC2, 0x02);
      wsc.out8(0xC3, 0x01);
      if (setting.cell_pixels) wsc.cell_pixels[0x1234] = {};
      if (setting.second_picture) wsc.set_second(true);
      TextTable& table = Session::of(wsc).text_table;
      table.blob = {0x11, 0x22, 0x33, 0x44, 0x55};
      table.description_offsets[0] = 0;
      g_direct_watched.clear();
      Session::of(wsc).machine_hooks.read_watch = [](std::uint16_t segment, std::uint16_t offset) {
        g_direct_watched.emplace_back(segment, offset);
      };
      if (setting.traced) {
        wsc.bus_trace = [&result](char kind, std::uint32_t address) {
          result.bus.emplace_back(kind, address);
        };
      }
      Machine m = Machine::of(wsc);
      m.direct_memory = direct;
      std::uint8_t value = 0x5A;
      for (const Address& a : addresses) {
        const auto next = static_cast<std::uint16_t>(a.offset + 1);
        result.reads.push_back(m.rd8(a.segment, a.offset));
        result.reads.push_back(m.rd16(a.segment, a.offset));
        m.wr8(a.segment, a.offset, value);
        result.reads.push_back(m.rd8(a.segment, a.offset));
        m.wr16(a.segment, next, static_cast<std::uint16_t>(value * 0x0101 + 0x0102));
        result.reads.push_back(m.rd16(a.segment, a.offset));
        result.reads.push_back(m.rd16(a.segment, next));
        // A fill of 0x60 bytes around the address: across the end of mono RAM, into the
        // watched wave tables, past the segment's end, over ROM and the text segments.
        m.fill16(a.segment, static_cast<std::uint16_t>(a.offset - 0x20), 0x30,
                 static_cast<std::uint16_t>(value * 0x0101 + 0x0201));
        result.reads.push_back(m.rd16(a.segment, a.offset));
        value = static_cast<std::uint8_t>(value + 0x25);
      }
      result.watched = g_direct_watched;
      result.ram.assign(wsc.ram.begin(), wsc.ram.end());
      result.sram = wsc.sram;
      result.cells = wsc.cell_pixels.size();
      if (wsc.second_ram != nullptr) {
        const std::uint8_t* shadow = &wsc.second_ram[emu::Wsc::kSecondShadow];
        result.shadow.assign(shadow, shadow + wsc.ram.size());
      }
      return result;
    };
    const Run direct = run(true);
    const Run full = run(false);
    for (std::size_t i = 0; i < std::size(addresses); ++i) {
      for (std::size_t k = i * 6; k < i * 6 + 6; ++k) {
        EXPECT_EQ(direct.reads[k], full.reads[k])
            << setting.what << ", " << addresses[i].what << ": access " << k - i * 6;
      }
    }
    EXPECT_EQ(direct.watched, full.watched) << setting.what << ": read-watch calls";
    EXPECT_EQ(direct.bus, full.bus) << setting.what << ": traced bus accesses";
    EXPECT_EQ(direct.ram, full.ram) << setting.what << ": RAM afterwards";
    EXPECT_EQ(direct.sram, full.sram) << setting.what << ": battery RAM afterwards";
    EXPECT_EQ(direct.cells, full.cells) << setting.what << ": host cell pixels stored over";
    EXPECT_EQ(direct.shadow, full.shadow) << setting.what << ": the second picture's shadow RAM";
    EXPECT_FALSE(full.watched.empty()) << setting.what;
    if (setting.traced) EXPECT_FALSE(full.bus.empty()) << setting.what << ": nothing was traced";
  }
}

}  // namespace
}  // namespace tamrok::game
