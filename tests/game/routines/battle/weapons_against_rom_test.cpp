// The HP drain, the bow and the whip against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the action world: the formulas, messages, resolvers and animations they
// call serve both sides, so the comparison is of the handler alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/action_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;

constexpr std::uint32_t kDrainHandler = 0x367463;
constexpr std::uint32_t kBowHandler = 0x367CDC;
constexpr std::uint32_t kWhipHandler = 0x367D84;

const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image =
      a::cartridge(load_cartridge("weapon_standins")).bytes();
  return image;
}

// A case of the handler at `address` in the battle world with the callees the handlers reach
// (the announcement, the formulas, the messages, the resolvers and the animations the cases
// play), the hit world's message stand-ins (the missed message is among the engine rows,
// translated on both sides), and the animations the handlers play with the bomb's line handlers.
DiffCase weapon_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = {w::row_at(0x3401D7)};
  for (const game::Routine& r : h::engine_rows()) callees.push_back(r);
  for (const std::uint32_t at :
       {0x364107u, 0x366F2Au, 0x366FFDu, 0x367129u, 0x3667ABu, 0x36671Eu, 0x3667CAu, 0x3667E6u,
        0x3667FEu, 0x366829u, 0x366700u, 0x369E80u, 0x36A1DCu, 0x36A253u, 0x36A399u,
        0x36A4F7u, 0x36A70Eu, 0x36A7D4u, 0x36B1BAu, 0x36B1E6u, 0x370160u, 0x370770u, 0x3709A0u,
        0x370DC0u, 0x371060u, 0x371270u, 0x371500u, 0x372300u, 0x372A70u}) {
    callees.push_back(w::row_at(at));
  }
  DiffCase c = w::world_case(address, world_rom(), callees, std::move(setup));
  for (const game::Routine& r : a::animation_rows()) c.callees.push_back(r);
  return c;
}

// `actor` against `target` with `item`: stats that differ in every field, the party member's
// cursor on `cursor`, the target's choice `chosen` and the first draw from `byte`.
void duel(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t cursor,
          std::uint8_t chosen, std::uint8_t byte) {
  h::battle(wsc, actor, target, item, chosen);
  if (actor < game::kPartyActors) {
    w::put_actor(wsc, actor, {.hp = 70, .max_hp = 90, .slots = {cursor}});
    wsc.ram[game::kCommandRows + actor] = 0;
    wsc.ram[game::kCommandScrolls + actor] = 0;
  }
  h::put_stats(wsc, actor,
               {.strength = 23, .defense = 7, .agility = 90, .magic = 37, .protection = 0x20});
  h::put_stats(wsc, target, {.strength = 41, .defense = 17, .agility = 30, .magic = 12});
  wsc.ram[0xDD73] = 0x77;
  wsc.ram[0xDC12] = 0x55;
  wsc.ram[0xDCD3] = 0x66;
  h::next_random_byte(wsc, byte);
}

