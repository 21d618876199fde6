// The physical status attack against its stand-in (or the game's code with TAMROK_TEST_ROM), on
// its registered row, in the battle world: the announcement, the immunity check, the agility
// reader, the item helpers, the messages, the shake, the group removal, the hit resolvers and the
// animations serve both sides. The hit roll is tested at its threshold (the draw one below the
// agility difference and at it, the difference 0 and a borrow), with the chosen item lending its
// passive bits; the effect roll never, always and doubled by a shared element.

#include <cstdint>
#include <functional>
#include <memory>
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

// The target's status and HP before the handler: the host is asked when the status gains bits,
// and for the HP when the knock-out bit came with them.
struct Before {
  int target = 0;
  std::uint8_t status = 0;
  std::uint16_t hp = 0;
};

DiffCase physical_status_case(std::function<void(emu::Wsc&)> setup,
                              std::shared_ptr<const Before> before) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a :
       {0x3401D7u, 0x369E80u, 0x366923u, 0x3667FEu, 0x36A36Du, 0x36B1BAu, 0x36BC84u, 0x366F2Au,
        0x366FFDu, 0x367129u, 0x370360u, 0x370570u, 0x371B00u, 0x372C80u, 0x375B40u, 0x375F40u,
        0x376A80u, 0x377FC0u}) {
    callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(aw::kPhysicalStatus, aw::standin_image(), callees, std::move(setup));
  c.hooks_after = [before](const emu::Wsc& rom) {
    const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
    std::vector<ExpectedHook> out;
    const std::uint8_t after = rom.ram[game::battle_actor_record(before->target) + 2];
    if ((after & ~before->status) == 0) return out;
    out.push_back({Kind::veto, write, {before->target, 2, after}});
    if ((after & 0x01) != 0 && (before->status & 0x01) == 0 && before->hp != 0) {
      out.push_back({Kind::veto, write, {before->target, 3, 0}});
    }
    return out;
  };
  return c;
}

struct Case {
  const char* what;
  int actor, target;
  std::uint8_t item, cursor, chosen, count;
  std::uint8_t actor_agility, target_agility, actor_magic, target_magic;
  std::uint8_t protection, elements, status;
  int hit_draw;  // the hit roll's draw from 0 to 100
};

void set_up(emu::Wsc& wsc, const Case& k) {
  h::battle(wsc, k.actor, k.target, k.item, k.chosen);
  const std::uint16_t r = game::battle_actor_record(k.actor);
  wsc.ram[r + game::kActorSlots] = k.cursor;
  wsc.ram[r + game::kActorSlots + 1] = 5;
  wsc.ram[game::kCommandRows + (k.actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (k.actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = k.count;
  wsc.ram[0xDC12] = 0xEE;
  h::put_stats(wsc, k.actor, {.agility = k.actor_agility, .magic = k.actor_magic});
  h::put_stats(wsc, k.target, {.agility = k.target_agility, .magic = k.target_magic,
                               .protection = k.protection, .elements = k.elements});
  wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
  h::next_random_byte(wsc, hw::byte_for(100, k.hit_draw));
}

// The stinger: bit 0x10, elements 0x40; the death blow: bit 0x01, no elements. Agilities 30
// against 10 leave a miss chance of 20.
TEST(PhysicalStatusAgainstRom, RollsAndBits) {
  const std::uint8_t s = aw::kStinger, d = aw::kDeathBlow;
  // clang-format off
  const std::vector<Case> cases = {
      {"a member's stinger: effects 3 and 6, draw 19 misses", 0, 4, s, s, 0xFF, 0, 10, 30, 0, 0, 0, 0, 0, 19},
      {"draw 20 hits, a sure effect", 0, 4, s, 0x9B, 0xFF, 1, 10, 30, 30, 0, 0, 0, 0, 20},
      {"the shield lends 1: 19 left, draw 19 hits", 1, 5, s, 0xFF, h::kShield, 1, 10, 30, 30, 0, 0, 0, 0, 19},
      {"equal agilities never miss", 2, 6, s, 0xA0, 0xFF, 0, 30, 30, 30, 0, 0, 0, 0, 0},
      {"a borrow never misses", 3, 4, s, 0xA1, 0xFF, 0, 40, 30, 30, 0, 0, 0, 0, 0},
      {"resisted", 0, 5, s, 0x9C, 0xFF, 0, 40, 0, 30, 0, 0x40, 0, 0, 0},
      {"no chance: the drain answers", 0, 6, s, 0x9F, h::kThorns, 1, 40, 0, 0, 200, 0, 0, 0, 0},
      {"no chance: the fixed damage answers", 1, 4, s, 0xFF, h::kSpikes, 1, 40, 0, 0, 200, 0, 0, 0, 0},
      {"no chance: nothing answers", 1, 4, s, 0xFF, h::kDullMark, 1, 40, 0, 0, 200, 0, 0, 0, 0},
      {"a shared element doubles 36", 2, 5, s, 0xFF, 0xFF, 1, 40, 0, 0, 14, 0, 0x40, 0, 0},
      {"the bit already there", 0, 4, s, 0xFF, 0xFF, 1, 40, 0, 30, 0, 0, 0, 0x10, 0},
      {"a knock-out of an enemy", 0, 6, d, 0xFF, 0xFF, 1, 40, 0, 30, 0, 0, 0, 0x80, 0},
      {"an enemy's knock-out of a member", 5, 2, d, 0xFF, 0xFF, 0, 40, 0, 30, 0, 0, 0, 0x04, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto before = std::make_shared<Before>();
    DiffCase c = physical_status_case([k](emu::Wsc& wsc) { set_up(wsc, k); }, before);
    *before = {k.target, k.status,
               static_cast<std::uint16_t>(k.target < game::kPartyActors ? 40 + k.target : 300)};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Random sides, cursors under the six animated items, chosen items, stats, statuses and draws.
TEST(PhysicalStatusAgainstRom, RandomStates) {
  auto before = std::make_shared<Before>();
  DiffCase c = physical_status_case([](emu::Wsc&) {}, before);
  const auto draw = [before](Draw& d, emu::Wsc& wsc) {
    Case k{"drawn",
           static_cast<int>(d.chance(2, 3) ? d.in(0, 3) : d.in(4, 6)),
           static_cast<int>(d.chance(2, 3) ? d.in(4, 6) : d.in(0, 3)),
           d.one_of<std::uint8_t>({aw::kStinger, aw::kDeathBlow}),
           d.one_of<std::uint8_t>({0x9B, 0x9C, 0xA0, 0xA1, 0x9E, 0x9F, 0xFF}),
           d.one_of<std::uint8_t>({0xFF, h::kShield, h::kThorns, h::kSpikes, h::kDullMark}),
           d.one_of<std::uint8_t>({0, 0, 1}),
           d.byte(), d.byte(), d.byte(), d.byte(),
           d.one_of<std::uint8_t>({0, 0, 0x40}), d.one_of<std::uint8_t>({0, 0x40, 0xFF}),
           d.one_of<std::uint8_t>({0, 0, 0x10, 0x80, 0x04}),
           static_cast<int>(d.in(0, 100))};
    set_up(wsc, k);
    h::next_random_byte(wsc, d.byte());
    *before = {k.target, k.status,
               static_cast<std::uint16_t>(k.target < game::kPartyActors ? 40 + k.target : 300)};
    d.registers(wsc);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
