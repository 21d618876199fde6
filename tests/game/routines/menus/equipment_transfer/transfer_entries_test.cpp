// The transfer panel's inner routines entered at their own ROM addresses against the stand-in:
// the automatic move of a record picked twice (every side, view and equipment flag, the key-item
// ids at the edges of their ranges, the last free slot and none), the second-choice panel under
// key scripts, and the refusal message's key wait; then each from drawn states. The callees
// (the panel's other routines among them) run as their registered natives on both sides, so each
// comparison is of the routine alone.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/equipment/equipment_cases.h"
#include "game/routines/menus/equipment_transfer/transfer_cases.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using namespace transfer;
using equipment::bag_word;
using equipment::key_item_word;
using equipment::put_word;
using equipment::slot_of;
using HookKind = HookRecorder::Kind;

constexpr std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, Up = Wsc::kKeyX1, Right = Wsc::kKeyX2,
                        Down = Wsc::kKeyX3, Left = Wsc::kKeyX4, Y2 = Wsc::kKeyY2, Y4 = Wsc::kKeyY4;

// The panel's callees, and its own routines but the one entered.
std::vector<std::uint32_t> callees_but(std::uint32_t entered) {
  std::vector<std::uint32_t> out = transfer_callees();
  for (const std::uint32_t a : {kApply, kAuto, kError}) {
    if (a != entered) out.push_back(a);
  }
  return out;
}

// A case of the routine at `address`, frame by frame: the equipment party, member 1 selected,
// every member's equipment flags `flags`, the panel's texts, then `more`.
DiffCase entry_case(std::uint32_t address, std::uint8_t flags,
                    std::function<void(Wsc&)> more, std::vector<KeyStep> keys) {
  DiffCase c = menu::menu_case(address, callees_but(address), [flags, more](Wsc& wsc) {
    field_menu::base_state(wsc, [&](Wsc& w) {
      equipment::put_party(w);
      for (int m = 0; m < 4; ++m) w.ram[equipment::member_record(m) + 10] = flags;
      w.ram[0xD853] = 1;
      w.ram[0xD83F] = 2;
      load_panel_texts(w);
      if (more) more(w);
    });
  });
  c.rom = case_cartridge(transfer_rom());
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.keys = std::move(keys);
  return c;
}

// The record picked twice, the sides, the view and the flags, for the automatic move.
struct AutoCase {
  std::string what;
  std::uint8_t list;  // 0xD852: 0 the member's slots, 1 the bag
  std::uint8_t view;  // 0xD855
  std::uint8_t flags;
  std::uint16_t record;                 // the record SI points at
  std::uint16_t word;                   // the word put there
  std::function<void(Wsc&)> more = {};  // anything else
};

