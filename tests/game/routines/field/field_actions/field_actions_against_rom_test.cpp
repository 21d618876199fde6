// The encounter roll, cell entry, the A button, the facing-cell action, the field event dispatch,
// the player's two cell tests and the field menu refused, against their stand-ins (or the game's
// code with TAMROK_TEST_ROM).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using Kind = HookRecorder::Kind;

// Runs one field routine per case from a fixed start and compares the outcome with the ROM side. A
// test describes its start as a Field; field_actions_case turns that into a set-up of RAM and
// registers and attaches the natively run callees and the hooks expected to fire. The test's own
// `more` runs last in the set-up, so it can replace any default written before it. The cartridge
// image is loaded at the first call and shared by every case after that.
const std::vector<std::uint8_t>& field_actions_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_actions_standins");
  return assembled;
}

// The callees both sides run natively: the flag word and people lookups, the scroll
// preparation, a person's queued event, the effect entry.
std::vector<game::Routine> callees() {
  return {field_map::row_at(0x351A41), field_map::row_at(0x35293D), field_map::row_at(0x350863),
          field_map::row_at(0x3507A4), field_map::row_at(0x3DD434)};
}

// The defaults put the player at (5, 5) facing right with a completed step, so the cell in front
// is (6, 5), where `person` places someone.
struct Field {
  std::uint16_t flags = 0;  // the flag word of every cell (attribute 0)
  std::uint8_t x = 5, y = 5, facing = 1;
  std::uint8_t steps = 1, travel_mode = 0, latch = 0;
  bool person = false;  // someone at (6, 5), whose event 0x21 queues without a talk
  std::function<void(emu::Wsc&)> more;
};

// The set-up keeps its own copy of `f`, so the case stays usable after the caller's Field is gone.
// An empty `hooks` means that none is expected.
DiffCase field_actions_case(std::uint32_t address, const Field& f,
                            std::vector<ExpectedHook> hooks = {}) {
  DiffCase c = field_map::field_case(
      address,
      [f](emu::Wsc& wsc) {
        // Low byte first, as the CPU reads a word.
        auto w16 = [&](std::uint16_t at, std::uint16_t v) {
          wsc.ram[at] = static_cast<std::uint8_t>(v);
          wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
        };
        w16(0xD53B, f.flags);
        // Sixteen person records of 20 bytes; 0xFF in the first byte leaves each one empty. The
        // last starts at 0xD6DA and the table ends just below 0xD6EE, the byte the encounter roll
        // writes.
        for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
        if (f.person) {
          // Record 0: bytes 2-3 and 4-5 both hold the cell (6, 5), and byte 15 is the event 0x21.
          const std::uint8_t record[20] = {0x41, 0, 6, 5, 6, 5,    0,    0, 0, 0,
                                           0,    0, 0, 0, 0, 0x21, 0x42, 0, 3, 0};
          for (int k = 0; k < 20; ++k) wsc.ram[0xD5AE + k] = record[k];
        }
        wsc.ram[0xD0DD] = f.x;
        wsc.ram[0xD0DE] = f.y;
        wsc.ram[0xC810] = f.facing;
        wsc.ram[0xD52A] = f.steps;
        wsc.ram[0xD0D6] = f.travel_mode;
        wsc.ram[0xD529] = f.latch;
        wsc.cpu.mul_overflow = true;
        // A different value in each register, so one that is swapped or overwritten cannot match
        // by chance.
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.cx = 0x3333;
        wsc.cpu.dx = 0x4444;
        wsc.cpu.si = 0x5555;
        wsc.cpu.di = 0x6666;
        wsc.cpu.bp = 0x7777;
        // Last, because some tests put their own values into AX, DS or ES. Calling an empty
        // std::function would throw, hence the check.
        if (f.more) f.more(wsc);
      },
      field_actions_rom());
  c.callees = callees();
  c.hooks = std::move(hooks);
  return c;
}

