// The regeneration stance, the full self healing and the nonhuman-only damage against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), each on its registered row, in the battle
// world: the announcements, the equipment reader, the monster table's pointer, the base roll,
// the meter, the popups, the knock-out check, the messages and the animations serve both sides.
// The miss chance is tested at its threshold: the draw just below the item's passive bits less
// the agility, at it, and with the agility at, below and above the passive bits.

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/special_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = special_world;
using Kind = HookRecorder::Kind;

DiffCase self_healing_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t at :
       {0x3401D7u, 0x340000u, 0x364091u, 0x3667ABu, 0x369E80u, 0x36A1DCu, 0x36B1BAu, 0x36B801u,
        0x371500u, s::kProtectiveAura, s::kFullHealing}) {
    callees.push_back(w::row_at(at));
  }
  return w::world_case(address, s::standin_image(), callees, std::move(setup));
}

// `actor` acts with `item` on `target`, `cursor` under its list cursor; RAM 0xDBF7 = `count`.
void act(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t cursor,
         std::uint8_t count) {
  h::battle(wsc, actor, target, item, 0xFF);
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorSlots] = cursor;
  wsc.ram[r + game::kActorSlots + 1] = 5;
  wsc.ram[game::kCommandRows + (actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = count;
  wsc.ram[0xDC00] = 0x55;
  wsc.ram[0xDC12] = 0xEE;
}

TEST(SelfHealingAgainstRom, RegenerationAndFullHealing) {
  struct Case {
    const char* what;
    std::uint32_t handler;
    int actor, target;
    std::uint8_t cursor, count;
    std::uint16_t hp, max;
  };
  const std::vector<Case> cases = {
      {"stance: a member with 0xF0, the aura on itself", s::kRegeneration, 0, 5, 0xF0, 0, 0, 0},
      {"stance: 0xEF, no aura", s::kRegeneration, 3, 4, 0xEF, 0, 0, 0},
      {"stance: 0xF1, no aura", s::kRegeneration, 1, 4, 0xF1, 0, 0, 0},
      {"stance: an enemy's", s::kRegeneration, 4, 1, 0xF0, 0, 0, 0},
      {"stance: a later call only counts", s::kRegeneration, 0, 5, 0xF0, 0xFF, 0, 0},
      {"healing: a member with 0x83, 7 to 0x1F4", s::kFullSelfHealing, 1, 6, 0x83, 0, 7, 0x1F4},
      {"healing: 0x82, no animation, from 0", s::kFullSelfHealing, 2, 4, 0x82, 0, 0, 0x1F4},
      {"healing: 0x84, at the maximum already", s::kFullSelfHealing, 0, 4, 0x84, 0, 300, 300},
      {"healing: an enemy's", s::kFullSelfHealing, 5, 1, 0x83, 0, 1, 0xFFFF},
      {"healing: above its maximum, lowered", s::kFullSelfHealing, 3, 4, 0x83, 0, 301, 300},
      {"healing: a later call only counts", s::kFullSelfHealing, 1, 4, 0x83, 1, 7, 0x1F4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_healing_case(k.handler, [k](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, a::kHealing, k.cursor, k.count);
      a::set_hp(wsc, k.actor, k.hp, k.max);
    });
    if (k.handler == s::kFullSelfHealing && k.count == 0 && k.max < k.hp) {
      c.hooks = {{Kind::veto, static_cast<int>(game::hooks::VB::battle_actor_write),
                  {k.actor, 3, k.max}}};
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The bombs: power 100, passive bits 20; the next draw from 0 to 100 is `draw`.
TEST(SelfHealingAgainstRom, NonhumanOnlyDamage) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t kind, agility;
    int draw;
    std::uint16_t hp;
    std::uint8_t count;
  };
  const std::vector<Case> cases = {
      {"an esper or mecha: spared, no draw", 0, 4, s::kEsper, 0, 0, 2000, 0},
      {"a monster row: spared", 1, 5, s::kMonsterRow, 0, 0, 2000, 1},
      {"20 - 0: draw 19 misses", 0, 4, s::kBeast, 0, 19, 2000, 0},
      {"20 - 0: draw 20 hits", 2, 6, s::kBeast, 0, 20, 2000, 0},
      {"20 - 19: draw 0 misses", 0, 4, s::kBeast, 19, 0, 2000, 1},
      {"20 - 19: draw 1 hits", 0, 4, s::kBeast, 19, 1, 2000, 0},
      {"agility 20: draw 0 hits", 3, 5, s::kBeast, 20, 0, 2000, 2},
      {"agility 21: no borrow into a chance", 3, 5, s::kBeast, 21, 0, 2000, 0},
      {"a knock-out", 0, 6, s::kBeast, 100, 50, 1, 0},
      {"an enemy's on a member", 4, 2, 0, 0, 60, 40, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_healing_case(s::kNonhumanOnly, [k](emu::Wsc& wsc) {
      act(wsc, k.actor, k.target, a::kBombs, 0xFF, k.count);
      h::put_stats(wsc, k.actor, {.agility = k.agility, .magic = 40});
      wsc.ram[game::battle_actor_record(k.target) + 31] = k.kind;
      a::set_hp(wsc, k.target, k.hp, 2000);
      h::next_random_byte(wsc, a::byte_for(100, k.draw));
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Random sides, cursors, counts, kinds, agilities and draws, HP at or below the maximum.
TEST(SelfHealingAgainstRom, RandomStates) {
  for (const std::uint32_t handler : {s::kRegeneration, s::kFullSelfHealing, s::kNonhumanOnly}) {
    SCOPED_TRACE(handler);
    DiffCase c = self_healing_case(handler, [](emu::Wsc&) {});
    const auto draw = [](Draw& d, emu::Wsc& wsc) {
      const int actor = static_cast<int>(d.chance(2, 3) ? d.in(0, 3) : d.in(4, 6));
      const int target = static_cast<int>(d.in(0, 6));
      act(wsc, actor, target, d.one_of<std::uint8_t>({a::kBombs, a::kGun, a::kHealing}),
          d.one_of<std::uint8_t>({0xF0, 0x83, 0x82, 0xFF}),
          d.one_of<std::uint8_t>({0, 0, 0, 1, 0xFF}));
      for (int i = 0; i <= 6; ++i) {
        const std::uint16_t max = d.word(1, 999);
        a::set_hp(wsc, i, d.word(0, max), max);
        h::put_stats(wsc, i, {.agility = d.byte(), .magic = d.byte()});
        wsc.ram[game::battle_actor_record(i) + 31] =
            d.one_of<std::uint8_t>({s::kEsper, s::kMonsterRow, s::kBeast, 50, 51});
      }
      h::next_random_byte(wsc, d.byte());
      d.registers(wsc);
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
