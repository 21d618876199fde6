// The equipment transfer panel: a first and a second choice exchanged across the sides, the same
// record picked twice moved to the first free place (key items among the key items; into slots
// 0-7 with equipment flag bit 7, 4-7 with bit 5, nowhere without), an empty record picked twice
// switching sides, the key-item and stat refusals (the latter with its message and key wait), a
// member without usable slots, the member change and the bag view's cursor; each scenario run on
// the natives alone and against the stand-in. The party is equipment_cases.h's.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/equipment/equipment_cases.h"
#include "game/routines/menus/equipment_transfer/routines.h"
#include "game/routines/menus/equipment_transfer/transfer_cases.h"
#include "game/routines/menus/field_menu/field_menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using namespace transfer;
using equipment::bag_word;
using equipment::key_item_word;
using equipment::slot_of;
using game::hooks::Event;

constexpr std::uint16_t kListSelector = 0xD852;
constexpr std::uint16_t kBagCursor = 0xD843;
constexpr std::uint16_t kBagView = 0xD855;
constexpr std::uint16_t kMember = 0xD853;

constexpr std::uint16_t A = Wsc::kKeyA, B = Wsc::kKeyB, Up = Wsc::kKeyX1, Right = Wsc::kKeyX2,
                        Down = Wsc::kKeyX3, Left = Wsc::kKeyX4, Y2 = Wsc::kKeyY2, Y4 = Wsc::kKeyY4;

// The menu's state before the panel: the equipment party, member `member` selected (the menu's
// category 2), `flags` as every member's equipment flags, then `more`.
struct Panel {
  int member = 1;
  std::uint8_t flags = 0x80;
  std::function<void(Wsc&)> more;
};

void panel_state(Wsc& wsc, const Panel& p) {
  equipment::put_party(wsc);
  for (int m = 0; m < 4; ++m) wsc.ram[equipment::member_record(m) + 10] = p.flags;
  wsc.ram[kMember] = static_cast<std::uint8_t>(p.member);
  wsc.ram[0xD83F] = 2;
  load_panel_texts(wsc);
  if (p.more) p.more(wsc);
}

// The natives alone: the first-choice panel near called from the stand-in's caller, frame by
// frame until it returns.
struct PanelRun {
  GameRig rig{transfer_rom()};
  HookRecorder hooks{rig.session(), false};
  std::vector<game::hooks::Subscription> subscriptions;
  int frames = 0;

  PanelRun(const Panel& p, const std::vector<std::uint16_t>& keys,
           const std::function<void(PanelRun&)>& before = {}) {
    if (before) before(*this);
    std::vector<game::Routine> rows;
    for (const std::uint32_t a : {kFirstPanel, kSecondPanel, kApply, kAuto, kError}) {
      rows.push_back(menu::row_at(a));
    }
    for (const std::uint32_t callee : transfer_callees()) rows.push_back(menu::row_at(callee));
    rig.install(std::span<const game::Routine>(rows.data(), rows.size()));
    Wsc& wsc = rig.wsc();
    field_menu::base_state(wsc, [&](Wsc& w) { panel_state(w, p); });
    wsc.ram[0x3E00] = 0;
    wsc.ram[0x3E02] = static_cast<std::uint8_t>(kFirstPanel);
    wsc.ram[0x3E03] = static_cast<std::uint8_t>(kFirstPanel >> 8);
    wsc.cpu.cs = 0x4000;
    wsc.cpu.ip = 0xF800;
    rig.script_keys(presses(keys));
    while (rig.ram8(0x3E00) == 0 && frames < 200) {
      rig.run_frames(1);
      ++frames;
    }
  }
  bool returned() const { return rig.ram8(0x3E00) == 1; }
  std::uint16_t word(std::uint16_t address) const { return rig.ram16(address); }
  std::uint8_t ram(std::uint16_t address) const { return rig.ram8(address); }
};

