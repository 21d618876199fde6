// The save tab's question and message run frame by frame: the cursor starting on yes for an
// empty slot and on no for a saved one, X2/X4 toggling it, a save on yes followed by the redrawn
// panels and the message that only A ends, the finished-game mark of a save from the ending, and
// a save the host store refuses.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/data/save_slots.h"
#include "game/data/save_sram.h"
#include "game/rig/game_rig.h"
#include "game/rig/hook_recorder.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/registry.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/session.h"
#include "game/text/reads/cell_text.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using emu::Wsc;
using game::hooks::Event;

constexpr std::uint64_t kBatteryRam = 0x10000;
constexpr std::uint16_t kCaller = 0xD400;
constexpr std::uint16_t kVblankHandler = 0xD480;
constexpr std::uint16_t kReturned = 0xDF00;
constexpr std::uint16_t kReturnFlags = 0xDF02;
constexpr std::uint16_t kQuestionsDrawn = 0xDF10;
constexpr std::uint16_t kPanelsRedrawn = 0xDF11;
constexpr std::uint16_t kPreviewLeader = 0xD852;  // the leader byte of the previewed save

std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("save_load_standins");
  return cartridge_copy(assembled);
}

struct Tab {
  GameRig rig{standin_rom(), kBatteryRam};

  explicit Tab(std::uint8_t row) {
    Wsc& wsc = rig.wsc();
    rig.session();
    wsc.out8(0x60, 0x80);
    for (unsigned at = 0xD000; at < 0xD439; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at * 3);
    wsc.ram[0xD842] = row;
    constexpr std::uint8_t kBase = 0x08;
    wsc.out8(0xB0, kBase);
    wsc.out8(0xB2, 1u << Wsc::kIrqVblank);
    const std::uint16_t vector = (kBase + Wsc::kIrqVblank) * 4;
    wsc.ram[vector] = static_cast<std::uint8_t>(kVblankHandler);
    wsc.ram[vector + 1] = static_cast<std::uint8_t>(kVblankHandler >> 8);
    wsc.ram[vector + 2] = 0x00;
    wsc.ram[vector + 3] = 0x40;
    rig.install(game::all_routines());
    menu::load_key_text(wsc, game::text_keys::wait_save_confirmation_1, 0x100, {0x41, 0xFF});
    menu::load_key_text(wsc, game::text_keys::wait_save_confirmation_2, 0x110, {0x42, 0xFF});
  }
  game::SaveSlots& slots() { return rig.session().save_slots; }
  // A save already in battery slot `slot` (written as the game writes one).
  void saved_before(std::uint8_t slot) {
    game::Machine m = rig.machine();
    m.regs->ss = 0;
    m.set_al(slot);
    game::write_save_slot_core(m);
    rig.wsc().ram[0xD000] ^= 0x5A;  // the game moved on since
  }
  // Runs the question from the save tab's call with `keys` pressed one frame each, a frame apart.
  ::testing::AssertionResult run(const std::vector<std::uint16_t>& keys) {
    rig.start_at(0x4000, kCaller);
    rig.cpu().flags |= V30MZ::kIF;
    std::vector<KeyStep> steps;
    std::uint64_t frame = rig.wsc().frame_counter + 3;
    for (const std::uint16_t k : keys) {
      steps.push_back({frame, k});
      steps.push_back({frame + 1, 0});
      frame += 3;
    }
    rig.script_keys(steps);
    return rig.run_until([&] { return rig.ram8(kReturned) == 1; }, 120, "the save question");
  }
  bool carry() const { return (rig.ram16(kReturnFlags) & V30MZ::kCF) != 0; }
  std::vector<std::uint8_t> record(std::uint8_t slot) {
    const std::size_t at = game::kSramPrimary + game::kSramRecordStride * slot;
    const auto from = rig.wsc().sram.begin() + static_cast<std::ptrdiff_t>(at);
    return {from, from + static_cast<std::ptrdiff_t>(game::kSaveRecordBytes)};
  }
  std::vector<std::uint8_t> state_record() {
    return game::make_save_record(std::vector<std::uint8_t>(
        rig.wsc().ram.begin() + 0xD000, rig.wsc().ram.begin() + 0xD000 + game::kSavePayloadBytes));
  }
};

std::string scenes(const HookRecorder& hooks) {
  std::string out;
  for (const HookRecorder::Record& r : hooks.events(Event::save_menu)) {
    out += "{" + std::to_string(r.args.a) + "," + std::to_string(r.args.b) + "," +
           std::to_string(r.args.c) + "}";
  }
  return out;
}