std::vector<AutoCase> auto_cases() {
  const std::uint16_t slot2 = slot_of(1, 2), bag3 = bag_word(3), bag5 = bag_word(5);
  const auto fill_bag = [](Wsc& wsc) { put_word(wsc, bag_word(5), 0x0128); };
  const auto last_bag_free = [](Wsc& wsc) {
    for (int i = 0; i < 7; ++i) put_word(wsc, bag_word(i), static_cast<std::uint16_t>(0x0140 + i));
    put_word(wsc, bag_word(7), 0xFFFF);
  };
  const auto last_key_free = [](Wsc& wsc) {
    for (int i = 0; i < 8; ++i) {
      put_word(wsc, key_item_word(i), static_cast<std::uint16_t>(0x0150 + i));
    }
    put_word(wsc, key_item_word(8), 0xFFFF);
  };
  const auto keys_full = [](Wsc& wsc) {
    for (int i = 0; i < 9; ++i) {
      put_word(wsc, key_item_word(i), static_cast<std::uint16_t>(0x0150 + i));
    }
  };
  const auto slots_full_but_7 = [](Wsc& wsc) {
    for (int i = 0; i < 7; ++i) put_word(wsc, slot_of(1, i), static_cast<std::uint16_t>(0x0160 + i));
    put_word(wsc, slot_of(1, 7), 0xFFFF);
  };
  const auto slot_3_free_only = [](Wsc& wsc) {
    for (int i = 0; i < 8; ++i) {
      put_word(wsc, slot_of(1, i), i == 3 ? 0xFFFF : static_cast<std::uint16_t>(0x0160 + i));
    }
  };
  return {
      {"an empty slot: the cursor changes sides", 0, 0, 0x80, slot2, 0xFFFF},
      {"an empty slot with the bag on row 8 of the inventory", 0, 0, 0x80, slot2, 0xFFFF,
       [](Wsc& wsc) { wsc.ram[0xD843] = 8; }},
      {"an empty slot, row 8 kept with the key items", 0, 1, 0x80, slot2, 0xFFFF,
       [](Wsc& wsc) { wsc.ram[0xD843] = 8; }},
      {"an empty bag row goes back to the slots", 1, 0, 0x80, bag5, 0xFFFF},
      {"an empty slot with the slots unusable: refused", 0, 0, 0x40, slot2, 0xFFFF,
       [](Wsc& wsc) { wsc.ram[0xD856] = 1; }},
      {"id 16 from a slot goes to the inventory", 0, 0, 0x80, slot2, 0x0110},
      {"id 17 from a slot goes to the key items", 0, 0, 0x80, slot2, 0x0111},
      {"id 26 goes to the key items", 0, 0, 0x80, slot2, 0x011A},
      {"id 27 goes to the inventory", 0, 0, 0x80, slot2, 0x011B},
      {"id 29 goes to the inventory", 0, 0, 0x80, slot2, 0x011D},
      {"id 30 goes to the key items", 0, 0, 0x80, slot2, 0x011E},
      {"id 31 goes to the key items", 0, 0, 0x80, slot2, 0x011F},
      {"id 32 into a full inventory: refused", 0, 0, 0x80, slot2, 0x0120, fill_bag},
      {"the inventory's last row is the free one", 0, 0, 0x80, slot2, 0x0126, last_bag_free},
      {"the key items' last row is the free one", 0, 0, 0x80, slot2, 0x0111, last_key_free},
      {"no key-item row free: refused", 0, 0, 0x80, slot2, 0x0111, keys_full},
      {"a fixed item cannot leave: the message", 0, 0, 0x80, slot_of(1, 3), 0x0185},
      {"a bag item to the first free slot (bit 7)", 1, 0, 0x80, bag3, 0x0126},
      {"a bag item to slot 7, the last free one", 1, 0, 0x80, bag3, 0x0126, slots_full_but_7},
      {"bit 5 only: slots 4-7, none free from 4", 1, 0, 0x20, bag3, 0x0126, slot_3_free_only},
      {"bits 7 and 5: slot 3 free counts", 1, 0, 0xA0, bag3, 0x0126, slot_3_free_only},
      {"bit 5 takes slot 6", 1, 0, 0x20, bag3, 0x0126},
      {"no bit: refused", 1, 0, 0x5F, bag3, 0x0126},
      {"a key item 16 from the key items: refused", 1, 1, 0x80, key_item_word(2), 0x0110},
      {"key item 17 from the key items", 1, 1, 0x80, key_item_word(2), 0x0111},
      {"key item 19 from the key items", 1, 1, 0x80, key_item_word(2), 0x0113},
      {"key item 20 from the key items: refused", 1, 1, 0x80, key_item_word(2), 0x0114},
  };
}

void auto_state(Wsc& wsc, const AutoCase& k) {
  wsc.ram[0xD852] = k.list;
  wsc.ram[0xD855] = k.view;
  wsc.ram[0xD856] = 0;
  wsc.ram[0xD843] = 3;
  if (k.more) k.more(wsc);
  put_word(wsc, k.record, k.word);
  wsc.cpu.si = k.record;
  wsc.cpu.di = k.record;
}

