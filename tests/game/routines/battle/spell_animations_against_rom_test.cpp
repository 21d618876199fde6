// The elemental and status spells' animation choices against their stand-ins (or the game's code with
// TAMROK_TEST_ROM), on their registered rows: every item of their tables, the neighbours of the table's
// ids, a turned-back effect and the sides that play nothing; the animations serve both sides.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/routines/battle/spell_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace h = hit_world;
namespace s = spell_world;

constexpr std::uint32_t kAnimateElemental = 0x368357;
constexpr std::uint32_t kAnimateStatus = 0x3685A9;

DiffCase animation_case(std::uint32_t address, int actor, int target, std::uint8_t item,
                        std::uint8_t cursor, std::uint8_t turned_back) {
  std::vector<game::Routine> callees = h::engine_rows();
  for (const std::uint32_t a :
       {0x373090u, 0x373370u, 0x373570u, 0x375F40u, 0x376140u, 0x378130u, 0x3784B0u, 0x3786A0u,
        0x3788B0u, 0x378AA0u, 0x378CB0u, 0x378EA0u, 0x379090u, 0x372C80u, 0x375490u, 0x3756E0u,
        0x3765E0u, 0x376810u, 0x376A80u, 0x377FC0u}) {
    callees.push_back(w::row_at(a));
  }
  return w::world_case(address, s::standin_image(), callees, [=](emu::Wsc& wsc) {
    h::battle(wsc, actor, target, item, 0xFF);
    const std::uint16_t r = game::battle_actor_record(actor);
    wsc.ram[r + game::kActorSlots] = cursor;
    wsc.ram[r + game::kActorSlots + 1] = 5;
    wsc.ram[game::kCommandRows + (actor & 3)] = 0;
    wsc.ram[game::kCommandScrolls + (actor & 3)] = 0;
    wsc.ram[0xDBFA] = turned_back;
    wsc.ram[0xDC12] = 0xEE;
    // Which item a turned-back effect leaves in AL is not told (the handler that calls the
    // choice keeps every register): the case starts with the action item there already.
    if (turned_back == 1) wsc.cpu.ax = static_cast<std::uint16_t>(0x1200 | item);
  });
}

TEST(SpellAnimationsAgainstRom, ElementalChoice) {
  for (const std::uint8_t cursor :
       {0x6A, 0xC6, 0x67, 0xB9, 0x6B, 0xC7, 0xBA, 0x6C, 0xC8, 0xBB, 0x6D, 0xBC, 0xBD, 0xBE, 0x66,
        0x6E, 0xB8, 0xBF, 0xC5, 0xC9}) {
    SCOPED_TRACE(static_cast<int>(cursor));
    DiffCase c = animation_case(kAnimateElemental, 1, 5, 0x66, cursor, 0);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  struct Case {
    const char* what;
    int actor, target;
    std::uint8_t item, cursor, turned_back;
  };
  const std::vector<Case> cases = {
      {"turned back: the action item's", 0, 4, 0xBD, 0x6A, 1},
      {"turned back, an item of no animation", 2, 6, 0xBF, 0x6A, 1},
      {"not turned back by 2", 0, 4, 0xBD, 0x6A, 2},
      {"on a member", 0, 3, 0x6A, 0x6A, 0},
      {"an enemy's", 4, 5, 0x6A, 0x6A, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = animation_case(kAnimateElemental, k.actor, k.target, k.item, k.cursor,
                                k.turned_back);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(SpellAnimationsAgainstRom, StatusChoice) {
  for (const std::uint8_t cursor :
       {0xA6, 0xE6, 0xEC, 0xF6, 0xA8, 0xCB, 0x6F, 0xDC, 0x70, 0xA2, 0xA3, 0xA4, 0xA5, 0xAD, 0xAE,
        0x78, 0xF1, 0xA9, 0x68, 0xCA, 0x71, 0xA1, 0xA7, 0xAF, 0x72}) {
    SCOPED_TRACE(static_cast<int>(cursor));
    DiffCase c = animation_case(kAnimateStatus, 3, 6, 0xA7, cursor, 0);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  for (const int turned_back : {1, 0}) {
    SCOPED_TRACE(turned_back);
    DiffCase c = animation_case(kAnimateStatus, 0, 4, 0xAE, 0xA7,
                                static_cast<std::uint8_t>(turned_back));
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
