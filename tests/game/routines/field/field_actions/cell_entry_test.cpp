// Cell entry on the loaded map 5: step-on events only after a completed step, the cells that
// hold everything back, the encounter roll's gate and zone, sliding floors (held back by the
// step under way, a person in the way or riding) and damage floors (a floor never kills, the
// host's answer clamped, one hit per completed step).

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_actions/field_actions_world.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using field_actions::mark_registers;
using field_actions::one_flag_word;
using field_actions::registers_kept;
using field_world::World;
using game::hooks::Event;
using game::hooks::Value;
using game::hooks::VB;

// Each case gives the core one flag word and a count of completed steps, then reads the queued
// event from RAM: 0xC825 pending, 0xC826 code, 0xC827 argument.
TEST(ProcessPlayerCell, StepOnEventsOnlyAfterACompletedStep) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::uint8_t steps;
    std::uint8_t code, argument;  // code 0: nothing queued
  };
  // With bit 15 set, the low six bits of the high byte are the code and the low byte is the
  // argument: 0xAA33 gives 0xAA & 0x3F = 0x2A with 0x33. Bit 14 changes nothing in 0xFF01, but
  // without bit 15, as in 0x4302, no event is queued.
  const Case cases[] = {
      {"a step-on event", 0xAA33, 1, 0x2A, 0x33},
      {"bit 14 is not part of the code", 0xFF01, 2, 0x3F, 0x01},
      {"no completed step (after a teleport)", 0xAA33, 0, 0, 0},
      {"an A-button cell does nothing underfoot", 0x2105, 1, 0, 0},
      {"a blocked cell does nothing underfoot", 0x4302, 1, 0, 0},
  };
  for (const Case& c : cases) {
    World w;
    one_flag_word(w, c.flags);
    w.rig.set_ram8(0xD52A, c.steps);
    w.rig.set_ram16(0xD006, 50);  // member 0 stands: a damage floor would hurt
    mark_registers(w.m);
    game::process_player_cell_entry_core(w.m);
    EXPECT_EQ(w.rig.ram8(0xC825), c.code != 0 ? 1 : 0) << c.what << ": pending";
    if (c.code != 0) {
      EXPECT_EQ(w.rig.ram8(0xC826), c.code) << c.what;
      EXPECT_EQ(w.rig.ram8(0xC827), c.argument) << c.what;
    }
    // Bits 8 and 9 hold a damage floor's strength in other words, and 0x2105 and 0x4302 have 1 and
    // 3 there. Unchanged HP shows that those bits are not taken for damage here.
    EXPECT_EQ(w.rig.ram16(0xD006), 50) << c.what << ": no damage";
    EXPECT_EQ(w.rig.ram8(0xD52A), 0) << c.what << ": the step counter is cleared";
    EXPECT_TRUE(registers_kept(w.m)) << c.what;
  }
}

// With a rate of 0 every roll fights, so VB 3 shows the zone the roll was given.
TEST(ProcessPlayerCell, EncounterRollGateAndZone) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::uint8_t steps, travel_mode;
    // The zone reaches the roll counted from 0, as bits 6 and 7 of the flags less one: 0x0040
    // gives 0, 0x0381 gives 1 and 0x00C0 gives 2. Both bits clear mean no zone.
    int zone;  // -1: no roll
  };
  const Case cases[] = {
      {"zone 1", 0x0040, 1, 0, 0},
      {"zone 3 while riding", 0x00C0, 1, 2, 2},
      {"zone 2 with a damage floor under it", 0x0381, 1, 0, 1},
      {"no completed step", 0x0040, 0, 0, -1},
      {"bit 12 holds the roll back", 0x1040, 1, 0, -1},
      {"no zone", 0x0000, 1, 0, -1},
  };
  CartridgeImage image = field_world::image();
  // Encounter set 4: the rate byte first, then its seven groups. The zero thresholds below make
  // the roll stop at the first of them, 0x41.
  image.put(0x350C3C + 8 * 4, {0, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47});
  image.put(0x350C31, {0, 0, 0, 0, 0, 0, 0});
  // One adjustment entry per travel mode. They are all 1, which leaves the rate alone, so the
  // riding case still has a rate of 0 and must fight.
  image.put(0x350C38, {1, 1, 1, 1});
  for (const Case& c : cases) {
    World w(image);
    one_flag_word(w, c.flags);
    HookRecorder hooks(w.rig.session());
    w.rig.set_ram8(0xD52A, c.steps);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    w.rig.set_ram8(0xC881, 1);
    // All three zones use set 4, so the group cannot tell which zone was rolled; only the veto's
    // argument can.
    for (std::uint16_t z = 0; z < 3; ++z) w.rig.set_ram8(0xD6EF + z, 4);
    // This word goes up by one with each random draw, so it tells no roll (0x0100) from a roll
    // that fought (0x0102).
    w.rig.set_ram16(0xC80A, 0x0100);
    game::process_player_cell_entry_core(w.m);
    const auto rolls = [&] {
      int n = 0;
      for (const auto& r : hooks.records()) n += r.kind == HookRecorder::Kind::veto;
      return n;
    }();
    if (c.zone < 0) {
      EXPECT_EQ(w.rig.ram16(0xC80A), 0x0100) << c.what << ": no draw";
      EXPECT_EQ(rolls, 0) << c.what;
      continue;
    }
    EXPECT_EQ(w.rig.ram16(0xC80A), 0x0102) << c.what << ": two draws";
    ASSERT_EQ(rolls, 1) << c.what;
    for (const auto& r : hooks.records()) {
      if (r.kind == HookRecorder::Kind::veto) {
        EXPECT_EQ(r.number, static_cast<int>(VB::random_encounter)) << c.what;
        EXPECT_EQ(r.args.a, c.zone) << c.what;
      }
    }
    EXPECT_EQ(w.rig.ram8(0xC826), 8) << c.what << ": the battle event";
    EXPECT_EQ(w.rig.ram8(0xC827), 0x41) << c.what << ": the first group";
  }
}

