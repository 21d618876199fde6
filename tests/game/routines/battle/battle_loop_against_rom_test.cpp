// The battle loop's step and the order-entry executor, each on its registered row against its
// stand-in (or the game's code with TAMROK_TEST_ROM): every kind of order entry with its actors,
// statuses, use counts and summaries, the input step in every menu state with the keys it waits
// for, and both from drawn states. Their callees (the menus, the round, the target resolution,
// the dispatch, the messages) run as the registered natives on both sides.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/round_world.h"
#include "game/routines/battle_screens/battle_menus_cases.h"
#include "game/routines/battle_screens/command_menus_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace rw = round_world;
using game::hooks::Event;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kExecuteEntry = 0x360615;
constexpr std::uint16_t kEntries = 0xDB76;
constexpr std::uint16_t kKept = 0xDD66;
// The stand-ins' bodies sit in a room of bank 0x36 that the battle worlds leave empty.
constexpr std::uint32_t kRoom = 0x36E400;
constexpr std::uint32_t kRoomEnd = 0x36F000;

const std::vector<std::uint8_t>& loop_standins() {
  static const std::vector<std::uint8_t> image = load_cartridge("battle_loop_standins");
  return image;
}

// The registered rows at `addresses` added to `rows` where no row holds their address yet.
void add_rows(std::vector<game::Routine>& rows, std::initializer_list<std::uint32_t> addresses) {
  for (const std::uint32_t at : addresses) {
    const bool held = std::any_of(rows.begin(), rows.end(),
                                  [at](const game::Routine& r) { return r.address == at; });
    if (!held) rows.push_back(w::row_at(at));
  }
}

// --- The order entries ---

// Items: the striking one, one below 0x80 and one at it (where a last use leaves 0xFF or 0),
// an idle one, the quiet 238, one the confusion cursor may not stop on, the pseudo-items of the
// sleep and paralysis checks with a recovery chance of 50.
constexpr std::uint8_t kBelow80 = 0x7F;
constexpr std::uint8_t kAt80 = 0x80;
constexpr std::uint8_t kUnpickable = 0x21;
constexpr int kEnemies = 6;
// The action item RAM 0xDBFC holds before the entry: no slot holds it, so a member's use counting
// shows in it having changed.
constexpr std::uint8_t kNoItemYet = 0xC3;

w::Cartridge entry_cartridge() {
  w::Cartridge c(loop_standins());
  for (int i = 0; i < 128; ++i) c.handler(i, rw::kIdleHandler);
  c.handler(5, rw::kStrikeHandler);
  c.handler(6, rw::kStrikeBackHandler);
  c.item(rw::kStrike, {.flags = 1, .target = 0x80, .action = 5, .uses = 9})
      .item(rw::kStrikeBack, {.flags = 1, .target = 0x80, .action = 6})
      .item(rw::kIdle, {.flags = 1, .action = 0})
      .item(kBelow80, {.flags = 1, .action = 5})
      .item(kAt80, {.flags = 1, .action = 5})
      .item(0x90, {.flags = 1, .action = 5})
      .item(238, {.flags = 1, .action = 5})
      .item(kUnpickable, {.flags = 0, .action = 5})
      .item(253, {.power = 50})
      .item(254, {.power = 50});
  return c;
}

std::vector<game::Routine> entry_callees() {
  std::vector<game::Routine> rows;
  for (const game::Routine& r : rw::rows()) {
    if (r.address != kExecuteEntry) rows.push_back(r);
  }
  add_rows(rows, {0x340000, 0x3401D7, 0x3640E6, 0x3669E6, 0x366A40, 0x36A0E9, 0x36A15F,
                  0x36AA33, 0x36C3A9, 0x36C3EB});
  return rows;
}

// Order entry k = {action, target, kind, actor}; DI at it.
void order(emu::Wsc& wsc, int k, std::uint8_t action, std::uint8_t target, std::uint8_t kind,
           std::uint8_t actor) {
  w::put_order_entry(wsc, k, action, target, kind, actor);
  wsc.cpu.di = static_cast<std::uint16_t>(kEntries + 4 * k);
}

// The common battle: four standing members whose slots hold distinct items and counts, groups of
// monsters 50, 60 and 70 (three, two and one enemy, 20 HP each), every actor's entry in order
// (members at group 0, enemies at member k mod 4), member 0's entry under DI, a striking amount
// of 5, no flash, the random table all `filler`.
void entry_battle(emu::Wsc& wsc, std::uint8_t filler = 0x80) {
  std::fill_n(wsc.rom.begin() + w::kRandomTable, 256, filler);
  w::empty_battle(wsc, 0, 0);
  for (int n = 0; n < 4; ++n) {
    const auto uses = static_cast<std::uint16_t>((9 + n) << 8);
    w::put_actor(wsc, n, {.hp = 40, .max_hp = 40,
                          .slots = {static_cast<std::uint16_t>(uses | rw::kStrike),
                                    0x0100 | kBelow80, 0x0100 | kAt80, 0xFE00 | rw::kIdle,
                                    0x0500 | 238, 0x0300 | kUnpickable, 0x0200 | 0x90,
                                    static_cast<std::uint16_t>(0x0700 | rw::kStrike)}});
    wsc.ram[0xDC62 + n] = 0;
    wsc.ram[0xDC6E + n] = 0;
    wsc.ram[kKept + n] = 0;
  }
  const std::uint8_t monsters[kEnemies] = {50, 50, 50, 60, 60, 70};
  for (int i = 0; i < kEnemies; ++i) {
    w::put_actor(wsc, 4 + i, {.hp = 20, .max_hp = 20, .monster = monsters[i]});
  }
  wsc.ram[0xD6D1] = kEnemies;
  wsc.ram[0xD6D4] = 3;
  w::put_group(wsc, 0, 50, 3);
  w::put_group(wsc, 1, 60, 2);
  w::put_group(wsc, 2, 70, 1);
  for (int k = 0; k < 4 + kEnemies; ++k) {
    const auto n = static_cast<std::uint8_t>(k);
    w::put_order_entry(wsc, k, k < 4 ? 0 : rw::kStrike, k < 4 ? 4 : n % 4, k < 4 ? 0x80 : 0x01, n);
  }
  wsc.ram[rw::kDamage] = 5;
  wsc.ram[0xEC7D] = 2;
  wsc.ram[0xDC00] = 0;
  wsc.ram[0xDBFC] = kNoItemYet;
  round_end::first_draw_at_zero(wsc);
  wsc.cpu.di = kEntries;
}