TEST(WeaponsAgainstRom, HpDrain) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t cursor, chosen, species, byte, count;
    std::uint16_t target_hp;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"an immune species", 1, 5, 0xFF, 0xFF, 0x10, 0x80, 1, 300},
      {"a miss", 1, 5, 0xFF, 0xFF, 0, 0xFF, 1, 300},
      {"a hit with the glow", 1, 2, 0xFF, 0xFF, 0, 0x10, 0, 300},
      {"a hit that fells", 5, 2, 0xFF, 0xFF, 0, 0x10, 1, 20},
      {"a hit with the drain's animation", 1, 5, 0xB7, 0xFF, 0, 0x10, 0, 300},
      {"a hit and the fixed damage back", 1, 5, 0xFF, h::kSpikes, 0, 0x10, 1, 300},
      {"a hit and the drain back", 5, 1, 0xFF, h::kThorns, 0, 0x10, 1, 300},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = weapon_case(kDrainHandler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, a::kDrain, k.cursor, k.chosen, k.byte);
      wsc.ram[game::battle_actor_record(k.target) + 1] = k.species;
      a::set_hp(wsc, k.target, k.target_hp, 300);
      wsc.ram[game::kEntryActionCount] = k.count;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(WeaponsAgainstRom, BowAndWhip) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t cursor, status;
    int draw;
    std::uint8_t count;
    int entry;  // the target's order entry, -1 none
  };
  // The bow: accuracy 50 less agility 30 is 20, or 35 when blind halves it. The whip: accuracy 0
  // plus agility 90 less the target's 30 is 60.
  // clang-format off
  const std::vector<Case> cases = {
      {"bow: below the threshold", kBowHandler, 1, 5, 0xFF, 0, 19, 1, -1},
      {"bow: at the threshold", kBowHandler, 1, 5, 0xFF, 0, 20, 1, -1},
      {"bow: blind", kBowHandler, 1, 5, 0xFF, 0x08, 34, 1, -1},
      {"bow: animated", kBowHandler, 1, 5, 0x3C, 0, 100, 0, -1},
      {"bow: an enemy archer", kBowHandler, 5, 1, 0x3C, 0, 100, 0, -1},
      {"whip: a hit marks the entry", kWhipHandler, 1, 5, 0xFF, 0, 59, 1, 7},
      {"whip: a draw at the threshold", kWhipHandler, 1, 5, 0xFF, 0, 60, 1, 7},
      {"whip: no entry", kWhipHandler, 1, 5, 0xFF, 0, 0, 1, -1},
      {"whip: a member's entry", kWhipHandler, 5, 2, 0xFF, 0, 0, 0, 2},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint8_t byte = a::byte_for(100, k.draw);
    DiffCase c = weapon_case(k.handler, [k, byte](emu::Wsc& wsc) {
      const bool bow = k.handler == kBowHandler;
      duel(wsc, k.actor, k.target, bow ? a::kAimed : a::kWhip, k.cursor, 0xFF, byte);
      if (bow) wsc.ram[game::battle_actor_record(k.actor) + 9] = 30;
      wsc.ram[game::battle_actor_record(k.actor) + 2] = k.status;
      wsc.ram[game::kEntryActionCount] = k.count;
      for (int n = 0; n < 31; ++n) {
        w::put_order_entry(wsc, n, static_cast<std::uint8_t>(n), 0, 1,
                           n == k.entry ? static_cast<std::uint8_t>(k.target) : 0x1F);
      }
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(WeaponsAgainstRom, HealingAndTheOtherRangedWeapons) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint8_t cursor, status;
    int draw;
    std::uint8_t count;
  };
  constexpr std::uint32_t kHealingHandler = 0x3675DD, kFirearm = 0x367C0D, kHeavy = 0x367E3B,
                          kBeam = 0x367EEB;
  // The firearm: accuracy 20 less strength 23 has bit 7 set, 150 less 90 is 60. The beam:
  // accuracy 50 less agility 90 borrows, 150 less 90 is 60.
  // clang-format off
  const std::vector<Case> cases = {
      {"healing: a member, cast and glow", kHealingHandler, a::kHealing, 1, 2, 0x81, 0, 40, 0},
      {"healing: item 0x82 keeps the placement", kHealingHandler, a::kHealing, 1, 2, 0x82, 0, 0,
       0},
      {"healing: capped", kHealingHandler, a::kHealing, 5, 6, 0xFF, 0, 100, 1},
      {"firearm: animated, never missing", kFirearm, a::kGun, 1, 5, 0x3E, 0, 0, 0},
      {"firearm: a miss below 60", kFirearm, a::kLongGun, 1, 5, 0xFF, 0, 59, 1},
      {"firearm: cursed, a hit at 60", kFirearm, a::kLongGun, 1, 5, 0xFF, 0x04, 60, 1},
      {"heavy ordnance: no damage", kHeavy, a::kOrdnance, 1, 5, 0xFF, 0, 0, 1},
      {"heavy ordnance: the missile", kHeavy, a::kBigBombs, 1, 5, 0x45, 0, 50, 0},
      {"heavy ordnance: on a member", kHeavy, a::kBombs, 6, 2, 0xFF, 0, 100, 0},
      {"beam: the ray", kBeam, a::kAimed, 1, 5, 0xE8, 0, 0, 0},
      {"beam: the rifle, a miss", kBeam, a::kLongGun, 1, 5, 0x49, 0, 59, 0},
      {"beam: a hit at 60", kBeam, a::kLongGun, 1, 5, 0xFF, 0, 60, 1},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint8_t byte = a::byte_for(100, k.draw);
    DiffCase c = weapon_case(k.handler, [k, byte](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, k.cursor, 0xFF, byte);
      wsc.ram[game::battle_actor_record(k.actor) + 2] = k.status;
      if (k.handler == kFirearm && k.item == a::kLongGun) {
        wsc.ram[game::battle_actor_record(k.actor) + 7] = 90;
      }
      wsc.ram[game::kEntryActionCount] = k.count;
      // Defence 17 of the target, halved when cursed.
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
      a::set_hp(wsc, k.target, 100, k.handler == kHealingHandler ? 200 : 300);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(WeaponsAgainstRom, GroupAttacks) {
  using Kind = HookRecorder::Kind;
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    std::uint32_t handler;
    std::uint8_t item;
    int actor, target;
    std::uint8_t cursor, status, count;
    std::vector<ExpectedHook> hooks;
  };
  constexpr std::uint32_t kOrdnance = 0x367F83, kElimination = 0x36806B;
  // clang-format off
  const std::vector<Case> cases = {
      {"ordnance: the salvo and the message", kOrdnance, a::kBombs, 1, 5, 0x47, 0, 0, {}},
      {"ordnance: the bomb", kOrdnance, a::kBigBombs, 1, 4, 0x48, 0, 0, {}},
      {"ordnance: a later target", kOrdnance, a::kDudBombs, 6, 2, 0xFF, 0, 2, {}},
      {"elimination: an enemy goes", kElimination, a::kEliminator, 1, 4, 0xFF, 0, 0,
       {{Kind::veto, write, {4, 2, 1}}, {Kind::veto, write, {4, 3, 0}}}},
      {"elimination: a member goes", kElimination, a::kEliminator, 5, 2, 0xFF, 0x10, 1,
       {{Kind::veto, write, {2, 2, 0x11}}, {Kind::veto, write, {2, 3, 0}}}},
      {"elimination: the power's own kind stays", kElimination, a::kEliminator, 1, 6, 0xFF, 0,
       0, {}},
      {"elimination: already down", kElimination, a::kEliminator, 1, 5, 0xFF, 0x02, 1, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = weapon_case(k.handler, [k](emu::Wsc& wsc) {
      duel(wsc, k.actor, k.target, k.item, k.cursor, 0xFF, 0x90);
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
      wsc.ram[game::kEntryActionCount] = k.count;
      wsc.ram[0xDBF9] = 0;
    });
    c.hooks = k.hooks;
    if (k.cursor == 0x48) {
      // The bomb's 808 frames, with the game's interrupt base, whose line-compare vector the bomb
      // points at its wave and flash handlers.
      c.frame_budget = 1000;
      c.setup = [setup = c.setup](emu::Wsc& wsc) {
        setup(wsc);
        route_vblank_interrupt(wsc, w::kIrqVblank, 0x20);
      };
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(WeaponsAgainstRom, SharedMessages) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint16_t amount;
  };
  // clang-format off
  const std::vector<Case> cases = {{"a member on an enemy, 0", 1, 5, 0},
                                   {"an enemy on a member, 7", 6, 2, 7},
                                   {"the largest amount", 2, 3, 0xFFFF}};
  // clang-format on
  for (const std::uint32_t address :
       {0x36A1DCu, 0x36A253u, 0x36A4F7u, 0x36A70Eu, 0x36A7D4u, 0x36B1E6u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "routine 0x" << std::hex << address << ": " << k.what);
      DiffCase c = w::world_case(address, world_rom(), {}, [k](emu::Wsc& wsc) {
        h::battle(wsc, k.actor, k.target, a::kHealing, 0xFF);
        wsc.ram[0xDC0B] = static_cast<std::uint8_t>(k.amount);
        wsc.ram[0xDC0C] = static_cast<std::uint8_t>(k.amount >> 8);
      });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Drawn states: both actors' stats and status, the target's choice, the count and the draw.
TEST(WeaponsAgainstRom, FromDrawnStates) {
  for (const std::uint32_t address : {kDrainHandler, 0x3675DDu, 0x367C0Du, kBowHandler,
                                      kWhipHandler, 0x367E3Bu, 0x367EEBu, 0x367F83u}) {
    SCOPED_TRACE("handler " + std::to_string(address));
    DiffCase c =
        weapon_case(address, [](emu::Wsc& wsc) { duel(wsc, 1, 5, a::kAimed, 0xFF, 0xFF, 0x80); });
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      for (const int actor : {1, 5}) {
        const std::uint16_t r = game::battle_actor_record(actor);
        wsc.ram[r + 1] = d.byte(0, 0x0F);
        wsc.ram[r + 2] = static_cast<std::uint8_t>(d.byte(0, 0xFC) & 0x0C);
        for (int field = 7; field <= 12; ++field) {
          wsc.ram[r + field] = d.one_of<std::uint8_t>({0, 3, 4, 127, 128, 255, d.byte()});
        }
        // At most the maximum (the member's 90, the enemy's 300), as the game keeps it: above it a
        // drain's clamp lowers the stat, which the host is asked about and the case does not
        // predict.
        wsc.ram[r + 3] = actor < game::kPartyActors ? d.byte(0, 90) : d.byte();
        wsc.ram[r + 4] = 0;
      }
      wsc.ram[game::kActionItem] =
          d.one_of<std::uint8_t>({a::kDrain, a::kHealing, a::kAimed, a::kWhip, a::kBombs});
      wsc.ram[game::kTargetChosenItem] = d.one_of<std::uint8_t>({0xFF, h::kDullMark, h::kBarbs});
      wsc.ram[game::kEntryActionCount] = d.byte(1, 2);
      for (int n = 0; n < 31; ++n) {
        wsc.ram[0xDB76 + 4 * n + 3] = d.one_of<std::uint8_t>({0x1F, 5});
      }
      h::next_random_byte(wsc, d.byte());
    });
  }
}

// Drawn eliminations: either side, the target's kind about the item's power (one below, at it,
// one above, 0, 255), its status (standing, down, out of action, poisoned), its HP (0 or not)
// and the call count. The handler asks the host before it fells the target: its status, then
// its HP when it had any.
TEST(WeaponsAgainstRom, GroupEliminationFromDrawnStates) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  // The drawn target, its status and its HP.
  struct Before {
    int target = 0;
    std::uint8_t status = 0;
    std::uint16_t hp = 0;
  };
  auto before = std::make_shared<Before>();
  DiffCase c = weapon_case(0x36806B, [](emu::Wsc& wsc) {
    duel(wsc, 1, 4, a::kEliminator, 0xFF, 0xFF, 0x90);
    wsc.ram[0xDBF9] = 0;
  });
  c.hooks_after = [before](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint8_t status = rom.ram[game::battle_actor_record(before->target) + 2];
    if ((status & ~before->status) == 0) return {};
    std::vector<ExpectedHook> asked = {
        {HookRecorder::Kind::veto, write, {before->target, 2, status}}};
    if (before->hp != 0) asked.push_back({HookRecorder::Kind::veto, write, {before->target, 3, 0}});
    return asked;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([before](Draw& d, emu::Wsc& wsc) {
    const bool reversed = d.chance(1, 3);
    const int actor = reversed ? d.one_of<int>({4, 5, 6}) : d.one_of<int>({0, 1, 3});
    const int target = reversed ? d.one_of<int>({0, 2}) : d.one_of<int>({4, 5, 6});
    duel(wsc, actor, target, a::kEliminator, 0xFF, 0xFF, 0x90);
    wsc.ram[0xDBF9] = 0;
    const std::uint16_t r = game::battle_actor_record(target);
    wsc.ram[r + 2] = d.one_of<std::uint8_t>({0x00, 0x00, 0x01, 0x02, 0x10, 0x40, 0x80});
    wsc.ram[r + 31] = d.one_of<std::uint8_t>({0, 1, 50, 51, 52, 255, d.byte()});  // power 51
    const std::uint16_t hp = d.one_of<std::uint16_t>({0, 1, 300, d.word(0, 999)});
    wsc.ram[r + 3] = static_cast<std::uint8_t>(hp);
    wsc.ram[r + 4] = static_cast<std::uint8_t>(hp >> 8);
    wsc.ram[game::kEntryActionCount] = d.chance(1, 3) ? 0 : d.byte(1, 2);
    *before = {target, wsc.ram[r + 2], hp};
  }));
}

}  // namespace
}  // namespace tamrok::test
