// The stance, weapon, technique and blade handlers, the chainsaw and their messages against their
// stand-ins (or the game's code
// with TAMROK_TEST_ROM), in the battle world: the announcement, the resolvers, the messages, the
// animations and the world's stand-ins serve both sides, so the comparison is of the handler
// alone. The handlers keep every register; their flags are left open.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/handler_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
using Kind = HookRecorder::Kind;

const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image =
      hw::cartridge(load_cartridge("handler_standins")).bytes();
  return image;
}

// The engine's routines, the messages and the animations the handlers reach.
constexpr std::uint32_t kCallees[] = {
    0x366E36, 0x366F2A, 0x366F80, 0x366FFD, 0x367129, 0x36A399, 0x369E80, 0x3667E6, 0x366700,
    0x36671E, 0x36B1BA, 0x36A18B, 0x36A6CC, 0x36ACBF, 0x36ACEB, 0x36AD72, 0x36AF72,
    0x370160, 0x370360, 0x370570, 0x371700, 0x371900, 0x371B00, 0x371D00};

// A world case of the handler or message at `address` with the hit world's stand-ins and engine
// rows (the miss message among them, translated on both sides), the animations' stand-ins and the callees above.
DiffCase handler_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  callees.push_back(w::row_at(0x3401D7));
  for (const std::uint32_t a : kCallees) {
    if (a != address) callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(address, world_rom(), callees, std::move(setup));
  for (const game::Routine& r : hw::animation_rows()) c.stand_ins.push_back(r);
  return c;
}

// `actor` uses `item` (also under its list cursor, slot 0) on `target`, which chose `chosen`.
void duel(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t chosen,
          std::uint8_t count) {
  h::battle(wsc, actor, target, item, chosen);
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorSlots] = item;
  wsc.ram[r + game::kActorSlots + 1] = 3;
  wsc.ram[game::kCommandRows + (actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = count;
}

TEST(HandlersAgainstRom, Slayers) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint16_t field;
    std::uint8_t kind, strength, actor_status, count, byte;
    std::vector<ExpectedHook> hooks;
  };
  // Table bytes: 0x4D draws 30 of 0..100, 0x50 draws 31.
  const std::vector<Case> cases = {
      {"element, another kind, first call",
       hw::kElementSlayer,
       hw::kElementBlade,
       0,
       4,
       12,
       0x01,
       30,
       0,
       0,
       0x80,
       {}},
      {"species, another kind, enemy on member",
       hw::kSpeciesSlayer,
       hw::kSpeciesBlade,
       5,
       2,
       1,
       0x0F,
       30,
       0,
       0,
       0x20,
       {}},
      {"element, slain enemy",
       hw::kElementSlayer,
       hw::kElementBlade,
       1,
       5,
       12,
       0x06,
       30,
       0,
       1,
       0x4D,
       {{Kind::veto, write, {5, 2, 0x01}}, {Kind::veto, write, {5, 3, 0}}}},
      {"species, slain member",
       hw::kSpeciesSlayer,
       hw::kSpeciesBlade,
       6,
       3,
       1,
       0x10,
       30,
       0,
       1,
       0x4D,
       {{Kind::veto, write, {3, 2, 0x01}}, {Kind::veto, write, {3, 3, 0}}}},
      {"species, strength, first call",
       hw::kSpeciesSlayer,
       hw::kSpeciesBlade,
       2,
       4,
       1,
       0x20,
       77,
       0,
       0,
       0x50,
       {}},
      {"element, cursed strength 7",
       hw::kElementSlayer,
       hw::kElementBlade,
       1,
       6,
       12,
       0x04,
       7,
       0x04,
       1,
       0xFF,
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = handler_case(k.handler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, 0xFF, k.count);
      h::put_stats(wsc, k.actor, {.strength = k.strength, .agility = 80});
      h::put_stats(wsc, k.target, {.defense = 3, .agility = 20});
      wsc.ram[game::battle_actor_record(k.target) + k.field] = k.kind;
      wsc.ram[game::battle_actor_record(k.actor) + 2] = k.actor_status;
      h::next_random_byte(wsc, k.byte);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(HandlersAgainstRom, AgilityWeaponFromDrawnStates) {
  DiffCase c = handler_case(hw::kAgilityWeapon,
                            [](emu::Wsc& wsc) { duel(wsc, 0, 4, hw::kRapier, 0xFF, 0); });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    const int actor = d.one_of<int>({0, 2, 5});
    const int target = actor < 4 ? d.one_of<int>({4, 6}) : d.one_of<int>({1, 3});
    const std::uint8_t item = d.one_of<std::uint8_t>({hw::kRapier, hw::kPlainRapier, 0x2D, 0xAC});
    const std::uint8_t chosen = d.one_of<std::uint8_t>({0xFF, h::kShield, h::kBarbs, h::kDullMark});
    duel(wsc, actor, target, item, chosen, d.byte(0, 1));
    h::put_stats(
        wsc, actor,
        {.strength = d.byte(), .agility = d.one_of<std::uint8_t>({0, 3, 4, 40, 255, d.byte()})});
    h::put_stats(wsc, target,
                 {.strength = d.byte(0, 20),
                  .defense = d.one_of<std::uint8_t>({0, 1, 60, 255, d.byte()}),
                  .protection = d.one_of<std::uint8_t>({0, 0x40, 0xBF})});
    wsc.ram[game::battle_actor_record(actor) + 2] = d.one_of<std::uint8_t>({0, 0x08, 0x04});
    wsc.ram[game::battle_actor_record(target) + 2] = d.one_of<std::uint8_t>({0, 0x04});
    h::next_random_byte(wsc, d.byte());
  });
}

