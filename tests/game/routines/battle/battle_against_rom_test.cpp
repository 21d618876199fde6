// The knock-out check, the group removal and the action announcement against their stand-ins
// (or the game's code with TAMROK_TEST_ROM), in the battle world: the translated battle screens,
// the stand-ins of the others, the library's natives and the sound driver serve both sides, so
// the comparison is of the routine alone; the check and the removal also from drawn battles.
// Every flag is compared.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/battle_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
using Kind = HookRecorder::Kind;
using game::hooks::Event;
using game::hooks::VB;

constexpr std::uint16_t kArithmeticFlags = 0x08D5;  // CF, PF, AF, ZF, SF, OF

const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_standins"));
    c.put(0x382CE5, {0x0F, 0x00, 0xF0, 0x00});
    return c.bytes();
  }();
  return image;
}

// A case of the routine at `address` with the battle world's callees.
DiffCase battle_case(std::uint32_t address, std::vector<game::Routine> more_callees,
                     std::function<void(emu::Wsc&)> setup) {
  return w::world_case(address, world_rom(), more_callees, std::move(setup));
}

// The same with the world's counting frame wait on both sides in place of the game's: the group
// removals' transitions then run whole inside the natives' calls, with no line interrupt between
// their steps (the sweep's timer fires on every line, and the harness's frame-by-frame run would
// take it for every frame's interrupt), and the sweep's 486 frames cost nothing.
DiffCase counted_frames_case(std::uint32_t address, std::vector<game::Routine> more_callees,
                             std::function<void(emu::Wsc&)> setup) {
  DiffCase c = w::world_case(address, world_rom(), more_callees, std::move(setup), false);
  std::erase_if(c.callees, [](const game::Routine& r) { return r.address == 0x340009; });
  for (const game::Routine& r : w::stand_in_rows()) {
    if (r.address == 0x340009) c.stand_ins.push_back(r);
  }
  return c;
}

// The party, and group 0 (monster 50: enemies 4, 5) and group 1 (`boss`: enemy 6).
void two_groups(emu::Wsc& wsc, int actor, int target, std::uint8_t boss) {
  w::empty_battle(wsc, actor, target);
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {.hp = static_cast<std::uint16_t>(40 + n)});
  w::put_actor(wsc, 4, {.monster = 50});
  w::put_actor(wsc, 5, {.monster = 50});
  w::put_actor(wsc, 6, {.monster = boss});
  wsc.ram[0xD6D1] = 3;
  w::put_group(wsc, 0, 50, 2);
  w::put_group(wsc, 1, boss, 1);
  wsc.out8(0x05, 0x33);
  wsc.out8(0x06, 0x44);
}

struct CheckCase {
  const char* what;
  int actor;
  int target;
  std::uint16_t hp;
  std::uint8_t entry_flags;
  std::vector<ExpectedHook> hooks;
};