TEST(ConfirmSaveSlot, ChoiceStartsByTheSlotAndOnlyYesSaves) {
  struct Case {
    const char* what;
    bool slot_saved;
    std::vector<std::uint16_t> keys;
    bool saves;
  };
  const Case cases[] = {
      {"empty slot, A at once", false, {Wsc::kKeyA, Wsc::kKeyA}, true},
      {"saved slot, A at once", true, {Wsc::kKeyA}, false},
      {"saved slot, X4 to yes, A", true, {Wsc::kKeyX4, Wsc::kKeyA, Wsc::kKeyA}, true},
      {"saved slot, X2 wraps to yes, A", true, {Wsc::kKeyX2, Wsc::kKeyA, Wsc::kKeyA}, true},
      {"empty slot, X4 to no, A", false, {Wsc::kKeyX4, Wsc::kKeyA}, false},
      {"empty slot, X1 and X3 ignored, A",
       false,
       {Wsc::kKeyX1, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyA},
       true},
      {"empty slot, B", false, {Wsc::kKeyB}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tab tab(1);
    if (c.slot_saved) tab.saved_before(1);
    const std::vector<std::uint8_t> before = tab.record(1);
    tab.rig.set_ram8(kPreviewLeader, 0xEE);
    HookRecorder hooks(tab.rig.session());
    ASSERT_TRUE(tab.run(c.keys));
    EXPECT_EQ(tab.rig.ram8(kQuestionsDrawn), 1);
    if (c.saves) {
      EXPECT_EQ(tab.record(1), tab.state_record()) << "slot 1 does not hold the game state";
      EXPECT_FALSE(tab.carry());
      EXPECT_EQ(tab.rig.ram8(kPanelsRedrawn), 1) << "panels not redrawn";
      EXPECT_EQ(tab.rig.ram8(kPreviewLeader), tab.rig.ram8(0xD0E3)) << "preview not redrawn";
      EXPECT_EQ(scenes(hooks), "{4,1,0}{5,1,0}{0,-1,0}{0,-1,0}");
    } else {
      EXPECT_EQ(tab.record(1), before) << "a cancelled question wrote the slot";
      EXPECT_EQ(tab.rig.ram8(kPanelsRedrawn), 0);
      EXPECT_EQ(tab.rig.ram8(kPreviewLeader), 0xEE) << "a cancelled question redrew the preview";
      EXPECT_EQ(scenes(hooks), "{4,1,0}{0,-1,0}");
    }
  }
}

TEST(ConfirmSaveSlot, MessageWaitsForAAloneAsFiltered) {
  Tab tab(0);
  HookRecorder hooks(tab.rig.session());
  // The first A saves; A with B in the message does not end it; A alone does.
  ASSERT_TRUE(tab.run({Wsc::kKeyA, Wsc::kKeyA | Wsc::kKeyB, Wsc::kKeyX1, Wsc::kKeyA}));
  EXPECT_EQ(tab.record(0), tab.state_record());
  int filtered = 0;
  for (const HookRecorder::Record& r : hooks.records()) {
    if (r.kind == HookRecorder::Kind::value &&
        r.number == static_cast<int>(game::hooks::Value::save_confirm_keys) && r.value != 0) {
      ++filtered;
    }
  }
  EXPECT_EQ(filtered, 3) << "new keys offered to the filter:\n" << hooks.describe();
}

TEST(ConfirmSaveSlot, SaveFromTheEndingMarksTheGameFinished) {
  for (const std::uint8_t direct : {0, 2}) {
    Tab tab(2);
    tab.rig.set_ram8(0xD700, direct);
    tab.rig.set_ram8(0xD0E4, 0x00);
    ASSERT_TRUE(tab.run({Wsc::kKeyA, Wsc::kKeyA}));
    EXPECT_EQ(tab.record(2)[0xE4], direct != 0 ? 0xFF : 0x00) << "direct category " << +direct;
  }
}

TEST(ConfirmSaveSlot, RefusedStoreSaveSkipsTheMessage) {
  Tab tab(0);
  tab.slots().host_store = true;
  tab.slots().keep_mask = 1;  // slot 0's file failed to read at start
  HookRecorder hooks(tab.rig.session());
  ASSERT_TRUE(tab.run({Wsc::kKeyA}));
  EXPECT_TRUE(tab.carry()) << "a refused save reported as saved";
  EXPECT_FALSE(tab.slots().has(0));
  EXPECT_EQ(tab.rig.ram8(kPanelsRedrawn), 0);
  EXPECT_EQ(scenes(hooks), "{4,1,0}{7,0,0}{0,-1,0}");
}

// With the screens' texts there, the question bar and the panels are the translated bodies (the
// stand-ins' counted copies stay untouched) and the redrawn panel shows the new save.
TEST(ConfirmSaveSlot, ScreensAreDrawnDirectlyWhenTheirTextsAreThere) {
  Tab tab(1);
  std::uint16_t offset = 0x400;
  for (int key = game::text_keys::draw_save_confirmation_1;
       key <= game::text_keys::draw_save_slot_summary_8; ++key) {
    menu::load_key_text(tab.rig.wsc(), static_cast<game::TextKey>(key), offset,
                        {static_cast<std::uint8_t>(0x20 + key % 0x60), 0xFF});
    offset += 0x10;
  }
  menu::load_key_text(tab.rig.wsc(), game::text_keys::save_slot_label_3, offset, {0x33, 0xFF});
  ASSERT_TRUE(tab.run({Wsc::kKeyA, Wsc::kKeyA}));
  EXPECT_EQ(tab.record(1), tab.state_record());
  EXPECT_EQ(tab.rig.ram8(kQuestionsDrawn), 0) << "the question bar ran at its ROM address";
  EXPECT_EQ(tab.rig.ram8(kPanelsRedrawn), 0) << "the panels ran at their ROM address";
  EXPECT_EQ(tab.rig.ram8(0xD843), 0) << "slot 1 was empty when asked";
  // Row 1's panel at row 8, column 3: the floor text 13 columns right of it.
  const std::uint16_t floor_text = game::screen_map_offset(1, 0x0810);
  EXPECT_EQ(tab.rig.ram8(floor_text),
            0x20 + game::text_keys::draw_save_slot_summary_4 % 0x60)
      << "the redrawn panel does not summarise the new save";
  EXPECT_EQ(tab.rig.ram8(0xD852), tab.rig.ram8(0xD0E3)) << "preview of another save";
}

}  // namespace
}  // namespace tamrok::test
