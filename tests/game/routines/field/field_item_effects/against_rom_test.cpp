// Each field item effect against its stand-in (or the game's code with TAMROK_TEST_ROM): uses
// and refusals of every entry, the shared heal and bonus, the growth helpers, with the hooks the
// natives fire listed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/routines/field/field_item_effects/field_items_cases.h"

namespace tamrok::test {
namespace {

using field_items::item_case;
using Kind = HookRecorder::Kind;

// Party members sit 31 bytes apart from 0xD000, so member 1 is 0xD000 + 31 = 0xD01F and member 3
// is 0xD000 + 93 = 0xD05D. The offsets added to kTarget below (+6 HP, +8 maximum HP, +10 equipment
// flags, +15 worn items) are relative to that base.
constexpr std::uint16_t kTarget = 0xD01F;  // member 1
constexpr std::uint16_t kUser = 0xD05D;    // member 3

// Rows fill these fields by position, so a row that expects a hook must spell out status and flags
// first. A row that stops early gets a healthy target with flags 0x83 and an empty hook list.
struct Case {
  std::string what;
  std::uint32_t address;
  std::uint16_t record;       // BX: the item's record at 0x9000
  std::uint8_t status = 0;    // the target's
  std::uint8_t flags = 0x83;  // the target's equipment_flags
  std::vector<ExpectedHook> hooks = {};
};

// item_case lays down the party before this setup runs, so the writes here override it. What they
// leave alone stays as party() set it: member 1 enters with 41 of 201 HP.
void run(const Case& k) {
  DiffCase c = item_case(
      k.address,
      [k](emu::Wsc& wsc) {
        // The status is the first byte of the member's record.
        wsc.ram[kTarget] = k.status;
        wsc.ram[kTarget + 10] = k.flags;
        // Six bytes, read as three two-byte slots: {0x80, 1}, {0xFB, 2} and {0xFF, 0xFF}.
        wsc.ram[kTarget + 15] = 0x80;  // worn: a charged item, another, an empty slot
        wsc.ram[kTarget + 16] = 1;
        wsc.ram[kTarget + 17] = 0xFB;
        wsc.ram[kTarget + 18] = 2;
        wsc.ram[kTarget + 19] = 0xFF;
        wsc.ram[kTarget + 20] = 0xFF;
        // The effects take their operands in registers: DI the target's record, BP the user's,
        // ES:BX the item's record. SI points at 0xD07C, the first byte after the four member
        // records, which party() fills with 0xFF.
        wsc.cpu.di = kTarget;
        wsc.cpu.bp = kUser;
        wsc.cpu.si = 0xD07C;
        wsc.cpu.es = 0x9000;
        wsc.cpu.bx = k.record;
        wsc.cpu.ax = 0x1234;
        wsc.cpu.cx = 0x5678;
        wsc.cpu.dx = 0x9ABC;
      },
      k.hooks);
  SCOPED_TRACE(k.what + " (stand-in)");
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

// Expected where the target's status has bit 0 set and its flags keep a heart in the low bits
// (0x43, 0x81). With flags 0x80, or with status 0, the revive item must return without asking.
const ExpectedHook kRevivalAsked{Kind::veto, 1, {0, 0, 0}};

TEST(FieldItemEffectsAgainstRom, HealingAndCures) {
  const Case cases[] = {
      {"use_field_potion", 0x35BC73, 0x5000},
      {"use_field_potion refused", 0x35BC73, 0x5000, 0x02},
      {"use_field_hi_potion", 0x35BCA3, 0x5000, 0x80},
      {"use_field_nectar", 0x35BFD9, 0x5000},
      {"use_field_cure_book", 0x35BCA9, 0x5008},
      {"use_field_cure_book refused", 0x35BCA9, 0x5008, 0x01},
      {"use_field_healing_staff", 0x35BCF6, 0x5000},
      {"use_field_cure_spell", 0x35BFDF, 0x5008},
      {"use_field_healing_spell", 0x35BFE5, 0x5000},
      {"use_field_elixir", 0x35BD6A, 0x5010, 0x46},
      {"use_field_elixir refused", 0x35BD6A, 0x5010, 0x01},
      {"use_field_revival_spell", 0x35BFEB, 0x5000, 0x10},
      {"use_field_revival_spell refused", 0x35BFEB, 0x5000, 0x01},
      {"use_field_heart", 0x35BDC7, 0x5000, 0x01, 0x89},
      {"use_field_sages_stone", 0x35BDED, 0x5000},
      {"use_field_gold_needle", 0x35BCFC, 0x5010, 0x0E},
      {"use_field_cross refused", 0x35BD23, 0x5010, 0x01},
      {"use_field_eye_drops", 0x35BD29, 0x5010, 0x08},
      {"use_field_treatment_spell", 0x35C013, 0x5010, 0xF0},
      {"use_field_antidote", 0x35BF69, 0x5000, 0x12},
      {"use_field_wake_bell", 0x35BF85, 0x5000, 0x82},
      {"use_field_frying_pan refused", 0x35BFA1, 0x5000, 0x21},
      {"use_field_paralysis_cure", 0x35BFBD, 0x5000, 0x40},
      {"use_field_revive_item", 0x35BD2F, 0x5010, 0x11, 0x43, {kRevivalAsked}},
      {"use_field_raise_spell", 0x35C019, 0x5010, 0x01, 0x81, {kRevivalAsked}},
      {"use_field_revive_item without hearts", 0x35BD2F, 0x5010, 0x01, 0x80},
      {"use_field_revive_item on the living", 0x35BD2F, 0x5010, 0x00, 0x83},
      {"ignore_field_teleport_spell", 0x35C01F, 0x5000},
  };
  for (const Case& k : cases) run(k);
}

TEST(FieldItemEffectsAgainstRom, GrowthItems) {
  // The growth rows differ in the reported code alone: 0x0B for strength, 0x0D for agility, 8 for
  // each maximum-HP item.
  const auto gain = [](int code) { return ExpectedHook{Kind::value, 3, {code, 1, 0}}; };
  // Bit 7 of the flags decides whether a growth item may work: 0x80 and 0x8F report a gain, while
  // 0x7F, with every other bit set, is refused. Status 0x02 or 0x01 refuses it even when bit 7 is
  // set.
  const Case cases[] = {
      {"use_field_strength_source", 0x35BE38, 0x5018, 0, 0x80, {gain(0x0B)}},
      {"use_field_agility_source", 0x35BE8F, 0x5018, 0, 0x8F, {gain(0x0D)}},
      {"use_field_strength_source refused", 0x35BE38, 0x5018, 0, 0x7F},
      {"use_field_agility_source on stone", 0x35BE8F, 0x5018, 0x02, 0x80},
      {"use_field_hp_two_hundred", 0x35BF1B, 0x5020, 0, 0x80, {gain(8)}},
      {"use_field_hp_four_hundred", 0x35BF5D, 0x5018, 0, 0x80, {gain(8)}},
      {"use_field_hp_six_hundred refused", 0x35BF63, 0x5020, 0x01, 0x80},
  };
  for (const Case& k : cases) run(k);
}

TEST(FieldItemEffectsAgainstRom, SharedHelpers) {
  // The helpers are entered directly with raw register operands, so ax to dx mean something
  // different for each address.
  struct Helper {
    std::string what;
    std::uint32_t address;
    std::uint16_t ax, bx, cx, dx;
    std::uint16_t hp, hp_max;
    std::vector<ExpectedHook> hooks = {};
  };
  const ExpectedHook max_hp{Kind::value, 3, {8, 1, 0}};
  // The rows sit on the edges. Healing at 95 of 100 HP leaves room for 5, less than either 30 or
  // 10; maximum HP is tried below, at and near its cap (150 against CX 200, 150 against 150, 996);
  // the stat clamp gets 97 + 5 = 102, past 99, and 40 + 5 = 45, under it. The division works on
  // low bytes: DX 0x4400 is a division by 0 although DH is set, and 255 / 200 has both operands
  // above 127, where a signed division would differ.
  const Helper cases[] = {
      {"random_field_healing_bonus", 0x35C05F, 0x1111, 0x2214, 0, 0, 40, 200},
      {"random_field_healing_bonus of 0", 0x35C05F, 0x1111, 0x2200, 0, 0, 40, 200},
      {"add_field_healing_hp", 0x35C021, 30, 10, 0, 0, 95, 100},
      {"add_field_healing_hp above hp_max", 0x35C021, 0, 0, 0, 0, 300, 100},
      {"add_field_maximum_hp below", 0x35C035, 5, 10, 200, 0, 0, 150, {max_hp}},
      {"add_field_maximum_hp at", 0x35C035, 5, 10, 150, 0, 0, 150, {max_hp}},
      {"add_field_maximum_hp capped", 0x35C035, 5, 9, 2000, 0, 0, 996, {max_hp}},
      {"clamp_field_stat_increase", 0x35BEE4, 97, 5, 0, 0, 0, 0},
      {"clamp_field_stat_increase at 99", 0x35BEE4, 99, 5, 0, 0, 0, 0},
      {"clamp_field_stat_increase below", 0x35BEE4, 40, 5, 0, 0, 0, 0},
      {"divide_growth_bonus_by_stat", 0x35BEFE, 0x7700, 0x0023, 0x3300, 0x440A, 0, 0},
      {"divide_growth_bonus_by_stat by 0", 0x35BEFE, 0x7700, 0x0023, 0x3300, 0x4400, 0, 0},
      {"divide_growth_bonus_by_stat 255 / 200", 0x35BEFE, 0, 0x00FF, 0, 0x00C8, 0, 0},
  };
  for (const Helper& k : cases) {
    DiffCase c = item_case(
        k.address,
        [k](emu::Wsc& wsc) {
          // HP and maximum HP are little-endian words, written a byte at a time: 300 is 0x012C, so
          // 0x2C goes to +6 and 0x01 to +7.
          wsc.ram[kTarget + 6] = static_cast<std::uint8_t>(k.hp);
          wsc.ram[kTarget + 7] = static_cast<std::uint8_t>(k.hp >> 8);
          wsc.ram[kTarget + 8] = static_cast<std::uint8_t>(k.hp_max);
          wsc.ram[kTarget + 9] = static_cast<std::uint8_t>(k.hp_max >> 8);
          wsc.cpu.di = kTarget;
          wsc.cpu.ax = k.ax;
          wsc.cpu.bx = k.bx;
          wsc.cpu.cx = k.cx;
          wsc.cpu.dx = k.dx;
        },
        k.hooks);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// The target's status, equipment flags, HP and maximum HP, the worn items and the registers the
// helpers read drawn, for the uses and helpers that fire no hook; the maximum-HP helper with the
// one stat gain it reports.
TEST(FieldItemEffectsAgainstRom, RandomTargetsAndHelpers) {
  const auto draw = [](Draw& d, emu::Wsc& wsc) {
    // Draws every register first; the assignments below then pin those that must be valid
    // pointers. In the other order the pointers would be lost.
    d.registers(wsc);
    // A third of the draws force a healthy target, since a random byte is rarely 0 and most uses
    // depend on the status.
    wsc.ram[kTarget] = d.chance(1, 3) ? 0 : d.byte();
    wsc.ram[kTarget + 10] = d.byte();
    const std::uint16_t hp_max =
        d.chance(1, 2) ? d.word() : d.one_of<std::uint16_t>({150, 996, 999});
    // Half the draws put HP within 2 of the maximum, where capping matters: 150 gives 148 to 150.
    // The other half may exceed the maximum, and the cast wraps a maximum below 2 to a large HP.
    const std::uint16_t hp =
        d.chance(1, 2) ? d.word() : static_cast<std::uint16_t>(hp_max - d.byte(0, 2));
    wsc.ram[kTarget + 6] = static_cast<std::uint8_t>(hp);
    wsc.ram[kTarget + 7] = static_cast<std::uint8_t>(hp >> 8);
    wsc.ram[kTarget + 8] = static_cast<std::uint8_t>(hp_max);
    wsc.ram[kTarget + 9] = static_cast<std::uint8_t>(hp_max >> 8);
    for (int k = 15; k < 21; ++k) wsc.ram[kTarget + k] = d.one_of<std::uint8_t>({0xFF, d.byte()});
    wsc.cpu.di = kTarget;
    wsc.cpu.bp = kUser;
    wsc.cpu.si = 0xD07C;
    wsc.cpu.es = 0x9000;
    // For the item uses record() replaces this value; for the bare helpers BX is an operand, so
    // arbitrary words are wanted too.
    wsc.cpu.bx = d.one_of<std::uint16_t>({0x5000, 0x5008, 0x5010, d.word()});
    // A quarter of the draws clear DH, so small values of DX come up as well.
    wsc.cpu.dx = static_cast<std::uint16_t>(d.chance(1, 4) ? d.byte() : d.word());
    // The random-number counters, so that routines drawing random numbers start from varied places
    // in the table.
    for (const std::uint16_t at : {0xC80A, 0xC80B, 0xC80C}) wsc.ram[at] = d.byte();
  };
  // Runs the common draw and then fixes BX, in that order because draw sets BX itself. It holds
  // draw by reference, so the result must not outlive this test.
  const auto record = [&draw](std::uint16_t bx) {
    return [&draw, bx](Draw& d, emu::Wsc& wsc) {
      draw(d, wsc);
      wsc.cpu.bx = bx;
    };
  };
  // std::function lets the plain draw and the closures from record() share one array type.
  struct Routine {
    std::uint32_t address;
    std::function<void(Draw&, emu::Wsc&)> draw;
    std::vector<ExpectedHook> hooks = {};
  };
  // One hook list serves all 200 draws of a row, so a routine fits here if its hooks do not depend
  // on the drawn state. The revival and growth items, which fire theirs on some targets and not on
  // others, are covered by the fixed cases above.
  const Routine routines[] = {
      {0x35BC73, record(0x5000)},                       // use_field_potion
      {0x35BCA9, record(0x5008)},                       // use_field_cure_book
      {0x35BD6A, record(0x5010)},                       // use_field_elixir
      {0x35BCFC, record(0x5010)},                       // use_field_gold_needle
      {0x35BF69, record(0x5000)},                       // use_field_antidote
      {0x35C05F, draw},                                 // random_field_healing_bonus
      {0x35C021, draw},                                 // add_field_healing_hp
      {0x35C035, draw, {{Kind::value, 3, {8, 1, 0}}}},  // add_field_maximum_hp
      {0x35BEE4, draw},                                 // clamp_field_stat_increase
  };
  for (const Routine& r : routines) {
    // The trace prints the address in decimal: 0x35BC73 shows as 3521651.
    SCOPED_TRACE(r.address);
    // A null setup is allowed: item_case tests it before calling, leaving the party and interrupts
    // as the base state.
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(item_case(r.address, nullptr, r.hooks), 200, r.draw);
  }
}

}  // namespace
}  // namespace tamrok::test