// The acting slot's count as the state began (RAM the battle does not use).
constexpr std::uint16_t kCountBefore = 0xECC0;

// Notes the count of the slot the entry at DI names, for the hooks the use counting asks.
void note_count(emu::Wsc& wsc) {
  const std::uint16_t entry = wsc.cpu.di;
  const std::uint8_t actor = wsc.ram[entry + 3];
  const std::uint8_t command = wsc.ram[entry];
  wsc.ram[kCountBefore] =
      actor < 4 && command < 8 ? wsc.ram[game::battle_actor_record(actor) + 15 + 2 * command] : 0;
}

// The veto asked before a member's use is counted (its slot's item went to RAM 0xDBFC, the count
// was not 254), then Event 25 around the entry: X is the action item, or -1 for a member's group
// command or empty entry; all read from what the cartridge's side left.
std::vector<ExpectedHook> entry_hooks(const emu::Wsc& rom) {
  const std::uint16_t entry = w::ram16(rom, 0xDC01);
  const std::uint8_t actor = rom.ram[entry + 3];
  const std::uint8_t command = rom.ram[entry];
  const std::uint8_t item = rom.ram[0xDBFC];
  std::vector<ExpectedHook> hooks;
  if (actor < 4 && item != kNoItemYet && rom.ram[kCountBefore] != 254) {
    hooks.push_back({Kind::veto, static_cast<int>(game::hooks::VB::consume_item_use),
                     {0, actor, item}});
  }
  const int x = actor < 4 && command >= 253 ? -1 : item;
  hooks.push_back({Kind::event, static_cast<int>(Event::audio_context), {1, x, 0}});
  hooks.push_back({Kind::event, static_cast<int>(Event::audio_context), {0, 0, 0}});
  return hooks;
}

DiffCase entry_case() {
  DiffCase c = w::world_case(kExecuteEntry, entry_cartridge().bytes(), {}, [](emu::Wsc&) {});
  std::vector<game::Routine> callees = entry_callees();
  // The world's own callees first; the round world's, less those already there.
  for (const game::Routine& r : callees) {
    const bool held = std::any_of(c.callees.begin(), c.callees.end(), [&r](const game::Routine& h) {
      return h.address == r.address;
    });
    const bool stand_in = std::string(r.name).rfind("rw_", 0) == 0;
    if (!held) (stand_in ? c.stand_ins : c.callees).push_back(r);
  }
  c.setup_writes_cartridge = true;
  c.hooks_after = entry_hooks;
  return c;
}

struct EntryCase {
  const char* what;
  std::function<void(emu::Wsc&)> change;
};

