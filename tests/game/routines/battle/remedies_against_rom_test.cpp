// The potion healing, the status cure and the scripture against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), each on its registered row, in the battle world: the announcements, the
// equipment reader, the base roll, the meter, the popups, the knock-out check, the messages, the
// skill lists and the animations serve both sides. The potion is tested at its cap (HP the
// amount below the maximum, one above, one below, at it and past it) and at the 16-bit wrap; the
// cure's cursor search with its first usable item in the first slot, the last, or none; the
// scripture at the species mask's single shared bit and at magic 3 and 4, where a quarter of it
// first counts.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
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
namespace a = action_world;
namespace s = spell_world;
using Kind = HookRecorder::Kind;

DiffCase potion_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t at :
       {0x3401D7u, 0x3667ABu, 0x369E80u, 0x36A1DCu, 0x36A7D4u, 0x36B1BAu, 0x36B750u,
        a::kHealingGlow, 0x373780u, 0x373970u, 0x379AE0u, 0x36BCCFu, s::kStatusCureAnimation}) {
    callees.push_back(w::row_at(at));
  }
  return w::world_case(address, s::standin_image(), callees, std::move(setup));
}

// `actor` uses `item` on `target`, `cursor` under its list cursor; RAM 0xDBF7 = `count`, the next
// draw from table byte `byte`.
void use(emu::Wsc& wsc, int actor, int target, std::uint8_t item, std::uint8_t cursor,
         std::uint8_t count, std::uint8_t byte) {
  h::battle(wsc, actor, target, item, 0xFF);
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + game::kActorSlots] = cursor;
  wsc.ram[r + game::kActorSlots + 1] = 5;
  wsc.ram[game::kCommandRows + (actor & 3)] = 0;
  wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
  wsc.ram[game::kEntryActionCount] = count;
  wsc.ram[0xDC12] = 0xEE;
  wsc.ram[0xDD73] = 0x77;
  h::next_random_byte(wsc, byte);
}

std::uint16_t hp_of(const emu::Wsc& wsc, int index) {
  return w::ram16(wsc, static_cast<std::uint16_t>(game::battle_actor_record(index) + 3));
}

// The host is asked when the potion's HP ends below where it began (a wrap, or HP above the
// maximum): read from what the cartridge's side left.
std::function<std::vector<ExpectedHook>(const emu::Wsc&)> asked_when_lowered(int target,
                                                                            std::uint16_t before) {
  return [target, before](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    const std::uint16_t after = hp_of(rom, target);
    if (after >= before) return {};
    return {{Kind::veto, static_cast<int>(game::hooks::VB::battle_actor_write),
             {target, 3, after}}};
  };
}

