// The sound unit's port writes (narrowed bits, restarts) and its computed port reads.

#include <gtest/gtest.h>

#include <cstdint>

#include "apu_test_rig.h"

namespace tamrok::test {
namespace {

// Each test builds a fresh rig and compares stored port bytes or values returned by the unit's
// read. Writes go through the rig's out, which stores the full byte first and then hands it to the
// unit, so a narrowed result shows that the unit put the masked byte back. Reads are checked first
// with sums set by hand, then with sums produced by a real mix.
TEST(ApuPorts, WritesKeepOnlyTheBitsTheHardwareHas) {
  struct Case {
    int port;
    int value;
    int stored;
  };
  const Case cases[] = {
      {0x81, 0xFF, 0x07}, {0x83, 0xFA, 0x02}, {0x85, 0x08, 0x00}, {0x87, 0x0F, 0x07},
      {0x80, 0xFF, 0xFF}, {0x86, 0xA5, 0xA5},  // low frequency bytes: all 8 bits
      {0x8D, 0xFF, 0x1F}, {0x8D, 0x25, 0x05}, {0x8E, 0xFF, 0x17}, {0x8E, 0x18, 0x10},
      {0x8E, 0x0F, 0x07}, {0x94, 0xFF, 0x0F}, {0x94, 0x35, 0x05}, {0x88, 0xFF, 0xFF},
      {0x89, 0x80, 0x80}, {0x8C, 0x80, 0x80}, {0x8F, 0xFF, 0xFF}, {0x90, 0xFF, 0xFF},
      {0x95, 0xEE, 0xEE}, {0x9F, 0x12, 0x12},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    rig.out(c.port, c.value);
    EXPECT_EQ(rig.ports[c.port], c.stored)
        << "port " << hex(c.port) << " after writing " << hex(c.value);
  }
}

TEST(ApuPorts, ComputedReads) {
  struct Case {
    std::uint16_t noise;
    std::uint16_t left;
    std::uint16_t right;
    int port;
    int expected;
  };
  // The pair 0x9A and 0x9B gives left plus right without wrapping at ten bits: 0x3FF + 0x3FF =
  // 0x7FE, so the high byte reads 0x07.
  const Case cases[] = {
      {0x7ABC, 0, 0, 0x92, 0xBC},    {0x7ABC, 0, 0, 0x93, 0x7A},    {0x00FF, 0, 0, 0x93, 0x00},
      {0, 0x3A5, 0x2F0, 0x96, 0xF0}, {0, 0x3A5, 0x2F0, 0x97, 0x02}, {0, 0x3A5, 0x2F0, 0x98, 0xA5},
      {0, 0x3A5, 0x2F0, 0x99, 0x03}, {0, 0x3A5, 0x2F0, 0x9A, 0x95},  // 0xA5 + 0xF0, low byte
      {0, 0x3A5, 0x2F0, 0x9B, 0x06}, {0, 0x0C8, 0x064, 0x9A, 0x2C},  // 200 + 100 = 300
      {0, 0x0C8, 0x064, 0x9B, 0x01}, {0, 0x3FF, 0x3FF, 0x9B, 0x07},
  };
  for (const Case& c : cases) {
    ApuRig rig;
    rig.ports[c.port] = 0x5A;  // a stored byte that must not show through
    rig.apu.noise = c.noise;
    rig.apu.out_left = c.left;
    rig.apu.out_right = c.right;
    EXPECT_EQ(rig.apu.read(static_cast<std::uint8_t>(c.port)), c.expected)
        << "port " << hex(c.port) << " with noise " << hex(c.noise) << ", left sum " << hex(c.left)
        << ", right sum " << hex(c.right);
  }
}

TEST(ApuPorts, OtherPortsReadAsStored) {
  ApuRig rig;
  rig.apu.noise = 0x1234;
  rig.apu.out_left = 0x155;
  rig.apu.out_right = 0x2AA;
  for (int port = 0x80; port <= 0x9F; ++port) {
    const bool computed = port == 0x92 || port == 0x93 || (port >= 0x96 && port <= 0x9B);
    if (computed) continue;
    // The XOR gives each port a different byte (0x80 holds 0x43, 0x81 holds 0x42), so a read that
    // took a neighbouring port would fail.
    rig.ports[port] = static_cast<std::uint8_t>(port ^ 0xC3);
    EXPECT_EQ(rig.apu.read(static_cast<std::uint8_t>(port)), port ^ 0xC3) << "port " << hex(port);
  }
}

TEST(ApuPorts, ReadsFollowTheMix) {
  // The sums the game reads are those of the last mixed sample.
  ApuRig rig;
  rig.fill_wave(0, 9);
  rig.out(0x88, 0x73);
  rig.out(0x89, 0xC8);
  rig.out(0x94, 0x06);
  rig.out(0x90, 0x21);
  rig.apu.run(127);
  EXPECT_EQ(rig.apu.read(0x98), 0) << "no sample mixed yet";
  rig.apu.run(1);
  // Wave nibble 9 times left volume 7 gives 63, and the voice byte 0xC8 adds its full 200. The sum
  // is 263, or 0x107, so this port reads 0x07 and the next one 0x01.
  EXPECT_EQ(rig.apu.read(0x98), (63 + 200) & 0xFF);
  EXPECT_EQ(rig.apu.read(0x99), (63 + 200) >> 8);
  // On the right, 9 times volume 3 gives 27, and the voice byte counts by half, 100.
  EXPECT_EQ(rig.apu.read(0x96), 27 + 100);
  EXPECT_EQ(rig.apu.read(0x9A), (263 + 127) & 0xFF);
  EXPECT_EQ(rig.apu.read(0x9B), (263 + 127) >> 8);
}

}  // namespace
}  // namespace tamrok::test