void run_entry_cases(const std::vector<EntryCase>& cases) {
  DiffCase c = entry_case();
  const std::function<void(emu::Wsc&)> base = c.setup;
  DiffMachines machines;
  for (const EntryCase& k : cases) {
    SCOPED_TRACE(k.what);
    const auto change = k.change;
    c.setup = [base, change](emu::Wsc& wsc) {
      base(wsc);
      entry_battle(wsc);
      change(wsc);
      note_count(wsc);
    };
    const DiffResult r = run_differential(c, machines);
    if (r.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << r.message;
    EXPECT_EQ(r.verdict, DiffResult::Verdict::same) << r.message;
  }
}

void status(emu::Wsc& wsc, int actor, std::uint8_t bits) {
  wsc.ram[game::battle_actor_record(actor) + game::kActorStatus] = bits;
}
void slot(emu::Wsc& wsc, int actor, int s, std::uint8_t item, std::uint8_t uses) {
  const auto at = static_cast<std::uint16_t>(game::battle_actor_record(actor) + 14 + 2 * s);
  wsc.ram[at] = item;
  wsc.ram[at + 1] = uses;
}
// Every draw of `low`-`high` gives `value`.
void draws(emu::Wsc& wsc, int value, int low = 0, int high = 100) {
  std::fill_n(wsc.rom.begin() + w::kRandomTable, 256, round_end::raw_for(low, high, value));
}

TEST(OrderEntryAgainstRom, WhoActsAndWhatTheyCount) {
  std::vector<EntryCase> cases = {
      {"member 0 strikes an enemy", [](emu::Wsc&) {}},
      {"member 3 strikes the last enemy", [](emu::Wsc& s) { order(s, 3, 0, 9, 0x80, 3); }},
      {"the last slot", [](emu::Wsc& s) { order(s, 1, 7, 5, 0x80, 1); }},
      {"a member's empty entry", [](emu::Wsc& s) { order(s, 2, 0xFF, 4, 0x80, 2); }},
      {"command 252 is a slot", [](emu::Wsc& s) { order(s, 0, 252, 4, 0x80, 0); }},
      {"command 253: a group, no resolution",
       [](emu::Wsc& s) { order(s, 0, 253, 4, 0x80, 0); s.ram[0xDC00] = 1; }},
      {"command 254: a group", [](emu::Wsc& s) { order(s, 1, 254, 4, 0x00, 1); }},
      // The resolution writes 0xFF into the entry only as it sets CF, so the executor's own test
      // of that byte after CF clear is never what stops an entry.
      {"the target resolution cancels", [](emu::Wsc& s) {
         status(s, 2, 0x01);
         order(s, 0, 0, 2, 0x01, 0);
       }},
      {"an enemy strikes a member", [](emu::Wsc& s) { order(s, 4, rw::kStrike, 1, 0x01, 4); }},
      {"an enemy's idle action", [](emu::Wsc& s) { order(s, 9, rw::kIdle, 3, 0x00, 9); }},
      {"an enemy's target already down", [](emu::Wsc& s) {
         status(s, 0, 0x02);
         order(s, 5, rw::kStrike, 0, 0x01, 5);
       }},
      {"the last actor, 30", [](emu::Wsc& s) {
         w::put_actor(s, 30, {.hp = 20, .max_hp = 20, .monster = 70});
         w::put_order_entry(s, 10, rw::kStrike, 3, 0x01, 30);
         s.cpu.di = kEntries + 40;
       }},
      // Use counts at each edge: a last use below and at 0x80, none left, unlimited, 253.
      {"last use of item 0x7F", [](emu::Wsc& s) { order(s, 0, 1, 4, 0x80, 0); }},
      {"last use of item 0x80", [](emu::Wsc& s) { order(s, 0, 2, 4, 0x80, 0); }},
      {"a count of 0", [](emu::Wsc& s) {
         slot(s, 0, 1, kBelow80, 0);
         order(s, 0, 1, 4, 0x80, 0);
       }},
      {"a count of 2", [](emu::Wsc& s) {
         slot(s, 0, 1, kBelow80, 2);
         order(s, 0, 1, 4, 0x80, 0);
       }},
      {"unlimited uses (254)", [](emu::Wsc& s) { order(s, 0, 3, 4, 0x80, 0); }},
      {"253 uses", [](emu::Wsc& s) {
         slot(s, 0, 3, rw::kIdle, 253);
         order(s, 0, 3, 4, 0x80, 0);
       }},
      {"255 uses", [](emu::Wsc& s) {
         slot(s, 0, 3, rw::kIdle, 255);
         order(s, 0, 3, 4, 0x80, 0);
       }},
  };
  // The actor's status: each bit that stops it, with a draw either side of each bound.
  struct Status {
    const char* what;
    std::uint8_t bits;
    int draw;
    int actor;
  };
  const Status statuses[] = {
      {"knocked out", 0x01, 0, 0},     {"status 0x02", 0x02, 0, 1},
      {"an empty record", 0xFF, 0, 2}, {"asleep, draw 49 wakes", 0x80, 49, 0},
      {"asleep, draw 50 stays", 0x80, 50, 1},
      {"paralysed, draw 49 recovers", 0x40, 49, 2},
      {"paralysed, draw 50 stays", 0x40, 50, 3},
      {"asleep and paralysed", 0xC0, 10, 0},
      {"confused, draw 9 recovers", 0x20, 9, 1},
      {"confused, draw 10 acts", 0x20, 10, 1},
      {"poisoned, blind, cursed: acts", 0x1C, 0, 2},
      {"an enemy asleep, draw 49", 0x80, 49, 5},
      {"an enemy confused, draw 9", 0x20, 9, 6},
      {"an enemy confused, draw 10", 0x20, 10, 7},
  };
  for (const Status& k : statuses) {
    cases.push_back({k.what, [k](emu::Wsc& s) {
                       draws(s, k.draw);
                       status(s, k.actor, k.bits);
                       if (k.actor < 4) {
                         order(s, k.actor, 0, 4, 0x80, static_cast<std::uint8_t>(k.actor));
                       } else {
                         order(s, k.actor, rw::kStrike, 0, 0x01, static_cast<std::uint8_t>(k.actor));
                       }
                     }});
  }
  // The confused member's cursor goes back to the first usable slot: slot 4 after four that are
  // used up, empty or not usable in battle; none at all leaves the last tried.
  cases.push_back({"recovers onto slot 4", [](emu::Wsc& s) {
                     draws(s, 9);
                     status(s, 3, 0x20);
                     slot(s, 3, 0, rw::kStrike, 0);
                     slot(s, 3, 1, rw::kStrike, 0xFF);
                     slot(s, 3, 2, kUnpickable, 3);
                     slot(s, 3, 3, kUnpickable, 1);
                     s.ram[0xDC62 + 3] = 2;
                     s.ram[0xDC6E + 3] = 5;
                     order(s, 3, 0, 4, 0x80, 3);
                   }});
  cases.push_back({"recovers with no usable slot", [](emu::Wsc& s) {
                     draws(s, 0);
                     status(s, 0, 0x20);
                     for (int i = 0; i < 8; ++i) slot(s, 0, i, kUnpickable, 1);
                     order(s, 0, 0, 4, 0x80, 0);
                   }});
  // An acting enemy's group flashes unless the party struck first (RAM 0xEC7D = 2).
  for (const std::uint8_t surprise : {0, 1, 2, 3}) {
    cases.push_back({"the flash", [surprise](emu::Wsc& s) {
                       s.ram[0xEC7D] = surprise;
                       order(s, 7, rw::kStrike, 2, 0x01, 7);
                     }});
  }
  cases.push_back({"a knocked-out enemy does not flash", [](emu::Wsc& s) {
                     s.ram[0xEC7D] = 0;
                     status(s, 8, 0x01);
                     order(s, 8, rw::kStrike, 2, 0x01, 8);
                   }});
  run_entry_cases(cases);
}

TEST(OrderEntryAgainstRom, TargetModesAndSummaries) {
  std::vector<EntryCase> cases;
  // The target kind's bits in their order of test, each alone and with the next.
  for (const std::uint8_t kind : {0x00, 0x01, 0x02, 0x04, 0x06, 0x08, 0x10, 0x20, 0x22, 0x40,
                                  0x60, 0x80, 0xFF}) {
    for (const int actor : {0, 4}) {
      cases.push_back({"a kind", [kind, actor](emu::Wsc& s) {
                         if (actor == 0) {
                           order(s, 0, 0, 5, kind, 0);
                         } else {
                           order(s, 4, rw::kStrike, 2, kind, 4);
                         }
                       }});
    }
  }
  // The whole party: members down skipped, the battle decided on the last member.
  cases.push_back({"the whole party, one down", [](emu::Wsc& s) {
                     status(s, 1, 0x01);
                     order(s, 5, rw::kStrike, 0, 0x02, 5);
                   }});
  cases.push_back({"the whole party struck down", [](emu::Wsc& s) {
                     s.ram[rw::kDamage] = 40;
                     status(s, 3, 0xFF);
                     order(s, 6, rw::kStrike, 0, 0x04, 6);
                   }});
  for (const std::uint8_t surprise : {0, 2}) {
    for (const std::uint8_t paralysed : {0x00, 0x60}) {
      cases.push_back({"a flashing enemy strikes the last member down", [surprise, paralysed](emu::Wsc& s) {
                         s.ram[0xEC7D] = surprise;
                         s.ram[rw::kDamage] = 6;
                         status(s, 0, 0x01);
                         status(s, 1, paralysed);
                         s.ram[game::battle_actor_record(1) + game::kActorHp] = 6;
                         status(s, 2, 0x02);
                         status(s, 3, 0x03);
                         order(s, 5, rw::kStrike, 3, 0x02, 5);
                       }});
    }
  }
  cases.push_back({"the acting member falls to its own party-wide strike", [](emu::Wsc& s) {
                     s.ram[rw::kDamage] = 40;
                     order(s, 0, 0, 0, 0x02, 0);
                   }});
  // One group: each group, knock-outs none, some and all, the singular by RAM 0xD6D1 + 2 group.
  struct Group {
    const char* what;
    std::uint8_t group;
    std::uint8_t damage;
    std::uint16_t first_hp;
    std::uint8_t byte_for_singular;  // RAM 0xD6D1 + 2 x group
  };
  const Group groups[] = {
      {"group 0, no one down", 0, 5, 20, 6},  {"group 0, one down", 0, 5, 5, 6},
      {"group 0 defeated", 0, 20, 20, 6},     {"group 0 defeated, one record", 0, 20, 20, 1},
      {"group 1, one down", 1, 5, 5, 2},      {"group 1 defeated", 1, 20, 20, 2},
      {"group 1 defeated, singular", 1, 20, 20, 1},
      {"group 2 defeated", 2, 20, 20, 0},     {"group 2 defeated, singular", 2, 20, 20, 1},
      {"no group (3)", 3, 20, 20, 0},
  };
  for (const Group& k : groups) {
    cases.push_back({k.what, [k](emu::Wsc& s) {
                       s.ram[rw::kDamage] = k.damage;
                       const int first = k.group == 0 ? 4 : k.group == 1 ? 7 : 9;
                       if (k.group < 3) {
                         s.ram[game::battle_actor_record(first) + game::kActorHp] =
                             static_cast<std::uint8_t>(k.first_hp);
                       }
                       s.ram[0xDC00] = k.group;
                       s.ram[static_cast<std::uint16_t>(0xD6D1 + 2 * k.group)] = k.byte_for_singular;
                       order(s, 0, 0, 4, 0x20, 0);
                     }});
  }
  // All enemies: a count per group, item 238 quiet, removed outright, a single enemy, the defeat
  // count with RAM 0xD6D3 at 1 and not, an enemy down before its group's first.
  struct All {
    const char* what;
    std::uint8_t slot_item;
    std::uint8_t damage;
    bool eliminates;
    std::uint8_t enemies;
    std::uint8_t d6d3;
    std::uint8_t first_status;
  };
  const All alls[] = {
      {"a count per group", rw::kStrike, 5, false, 6, 0, 0},
      {"every group down", rw::kStrike, 20, false, 6, 0, 0},
      {"every group down, RAM 0xD6D3 = 1", rw::kStrike, 20, false, 6, 1, 0},
      {"every group down, RAM 0xD6D3 = 2", rw::kStrike, 20, false, 6, 2, 0},
      {"item 238 counts nothing aloud", 238, 20, false, 6, 0, 0},
      {"item 237 counts", 237, 20, false, 6, 0, 0},
      {"removed outright", rw::kStrike, 5, true, 6, 0, 0},
      {"a single enemy", rw::kStrike, 20, false, 1, 0, 0},
      {"two enemies", rw::kStrike, 20, false, 2, 0, 0},
      {"the first enemy down", rw::kStrike, 20, false, 6, 0, 0x01},
  };
  for (const All& k : alls) {
    cases.push_back({k.what, [k](emu::Wsc& s) {
                       s.ram[rw::kDamage] = k.damage;
                       s.ram[rw::kEliminates] = k.eliminates ? 1 : 0;
                       slot(s, 1, 0, k.slot_item, 9);
                       for (int e = 4 + k.enemies; e < 4 + kEnemies; ++e) status(s, e, 0xFF);
                       s.ram[0xD6D1] = k.enemies;
                       s.ram[0xD6D3] = k.d6d3;
                       status(s, 4, k.first_status);
                       order(s, 1, 0, 4, 0x40, 1);
                     }});
  }
  // The group's members strike back (a retaliation): the member who falls to it ends the entry
  // before the next of the group, without a summary; one who stands sees the group through.
  for (const std::uint16_t hp : {5, 6, 16}) {
    cases.push_back({"a group attack struck back", [hp](emu::Wsc& s) {
                       slot(s, 2, 0, rw::kStrikeBack, 9);
                       s.ram[game::battle_actor_record(2) + game::kActorHp] =
                           static_cast<std::uint8_t>(hp);
                       s.ram[game::battle_actor_record(4) + game::kActorHp] = 5;
                       order(s, 2, 0, 4, 0x20, 2);
                     }});
  }
  // The records after the last enemy keep the monster ids of earlier battles. When they hold the
  // last group's, that group's knock-outs are still counted as the loop ends: with a single
  // enemy record the knocked-out message stands for the defeat count.
  for (const std::uint8_t enemies : {1, 2}) {
    cases.push_back({"later records of the last group's monster", [enemies](emu::Wsc& s) {
                       s.ram[rw::kDamage] = 20;
                       for (int e = 4; e < 31; ++e) {
                         w::put_actor(s, e, {.status = static_cast<std::uint8_t>(
                                                 e < 4 + enemies ? 0x00 : 0xFF),
                                             .hp = 20, .max_hp = 20, .monster = 50});
                       }
                       s.ram[0xD6D1] = enemies;
                       s.ram[0xD6D4] = 1;
                       w::put_group(s, 0, 50, enemies);
                       w::put_group(s, 1, 0xFF, 0);
                       w::put_group(s, 2, 0xFF, 0);
                       order(s, 1, 0, 4, 0x40, 1);
                     }});
  }
  cases.push_back({"an enemy acts on all enemies", [](emu::Wsc& s) {
                     s.ram[rw::kDamage] = 20;
                     order(s, 4, rw::kStrike, 4, 0x40, 4);
                   }});
  run_entry_cases(cases);
}

// Drawn entries: the acting entry's actor (either side, first or last), its command (every slot,
// the group commands, empty), target and kind; every actor's status from the bits the checks
// test, HP around the strike, slot counts at their edges, one to three groups of up to 27
// enemies, the group under RAM 0xDC00 (3: none), the surprise, the draws.
TEST(OrderEntryAgainstRom, DrawnEntries) {
  DiffCase c = entry_case();
  c.setup = [base = c.setup](emu::Wsc& wsc) {
    base(wsc);
    entry_battle(wsc);
    // An action that removes whole groups strikes a dozen records or more without a frame's
    // wait; the stand-in's loop then crosses a frame's start at another strike than the native,
    // and the host's start-of-frame hook falls elsewhere among the meter's.
    wsc.line0_callback = nullptr;
  };
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    const std::vector<std::uint8_t> table = d.distinct_bytes(256);
    std::copy(table.begin(), table.end(), wsc.rom.begin() + w::kRandomTable);
    const std::uint8_t statuses[] = {0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x10,
                                     0x1C, 0x20, 0x40, 0x80, 0x60, 0xA0, 0xFF};
    auto a_status = [&] { return statuses[d.in(0, sizeof statuses - 1)]; };
    const std::uint8_t items[] = {rw::kStrike, rw::kIdle, kBelow80, kAt80, 238, kUnpickable};
    for (int n = 0; n < 4; ++n) {
      std::vector<std::uint16_t> slots;
      for (int s = 0; s < 8; ++s) {
        const std::uint8_t uses = d.one_of<std::uint8_t>({0, 1, 2, 9, 253, 254, 255});
        slots.push_back(static_cast<std::uint16_t>(uses << 8 | items[d.in(0, 5)]));
      }
      w::put_actor(wsc, n, {.status = a_status(), .hp = d.one_of<std::uint16_t>({1, 5, 6, 40}),
                            .max_hp = 40, .slots = slots});
      wsc.ram[0xDC62 + n] = d.byte(0, 2);
      wsc.ram[0xDC6E + n] = d.byte(0, 5);
      wsc.ram[kKept + n] = d.one_of<std::uint8_t>({0, 0xFF});
    }
    const int groups = static_cast<int>(d.in(1, 3));
    const int enemies = d.one_of({1, 2, 3, 6, 27});
    const std::uint8_t monsters[] = {50, 60, 70};
    std::uint8_t standing[3] = {0, 0, 0};
    for (int e = 4; e < 31; ++e) {
      if (e < 4 + enemies) {
        const int g = std::min(groups - 1, (e - 4) * groups / enemies);
        const std::uint8_t s = d.chance(1, 3) ? a_status() : std::uint8_t{0};
        w::put_actor(wsc, e, {.status = s, .hp = d.one_of<std::uint16_t>({1, 5, 6, 20}),
                              .max_hp = 20, .monster = monsters[g]});
        if ((s & 0x03) == 0) ++standing[g];
      } else {
        w::put_actor(wsc, e, {.status = 0xFF, .monster = d.one_of<std::uint8_t>({0, 50, 70})});
      }
    }
    wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
    wsc.ram[0xD6D4] = static_cast<std::uint8_t>(groups);
    for (int g = 0; g < 3; ++g) {
      w::put_group(wsc, g, g < groups ? monsters[g] : 0xFF, standing[g]);
    }
    wsc.ram[0xD6D3] = d.byte(0, 2);
    for (int k = 0; k < 4 + enemies; ++k) {
      const auto n = static_cast<std::uint8_t>(k);
      const std::uint8_t kind = d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x04, 0x20, 0x40,
                                                        0x60, 0x80});
      if (k < 4) {
        w::put_order_entry(wsc, k, d.one_of<std::uint8_t>({0, 1, 2, 3, 4, 5, 6, 7, 253, 254, 255}),
                           d.byte(0, static_cast<std::uint8_t>(3 + enemies)), kind, n);
      } else {
        w::put_order_entry(wsc, k, items[d.in(0, 5)], d.byte(0, 3), kind, n);
      }
    }
    const int acting = static_cast<int>(d.in(0, static_cast<std::uint32_t>(3 + enemies)));
    wsc.ram[0xDC00] = d.byte(0, 3);
    wsc.ram[0xEC7D] = d.byte(0, 2);
    wsc.ram[rw::kDamage] = d.one_of<std::uint8_t>({0, 4, 5, 6, 20, 40});
    wsc.ram[rw::kEliminates] = d.chance(1, 5) ? 1 : 0;
    wsc.ram[0xC80A] = d.byte();
    wsc.ram[0xC80B] = d.byte();
    d.registers(wsc);
    wsc.cpu.di = static_cast<std::uint16_t>(kEntries + 4 * acting);
    note_count(wsc);
    // The stand-in's own steps cost cycles where the native is charged a flat 16, so a long
    // stretch without a frame wait (a dozen strikes) reaches the next frame's start on the
    // stand-in's side only when it begins late in a frame, and the VBlank counter then differs
    // by one: each state begins at a frame's first line, a whole frame before any such stretch.
    wsc.line = 1;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