TEST(AutoTransferEquipmentItemAgainstRom, EverySideViewAndBound) {
  for (const AutoCase& k : auto_cases()) {
    // A key in frame 8 ends the refusal message's wait.
    DiffCase c = entry_case(
        kAuto, k.flags, [&k](Wsc& wsc) { auto_state(wsc, k); }, {{8, A}, {9, 0}});
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Records whose ids come from every range the routine tells apart, on every side.
void draw_transfer_state(Draw& d, Wsc& wsc) {
  const auto id = [&d]() -> std::uint8_t {
    return d.chance(1, 2) ? d.one_of<std::uint8_t>({16, 17, 18, 19, 20, 26, 27, 29, 30, 31, 32,
                                                    0x20, 0x21, 0x22, 0x24, 0x25, 0x26, 0x85})
                          : d.byte(0x20, 0x27);
  };
  const auto record = [&]() -> std::uint16_t {
    return d.chance(1, 3) ? 0xFFFF : static_cast<std::uint16_t>(id() | d.byte(0, 0xFE) << 8);
  };
  const int member = static_cast<int>(d.in(0, 3));
  wsc.ram[0xD853] = static_cast<std::uint8_t>(member);
  for (int m = 0; m < 4; ++m) {
    wsc.ram[equipment::member_record(m) + 10] = d.one_of<std::uint8_t>({0x80, 0x20, 0xA0, 0x40, 0});
    for (int i = 0; i < 8; ++i) put_word(wsc, slot_of(m, i), record());
  }
  for (int i = 0; i < 8; ++i) put_word(wsc, bag_word(i), record());
  for (int i = 0; i < 9; ++i) put_word(wsc, key_item_word(i), record());
  const std::uint8_t list = d.byte(0, 1);
  wsc.ram[0xD852] = list;
  wsc.ram[0xD855] = d.byte(0, 1);
  wsc.ram[0xD856] = d.chance(1, 4) ? 1 : 0;
  wsc.ram[0xD842] = d.byte(0, 7);
  wsc.ram[0xD843] = d.byte(0, 8);
  const std::uint16_t picked =
      list == 0 ? slot_of(member, static_cast<int>(d.in(0, 7)))
                : (wsc.ram[0xD855] != 0 ? key_item_word(static_cast<int>(d.in(0, 8)))
                                        : bag_word(static_cast<int>(d.in(0, 7))));
  wsc.cpu.si = picked;
  wsc.cpu.di = picked;
}

TEST(AutoTransferEquipmentItemAgainstRom, DrawnRecords) {
  DiffCase c = entry_case(kAuto, 0x80, {}, {{8, A}, {9, 0}});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_transfer_state);
}

// The second-choice panel, entered with DS:SI on the cursor byte of the first choice's list.
struct SecondCase {
  std::string what;
  std::uint8_t list;  // 0xD852 (and the first choice's list)
  std::uint8_t row;   // the cursor of that list
  std::uint8_t flags;
  std::vector<std::uint16_t> keys;
};

std::vector<SecondCase> second_cases() {
  return {
      {"B at once from the slots", 0, 0, 0x80, {B}},
      {"B at once from the bag", 1, 3, 0x80, {B}},
      {"slot 0 for bag row 3", 0, 0, 0x80, {Right, Down, Down, Down, A}},
      {"empty slot 7 picked twice: the cursor changes sides, B", 0, 7, 0x80, {A, B, B}},
      {"up from slot 0 wraps to 7, then B", 0, 0, 0x80, {Up, B}},
      {"down from slot 7 wraps to 0, then B", 0, 7, 0x80, {Down, B}},
      {"bit 5: up from slot 4 wraps to 7", 0, 4, 0x20, {Up, B}},
      {"bit 5: down from 7 wraps to 4, A exchanges", 0, 7, 0x20, {Down, A}},
      {"a bag item: Y2 and Y4 change members", 1, 3, 0x80, {Y2, Y4, Y4, B}},
      {"a slot item: Y2 is ignored", 0, 1, 0x80, {Y2, B}},
      {"a bag item: X2 on the bag ignored, X4 to the slots", 1, 3, 0x80, {Right, Left, A}},
      {"a slot item: X2 toggles the bag's view", 0, 1, 0x80, {Right, Right, Right, B}},
      {"the key items' row 8 back to 7 on the inventory", 0, 1, 0x80,
       {Right, Right, Up, Right, B}},
      {"no usable slot: A ignored on the left", 0, 0, 0x40, {A, Right, B}},
      {"the fixed item's message, a key, B", 0, 3, 0x80, {Right, Down, Down, Down, A, A, B}},
  };
}

void second_state(Wsc& wsc, const SecondCase& k) {
  wsc.ram[0xD852] = k.list;
  wsc.ram[0xD855] = 0;
  wsc.ram[0xD856] = k.flags == 0x40 ? 1 : 0;
  wsc.ram[0xD842] = k.list == 0 ? k.row : 0;
  wsc.ram[0xD843] = k.list == 1 ? k.row : 0;
  wsc.ram[0xD854] = 0xFF;
  wsc.cpu.si = k.list == 0 ? 0xD842 : 0xD843;
}

// The hooks the second-choice panel fires itself: the scene opened with kind 6, its frames, A's
// Event 17 {0,2,0}; the frames' events come every frame and the tests of the panel on the
// natives alone check them, so only they may differ here.
TEST(SelectEquipmentTransferDestinationAgainstRom, KeyScripts) {
  for (const SecondCase& k : second_cases()) {
    DiffCase c = entry_case(
        kSecondPanel, k.flags, [&k](Wsc& wsc) { second_state(wsc, k); }, presses(k.keys));
    SCOPED_TRACE(k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
}

// Drawn states, each compared in full: the panel's per-frame events make every state differ in
// its hooks, which the random runner would take for the first failing state.
TEST(SelectEquipmentTransferDestinationAgainstRom, DrawnRecords) {
  const DiffCase base =
      entry_case(kSecondPanel, 0x80, {}, presses({Down, Right, Down, A, A, B, B}));
  DiffCase k = base;
  DiffMachines machines;
  for (std::uint64_t i = 0; i < 30; ++i) {
    const std::uint64_t seed = 0x62 * 1000003u + i;
    k.setup = [&base, seed](Wsc& wsc) {
      base.setup(wsc);
      Draw d(seed);
      draw_transfer_state(d, wsc);
      wsc.ram[0xD854] = 0xFF;
      wsc.cpu.si = wsc.ram[0xD852] == 0 ? 0xD842 : 0xD843;
    };
    const DiffResult result = run_differential(k, machines);
    if (result.verdict == DiffResult::Verdict::skipped) GTEST_SKIP() << result.message;
    if (result.verdict == DiffResult::Verdict::different) {
      EXPECT_NE(result.message.find(": hook "), std::string::npos)
          << result.message << " [state " << i << "]";
    }
  }
}

// The refusal message waits for a key: pressed in the first frame, later, or held from before
// (the wait is for a key newly pressed).
TEST(WaitEquipmentTransferErrorAgainstRom, WaitsForAKey) {
  const std::vector<std::vector<KeyStep>> scripts = {
      {{1, A}, {2, 0}}, {{6, B}, {7, 0}}, {{0, Up}, {5, 0}, {8, Down}, {9, 0}}};
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    DiffCase c = entry_case(
        kError, 0x80,
        [](Wsc& wsc) { wsc.ram[0xC810] = 0; }, scripts[i]);
    c.hooks = {{HookKind::event, 20, {2, 0, 0}}, {HookKind::event, 20, {0, 0, 0}}};
    SCOPED_TRACE("key script " + std::to_string(i) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(WaitEquipmentTransferErrorAgainstRom, DrawnRegisters) {
  DiffCase c = entry_case(kError, 0x80, {}, {{4, A}, {5, 0}});
  c.hooks = {{HookKind::event, 20, {2, 0, 0}}, {HookKind::event, 20, {0, 0, 0}}};
  const auto draw = [](Draw& d, Wsc& wsc) {
    const std::uint16_t sp = wsc.cpu.sp;
    d.registers(wsc);
    wsc.cpu.sp = sp;
    wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
