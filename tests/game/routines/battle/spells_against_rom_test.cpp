// The elemental and status magic handlers against their stand-ins (or the game's code with TAMROK_TEST_ROM), in
// the battle world: the announcement, the animation choice, the reflection check, the meter and the
// popups serve both sides, so the comparison is of the handler alone, reflected paths included.
// Its flags are left open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/spell_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace s = spell_world;

DiffCase spell_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a : {0x3401D7u, 0x369E80u, 0x368357u, 0x366854u, 0x369FBDu, 0x36BBF9u,
                                0x36A399u, 0x3685A9u, 0x36BC84u, 0x36B1BAu, 0x378130u, 0x378EA0u,
                                0x379090u, 0x375F40u}) {
    callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(address, s::standin_image(), callees, std::move(setup));
  return c;
}

// `actor` (magic `magic`, `cursor` under a member's list cursor) casts `item` on `target`, which
// chose `chosen`; RAM 0xDBF7 = `count`, nothing reflected before.
void cast(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t cursor,
          std::uint8_t chosen, std::uint8_t count, std::uint8_t magic) {
  h::battle(wsc, actor, target, item, chosen);
  if (actor < game::kPartyActors) {
    w::put_actor(wsc, actor, {.hp = 40, .slots = {cursor}});
    wsc.ram[game::kCommandRows + actor] = 0;
    wsc.ram[game::kCommandScrolls + actor] = 0;
  }
  wsc.ram[game::kEntryActionCount] = count;
  wsc.ram[0xDBFA] = 0;
  h::put_stats(wsc, actor, {.magic = magic});
}

