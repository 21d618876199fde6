// The writer of the actors' HP, status and stats: what it asks the host (VB 8), with which
// arguments, what it writes when the host agrees or refuses, and that without a session every
// write happens.

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/battle_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::BattleActorState;
using game::hooks::Args;
using game::hooks::VB;

// Chooses both the writer under test and the access width: hp is a 16-bit word, status and stat
// are single bytes.
enum class Field { status, hp, stat };

// One write to actor 6 and its expected outcome. For HP rows, result must be true even when the
// host refuses, because the test takes no return value from write_hp; only after shows the
// refusal.
struct Case {
  const char* what;
  Field field;
  std::uint16_t offset;  // the stat's offset (status 2, HP 3)
  std::uint16_t old_value;
  std::uint16_t new_value;
  bool veto;
  // Args holds the actor index, the field's offset and the proposed value. Rows with nullopt also
  // set veto, so a writer that wrongly asked would be refused as well as recorded.
  std::optional<Args> asked;  // what VB 8 was asked, if anything
  std::uint16_t after;
  bool result;
};

// A refused status write still clears bits: going from 0x24 to 0x05 drops 0x20 and would add 0x01,
// so the veto leaves 0x24 & 0x05 = 0x04 and the result is false. The HP row 0x8000 to 0x7FFF
// separates the two kinds of comparison: signed, it would be a raise from -32768 to 32767 and ask
// nothing; unsigned, it is a loss and must ask.
const std::vector<Case> kCases = {
    {"status adding a bit, allowed", Field::status, 2, 0x04, 0x05, false, Args{6, 2, 0x05}, 0x05,
     true},
    {"status adding a bit, vetoed", Field::status, 2, 0x04, 0x05, true, Args{6, 2, 0x05}, 0x04,
     false},
    {"status clearing one bit and setting another, vetoed", Field::status, 2, 0x24, 0x05, true,
     Args{6, 2, 0x05}, 0x04, false},
    {"status only clearing bits never asks", Field::status, 2, 0x25, 0x01, true, std::nullopt, 0x01,
     true},
    {"status unchanged never asks", Field::status, 2, 0x10, 0x10, true, std::nullopt, 0x10, true},
    {"HP lowered, allowed", Field::hp, 3, 500, 120, false, Args{6, 3, 120}, 120, true},
    {"HP lowered, vetoed", Field::hp, 3, 500, 120, true, Args{6, 3, 120}, 500, true},
    {"HP to 0 compared unsigned", Field::hp, 3, 0x8000, 0x7FFF, true, Args{6, 3, 0x7FFF}, 0x8000,
     true},
    {"HP equal writes without asking", Field::hp, 3, 77, 77, true, std::nullopt, 77, true},
    {"HP raised writes without asking", Field::hp, 3, 10, 0xFFFF, true, std::nullopt, 0xFFFF, true},
    {"stat lowered, allowed", Field::stat, 8, 40, 20, false, Args{6, 8, 20}, 20, true},
    {"stat lowered, vetoed", Field::stat, 8, 40, 20, true, Args{6, 8, 20}, 40, false},
    {"stat raised never asks", Field::stat, 9, 40, 99, true, std::nullopt, 99, true},
};

TEST(BattleActorState, AsksTheHostBeforeAHarmfulWrite) {
  constexpr int kActor = 6;
  const std::uint16_t record = game::battle_actor_record(kActor);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GameRig rig(game_image());
    std::vector<Args> asked;
    // When the case allows the write, the handler passes on the incoming value instead of forcing
    // true, so it only ever adds a refusal.
    auto veto = rig.session().registry.subscribe(VB::battle_actor_write,
                                                 [&](game::Machine&, bool value, const Args& args) {
                                                   asked.push_back(args);
                                                   return c.veto ? false : value;
                                                 });
    rig.wsc().out8(0x60, 0x80);  // colour mode: the battle RAM lies above 16 KiB
    game::Machine m = rig.machine();
    // With segment 0, an SS-relative offset equals the plain RAM address that the rig's setters
    // and getters use.
    m.regs->ss = 0;
    const auto at = static_cast<std::uint16_t>(record + c.offset);
    // HP needs the word setter: 500 is 0x01F4, and a byte write would drop the high 0x01.
    if (c.field == Field::hp)
      rig.set_ram16(at, c.old_value);
    else
      rig.set_ram8(at, static_cast<std::uint8_t>(c.old_value));
    rig.set_ram8(static_cast<std::uint16_t>(record + 1), 0x5A);  // a neighbour left alone

    BattleActorState state(m, record);
    bool result = true;
    switch (c.field) {
      case Field::status:
        result = state.write_status(static_cast<std::uint8_t>(c.new_value));
        break;
      case Field::hp:
        state.write_hp(c.new_value);
        break;
      case Field::stat:
        result = state.write_stat(c.offset, static_cast<std::uint8_t>(c.new_value));
        break;
    }

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(c.field == Field::hp ? rig.ram16(at) : rig.ram8(at), c.after);
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(record + 1)), 0x5A);
    if (c.asked) {
      // Exactly one question per write; the ASSERT also guards the asked[0] reads below.
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].a, c.asked->a);
      EXPECT_EQ(asked[0].b, c.asked->b);
      EXPECT_EQ(asked[0].c, c.asked->c);
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST(BattleActorState, WritesEverythingWithoutASession) {
  GameRig rig(game_image());  // no session is made
  rig.wsc().out8(0x60, 0x80);
  game::Machine m = rig.machine();
  m.regs->ss = 0;
  // Built from an actor index here, where the test above passes a record address.
  BattleActorState state = BattleActorState::of(m, 30);
  EXPECT_EQ(state.index(), 30);
  const std::uint16_t record = state.record();
  // Each starting value makes its later write harmful (bits added to 0x00, 900 down to 1, 50 down
  // to 3), so these are writes the host would be asked about if there were a session.
  rig.set_ram8(static_cast<std::uint16_t>(record + 2), 0x00);
  rig.set_ram16(static_cast<std::uint16_t>(record + 3), 900);
  rig.set_ram8(static_cast<std::uint16_t>(record + 7), 50);
  EXPECT_TRUE(state.can_write_status(0xFF));
  EXPECT_TRUE(state.write_status(0x81));
  state.write_hp(1);
  EXPECT_TRUE(state.write_stat(7, 3));
  EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(record + 2)), 0x81);
  EXPECT_EQ(rig.ram16(static_cast<std::uint16_t>(record + 3)), 1);
  EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(record + 7)), 3);
  // Confirms that none of the writes created a session along the way.
  EXPECT_EQ(game::Session::find(rig.wsc()), nullptr);
}

}  // namespace
}  // namespace tamrok::test
