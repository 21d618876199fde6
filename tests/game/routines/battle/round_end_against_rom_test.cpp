// The upkeep at the end of a round, the new-ability draw and the gold arithmetic against their
// stand-ins (or the game's code with TAMROK_TEST_ROM), in the battle world: the library's natives,
// the translated battle routines and the world's stand-ins serve both sides, so the comparison
// is of the routine alone. Their descriptions give no flags at their exits.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/round_end_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kClear = 0x360CB7;
constexpr std::uint32_t kPoison = 0x360CE2;
constexpr std::uint32_t kFormat = 0x3638A6;
constexpr std::uint32_t kMoney = 0x3638F5;
constexpr std::uint32_t kTotal = 0x36392C;
constexpr std::uint32_t kAbilityIndex = 0x3639D2;
constexpr std::uint32_t kAward = 0x363963;

// Monsters 60-63 and the gold each gives.
constexpr std::uint16_t kMonsterGold[] = {100, 23, 65'535, 1};

// The random table holds byte k at entry k.
const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("round_end_standins"));
    std::vector<std::uint8_t> table(256);
    for (int k = 0; k < 256; ++k) table[k] = static_cast<std::uint8_t>(k);
    c.random_table(table);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t gold = kMonsterGold[i];
      c.monster(static_cast<std::uint8_t>(60 + i),
                {0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(gold),
                 static_cast<std::uint8_t>(gold >> 8)});
    }
    c.sound_effect(147);
    for (int id = 100; id < 110; ++id) c.item(static_cast<std::uint8_t>(id), {.flags = 1});
    return c.bytes();
  }();
  return image;
}

// The growth's cartridge: every draw reads `every_draw`, so that every member meets the same
// event however many frames its messages take; items 100-109 hold 3 + (id - 100) uses (102 none
// to change), and the new-ability table offers item 107 at index 1.
std::vector<std::uint8_t> growth_rom(std::uint8_t every_draw) {
  w::Cartridge c(load_cartridge("round_end_standins"));
  c.random_table(std::vector<std::uint8_t>(256, every_draw));
  for (int k = 0; k < 10; ++k) {
    c.item(static_cast<std::uint8_t>(100 + k), {.flags = static_cast<std::uint8_t>(k == 2 ? 0 : 1),
                                                .uses = static_cast<std::uint8_t>(3 + k)});
  }
  c.put(0x382FC5 + 2, {107});
  return c.bytes();
}

void put_member(emu::Wsc& wsc, int member, std::uint8_t status, std::uint16_t max_hp,
                std::initializer_list<std::uint8_t> stats,
                std::initializer_list<std::uint8_t> slots) {
  const auto r = static_cast<std::uint16_t>(0xD000 + 31 * member);
  wsc.ram[r] = status;
  wsc.ram[r + 8] = static_cast<std::uint8_t>(max_hp);
  wsc.ram[r + 9] = static_cast<std::uint8_t>(max_hp >> 8);
  wsc.ram[r + 10] = 0x21;
  int at = r + 11;
  for (const std::uint8_t b : stats) wsc.ram[at++] = b;
  for (const std::uint8_t b : slots) wsc.ram[at++] = b;
}

// The next draw reads entry k (no VBlank counted yet).
void next_draw_reads(emu::Wsc& wsc, int k) {
  const auto counter = static_cast<std::uint16_t>(k - 1);
  wsc.ram[0xC80A] = static_cast<std::uint8_t>(counter);
  wsc.ram[0xC80B] = static_cast<std::uint8_t>(counter >> 8);
  wsc.ram[0xC80C] = 0;
  wsc.ram[0xC80D] = 0;
}

