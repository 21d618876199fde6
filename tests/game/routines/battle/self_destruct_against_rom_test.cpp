// The self destruction against its stand-in (or the game's code with TAMROK_TEST_ROM), on its
// registered row, in the battle world: the messages, the fades, the animations, the shake, the
// group removal and the redraws serve both sides. The blast is tested at the end of its reach
// (record 26 taken, record 27 spared), on actors already knocked out or out of action, on the
// actor's own kind and on none.

#include <cstdint>
#include <functional>
#include <memory>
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
namespace s = special_world;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kSelfDestruct = 0x369268;
constexpr int kRecords = 28;  // the blast's 27 and the first beyond it

// One record: its kind (+31), status and HP.
struct Record {
  std::uint8_t kind, status;
  std::uint16_t hp;
};

// The hit world's battle, then records 7 to 27 out of action unless `records` names them.
struct Case {
  const char* what;
  int actor;
  std::uint8_t count;
  std::vector<std::pair<int, Record>> records;
};

void set_up(emu::Wsc& wsc, const Case& k) {
  h::battle(wsc, k.actor, 1, s::kBlastOf50, 0xFF);
  for (int n = 7; n < kRecords; ++n) w::put_actor(wsc, n, {.status = 0x02, .hp = 0});
  for (const auto& [n, r] : k.records) {
    const std::uint16_t at = game::battle_actor_record(n);
    wsc.ram[at + 31] = r.kind;
    wsc.ram[at + 2] = r.status;
    wsc.ram[at + 3] = static_cast<std::uint8_t>(r.hp);
    wsc.ram[at + 4] = static_cast<std::uint8_t>(r.hp >> 8);
  }
  wsc.ram[game::kEntryActionCount] = k.count;
  wsc.ram[0xDD73] = 0x77;
}

// What the host is asked, from the records as the case sets them (the hit world's members of
// kind 0 at HP 40-43, enemies 4 and 5 of kind 50 and 6 of kind 51 at 300): each victim's
// knock-out twice (may it be written, then the write) and its HP, then the actor's own status
// and HP where they still change.
std::vector<ExpectedHook> asked(const Case& k) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  std::vector<ExpectedHook> out;
  if (k.count != 0) return out;
  Record r[kRecords];
  for (int n = 0; n < kRecords; ++n) r[n] = {0, 0x02, 0};
  for (int n = 0; n < 4; ++n) r[n] = {0, 0, static_cast<std::uint16_t>(40 + n)};
  r[4] = r[5] = {50, 0, 300};
  r[6] = {51, 0, 300};
  for (const auto& [n, record] : k.records) r[n] = record;
  for (int n = 0; n < 27; ++n) {
    if (r[n].kind != 50 || (r[n].status & 0x03) != 0) continue;
    const int knocked = r[n].status | 0x01;
    out.push_back({Kind::veto, write, {n, 2, knocked}});
    out.push_back({Kind::veto, write, {n, 2, knocked}});
    if (r[n].hp != 0) out.push_back({Kind::veto, write, {n, 3, 0}});
    r[n] = {r[n].kind, static_cast<std::uint8_t>(knocked), 0};
  }
  const Record& own = r[k.actor];
  if ((own.status & 0x01) == 0) out.push_back({Kind::veto, write, {k.actor, 2, own.status | 0x01}});
  if (own.hp != 0) out.push_back({Kind::veto, write, {k.actor, 3, 0}});
  return out;
}

DiffCase self_destruct_case(std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t at :
       {0x340000u, 0x36A15Fu, 0x36A341u, 0x36B17Bu, 0x371060u, 0x371270u, 0x374B10u}) {
    callees.push_back(w::row_at(at));
  }
  DiffCase c = w::world_case(kSelfDestruct, s::standin_image(), callees, std::move(setup));
  c.frame_budget = 2000;
  return c;
}

// The item's power is 50: enemies 4 and 5 are of kind 50, enemy 6 of kind 51.
TEST(SelfDestructAgainstRom, BlastReachAndVictims) {
  const std::vector<Case> cases = {
      {"an enemy of the kind: itself, its fellow, record 26, not 27", 4, 0,
       {{26, {50, 0, 10}}, {27, {50, 0, 10}}}},
      {"another kind's: one knocked out and one out of action spared", 6, 0,
       {{4, {50, 0x01, 0}}, {5, {50, 0x02, 300}}, {9, {50, 0x80, 0}}}},
      {"none of the kind: futile", 5, 0, {{4, {52, 0, 300}}, {5, {52, 0x10, 300}}}},
      {"a member of the kind is shaken", 6, 0, {{2, {50, 0, 42}}, {4, {51, 0, 300}}}},
      {"a member's: the fades and blasts", 1, 0, {{5, {51, 0, 300}}}},
      {"a later call only counts", 4, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_destruct_case([k](emu::Wsc& wsc) { set_up(wsc, k); });
    c.hooks = asked(k);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}


// Random actors and records of three kinds, standing, knocked out, out of action or asleep.
TEST(SelfDestructAgainstRom, RandomStates) {
  auto drawn = std::make_shared<Case>();
  DiffCase c = self_destruct_case([](emu::Wsc&) {});
  c.hooks_after = [drawn](const emu::Wsc&) { return asked(*drawn); };
  const auto draw = [drawn](Draw& d, emu::Wsc& wsc) {
    Case k{"drawn", static_cast<int>(d.chance(1, 4) ? d.in(0, 3) : d.in(4, 6)),
           d.one_of<std::uint8_t>({0, 0, 0, 1}), {}};
    for (int n = 0; n < kRecords; ++n) {
      if (n > 6 && d.chance(2, 3)) continue;
      k.records.push_back({n, {d.one_of<std::uint8_t>({50, 50, 51, 52}),
                               d.one_of<std::uint8_t>({0, 0, 0x01, 0x02, 0x80}), d.word(0, 400)}});
    }
    set_up(wsc, k);
    *drawn = k;
    d.registers(wsc);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
