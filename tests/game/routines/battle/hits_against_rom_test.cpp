// The damage and hit formulas, the reflection and resistance checks and the counterattack against
// their stand-ins (or the game's code with TAMROK_TEST_ROM), in the battle world: the translated
// battle screens and record helpers, the world's stand-ins and the library's natives serve both
// sides, so the comparison is of the routine alone. Every flag is compared unless the routine's
// description leaves them open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/battle/hit_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;

const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image =
      h::cartridge(load_cartridge("hit_formula_standins")).bytes();
  return image;
}

// A case of the routine at `address`, called as its row returns, with the world's callees and
// `more` (the message routines it shows).
DiffCase hit_case(std::uint32_t address, std::vector<std::uint32_t> more,
                  std::function<void(emu::Wsc&)> setup) {
  const game::Routine row = w::row_at(address);
  DiffCase c;
  c.name = row.name;
  c.address = address;
  c.entry = row.near_return ? Entry::near_call : Entry::far_call;
  c.rom = case_cartridge(world_rom());
  c.natives = {row};
  for (const game::Routine& r : w::stand_in_rows()) {
    if (r.address != 0x340009) c.stand_ins.push_back(r);
  }
  c.callees = w::library_rows();
  c.callees.push_back(w::row_at(0x340009));
  c.callees.push_back(w::row_at(0x3401D7));
  for (const game::Routine& r : w::screen_rows()) c.callees.push_back(r);
  for (const game::Routine& r : h::engine_rows()) c.callees.push_back(r);
  for (const std::uint32_t a : more) c.callees.push_back(w::row_at(a));
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    w::load_battle_texts(wsc);
    setup(wsc);
    wsc.cpu.bp = 0x3333;
    wsc.cpu.di = 0x2222;
    wsc.cpu.flags |= emu::V30MZ::kIF;  // the popups wait for frames
    w::vblank_interrupt(wsc);
  };
  return c;
}

struct State {
  std::uint16_t ax, bx, cx, dx, si, flags;
};

// Actor 1 against enemy 5 with the blade; stats that differ in every field.
void duel(emu::Wsc& wsc, std::uint8_t chosen, const State& s) {
  h::battle(wsc, 1, 5, h::kBlade, chosen);
  h::put_stats(wsc, 1,
               {.strength = 23,
                .defense = 7,
                .agility = 90,
                .magic = 255,
                .protection = 0x03,
                .elements = 0x20});
  h::put_stats(wsc, 5,
               {.strength = 41,
                .defense = 17,
                .agility = 60,
                .magic = 12,
                .protection = 0x42,
                .elements = 0x81});
  wsc.ram[game::battle_actor_record(5) + 2] = 0x0C;
  wsc.cpu.ax = s.ax;
  wsc.cpu.bx = s.bx;
  wsc.cpu.cx = s.cx;
  wsc.cpu.dx = s.dx;
  wsc.cpu.si = s.si;
  wsc.cpu.flags = static_cast<std::uint16_t>(0x0002 | emu::V30MZ::kIF | s.flags);
}

