// Equipment transfer: the tower-key rule, the class rule, the items that never leave a member,
// the stat bonuses of the leaving and arriving items (held within 0-255), the word swap and the
// slots a member may change; each case run on the body and against the stand-in. The party is
// equipment_cases.h's: every member 40 strength, 100 defence, 30 agility, 20 magic.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equipment_cases.h"

namespace tamrok::test {
namespace {

using equipment::bag_word;
using equipment::key_item_word;
using equipment::slot_of;
using equipment::Stats;

// Where the five routines start in the cartridge, for the differential cases at the end.
constexpr std::uint32_t kPrepare = 0x3442D3;
constexpr std::uint32_t kValidate = 0x3442F7;
constexpr std::uint32_t kSwap = 0x344371;
constexpr std::uint32_t kReplace = 0x34437E;
constexpr std::uint32_t kBounds = 0x3445E2;

// The stats put_party gives every member. It is the expected result of a refusal and of every
// member a transfer does not touch, so the two must stay equal.
constexpr Stats kBase = {40, 100, 30, 20};

void no_change(emu::Wsc&) {}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// --- The tower-key rule ---

struct KeyRuleCase {
  // SI is the first pick and DI the second; first_side and current_side say where each lies, 0 for
  // a member's slots and 1 for the bag or key-item list.
  const char* what;
  std::uint8_t first_side, current_side, key_item_mode;
  std::uint16_t si, di;
  bool refused;
};

// Within one side everything passes. Across sides in key mode, both words must be a tower key or
// empty: key 0x12 may go to an empty slot, but not to a slot with item 0x20, which would end up
// among the key items. In bag mode only the member's word is examined, so its tower key 0x11 may
// not leave, while one lying in the bag passes.
const std::vector<KeyRuleCase>& key_rule_cases() {
  static const std::vector<KeyRuleCase> cases = {
      {"bag 2 to bag 5, one side", 1, 1, 0, bag_word(2), bag_word(5), false},
      {"a member's tower key to its slot 2, one side", 0, 0, 1, slot_of(1, 5), slot_of(1, 2),
       false},
      {"key mode: tower key 18 for an empty slot", 1, 0, 1, key_item_word(0), slot_of(1, 2), false},
      {"key mode: an empty slot for tower key 18", 0, 1, 1, slot_of(1, 2), key_item_word(0), false},
      {"key mode: tower key 18 for a slot with an item", 1, 0, 1, key_item_word(0), slot_of(1, 0),
       true},
      {"key mode: a member's tower key 17 for key 18", 0, 1, 1, slot_of(1, 5), key_item_word(0),
       false},
      {"key mode: an ordinary key item for an empty slot", 1, 0, 1, key_item_word(2), slot_of(1, 2),
       true},
      {"key mode: an empty key place for an empty slot", 1, 0, 1, key_item_word(1), slot_of(1, 2),
       false},
      {"bag mode: a member's tower key 17 into the bag", 0, 1, 0, slot_of(1, 5), bag_word(5), true},
      {"bag mode: an ordinary bag item into an empty slot", 1, 0, 0, bag_word(0), slot_of(1, 2),
       false},
      {"bag mode: a tower key from the bag (not examined)", 1, 0, 0, bag_word(7), slot_of(1, 2),
       false},
  };
  return cases;
}

// Stores the first side at 0xD854, the current side at 0xD852 and the list mode at 0xD855, the
// three bytes the rule depends on.
void key_rule_setup(emu::Wsc& wsc, const KeyRuleCase& k) {
  wsc.ram[0xD854] = k.first_side;
  wsc.ram[0xD852] = k.current_side;
  wsc.ram[0xD855] = k.key_item_mode;
  wsc.cpu.si = k.si;
  wsc.cpu.di = k.di;
}

TEST(ValidateKeyItemTransfer, TowerKeysStayWithTheMembersAndTheKeyItems) {
  for (const KeyRuleCase& k : key_rule_cases()) {
    equipment::Rig r;
    key_rule_setup(r.wsc(), k);
    // CF means refused. Setting it first shows that an accepted transfer clears it and does not
    // merely leave it alone.
    r.m.regs->flags |= emu::V30MZ::kCF;
    game::validate_key_item_transfer_core(r.m);
    EXPECT_EQ(r.carry(), k.refused) << k.what << ": CF";
    EXPECT_EQ(r.m.regs->si, k.si) << k.what << ": SI kept";
    EXPECT_EQ(r.m.regs->di, k.di) << k.what << ": DI kept";
  }
}

// --- Replacement: the class rule and the bonuses ---

struct ReplaceCase {
  // One replacement. SI is always the member's slot and DI the arriving word, whichever was picked
  // first; an empty arriving word only removes the item.
  const char* what;
  int member;
  int slot;                // the member's slot (SI)
  std::uint16_t arriving;  // DI
  void (*setup)(emu::Wsc&);
  bool refused;
  Stats stats;  // the member's afterwards
};

// A leaving item's power comes off defence and an arriving one's goes on; each passive stat counts
// 10. Slot 1 giving up 0x21 (power 30, strength) for 0x22 (power 5, agility) makes 40, 100, 30, 20
// into 30, 75, 40, 20. An item is refused if another slot holds one of its class, so 0x22 may
// enter slot 1 but not slot 2. Flag 0x40 withholds the passive bonus: 0x25 for 0x20 gives 100 - 10
// + 9 = 99.
const std::vector<ReplaceCase>& replace_cases() {
  static const std::vector<ReplaceCase> cases = {
      {"a slot holding 0x85 is never replaced", 1, 3, bag_word(0), no_change, true, kBase},
      {"a slot holding 0xFC is replaced", 1, 4, bag_word(4), no_change, false, {40, 107, 30, 30}},
      {"a second class-bit-3 item is refused", 1, 2, bag_word(0), no_change, true, kBase},
      {"the class-bit-3 slot itself takes the other",
       1,
       1,
       bag_word(0),
       no_change,
       false,
       {30, 75, 40, 20}},
      {"two classes, neither held", 1, 2, bag_word(6), no_change, false, {50, 103, 40, 20}},
      {"passive 5 adds strength and agility",
       1,
       2,
       bag_word(1),
       no_change,
       false,
       {50, 112, 40, 20}},
      {"removing passive 5 takes both",
       1,
       6,
       bag_word(5),
       [](emu::Wsc& wsc) { equipment::put_word(wsc, slot_of(1, 6), 0x0124); },
       false,
       {30, 88, 20, 20}},
      {"defence only: no passive bonus", 1, 0, bag_word(2), no_change, false, {40, 99, 30, 20}},
      {"an item without a class gives nothing", 1, 2, bag_word(3), no_change, false, kBase},
      {"defence 250 + 10 holds at 255",
       1,
       2,
       bag_word(5),
       [](emu::Wsc& wsc) {
         // 250 + 10 would be 260 and is held at 255; in a byte it would wrap round to 4.
         wsc.ram[equipment::member_record(1) + 12] = 250;
         // Slot 0 holds a 0x20 as well, and its class would refuse the second one, so it is
         // emptied first.
         equipment::put_word(wsc, slot_of(1, 0), 0xFFFF);
         equipment::put_word(wsc, bag_word(5), 0x0120);
       },
       false,
       {40, 255, 30, 20}},
      {"defence 20 - 30 holds at 0",
       1,
       1,
       bag_word(5),
       [](emu::Wsc& wsc) { wsc.ram[equipment::member_record(1) + 12] = 20; },
       false,
       {30, 0, 30, 20}},
      {"strength 250 + 10 holds at 255",
       1,
       2,
       bag_word(1),
       [](emu::Wsc& wsc) { wsc.ram[equipment::member_record(1) + 11] = 250; },
       false,
       {255, 112, 40, 20}},
      {"strength 5 - 10 holds at 0",
       1,
       1,
       bag_word(5),
       [](emu::Wsc& wsc) { wsc.ram[equipment::member_record(1) + 11] = 5; },
       false,
       {0, 70, 30, 20}},
      {"member 0's slot", 0, 2, bag_word(1), no_change, false, {50, 112, 40, 20}},
      {"member 3's slot", 3, 7, bag_word(4), no_change, false, {40, 107, 30, 30}},
  };
  return cases;
}

// The case's own setup comes first, as it may change the words and stats the registers then lead
// to. The registers are written through the console's CPU, which is also where the rig's machine
// reads them.
void replace_setup(emu::Wsc& wsc, const ReplaceCase& k) {
  k.setup(wsc);
  wsc.cpu.si = slot_of(k.member, k.slot);
  wsc.cpu.di = k.arriving;
}

// Compares all sixteen stats: the changed member's with the expected ones and the other three
// members' with kBase. This catches a bonus that lands in a neighbour's record, 31 bytes away.
void expect_stats(const emu::Wsc& wsc, int changed, const Stats& expected, const char* what) {
  for (int member = 0; member < 4; ++member) {
    const Stats want = member == changed ? expected : kBase;
    const Stats seen = equipment::stats_of(wsc, member);
    for (int i = 0; i < 4; ++i) {
      static const char* const kNames[] = {"strength", "defence", "agility", "magic"};
      if (member == changed && seen[i] == want[i]) continue;
      if (member != changed && seen[i] == want[i]) continue;
      ADD_FAILURE() << what << ": member " << member << "'s " << kNames[i] << " is " << int{seen[i]}
                    << ", expected " << int{want[i]};
    }
  }
}

TEST(ReplaceEquipment, ClassRuleFixedItemsAndBonuses) {
  for (const ReplaceCase& k : replace_cases()) {
    equipment::Rig r;
    replace_setup(r.wsc(), k);
    // Stats and both words are read before the body runs, as the comparison afterwards needs the
    // old contents.
    const Stats before = equipment::stats_of(r.wsc(), k.member);
    const std::uint16_t slot_word = r.rig.ram16(r.m.regs->si);
    const std::uint16_t arriving_word = r.rig.ram16(r.m.regs->di);
    game::replace_equipment_core(r.m);
    EXPECT_EQ(r.carry(), k.refused) << k.what << ": CF";
    expect_stats(r.wsc(), k.member, k.stats, k.what);
    if (k.refused) {
      EXPECT_EQ(equipment::stats_of(r.wsc(), k.member), before) << k.what << ": refused";
    }
    // DX is worked out from the slot address in SI: member 3's slot 7 at 0xD07A must give 0xD05D.
    // The cases for members 0 and 3 cover both ends of the party.
    EXPECT_EQ(r.m.regs->dx, equipment::member_record(k.member)) << k.what << ": DX the record";
    // Only the stats change here; exchanging the two words is left to swap_equipment_records_core.
    EXPECT_EQ(r.rig.ram16(slot_of(k.member, k.slot)), slot_word) << k.what << ": words stay";
    EXPECT_EQ(r.rig.ram16(k.arriving), arriving_word) << k.what << ": words stay";
  }
}

TEST(PrepareEquipmentTransfer, UpdatesStatsOnlyAcrossSides) {
  struct Case {
    const char* what;
    std::uint8_t first_side, current_side;
    std::uint16_t si, di;
    bool refused;
    Stats stats;
  };
  // The second and third cases are the same exchange picked from opposite sides, so they must give
  // equal stats: 0x24 adds 12 defence, 10 strength and 10 agility. Within one side no item reaches
  // or leaves a member, so nothing is added.
  const Case cases[] = {
      {"bag 1 to bag 5, one side", 1, 1, bag_word(1), bag_word(5), false, kBase},
      {"bag 1 (passive 5) to slot 2", 1, 0, bag_word(1), slot_of(1, 2), false, {50, 112, 40, 20}},
      {"slot 2 to bag 1, picked from the member",
       0,
       1,
       slot_of(1, 2),
       bag_word(1),
       false,
       {50, 112, 40, 20}},
      {"slot 3 (0x85) to bag 0", 0, 1, slot_of(1, 3), bag_word(0), true, kBase},
  };
  for (const Case& k : cases) {
    equipment::Rig r;
    // The list mode at 0xD855 stays as the rig leaves it. The accepted transfers across sides need
    // bag mode there, since key mode would refuse the ordinary item 0x24.
    r.wsc().ram[0xD854] = k.first_side;
    r.wsc().ram[0xD852] = k.current_side;
    r.m.regs->si = k.si;
    r.m.regs->di = k.di;
    r.m.regs->flags |= emu::V30MZ::kCF;
    const std::uint16_t si_word = r.rig.ram16(k.si);
    const std::uint16_t di_word = r.rig.ram16(k.di);
    game::prepare_equipment_transfer_core(r.m);
    EXPECT_EQ(r.carry(), k.refused) << k.what << ": CF";
    expect_stats(r.wsc(), 1, k.stats, k.what);
    // The stat update wants the member's slot in SI, so a pick that began in the bag needs the two
    // exchanged for it; the caller still gets them back in the order of the picks.
    EXPECT_EQ(r.m.regs->si, k.si) << k.what << ": SI kept";
    EXPECT_EQ(r.m.regs->di, k.di) << k.what << ": DI kept";
    EXPECT_EQ(r.rig.ram16(k.si), si_word) << k.what << ": the words do not move";
    EXPECT_EQ(r.rig.ram16(k.di), di_word) << k.what << ": the words do not move";
  }
}

TEST(SwapEquipmentRecords, ExchangesTheTwoWords) {
  equipment::Rig r;
  // Slot 1 of member 2 lies at the odd address 0xD04F, so the exchange also has to work for a word
  // that is not aligned.
  r.m.regs->si = slot_of(2, 1);
  r.m.regs->di = bag_word(6);
  r.m.regs->ax = 0x1111;
  game::swap_equipment_records_core(r.m);
  EXPECT_EQ(r.rig.ram16(slot_of(2, 1)), 0x0127);
  EXPECT_EQ(r.rig.ram16(bag_word(6)), 0x0121);
  // The place before the bag word and the slot after the member's word are both empty, so a byte
  // written outside the two words would show.
  EXPECT_EQ(r.rig.ram16(bag_word(5)), 0xFFFF) << "the neighbours stay";
  EXPECT_EQ(r.rig.ram16(slot_of(2, 2)), 0xFFFF) << "the neighbours stay";
  EXPECT_EQ(r.m.regs->ax, 0x1111);
}

// --- The slot bounds ---

struct BoundsCase {
  // DL is the first selectable slot and DH the last. cursor_after is the byte at 0xD842 and locked
  // the byte at 0xD856.
  std::uint8_t flags, cursor;
  std::uint16_t dx;
  std::uint8_t cursor_after, locked;
};

// Without flags the range is 0-7. Flag 0x20 makes it 4-7 and moves a cursor below 4 up to 4, so 1
// and 3 become 4 while 5 stays. Flag 0x40 gives 8 for both, past the last slot 7, sets the locked
// byte and leaves the cursor alone, even together with 0x20. The low four bits, 0x0F, change
// nothing.
constexpr BoundsCase kBoundsCases[] = {
    {0x00, 1, 0x0700, 1, 0}, {0x20, 1, 0x0704, 4, 0}, {0x20, 3, 0x0704, 4, 0},
    {0x20, 5, 0x0704, 5, 0}, {0x40, 1, 0x0808, 1, 1}, {0x60, 2, 0x0808, 2, 1},
    {0x0F, 0, 0x0700, 0, 0},
};

void bounds_setup(emu::Wsc& wsc, const BoundsCase& k) {
  wsc.ram[0xD853] = 2;
  wsc.ram[equipment::member_record(2) + 10] = k.flags;
  wsc.ram[0xD842] = k.cursor;
  // 0xAA is neither result, so the unlocked cases prove that the routine writes 0 and does not
  // just skip the byte.
  wsc.ram[0xD856] = 0xAA;
}

TEST(EquipmentSlotBounds, FirstAndLastSelectableSlot) {
  for (const BoundsCase& k : kBoundsCases) {
    equipment::Rig r;
    bounds_setup(r.wsc(), k);
    r.m.regs->bx = 0x5152;
    game::equipment_slot_bounds_core(r.m);
    const std::string what = "flags " + hex(k.flags) + ", cursor " + std::to_string(k.cursor);
    EXPECT_EQ(r.m.regs->dx, k.dx) << what;
    EXPECT_EQ(r.rig.ram8(0xD842), k.cursor_after) << what << ": the side-0 cursor";
    EXPECT_EQ(r.rig.ram8(0xD856), k.locked) << what << ": the locked flag";
    EXPECT_EQ(r.m.regs->si, equipment::member_record(2)) << what;
    EXPECT_EQ(r.m.regs->ax, k.flags) << what << ": AL the flags, AH of 31 x 2";
    // BL keeps the cursor as it was read: with flags 0x20 and cursor 1, BX is 0x5101 although the
    // stored cursor becomes 4.
    EXPECT_EQ(r.m.regs->bx, 0x5100 | k.cursor) << what << ": BL the cursor, BH kept";
  }
}

// --- Against the stand-ins ---

TEST(EquipmentTransferAgainstRom, StandInCases) {
  // The key-rule table serves both routines: validate applies the rule alone, while prepare goes
  // on to the stats when an accepted transfer crosses sides. Each case is captured by value for
  // its closure.
  for (const KeyRuleCase& k : key_rule_cases()) {
    SCOPED_TRACE(std::string("validate_key_item_transfer, ") + k.what);
    TAMROK_EXPECT_SAME_AS_ROM(
        equipment::equipment_case(kValidate, [k](emu::Wsc& wsc) { key_rule_setup(wsc, k); }));
    SCOPED_TRACE(std::string("prepare_equipment_transfer, ") + k.what);
    TAMROK_EXPECT_SAME_AS_ROM(
        equipment::equipment_case(kPrepare, [k](emu::Wsc& wsc) { key_rule_setup(wsc, k); }));
  }
  for (const ReplaceCase& k : replace_cases()) {
    SCOPED_TRACE(std::string("replace_equipment_stats, ") + k.what);
    TAMROK_EXPECT_SAME_AS_ROM(
        equipment::equipment_case(kReplace, [k](emu::Wsc& wsc) { replace_setup(wsc, k); }));
  }
  for (const BoundsCase& k : kBoundsCases) {
    SCOPED_TRACE("equipment_slot_bounds, flags " + hex(k.flags));
    // equipment_case compares CF, which the routines above return as their answer; the bounds
    // routine has none to give, so the next line opens it.
    DiffCase c = equipment::equipment_case(kBounds, [k](emu::Wsc& wsc) { bounds_setup(wsc, k); });
    c.undefined_flags = menu::kArithmeticFlags;  // no result in CF
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  SCOPED_TRACE("swap_equipment_records");
  TAMROK_EXPECT_SAME_AS_ROM(equipment::equipment_case(kSwap, [](emu::Wsc& wsc) {
    wsc.cpu.si = slot_of(2, 1);
    wsc.cpu.di = bag_word(6);
  }));
}

}  // namespace
}  // namespace tamrok::test
