// The innate magic, the gold theft and the group drain with its victim message against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), in the battle world: the announcement, the
// checks, the messages, the palettes, the sound and the animations serve both sides, so the
// comparison is of the routine alone. Their flags are left open. A successful theft is left to
// the world's test: the engine moves no gold there.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/special_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace a = action_world;
namespace s = special_world;

DiffCase special_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t at :
       {0x3401D7u, 0x36A253u, 0x366923u, 0x369FBDu, 0x366779u, 0x36A399u, 0x36BACDu, 0x36BB2Au,
        0x372E80u, 0x340000u, 0x362D6Bu, 0x36A0E9u, 0x36A1DCu, 0x36A5BDu, 0x36A70Eu, 0x36CC7Du,
        0x372A70u, 0x376C80u}) {
    if (at != address) callees.push_back(w::row_at(at));
  }
  DiffCase c = w::world_case(address, s::standin_image(), callees, std::move(setup));
  return c;
}

TEST(SpecialsAgainstRom, InnateMagic) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, magic, target_magic, protection, count, cursor, byte;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"first call of an enemy, target magic counted", 5, 0, a::kBombs, 40, 7, 0, 0, 0xFF, 0xFF},
      {"masked out, lowest draw", 4, 8, a::kBombs, 40, 7, 0, 1, 0xFF, 0x00},
      {"magic 0: no damage", 6, 8, a::kDudBombs, 0, 9, 0, 1, 0xFF, 0x80},
      {"a resisting group's first target", 5, 4, a::kBombs, 40, 0, 0x04, 0, 0xFF, 0x80},
      {"a resisting group's later target", 5, 6, a::kBombs, 40, 0, 0x04, 2, 0xFF, 0x80},
      {"a resisting member", 5, 1, a::kBombs, 40, 0, 0x10, 3, 0xFF, 0x80},
      {"a member's psychoblast", 0, 4, a::kBombs, 40, 7, 0, 0, 0xED, 0x40},
      {"a knock-out", 4, 2, a::kBombs, 200, 200, 0, 1, 0xFF, 0x80},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = special_case(s::kInnateMagic, [k](emu::Wsc& wsc) {
      h::battle(wsc, k.actor, k.target, k.item, 0xFF);
      if (k.actor < 4) {
        w::put_actor(wsc, k.actor, {.hp = 40, .slots = {k.cursor}});
        wsc.ram[game::kCommandRows + k.actor] = 0;
        wsc.ram[game::kCommandScrolls + k.actor] = 0;
      }
      h::put_stats(wsc, k.actor, {.magic = k.magic});
      h::put_stats(wsc, k.target, {.magic = k.target_magic, .protection = k.protection});
      wsc.ram[game::kEntryActionCount] = k.count;
      wsc.ram[0xDD73] = 0x77;
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SpecialsAgainstRom, GoldTheftThatTakesNothing) {
  struct Case {
    const char* what;
    std::uint8_t agility, status, item, count, byte;
    std::uint32_t gold;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"the roll fails at c = 4", 250, 0, s::kPickpocket, 0, 9, 1000},
      {"a blind thief fails at 50", 60, 0x08, s::kCutpurse, 0, 127, 1000},
      {"nothing to steal", 60, 0, s::kCutpurse, 0, 1, 0},
      {"a later call only counts", 60, 0, s::kCutpurse, 1, 1, 1000},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = special_case(s::kGoldTheft, [k](emu::Wsc& wsc) {
      h::battle(wsc, 5, 0, k.item, 0xFF);
      h::put_stats(wsc, 5, {.agility = k.agility});
      wsc.ram[game::battle_actor_record(5) + 2] = k.status;
      for (int i = 0; i < 4; ++i)
        wsc.ram[0xD86B + i] = static_cast<std::uint8_t>(k.gold >> (8 * i));
      wsc.ram[game::kEntryActionCount] = k.count;
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Two enemy groups (monster 50: enemies 4, 5; monster 51: enemies 6, 7), member 2 and record 8
// out of action; enemies 5 and 6 at 10 HP. Member n's own colours, in palette 8 + n, are its own
// (RAM 0xE400 + 0x80 n on), so that a member's drain shows which palettes it reloads.
void drain_battle(emu::Wsc& wsc, int actor, std::uint8_t item) {
  h::battle(wsc, actor, 4, item, 0xFF);
  s::put_drain_groups(wsc);
  for (int n = 0; n < game::kPartyActors; ++n) {
    const auto source = static_cast<std::uint16_t>(0xE400 + 0x80 * n);
    wsc.ram[0xD535 + 2 * n] = static_cast<std::uint8_t>(source);
    wsc.ram[0xD536 + 2 * n] = static_cast<std::uint8_t>(source >> 8);
    wsc.ram[0xD53D + 2 * n] = 0;
    wsc.ram[0xD53E + 2 * n] = 0;
    wsc.ram[0xD545 + 2 * n] = static_cast<std::uint8_t>(8 + n);
    wsc.ram[0xD546 + 2 * n] = 0;
    wsc.ram[0xD54D + n] = 0;
    for (int i = 0; i < 0x80; ++i) {
      wsc.ram[source + i] = static_cast<std::uint8_t>(0x11 * n + 3 * i + 1);
    }
  }
  wsc.ram[0xDD73] = 0x77;
  wsc.ram[0xEC85] = 3;
}

TEST(SpecialsAgainstRom, GroupDrain) {
  struct Case {
    const char* what;
    int actor;
    std::uint8_t item, count;
    std::uint16_t hp, max;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"an enemy drains both groups and its allies", 4, s::kCutpurse, 0, 200, 900},
      {"a member's drain darkens the scene first", 1, s::kCutpurse, 0, 30, 100},
      {"power 0", 5, a::kBlank, 0, 50, 60},
      {"a signed sum past the maximum", 4, h::kHeavy, 0, 0x7F00, 0x7FFF},
      {"a later call copies the count", 4, s::kCutpurse, 1, 200, 900},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = special_case(s::kGroupDrain, [k](emu::Wsc& wsc) {
      drain_battle(wsc, k.actor, k.item);
      a::set_hp(wsc, k.actor, k.hp, k.max);
      wsc.ram[game::kEntryActionCount] = k.count;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn drains: either side draining, with the three powers, the victims' statuses and HP
// about the power (dropped to 0, left at 1), the drainer's HP and maximum about the signed
// comparison and the 16-bit sum, and the call count. The drainer's HP is asked about when the
// capped sum lowers it.
TEST(SpecialsAgainstRom, GroupDrainFromDrawnStates) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  // The drawn drainer and its HP before.
  auto drainer = std::make_shared<std::pair<int, std::uint16_t>>();
  DiffCase c = special_case(s::kGroupDrain, [](emu::Wsc& wsc) { drain_battle(wsc, 4, s::kCutpurse); });
  c.hooks_after = [drainer](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint16_t r = game::battle_actor_record(drainer->first);
    const auto hp = static_cast<std::uint16_t>(rom.ram[r + 3] | rom.ram[r + 4] << 8);
    if (hp >= drainer->second) return {};
    return {{HookRecorder::Kind::veto, write, {drainer->first, 3, hp}}};
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([drainer](Draw& d, emu::Wsc& wsc) {
    const int actor = d.chance(1, 3) ? d.one_of<int>({0, 1, 3}) : d.one_of<int>({4, 5, 6, 7});
    drain_battle(wsc, actor, d.one_of<std::uint8_t>({s::kCutpurse, a::kBlank, h::kHeavy}));
    for (const int n : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
      if (n == actor) continue;
      const std::uint16_t r = game::battle_actor_record(n);
      wsc.ram[r + 2] = d.one_of<std::uint8_t>({0x00, 0x00, 0x01, 0x02, 0x04, 0x80});
      a::set_hp(wsc, n, d.one_of<std::uint16_t>({0, 1, 10, 11, 300, d.word(0, 999)}), 999);
    }
    const std::uint16_t max = d.one_of<std::uint16_t>({60, 900, 0x7FFF, 0x8000, 0xFFFF, d.word()});
    const std::uint16_t hp =
        d.one_of<std::uint16_t>({0, 1, static_cast<std::uint16_t>(max - 1), max, 0x7F00, d.word()});
    a::set_hp(wsc, actor, hp, max);
    wsc.ram[game::kEntryActionCount] = d.chance(1, 3) ? 0 : d.byte(1, 2);
    *drainer = {actor, hp};
  }));
}

TEST(SpecialsAgainstRom, DrainVictimMessage) {
  struct Case {
    const char* what;
    int victim;
    std::uint8_t group_victims;
    std::uint16_t amount;
  };
  const std::vector<Case> cases = {
      {"a member", 2, 0, 20},
      {"an enemy, first of its group", 5, 0, 0},
      {"an enemy, later in its group", 5, 1, 65535},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = special_case(s::kDrainVictimMessage, [k](emu::Wsc& wsc) {
      drain_battle(wsc, 4, s::kCutpurse);
      wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(k.victim);
      wsc.ram[0xDC00] = k.victim < 4 ? 3 : 0;
      wsc.ram[0xDBF4] = k.group_victims;
      wsc.ram[0xDC0B] = static_cast<std::uint8_t>(k.amount);
      wsc.ram[0xDC0C] = static_cast<std::uint8_t>(k.amount >> 8);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