TEST(DamageFormulasAgainstRom, EachFormula) {
  const std::vector<std::uint32_t> formulas = {
      0x364107, 0x364FBE, 0x366700, 0x366712, 0x36671E, 0x366754, 0x36675F, 0x366779, 0x366793,
      0x3667AB, 0x3667CA, 0x3667E6, 0x3667FE, 0x366829, 0x3668FF, 0x366955, 0x366973};
  const std::vector<State> states = {
      {0x6400, 0x1230, 0x4577, 0x0028, 0x1111, emu::V30MZ::kZF},
      {0x14FF, 0xFFFF, 0x00FF, 0x8001, 0x2222, emu::V30MZ::kCF | emu::V30MZ::kSF},
      {0x0000, 0x0000, 0x0000, 0xFFF0, 0x0000, 0}};
  const std::vector<std::uint8_t> chosen = {0xFF, h::kShield, h::kMirror};
  for (const std::uint32_t address : formulas) {
    for (std::size_t n = 0; n < states.size(); ++n) {
      SCOPED_TRACE("routine " + std::to_string(address) + " state " + std::to_string(n));
      const State s = states[n];
      const std::uint8_t item = chosen[n];
      DiffCase c = hit_case(address, {0x36A399}, [s, item](emu::Wsc& wsc) {
        duel(wsc, item, s);
        h::next_random_byte(wsc, static_cast<std::uint8_t>(s.ax));
      });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

// Drawn states: the two actors' stats and status, both items, the registers and the draw.
TEST(DamageFormulasAgainstRom, EachFormulaFromDrawnStates) {
  const std::vector<std::uint32_t> routines = {0x364107, 0x364FBE, 0x366700, 0x366712, 0x36671E,
                                               0x366754, 0x36675F, 0x366779, 0x366793, 0x3667AB,
                                               0x3667CA, 0x3667E6, 0x3667FE, 0x366829, 0x3668FF,
                                               0x366955, 0x366973, 0x366854, 0x366923};
  for (const std::uint32_t address : routines) {
    SCOPED_TRACE("routine " + std::to_string(address));
    DiffCase c = hit_case(address, {0x36A399, 0x369FBD, 0x36BBF9}, [](emu::Wsc& wsc) {
      duel(wsc, 0xFF, {0, 0, 0, 0, 0, 0});
    });
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      for (const int actor : {1, 5}) {
        const std::uint16_t r = game::battle_actor_record(actor);
        wsc.ram[r + 2] = d.byte(0, 0xFC);  // standing: bits 0x01 and 0x02 clear
        for (int field = 7; field <= 12; ++field) {
          wsc.ram[r + field] = d.one_of<std::uint8_t>({0, 3, 4, 127, 128, 255, d.byte()});
        }
        wsc.ram[r + 3] = d.byte();
        wsc.ram[r + 4] = d.byte(0, 1);
      }
      wsc.ram[game::kActionItem] = d.one_of<std::uint8_t>({h::kBlade, h::kPin, h::kHeavy});
      wsc.ram[game::kTargetChosenItem] =
          d.one_of<std::uint8_t>({0xFF, h::kShield, h::kMirror, h::kMirrorMark, h::kBarbs});
      wsc.ram[game::kEntryActionCount] = d.byte(0, 1);
      wsc.ram[0xDCD4] = d.byte(0, 1);
      d.registers(wsc);
      wsc.cpu.flags |= emu::V30MZ::kIF;
      h::next_random_byte(wsc, d.byte());
    });
  }
}

TEST(ReflectionAgainstRom, PrepareAndImmunity) {
  struct Case {
    std::uint8_t chosen, caster_protection, target_protection, count, quiet;
  };
  const std::vector<Case> cases = {{0xFF, 0, 0x08, 0, 0},       {h::kMirrorMark, 0, 0, 0, 0},
                                   {h::kMirror, 0x02, 0, 0, 0}, {h::kEverything, 0, 0x0A, 1, 1},
                                   {h::kShield, 0, 0x08, 2, 0}, {h::kMirror, 0, 0x02, 1, 1}};
  for (const std::uint32_t address : {0x366854, 0x366923}) {
    for (const Case& k : cases) {
      SCOPED_TRACE("routine " + std::to_string(address) + " chosen " + std::to_string(k.chosen));
      DiffCase c = hit_case(address, {0x369FBD, 0x36BBF9}, [k](emu::Wsc& wsc) {
        duel(wsc, k.chosen, {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1111, 0});
        wsc.ram[game::kActionTarget] = 6;
        h::put_stats(wsc, 1, {.protection = k.caster_protection});
        h::put_stats(wsc, 6, {.protection = k.target_protection});
        wsc.ram[game::kEntryActionCount] = k.count;
        wsc.ram[0xDCD4] = k.quiet;
        wsc.ram[0xDCD3] = 0x55;
        wsc.ram[0xDBFB] = 0x66;
      });
      TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(CounterattackAgainstRom, ResolveCounterattack) {
  struct Case {
    std::uint8_t chosen, target_status;
    std::uint16_t attacker_hp;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {0xFF, 0, 100, {}},         {h::kDullMark, 0x04, 100, {}}, {h::kBarbs, 0x04, 100, {}},
      {h::kBarbs, 0x00, 100, {}}, {h::kBarbs, 0x04, 12, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("chosen " + std::to_string(k.chosen) + " hp " + std::to_string(k.attacker_hp));
    DiffCase c = hit_case(0x366F80, {}, [k](emu::Wsc& wsc) {
      h::battle(wsc, 1, 4, h::kBlade, k.chosen);
      h::put_stats(wsc, 4, {.strength = 25});
      wsc.ram[game::battle_actor_record(4) + 2] = k.target_status;
      const std::uint16_t r = game::battle_actor_record(1);
      wsc.ram[r + 3] = static_cast<std::uint8_t>(k.attacker_hp);
      wsc.ram[r + 4] = static_cast<std::uint8_t>(k.attacker_hp >> 8);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn states: either side attacking, the target's choice (none, no reaction, the counter, a
// guard, a drain), its status about the cursed bit, the attacker's HP about the counter's damage
// and the target's strength.
TEST(CounterattackAgainstRom, ResolveCounterattackFromDrawnStates) {
  DiffCase c = hit_case(0x366F80, {}, [](emu::Wsc& wsc) { h::battle(wsc, 1, 4, h::kBlade, 0xFF); });
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    const bool reversed = d.chance(1, 3);
    const int attacker = reversed ? d.one_of<int>({4, 6}) : d.one_of<int>({0, 1, 3});
    const int target = reversed ? d.one_of<int>({0, 2}) : d.one_of<int>({4, 5});
    h::battle(wsc, attacker, target, d.one_of<std::uint8_t>({h::kBlade, h::kPin}),
              d.one_of<std::uint8_t>({0xFF, h::kDullMark, h::kBarbs, h::kBarbs, h::kShield,
                                      h::kLeech, h::kSpikes}));
    h::put_stats(wsc, target,
                 {.strength = d.one_of<std::uint8_t>({0, 1, 12, 13, 255, d.byte()}),
                  .defense = d.byte(),
                  .magic = d.byte()});
    h::put_stats(wsc, attacker, {.defense = d.one_of<std::uint8_t>({0, 255, d.byte()})});
    wsc.ram[game::battle_actor_record(target) + 2] =
        d.one_of<std::uint8_t>({0x00, 0x04, 0x08, 0x0C, d.byte(0, 0xFC)});
    const std::uint16_t r = game::battle_actor_record(attacker);
    const std::uint16_t hp = d.one_of<std::uint16_t>({0, 1, 12, 13, 100, d.word(0, 999)});
    wsc.ram[r + 3] = static_cast<std::uint8_t>(hp);
    wsc.ram[r + 4] = static_cast<std::uint8_t>(hp >> 8);
    wsc.ram[r + game::kActorMaxHp] = static_cast<std::uint8_t>(999);
    wsc.ram[r + game::kActorMaxHp + 1] = static_cast<std::uint8_t>(999 >> 8);
    wsc.ram[game::kEntryActionCount] = d.byte(0, 1);
    h::next_random_byte(wsc, d.byte());
  });
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

// Member 1 strikes enemy 5 (or enemy 5 member 1, `reversed`) with the blade; the target chose
// `chosen`. No case lets an enemy attacker meet an animated item.
struct ResolverCase {
  const char* what;
  std::uint32_t address;
  std::uint8_t chosen, byte;
  bool reversed;
  std::uint16_t target_hp;
};

TEST(HitResolversAgainstRom, PhysicalDrainAndFixedDamage) {
  const std::vector<ResolverCase> cases = {
      {"a miss", 0x366E36, 0xFF, 0x00, false, 300},
      {"a hit without retaliation", 0x366E36, h::kDullMark, 0xFF, false, 300},
      {"a hit through the guard", 0x366E36, h::kShield, 0x40, true, 300},
      {"a drain retaliation", 0x366E36, h::kLeech, 0x80, false, 300},
      {"a fixed-damage retaliation", 0x366E36, h::kSpikes, 0x80, false, 300},
      {"a felled target", 0x366E36, h::kLeech, 0x80, false, 20},
      {"no damage and a counter", 0x366E36, h::kBarbs, 0x80, true, 300},
      {"the drain", 0x366F2A, h::kBarbs, 0x80, false, 300},
      {"the drain felling the attacker", 0x366F2A, h::kBarbs, 0x80, true, 300},
      {"fixed damage by the power", 0x367129, h::kSpikes, 0x80, false, 300},
      {"fixed damage drawn", 0x367129, h::kSpikes, 0xC0, true, 300},
  };
  for (const ResolverCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = hit_case(k.address, {0x36A399}, [k](emu::Wsc& wsc) {
      duel(wsc, k.chosen, {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1111, 0});
      const int attacker = k.reversed ? 5 : 1;
      const int target = k.reversed ? 1 : 5;
      wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(attacker);
      wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
      h::put_stats(wsc, attacker,
                   {.strength = k.reversed ? std::uint8_t{0} : std::uint8_t{60},
                    .agility = 200,
                    .magic = 3,
                    .elements = 0x10});
      const std::uint16_t r = game::battle_actor_record(target);
      wsc.ram[r + 3] = static_cast<std::uint8_t>(k.target_hp);
      wsc.ram[r + 4] = static_cast<std::uint8_t>(k.target_hp >> 8);
      wsc.ram[0xDC0B] = 90;
      wsc.ram[0xDC0C] = 0;
      if (k.byte == 0xC0) h::put_stats(wsc, attacker, {.elements = 0x01});
      h::next_random_byte(wsc, k.byte);
    });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn states for the three resolvers: either side attacking, the target's choice, both sides'
// strength, agility and elements about the draws, the target's HP about the damage, the amount
// and the draw.
TEST(HitResolversAgainstRom, PhysicalDrainAndFixedDamageFromDrawnStates) {
  for (const std::uint32_t address : {0x366E36u, 0x366F2Au, 0x367129u}) {
    SCOPED_TRACE("resolver " + std::to_string(address));
    DiffCase c = hit_case(address, {0x36A399}, [](emu::Wsc& wsc) {
      duel(wsc, 0xFF, {0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1111, 0});
    });
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      const bool reversed = d.chance(1, 3);
      const int attacker = reversed ? 5 : 1;
      const int target = reversed ? 1 : 5;
      wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(attacker);
      wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
      wsc.ram[game::kTargetChosenItem] = d.one_of<std::uint8_t>(
          {0xFF, h::kDullMark, h::kShield, h::kLeech, h::kSpikes, h::kBarbs});
      for (const int actor : {attacker, target}) {
        h::put_stats(wsc, actor,
                     {.strength = d.one_of<std::uint8_t>({0, 1, 60, 255, d.byte()}),
                      .defense = d.byte(),
                      .agility = d.one_of<std::uint8_t>({0, 200, 255, d.byte()}),
                      .magic = d.byte(),
                      .protection = d.one_of<std::uint8_t>({0, 0x42, d.byte()}),
                      .elements = d.one_of<std::uint8_t>({0, 0x01, 0x10, 0x81, d.byte()})});
        const std::uint16_t r = game::battle_actor_record(actor);
        wsc.ram[r + 2] = d.one_of<std::uint8_t>({0x00, 0x04, 0x0C, d.byte(0, 0xFC)});
        // At most the maximum, as the game keeps it: above it a drain's clamp would lower the HP,
        // which the host is asked about and the case does not predict.
        const std::uint16_t hp = d.one_of<std::uint16_t>({1, 20, 90, 91, 300, d.word(0, 999)});
        wsc.ram[r + 3] = static_cast<std::uint8_t>(hp);
        wsc.ram[r + 4] = static_cast<std::uint8_t>(hp >> 8);
        wsc.ram[r + game::kActorMaxHp] = static_cast<std::uint8_t>(999);
        wsc.ram[r + game::kActorMaxHp + 1] = static_cast<std::uint8_t>(999 >> 8);
      }
      const std::uint16_t amount = d.one_of<std::uint16_t>({0, 1, 90, 0xFFFF, d.word(0, 999)});
      wsc.ram[0xDC0B] = static_cast<std::uint8_t>(amount);
      wsc.ram[0xDC0C] = static_cast<std::uint8_t>(amount >> 8);
      wsc.ram[game::kEntryActionCount] = d.byte(0, 1);
      h::next_random_byte(wsc, d.byte());
    });
  }
}

}  // namespace
}  // namespace tamrok::test

namespace tamrok::test {
namespace {

TEST(HitResolversAgainstRom, StatusHit) {
  using Kind = HookRecorder::Kind;
  const int inflict = static_cast<int>(game::hooks::VB::inflict_status);
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int attacker;
    std::uint8_t item, status, protection, elements, byte;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {"bit 7 on an enemy",
       5,
       h::kCurseCharm,
       0x10,
       0,
       0,
       0xFF,
       {{Kind::veto, inflict, {5, 0x80, 0}}, {Kind::veto, write, {5, 2, 0x90}}}},
      {"bits 0 and 1 on a member",
       1,
       h::kDeathCharm,
       0,
       0,
       0,
       0xFF,
       {{Kind::veto, inflict, {1, 3, 0}},
        {Kind::veto, write, {1, 2, 3}},
        {Kind::veto, write, {1, 3, 0}}}},
      {"bits 0 and 1 on an enemy",
       6,
       h::kDeathCharm,
       0,
       0,
       0,
       0xFF,
       {{Kind::veto, inflict, {6, 3, 0}},
        {Kind::veto, write, {6, 2, 3}},
        {Kind::veto, write, {6, 3, 0}}}},
      {"a bit already there", 5, h::kDeathCharm, 0x02, 0, 0, 0xFF, {}},
      {"protected", 5, h::kCurseCharm, 0, 0x20, 0, 0xFF, {}},
      {"resisted by magic", 5, h::kCurseCharm, 0, 0, 0x20, 0xFF, {}},
      {"resisted at draw 0", 1, h::kCurseCharm, 0, 0, 0, 0x00, {}},
      {"magic short of the draw", 5, h::kCurseCharm, 0, 0, 0x20, 0xFF, {}},  // hooks below
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& k = cases[n];
    SCOPED_TRACE(k.what);
    // The last case's holder is strong: 3 + 50 - 60 is below every draw.
    const std::uint8_t holder_magic = n + 1 == cases.size() ? 60 : 10;
    DiffCase c = hit_case(0x366FFD, {}, [k, holder_magic](emu::Wsc& wsc) {
      const int holder = k.attacker == 1 ? 4 : 2;
      h::battle(wsc, k.attacker, holder, h::kBlade, k.item);
      wsc.ram[game::battle_actor_record(k.attacker) + 2] = k.status;
      h::put_stats(wsc, k.attacker,
                   {.magic = 60, .protection = k.protection, .elements = k.elements});
      h::put_stats(wsc, holder, {.magic = holder_magic});
      wsc.ram[game::kEntryKnockOuts] = 4;
      wsc.cpu.bx = 0x5678;
      wsc.cpu.dx = 0x9ABC;
      h::next_random_byte(wsc, k.byte);
      // The attack message before the draw passes frames that the interrupt counts.
      h::frames_before_draw(wsc, h::kAttackMessageFrames);
    });
    c.hooks = k.hooks;
    if (n + 1 == cases.size()) {
      c.hooks = {{Kind::veto, inflict, {5, 0x80, 0}}, {Kind::veto, write, {5, 2, 0x80}}};
    }
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Drawn status hits: either side striking the charm's holder, the three charms (bit 7, the
// knock-out with out of action, out of action alone), the attacker's status
// with and without their bits, protection and elements that cover them or not, both sides' magic
// about the resistance (0, 10, 50, 60, 255), the knock-out count and the draw. The host is asked
// before the bits land (the bits, the status, the HP when they knock out): read from the
// statuses and HP each state drew.
TEST(HitResolversAgainstRom, StatusHitFromDrawnStates) {
  auto before = std::make_shared<h::DrawnStatuses>();
  DiffCase c = hit_case(0x366FFD, {}, [](emu::Wsc& wsc) { h::battle(wsc, 1, 4, h::kBlade, 0xFF); });
  c.hooks_after = [before](const emu::Wsc& rom) { return before->asked(rom, true); };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, ([before](Draw& d, emu::Wsc& wsc) {
    const bool reversed = d.chance(1, 2);
    const int attacker = reversed ? d.one_of<int>({4, 5, 6}) : d.one_of<int>({0, 1, 3});
    const int holder = reversed ? d.one_of<int>({0, 2}) : d.one_of<int>({4, 6});
    h::battle(wsc, attacker, holder, h::kBlade,
              d.one_of<std::uint8_t>({h::kCurseCharm, h::kDeathCharm, h::kStunCharm}));
    wsc.ram[game::battle_actor_record(attacker) + 2] =
        d.one_of<std::uint8_t>({0x00, 0x00, 0x01, 0x02, 0x10, 0x80});
    const auto magic = [&d] { return d.one_of<std::uint8_t>({0, 10, 50, 60, 255, d.byte()}); };
    h::put_stats(wsc, attacker,
                 {.magic = magic(),
                  .protection = d.one_of<std::uint8_t>({0, 0x20, 0xDF, d.byte()}),
                  .elements = d.one_of<std::uint8_t>({0, 0x20, 0xDF, d.byte()})});
    h::put_stats(wsc, holder, {.magic = magic()});
    wsc.ram[game::kEntryKnockOuts] = d.one_of<std::uint8_t>({0, 4, 0xFF});
    before->note(wsc);
    h::next_random_byte(wsc, d.byte());
    h::frames_before_draw(wsc, h::kAttackMessageFrames);
  }));
}

}  // namespace
}  // namespace tamrok::test
