// Memory map: internal RAM (colour mode), battery RAM banking with modulo wrap, ROM banking with
// mask wrap, absent memory, ROM offsets of CPU addresses.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "wsc_test_machine.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

// Builds a machine around a cartridge image with known bytes, sets the mode and bank ports, and
// checks which byte an access reaches. Bits 16 to 19 of the address pick the segment: 0 is
// internal RAM, 1 battery RAM through port 0xC1, 2 and 3 ROM through ports 0xC2 and 0xC3, and 4
// upwards ROM through port 0xC0. The ports are stored straight into `ports` before the access, so
// the mapping has to follow their current values when read8, write8 or rom_offset_of runs.
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%05X", value);
  return text;
}

// A 1 MiB image whose every 64 KiB bank starts with its bank number and holds, at offset 0x1234,
// the byte 0xA0 + bank, so a read names the bank it went to.
CartridgeImage banked_image() {
  CartridgeImage image(0x100000);
  for (std::uint32_t bank = 0; bank < 16; ++bank) {
    image.put(bank << 16, {static_cast<std::uint8_t>(bank)});
    // The marks run from 0xA0 to 0xAF, apart from the bank numbers at offset 0 and from 0x90,
    // which absent memory reads as.
    image.put((bank << 16) | 0x1234, {static_cast<std::uint8_t>(0xA0 + bank)});
  }
  return image;
}

struct ReadCase {
  const char* what;
  std::uint8_t colour;  // port 0x60
  std::uint8_t c0, c2, c3;
  std::uint32_t address;
  int expected;
};

// From segment 4 up, port 0xC0 gives the bank bits above the segment's own four: (port << 4 |
// segment) & bank mask. With 16 banks the mask is 15, so 0xFF4 comes to bank 4 and the port's
// value makes no difference.
TEST(WscMemory, ReadsFollowTheBankPorts) {
  const ReadCase cases[] = {
      {"ROM segment 2 through port 0xC2", 0, 0xFF, 0x03, 0xFF, 0x21234, 0xA3},
      {"ROM segment 3 through port 0xC3", 0, 0xFF, 0xFF, 0x05, 0x31234, 0xA5},
      {"ROM bank wraps by mask (0x27 -> 7 in 1 MiB)", 0, 0xFF, 0x27, 0xFF, 0x20000, 0x07},
      {"segment 4 with port 0xC0 = 0xFF: bank 4", 0, 0xFF, 0, 0, 0x41234, 0xA4},
      {"segment 15 with port 0xC0 = 0: bank 15", 0, 0x00, 0, 0, 0xF0000, 0x0F},
      {"segment 9 with port 0xC0 = 0x0F (masked): bank 9", 0, 0x0F, 0, 0, 0x91234, 0xA9},
      {"address bits above 20 are ignored", 0, 0xFF, 0x02, 0xFF, 0x1021234, 0xA2},
      {"mono RAM above 0x3FFF is absent", 0x00, 0xFF, 0xFF, 0xFF, 0x05000, 0x90},
      {"colour RAM above 0x3FFF", 0x80, 0xFF, 0xFF, 0xFF, 0x05000, 0x5A},
      {"mono RAM below 0x4000", 0x00, 0xFF, 0xFF, 0xFF, 0x03FFF, 0x3C},
      {"battery RAM absent", 0x00, 0xFF, 0xFF, 0xFF, 0x10000, 0x90},
  };
  auto wsc = make_wsc(banked_image());
  // Stored behind the memory map, so the mono row reading 0x90 proves that the mode hides this
  // byte, not that it was unset.
  wsc->ram[0x5000] = 0x5A;
  wsc->ram[0x3FFF] = 0x3C;
  for (const ReadCase& c : cases) {
    wsc->ports[0x60] = c.colour;
    wsc->ports[0xC0] = c.c0;
    wsc->ports[0xC2] = c.c2;
    wsc->ports[0xC3] = c.c3;
    EXPECT_EQ(+wsc->read8(c.address), c.expected) << c.what << ": read of " << hex(c.address);
  }
}

