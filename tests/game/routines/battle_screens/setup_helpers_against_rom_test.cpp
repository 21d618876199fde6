// The battle setup's actors and small helpers against their stand-ins (or the game's code with
// TAMROK_TEST_ROM): the actors of every test formation over a fixed random table and of random
// parties and formations, the monsters table's record pointer, and the item-holder tallies over
// the enemy records (used or not) and the party's, with the holder at each end of its range.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/routines/battle_screens/battle_setup_cases.h"

namespace tamrok::test::setup_helpers {
namespace {

namespace w = battle_world;

constexpr std::uint32_t kInitActors = 0x3621EF;
constexpr std::uint32_t kInitGroup = 0x3625A9;
constexpr std::uint32_t kTablePointer = 0x364091;
constexpr std::uint32_t kCountEnemies = 0x36668A;
constexpr std::uint32_t kUncountParty = 0x3666AC;

const std::vector<std::uint8_t>& helper_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_command_standins"));
    setup_data::put_battle_data(c);
    std::vector<std::uint8_t> randoms(256);
    // 97 is odd, so the 256 entries hold each byte value exactly once: 13, 110, 207, then 304
    // wrapped to 48.
    for (int i = 0; i < 256; ++i) randoms[i] = static_cast<std::uint8_t>(i * 97 + 13);
    c.random_table(randoms);
    // Monster 199's record pointer past the 16-byte rows.
    c.put(w::kMonsterPointers + 2 * 199, {0x34, 0xF1});
    return c.bytes();
  }();
  return image;
}

// The set-up is called without a null check, so a comparison that draws its own states passes an
// empty lambda rather than nullptr, which would throw.
DiffCase helper_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(helper_rom());
  c.callees.push_back(registered_row(0x3666CE));
  c.callees.push_back(registered_row(0x3401D7));  // random_range
  // init_enemy_group_actors serves the actors' comparisons, and is compared itself.
  if (address != kInitGroup) c.callees.push_back(registered_row(kInitGroup));
  // The order matters: common state, then default records for actors 0 to 30, then the case's own
  // writes, which must come last to survive.
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    screens::common_state(wsc);
    for (int n = 0; n < 31; ++n) w::put_actor(wsc, n, {});
    setup(wsc);
  };
  return c;
}

// Party member k with type k + 5, stats around the clamp, bonuses, and slots with passive gear.
void put_party(emu::Wsc& wsc) {
  for (int k = 0; k < 4; ++k) {
    const int at = 0xD000 + 31 * k;
    // Member 3's first byte is 0xFF while the rest of the 31-byte record is filled like the
    // others, so a routine that reads on past that byte meets plausible data.
    wsc.ram[at] = k == 3 ? 0xFF : static_cast<std::uint8_t>(k);
    wsc.ram[at + 5] = static_cast<std::uint8_t>(5 + k);
    wsc.ram[at + 6] = static_cast<std::uint8_t>(40 + k);
    wsc.ram[at + 8] = 99;
    // Rotating by k gives each of the four stat fields each value once across the party: member 0
    // has 120, 99, 100, 255 and member 1 has 99, 100, 255, 120.
    const std::uint8_t stats[] = {120, 99, 100, 255};
    for (int i = 0; i < 4; ++i)
      wsc.ram[at + 11 + i] = static_cast<std::uint8_t>(stats[(i + k) & 3]);
    // Clear all eight two-byte slots before placing gear. The battle gear goes in last at offset
    // 19, so it replaces member 1's second passive piece (17 + 2) and member 2's first (15 + 4);
    // members 0 and 3 keep both.
    for (int s = 0; s < 16; ++s) wsc.ram[at + 15 + s] = 0xFF;
    wsc.ram[at + 15 + 2 * k] = setup_data::kFirstPassiveGear;
    wsc.ram[at + 17 + 2 * k] = setup_data::kSecondPassiveGear;
    wsc.ram[at + 19] = setup_data::kBattleGear;
    wsc.ram[at + 20] = 3;
  }
  // The products wrap at a byte: entry 5 is 250, entry 6 is 300 - 256 = 44.
  for (int i = 0; i < 12; ++i) wsc.ram[0xDD5A + i] = static_cast<std::uint8_t>(i * 50);
}