struct Scenario {
  std::string what;
  Panel panel;
  std::vector<std::uint16_t> keys;
  // Words expected at the end, by address.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> words;
  std::uint8_t list;      // 0xD852 at the end
  std::uint8_t bag_view;  // 0xD855
  int member = 1;         // 0xD853
  int bag_cursor = -1;    // 0xD843 when checked
};

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> cases = {
      {"B at once", {}, {B}, {{slot_of(1, 0), 0x0120}, {bag_word(5), 0xFFFF}}, 0, 0},
      {"slot 0 picked twice goes to the bag's first free place",
       {},
       {A, A, B},
       {{slot_of(1, 0), 0xFFFF}, {bag_word(5), 0x0120}},
       0,
       0},
      {"a member's tower key picked twice goes among the key items",
       {},
       {Down, Down, Down, Down, Down, A, A, B},
       {{slot_of(1, 5), 0xFFFF}, {key_item_word(1), 0x0111}, {bag_word(5), 0xFFFF}},
       0,
       1},
      {"an empty slot picked twice switches sides and moves nothing",
       {},
       {Down, Down, A, A, B, B},
       {{slot_of(1, 2), 0xFFFF}, {bag_word(5), 0xFFFF}},
       1,
       0},
      {"a bag item picked twice goes to the member's first free slot (bit 7)",
       {},
       {Right, Down, Down, Down, A, A, B},
       {{bag_word(3), 0xFFFF}, {slot_of(1, 2), 0x0126}},
       1,
       0},
      {"with bit 5 a bag item goes to slots 4-7 only",
       {.flags = 0x20},
       {Right, Down, Down, Down, A, A, B},
       {{bag_word(3), 0xFFFF}, {slot_of(1, 2), 0xFFFF}, {slot_of(1, 6), 0x0126}},
       1,
       0},
      {"without bit 5 or 7 a bag item has nowhere to go",
       {.flags = 0x00},
       {Right, Down, Down, Down, A, A, B, B},
       {{bag_word(3), 0x0126}, {slot_of(1, 2), 0xFFFF}},
       1,
       0},
      {"slot 0 exchanged with bag row 3",
       {},
       {A, Right, Down, Down, Down, A, B},
       {{slot_of(1, 0), 0x0126}, {bag_word(3), 0x0120}},
       1,
       0},
      {"the tower key may not go into the bag",
       {},
       {Up, Up, Up, A, Right, A, B, B},
       {{slot_of(1, 5), 0x0111}, {bag_word(0), 0x0122}},
       1,
       0},
      {"a fixed item refuses with the message, a key, then B",
       {},
       {Down, Down, Down, A, Right, Down, Down, Down, A, A, B, B},
       {{slot_of(1, 3), 0x0185}, {bag_word(3), 0x0126}},
       1,
       0},
      {"no usable slot (bit 6): A and X2 ignored on the left",
       {.flags = 0x40},
       {A, Right, Down, B},
       {{slot_of(1, 0), 0x0120}},
       0,
       0},
      {"Y2 takes the next member, Y4 goes back past 0 to 3", {}, {Y2, Y4, Y4, Y4, B}, {}, 0, 0, 3},
      {"Y2 past the last member wraps to member 0",
       {.member = 2, .more = [](Wsc& wsc) { wsc.ram[equipment::member_record(3)] = 0xFF; }},
       {Y2, B},
       {},
       0,
       0,
       0},
      {"key items on row 8, back to the inventory on row 7",
       {},
       {Right, Right, Up, Right, B},
       {},
       1,
       0,
       1,
       7},
      {"X4 brings the cursor back to the slots",
       {},
       {Right, Left, A, A, B},
       {{slot_of(1, 0), 0xFFFF}, {bag_word(5), 0x0120}},
       0,
       0},
  };
  return cases;
}

TEST(EquipmentTransferPanel, Scenarios) {
  for (const Scenario& k : scenarios()) {
    PanelRun run(k.panel, k.keys);
    if (!run.returned()) {
      ADD_FAILURE() << k.what << ": the panel never closed; " << run.rig.where();
      continue;
    }
    for (const auto& [address, word] : k.words) {
      EXPECT_EQ(run.word(address), word)
          << k.what << ": the record at 0x" << std::hex << address << std::dec;
    }
    EXPECT_EQ(run.ram(kListSelector), k.list) << k.what << ": the list (0xD852)";
    EXPECT_EQ(run.ram(kBagView), k.bag_view) << k.what << ": the bag view (0xD855)";
    EXPECT_EQ(run.ram(kMember), k.member) << k.what << ": the member (0xD853)";
    if (k.bag_cursor >= 0) {
      EXPECT_EQ(run.ram(kBagCursor), k.bag_cursor) << k.what << ": the bag's cursor (0xD843)";
    }
    const auto events = run.hooks.events(Event::party_menu);
    ASSERT_FALSE(events.empty()) << k.what;
    int opened = 0, closed = 0;
    for (const auto& e : events) {
      opened += e.args.b == 1;
      closed += e.args.b == -1;
    }
    EXPECT_EQ(opened, closed) << k.what << ": every scene opened is closed";
    EXPECT_EQ(events.back().args.b, -1) << k.what << ": closed last";
  }
}

