// The magic weapon, the multi-hit attack and the stat reduction against their stand-ins (or the game's code with TAMROK_TEST_ROM), in the
// battle world: the announcement, the messages, the screens and the animations serve both sides,
// so the comparison is of the handler alone. Their flags are left open.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/attack_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace aw = attack_world;
using Kind = HookRecorder::Kind;

DiffCase attack_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a :
       {0x3401D7u, 0x369E80u, 0x36A36Du, 0x36B1BAu, 0x36B869u, 0x36B902u, 0x36B99Bu, 0x36C35Cu,
        0x3667FEu, 0x3667E6u, 0x366829u, 0x36675Fu, 0x3668FFu, 0x366793u, 0x36A399u, 0x366F80u,
        0x366F2Au, 0x366FFDu, 0x367129u, 0x370160u, 0x370360u, 0x371F00u}) {
    callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(address, aw::standin_image(), callees, std::move(setup));
  for (const game::Routine& r : aw::rows()) {
    if (r.address >= 0x370000) c.stand_ins.push_back(r);
  }
  return c;
}

// `actor` uses `item` (slot 0 with `slot_byte`, also under its list cursor) on `target`, which
// chose `chosen`; RAM 0xDBF7 = `count`.
void duel(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t slot_byte,
          std::uint8_t chosen, std::uint8_t count) {
  h::battle(wsc, actor, target, item, chosen);
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorSlots] = item;
  wsc.ram[r + game::kActorSlots + 1] = slot_byte;
  wsc.ram[game::kCommandRows + (actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = count;
}

TEST(AttacksAgainstRom, MagicWeaponAndMultiHit) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t item, slot_byte, actor_agility, strength, target_agility, defense, chosen, count;
    std::uint8_t byte;
  };
  const std::vector<Case> cases = {
      {"wand, first call, tripled", aw::kMagicWeapon, 0, 4, aw::kWand, 0xFE, 50, 0, 10, 200, 0xFF,
       0, 0x10},
      {"wand, slot 30 against a guard", aw::kMagicWeapon, 1, 5, aw::kWand, 30, 50, 0, 10, 60,
       h::kShield, 1, 0x40},
      {"wand misses", aw::kMagicWeapon, 2, 6, aw::kWand, 0xFE, 50, 0, 200, 0, 0xFF, 1, 0x00},
      {"wand equal to the defence, drain answer", aw::kMagicWeapon, 0, 4, aw::kWand, 30, 50, 0, 10,
       129, h::kThorns, 1, 0x40},
      {"enemy's wand on a member, knock-out", aw::kMagicWeapon, 4, 1, aw::kWand, 0xFE, 50, 0, 10, 0,
       0xFF, 1, 0x40},
      {"flail, first call", aw::kMultiHit, 0, 4, aw::kFlail, 5, 30, 40, 30, 20, 0xFF, 0, 0x01},
      {"flail, some strikes miss", aw::kMultiHit, 1, 5, aw::kFlail, 5, 0, 40, 40, 10, h::kShield,
       1, 0x30},
      {"flail, nothing through, counterattack", aw::kMultiHit, 0, 4, aw::kFlail, 5, 50, 40, 0, 255,
       h::kBarbs, 1, 0x01},
      // The 256 strikes of a count of 0 are left to the world's test: interpreted, they take a
      // frame longer and the frame counter RAM 0xC80C differs.
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = attack_case(k.handler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, k.slot_byte, k.chosen, k.count);
      h::put_stats(wsc, k.actor, {.strength = k.strength, .agility = k.actor_agility});
      h::put_stats(wsc, k.target, {.strength = 6, .defense = k.defense, .agility = k.target_agility});
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Every item of the two handlers' tables of effects, under a party member's list cursor on its
// first blow on an enemy, plays its own animation with its own palette (RAM 0xDC12): a slip in
// one item or palette of a table tells. The blow itself is the first call of each handler's case
// above.
TEST(AttacksAgainstRom, EveryItemOfTheEffectTables) {
  struct Table {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item, slot_byte, actor_agility, strength, target_agility, defense, byte;
    std::vector<std::uint8_t> cursors;
  };
  const std::vector<Table> tables = {
      {"magic weapon", aw::kMagicWeapon, aw::kWand, 0xFE, 50, 0, 10, 200, 0x10,
       {0x72, 0x73, 0x74, 0x75, 0x76, 0x77}},
      {"multi-hit", aw::kMultiHit, aw::kFlail, 5, 30, 40, 30, 20, 0x01,
       {0x93, 0x94, 0x9A, 0xF7, 0x96, 0x97, 0x98, 0x99}},
  };
  for (const Table& k : tables) {
    for (const std::uint8_t cursor : k.cursors) {
      SCOPED_TRACE(::testing::Message() << k.what << ", item 0x" << std::hex << int{cursor});
      DiffCase c = attack_case(k.handler, [k, cursor](emu::Wsc& wsc) {
        duel(wsc, 0, 4, k.item, k.slot_byte, 0xFF, 0);
        wsc.ram[game::battle_actor_record(0) + game::kActorSlots] = cursor;
        h::put_stats(wsc, 0, {.strength = k.strength, .agility = k.actor_agility});
        h::put_stats(wsc, 4, {.strength = 6, .defense = k.defense, .agility = k.target_agility});
        wsc.ram[0xDC12] = 0xEE;
        h::next_random_byte(wsc, k.byte);
      });
      // The two effects only these items play serve both sides, as the others do.
      c.callees.push_back(w::row_at(0x371900));
      c.callees.push_back(w::row_at(0x371B00));
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Drawn states for the magic weapon: either side wielding it, its slot byte about the uses kept
// (0xFE, 0xFF, 0, 1, 30), both sides' agility and defence about the draws, the target's choice,
// the call count and the draw.
TEST(AttacksAgainstRom, MagicWeaponFromDrawnStates) {
  DiffCase c = attack_case(aw::kMagicWeapon, [](emu::Wsc& wsc) {
    duel(wsc, 0, 4, aw::kWand, 0xFE, 0xFF, 1);
  });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    const bool reversed = d.chance(1, 3);
    const int actor = reversed ? d.one_of<int>({4, 6}) : d.one_of<int>({0, 1, 2});
    const int target = reversed ? d.one_of<int>({0, 1}) : d.one_of<int>({4, 5, 6});
    duel(wsc, actor, target, aw::kWand, d.one_of<std::uint8_t>({0xFE, 0xFF, 0, 1, 30, d.byte()}),
         d.one_of<std::uint8_t>({0xFF, 0xFF, h::kShield, h::kThorns, h::kBarbs}),
         d.chance(1, 4) ? 0 : d.byte(1, 2));
    const auto edge = [&d] { return d.one_of<std::uint8_t>({0, 1, 10, 50, 128, 129, 255, d.byte()}); };
    h::put_stats(wsc, actor, {.strength = d.byte(), .agility = edge(), .magic = d.byte()});
    h::put_stats(wsc, target, {.strength = d.byte(0, 20), .defense = edge(), .agility = edge()});
    wsc.ram[game::battle_actor_record(target) + 2] = d.one_of<std::uint8_t>({0, 0x04, 0x40});
    h::next_random_byte(wsc, d.byte());
  });
}

TEST(AttacksAgainstRom, StatReduction) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, field, value, count, byte;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {"strength, first call with the tremble", 0, 4, aw::kTremble, 7, 90, 0, 0x80,
       {{Kind::veto, write, {4, 7, 79}}}},
      {"missed", 1, 5, aw::kSandTrap, 7, 90, 1, 0x00, {}},
      {"agility of a member", 5, 1, aw::kSapper + 1, 9, 255, 1, 0x00,
       {{Kind::veto, write, {1, 9, 224}}}},
      {"magic, a loss of 0", 4, 6, aw::kSapper + 2, 10, 7, 1, 0x40, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = attack_case(aw::kStatReduction, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, 3, 0xFF, k.count);
      wsc.ram[game::battle_actor_record(k.target) + k.field] = k.value;
      h::next_random_byte(wsc, k.byte);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