// --- The input step ---

constexpr std::uint32_t kInputStep = 0x360186;
// The keys each read of the keypad gives (RAM the battle does not use): a script of up to 24
// reads, then A on every later read.
constexpr std::uint16_t kScript = 0xEC68;
constexpr int kScriptLength = 24;
constexpr std::uint16_t kScriptAt = 0xEC80;
constexpr std::uint16_t kMeatMenu = 0xEC81;  // the monster whose meat menu opened

namespace stand_in {

// 0x34005C: the script's keys, then A.
void keypad(game::Machine& m) {
  const std::uint8_t at = m.rd8(0, kScriptAt);
  std::uint16_t pressed = commands::kA;
  if (at < kScriptLength) {
    pressed = m.rd8(0, static_cast<std::uint16_t>(kScript + at));
    m.wr8(0, kScriptAt, static_cast<std::uint8_t>(at + 1));
  }
  m.wr16(0, 0xC804, pressed);
  m.wr16(0, 0xC806, pressed);
  m.regs->ax = pressed;
  game::computed::far_return(m);
}
// 0x364610: the meat menu notes its monster.
void transformation(game::Machine& m) {
  m.wr8(0, kMeatMenu, m.rd8(0, 0xD719));
  game::computed::near_return(m);
}

}  // namespace stand_in