TEST(EquipmentTransferPanel, StatsFollowTheItems) {
  // Slot 0's item 0x20 (class bit 2, defence 10) into the bag; the bag's 0x0126 (no class) into
  // the slot it left, the first free one.
  PanelRun run({}, {A, A, Right, Down, Down, Down, A, A, B});
  ASSERT_TRUE(run.returned());
  const equipment::Stats stats = equipment::stats_of(run.rig.wsc(), 1);
  EXPECT_EQ(stats[1], 90) << "defence without item 0x20";
  EXPECT_EQ(run.word(bag_word(5)), 0x0120);
  EXPECT_EQ(run.word(slot_of(1, 0)), 0x0126) << "the first free slot takes the bag's item";
}

TEST(EquipmentTransferPanel, RefusalMessageAndBuzz) {
  PanelRun run({}, {Down, Down, Down, A, Right, Down, Down, Down, A, A, B, B});
  ASSERT_TRUE(run.returned()) << run.rig.where() << ", list " << int{run.ram(kListSelector)};
  EXPECT_EQ(run.ram(0x1800 + 16 * 64 + 2 * 2), 0x45) << "the refusal line on screen 1, row 16";
  const auto messages = run.hooks.events(Event::item_message);
  ASSERT_EQ(messages.size(), 2u) << run.hooks.describe();
  EXPECT_EQ(messages[0].args.a, 2) << "Event 20 {2, 0, 0} while the message waits";
  EXPECT_EQ(messages[1].args.a, 0) << "Event 20 {0, 0, 0} after the key";
}

TEST(EquipmentTransferPanel, ArrowQuestionSendsTheCursorBack) {
  // Slot 0 exchanged with bag row 3: the cursor stays in the bag unless VB 9 answers true.
  for (const bool answer : {false, true}) {
    PanelRun run({}, {A, Right, Down, Down, Down, A, B}, [answer](PanelRun& r) {
      r.subscriptions.push_back(r.rig.session().registry.subscribe(
          game::hooks::VB::equipment_transfer_arrow,
          [answer](game::Machine&, bool, const game::hooks::Args&) { return answer; }));
    });
    ASSERT_TRUE(run.returned());
    EXPECT_EQ(run.word(slot_of(1, 0)), 0x0126);
    EXPECT_EQ(run.ram(kListSelector), answer ? 0 : 1) << "VB 9 answered " << answer;
  }
}

DiffCase panel_case(const Scenario& k) {
  DiffCase c = menu::menu_case(kFirstPanel, transfer_callees(), [&k](Wsc& wsc) {
    field_menu::base_state(wsc, [&k](Wsc& w) { panel_state(w, k.panel); });
  });
  c.rom = case_cartridge(transfer_rom());
  c.undefined_flags = menu::kArithmeticFlags;
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  c.keys = presses(k.keys);
  return c;
}

TEST(EquipmentTransferAgainstRom, StandInCases) {
  for (const Scenario& k : scenarios()) {
    SCOPED_TRACE(k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(panel_case(k));
  }
}

TEST(EquipmentTransferAgainstRom, ChoicesAppliedDirectly) {
  // The second choice's A as the panel runs it: first choice at 0xD854/0xD840, cursor list and
  // row; a refusal by the stat rule waits for the key pressed in frame 3.
  struct Choice {
    std::string what;
    std::uint8_t first_list, first_row, list, row, flags;
  };
  const Choice choices[] = {
      {"slot 0 twice: into the bag", 0, 0, 0, 0, 0x80},
      {"bag row 6 twice with bit 5: into slot 6", 1, 6, 1, 6, 0x20},
      {"slot 5's tower key for bag row 0: refused", 0, 5, 1, 0, 0x80},
      {"slot 3's fixed item for bag row 3: the message", 0, 3, 1, 3, 0x80},
      {"slot 1 for bag row 3: exchanged", 0, 1, 1, 3, 0x80},
  };
  for (const Choice& k : choices) {
    const Panel panel{.flags = k.flags, .more = [k](Wsc& wsc) {
                        wsc.ram[0xD854] = k.first_list;
                        wsc.ram[0xD840] = k.first_row;
                        wsc.ram[kListSelector] = k.list;
                        wsc.ram[k.list == 0 ? 0xD842 : kBagCursor] = k.row;
                        wsc.ram[kBagView] = 0;
                        wsc.ram[0xD856] = 0;
                      }};
    const Scenario scenario{k.what, panel, {A}, {}, 0, 0};
    DiffCase c = panel_case(scenario);
    const DiffCase apply = registered_case(kApply);
    c.address = apply.address;
    c.natives = apply.natives;
    c.name = apply.name;
    c.entry = apply.entry;
    c.undefined_flags = menu::kArithmeticFlags & ~emu::V30MZ::kCF;
    SCOPED_TRACE(k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
}

}  // namespace
}  // namespace tamrok::test