TEST(SetupHelpersAgainstRom, ActorsOfEveryFormation) {
  for (std::uint8_t formation = 0; formation < 8; ++formation) {
    SCOPED_TRACE(int{formation});
    TAMROK_EXPECT_SAME_AS_ROM(helper_case(kInitActors, [formation](emu::Wsc& wsc) {
      put_party(wsc);
      wsc.ram[0xD6CD] = formation;
      wsc.ram[0xC80A] = static_cast<std::uint8_t>(formation * 11);
      // Non-zero filler, so that clearing these three bytes and leaving them alone give different
      // results.
      for (int i = 0; i < 3; ++i) wsc.ram[0xEC7E + i] = 0x5A;
    }));
  }
}

TEST(SetupHelpersAgainstRom, ActorsRandomly) {
  DiffCase c = helper_case(kInitActors, [](emu::Wsc&) {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // The drawn registers include the stack's, so SS:SP is put back to a fixed place; a random
    // stack could land on the records being compared.
    wsc.cpu.ss = 0;
    wsc.cpu.sp = w::kStack;
    put_party(wsc);
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 4; ++i) wsc.ram[0xD000 + 31 * k + 11 + i] = d.byte();
      // Only the first byte of each slot is redrawn; the second stays as put_party left it.
      for (int s = 0; s < 8; ++s) {
        wsc.ram[0xD000 + 31 * k + 15 + 2 * s] = d.one_of<std::uint8_t>({20, 21, 22, 23, 0xFF, 3});
      }
    }
    for (int i = 0; i < 12; ++i) wsc.ram[0xDD5A + i] = d.byte();
    wsc.ram[0xD6CD] = d.byte(0, 7);
    wsc.ram[0xC80A] = d.byte();
    wsc.ram[0xC80C] = d.byte();
  });
}

// One group's actors: the group's pair at `pair`, its first actor `first`, every record before
// filled with bytes of its own so that what the routine leaves and clears shows.
void group_at(emu::Wsc& wsc, std::uint16_t pair, std::uint8_t monster, std::uint8_t count,
              std::uint8_t first) {
  // This overwrites the default actor records from helper_case. The pattern repeats only after 256
  // bytes, so neighbouring 32-byte records differ.
  for (std::uint16_t at = 0xD71A; at < 0xD71A + 32 * 32; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + 3);
  }
  wsc.ram[pair] = monster;
  wsc.ram[pair + 1] = count;
  wsc.ram[0xDC14] = 0x81;
  wsc.ram[0xDC15] = 0x42;
  wsc.cpu.si = pair;
  // CL carries the first actor and CH is filler, so code that takes the whole of CX for the index
  // gives itself away.
  wsc.cpu.cx = static_cast<std::uint16_t>(0x5A00 | first);
  wsc.cpu.ds = 0x1234;
  wsc.cpu.es = 0x4321;
}

TEST(SetupHelpersAgainstRom, GroupActors) {
  struct Case {
    const char* what;
    std::uint8_t monster, count, first;
  };
  const std::vector<Case> cases = {
      {"none: the first record's slots only", 5, 0, 4},
      {"one", 6, 1, 4},
      {"two after another group", 7, 2, 9},
      {"every kind of gear", setup_data::kGearedMonster, 3, 4},
      {"no gear", setup_data::kBareMonster, 2, 6},
      {"twelve gear ids: eight taken", setup_data::kLongGearMonster, 2, 4},
      {"fifteen", 8, 15, 4},
      {"the last actor", 5, 1, 30},
      {"ending at the last actor", 9, 4, 27},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(helper_case(kInitGroup, [k](emu::Wsc& wsc) {
      group_at(wsc, 0xD6D7, k.monster, k.count, k.first);
    }));
  }
}