// The command menus' cartridge with the stand-ins laid over it, the striking item's handler, and
// monsters 50-53 with meat bits 3, 1, 0 and 7.
std::vector<std::uint8_t> step_cartridge() {
  w::Cartridge c = commands::command_cartridge();
  const std::vector<std::uint8_t>& stand_ins = loop_standins();
  for (std::uint32_t at = 0x360186; at < 0x360189; ++at) c.put(at, {stand_ins[at]});
  for (std::uint32_t at = kRoom; at < kRoomEnd; ++at) c.put(at, {stand_ins[at]});
  for (int i = 0; i < 128; ++i) c.handler(i, rw::kIdleHandler);
  c.handler(5, rw::kStrikeHandler);
  c.item(rw::kStrike, {.flags = 1, .target = 0x80, .action = 5, .uses = 9});
  const std::uint8_t meat[] = {3, 1, 0, 7};
  for (int i = 0; i < 4; ++i) {
    c.monster(static_cast<std::uint8_t>(50 + i),
              {meat[i], 1, 0, 150, 0, 5, 5, 5, 5, static_cast<std::uint8_t>(10 * (i + 1)), 0});
  }
  return c.bytes();
}

DiffCase step_case() {
  std::vector<game::Routine> callees;
  for (const game::Routine& r : rw::rows()) callees.push_back(r);
  for (const game::Routine& r : commands::command_rows()) callees.push_back(r);
  add_rows(callees, {0x340000, 0x340369, 0x34047F, 0x340B73, 0x3401D7, 0x360142, 0x3619B6,
                     0x3621EF, 0x3625A9, 0x3632C5, 0x363F20, 0x364091, 0x3651C2, 0x36668A,
                     0x3666AC, 0x36AA95, 0x36AADC, 0x36AB1B, 0x36AB9C, 0x36C2EB, 0x36C333});
  for (const std::uint32_t at : menus::menu_callees()) add_rows(callees, {at});
  DiffCase c = w::world_case(kInputStep, step_cartridge(), {}, [](emu::Wsc&) {});
  for (const game::Routine& r : callees) {
    const bool held = std::any_of(c.callees.begin(), c.callees.end(), [&r](const game::Routine& h) {
      return h.address == r.address;
    });
    if (held || r.address == kInputStep) continue;
    (std::string(r.name).rfind("rw_", 0) == 0 ? c.stand_ins : c.callees).push_back(r);
  }
  // The keypad and the meat menu are the world's: drop the library's keypad for the script.
  std::erase_if(c.callees, [](const game::Routine& r) { return r.address == 0x34005C; });
  c.stand_ins.push_back({"bl_keypad", 0x34005C, 0, stand_in::keypad, 1, 0, 0, 0, 0});
  c.stand_ins.push_back({"bl_transformation", 0x364610, 0, stand_in::transformation, 1, 1, 0, 0, 0});
  c.frame_budget = 1500;
  // Event 10 follows the write-back of a victory or an escape.
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    if ((rom.ram[0xD70E] & 0x04) == 0 && rom.ram[0xC820] != 149) return {};
    return {{Kind::event, static_cast<int>(Event::battle_input), {0, 0, 0}}};
  };
  return c;
}

