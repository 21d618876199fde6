// The stat reduction against its stand-in (or the game's code with TAMROK_TEST_ROM), in the
// battle world: the announcement, the messages, the screens and the animations serve both sides,
// so the comparison is of the handler alone. Its flags are left open.

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/routines/battle/attack_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace hw = handler_world;
namespace aw = attack_world;
using Kind = HookRecorder::Kind;

const std::vector<std::uint8_t>& world_rom() {
  static const std::vector<std::uint8_t> image =
      aw::cartridge(load_cartridge("attack_standins")).bytes();
  return image;
}

DiffCase attack_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a : {0x3401D7u, 0x369E80u, 0x36A36Du, 0x36B1BAu, 0x36B869u, 0x36B902u,
                                0x36B99Bu}) {
    callees.push_back(w::row_at(a));
  }
  DiffCase c = w::world_case(address, world_rom(), callees, std::move(setup));
  for (const game::Routine& r : h::stand_in_rows()) {
    if (r.address != 0x36A36D) c.stand_ins.push_back(r);
  }
  for (const game::Routine& r : aw::rows()) {
    if (r.address >= 0x370000) c.stand_ins.push_back(r);
  }
  return c;
}

TEST(AttacksAgainstRom, StatReduction) {
  const int write = static_cast<int>(game::hooks::VB::battle_actor_write);
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, field, value, count, byte;
    std::vector<ExpectedHook> hooks;
  };
  const std::vector<Case> cases = {
      {"strength, first call with the tremble", 0, 4, aw::kTremble, 7, 90, 0, 0x80,
       {{Kind::veto, write, {4, 7, 79}}}},
      {"missed", 1, 5, aw::kSandTrap, 7, 90, 1, 0x00, {}},
      {"agility of a member", 5, 1, aw::kSapper + 1, 9, 255, 1, 0x00,
       {{Kind::veto, write, {1, 9, 224}}}},
      {"magic, a loss of 0", 4, 6, aw::kSapper + 2, 10, 7, 1, 0x40, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = attack_case(aw::kStatReduction, [k](emu::Wsc& wsc) {
      h::battle(wsc, k.actor, k.target, k.item, 0xFF);
      const std::uint16_t r = game::battle_actor_record(k.actor);
      wsc.ram[r + game::kActorSlots] = k.item;
      wsc.ram[game::kCommandRows + (k.actor & 3)] = 0;
      wsc.ram[game::kCommandScrolls + (k.actor & 3)] = 0;
      wsc.ram[game::kEntryActionCount] = k.count;
      wsc.ram[game::battle_actor_record(k.target) + k.field] = k.value;
      h::next_random_byte(wsc, k.byte);
    });
    c.hooks = k.hooks;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