TEST(KnockOutAgainstRom, CheckTargetKnockedOut) {
  // The removal's own hooks fire on both sides (it serves as a callee) and are set aside.
  const int veto = static_cast<int>(VB::battle_actor_write);
  const std::vector<CheckCase> cases = {
      {"standing at HP 1", 4, 2, 1, 1, {}},
      {"standing at HP 0x7FFF", 4, 6, 0x7FFF, 1, {}},
      {"a party member at HP 0 felled by a friend", 0, 2, 0, 0, {{Kind::veto, veto, {2, 2, 1}}}},
      {"a party member at HP 0x8000 felled by an enemy",
       5,
       1,
       0x8000,
       1,
       {{Kind::veto, veto, {1, 3, 0}}, {Kind::veto, veto, {1, 2, 1}}}},
      {"the last of a group, told at once",
       1,
       6,
       0xFFFF,
       1,
       {{Kind::veto, veto, {6, 3, 0}}, {Kind::veto, veto, {6, 2, 1}}}},
      {"one of a group of two, told by the summary", 1, 4, 0, 0, {{Kind::veto, veto, {4, 2, 1}}}},
  };
  for (const CheckCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c =
        battle_case(0x364DCE, {w::row_at(0x364E40), w::row_at(0x36A907)}, [k](emu::Wsc& wsc) {
          two_groups(wsc, k.actor, k.target, 51);
          const std::uint16_t r = game::battle_actor_record(k.target);
          wsc.ram[r + 3] = static_cast<std::uint8_t>(k.hp);
          wsc.ram[r + 4] = static_cast<std::uint8_t>(k.hp >> 8);
          wsc.ram[game::kEntryFlags] = k.entry_flags;
          wsc.ram[game::kEntryKnockOuts] = 3;
        });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(KnockOutAgainstRom, RemoveDefeatedEnemyGroup) {
  const int scope = static_cast<int>(Event::audio_context);
  const int raster = static_cast<int>(Event::battle_raster_effect);
  const std::vector<ExpectedHook> plain = {{Kind::event, scope, {6, 0, 0}},
                                           {Kind::event, scope, {0, 0, 0}}};
  const std::vector<ExpectedHook> boss = {{Kind::event, scope, {6, 0, 0}},
                                          {Kind::event, raster, {1, 1, 0}},
                                          {Kind::event, raster, {0, 1, 0}},
                                          {Kind::event, scope, {0, 0, 0}}};
  struct Case {
    std::uint8_t monster;
    bool standing;
    std::vector<ExpectedHook> hooks;
  };
  for (const Case& k : std::vector<Case>{{199, false, boss},
                                         {172, false, boss},
                                         {198, false, boss},
                                         {189, false, boss},
                                         {188, false, plain},
                                         {200, false, plain},
                                         {51, true, plain}}) {
    SCOPED_TRACE("monster " + std::to_string(k.monster));
    DiffCase c = counted_frames_case(0x364E40, {}, [k](emu::Wsc& wsc) {
      two_groups(wsc, 0, 6, k.monster);
      const std::uint16_t r = game::battle_actor_record(6);
      if (!k.standing) {
        wsc.ram[r + 2] = 0x01;
        wsc.ram[r + 3] = 0;
        wsc.ram[r + 4] = 0;
      }
      for (std::uint16_t at = 0xC400; at < 0xC800; ++at) {
        wsc.ram[at] = static_cast<std::uint8_t>(at * 5);
      }
    });
    c.hooks = k.hooks;
    // The removal keeps every register; its description gives its callers no flags.
    c.undefined_flags = kArithmeticFlags;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Where a drawn state notes what the hooks' expectation needs (RAM the routines do not read).
constexpr std::uint16_t kDrawnHp = 0xEBF0;
constexpr std::uint16_t kDrawnStatus = 0xEBF2;

// The monsters whose group leaves by the shutter (172, 189-198) or, with `sweep`, the sweep
// (199), their edges' neighbours, and ordinary ones, which dissolve.
std::uint8_t drawn_monster(Draw& d, bool sweep) {
  const std::uint8_t m =
      d.one_of<std::uint8_t>({50, 171, 172, 173, 188, 189, 190, 198, 199, 200, d.byte()});
  return m == 199 && !sweep ? 50 : m;
}

// A battle of the party and up to three groups over enemies 4-9, each enemy standing, down,
// knocked out or absent, with HP at the edges of the knock-out compare.
void drawn_battle(Draw& d, emu::Wsc& wsc, int actor, int target, bool sweep = true) {
  w::empty_battle(wsc, actor, target);
  const auto hp = [&d] {
    return d.one_of<std::uint16_t>({0, 1, 0x7FFF, 0x8000, 0xFFFF, d.word()});
  };
  const auto status = [&d] {
    return d.one_of<std::uint8_t>({0x00, 0x01, 0x02, 0x03, 0x80, 0x21, 0xFF, d.byte()});
  };
  for (int n = 0; n < 4; ++n) w::put_actor(wsc, n, {.status = status(), .hp = hp()});
  const auto groups = static_cast<int>(d.in(1, 3));
  std::uint8_t monsters[3];
  for (int g = 0; g < 3; ++g) {
    monsters[g] = g < groups ? drawn_monster(d, sweep) : 0xFF;
    w::put_group(wsc, g, monsters[g], d.byte(0, 3));
  }
  const auto enemies = static_cast<int>(d.in(1, 6));
  for (int n = 4; n < 4 + enemies; ++n) {
    w::put_actor(wsc, n,
                 {.status = status(),
                  .hp = hp(),
                  .monster = monsters[d.in(0, static_cast<std::uint32_t>(groups - 1))]});
  }
  wsc.ram[0xD6D1] = static_cast<std::uint8_t>(enemies);
  wsc.ram[game::kEntryFlags] = d.byte();
  wsc.ram[game::kEntryKnockOuts] = d.one_of<std::uint8_t>({0, 0xFE, 0xFF, d.byte()});
  wsc.out8(0x05, d.byte());
  wsc.out8(0x06, d.byte());
  for (std::uint16_t at = 0xC400; at < 0xC800; ++at) wsc.ram[at] = d.byte();
  const std::uint16_t r = game::battle_actor_record(target);
  wsc.ram[kDrawnHp] = wsc.ram[r + 3];
  wsc.ram[kDrawnHp + 1] = wsc.ram[r + 4];
  wsc.ram[kDrawnStatus] = wsc.ram[r + 2];
  d.registers(wsc);
}

// The knock-out check from drawn battles: actors and targets on both sides, HP and statuses at
// the compare's edges, dissolves and shutters (the sweep is drawn for the removal below), with
// the game's frame wait as the fixed cases above. Its own hooks follow from the
// target's drawn HP and status: the HP's write asked for when it was negative, the status's when
// the knock-out bit is new; the removal's and the messages' hooks fire on both sides and are set
// aside.
TEST(KnockOutAgainstRom, CheckDrawnBattles) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    const auto target = static_cast<int>(d.in(0, 9));
    drawn_battle(d, wsc, static_cast<int>(d.in(0, 9)), target, false);
    if (target >= 4 && wsc.ram[game::battle_actor_record(target) + 2] == 0xFF) {
      w::put_actor(wsc, target, {.hp = 0, .monster = wsc.ram[game::kGroupMonsters]});
      wsc.ram[kDrawnHp] = 0;
      wsc.ram[kDrawnHp + 1] = 0;
      wsc.ram[kDrawnStatus] = 0;
    }
  };
  DiffCase c = battle_case(0x364DCE, {w::row_at(0x364E40), w::row_at(0x36A907)}, [](emu::Wsc&) {});
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const int veto = static_cast<int>(VB::battle_actor_write);
    const int target = rom.ram[game::kActionTarget];
    const int hp = rom.ram[kDrawnHp] | rom.ram[kDrawnHp + 1] << 8;
    const std::uint8_t status = rom.ram[kDrawnStatus];
    std::vector<ExpectedHook> out;
    if (hp >= 0x8000) out.push_back({Kind::veto, veto, {target, 3, 0}});
    if (hp != 0 && hp < 0x8000) return out;
    if ((status & 0x01) == 0) out.push_back({Kind::veto, veto, {target, 2, status | 0x01}});
    return out;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

// The group removal from drawn battles: the target's group down or not, a monster of each
// removal kind or of none of the groups. Its hooks follow from the group it found: the audio
// scope always, the raster scope around a shutter or a sweep.
TEST(KnockOutAgainstRom, RemoveFromDrawnBattles) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    drawn_battle(d, wsc, static_cast<int>(d.in(0, 9)), static_cast<int>(d.in(4, 9)));
  };
  DiffCase c = counted_frames_case(0x364E40, {}, [](emu::Wsc&) {});
  c.undefined_flags = kArithmeticFlags;
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const int scope = static_cast<int>(Event::audio_context);
    const int raster = static_cast<int>(Event::battle_raster_effect);
    const std::uint8_t monster =
        rom.ram[game::battle_actor_record(rom.ram[game::kActionTarget]) + 31];
    std::vector<ExpectedHook> out = {{Kind::event, scope, {6, 0, 0}}};
    for (int g = 0; g < 3; ++g) {
      if (rom.ram[game::kGroupMonsters + 2 * g] != monster) continue;
      const bool transition = monster == 172 || (monster >= 189 && monster <= 199);
      if (rom.ram[game::kGroupStanding + 2 * g] == 0 && transition) {
        out.push_back({Kind::event, raster, {1, g, 0}});
        out.push_back({Kind::event, raster, {0, g, 0}});
      }
      break;
    }
    out.push_back({Kind::event, scope, {0, 0, 0}});
    return out;
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

TEST(AnnouncementAgainstRom, AnnounceBattleAction) {
  const int announced = static_cast<int>(Event::battle_action_announced);
  for (const std::uint8_t spread : {0, 1, 2, 0xFF}) {
    SCOPED_TRACE("spread " + std::to_string(spread));
    DiffCase c = battle_case(0x369E80, {}, [spread](emu::Wsc& wsc) {
      two_groups(wsc, 3, 5, 51);
      wsc.ram[game::kActionItem] = 0x77;
      wsc.ram[game::kTargetSpread] = spread;
      wsc.ram[game::kTargetGroup] = 0;
      wsc.ram[game::kGroupStanding] = 107;
      wsc.ram[0xD60E] = 1;
    });
    c.hooks = {{Kind::event, announced, {0, 0, 0}}};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Actors, targets, spreads, groups and items drawn: the announcement is told once whatever the
// action.
TEST(AnnouncementAgainstRom, AnnounceDrawnActions) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    two_groups(wsc, d.byte(0, 6), d.byte(0, 6), d.one_of<std::uint8_t>({51, 172, 199, d.byte()}));
    wsc.ram[game::kActionItem] = d.byte();
    wsc.ram[game::kTargetSpread] = d.one_of<std::uint8_t>({0, 1, 2, 0xFF, d.byte()});
    wsc.ram[game::kTargetGroup] = d.byte(0, 3);
    wsc.ram[game::kGroupStanding] = d.byte();
    wsc.ram[0xD60E] = d.byte(0, 2);
  };
  DiffCase c = battle_case(0x369E80, {}, [](emu::Wsc&) {});
  c.hooks = {{Kind::event, static_cast<int>(Event::battle_action_announced), {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