// The zone counts from 0 here: the cell that the cases call "zone 1" (flag bit 6) asks the veto
// with 0.
ExpectedHook encounter(int zone) {
  return {Kind::veto, static_cast<int>(game::hooks::VB::random_encounter), {zone, 0, 0}};
}

TEST(FieldActionsAgainstRom, RollFieldEncounter) {
  struct Case {
    std::string what;
    std::uint8_t zone, set, travel_mode, enabled;
    std::uint16_t counter;
    bool fights;
  };
  // A higher rate makes battles rarer: with r = 2, rate 30 fights and rate 30 + 248 does not. The
  // counter is not r itself; by the case names counter 212 gives r = 0 and counter 0 gives r =
  // 180, so a new case needs its counter looked up.
  const Case cases[] = {
      {"encounters off", 1, 1, 0, 0, 0x10, false},
      {"no set in the zone", 0, 0xFF, 0, 1, 0x10, false},
      {"rate 0 always fights", 1, 1, 0, 1, 0x10, true},
      {"rate capped at 255, r = 0", 2, 2, 2, 1, 212, true},
      {"rate capped at 255, r = 2", 2, 2, 2, 1, 2, false},
      {"rate 30, r = 2", 0, 3, 3, 1, 2, true},
      {"rate 30 + 248 in travel mode 1", 0, 3, 1, 1, 2, false},
      {"rate 30, r = 180", 0, 3, 0, 1, 0, false},
  };
  for (const Case& k : cases) {
    Field f;
    f.travel_mode = k.travel_mode;
    f.more = [k](emu::Wsc& wsc) {
      wsc.ram[0xC881] = k.enabled;
      wsc.ram[0xD6EF + k.zone] = k.set;
      // A marker for the zone's byte, which a queued battle copies to 0xD6EE.
      wsc.ram[0xD6F2 + k.zone] = 0x5A;
      wsc.ram[0xC80A] = static_cast<std::uint8_t>(k.counter);
      wsc.ram[0xC80B] = static_cast<std::uint8_t>(k.counter >> 8);
      // The zone goes in AL; AH holds a leftover 0x4F that must not count as part of it.
      wsc.cpu.ax = static_cast<std::uint16_t>(0x4F00 | k.zone);
    };
    DiffCase c = field_actions_case(0x350BA3, f);
    if (k.fights) c.hooks = {encounter(k.zone)};
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Zones, sets, travel modes and random counters drawn: the veto is asked, with the zone, exactly
// when the ROM side queued the battle (field event 8 in RAM 0xC826); the zone is the one whose
// byte it copied into RAM 0xD6EE.
TEST(FieldActionsAgainstRom, RollFieldEncounterRandomly) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    // After d.registers, which would otherwise overwrite the zone. AL is 0 to 2 and AH is
    // arbitrary.
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 2));
    wsc.ram[0xC881] = d.chance(1, 6) ? 0 : 1;
    wsc.ram[0xD0D6] = d.byte(0, 3);
    // All four differ: three for the zones and one for 0xD6EE beforehand. A match after the run
    // therefore means a copy was made, and it names exactly one zone.
    const std::vector<std::uint8_t> bytes = d.distinct_bytes(4, 0, 0xFF);
    for (int z = 0; z < 3; ++z) {
      wsc.ram[0xD6EF + z] = d.one_of<std::uint8_t>({1, 2, 3, 0xFF});
      wsc.ram[0xD6F2 + z] = bytes[static_cast<std::size_t>(z)];
    }
    wsc.ram[0xD6EE] = bytes[3];
    for (const std::uint16_t at : {0xC80A, 0xC80B, 0xC80C}) wsc.ram[at] = d.byte();
    // Cleared so that a code 8 found afterwards was queued by this run.
    wsc.ram[0xC825] = 0;
    wsc.ram[0xC826] = 0;
  };
  DiffCase c = field_actions_case(0x350BA3, Field{});
  // The expected hooks depend on the draw, so they are worked out from the ROM side's final RAM.
  // If zone 1's byte is found in 0xD6EE with code 8 queued, the list is encounter(1); without code
  // 8 it is empty.
  c.hooks_after = [](const emu::Wsc& rom) -> std::vector<ExpectedHook> {
    if (rom.ram[0xC826] != 8) return {};
    for (int z = 0; z < 3; ++z) {
      if (rom.ram[0xD6F2 + z] == rom.ram[0xD6EE]) return {encounter(z)};
    }
    return {};
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

TEST(FieldActionsAgainstRom, ProcessPlayerCell) {
  using game::hooks::Event;
  // One hit on a damage floor, in this order: the damage is asked for between the two audio
  // context events, and once for the whole party, not once for each member.
  const ExpectedHook hurt[] = {
      {Kind::event, static_cast<int>(Event::audio_context), {5, 0, 0}},
      {Kind::value, static_cast<int>(game::hooks::Value::field_damage), {0, 0, 0}},
      {Kind::event, static_cast<int>(Event::audio_context), {0, 0, 0}},
  };
  // Four member records 31 bytes apart, each with a different status byte. The last HP, 0x0303,
  // has both bytes set, so mixing up its halves or dropping one changes the result.
  const auto party = [](emu::Wsc& wsc) {
    const std::uint8_t status[4] = {0x00, 0x08, 0x02, 0xFF};
    const std::uint16_t hp[4] = {40, 2, 9, 0x0303};
    for (int i = 0; i < 4; ++i) {
      wsc.ram[0xD000 + 31 * i] = status[i];
      wsc.ram[0xD006 + 31 * i] = static_cast<std::uint8_t>(hp[i]);
      wsc.ram[0xD007 + 31 * i] = static_cast<std::uint8_t>(hp[i] >> 8);
    }
    // Set 1 is the one with rate 0, which always fights on foot, so the battle cases do not depend
    // on the random counter.
    wsc.ram[0xC881] = 1;
    wsc.ram[0xD6EF] = 1;
  };
  struct Case {
    std::string what;
    std::uint16_t flags;
    std::uint8_t steps, travel_mode, latch;
    std::vector<ExpectedHook> hooks;
  };
  // Bit 6 is the first zone, bit 9 the damage floor and bit 10 the sliding floor. Under bit 10,
  // bits 8-9 are the direction: 0x0400 slides up (0) and 0x0500 right (1), so bit 9 in 0x0600 is
  // no damage floor. When a cell has both a zone and damage, the battle's veto comes before the
  // damage hooks.
  const Case cases[] = {
      {"a step-on event", 0xAA33, 1, 0, 0, {}},
      {"a step-on event without a completed step", 0xAA33, 0, 0, 0, {}},
      {"an A-button cell underfoot", 0x2105, 1, 0, 0, {}},
      {"zone 1: a battle", 0x0040, 1, 0, 0, {encounter(0)}},
      {"zone 1 held back by bit 12", 0x1040, 1, 0, 0, {}},
      {"a damage floor", 0x0200, 1, 0, 0, {std::begin(hurt), std::end(hurt)}},
      {"a damage floor and a battle", 0x0340, 1, 0, 0, {encounter(0), hurt[0], hurt[1], hurt[2]}},
      {"a damage floor while riding", 0x0200, 1, 2, 0, {}},
      {"a damage floor already hit", 0x0200, 1, 0, 1, {}},
      {"a sliding floor to the right", 0x0500, 1, 0, 0, {}},
      {"a sliding floor up, without a completed step", 0x0400, 0, 0, 0, {}},
      {"a sliding floor while riding", 0x0600, 1, 1, 0, {}},
  };
  for (const Case& k : cases) {
    Field f;
    f.flags = k.flags;
    f.steps = k.steps;
    f.travel_mode = k.travel_mode;
    f.latch = k.latch;
    f.more = party;
    DiffCase c = field_actions_case(0x35098B, f, k.hooks);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(FieldActionsAgainstRom, InteractWithFacingCell) {
  struct Case {
    std::string what;
    std::uint16_t flags;
    std::uint8_t facing, travel_mode;
  };
  // In 0x2305 bit 13 marks the A-button cell, bits 8-11 are event code 3 and the low byte is
  // argument 5; 0x3305 is the same cell with bit 12 added. No case expects a hook.
  const Case cases[] = {
      {"an A-button cell", 0x2305, 1, 0},     {"an A-button cell above", 0x4A07, 0, 0},
      {"bit 12 holds it back", 0x3305, 2, 0}, {"plain ground riding", 0x0000, 3, 2},
      {"plain ground on foot", 0x0000, 3, 0}, {"a person in front", 0x2305, 1, 0},
  };
  for (const Case& k : cases) {
    Field f;
    f.flags = k.flags;
    f.facing = k.facing;
    f.travel_mode = k.travel_mode;
    // The person is chosen by the case's name, so the two strings have to change together. The
    // cell keeps its own A-button event, which makes the order of the two matter.
    f.person = k.what == "a person in front";
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(field_actions_case(0x350AEE, f));
  }
}

// Only the A button: the menu and the host's floor wait for frames.
TEST(FieldActionsAgainstRom, ProcessFieldAction) {
  using game::hooks::Event;
  // Both fire before the keys matter, the "no keys" case included. The 7 is the byte the set-up
  // puts in 0xD0DA.
  const ExpectedHook idle[] = {
      {Kind::event, static_cast<int>(Event::field_action), {0, 0, 0}},
      {Kind::value, static_cast<int>(game::hooks::Value::field_action_override), {7, 0, 0}},
  };
  struct Case {
    std::string what;
    std::uint16_t step, keys;
    std::uint8_t pending;
    bool idle;
  };
  // The step 0x0100 has a zero low byte, so a test of that byte alone would miss the step under
  // way.
  const Case cases[] = {
      {"A on an A-button cell", 0, 0x0004, 0, true},
      {"A and Start", 0, 0x0006, 0, true},
      {"no keys", 0, 0, 0, true},
      {"a step under way", 0x0100, 0x0004, 0, false},
      {"an event queued", 0, 0x0004, 3, false},
  };
  for (const Case& k : cases) {
    Field f;
    f.flags = 0x2305;
    f.more = [k](emu::Wsc& wsc) {
      wsc.ram[0xD515] = static_cast<std::uint8_t>(k.step);
      wsc.ram[0xD516] = static_cast<std::uint8_t>(k.step >> 8);
      wsc.ram[0xC804] = static_cast<std::uint8_t>(k.keys);
      wsc.ram[0xC805] = static_cast<std::uint8_t>(k.keys >> 8);
      wsc.ram[0xC825] = k.pending;
      wsc.ram[0xD0DA] = 7;
    };
    std::vector<ExpectedHook> hooks;
    // A step or a queued event ends the routine before the hooks, so the list stays empty there.
    if (k.idle) hooks.assign(std::begin(idle), std::end(idle));
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(field_actions_case(0x350AC3, f, hooks));
  }
}

TEST(FieldActionsAgainstRom, DispatchFieldEvent) {
  struct Case {
    std::string what;
    std::uint8_t pending, code, no_dash;
  };
  // The low four bits of the code choose the handler: 0x25 reaches handler 5 and 0x10 handler 0.
  // The pending byte is also the value handed to the handler, so it can be more than 1.
  const Case cases[] = {
      {"nothing queued", 0, 0x13, 0},
      {"handler 0 with the queued value 2", 2, 0x10, 0},
      {"handler 5 sees the no-dash flag set", 1, 0x25, 0},
      {"the no-dash flag kept at 1", 1, 0x0F, 1},
  };
  for (const Case& k : cases) {
    Field f;
    f.more = [k](emu::Wsc& wsc) {
      wsc.ram[0xC825] = k.pending;
      wsc.ram[0xC826] = k.code;
      wsc.ram[0xC827] = 0x44;
      wsc.ram[0xD52C] = k.no_dash;
      // This byte and the word at 0xD5A1 start nonzero, so that their being cleared shows up. The
      // word is 0xD5AE, the address of person record 0.
      wsc.ram[0xD6EE] = 0x31;
      wsc.ram[0xD5A1] = 0xAE;
      wsc.ram[0xD5A2] = 0xD5;
      wsc.cpu.ds = 0x0400;
      wsc.cpu.es = 0x0500;
    };
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(field_actions_case(0x3580FA, f));
  }
}

// The answer is ZF (with the flags of an OR), so only AF is left open here.
TEST(FieldActionsAgainstRom, TheCellTests) {
  struct Case {
    std::string what;
    std::uint32_t address;
    Field f;
  };
  // `map` is captured by value because the returned function outlives this call.
  const auto at = [](std::uint8_t map) { return [map](emu::Wsc& wsc) { wsc.ram[0xD0DC] = map; }; };
  // Unnamed fields keep the Field defaults, so most cases look at (6, 5). Facing 0x83 from x 6
  // looks left at (5, 5), bit 7 being ignored. In 0x5000 bit 12 is set as well, which shows that
  // it lifts bit 0 but not bit 14.
  const Case cases[] = {
      {"adjacent: free", 0x3506E9, {}},
      {"adjacent: a person", 0x3506E9, {.person = true}},
      {"adjacent: off the map", 0x3506E9, {.x = 63, .facing = 1}},
      {"adjacent: facing with bit 7", 0x3506E9, {.x = 6, .facing = 0x83}},
      {"forward: open ground", 0x350729, {}},
      {"forward: bit 0 blocks", 0x350729, {.flags = 0x0001}},
      {"forward: bit 12 lifts bit 0", 0x350729, {.flags = 0x1001}},
      {"forward: bit 14 blocks", 0x350729, {.flags = 0x5000}},
      {"forward: a person", 0x350729, {.person = true}},
      {"forward: row 0", 0x350729, {.y = 1, .facing = 0}},
      {"forward: x 64", 0x350729, {.x = 63}},
      {"forward: a closed cell of map 0x66", 0x350729, {.x = 0x0B, .y = 0x0F, .more = at(0x66)}},
      {"forward: a closed cell of map 0x6C", 0x350729, {.x = 0x11, .y = 0x11, .more = at(0x6C)}},
  };
  for (const Case& k : cases) {
    DiffCase c = field_actions_case(k.address, k.f);
    c.undefined_flags = V30MZ::kAF;
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Refused without a category: CF set, nothing else. (The opened menu, with its fades, is tested in
// the running field loop, field_buttons_test.cpp.)
TEST(FieldActionsAgainstRom, TryOpenFieldMenuRefused) {
  for (const std::uint16_t keys : {0x0200, 0x0800}) {
    Field f;
    f.more = [keys](emu::Wsc& wsc) {
      wsc.ram[0xC804] = static_cast<std::uint8_t>(keys);
      wsc.ram[0xC805] = static_cast<std::uint8_t>(keys >> 8);
      wsc.ram[0xD501] = 0x34;
      // CF starts clear, so a set CF at the end is the routine's answer.
      wsc.cpu.flags = 0x0002;
    };
    DiffCase c = field_actions_case(0x350B64, f);
    // Only this routine needs this callee, so it is added here and not to the shared list.
    c.callees.push_back(field_map::row_at(0x341310));
    // Every arithmetic flag but CF may differ, since CF alone carries the answer.
    c.undefined_flags = static_cast<std::uint16_t>(field_map::kArithmeticFlags & ~V30MZ::kCF);
    SCOPED_TRACE(testing::Message() << "keys 0x" << std::hex << keys << " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
