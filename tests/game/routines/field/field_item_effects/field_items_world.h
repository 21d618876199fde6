#pragma once

// The field of field_world.h with what the item effects and key items read: a scripted random
// table (every entry the same byte, so a draw gives a chosen value whatever the counters hold),
// item records with chosen bytes in bank 0x39, the facing offsets and floor arrivals of bank
// 0x35, and stubs for the bank-0x34 messages still run as cartridge code: the unusable-item box
// counts its calls, each increase message keeps the gain it was given.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/routines/field/field_loading/field_world.h"
#include "game/runtime/computed_muldiv.h"

namespace tamrok::test::field_items {

inline constexpr std::uint16_t kBoxCalls = 0xDF90;       // unusable-item boxes shown
inline constexpr std::uint16_t kStrengthShown = 0xDF92;  // the gains the messages were given
inline constexpr std::uint16_t kAgilityShown = 0xDF94;
inline constexpr std::uint16_t kMaxHpShown = 0xDF96;
inline constexpr std::uint16_t kNotShown = 0xFFFF;
inline constexpr std::uint16_t kItemSegment = 0x9000;

// "0xBC73", for messages.
inline std::string hex(unsigned value) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

inline std::uint16_t member(int t) {
  return static_cast<std::uint16_t>(0xD000 + 31 * t);
}

// The byte that `random_range` from 0 to `span` turns into `value`.
inline std::optional<std::uint8_t> random_byte_for(std::uint8_t span, std::uint8_t value) {
  for (int d = 0; d < 256; ++d) {
    const unsigned product = unsigned{span} * static_cast<unsigned>(d);
    if (((product >> 8) + ((product >> 7) & 1)) == value) return static_cast<std::uint8_t>(d);
  }
  return std::nullopt;
}

// An item record of id `id` at 0x9000:`offset`: flags, target, action, uses, power, passive.
struct ItemRecord {
  std::uint8_t id;
  std::uint16_t offset;
  std::uint8_t uses, power, passive_bits;
};

class Image {
 public:
  Image() : image_(base()) {
    // The box keeps every register and FLAGS; the messages keep the gain in BX.
    image_.put(0x34281F, {0x9C, 0x36, 0xFF, 0x06, 0x90, 0xDF, 0x9D, 0xCB});
    image_.put(0x348534, {0x36, 0x89, 0x1E, 0x92, 0xDF, 0xCB});
    image_.put(0x348560, {0x36, 0x89, 0x1E, 0x94, 0xDF, 0xCB});
    image_.put(0x34858C, {0x36, 0x89, 0x1E, 0x96, 0xDF, 0xCB});
    random(0);
    // Facing 0 up, 1 right, 2 down, 3 left.
    image_.put(0x35BA86, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00});
    for (int f = 0; f < 24; ++f) {
      image_.put(0x358941 + 4 * f,
                 {static_cast<std::uint8_t>(0x70 + f), static_cast<std::uint8_t>(f + 1),
                  static_cast<std::uint8_t>(2 * f), static_cast<std::uint8_t>(f & 3)});
    }
  }
  // Every entry of the random table: each draw reads `byte`.
  Image& random(std::uint8_t byte) {
    for (int i = 0; i < 256; ++i) image_.put(0x340BD7 + i, {byte});
    return *this;
  }
  // The table that makes a draw from 0 to `span` come out `value`.
  Image& draw(std::uint8_t span, std::uint8_t value) {
    const std::optional<std::uint8_t> byte = random_byte_for(span, value);
    EXPECT_TRUE(byte.has_value()) << "no random byte draws " << +value << " of 0.." << +span;
    return random(byte.value_or(0));
  }
  Image& item(const ItemRecord& r) {
    image_.put16(0x3941E0 + 2 * r.id, r.offset);
    image_.put(0x390000 + r.offset, {0x02, 0, 0, r.uses, r.power, r.passive_bits, 0, 0});
    return *this;
  }
  const CartridgeImage& cartridge() const { return image_; }

 private:
  // The field itself, built once per test program.
  static const CartridgeImage& base() {
    static const CartridgeImage field = field_world::image();
    return field;
  }
  CartridgeImage image_;
};

// The field with every registered routine installed and a party of four living members with
// 100 of 200 HP, the boxes and messages not yet seen.
struct World : field_world::World {
  explicit World(const Image& image = Image()) : field_world::World(image.cartridge()) {
    rig.install(game::all_routines());
    for (int t = 0; t < 4; ++t) {
      const std::uint16_t at = member(t);
      rig.set_ram8(at, 0);
      rig.set_ram16(at + 6, 100);
      rig.set_ram16(at + 8, 200);
      for (std::uint16_t k = 15; k < 31; ++k) rig.set_ram8(at + k, 0xFF);
    }
    for (std::uint16_t at = 0xD07C; at < 0xD0A6; ++at) rig.set_ram8(at, 0xFF);
    rig.set_ram16(kBoxCalls, 0);
    for (const std::uint16_t at : {kStrengthShown, kAgilityShown, kMaxHpShown}) {
      rig.set_ram16(at, kNotShown);
    }
  }
  // Member `target` used on by `user` with the item record at 0x9000:`record` (SI at a slot).
  void aim(int target, int user, std::uint16_t record) {
    m.regs->di = member(target);
    m.regs->bp = member(user);
    m.regs->es = kItemSegment;
    m.regs->bx = record;
    m.regs->si = 0xD07C;
  }
  // Calls the far routine at ROM 0x35`offset` and expects its return within `frames`.
  ::testing::AssertionResult use(std::uint16_t offset, int frames = 10) {
    return call(0x5000, offset, frames);
  }
  bool carry() const { return (m.regs->flags & emu::V30MZ::kCF) != 0; }
  std::uint16_t boxes() const { return rig.ram16(kBoxCalls); }
  std::uint16_t random_draws() const { return rig.ram16(0xC80A); }
};

}  // namespace tamrok::test::field_items