TEST(SetupHelpersAgainstRom, GroupActorsRandomly) {
  DiffCase c = helper_case(kInitGroup, [](emu::Wsc&) {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ss = 0;
    wsc.cpu.sp = w::kStack;
    const std::uint8_t count = d.byte(0, 15);
    // The group must end by actor 30: a count of 15 allows a first actor up to 16, and 16 + 14 =
    // 30. A count of 0 is treated as 1 because the first record's slots are still touched, which
    // keeps the first actor at 30 or below.
    const std::uint8_t first = d.byte(4, static_cast<std::uint8_t>(31 - std::max<int>(count, 1)));
    group_at(wsc, d.one_of<std::uint16_t>({0xD6D5, 0xD6D7, 0xD6D9}), d.byte(5, 11), count, first);
    // Random bytes replace group_at's fixed pattern, so this has to follow the call.
    for (std::uint16_t at = 0xD71A; at < 0xD71A + 32 * 32; ++at) wsc.ram[at] = d.byte();
    wsc.ram[0xDC14] = d.byte();
    wsc.ram[0xDC15] = d.byte();
  });
}

TEST(SetupHelpersAgainstRom, TablePointer) {
  for (const std::uint8_t id : {0, 1, 57, 199}) {
    SCOPED_TRACE(int{id});
    TAMROK_EXPECT_SAME_AS_ROM(helper_case(kTablePointer, [id](emu::Wsc& wsc) {
      // The id is in AL; 0xA5 in AH shows whether the routine widens the id properly.
      wsc.cpu.ax = static_cast<std::uint16_t>(0xA500 | id);
      wsc.cpu.es = 0x1234;
    }));
  }
}

TEST(SetupHelpersAgainstRom, ItemTallies) {
  struct Case {
    const char* what;
    int holder, slot;  // holder -1: nobody
    std::uint8_t tally;
  };
  // Tallies of 0 and 0xFF sit at the byte's ends, where a step down or up wraps.
  const std::vector<Case> cases = {
      {"nobody", -1, 0, 5},
      {"member 0, slot 0", 0, 0, 0},
      {"member 3, slot 7", 3, 7, 0xFF},
      {"enemy 4, slot 3", 4, 3, 0},
      {"enemy 30, slot 7", 30, 7, 0xFF},
      {"two enemies", 12, 1, 9},
  };
  // Both routines take every case, so each also meets an item held only on the other side.
  for (const std::uint32_t address : {kCountEnemies, kUncountParty}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << k.what);
      TAMROK_EXPECT_SAME_AS_ROM(helper_case(address, [k](emu::Wsc& wsc) {
        if (k.holder >= 0) {
          wsc.ram[game::battle_actor_record(k.holder) + game::kActorSlots + 2 * k.slot] = 0xF9;
        }
        // Holder 12 also marks the two-enemy case: enemy 20 gets the same item in its slot 0.
        if (k.holder == 12) wsc.ram[game::battle_actor_record(20) + game::kActorSlots] = 0xF9;
        wsc.ram[0xDCBB] = k.tally;
        wsc.cpu.dx = 0x33F9;
      }));
    }
  }
}

TEST(SetupHelpersAgainstRom, ItemTalliesRandomly) {
  for (const std::uint32_t address : {kCountEnemies, kUncountParty}) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    DiffCase c = helper_case(address, [](emu::Wsc&) {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      d.registers(wsc);
      wsc.cpu.ss = 0;
      wsc.cpu.sp = w::kStack;
      const std::uint8_t item = d.one_of<std::uint8_t>({0xF9, 0xFA, 0xFF, 0});
      wsc.cpu.dx = static_cast<std::uint16_t>((wsc.cpu.dx & 0xFF00) | item);
      for (int n = 0; n < 31; ++n) {
        for (int s = 0; s < 8; ++s) {
          // With 31 x 8 = 248 slots, about four hold the item in each state. The filler stops at
          // 0xF8, so it can match the item by accident only when the item is 0.
          wsc.ram[game::battle_actor_record(n) + game::kActorSlots + 2 * s] =
              d.chance(1, 60) ? item : d.byte(0, 0xF8);
        }
      }
      wsc.ram[0xDCBB] = d.byte();
    });
  }
}

}  // namespace
}  // namespace tamrok::test::setup_helpers