// A battle between rounds: the party's four members with the striking item (statuses given),
// `enemies` of monster `monster` in group 0 with `enemy_hp`, the party's commands on the group,
// the menu state, a strike of `damage`, the keys' script empty (A on every read), the tune 145.
struct StepBattle {
  std::uint8_t state = 5;
  std::uint8_t statuses[4] = {0, 0, 0, 0};
  int enemies = 2;
  std::uint8_t monster = 50;
  std::uint16_t enemy_hp = 20;
  std::uint8_t damage = 5;
  std::uint16_t member_hp = 40;
};

void step_battle(emu::Wsc& wsc, const StepBattle& b) {
  commands::command_state(wsc);
  w::empty_battle(wsc, 0, 0);
  for (int n = 0; n < 4; ++n) {
    w::put_actor(wsc, n, {.status = b.statuses[n], .hp = b.member_hp, .max_hp = 40,
                          .slots = {static_cast<std::uint16_t>((9 + n) << 8 | rw::kStrike),
                                    0x0500 | rw::kIdle}});
    wsc.ram[game::battle_actor_record(n) + 31] = static_cast<std::uint8_t>(n);
    wsc.ram[0xDC62 + n] = 0;
    wsc.ram[0xDC6E + n] = 0;
    wsc.ram[0xDC20 + n] = 4;
    wsc.ram[0xDC6A + n] = 0x80;
    wsc.ram[kKept + n] = 0;
    for (int i = 0; i < 4; ++i) wsc.ram[0xEC87 + 4 * i + n] = static_cast<std::uint8_t>(16 * i + n);
  }
  for (int i = 0; i < b.enemies; ++i) {
    w::put_actor(wsc, 4 + i, {.hp = b.enemy_hp, .max_hp = 150, .monster = b.monster,
                              .slots = {0x0900 | rw::kStrike}});
  }
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(b.enemies);
  wsc.ram[0xD6D4] = 1;
  w::put_group(wsc, 0, b.monster, static_cast<std::uint8_t>(b.enemies));
  wsc.ram[rw::kDamage] = b.damage;
  wsc.ram[0xD6E2] = b.state;
  wsc.ram[0xEC7D] = 2;
  wsc.ram[0xC820] = 145;
  for (int i = 0; i <= kScriptLength; ++i) wsc.ram[kScript + i] = 0;
  wsc.ram[kScriptAt] = kScriptLength;
  wsc.ram[kMeatMenu] = 0;
  wsc.cpu.sp = commands::kMenuStack;
}

