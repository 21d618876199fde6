// The defence increase, the strength and defence replacements, the agility increase, the
// no-effect action and the consume against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), each on its registered row, in the battle world: the announcements, the
// record and item helpers, the formulas, the meter, the popups, the knock-out check, the hit
// resolvers, the messages, the sound, the frame wait and the animations serve both sides, so the
// comparison is of the handler alone. The tables sit at the edges: sums at 255 and one past,
// stats just below, at and above the power, HP at the damage and one above, the call count at 0,
// 1 and 0xFF.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/self_action_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace sw = self_action_world;
using Kind = HookRecorder::Kind;

const int kWrite = static_cast<int>(game::hooks::VB::battle_actor_write);

// The handler at `address` on its registered row, with what it calls on both sides.
DiffCase stat_action_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a : hw::kHandlerCallees) callees.push_back(w::row_at(a));
  for (const std::uint32_t a :
       {0x340000u, 0x36A1DCu, 0x366955u, 0x366973u, 0x36AE3Au, 0x36AED6u, 0x36AD9Eu, 0x36A771u,
        0x36B7ACu, 0x36B1BAu, 0x36AB5Au, 0x36BC84u, sw::kEffect5, sw::kLiquidJet,
        sw::kDefenseIncreaseEffect, hw::kProtectiveAura}) {
    callees.push_back(w::row_at(a));
  }
  return w::world_case(address, sw::standin_image(), callees, std::move(setup));
}