TEST(SpellsAgainstRom, ElementalMagic) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, cursor, magic, target_magic, elements, protection, chosen, count, byte;
  };
  const std::vector<Case> cases = {
      {"fire, first call, animated", 0, 4, s::kFire, s::kFire, 40, 0, 0, 0, 0xFF, 0, 0x80},
      {"spark equal to the defence", 1, 5, s::kSpark, 0xFF, 3, 3, 0, 0, 0xFF, 1, 0x80},
      {"a shared element", 2, 6, s::kSpark, 0xFF, 3, 200, 0x02, 0, 0xFF, 1, 0x40},
      {"resisted", 0, 4, s::kFire, 0xFF, 40, 0, 0, 0x02, 0xFF, 1, 0x40},
      {"an enemy's fire reflected by a member", 5, 1, s::kFire, 0xFF, 8, 8, 0, 0, h::kMirror, 0,
       0x10},
      {"a member's fire reflected by an enemy", 0, 6, s::kFire, s::kFire, 8, 8, 0, 0, h::kMirror, 0,
       0x10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = spell_case(s::kElemental, [k](emu::Wsc& wsc) {
      cast(wsc, k.actor, k.target, k.item, k.cursor, k.chosen, k.count, k.magic);
      h::put_stats(wsc, k.target,
                   {.magic = k.target_magic, .protection = k.protection, .elements = k.elements});
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SpellsAgainstRom, StatusMagic) {
  using Kind = HookRecorder::Kind;
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, cursor, magic, target_magic, elements, status, chosen, count, byte;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {"sleep, first call, animated", 0, 4, s::kSleep, s::kSleep, 30, 30, 0, 0, 0xFF, 0, 0xFF,
       {{Kind::veto, write, {4, 2, 0x80}}}},
      {"shrugged off", 1, 5, s::kSleep, 0xFF, 30, 30, 0, 0, 0xFF, 1, 0x00, {}},
      {"a shared element, a bit already there", 2, 6, s::kSleep, 0xFF, 0, 200, 0x04, 0x80, 0xFF,
       1, 0x00, {}},
      {"on a member", 5, 1, s::kSleep, 0xFF, 200, 0, 0, 0x10, 0xFF, 1, 0x00,
       {{Kind::veto, write, {1, 2, 0x90}}}},
      {"an enemy's sleep reflected by a member", 5, 1, s::kSleep, 0xFF, 200, 200, 0, 0,
       h::kMirror, 0, 0x00, {{Kind::veto, write, {5, 2, 0x80}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = spell_case(s::kStatusMagic, [k](emu::Wsc& wsc) {
      cast(wsc, k.actor, k.target, k.item, k.cursor, k.chosen, k.count, k.magic);
      h::put_stats(wsc, k.target, {.magic = k.target_magic, .elements = k.elements});
      wsc.ram[game::battle_actor_record(k.target) + 2] = k.status;
      h::next_random_byte(wsc, k.byte);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn casts for both handlers: either side casting any of their spells, from the list cursor
// or not, on any standing actor, the target's choice (a mirror among them), magic on both sides
// about the resistance margin, shared elements and protection, statuses with and without the
// spell's bit, the call count and the draw. Status magic asks the host before it adds a bit
// (and, for the knock-out, before the HP goes): read from the statuses and HP each state drew.
TEST(SpellsAgainstRom, FromDrawnStates) {
  struct Handler {
    std::uint32_t address;
    std::uint8_t items[3];
  };
  const Handler handlers[] = {{s::kElemental, {s::kFire, s::kSpark, s::kFire}},
                              {s::kStatusMagic, {s::kSleep, s::kDoom, s::kStun}}};
  for (const Handler& k : handlers) {
    SCOPED_TRACE("handler " + std::to_string(k.address));
    auto before = std::make_shared<h::DrawnStatuses>();
    DiffCase c = spell_case(k.address, [](emu::Wsc&) {});
    if (k.address == s::kStatusMagic) {
      c.hooks_after = [before](const emu::Wsc& rom) { return before->asked(rom, false); };
    }
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([&k, before](Draw& d, emu::Wsc& wsc) {
      const bool reversed = d.chance(1, 3);
      const int actor = reversed ? d.one_of<int>({4, 5, 6}) : d.one_of<int>({0, 1, 2, 3});
      const int target = d.chance(1, 4) ? d.one_of<int>({0, 1, 2, 3}) : d.one_of<int>({4, 5, 6});
      const std::uint8_t item = k.items[d.in(0, 2)];
      const auto magic = [&d] { return d.one_of<std::uint8_t>({0, 3, 8, 30, 200, 255, d.byte()}); };
      cast(wsc, actor, target, item, d.chance(1, 2) ? item : 0xFF,
           d.one_of<std::uint8_t>({0xFF, 0xFF, h::kMirror, h::kMirrorMark, h::kShield}),
           d.chance(1, 4) ? 0 : d.byte(1, 2), magic());
      for (int n = 0; n < 7; ++n) {
        if (n == actor) continue;
        h::put_stats(wsc, n,
                     {.magic = magic(),
                      .protection = d.one_of<std::uint8_t>({0, 0x02, 0x08, d.byte()}),
                      .elements = d.one_of<std::uint8_t>({0, 0x02, 0x04, 0x06, d.byte()})});
      }
      if (target != actor && d.chance(1, 2)) {
        // The caster's magic at the target's raised by the margin of 20 (wrapping), less 0 to 2:
        // the resistance roll's chance about its bound of 1.
        const std::uint8_t target_magic = wsc.ram[game::battle_actor_record(target) + 10];
        wsc.ram[game::battle_actor_record(actor) + 10] =
            static_cast<std::uint8_t>(target_magic + 20 - d.in(0, 2));
      }
      for (int n = 0; n < 7; ++n) {
        wsc.ram[game::battle_actor_record(n) + 2] =
            d.one_of<std::uint8_t>({0x00, 0x00, 0x10, 0x80, 0x40, 0x04});
      }
      before->note(wsc);
      h::next_random_byte(wsc, d.one_of<std::uint8_t>({0x00, 0x10, 0x40, 0x80, 0xFF, d.byte()}));
    }));
  }
}

}  // namespace
}  // namespace tamrok::test