// A case of the routine at `address` in an empty battle; `waits` for those that open popups.
DiffCase round_end_case(std::uint32_t address, bool waits, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees;
  for (const std::uint32_t callee :
       {0x3401D7u, 0x340AA2u, 0x3640E6u, 0x3651C2u, 0x364DCEu, 0x364E40u, 0x36A907u}) {
    callees.push_back(w::row_at(callee));
  }
  return w::world_case(
      address, world_rom(), callees,
      [setup = std::move(setup)](emu::Wsc& wsc) {
        w::empty_battle(wsc, 0, 0);
        setup(wsc);
      },
      waits);
}

void put_poisoned(emu::Wsc& wsc, int n, std::uint8_t status, std::uint16_t hp, std::uint16_t max_hp,
                  std::uint8_t magic, std::uint8_t monster) {
  w::put_actor(wsc, n, {.status = status, .hp = hp, .max_hp = max_hp, .monster = monster});
  wsc.ram[game::battle_actor_record(n) + 10] = magic;
}

void two_groups(emu::Wsc& wsc) {
  wsc.ram[0xD6D1] = 4;
  w::put_group(wsc, 0, 50, 2);
  w::put_group(wsc, 1, 51, 2);
}

struct PoisonCase {
  const char* what;
  int actor;
  std::uint16_t hp, max_hp;
  std::uint8_t magic;
  int entry;  // the random table entry drawn: r = (100 k + 128) / 256
};