// Keys for the next reads of the keypad.
void script(emu::Wsc& wsc, std::initializer_list<std::uint8_t> keys) {
  int i = 0;
  for (const std::uint8_t k : keys) wsc.ram[kScript + i++] = k;
  wsc.ram[kScriptAt] = 0;
}

struct StepCase {
  const char* what;
  StepBattle battle;
  std::function<void(emu::Wsc&)> change;
  bool restarts = false;
};

TEST(BattleInputStepAgainstRom, EveryStateAndEnding) {
  const auto none = [](emu::Wsc&) {};
  std::vector<StepCase> cases = {
      // The command input begins with the first member able to act.
      {"commands: member 0 acts", {.state = 0}, [](emu::Wsc& s) { script(s, {commands::kX1}); }},
      {"commands: member 1 first", {.state = 0, .statuses = {0x20, 0x1C, 0, 0}}, none},
      {"commands: member 2 first", {.state = 0, .statuses = {0x01, 0x40, 0x04, 0}}, none},
      {"commands: member 3 unchecked", {.state = 0, .statuses = {0x02, 0x80, 0xFF, 0x01}}, none},
      {"commands: the debug victory", {.state = 0},
       [](emu::Wsc& s) { s.ram[0xC884] = 1; s.ram[0xDD2F] = 1; }},
      {"commands: the switch without its value", {.state = 0},
       [](emu::Wsc& s) { s.ram[0xC884] = 1; s.ram[0xDD2F] = 0; }},
      {"commands: the value without the switch", {.state = 0},
       [](emu::Wsc& s) { s.ram[0xC884] = 2; s.ram[0xDD2F] = 1; }},
      {"the target menu", {.state = 1}, [](emu::Wsc& s) { script(s, {commands::kB}); }},
      {"the strategy menu", {.state = 2}, [](emu::Wsc& s) { script(s, {commands::kX3}); }},
      {"the ally target", {.state = 4}, [](emu::Wsc& s) { script(s, {commands::kX2}); }},
      // Escapes: a draw either side of 49, and none where escape is impossible.
      {"escape, draw 49", {.state = 6}, [](emu::Wsc& s) { draws(s, 49); }},
      {"escape, draw 50: the enemies' round", {.state = 6}, [](emu::Wsc& s) { draws(s, 50); }},
      {"escape impossible", {.state = 6},
       [](emu::Wsc& s) { draws(s, 0); s.ram[0xD70E] = 0x01; }},
      {"escaped", {.state = 7, .statuses = {0x10, 0xFF, 0x21, 0x83}}, none},
      // A round in every other state, and what follows it.
      {"state 3: a round goes on", {.state = 3}, none},
      {"state 5: a round goes on", {.state = 5}, none},
      {"state 8: a round", {.state = 8}, none},
      {"state 0xFF: a round", {.state = 0xFF}, none},
      {"a victory, A at once, meat forced", {.state = 5, .enemy_hp = 5},
       [](emu::Wsc& s) { s.ram[0xC883] = 1; }},
      // Monster 50's meat bits 3: a draw of 0-70 below 30 drops it.
      {"a victory, the meat by its chance", {.state = 5, .enemy_hp = 5},
       [](emu::Wsc& s) { draws(s, 29, 0, 70); }},
      {"a victory, the meat's chance missed", {.state = 5, .enemy_hp = 5},
       [](emu::Wsc& s) { draws(s, 30, 0, 70); }},
      {"a victory, monster 53's chance of 70", {.state = 5, .monster = 53, .enemy_hp = 5},
       [](emu::Wsc& s) { draws(s, 69, 0, 70); }},
      {"a victory, a draw of 70 against 70", {.state = 5, .monster = 53, .enemy_hp = 5},
       [](emu::Wsc& s) { draws(s, 70, 0, 70); }},
      {"a victory over a monster without meat", {.state = 5, .monster = 52, .enemy_hp = 5},
       none},
      {"a victory, statuses written back",
       {.state = 5, .statuses = {0x30, 0x09, 0xFF, 0xF4}, .enemy_hp = 5}, none},
      // The first victory wait after the step's own read: A on the twelfth poll ends it there;
      // twelve polls without A end it all the same (the later reads wait for A).
      {"A on the eleventh poll", {.state = 5, .enemy_hp = 5}, [](emu::Wsc& s) {
         script(s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, commands::kA});
       }},
      {"A on the twelfth poll", {.state = 5, .enemy_hp = 5}, [](emu::Wsc& s) {
         script(s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, commands::kA});
       }},
      {"no A in twelve polls", {.state = 5, .enemy_hp = 5}, [](emu::Wsc& s) {
         script(s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, commands::kA});
       }},
      {"the wipe-out", {.state = 5, .statuses = {0x01, 0x01, 0x02, 0xFF}},
       [](emu::Wsc& s) { script(s, {0, 0, 0, 0, 0, commands::kA}); }, true},
  };
  DiffCase c = step_case();
  const std::function<void(emu::Wsc&)> base = c.setup;
  DiffMachines machines;
  for (const StepCase& k : cases) {
    SCOPED_TRACE(k.what);
    c.setup = [base, k](emu::Wsc& wsc) {
      base(wsc);
      step_battle(wsc, k.battle);
      k.change(wsc);
    };
    c.stops_at.reset();
    if (k.restarts) c.stops_at = DiffCase::Place{0x4000, 0x0EE0};
    const DiffResult r = run_differential(c, machines);
    if (r.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << r.message;
    EXPECT_EQ(r.verdict, DiffResult::Verdict::same) << r.message;
  }
}