TEST(ProcessPlayerCell, SlidingFloorsCarryThePlayerOn) {
  struct Case {
    const char* what;
    std::uint8_t direction;
    // The low byte is the signed X step and the high byte the signed Y step: 0x0001 is right,
    // 0x00FF left, 0x0100 down and 0xFF00 up.
    std::uint16_t pending, step;  // the step under way, and afterwards
    std::uint8_t travel_mode;
    bool person;  // someone in the cell the floor leads to
    bool slides;
  };
  // In the third case the slide replaces the step under way instead of adding to it: 0x0100
  // becomes 0x00FF, not 0x01FF.
  const Case cases[] = {
      {"right, standing", 1, 0x0000, 0x0001, 0, false, true},
      {"up, standing", 0, 0x0000, 0xFF00, 0, false, true},
      {"left over a step down", 3, 0x0100, 0x00FF, 0, false, true},
      {"right held back by a step right", 1, 0x0001, 0x0001, 0, false, false},
      {"a person in the way", 1, 0x0000, 0x0000, 0, true, false},
      {"not while riding", 2, 0x0000, 0x0000, 1, false, false},
  };
  // Both tables are indexed by direction: 0 up, 1 right, 2 down, 3 left. The first holds masks for
  // the step under way: for right, 0x0001 & 0x00FF is not zero and the slide is held back; for
  // left, 0x0100 & 0x00FF is zero and it goes ahead.
  CartridgeImage image = field_world::image();
  // A horizontal step holds back a horizontal slide; a vertical one a vertical slide.
  image.put16(0x350ABB, 0xFF00).put16(0x350ABD, 0x00FF);
  image.put16(0x350ABF, 0xFF00).put16(0x350AC1, 0x00FF);
  // The step that each direction's slide writes to 0xD515.
  image.put16(0x350721, 0xFF00).put16(0x350723, 0x0001);
  image.put16(0x350725, 0x0100).put16(0x350727, 0x00FF);
  image.put(0x350900, {0, 0, 0, 1});  // the slide's travel mode scrolls at shift 1
  for (const Case& c : cases) {
    World w(image);
    // Bit 10 marks a sliding floor, and bits 8 and 9 then give its direction instead of a damage
    // strength: right is 0x0500.
    one_flag_word(w, static_cast<std::uint16_t>(0x0400 | c.direction << 8));
    w.rig.set_ram8(0xD0DD, 5);
    w.rig.set_ram8(0xD0DE, 5);
    w.rig.set_ram8(0xC810, 2);
    w.rig.set_ram8(0xD0D6, c.travel_mode);
    w.rig.set_ram16(0xD515, c.pending);
    w.rig.set_ram8(0xD52A, 1);
    if (c.person) {
      // The person stands at (6, 5), the cell to the right of the player's (5, 5).
      const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5};
      for (int k = 0; k < 20; ++k)
        w.rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + k), record[k]);
    }
    game::process_player_cell_entry_core(w.m);
    const std::uint16_t expected_step = c.slides ? c.step : c.pending;
    EXPECT_EQ(w.rig.ram16(0xD515), expected_step) << c.what << ": step";
    // The slide borrows another travel mode only while it sets up its step. The speed of 1 below
    // shows that the mode was in force, and this check that it did not stay.
    EXPECT_EQ(w.rig.ram8(0xD0D6), c.travel_mode) << c.what << ": travel mode put back";
    if (c.slides) {
      EXPECT_EQ(w.rig.ram8(0xC810), c.direction) << c.what << ": facing";
      EXPECT_EQ(w.rig.ram8(0xD521), 0x10 + c.direction) << c.what << ": pose";
      EXPECT_EQ(w.rig.ram8(0xD517), 1) << c.what << ": the slide's speed";
    }
    if (c.travel_mode != 0) EXPECT_EQ(w.rig.ram8(0xC810), 2) << c.what << ": facing kept";
  }
}