TEST(RoundUpkeepAgainstRom, ApplyStatus10Effect) {
  const std::vector<PoisonCase> cases = {
      {"cured: draw 49 under magic 50", 1, 80, 160, 50, 125},
      {"hurt: draw 50 at magic 50", 1, 80, 160, 50, 127},
      {"hurt: magic 0, maximum below 16", 2, 80, 15, 0, 0},
      {"an enemy of group 1 hurt", 6, 300, 0x1000, 30, 200},
      {"an enemy knocked out", 7, 3, 0x0100, 100, 255},
      {"a party member knocked out", 0, 1, 0xFFFF, 0, 3},
  };
  for (const PoisonCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = round_end_case(kPoison, true, [k](emu::Wsc& wsc) {
      for (int n = 0; n < 4; ++n) put_poisoned(wsc, n, 0x00, 50, 60, 10, 0x70);
      for (int n = 4; n < 8; ++n) put_poisoned(wsc, n, 0x00, 50, 60, 10, n < 6 ? 50 : 51);
      two_groups(wsc);
      put_poisoned(wsc, k.actor, 0x1C, k.hp, k.max_hp, k.magic,
                   wsc.ram[game::battle_actor_record(k.actor) + 31]);
      wsc.ram[game::kActionItem] = 0x42;
      wsc.ram[game::kEntryFlags] = 0x80;
      wsc.cpu.cx = static_cast<std::uint16_t>(0x5500 | k.actor);
      next_draw_reads(wsc, k.entry);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(RoundUpkeepAgainstRom, ClearOrFlagActorRecords) {
  const int veto = static_cast<int>(game::hooks::VB::battle_actor_write);
  DiffCase c = round_end_case(kClear, true, [](emu::Wsc& wsc) {
    put_poisoned(wsc, 0, 0x10, 40, 80, 0, 0x70);     // hurt
    put_poisoned(wsc, 1, 0x01, 9, 80, 0, 0x70);      // knocked out: zeroed
    put_poisoned(wsc, 2, 0x11, 9, 80, 0, 0x70);      // knocked out and poisoned: zeroed
    put_poisoned(wsc, 3, 0x12, 9, 80, 0, 0x70);      // out of action: nothing
    put_poisoned(wsc, 4, 0x10, 40, 80, 101, 50);     // cured
    put_poisoned(wsc, 5, 0x14, 2, 0x200, 0, 50);     // knocked out by the poison
    put_poisoned(wsc, 6, 0x00, 40, 80, 0, 51);       // standing
    put_poisoned(wsc, 30, 0xFF, 0x1234, 80, 0, 51);  // not in use, with an HP word: zeroed
    two_groups(wsc);
    next_draw_reads(wsc, 17);
  });
  c.hooks = {
      {Kind::veto, veto, {1, 3, 0}}, {Kind::veto, veto, {2, 3, 0}}, {Kind::veto, veto, {30, 3, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// Drawn states: every actor's status, HP, maximum (below 16, near the top), magic about the
// draws (0, 100, 101) and kind, and the draw's entry. The poisoned actor is one of the party,
// of the two groups or a record past them.
TEST(RoundUpkeepAgainstRom, ApplyStatus10EffectFromDrawnStates) {
  DiffCase c = round_end_case(kPoison, true, [](emu::Wsc& wsc) { two_groups(wsc); });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    for (int n = 0; n < 8; ++n) {
      put_poisoned(wsc, n, d.one_of<std::uint8_t>({0x00, 0x10, 0x1C, 0x04}), d.word(0, 999),
                   d.one_of<std::uint16_t>({0, 15, 16, 999, 0xFFFF, d.word()}),
                   d.one_of<std::uint8_t>({0, 1, 50, 100, 101, 255, d.byte()}),
                   n < 4 ? 0x70 : d.one_of<std::uint8_t>({50, 51}));
    }
    const int actor = d.one_of<int>({0, 3, 4, 7, static_cast<int>(d.in(0, 7)), 30});
    put_poisoned(wsc, actor, d.one_of<std::uint8_t>({0x10, 0x1C, 0x90}),
                 d.one_of<std::uint16_t>({1, 2, 16, 17, d.word(0, 999)}),
                 d.one_of<std::uint16_t>({15, 16, 0x100, 0xFFFF, d.word()}),
                 d.one_of<std::uint8_t>({0, 1, 50, 100, 101, 255, d.byte()}),
                 actor < 4 ? 0x70 : 50);
    wsc.ram[game::kActionItem] = d.byte();
    wsc.ram[game::kEntryFlags] = d.one_of<std::uint8_t>({0, 0x80});
    d.registers(wsc);
    wsc.cpu.cx = static_cast<std::uint16_t>(d.byte() << 8 | actor);
    next_draw_reads(wsc, d.in(0, 255));
  });
}

// Drawn records: knocked out with or without an HP word (asked only when there is one),
// poisoned and standing or out of action, and records not in use, with the poison's draw.
TEST(RoundUpkeepAgainstRom, ClearOrFlagActorRecordsFromDrawnStates) {
  const int veto = static_cast<int>(game::hooks::VB::battle_actor_write);
  auto asked = std::make_shared<std::vector<ExpectedHook>>();
  DiffCase c = round_end_case(kClear, true, [](emu::Wsc& wsc) { two_groups(wsc); });
  c.hooks_after = [asked](const emu::Wsc&) { return *asked; };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([asked](Draw& d, emu::Wsc& wsc) {
    asked->clear();
    for (int n = 0; n < game::kBattleActorCount; ++n) {
      if (n >= 8 && n < 30 && d.chance(3, 4)) {
        put_poisoned(wsc, n, 0xFF, 0, 80, 0, 51);
        continue;
      }
      // Poisoned and able to act now and then only: each such record shows its message.
      const std::uint8_t status =
          d.chance(1, 8) ? d.one_of<std::uint8_t>({0x10, 0x14, 0x18})
                         : d.one_of<std::uint8_t>({0x00, 0x01, 0x11, 0x12, 0x13, 0xFF, 0x81});
      const std::uint16_t hp = d.one_of<std::uint16_t>({0, 1, 2, 0x1234, d.word(0, 999)});
      put_poisoned(wsc, n, status, hp, d.one_of<std::uint16_t>({15, 80, 0x200, d.word()}),
                   d.one_of<std::uint8_t>({0, 101, d.byte()}),
                   n < 4 ? 0x70 : d.one_of<std::uint8_t>({50, 51}));
      if ((status & 0x01) != 0 && hp != 0) asked->push_back({Kind::veto, veto, {n, 3, 0}});
    }
    next_draw_reads(wsc, d.in(0, 255));
  }));
}

TEST(GoldRewardsAgainstRom, AddBattleRewardToMoneyAndTotal) {
  struct Sum {
    std::uint32_t value, reward;
  };
  const std::vector<Sum> sums = {{999'998, 1},         {999'999, 1},    {0x000F0000, 0x423F},
                                 {0x000F0000, 0x4240}, {0xFFFFFFFF, 1}, {0x00100000, 0}};
  for (const std::uint32_t address : {kMoney, kTotal}) {
    const std::uint16_t at = address == kMoney ? 0xD0A2 : 0xDD6F;
    for (const Sum& s : sums) {
      SCOPED_TRACE(std::to_string(s.value) + " + " + std::to_string(s.reward));
      DiffCase c = round_end_case(address, false, [s, at](emu::Wsc& wsc) {
        for (int i = 0; i < 4; ++i) {
          wsc.ram[at + i] = static_cast<std::uint8_t>(s.value >> (8 * i));
          wsc.ram[0xDD6B + i] = static_cast<std::uint8_t>(s.reward >> (8 * i));
        }
      });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
    DiffCase c = round_end_case(address, false, [](emu::Wsc&) {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        c, 200, ([at](Draw& d, emu::Wsc& wsc) {
          d.registers(wsc);
          const std::uint32_t value = d.one_of<std::uint32_t>(
              {0, 999'999, 1'000'000, d.in(0, 999'999), d.in(0, 0xFFFFFFFF)});
          const std::uint32_t reward = d.one_of<std::uint32_t>({0, 1, 65'535, d.in(0, 65'535)});
          for (int i = 0; i < 4; ++i) {
            wsc.ram[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
            wsc.ram[0xDD6B + i] = static_cast<std::uint8_t>(reward >> (8 * i));
          }
        }));
  }
}

TEST(GoldRewardsAgainstRom, FormatBattleRewardTotal) {
  DiffCase c = round_end_case(kFormat, false, [](emu::Wsc& wsc) {
    for (std::uint16_t at = 0xDC8B; at < 0xDCB5; ++at) wsc.ram[at] = 0xA5;
  });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.flags &= static_cast<std::uint16_t>(~emu::V30MZ::kDF);  // the game keeps DF clear
    wsc.cpu.es = d.word();
    wsc.cpu.ds = d.word();
    const std::uint32_t total = d.one_of<std::uint32_t>(
        {0, 1, 9, 10, 123, 65'536, 999'999, 1'000'000'000, 0xFFFFFFFF, d.in(0, 999'999)});
    for (int i = 0; i < 4; ++i) wsc.ram[0xDD6F + i] = static_cast<std::uint8_t>(total >> (8 * i));
  });
}

TEST(GoldRewardsAgainstRom, AwardBattleGold) {
  const int gold = static_cast<int>(game::hooks::Value::battle_gold);
  struct Award {
    const char* what;
    std::vector<std::pair<int, std::uint8_t>> enemies;  // {record, status}; monster 60 + i
  };
  const std::vector<Award> awards = {
      {"told, with a wait for A", {{4, 0x00}, {5, 0x01}, {9, 0x03}}},
      {"a total of 65,536: not told", {{6, 0x00}, {30, 0x01}}},
      {"no enemy", {}},
  };
  for (const Award& a : awards) {
    SCOPED_TRACE(a.what);
    DiffCase c = round_end_case(kAward, true, [a](emu::Wsc& wsc) {
      for (std::size_t i = 0; i < a.enemies.size(); ++i) {
        const std::uint8_t monster = a.enemies.size() == 2 ? static_cast<std::uint8_t>(62 + i)
                                                           : static_cast<std::uint8_t>(60 + i);
        w::put_actor(wsc, a.enemies[i].first, {.status = a.enemies[i].second, .monster = monster});
      }
      for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {.monster = 61});  // the party pays nothing
      for (int i = 0; i < 4; ++i) {
        wsc.ram[0xD0A2 + i] = static_cast<std::uint8_t>(0x0F4000 >> (8 * i));
        wsc.ram[0xDD6B + i] = 0x5A;
      }
    });
    c.keys = {{0, 0}, {9, emu::Wsc::kKeyA}};
    for (const auto& [record, status] : a.enemies)
      c.hooks.push_back({Kind::value, gold, {record, 0, 0}});
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A member that holds the one ability a constant table offers draws 256 times: interpreted,
// those draws outlast a frame and the VBlank counter moves, natively they do not; that bound is
// tested in the battle world (growth_test.cpp).
TEST(GrowthAgainstRom, GrowMutantsAfterBattle) {
  const int gain = static_cast<int>(game::hooks::Value::stat_gain);
  struct Growth {
    const char* what;
    std::uint8_t every_draw;
    int stat;  // the offset asked about for each of the three members, 0: none
  };
  const std::vector<Growth> growths = {
      {"new abilities: replaced, gained into an empty and an unlimited-empty slot", 10, 0},
      {"maximum HP", 50, 8},
      {"magic", 80, 14},
      {"agility", 110, 13},
      {"strength", 125, 11},
      {"defense", 140, 12},
      {"use counts", 145, 0},
      {"nothing", 200, 0},
  };
  std::vector<game::Routine> messages;
  for (const std::uint32_t address : {0x36BD14u, 0x36BDB4u, 0x36BE54u, 0x36BEF4u, 0x36BF94u,
                                      0x36C034u, 0x36C0CFu, 0x36C1ADu, 0x36C24Cu}) {
    messages.push_back(w::row_at(address));
  }
  for (const Growth& g : growths) {
    SCOPED_TRACE(g.what);
    DiffCase c = round_end_case(0x363B61, true, [](emu::Wsc& wsc) {
      put_member(wsc, 0, 0x00, 500, {50, 51, 52, 53}, {100, 5, 101, 254, 0xFF, 255, 102, 0});
      put_member(wsc, 1, 0x00, 995, {97, 99, 120, 98}, {0xFF, 255, 103, 98, 104, 7, 109, 1});
      put_member(wsc, 2, 0x00, 999, {96, 1, 2, 3}, {254, 254, 105, 0, 106, 99, 108, 3});
      put_member(wsc, 3, 0x01, 100, {10, 10, 10, 10}, {100, 5, 100, 5, 100, 5, 100, 5});
      wsc.ram[0xDC13] = 0;
    });
    c.rom = case_cartridge(growth_rom(g.every_draw));
    c.callees.insert(c.callees.end(), messages.begin(), messages.end());
    if (g.stat != 0) {
      for (int member = 0; member < 3; ++member)
        c.hooks.push_back({Kind::value, gain, {g.stat, 0, 0}});
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn parties: each member's status, race, maximum HP and stats about their caps (989-999,
// 94-100, 120), its four abilities (items 100-109, usable or not, unlimited, empty) and their use
// counts about their bounds (0, 1, 98, 99, 253, 254, 255), under one growth event for all: the
// random table holds one byte, drawn per state from the events' ranges. Every living mutant is
// asked about the gain of a stat event.
TEST(GrowthAgainstRom, GrowMutantsAfterBattleFromDrawnStates) {
  const int gain = static_cast<int>(game::hooks::Value::stat_gain);
  struct Event {
    std::uint8_t every_draw;
    int stat;  // the offset asked about, 0: none
  };
  static constexpr Event kEvents[] = {{10, 0},  {50, 8},   {80, 14},  {110, 13},
                               {125, 11}, {140, 12}, {145, 0}, {200, 0}};
  auto asked = std::make_shared<std::vector<ExpectedHook>>();
  DiffCase c = round_end_case(0x363B61, true, [](emu::Wsc& wsc) { wsc.ram[0xDC13] = 0; });
  c.rom = case_cartridge(growth_rom(10));
  c.setup_writes_cartridge = true;
  for (const std::uint32_t address : {0x36BD14u, 0x36BDB4u, 0x36BE54u, 0x36BEF4u, 0x36BF94u,
                                      0x36C034u, 0x36C0CFu, 0x36C1ADu, 0x36C24Cu}) {
    c.callees.push_back(w::row_at(address));
  }
  c.hooks_after = [asked](const emu::Wsc&) { return *asked; };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([asked](Draw& d, emu::Wsc& wsc) {
    asked->clear();
    const Event event = kEvents[d.in(0, std::size(kEvents) - 1)];
    for (int k = 0; k < 256; ++k) wsc.rom[w::kRandomTable + k] = event.every_draw;
    const auto stat = [&d] {
      return d.one_of<std::uint8_t>({0, 94, 95, 97, 98, 99, 100, 120, d.byte()});
    };
    // Item 107, the one the new-ability table offers, is never held: a member holding it would
    // draw 256 times, which the interpreter spreads over frames that the native does not take.
    const auto ability = [&d] {
      return d.one_of<std::uint8_t>({100, 101, 102, 103, 104, 105, 106, 108, 109, 254, 255});
    };
    const auto uses = [&d] { return d.one_of<std::uint8_t>({0, 1, 5, 98, 99, 253, 254, 255}); };
    for (int member = 0; member < 4; ++member) {
      const std::uint8_t status = d.one_of<std::uint8_t>({0x00, 0x00, 0x01, 0x02, 0x10});
      put_member(wsc, member, status,
                 d.one_of<std::uint16_t>({500, 989, 990, 995, 998, 999}),
                 {stat(), stat(), stat(), stat()},
                 {ability(), uses(), ability(), uses(), ability(), uses(), ability(), uses()});
      const std::uint8_t race = d.one_of<std::uint8_t>({0x21, 0x21, 0x01, 0x20});
      wsc.ram[0xD000 + 31 * member + 10] = race;
      if (event.stat != 0 && (status & 0x03) == 0 && (race & 0x20) != 0) {
        asked->push_back({Kind::value, gain, {event.stat, 0, 0}});
      }
    }
  }));
}

TEST(GrowthAgainstRom, Messages) {
  // Every other message shows an amount of 0.
  std::uint16_t amount = 1234;
  for (const std::uint32_t address : {0x36BD14u, 0x36BDB4u, 0x36BE54u, 0x36BEF4u, 0x36BF94u,
                                      0x36C034u, 0x36C0CFu, 0x36C1ADu, 0x36C24Cu}) {
    amount = amount == 0 ? 1234 : 0;
    SCOPED_TRACE(w::row_at(address).name + std::string(" showing ") + std::to_string(amount));
    DiffCase c = round_end_case(address, true, [amount](emu::Wsc& wsc) {
      wsc.ram[0xDC0B] = static_cast<std::uint8_t>(amount);
      wsc.ram[0xDC0C] = static_cast<std::uint8_t>(amount >> 8);
      wsc.ram[game::kActionItem] = 105;
      wsc.ram[game::kTargetChosenItem] = 106;
      wsc.ram[game::kActionActor] = 3;
      wsc.cpu.ax = static_cast<std::uint16_t>(0x7700 | (amount == 0 ? 1 : 2));
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(GrowthAgainstRom, RandomAbilityIndex) {
  // Entries 6 and 7 draw 3 and 4 (indices 0 and 1), 225-227 draw 127-128, the edge of the
  // table's index 0, and 255 draws 143, the most a draw of 0-144 gives.
  for (const int entry : {0, 6, 7, 225, 226, 227, 255}) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    DiffCase c = round_end_case(kAbilityIndex, false,
                                [entry](emu::Wsc& wsc) { next_draw_reads(wsc, entry); });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