// Drawn steps: the menu state (every state the step tells apart and a few it does not), the
// members' statuses, the enemies' HP around the strike, the debug switches, the escape bit, the
// meat switch and monster, a key script, the draws.
TEST(BattleInputStepAgainstRom, DrawnSteps) {
  DiffCase c = step_case();
  c.setup = [base = c.setup](emu::Wsc& wsc) {
    base(wsc);
    step_battle(wsc, {});
  };
  c.setup_writes_cartridge = true;
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    const std::vector<std::uint8_t> table = d.distinct_bytes(256);
    std::copy(table.begin(), table.end(), wsc.rom.begin() + w::kRandomTable);
    StepBattle b;
    b.state = d.one_of<std::uint8_t>({0, 0, 1, 2, 4, 6, 6, 7, 3, 5, 8});
    const std::uint8_t statuses[] = {0x00, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1C, 0x20,
                                     0x40, 0x80, 0xFF};
    for (std::uint8_t& s : b.statuses) s = statuses[d.in(0, sizeof statuses - 1)];
    // A wiped-out party leaves for the game's main routine, where a drawn state's run has no
    // end (the table has that ending): one member stands, and no strike of 5 fells 40 HP.
    if (std::all_of(b.statuses, b.statuses + 4, [](std::uint8_t s) { return (s & 0x03) != 0; })) {
      b.statuses[d.in(0, 3)] = 0x00;
    }
    b.enemies = static_cast<int>(d.in(1, 3));
    b.monster = d.byte(50, 53);
    b.enemy_hp = d.one_of<std::uint16_t>({4, 5, 6, 20});
    step_battle(wsc, b);
    wsc.ram[0xC884] = d.byte(0, 2);
    wsc.ram[0xDD2F] = d.byte(0, 1);
    wsc.ram[0xC883] = d.byte(0, 2);
    wsc.ram[0xD70E] = d.one_of<std::uint8_t>({0x00, 0x01, 0x02});
    wsc.ram[0xC80A] = d.byte();
    std::uint8_t keys[kScriptLength];
    for (std::uint8_t& k : keys) {
      k = d.one_of<std::uint8_t>({0, 0, commands::kA, commands::kB, commands::kX1,
                                  commands::kX3});
    }
    for (int i = 0; i < kScriptLength; ++i) wsc.ram[kScript + i] = keys[i];
    wsc.ram[kScriptAt] = 0;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

// The room the stand-ins' bodies take is empty (one filler byte throughout) in the cartridges they
// are laid over, and the world puts nothing of its own into it.
TEST(BattleLoopStandIns, LieInAnEmptyRoom) {
  const std::vector<std::uint8_t> entries = entry_cartridge().bytes();
  for (const std::vector<std::uint8_t>& under :
       {w::Cartridge().bytes(), commands::command_cartridge().bytes()}) {
    for (std::uint32_t at = kRoom; at < kRoomEnd; ++at) {
      ASSERT_EQ(under[at], under[kRoom]) << "ROM 0x" << std::hex << at;
    }
    EXPECT_TRUE(under[kRoom] == 0x00 || under[kRoom] == 0xFF);
  }
  for (std::uint32_t at = kRoom; at < kRoomEnd; ++at) {
    ASSERT_EQ(entries[at], loop_standins()[at]) << "ROM 0x" << std::hex << at;
  }
}

}  // namespace
}  // namespace tamrok::test