// The herb: power 20 and a draw of 0 heal 20.
TEST(RemediesAgainstRom, Potion) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, cursor, count;
    std::uint16_t hp, max;
  };
  const std::vector<Case> cases = {
      {"the herb's glow: 20 below the maximum", 0, 1, s::kHerb, 0x01, 0, 280, 300},
      {"0x80's glow: 19 below, capped", 1, 2, s::kHerb, 0x80, 0, 281, 300},
      {"another glow: 21 below", 2, 0, s::kHerb, 0x00, 0, 279, 300},
      {"0x02 under the cursor: at the maximum, 0 restored", 3, 3, s::kHerb, 0x02, 0, 300, 300},
      {"above the maximum: lowered to it", 0, 2, s::kHerb, 0x7F, 1, 305, 300},
      {"the 16-bit sum wraps", 0, 1, s::kHerb, 0x01, 1, 0xFFF0, 0xFFFF},
      {"a roll of 0: no effect", 1, 0, s::kTonic, 0x80, 0, 10, 300},
      {"on an enemy: no animation", 0, 4, s::kHerb, 0x01, 0, 10, 300},
      {"an enemy's on a member", 5, 2, s::kHerb, 0x01, 0, 10, 300},
      {"a later call: no announcement", 2, 1, s::kHerb, 0x01, 0xFF, 10, 300},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = potion_case(s::kPotion, [k](emu::Wsc& wsc) {
      use(wsc, k.actor, k.target, k.item, k.cursor, k.count, 0);
      a::set_hp(wsc, k.target, k.hp, k.max);
    });
    c.hooks_after = asked_when_lowered(k.target, k.hp);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The antidote keeps all but 0x10 and 0x80, the panacea nothing, the eye drops all but 0x20.
// `slots`: {item, uses} of the target's eight slots, for the cursor search after confusion.
TEST(RemediesAgainstRom, StatusCure) {
  using Slots = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
  const Slots none_usable = {{s::kUsable, 0},    {s::kUsable, 0xFF}, {s::kUnusable, 3},
                             {s::kUnusable, 1},  {s::kUsable, 0},    {s::kUsable, 0xFF},
                             {s::kUnusable, 9},  {s::kUnusable, 2}};
  Slots last_usable = none_usable;
  last_usable[7] = {s::kUsable, 1};
  Slots first_usable = none_usable;
  first_usable[0] = {s::kUsable, 1};
  Slots third_usable = none_usable;
  third_usable[3] = {s::kUsable, 4};
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, cursor, status, count;
    Slots slots;
  };
  const std::vector<Case> cases = {
      {"0x05's palette: poison and sleep, told in order", 0, 1, s::kAntidote, 0x05, 0x90, 0, {}},
      {"0x7D's palette, nothing kept", 1, 2, s::kPanacea, 0x7D, 0xFF, 0, none_usable},
      {"0x84's palette: the silent bits", 2, 0, s::kPanacea, 0x84, 0x03, 0, {}},
      {"0x7B's palette: confusion, the last slot usable", 3, 1, s::kEyeDrops, 0x7B, 0x20, 0,
       last_usable},
      {"another palette: confusion, the first slot usable", 0, 2, s::kEyeDrops, 0x99, 0x24, 0,
       first_usable},
      {"confusion, slot 3 usable, a later call", 0, 3, s::kEyeDrops, 0x7C, 0x21, 1, third_usable},
      {"confusion, none usable", 2, 3, s::kEyeDrops, 0x06, 0x20, 0, none_usable},
      {"everything kept: no effect", 0, 1, s::kAntidote, 0x05, 0x6F, 0, {}},
      {"on an enemy: no animation", 0, 5, s::kAntidote, 0x05, 0x10, 0, {}},
      {"an enemy's on a member", 6, 0, s::kAntidote, 0x05, 0x80, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = potion_case(s::kCure, [k](emu::Wsc& wsc) {
      use(wsc, k.actor, k.target, k.item, k.cursor, k.count, 0x80);
      const std::uint16_t r = game::battle_actor_record(k.target);
      wsc.ram[r + 2] = k.status;
      for (std::size_t slot = 0; slot < k.slots.size() && k.target != k.actor; ++slot) {
        wsc.ram[r + game::kActorSlots + 2 * slot] = k.slots[slot].first;
        wsc.ram[r + game::kActorSlots + 2 * slot + 1] = k.slots[slot].second;
      }
      if (k.target < game::kPartyActors) {
        wsc.ram[game::kCommandRows + k.target] = 1;
        wsc.ram[game::kCommandScrolls + k.target] = 4;
      }
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The scroll: power 50, species 0x20.
TEST(RemediesAgainstRom, Scripture) {
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t species, magic, count, byte;
    std::uint16_t hp;
  };
  const std::vector<Case> cases = {
      {"a member's on an enemy: animated, magic 40", 0, 4, 0x20, 40, 0, 0x80, 2000},
      {"another species: ineffective, animated", 1, 5, 0xDF, 40, 0, 0x80, 2000},
      {"every species", 2, 6, 0xFF, 40, 1, 0xFF, 2000},
      {"magic 3: no quarter", 0, 4, 0x20, 3, 1, 0xFF, 2000},
      {"magic 4: a quarter of 1", 0, 4, 0x20, 4, 1, 0xFF, 2000},
      {"knocked out", 3, 6, 0x20, 40, 1, 0x00, 540},
      {"an enemy's on a member", 4, 1, 0x21, 40, 0, 0x40, 2000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = potion_case(s::kScripture, [k](emu::Wsc& wsc) {
      use(wsc, k.actor, k.target, s::kScroll, s::kScroll, k.count, k.byte);
      h::put_stats(wsc, k.actor, {.magic = k.magic});
      wsc.ram[game::battle_actor_record(k.target) + 1] = k.species;
      a::set_hp(wsc, k.target, k.hp, 2000);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Random sides, cursors, counts, HP, statuses, slots, magic, species and draws. An enemy is
// never cured of confusion: it has no item-list cursor, and the engine leaves the party's alone
// where the cartridge would write past them.
TEST(RemediesAgainstRom, RandomStates) {
  struct Family {
    std::uint32_t handler;
    std::uint8_t items[3];
  };
  const Family families[] = {{s::kPotion, {s::kHerb, s::kHerb, s::kTonic}},
                             {s::kCure, {s::kAntidote, s::kPanacea, s::kEyeDrops}},
                             {s::kScripture, {s::kScroll, s::kScroll, s::kScroll}}};
  for (const Family& f : families) {
    SCOPED_TRACE(f.handler);
    DiffCase c = potion_case(f.handler, [](emu::Wsc&) {});
    // Each state's target and its starting HP, kept as the state is drawn.
    auto drawn = std::make_shared<std::pair<int, std::uint16_t>>();
    if (f.handler == s::kPotion) {
      c.hooks_after = [drawn](const emu::Wsc& rom) {
        return asked_when_lowered(drawn->first, drawn->second)(rom);
      };
    }
    const auto draw = [&f, drawn](Draw& d, emu::Wsc& wsc) {
      const int actor = static_cast<int>(d.chance(2, 3) ? d.in(0, 3) : d.in(4, 6));
      const int target = static_cast<int>(d.chance(2, 3) ? d.in(0, 3) : d.in(4, 6));
      use(wsc, actor, target, f.items[d.in(0, 2)],
          d.one_of<std::uint8_t>({0x00, 0x01, 0x80, 0x02, 0x05, 0x06, 0x7A, 0x7B, 0x7C, 0x7D,
                                  0x84, s::kScroll}),
          d.one_of<std::uint8_t>({0, 0, 0, 1, 0xFF}), d.byte());
      for (int i = 0; i <= 6; ++i) {
        const std::uint16_t max = d.word(1, 999);
        a::set_hp(wsc, i, d.chance(1, 6) ? d.word(max, 1200) : d.word(0, max), max);
        h::put_stats(wsc, i, {.magic = d.byte()});
        const std::uint16_t r = game::battle_actor_record(i);
        wsc.ram[r + 1] = d.one_of<std::uint8_t>({0x20, 0x60, 0x01, 0});
        wsc.ram[r + 2] = static_cast<std::uint8_t>(d.byte() & (i < 4 ? 0xFF : 0xDF));
        for (int slot = i == actor ? 1 : 0; slot < 8; ++slot) {
          wsc.ram[r + game::kActorSlots + 2 * slot] =
              d.one_of<std::uint8_t>({s::kUsable, s::kUnusable, 0xFF});
          wsc.ram[r + game::kActorSlots + 2 * slot + 1] = d.one_of<std::uint8_t>({0, 1, 0xFF});
        }
      }
      *drawn = {target, hp_of(wsc, target)};
      d.registers(wsc);
    };
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
  }
}

}  // namespace
}  // namespace tamrok::test