TEST(HandlersAgainstRom, Chainsaw) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, strength, defense, target_status, chosen, count, byte;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      // The animation of a first call draws too: a strength at the passive bits cuts whatever
      // the draw.
      {"cut, first call",
       0,
       4,
       hw::kChainsawItem,
       50,
       60,
       0,
       0xFF,
       0,
       0x00,
       {{Kind::veto, write, {4, 2, 0x01}}, {Kind::veto, write, {4, 3, 0}}}},
      {"miss", 0, 4, hw::kChainsawItem, 20, 60, 0, 0xFF, 1, 0x00, {}},
      {"cut, enemy on member",
       5,
       1,
       hw::kChainsawItem,
       50,
       60,
       0,
       0xFF,
       0,
       0xFF,
       {{Kind::veto, write, {1, 2, 0x01}}, {Kind::veto, write, {1, 3, 0}}}},
      {"quartered cut",
       2,
       6,
       hw::kPlainChainsaw,
       48,
       13,
       0x40,
       h::kShield,
       1,
       0xFF,
       {{Kind::veto, write, {6, 2, 0x41}}, {Kind::veto, write, {6, 3, 0}}}},
      {"no cut, counterattack", 1, 5, hw::kPlainChainsaw, 50, 10, 0, h::kBarbs, 1, 0xFF, {}},
      {"no cut, cursed target", 1, 4, hw::kChainsawItem, 50, 60, 0x04, h::kDullMark, 0, 0xC0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = handler_case(hw::kChainsaw, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, k.chosen, k.count);
      h::put_stats(wsc, k.actor, {.strength = k.strength});
      h::put_stats(wsc, k.target, {.strength = 6, .defense = k.defense});
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.target_status;
      h::next_random_byte(wsc, k.byte);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(HandlersAgainstRom, Stances) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t item, count;
  };
  const std::vector<Case> cases = {
      {"defend, a member's buckler", hw::kDefend, 1, 5, hw::kBuckler, 0},
      {"defend, a member's aura", hw::kDefend, 0, 2, hw::kAura, 0},
      {"defend, no effect", hw::kDefend, 2, 4, hw::kStance, 0},
      {"defend, an enemy", hw::kDefend, 5, 1, hw::kBuckler, 0},
      {"defend, a later call", hw::kDefend, 1, 5, hw::kBuckler, 1},
      {"barrier, a member's holy ward", hw::kBarrier, 3, 6, hw::kHolyWard, 0},
      {"barrier, any other item", hw::kBarrier, 0, 4, hw::kSword, 0},
      {"barrier, an enemy, a later call", hw::kBarrier, 6, 0, hw::kWard, 2},
      {"counter stance", hw::kCounterStance, 2, 5, hw::kStance, 0},
      {"counter stance, a later call", hw::kCounterStance, 2, 5, hw::kStance, 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = handler_case(k.handler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, 0xFF, k.count);
      wsc.ram[game::battle_actor_record(k.actor) + 11] = 0x81;
      wsc.ram[0xDC12] = 0xEE;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(HandlersAgainstRom, StrengthWeaponTechniqueAndBlades) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t item, chosen, count, byte;
  };
  const std::vector<Case> cases = {
      {"strength weapon, hit effect", hw::kStrengthWeapon, 0, 4, hw::kSword, 0xFF, 0, 0x90},
      {"strength weapon, effect 4", hw::kStrengthWeapon, 1, 6, 0x89, h::kShield, 0, 0x20},
      {"strength weapon, any other item", hw::kStrengthWeapon, 2, 5, hw::kRapier, 0xFF, 0, 0xE0},
      {"strength weapon, enemy on member", hw::kStrengthWeapon, 5, 1, hw::kSword, h::kBarbs, 0,
       0x70},
      {"technique, hit effect", hw::kTechnique, 0, 4, hw::kTechniqueItem, 0xFF, 0, 0x90},
      {"technique, guarded", hw::kTechnique, 1, 5, hw::kPlainTechnique, h::kShield, 1, 0x30},
      {"technique, drained back", hw::kTechnique, 6, 2, hw::kTechniqueItem, h::kLeech, 0, 0xF0},
      {"technique, countered", hw::kTechnique, 3, 6, hw::kPlainTechnique, h::kBarbs, 1, 0x00},
      {"shattering, first call", hw::kShattering, 0, 4, hw::kGlassBlade, 0xFF, 0, 0x55},
      {"shattering, enemy on member", hw::kShattering, 4, 3, hw::kGlassBlade, h::kShield, 1, 0xAA},
      {"revenge, first call", hw::kRevenge, 2, 5, hw::kRevengeBlade, 0xFF, 0, 0xC0},
      {"revenge, on a member", hw::kRevenge, 6, 1, hw::kRevengeBlade, h::kShield, 0, 0x40},
      {"revenge, a later call", hw::kRevenge, 2, 6, hw::kRevengeBlade, 0xFF, 1, 0x40},
      {"decisive, first call", hw::kDecisive, 1, 6, hw::kDecisiveBlade, h::kShield, 0, 0x80},
      {"decisive, enemy on member", hw::kDecisive, 5, 0, hw::kDecisiveBlade, 0xFF, 1, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = handler_case(k.handler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, k.chosen, k.count);
      h::put_stats(wsc, k.actor, {.strength = 37, .agility = 90, .magic = 130});
      h::put_stats(wsc, k.target,
                   {.strength = 23, .defense = 41, .agility = 12, .protection = 0x40});
      wsc.ram[game::battle_actor_record(k.actor) + 2] = 0x04;
      wsc.ram[game::battle_actor_record(k.target) + 2] = static_cast<std::uint8_t>(k.byte & 0x04);
      wsc.ram[0xDC0B] = 0x21;
      wsc.ram[0xDC0C] = 0x00;
      wsc.ram[0xDC12] = 0xEE;
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Every item of each handler's table of effects, under a party member's cursor on its first blow
// on an enemy, plays its own animation with its own palette (RAM 0xDC12); an item one off a
// listed one would play the table's last row instead, so a slip in an item or a palette tells.
TEST(HandlersAgainstRom, EveryItemOfTheEffectTables) {
  struct Table {
    const char* what;
    std::uint32_t handler;
    std::vector<std::uint8_t> items;
  };
  const std::vector<Table> tables = {
      {"strength weapon", hw::kStrengthWeapon,
       {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x35, 0x36, 0x87, 0x88, 0x89, 0x8C,
        0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x8B, 0xA7, 0xB8, 0x95, 0x9D, 0xCC}},
      {"element slayer", hw::kElementSlayer, {0x11, 0x2A, 0x2B, 0x2C, 0xE5}},
      {"species slayer", hw::kSpeciesSlayer, {0x26, 0x27, 0x28, 0x29}},
      {"agility weapon", hw::kAgilityWeapon, {0x2D, 0x2E, 0x2F, 0xAC, 0x8A, 0x30, 0xC4}},
      {"technique", hw::kTechnique, {0x31, 0x32}},
      {"chainsaw", hw::kChainsaw, {0x92, 0x42}},
      {"defend", hw::kDefend, {0x4B, 0x4C, 0x4D, 0xE3, 0xF3}},
      {"barrier", hw::kBarrier, {0x13, 0x4E, 0x4F, 0x50, 0x51}},
  };
  for (const Table& table : tables) {
    for (const std::uint8_t item : table.items) {
      SCOPED_TRACE(::testing::Message() << table.what << ", item 0x" << std::hex << int{item});
      DiffCase c = handler_case(table.handler, [item](emu::Wsc& wsc) {
        duel(wsc, 0, 4, item, 0xFF, 0);
        h::put_stats(wsc, 0, {.strength = 37, .agility = 90, .magic = 130});
        h::put_stats(wsc, 4, {.strength = 23, .defense = 41, .agility = 12, .protection = 0x40});
        wsc.ram[0xDC12] = 0xEE;
        h::next_random_byte(wsc, 0x90);
      });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// What a slaying handler asks the host: a target that starts standing with more HP than its blow
// takes and ends knocked out was slain by the handler itself (its status, then its HP).
std::vector<ExpectedHook> slain(const emu::Wsc& rom) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  const int target = rom.ram[game::kActionTarget];
  const std::uint8_t status = rom.ram[game::battle_actor_record(target) + 2];
  if ((status & 0x01) == 0) return {};
  return {{Kind::veto, write, {target, 2, status}}, {Kind::veto, write, {target, 3, 0}}};
}

// A drawn duel for the handlers below: either side striking, `item` or its plain twin, the
// target's choice, stats about the draws (0, 1, 30, 31, 77, 255), statuses about the cursed and
// the guarded bits, the target's kinds, the call count (the first plays the animation) and the
// draw. The target stands with 999 HP, more than a blow takes, so only a slaying fells it.
void drawn_duel(Draw& d, emu::Wsc& wsc, std::uint8_t item, std::uint8_t plain) {
  const bool reversed = d.chance(1, 3);
  const int actor = reversed ? d.one_of<int>({4, 6}) : d.one_of<int>({0, 1, 3});
  const int target = reversed ? d.one_of<int>({0, 2}) : d.one_of<int>({4, 5, 6});
  duel(wsc, actor, target, d.chance(3, 4) ? item : plain,
       d.one_of<std::uint8_t>({0xFF, h::kShield, h::kBarbs, h::kDullMark, h::kLeech}),
       d.chance(1, 4) ? 0 : d.one_of<std::uint8_t>({1, 2, 255}));
  const auto stat = [&d] { return d.one_of<std::uint8_t>({0, 1, 30, 31, 77, 255, d.byte()}); };
  h::put_stats(wsc, actor,
               {.strength = stat(), .agility = stat(), .magic = stat(), .elements = d.byte()});
  h::put_stats(wsc, target,
               {.strength = d.byte(0, 20),
                .defense = stat(),
                .agility = stat(),
                .protection = d.one_of<std::uint8_t>({0, 0x40, 0xBF, d.byte()})});
  const std::uint16_t t = game::battle_actor_record(target);
  wsc.ram[t + 1] = d.one_of<std::uint8_t>({0x0F, 0x10, 0x20, 0x30, d.byte()});
  wsc.ram[t + 12] = d.one_of<std::uint8_t>({0x01, 0x02, 0x04, 0x06, 0xFF, d.byte()});
  wsc.ram[game::battle_actor_record(actor) + 2] = d.one_of<std::uint8_t>({0, 0x04, 0x08, 0x40});
  wsc.ram[t + 2] = d.one_of<std::uint8_t>({0, 0x04, 0x40, 0x44});
  wsc.ram[t + 3] = static_cast<std::uint8_t>(999);
  wsc.ram[t + 4] = static_cast<std::uint8_t>(999 >> 8);
  wsc.ram[t + game::kActorMaxHp] = static_cast<std::uint8_t>(999);
  wsc.ram[t + game::kActorMaxHp + 1] = static_cast<std::uint8_t>(999 >> 8);
  wsc.ram[0xDC0B] = d.byte();
  wsc.ram[0xDC0C] = 0x00;
  wsc.ram[0xDC12] = 0xEE;
  h::next_random_byte(wsc, d.one_of<std::uint8_t>({0x00, 0x4D, 0x50, 0xFF, d.byte()}));
}

TEST(HandlersAgainstRom, SlayersStancesAndBladesFromDrawnStates) {
  struct Handler {
    std::uint32_t address;
    std::uint8_t item, plain;
  };
  const Handler handlers[] = {
      {hw::kElementSlayer, hw::kElementBlade, hw::kSword},
      {hw::kSpeciesSlayer, hw::kSpeciesBlade, hw::kSword},
      {hw::kChainsaw, hw::kChainsawItem, hw::kPlainChainsaw},
      {hw::kDefend, hw::kBuckler, hw::kStance},
      {hw::kDefend, hw::kAura, hw::kStance},
      {hw::kBarrier, hw::kHolyWard, hw::kWard},
      {hw::kCounterStance, hw::kStance, hw::kSword},
      {hw::kStrengthWeapon, hw::kSword, hw::kRapier},
      {hw::kTechnique, hw::kTechniqueItem, hw::kPlainTechnique},
      {hw::kShattering, hw::kGlassBlade, hw::kGlassBlade},
      {hw::kRevenge, hw::kRevengeBlade, hw::kRevengeBlade},
      {hw::kDecisive, hw::kDecisiveBlade, hw::kDecisiveBlade},
  };
  for (const Handler& k : handlers) {
    SCOPED_TRACE("handler " + std::to_string(k.address) + " item " + std::to_string(k.item));
    DiffCase c = handler_case(k.address, [](emu::Wsc& wsc) { duel(wsc, 0, 4, hw::kSword, 0xFF, 0); });
    // Only the slayers and the chainsaw fell a target themselves; the others' blows fell it
    // through the resolvers, which ask the host on both sides.
    if (k.address == hw::kElementSlayer || k.address == hw::kSpeciesSlayer ||
        k.address == hw::kChainsaw) {
      c.hooks_after = slain;
    }
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        c, 200, [k](Draw& d, emu::Wsc& wsc) { drawn_duel(d, wsc, k.item, k.plain); });
  }
}

TEST(HandlersAgainstRom, Messages) {
  for (const std::uint32_t address :
       {0x36A18Bu, 0x36A6CCu, 0x36ACBFu, 0x36ACEBu, 0x36AD72u, 0x36AF72u}) {
    SCOPED_TRACE(std::to_string(address));
    // The item under the actor's list cursor is not the action's, so that a message naming the
    // action's item shows which of the two it names.
    DiffCase c = handler_case(address, [](emu::Wsc& wsc) {
      duel(wsc, 2, 5, hw::kHolyWard, 0xFF, 0);
      wsc.ram[game::battle_actor_record(2) + game::kActorSlots] = hw::kSword;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
