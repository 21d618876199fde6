// The unanimated fixed damage, the flee and the immunity-checked status against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), in the battle world: the announcement, the formulas, the meter, the popups,
// the knock-out check and the fled message serve both sides, so the comparison is of the handler
// alone.

#include <cstdint>
#include <functional>
#include <memory>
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

DiffCase self_action_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a : {0x3401D7u, 0x36A1DCu, 0x3667E6u, 0x366829u, 0x36AB5Au, 0x36B1BAu,
                                0x369FBDu, 0x36BC84u, sw::kEffect5}) {
    callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(address, sw::standin_image(), callees, std::move(setup));
  for (const game::Routine& r : sw::rows()) {
    if (r.address >= 0x370000 && r.address != sw::kEffect5) c.callees.push_back(r);
  }
  return c;
}

TEST(SelfActionsAgainstRom, FixedDamage) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, defense, status, chosen, count;
  };
  const std::vector<Case> cases = {
      {"first call, 20 against 30", 0, 4, sw::kDart, 30, 0, 0xFF, 0},
      {"cursed: 5 through", 1, 5, sw::kDart, 30, 0x04, 0xFF, 1},
      {"41 halved by a guard", 0, 6, sw::kHeavyDart, 0, 0, h::kShield, 1},
      {"an enemy's on a member, knocked out", 4, 1, sw::kHeavyDart, 0, 0, 0xFF, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_action_case(sw::kFixedDamage, [k](emu::Wsc& wsc) {
      h::battle(wsc, k.actor, k.target, k.item, k.chosen);
      wsc.ram[game::kEntryActionCount] = k.count;
      h::put_stats(wsc, k.target, {.defense = k.defense});
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SelfActionsAgainstRom, Flee) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor;
    bool no_escape;
    std::uint8_t status;
  };
  const std::vector<Case> cases = {
      {"no escape, the group's last", 6, true, 0},
      {"escape, one of two, asleep and poisoned", 4, false, 0x30},
      {"escape, the group's last", 6, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_action_case(sw::kFlee, [k](emu::Wsc& wsc) {
      h::battle(wsc, k.actor, 1, sw::kRetreat, 0xFF);
      wsc.ram[0xD70E] = k.no_escape ? 0x01 : 0x00;
      wsc.ram[game::battle_actor_record(k.actor) + 2] = k.status;
    });
    // The host is asked before the actor falls: its status, then its HP.
    c.hooks = {{Kind::veto, write, {k.actor, 2, 1}}, {Kind::veto, write, {k.actor, 3, 0}}};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SelfActionsAgainstRom, ImmunityCheckedStatus) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, target_magic, actor_magic, protection, elements, status, count, byte;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"riddle, escaped on 30 against 30", 0, 4, sw::kRiddle, 30, 30, 0, 0, 0, 0, 0x10, false},
      {"song, held", 1, 5, sw::kSongItem, 30, 30, 0, 0, 0, 0, 0xF0, true},
      {"0xE9 against protection", 2, 6, sw::kSpray, 0, 0, 0x20, 0, 0, 0, 0x80, false},
      {"240 wraps, elements shared", 0, 4, sw::kDoom, 240, 10, 0, 0x20, 0, 1, 0x00, true},
      {"a bit already there", 0, 4, sw::kDaze, 0, 100, 0, 0, 0x02, 1, 0x80, false},
      {"an enemy's on a member", 4, 2, sw::kRiddle, 0, 100, 0, 0, 0, 0, 0x80, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = self_action_case(sw::kImmunityStatus, [k](emu::Wsc& wsc) {
      h::battle(wsc, k.actor, k.target, k.item, 0xFF);
      const std::uint16_t r = game::battle_actor_record(k.actor);
      wsc.ram[r + game::kActorSlots] = k.item;
      wsc.ram[r + game::kActorSlots + 1] = 5;
      wsc.ram[game::kCommandRows + (k.actor & 3)] = 0;
      wsc.ram[game::kCommandScrolls + (k.actor & 3)] = 0;
      wsc.ram[game::kEntryActionCount] = k.count;
      h::put_stats(wsc, k.actor, {.magic = k.actor_magic});
      h::put_stats(wsc, k.target,
                   {.magic = k.target_magic, .protection = k.protection, .elements = k.elements});
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
      h::next_random_byte(wsc, k.byte);
      // The animations' frames move the VBlank counter, which indexes the random table.
      int frames = 0;
      if (k.actor < game::kPartyActors && k.item == sw::kRiddle) {
        for (const std::uint32_t a : {sw::kRiddleOpening, sw::kRiddleFlash, sw::kRiddleFade}) {
          frames += sw::animation_frames(a);
        }
      } else if (k.actor < game::kPartyActors && k.item == sw::kSongItem) {
        frames = sw::animation_frames(sw::kSong);
      }
      h::frames_before_draw(wsc, frames);
    });
    if (k.asks) {
      const std::uint8_t bits = k.item == sw::kDoom ? 0x01 : 0x10;
      c.hooks = {{Kind::veto, write, {k.target, 2, bits}}};
      if (bits == 0x01) c.hooks.push_back({Kind::veto, write, {k.target, 3, 0}});
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn states: either side using any of the five items, magic on both sides about the wrapping
// margin (0, 10, 30, 240, 255), protection and shared elements, statuses with and without the
// item's bit, the call count and the draw. The handler asks the host before it adds a bit (and,
// for the knock-out, before the HP goes): read from the statuses and HP each state drew.
TEST(SelfActionsAgainstRom, ImmunityCheckedStatusFromDrawnStates) {
  auto before = std::make_shared<h::DrawnStatuses>();
  DiffCase c = self_action_case(sw::kImmunityStatus, [](emu::Wsc&) {});
  c.hooks_after = [before](const emu::Wsc& rom) { return before->asked(rom, false); };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([before](Draw& d, emu::Wsc& wsc) {
    const bool reversed = d.chance(1, 3);
    const int actor = reversed ? d.one_of<int>({4, 5, 6}) : d.one_of<int>({0, 1, 2, 3});
    const int target = d.chance(1, 4) ? d.one_of<int>({0, 1, 2, 3}) : d.one_of<int>({4, 5, 6});
    const std::uint8_t item =
        d.one_of<std::uint8_t>({sw::kRiddle, sw::kSongItem, sw::kSpray, sw::kDoom, sw::kDaze});
    h::battle(wsc, actor, target, item, 0xFF);
    const std::uint16_t r = game::battle_actor_record(actor);
    wsc.ram[r + game::kActorSlots] = item;
    wsc.ram[r + game::kActorSlots + 1] = d.one_of<std::uint8_t>({5, 0xFE, 0xFF});
    wsc.ram[game::kCommandRows + (actor & 3)] = 0;
    wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
    wsc.ram[game::kEntryActionCount] = d.chance(1, 3) ? 0 : d.byte(1, 2);
    const auto magic = [&d] { return d.one_of<std::uint8_t>({0, 10, 30, 240, 255, d.byte()}); };
    h::put_stats(wsc, actor, {.magic = magic()});
    if (target != actor) {
      h::put_stats(wsc, target,
                   {.magic = magic(),
                    .protection = d.one_of<std::uint8_t>({0, 0x20, d.byte()}),
                    .elements = d.one_of<std::uint8_t>({0, 0x20, d.byte()})});
    }
    wsc.ram[game::battle_actor_record(target) + 2] =
        d.one_of<std::uint8_t>({0, 0, 0x01, 0x02, 0x10, 0x80});
    before->note(wsc);
    h::next_random_byte(wsc, d.byte());
    h::frames_before_draw(wsc, static_cast<int>(d.in(0, 40)));
  }));
}

}  // namespace
}  // namespace tamrok::test