// `actor` acts with `item` on `target` (which chose `chosen`), the item under a member's list
// cursor being `selected`; RAM 0xDBF7 = `count`.
void act(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t selected,
         std::uint8_t chosen, std::uint8_t count) {
  h::battle(wsc, actor, target, item, chosen);
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorSlots] = selected;
  wsc.ram[r + game::kActorSlots + 1] = 5;
  wsc.ram[game::kCommandRows + (actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = count;
  wsc.ram[0xDC12] = 0xEE;
  wsc.ram[0xDCD3] = 1;
}

std::uint8_t& stat(emu::Wsc& wsc, int index, int offset) {
  return wsc.ram[game::battle_actor_record(index) + offset];
}

void set_hp(emu::Wsc& wsc, int index, std::uint16_t hp) {
  const std::uint16_t r = game::battle_actor_record(index);
  wsc.ram[r + 3] = static_cast<std::uint8_t>(hp);
  wsc.ram[r + 4] = static_cast<std::uint8_t>(hp >> 8);
}

TEST(StatActionsAgainstRom, DefenseIncrease) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t defense, status, count;
  };
  const std::vector<Case> cases = {
      {"a member's first: the animation, 40 + 10", 0, 4, 40, 0, 0},
      {"245 + 10 reaches 255", 1, 5, 245, 0, 0},
      {"246 + 10 wraps to 0", 0, 6, 246, 0, 1},
      {"cursed: the raw defence rises", 0, 4, 40, 0x04, 0},
      {"an enemy's: no animation", 4, 2, 0, 0, 0},
      {"a later call: no announcement", 3, 5, 100, 0, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = stat_action_case(sw::kDefenseIncrease, [k](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, sw::kBulwark, sw::kBulwark, 0xFF, k.count);
      h::put_stats(wsc, k.target, {.defense = k.defense});
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
    });
    // A wrap (246 + 10) is written straight: no host is asked about it.
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(StatActionsAgainstRom, Replacements) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t item, selected, before, count;
  };
  // Strength 30 (0xF4 with the aura) and defence 60 (0xF5 with the aura).
  const std::vector<Case> cases = {
      {"strength: the aura turns it on the actor", sw::kStrengthReplacement, 0, 4, sw::kMight,
       sw::kMight, 29, 0},
      {"strength: another item, the target's, equal", sw::kStrengthReplacement, 1, 5,
       sw::kPlainMight, sw::kPlainMight, 30, 0},
      {"strength: lowered from 31", sw::kStrengthReplacement, 2, 6, sw::kPlainMight,
       sw::kPlainMight, 31, 0},
      {"strength: an enemy's, no aura", sw::kStrengthReplacement, 4, 1, sw::kMight, sw::kMight, 5,
       0},
      {"strength: a later call only counts", sw::kStrengthReplacement, 0, 4, sw::kMight,
       sw::kMight, 10, 1},
      {"defence: the aura, on an enemy", sw::kDefenseReplacement, 0, 4, sw::kHarden, sw::kHarden,
       59, 0},
      {"defence: the strength aura's item, still the actor's, lowered", sw::kDefenseReplacement, 3, 6,
       sw::kPlainHarden, sw::kHarden - 1, 61, 0},
      {"defence: an enemy's own, equal", sw::kDefenseReplacement, 5, 2, sw::kHarden, sw::kHarden,
       60, 0},
      {"defence: a later call only counts", sw::kDefenseReplacement, 1, 4, sw::kHarden,
       sw::kHarden, 10, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const bool strength = k.handler == sw::kStrengthReplacement;
    const int offset = strength ? 7 : 8;
    const std::uint8_t power = strength ? 30 : 60;
    // Whose stat: the defence always the actor's; the strength the actor's after its aura.
    const bool aura = k.actor < game::kPartyActors && k.selected == k.item &&
                      (k.item == sw::kMight || k.item == sw::kHarden);
    const int whose = !strength || aura ? k.actor : k.target;
    DiffCase c = stat_action_case(k.handler, [k, offset, whose](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, k.item, k.selected, 0xFF, k.count);
      stat(wsc, k.actor, offset) = 0x77;
      stat(wsc, k.target, offset) = 0x77;
      stat(wsc, whose, offset) = k.before;
    });
    if (k.count == 0 && k.before > power) {
      c.hooks = {{Kind::veto, kWrite, {whose, offset, power}}};
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(StatActionsAgainstRom, AgilityIncreaseAndNoEffect) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t agility, count;
  };
  const std::vector<Case> cases = {
      {"agility: a member's, 245 + 10 reaches 255", sw::kAgilityIncrease, 0, 4, 245, 0},
      {"agility: 246 + 10 wraps to 0", sw::kAgilityIncrease, 2, 6, 246, 0},
      {"agility: an enemy's own, no animation", sw::kAgilityIncrease, 5, 1, 40, 0},
      {"agility: a later call only counts", sw::kAgilityIncrease, 0, 4, 40, 1},
      {"no effect: the first call", sw::kNoEffect, 0, 4, 0, 0},
      {"no effect: an enemy's first", sw::kNoEffect, 6, 3, 0, 0},
      {"no effect: a later call only counts", sw::kNoEffect, 1, 5, 0, 1},
      {"no effect: the count wraps", sw::kNoEffect, 1, 5, 0, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint8_t item = k.handler == sw::kNoEffect ? sw::kShrug : sw::kHaste;
    DiffCase c = stat_action_case(k.handler, [k, item](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, item, item, 0xFF, k.count);
      stat(wsc, k.actor, 9) = k.agility;
      stat(wsc, k.target, 9) = 77;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(StatActionsAgainstRom, Consume) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, selected, chosen;
    std::uint16_t hp;  // the damage is 2 + 3 = 5 (the actor's magic is below 4)
    std::uint8_t count;
  };
  const std::vector<Case> cases = {
      {"the maw: effect 5, survives on 6, the drain answers", 0, 4, sw::kMaw, sw::kMaw, h::kThorns,
       6, 0},
      {"the spray: the jet, drain and status: the drain alone", 1, 5, sw::kSpray, sw::kSpray,
       h::kLeech, 100, 0},
      {"no effect item, the status answers", 2, 6, sw::kTongue, sw::kTongue, h::kCurseCharm, 100,
       0},
      {"the fixed damage answers", 0, 4, sw::kMaw, sw::kTongue, h::kSpikes, 100, 1},
      {"an item with no reaction", 0, 5, sw::kMaw, sw::kMaw, h::kDullMark, 100, 0},
      {"knocked out on 5: no answer", 0, 4, sw::kMaw, sw::kMaw, h::kThorns, 5, 0},
      {"no item chosen", 3, 6, sw::kTongue, sw::kTongue, 0xFF, 100, 0},
      {"an enemy's on a member: no animation", 4, 1, sw::kMaw, sw::kMaw, h::kThorns, 40, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = stat_action_case(sw::kConsume, [k](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, k.item, k.selected, k.chosen, k.count);
      set_hp(wsc, k.target, k.hp);
      h::put_stats(wsc, k.actor, {.magic = 2});
      h::put_stats(wsc, k.target, {.magic = 3});
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Random sides, stats, counts and chosen items; replaced stats kept where no write lowers one, so
// that the host is never asked (the tables above ask it).
TEST(StatActionsAgainstRom, RandomStates) {
  const std::uint8_t kChosen[] = {0xFF, h::kThorns, h::kLeech, h::kCurseCharm, h::kSpikes,
                                  h::kDullMark, h::kShield};
  struct Family {
    std::uint32_t handler;
    std::uint8_t items[3];
  };
  const Family families[] = {
      {sw::kDefenseIncrease, {sw::kBulwark, sw::kBulwark, sw::kBulwark}},
      {sw::kStrengthReplacement, {sw::kMight, sw::kPlainMight, sw::kMight}},
      {sw::kDefenseReplacement, {sw::kHarden, sw::kPlainHarden, sw::kHarden}},
      {sw::kAgilityIncrease, {sw::kHaste, sw::kHaste, sw::kHaste}},
      {sw::kNoEffect, {sw::kShrug, sw::kShrug, sw::kShrug}},
      {sw::kConsume, {sw::kMaw, sw::kSpray, sw::kTongue}},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.handler);
    DiffCase c = stat_action_case(f.handler, [](emu::Wsc&) {});
    const auto draw = [&f, &kChosen](Draw& d, emu::Wsc& wsc) {
      const int actor = static_cast<int>(d.chance(2, 3) ? d.in(0, 3) : d.in(4, 6));
      const int target = static_cast<int>(d.in(0, 6));
      const std::uint8_t item = f.items[d.in(0, 2)];
      const std::uint8_t selected = d.chance(1, 2) ? item : f.items[d.in(0, 2)];
      act(wsc, actor, target, item, selected, kChosen[d.in(0, 6)],
          d.one_of<std::uint8_t>({0, 0, 0, 1, 2, 0xFF}));
      for (int i = 0; i <= 6; ++i) {
        // Replaced stats at or below the power; agility anywhere, its sum wrapping or not (the
        // increase writes it straight).
        h::put_stats(wsc, i, {.strength = d.byte(0, 30), .defense = d.byte(0, 60),
                              .agility = d.byte(), .magic = d.byte(0, 3)});
        stat(wsc, i, 2) = d.one_of<std::uint8_t>({0, 0, 0x04, 0x10});
      }
      set_hp(wsc, target, d.one_of<std::uint16_t>({1, 4, 5, 6, 7, 300}));
      d.registers(wsc);
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