TEST(ProcessPlayerCell, DamageFloorsNeverKillAndHitOncePerStep) {
  struct Member {
    std::uint8_t status;
    std::uint16_t hp;
  };
  // The second member's status 0x04 does not spare him, while 0x01 and 0xFF keep their HP in every
  // case.
  const Member party[4] = {{0x00, 10}, {0x04, 3}, {0x01, 10}, {0xFF, 0x0505}};
  struct Case {
    const char* what;
    std::uint8_t strength;
    std::optional<int> answer;  // the host's filter, if any
    std::uint8_t latch;
    std::uint16_t hp[4];
  };
  // Damage stops at 1 HP: strength 3 takes 10 to 7, but 3 to 1 rather than 0. The answer of -5
  // must count as 0; read as unsigned it would be huge and leave 1 HP.
  const Case cases[] = {
      {"strength 3", 3, std::nullopt, 0, {7, 1, 10, 0x0505}},
      {"the host answers 0", 1, 0, 0, {10, 3, 10, 0x0505}},
      {"a negative answer hurts nobody", 2, -5, 0, {10, 3, 10, 0x0505}},
      {"a huge answer leaves 1 HP", 1, 0x12345, 0, {1, 1, 10, 0x0505}},
      {"already hit since the last step", 2, std::nullopt, 1, {10, 3, 10, 0x0505}},
  };
  for (const Case& c : cases) {
    World w;
    one_flag_word(w, static_cast<std::uint16_t>(c.strength << 8));
    for (int i = 0; i < 4; ++i) {
      // Party records lie 31 bytes apart, with the status at offset 0 and the HP word at offset 6.
      w.rig.set_ram8(static_cast<std::uint16_t>(0xD000 + 31 * i), party[i].status);
      w.rig.set_ram16(static_cast<std::uint16_t>(0xD006 + 31 * i), party[i].hp);
    }
    w.rig.set_ram8(0xD52A, 1);
    // A latch already set blocks the hit even though a step has been completed, so the core does
    // not clear it by itself.
    w.rig.set_ram8(0xD529, c.latch);
    HookRecorder hooks(w.rig.session());  // first: it sees the value the routine gives
    // Declared outside the if so that the subscription is still held when the core runs.
    game::hooks::Subscription filter;
    if (c.answer) {
      filter = w.rig.session().registry.subscribe(
          Value::field_damage,
          [answer = *c.answer](game::Machine&, int, const game::hooks::Args&) { return answer; });
    }
    mark_registers(w.m);
    game::process_player_cell_entry_core(w.m);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(w.rig.ram16(static_cast<std::uint16_t>(0xD006 + 31 * i)), c.hp[i])
          << c.what << ": member " << i << " HP";
    }
    EXPECT_EQ(w.rig.ram8(0xD529), 1) << c.what << ": latch";
    EXPECT_TRUE(registers_kept(w.m)) << c.what;
    const auto audio = hooks.events(Event::audio_context);
    if (c.latch != 0) {
      EXPECT_TRUE(audio.empty()) << c.what;
      continue;
    }
    // The pair of sound contexts is expected for every hit that is not latched, even when the
    // host's answer leaves all HP unchanged.
    ASSERT_EQ(audio.size(), 2u) << c.what;
    EXPECT_EQ(audio[0].args.a, 5) << c.what << ": stepping onto a cell";
    EXPECT_EQ(audio[1].args.a, 0) << c.what;
    // Stays -1 if the filter is never asked, which fails the check below.
    int filtered = -1;
    for (const auto& r : hooks.records()) {
      if (r.kind == HookRecorder::Kind::value && r.number == static_cast<int>(Value::field_damage))
        filtered = r.value;
    }
    EXPECT_EQ(filtered, c.strength) << c.what << ": Value 14 is given the strength";
  }
}

}  // namespace
}  // namespace tamrok::test
