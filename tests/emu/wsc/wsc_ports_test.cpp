// Ports with behaviour, the keypad matrix, general DMA and the power-on state.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wsc_test_machine.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

// Drives the machine's I/O ports and compares what is stored, what reads back and what side
// effects follow. Storing into `ports` directly sets up a state without side effects, while out8
// applies write masks, loads timers, acknowledges interrupts and starts DMA, and in8 computes some
// answers instead of returning the stored byte. The DMA tests go through a fixture that writes
// source, destination and length before control, because a control byte with bit 7 set runs the
// transfer within that write. The cycles it costs are then found in `pending_cycles`.
std::string port_name(int port) {
  char text[16];
  std::snprintf(text, sizeof text, "port 0x%02X", port);
  return text;
}

TEST(WscPorts, PowerOnState) {
  auto wsc = make_wsc();
  const std::pair<int, int> nonzero[] = {{0x16, 0x9E}, {0x17, 0x9B}, {0x1A, 0x0C}, {0x91, 0x80},
                                         {0x9E, 0x03}, {0xA0, 0x87}, {0xBE, 0x83}, {0xC0, 0xFF},
                                         {0xC1, 0xFF}, {0xC2, 0xFF}, {0xC3, 0xFF}};
  // Walks all 256 ports, so a port missing from the list above must be zero after reset.
  for (int port = 0; port < 256; ++port) {
    int expected = 0;
    for (const auto& [p, v] : nonzero) {
      if (p == port) expected = v;
    }
    EXPECT_EQ(+wsc->ports[port], expected) << port_name(port) << " after reset";
  }
  EXPECT_EQ(wsc->line, 127);
  EXPECT_EQ(wsc->line_cycles, 232);
  EXPECT_EQ(wsc->keypad_read_frame, ~std::uint64_t{0});
  // 0xFDFF and 0xFE00 straddle the boundary: the white fill covers the top 512 bytes of RAM and
  // must not start a byte early.
  EXPECT_EQ(+wsc->ram[0xFDFF], 0x00);
  EXPECT_EQ(+wsc->ram[0xFE00], 0xFF) << "colour palettes start white";
  EXPECT_EQ(+wsc->ram[0xFFFF], 0xFF);

  const auto& r = wsc->cpu;
  // The three arrays are matched by index, so a register added or moved in one must be added or
  // moved in the others. CS 0xFFFF with IP 0 puts the first fetch at 0xFFFF0.
  const std::uint16_t got[] = {r.ax, r.cx, r.dx, r.bx, r.sp, r.bp, r.si,
                               r.di, r.es, r.cs, r.ss, r.ds, r.ip, r.flags};
  const std::uint16_t boot[] = {0xFF87, 0x0004, 0x0001, 0x0043, 0x2000, 0x0000, 0x0435,
                                0x040B, 0x0000, 0xFFFF, 0x0000, 0xFE00, 0x0000, 0x0084};
  const char* names[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI",
                         "DI", "ES", "CS", "SS", "DS", "IP", "FLAGS"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(got[i], boot[i]) << names[i] << " after reset";
}

TEST(WscPorts, ResetKeepsWhatSurvives) {
  auto wsc = make_wsc(CartridgeImage(), 0x2000);
  wsc->sram[5] = 0x42;
  wsc->keys = Wsc::kKeyA;
  wsc->held = true;
  wsc->audio_enabled = false;
  wsc->pending_cycles = 9;
  wsc->frame_in_progress = true;
  wsc->cpu.cycles = 12345;
  wsc->set_native(0x100, [](Wsc&) { return 0; });
  wsc->ram[0x100] = 7;
  wsc->ports[0x60] = 0x80;
  wsc->frame_counter = 99;
  // Reset clears RAM, ports and the frame counter, but keeps battery RAM, the host's settings,
  // bound natives, the running cycle total and the state of a frame in progress.
  wsc->reset();
  EXPECT_EQ(+wsc->sram[5], 0x42);
  EXPECT_EQ(wsc->keys, Wsc::kKeyA);
  EXPECT_TRUE(wsc->held);
  EXPECT_FALSE(wsc->audio_enabled);
  EXPECT_EQ(wsc->pending_cycles, 9);
  EXPECT_TRUE(wsc->frame_in_progress);
  EXPECT_EQ(wsc->cpu.cycles, 12345u);
  EXPECT_EQ(wsc->natives.count(0x100), 1u);
  EXPECT_EQ(+wsc->ram[0x100], 0);
  EXPECT_EQ(+wsc->ports[0x60], 0);
  EXPECT_EQ(wsc->frame_counter, 0u);
}

// Writes of `value` to `port` (after `before` was stored directly) and what reads back.
struct WriteCase {
  int port;
  std::uint8_t before;
  std::uint8_t value;
  // Differs from `read` where in8 computes its answer: port 0x02 keeps 0x00 but reads 127, the
  // line a new machine starts on.
  std::uint8_t stored;  // ports[port] afterwards
  std::uint8_t read;    // in8(port) afterwards
};

TEST(WscPorts, WritesThatNarrowOrAreIgnored) {
  // For port 0xA0, writing 0xF5 lets bits 0 and 2 through and drops bits 4 to 6; with bits 1 and 7
  // forced, 0x05 | 0x82 = 0x87.
  const WriteCase cases[] = {
      {0x91, 0x80, 0xFF, 0x8F, 0x8F},  // bit 7 wired high, bits 4-6 dropped
      {0x91, 0x80, 0x00, 0x80, 0x80}, {0xA0, 0x00, 0x00, 0x82, 0x82},  // bits 1 and 7 always set
      {0xA0, 0x00, 0xF5, 0x87, 0x87}, {0xA0, 0x83, 0x00, 0x83, 0x83},  // bit 0 once set stays set
      {0xB5, 0x00, 0xFF, 0x70, 0x70},  // only the row selects are stored (no keys held)
      {0xB4, 0x12, 0xFF, 0x12, 0x12},  // pending causes: not writable
      {0x02, 0x00, 0x55, 0x00, 127},   // line counter: read-only, reads the line
      {0x03, 0x00, 0x55, 0x55, 0x55},  // plain storage
      {0x60, 0x00, 0xE0, 0xE0, 0xE0}, {0xC1, 0xFF, 0x12, 0x12, 0x12},
      {0x8F, 0x00, 0x40, 0x40, 0x40},  // sound ports store the byte
  };
  for (const WriteCase& c : cases) {
    // A new machine for each row keeps sticky bits and mode changes of one row out of the next.
    auto wsc = make_wsc();
    wsc->ports[c.port] = c.before;
    wsc->out8(static_cast<std::uint16_t>(c.port), c.value);
    EXPECT_EQ(+wsc->ports[c.port], c.stored)
        << port_name(c.port) << " after writing " << int{c.value};
    EXPECT_EQ(+wsc->in8(static_cast<std::uint16_t>(c.port)), c.read) << port_name(c.port);
  }
}

TEST(WscPorts, PortsAbove0xFFDoNotExist) {
  auto wsc = make_wsc();
  const auto before = wsc->ports;
  // Cut to eight bits, 0x105 would hit port 0x05 and 0xFFFF port 0xFF; comparing the whole array
  // catches either.
  wsc->out8(0x105, 0x12);
  wsc->out8(0xFFFF, 0x34);
  EXPECT_EQ(+wsc->in8(0x105), 0x90);
  EXPECT_EQ(+wsc->in8(0x100), 0x90);
  EXPECT_EQ(wsc->ports, before) << "a write above port 0xFF changed a port";
}

TEST(WscPorts, InterruptVectorAndAcknowledge) {
  auto wsc = make_wsc();
  wsc->ports[0xB0] = 0x20;
  // 0x50 has bits 4 and 6 set; the higher one wins, giving 0x20 + 6.
  wsc->ports[0xB4] = 0x50;
  EXPECT_EQ(+wsc->in8(0xB0), 0x26) << "highest pending cause 6 on base 0x20";
  wsc->ports[0xB4] = 0x00;
  EXPECT_EQ(+wsc->in8(0xB0), 0x20);
  wsc->ports[0xB0] = 0x27;  // the low three bits of the base are replaced
  wsc->ports[0xB4] = 0x02;
  EXPECT_EQ(+wsc->in8(0xB0), 0x21);
  wsc->ports[0xB4] = 0x01;
  // Cause 0 reads the same as no cause at all, so the vector by itself cannot tell the two apart.
  EXPECT_EQ(+wsc->in8(0xB0), 0x20);

  wsc->ports[0xB4] = 0xF2;
  wsc->ports[0xB6] = 0x00;
  wsc->out8(0xB6, 0x40);
  EXPECT_EQ(+wsc->ports[0xB4], 0xB2) << "acknowledging cause 6 cleared more than bit 6";
  EXPECT_EQ(+wsc->ports[0xB6], 0x00) << "port 0xB6 is not stored";
  // Several causes can be acknowledged in one write: 0xB2 without bits 7 and 1 leaves 0x30.
  wsc->out8(0xB6, 0x82);
  EXPECT_EQ(+wsc->ports[0xB4], 0x30);
}

TEST(WscPorts, TimerPortsLoadAndReadTheCounters) {
  auto wsc = make_wsc();
  wsc->out8(0xA4, 0x34);
  wsc->out8(0xA5, 0x12);
  wsc->out8(0xA6, 0x78);
  wsc->out8(0xA7, 0x56);
  EXPECT_EQ(wsc->hblank_timer, 0x1234);
  EXPECT_EQ(wsc->vblank_timer, 0x5678);
  // The counters get values unlike the reload words, so the reads below show that 0xA8 to 0xAB
  // return the live counters and 0xA4 the stored reload byte.
  wsc->hblank_timer = 0xBEEF;
  wsc->vblank_timer = 0xCAFE;
  EXPECT_EQ(+wsc->in8(0xA8), 0xEF);
  EXPECT_EQ(+wsc->in8(0xA9), 0xBE);
  EXPECT_EQ(+wsc->in8(0xAA), 0xFE);
  EXPECT_EQ(+wsc->in8(0xAB), 0xCA);
  EXPECT_EQ(+wsc->in8(0xA4), 0x34) << "the reload value reads back as stored";
  wsc->out8(0xA8, 0x00);  // stored, but the counter is not written
  EXPECT_EQ(wsc->hblank_timer, 0xBEEF);
  EXPECT_EQ(+wsc->ports[0xA8], 0x00);
}

// A read returns the row selects in the high nibble and the held keys of the selected rows in the
// low one. Select 0x40 is the button row, 0x20 the X row and 0x10 the Y row: X2 (2) and Y3 (4)
// under 0x30 read 0x30 | 2 | 4 = 0x36. With no row selected, held keys read as 0.
TEST(WscPorts, KeypadMatrix) {
  struct Case {
    std::uint16_t keys;
    std::uint8_t select;
    std::uint8_t expected;
  };
  const std::uint16_t all = 0x0FFE;
  const Case cases[] = {
      {0, 0x70, 0x70},
      {Wsc::kKeyStart, 0x40, 0x42},
      {Wsc::kKeyA | Wsc::kKeyB, 0x40, 0x4C},
      {Wsc::kKeyA, 0x20, 0x20},  // button row not selected
      {Wsc::kKeyX1 | Wsc::kKeyX4, 0x20, 0x29},
      {Wsc::kKeyY2 | Wsc::kKeyY3, 0x10, 0x16},
      {Wsc::kKeyX2 | Wsc::kKeyY3, 0x30, 0x36},  // rows OR together
      {all, 0x00, 0x00},
      {all, 0x70, 0x7F},
      {Wsc::kKeyX3, 0x40, 0x40},
  };
  for (const Case& c : cases) {
    auto wsc = make_wsc();
    wsc->keys = c.keys;
    wsc->out8(0xB5, c.select);
    EXPECT_EQ(+wsc->in8(0xB5), c.expected)
        << "keys 0x" << std::hex << c.keys << " with rows 0x" << int{c.select};
  }
}

// --- General DMA ---

struct DmaFixture {
  CartridgeImage image{0x100000};
  std::unique_ptr<Wsc> wsc;

  DmaFixture() {
    for (std::uint32_t i = 0; i < 0x400; ++i) {
      // Successive bytes differ by 7, so the pattern repeats only after 256 bytes and a copy
      // shifted by a few bytes shows up.
      image.put(0x20000 + i, {static_cast<std::uint8_t>(i * 7 + 1)});
    }
    wsc = make_wsc(image, 0x2000);
  }
  // Control must go last: with bit 7 set, the copy uses whatever the other ports hold at that
  // moment.
  void program(std::uint32_t source, std::uint16_t destination, std::uint16_t length,
               std::uint8_t control) {
    wsc->out8(0x40, static_cast<std::uint8_t>(source));
    wsc->out8(0x41, static_cast<std::uint8_t>(source >> 8));
    wsc->out8(0x42, static_cast<std::uint8_t>(source >> 16));
    wsc->out8(0x44, static_cast<std::uint8_t>(destination));
    wsc->out8(0x45, static_cast<std::uint8_t>(destination >> 8));
    wsc->out8(0x46, static_cast<std::uint8_t>(length));
    wsc->out8(0x47, static_cast<std::uint8_t>(length >> 8));
    wsc->out8(0x48, control);
  }
  // Reads the ports as the transfer left them. A completed copy advances source and destination
  // and counts the length down to 0.
  std::uint32_t source_port() const {
    return wsc->ports[0x40] | wsc->ports[0x41] << 8 | std::uint32_t{wsc->ports[0x42]} << 16;
  }
  std::uint16_t port16(int low) const {
    return static_cast<std::uint16_t>(wsc->ports[low] | wsc->ports[low + 1] << 8);
  }
};

TEST(WscDma, CopiesFromRomAndChargesCartridgeWords) {
  DmaFixture f;
  f.wsc->ports[0xC2] = 0x02;
  f.program(0x20010, 0x2000, 0x20, 0x80);  // ROM 0x20010 through segment 2
  for (int i = 0; i < 0x20; ++i) {
    ASSERT_EQ(+f.wsc->ram[0x2000 + i], static_cast<std::uint8_t>((0x10 + i) * 7 + 1))
        << "RAM 0x" << std::hex << 0x2000 + i;
  }
  EXPECT_EQ(+f.wsc->ram[0x2020], 0);
  // 0x20 bytes are 16 words: 5 cycles to start plus 4 for each cartridge word, 69 in all. The RAM
  // source in the next test costs 2 a word.
  EXPECT_EQ(f.wsc->pending_cycles, 5 + 16 * 4);
  EXPECT_EQ(f.source_port(), 0x20030u);
  EXPECT_EQ(f.port16(0x44), 0x2020);
  EXPECT_EQ(f.port16(0x46), 0);
  EXPECT_EQ(+f.wsc->ports[0x48], 0x00) << "start bit still set after the transfer";
}

TEST(WscDma, RamSourceDecrementAndOddBits) {
  DmaFixture f;
  for (int i = 0; i < 16; ++i) f.wsc->ram[0x0100 + i] = static_cast<std::uint8_t>(0xC0 + i);
  // Odd bits of the source, destination and length are dropped; bit 6 counts downwards.
  f.program(0x0010B, 0x3009, 0x0007, 0xC0);
  // Three words: 0x10A -> 0x3008, 0x108 -> 0x3006, 0x106 -> 0x3004.
  EXPECT_EQ(+f.wsc->ram[0x3008], 0xCA);
  // Counting down moves from word to word; within a word the low byte still goes to the lower
  // address.
  EXPECT_EQ(+f.wsc->ram[0x3009], 0xCB);
  EXPECT_EQ(+f.wsc->ram[0x3006], 0xC8);
  EXPECT_EQ(+f.wsc->ram[0x3005], 0xC7);
  EXPECT_EQ(+f.wsc->ram[0x3004], 0xC6);
  // This byte and 0x300A border the copied range 0x3004 to 0x3009 and must stay untouched.
  EXPECT_EQ(+f.wsc->ram[0x3003], 0x00);
  EXPECT_EQ(+f.wsc->ram[0x300A], 0x00);
  EXPECT_EQ(f.wsc->pending_cycles, 5 + 3 * 2);
  // Three words down from the even start: 0x10A - 6 = 0x104, and for the destination 0x3008 - 6 =
  // 0x3002.
  EXPECT_EQ(f.source_port(), 0x00104u);
  EXPECT_EQ(f.port16(0x44), 0x3002);
  EXPECT_EQ(f.port16(0x46), 0);
  EXPECT_EQ(+f.wsc->ports[0x48], 0x40) << "direction bit kept, start bit cleared";
}

TEST(WscDma, WritesMonoModeRamAboveTheWindow) {
  DmaFixture f;
  f.wsc->ports[0x60] = 0x00;
  f.wsc->ports[0xC2] = 0x02;
  f.program(0x20000, 0x5000, 2, 0x80);
  // DMA reaches RAM that write8 leaves alone in mono mode. The array is checked because read8
  // would give 0x90 at this address.
  EXPECT_EQ(+f.wsc->ram[0x5000], 0x01);
  EXPECT_EQ(+f.wsc->ram[0x5001], 0x08);
}

TEST(WscDma, EmptyOrBatteryRamTransfersCopyNothing) {
  struct Case {
    const char* what;
    std::uint32_t source;
    std::uint16_t length;
  };
  const Case cases[] = {
      {"length 0", 0x20001, 0x0000},
      {"length 1 (bit 0 dropped)", 0x20001, 0x0001},
      {"battery RAM source", 0x11235, 0x0011},
  };
  for (const Case& c : cases) {
    DmaFixture f;
    // Would turn up at 0x2000 if battery RAM were copied; the ROM rows would leave the pattern's
    // first byte, 0x01.
    f.wsc->sram[0x1234] = 0x99;
    f.wsc->ports[0xC1] = 0;
    f.wsc->ports[0xC2] = 0x02;
    // The high nibble of port 0x42 is not part of the address.
    f.program(c.source | 0xF00000, 0x2001, c.length, 0x80);
    EXPECT_EQ(+f.wsc->ram[0x2000], 0) << c.what << ": copied";
    // Not even the 5 starting cycles are charged when nothing is copied.
    EXPECT_EQ(f.wsc->pending_cycles, 0) << c.what << ": charged cycles";
    // The ports are still tidied: 0xF20001 loses its top nibble and bit 0 and becomes 0x20000.
    EXPECT_EQ(f.source_port(), (c.source & 0xFFFFE)) << c.what << ": source ports";
    EXPECT_EQ(f.port16(0x44), 0x2000) << c.what << ": destination ports";
    // For the battery RAM row the length stays 0x10 instead of counting down to 0, though the
    // start bit is cleared as usual.
    EXPECT_EQ(f.port16(0x46), c.length & 0xFFFE) << c.what << ": length ports";
    EXPECT_EQ(+f.wsc->ports[0x48], 0x00) << c.what << ": start bit";
  }
}

// A transfer reads each word through the bank its segment shows at that point, also across a
// segment's end; with the bus traced, every source byte is a traced read.
TEST(WscDma, ReadsEachWordThroughItsSegmentsBank) {
  for (const bool traced : {false, true}) {
    DmaFixture f;
    f.image.put(0x2FFFC, {0x11, 0x12, 0x13, 0x14});
    f.image.put(0x50000, {0x51, 0x52, 0x53, 0x54});
    // Rebuilt from the edited image, since the fixture's constructor had made its machine before
    // these bytes were put.
    f.wsc = make_wsc(f.image, 0x2000);
    f.wsc->ports[0xC2] = 0x02;
    f.wsc->ports[0xC3] = 0x05;
    std::vector<std::uint32_t> reads;
    if (traced) {
      f.wsc->bus_trace = [&reads](char kind, std::uint32_t address) {
        if (kind == 'R') reads.push_back(address);
      };
    }
    // The first four bytes end segment 2 (bank 2); the next address, 0x30000, is segment 3, where
    // port 0xC3 = 5 shows ROM 0x50000. A bank worked out once at the start would read on into ROM
    // 0x30000.
    f.program(0x2FFFC, 0x2000, 8, 0x80);
    const std::uint8_t expected[] = {0x11, 0x12, 0x13, 0x14, 0x51, 0x52, 0x53, 0x54};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(+f.wsc->ram[0x2000 + i], expected[i]) << "byte " << i << (traced ? ", traced" : "");
    }
    // Reads are traced by the byte, so four words make eight entries; without a trace the list
    // stays empty and the data must be the same.
    EXPECT_EQ(reads.size(), traced ? 8u : 0u);
    if (traced) EXPECT_EQ(reads.front(), 0x2FFFCu);
  }
}

TEST(WscDma, StartsOnlyWithBit7) {
  DmaFixture f;
  f.wsc->ports[0xC2] = 0x02;
  f.program(0x20000, 0x2000, 0x10, 0x00);
  EXPECT_EQ(+f.wsc->ram[0x2000], 0);
  EXPECT_EQ(f.port16(0x46), 0x10);
  // Rewriting control alone is enough: the addresses and length from the earlier program call are
  // still in their ports.
  f.wsc->out8(0x48, 0x80);
  EXPECT_EQ(+f.wsc->ram[0x2000], 0x01);
  EXPECT_EQ(f.port16(0x46), 0);
}

}  // namespace
}  // namespace tamrok::test
