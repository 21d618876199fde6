// The key items and the floor warp against their stand-ins (or the game's code with
// TAMROK_TEST_ROM): each routine's uses and refusals from a field with keys, progression items
// and progress counters in place, with the hooks the natives fire listed; the travel item and
// the warp also from drawn floors, counts and items.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_item_effects/field_items_cases.h"

namespace tamrok::test {
namespace {

using field_items::item_case;
using Kind = HookRecorder::Kind;

struct Case {
  std::string what;
  std::uint32_t address;
  std::uint16_t ax = 0x1234;
  std::uint16_t dx = 0x9ABC;
  std::uint8_t map = 0x4F;
  std::uint8_t progress0 = 0x00;  // counters 0 and 1
  std::uint8_t progress5 = 0x00;  // counters 10 and 11
  std::uint8_t bits = 0x10;       // progression_bits
  std::uint8_t travel_mode = 0;
  std::uint8_t uses = 1;  // of the travel item in inventory slot 3
  std::uint8_t travel_item = 0x30;
  std::uint8_t floor = 5;
  std::vector<ExpectedHook> hooks = {};
};

// The keys 0x11-0x13, the progression items 0x15 and 0x16 and a travel item owned; the player
// on map `map` at (0x13, 0x18) facing up, before the key spot.
void key_field(emu::Wsc& wsc, const Case& k) {
  const std::uint8_t inventory[] = {0x11, 1, 0x12, 1, 0x13, 1, k.travel_item, k.uses, 0x15, 0xFE};
  for (std::uint16_t i = 0; i < sizeof inventory; ++i) wsc.ram[0xD07C + i] = inventory[i];
  wsc.ram[0xD08C + 6] = 0x16;
  wsc.ram[0xD08C + 7] = 0x01;
  for (std::uint16_t i = 0; i < 8; ++i) wsc.ram[0xD0A6 + i] = 0;
  wsc.ram[0xD0A6] = k.progress0;
  wsc.ram[0xD0AB] = k.progress5;
  wsc.ram[0xD0AE] = k.bits;
  wsc.ram[0xD0D6] = k.travel_mode;
  wsc.ram[0xD0DC] = k.map;
  wsc.ram[0xD0DD] = 0x13;
  wsc.ram[0xD0DE] = 0x18;
  wsc.ram[0xC810] = 0;
  wsc.ram[0xD84A] = 3;
  wsc.ram[0xD84B] = k.floor;
  wsc.cpu.ax = k.ax;
  wsc.cpu.bx = 0x2222;
  wsc.cpu.cx = 0x5678;
  wsc.cpu.dx = k.dx;
  wsc.cpu.si = 0xD07C + 6;
  wsc.cpu.di = 0x6666;
  wsc.cpu.bp = 0x7777;
}

void run(const Case& k) {
  DiffCase c = item_case(
      k.address, [k](emu::Wsc& wsc) { key_field(wsc, k); }, k.hooks);
  SCOPED_TRACE(k.what + " (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(KeyItemsAgainstRom, CrystalsKeysAndProgressionItems) {
  const Case cases[] = {
      {"choose_tower_destination, crystal 1 first", 0x35B900, 0x0001},
      {"choose_tower_destination, crystal 0 again", 0x35B900, 0x0000},
      {"choose_tower_destination, the story over", 0x35B900, 0x0002, 0x9ABC, 0x4F, 0x00, 0x50},
      {"choose_tower_destination, at the tower", 0x35B900, 0x0003, 0x9ABC, 200, 0x20},
      {"choose_tower_destination, tower open elsewhere", 0x35B900, 0x0003, 0x9ABC, 5, 0x20},
      // The index is a shift count, which the chip takes modulo 32.
      {"choose_tower_destination, index 32 is crystal 0 again", 0x35B900, 0x0020},
      {"choose_tower_destination, index 35 is crystal 3 first", 0x35B900, 0x0023},
      {"choose_tower_destination, index 36 shifts the bit out", 0x35B900, 0x0024},
      {"install_tower_key", 0x35B9F1, 0x0012, 0x0303},
      {"install_tower_key, the third", 0x35B9F1, 0x0013, 0x0402, 0x4F, 0x02},
      {"install_tower_key, a fourth", 0x35B9F1, 0x0011, 0x0204, 0x4F, 0x03},
      {"install_tower_key, not owned", 0x35B9F1, 0x0014, 0x0204},
      {"install_tower_key, another map", 0x35B9F1, 0x0011, 0x0204, 0x50},
      {"use_first_tower_key", 0x35B9B9},
      {"use_first_tower_key refused", 0x35B9B9, 0x1234, 0x9ABC, 0x4E},
      {"use_second_tower_key refused", 0x35B9CC, 0x1234, 0x9ABC, 0x4E},
      {"use_third_tower_key, the last", 0x35B9DE, 0x1234, 0x9ABC, 0x4F, 0x02},
      {"combine_progression_items", 0x35BA98},
      {"use_first_progression_item", 0x35BA8E},
      {"use_second_progression_item", 0x35BA93},
      {"use_special_progression_item", 0x35BAFD, 0x1234, 0x9ABC, 0xC4},
      {"use_special_progression_item refused", 0x35BAFD},
  };
  for (const Case& k : cases) run(k);
}

// Crystals, keys, maps, progress counters and bits drawn, at the values the cases use or
// anywhere, for every routine that fires no hook; the keys and progression items owned or not.
TEST(KeyItemsAgainstRom, RandomKeysMapsAndCounters) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    Case k;
    k.ax = static_cast<std::uint16_t>(
        d.byte() << 8 | d.one_of<std::uint8_t>({0, 1, 2, 3, 4, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16,
                                                0x20, 0x23, 0x24, d.byte()}));
    k.dx = d.one_of<std::uint16_t>({0x0303, 0x0402, 0x0204, d.word()});
    k.map = d.one_of<std::uint8_t>({0x4E, 0x4F, 0x50, 5, 200, 0xC4, d.byte()});
    k.progress0 = d.one_of<std::uint8_t>({0x00, 0x02, 0x03, 0x20, d.byte()});
    k.progress5 = d.one_of<std::uint8_t>({0x00, 0x50, d.byte()});
    k.bits = d.byte();
    key_field(wsc, k);
    for (int slot = 0; slot < 5; ++slot) {
      if (d.chance(1, 4)) wsc.ram[0xD07C + 2 * slot] = d.byte(0x10, 0x17);
    }
    if (d.chance(1, 3)) wsc.ram[0xD08C + 6] = d.byte(0x14, 0x17);
  };
  for (const std::uint32_t address : {0x35B900U, 0x35B9F1U, 0x35B9B9U, 0x35B9CCU, 0x35B9DEU,
                                      0x35BA8EU, 0x35BA93U, 0x35BA98U, 0x35BAFDU}) {
    SCOPED_TRACE(address);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(item_case(address, nullptr), 200, draw);
  }
}

TEST(KeyItemsAgainstRom, CombiningRefusedWithOneItem) {
  DiffCase c = item_case(0x35BA93, [](emu::Wsc& wsc) {
    wsc.ram[0xD08C + 6] = 0x16;
    wsc.ram[0xD08C + 7] = 0x01;
    wsc.cpu.ax = 0x4321;
  });
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(KeyItemsAgainstRom, TravelAndTheWarp) {
  const std::vector<ExpectedHook> warp = {
      {Kind::event, 25, {3, 0, 0}}, {Kind::event, 32, {3, 0, 0}}, {Kind::event, 41, {1, 0, 0}},
      {Kind::event, 41, {0, 0, 0}}, {Kind::event, 32, {4, 0, 0}}, {Kind::event, 25, {0, 0, 0}}};
  const std::vector<ExpectedHook> no_floor = {{Kind::event, 25, {3, 0, 0}},
                                              {Kind::event, 25, {0, 0, 0}}};
  std::vector<ExpectedHook> travel = {{Kind::veto, 0, {1, -1, 0x30}}};
  travel.insert(travel.end(), warp.begin(), warp.end());
  Case warp_case{"animate_destination_warp", 0x35BB52};
  warp_case.hooks = warp;
  Case floor_0{"animate_destination_warp to floor 0", 0x35BB52};
  floor_0.floor = 0;
  floor_0.hooks = no_floor;
  Case floor_24{"animate_destination_warp to floor 24", 0x35BB52};
  floor_24.floor = 24;
  floor_24.hooks = no_floor;
  Case last_use{"use_destination_travel_item, the last use", 0x35BDEF};
  last_use.hooks = travel;
  Case uncounted{"use_destination_travel_item, 0xFE", 0x35BDEF};
  uncounted.uses = 0xFE;
  uncounted.hooks = travel;
  Case travelling{"use_destination_travel_item while travelling", 0x35BDEF};
  travelling.travel_mode = 2;
  // Ids from 0x80 on keep their slot at no uses: the last below, at and above the bound.
  std::vector<Case> cases = {warp_case, floor_0, floor_24, last_use, uncounted, travelling};
  for (const std::uint8_t item : {0x7F, 0x80, 0x81}) {
    Case k{"use_destination_travel_item, the last use of item " + std::to_string(item), 0x35BDEF};
    k.travel_item = item;
    k.hooks = travel;
    k.hooks.front().args.c = item;
    cases.push_back(k);
  }
  for (const Case& k : cases) run(k);
}

// The warp, alone and through the travel item, from drawn states: floors 0, 1, 23, 24 and any;
// travelling or not; a counted item below and at 0x80 or anything, with 0, 1, 2, 0xFE, 0xFF or
// any uses. The warp's hooks follow from the field rebuild it asks for (0xD6F5, clear before);
// the travel item's question names the item, kept for it at 0xDFF0, a byte neither side touches.
TEST(KeyItemsAgainstRom, DrawnTravelAndWarps) {
  constexpr std::uint16_t kItemNote = 0xDFF0;
  const std::vector<ExpectedHook> warp = {
      {Kind::event, 25, {3, 0, 0}}, {Kind::event, 32, {3, 0, 0}}, {Kind::event, 41, {1, 0, 0}},
      {Kind::event, 41, {0, 0, 0}}, {Kind::event, 32, {4, 0, 0}}, {Kind::event, 25, {0, 0, 0}}};
  const std::vector<ExpectedHook> no_floor = {{Kind::event, 25, {3, 0, 0}},
                                              {Kind::event, 25, {0, 0, 0}}};
  for (const std::uint32_t address : {0x35BB52U, 0x35BDEFU}) {
    SCOPED_TRACE(address);
    DiffCase c = item_case(address, nullptr);
    c.hooks_after = [&, address](const emu::Wsc& rom) {
      std::vector<ExpectedHook> hooks;
      if (address == 0x35BDEF) {
        if (rom.ram[0xD0D6] != 0) return hooks;
        hooks.push_back({Kind::veto, 0, {1, -1, rom.ram[kItemNote]}});
      }
      const std::vector<ExpectedHook>& scene = rom.ram[0xD6F5] != 0 ? warp : no_floor;
      hooks.insert(hooks.end(), scene.begin(), scene.end());
      return hooks;
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      Case k;
      k.floor = d.one_of<std::uint8_t>({0, 1, 23, 24, d.byte(), d.byte(1, 23)});
      k.travel_mode = d.chance(1, 4) ? d.byte(1, 0xFF) : 0;
      k.uses = d.one_of<std::uint8_t>({0, 1, 2, 0xFE, 0xFF, d.byte()});
      key_field(wsc, k);
      d.registers(wsc);
      const int slot = static_cast<int>(d.in(0, 4));
      const std::uint8_t item = d.one_of<std::uint8_t>({0x30, 0x7F, 0x80, d.byte()});
      wsc.ram[0xD07C + 2 * slot] = item;
      wsc.ram[0xD07D + 2 * slot] = k.uses;
      wsc.ram[kItemNote] = item;
      wsc.ram[0xD6F5] = 0;
      wsc.cpu.si = static_cast<std::uint16_t>(0xD07C + 2 * slot);
      wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