TEST(WscMemory, WritesReachRamOnlyWhereItExists) {
  auto wsc = make_wsc(banked_image());
  wsc->ports[0x60] = 0x00;
  wsc->write8(0x03FFF, 0x11);
  wsc->write8(0x05000, 0x22);  // mono mode: dropped
  EXPECT_EQ(+wsc->ram[0x3FFF], 0x11);
  // Looks into the array because read8 would return 0x90 here in mono mode whether or not the
  // write got through.
  EXPECT_EQ(+wsc->ram[0x5000], 0x00) << "a mono-mode write to 0x05000 reached RAM";
  wsc->ports[0x60] = 0x80;
  wsc->write8(0x05000, 0x33);
  wsc->write8(0x0FFFF, 0x44);
  EXPECT_EQ(+wsc->ram[0x5000], 0x33);
  EXPECT_EQ(+wsc->ram[0xFFFF], 0x44);
  EXPECT_EQ(+wsc->read8(0x0FFFF), 0x44);

  // ROM and absent battery RAM ignore writes.
  wsc->ports[0xC2] = 3;
  wsc->write8(0x21234, 0x00);
  wsc->write8(0x41234, 0x00);
  wsc->write8(0x10000, 0x55);
  EXPECT_EQ(+wsc->read8(0x21234), 0xA3);
  EXPECT_EQ(+wsc->read8(0x41234), 0xA4);
  EXPECT_EQ(wsc->rom[0x31234], 0xA3);
  EXPECT_EQ(+wsc->read8(0x10000), 0x90);
}

// The byte reached is (bank << 16 | low 16 address bits) % size: bank 3 and address 0x10004 in
// 0x20000 bytes give 0x30004 % 0x20000 = 0x10004. The 3000-byte rows need a true modulo, since a
// mask works for powers of two alone.
TEST(WscMemory, BatteryRamWrapsByModulo) {
  struct Case {
    std::uint64_t size;
    std::uint8_t bank;  // port 0xC1
    std::uint32_t address;
    std::size_t index;  // byte of `sram` reached
  };
  const Case cases[] = {
      {0x2000, 0x00, 0x10000, 0x0000},   {0x2000, 0x00, 0x12000, 0x0000},
      {0x2000, 0x00, 0x13FFF, 0x1FFF},   {0x2000, 0x05, 0x10010, 0x0010},
      {0x8000, 0x01, 0x10004, 0x0004},   {0x8000, 0x00, 0x19000, 0x1000},
      {0x20000, 0x01, 0x10004, 0x10004}, {0x20000, 0x03, 0x10004, 0x10004},
      {3000, 0x00, 0x10000 + 3001, 1},   {3000, 0x01, 0x10000, 65536 % 3000},
  };
  for (const Case& c : cases) {
    auto wsc = make_wsc(CartridgeImage(), c.size);
    ASSERT_EQ(wsc->sram.size(), c.size);
    wsc->ports[0xC1] = c.bank;
    wsc->write8(c.address, 0x77);
    // Checked in the array first: a read back alone would also pass if read8 and write8 agreed on
    // the wrong byte.
    EXPECT_EQ(+wsc->sram[c.index], 0x77)
        << "battery RAM of " << c.size << " bytes, bank " << int{c.bank} << ", address "
        << hex(c.address) << ": expected byte " << c.index;
    EXPECT_EQ(+wsc->read8(c.address), 0x77);
  }
  // The same byte answers 0x10000 and 0x12000 in 8 KiB.
  auto wsc = make_wsc(CartridgeImage(), 0x2000);
  wsc->ports[0xC1] = 0;
  wsc->write8(0x12000, 0x9C);
  EXPECT_EQ(+wsc->read8(0x10000), 0x9C);
}

TEST(WscMemory, RomOffsetOfAddresses) {
  CartridgeImage image(0x400000);  // the game's size: 4 MiB
  auto wsc = make_wsc(image);
  struct Case {
    const char* what;
    std::uint8_t c0, c2, c3;
    std::uint32_t address;
    std::uint32_t expected;
  };
  // With 64 banks the mask is 0x3F, so segment 4 with port 0xC0 = 0x3F gives 0x3F4 & 0x3F = bank
  // 0x34.
  const Case cases[] = {
      {"CS 0x4000 IP 0x005C with port 0xC0 = 0x3F", 0x3F, 0, 0, 0x4005C, 0x34005C},
      {"CS 0x2000 IP 0x005C with port 0xC2 = 0x34", 0, 0x34, 0, 0x2005C, 0x34005C},
      {"segment 3 with port 0xC3 = 0x3D", 0, 0, 0x3D, 0x3ABCD, 0x3DABCD},
      {"segment 15 with port 0xC0 = 0xFF: the footer", 0xFF, 0, 0, 0xFFFF0, 0x3FFFF0},
      {"RAM has no ROM offset", 0xFF, 0, 0, 0x01234, Wsc::kNoRomOffset},
      {"battery RAM has no ROM offset", 0xFF, 0, 0, 0x1FFFF, Wsc::kNoRomOffset},
  };
  for (const Case& c : cases) {
    wsc->ports[0xC0] = c.c0;
    wsc->ports[0xC2] = c.c2;
    wsc->ports[0xC3] = c.c3;
    EXPECT_EQ(wsc->rom_offset_of(c.address), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tamrok::test
