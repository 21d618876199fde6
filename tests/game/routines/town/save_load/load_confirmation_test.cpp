// The load tab's confirmation run frame by frame: a saved slot loaded on yes (the prompt starts
// there), a move to no or B loading nothing, an unreadable slot's message, a finished game's save
// starting a new game that keeps its options and story bytes, and the host player names taken
// from the loaded slot.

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
constexpr std::uint16_t kCaller = 0xD440;
constexpr std::uint16_t kLoadTabCaller = 0xD460;
constexpr std::uint16_t kVblankHandler = 0xD480;
constexpr std::uint16_t kReturned = 0xDF00;
constexpr std::uint16_t kReturnFlags = 0xDF02;
constexpr std::uint16_t kScreensDrawn = 0xDF21;
constexpr std::uint16_t kPreviewLeader = 0xD852;  // the leader byte of the previewed save

std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("save_load_standins");
  return cartridge_copy(assembled);
}

struct LoadTab {
  GameRig rig{standin_rom(), kBatteryRam};

  explicit LoadTab(std::uint8_t row) {
    Wsc& wsc = rig.wsc();
    rig.session();
    wsc.out8(0x60, 0x80);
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
    std::uint16_t offset = 0x200;
    for (int key = game::text_keys::draw_load_slot_prompt_1;
         key <= game::text_keys::draw_load_slot_prompt_9; ++key) {
      menu::load_key_text(wsc, static_cast<game::TextKey>(key), offset,
                          {static_cast<std::uint8_t>(0x40 + key % 32), 0xFF});
      offset += 0x10;
    }
    // The field menu's screen, rebuilt when creation is left, draws the play time.
    menu::load_key_text(wsc, game::text_keys::draw_play_time_1, offset, {0x54, 0xFF});
    // The creation screens of a new game.
    for (int key = game::text_keys::draw_creation_type_screen_1;
         key <= game::text_keys::draw_name_entry_alphabet_2; ++key) {
      offset += 0x10;
      menu::load_key_text(wsc, static_cast<game::TextKey>(key), offset, {0x41, 0xFF});
    }
  }
  game::SaveSlots& slots() { return rig.session().save_slots; }
  // Saves the game state of pattern `seed` (byte_e4 = `finished`) into `slot`, then fills the
  // state with something else, as a game in progress.
  std::vector<std::uint8_t> save(std::uint8_t slot, int seed, std::uint8_t finished) {
    Wsc& wsc = rig.wsc();
    for (unsigned at = 0xD000; at < 0xD439; ++at) {
      wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + static_cast<unsigned>(seed));
    }
    wsc.ram[0xD0E4] = finished;
    game::Machine m = rig.machine();
    m.regs->ss = 0;
    m.set_al(slot);
    game::write_save_slot_core(m);
    std::vector<std::uint8_t> payload(wsc.ram.begin() + 0xD000,
                                      wsc.ram.begin() + 0xD000 + game::kSavePayloadBytes);
    for (unsigned at = 0xD000; at < 0xD439; ++at) wsc.ram[at] = 0x11;
    return payload;
  }
  ::testing::AssertionResult run(const std::vector<std::uint16_t>& keys,
                                 std::uint16_t caller = kCaller, int frames = 120) {
    rig.start_at(0x4000, caller);
    rig.cpu().sp = 0x3800;  // clear of screen map 1 (0x1800-0x1FFF), which the tab clears
    rig.cpu().flags |= V30MZ::kIF;
    std::vector<KeyStep> steps;
    std::uint64_t frame = rig.wsc().frame_counter + 3;
    for (const std::uint16_t k : keys) {
      steps.push_back({frame, k});
      steps.push_back({frame + 1, 0});
      frame += 3;
    }
    rig.script_keys(steps);
    return rig.run_until([&] { return rig.ram8(kReturned) == 1; }, frames, "the load confirmation");
  }
  bool carry() const { return (rig.ram16(kReturnFlags) & V30MZ::kCF) != 0; }
  std::vector<std::uint8_t> state() {
    return {rig.wsc().ram.begin() + 0xD000,
            rig.wsc().ram.begin() + 0xD000 + game::kSavePayloadBytes};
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

TEST(ConfirmLoadSlot, YesLoadsAndEveryOtherAnswerLoadsNothing) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
    bool loads;
  };
  const Case cases[] = {
      {"A at once", {Wsc::kKeyA}, true},
      {"X2 to no, A", {Wsc::kKeyX2, Wsc::kKeyA}, false},
      {"X4 twice back to yes, A", {Wsc::kKeyX4, Wsc::kKeyX4, Wsc::kKeyA}, true},
      {"B", {Wsc::kKeyB}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTab tab(2);
    const std::vector<std::uint8_t> saved = tab.save(2, 5, 0);
    tab.rig.wsc().sram[game::kSramLastSlot] = 0;
    HookRecorder hooks(tab.rig.session());
    ASSERT_TRUE(tab.run(c.keys));
    EXPECT_EQ(tab.carry(), c.loads);
    if (c.loads) {
      EXPECT_EQ(tab.state(), saved) << "the game state is not the save";
      EXPECT_EQ(tab.rig.wsc().sram[game::kSramLastSlot], 2) << "last slot not recorded";
    } else {
      EXPECT_EQ(tab.rig.ram8(0xD000), 0x11) << "the game state was replaced";
      EXPECT_EQ(tab.rig.wsc().sram[game::kSramLastSlot], 0);
    }
    EXPECT_EQ(hooks.count(Event::new_game_menu), 0) << "a new game was set up";
    EXPECT_EQ(scenes(hooks), "{3,1,0}{0,-1,0}");
  }
}

TEST(ConfirmLoadSlot, UnreadableSlotShowsItsMessageUntilAKey) {
  LoadTab tab(1);  // nothing saved anywhere
  HookRecorder hooks(tab.rig.session());
  ASSERT_TRUE(tab.run({Wsc::kKeyX1}));
  EXPECT_FALSE(tab.carry());
  EXPECT_EQ(tab.rig.ram8(0xD000), 0x00) << "the game state changed";
  EXPECT_EQ(scenes(hooks), "{3,1,0}{6,0,0}{0,-1,0}");
}

TEST(ConfirmLoadSlot, FinishedGameStartsANewGameKeepingItsOptionsAndFlags) {
  for (const std::uint8_t status : {0x00, 0xFF}) {
    SCOPED_TRACE(status == 0xFF ? "creation left without a member" : "member created");
    LoadTab tab(0);
    const std::vector<std::uint8_t> saved = tab.save(0, 9, 1);
    tab.rig.wsc().sram[game::kSramLastSlot] = 2;
    tab.rig.set_ram8(0xD84A, 3);
    HookRecorder hooks(tab.rig.session());
    // Yes, then on the creation screen (after its fade) a member named with the first code, or B.
    std::vector<std::uint16_t> keys(10, 0);
    keys.front() = Wsc::kKeyA;
    if (status == 0x00) {
      keys.insert(keys.end(), {Wsc::kKeyA, Wsc::kKeyA, Wsc::kKeyStart});
    } else {
      keys.push_back(Wsc::kKeyB);
    }
    ASSERT_TRUE(tab.run(keys, kCaller, 240));
    EXPECT_EQ(tab.rig.ram8(0xD000), status) << "member 0's status after the set-up";
    EXPECT_GT(hooks.count(Event::new_game_menu), 0) << "new game set-up not run";
    EXPECT_EQ(tab.carry(), status == 0x00);
    EXPECT_EQ(tab.rig.ram8(0xD0E5), saved[0xE5]) << "ending mark";
    for (std::size_t i = 0xE6; i < 0xE6 + 31; ++i) {
      // A member made sets the unlock flag of its type (type 0: a bit of byte 0xEC).
      if (status == 0x00 && i == 0xEC) continue;
      EXPECT_EQ(tab.rig.ram8(static_cast<std::uint16_t>(0xD000 + i)), saved[i])
          << "kept byte 0x" << std::hex << i;
    }
    EXPECT_EQ(tab.rig.ram16(0xD0DF), 0) << "play time kept from the finished game";
    EXPECT_EQ(tab.rig.ram8(0xD0E4), 0) << "the new game is not finished";
    EXPECT_EQ(scenes(hooks), "{3,1,0}{0,0,0}{0,-1,0}");
    if (status == 0xFF) {
      // Back on the load screen, on the row of the slot just loaded.
      EXPECT_EQ(tab.rig.ram8(0xD84A), 0) << "menu exit flag not cleared";
      EXPECT_EQ(tab.rig.ram8(0xD842), 0) << "cursor not on the last slot's row";
      EXPECT_EQ(tab.rig.wsc().ports[0x07], 0x32);
    }
  }
}

TEST(ConfirmLoadSlot, HostNamesFollowTheLoadedSlot) {
  struct Case {
    const char* what;
    bool store;
    std::string first;  // the first host name after the load
  };
  const Case cases[] = {{"slot held by the store", true, "Ari"}, {"battery slot", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTab tab(0);
    tab.slots().host_store = c.store;
    game::PlayerNames& names = tab.rig.session().player_names;
    names.in_use = 1;
    names.names = {"Ari", "Bo", "", ""};
    tab.save(0, 3, 0);
    names.names = {"Old", "", "", ""};
    ASSERT_TRUE(tab.run({Wsc::kKeyA}));
    ASSERT_TRUE(tab.carry());
    EXPECT_EQ(names.names[0], c.first);
  }
}

TEST(RunLoadTab, RowsWrapWithinTheGamesThreeRows) {
  struct Case {
    const char* what;
    std::uint8_t last_slot;  // battery byte 0x3300: the starting row
    std::vector<std::uint16_t> keys;
    std::uint8_t row;
  };
  const Case cases[] = {
      {"up from row 0", 0, {Wsc::kKeyX1}, 2},
      {"down from row 2", 2, {Wsc::kKeyX3}, 0},
      {"down twice from row 0", 0, {Wsc::kKeyX3, Wsc::kKeyX3}, 2},
      {"a bad last slot starts on row 0", 7, {}, 0},
      {"X2 moves nothing", 1, {Wsc::kKeyX2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTab tab(0);
    // Each row's save has its own leader byte (0x35 + row), which the preview records.
    for (std::uint8_t slot = 0; slot < 3; ++slot) tab.save(slot, slot, 0);
    tab.rig.wsc().sram[game::kSramLastSlot] = c.last_slot;
    tab.rig.set_ram8(0xD84A, 1);
    HookRecorder hooks(tab.rig.session());
    std::vector<std::uint16_t> keys = c.keys;
    keys.push_back(Wsc::kKeyB);
    ASSERT_TRUE(tab.run(keys, kLoadTabCaller));
    EXPECT_EQ(tab.rig.ram8(0xD842), c.row);
    EXPECT_EQ(tab.rig.ram8(kPreviewLeader), 0x35 + c.row) << "preview of another row";
    EXPECT_EQ(tab.rig.ram8(0xD84B), 1) << "B not reported as leaving";
    EXPECT_EQ(tab.rig.ram8(0xD84A), 0) << "menu exit flag not cleared";
    EXPECT_EQ(tab.rig.ram8(kScreensDrawn), 1);
    EXPECT_EQ(scenes(hooks), "{1,1,0}{0,-1,0}");
  }
}

TEST(RunLoadTab, LoadEndsTheTabAndARefusedOneRedraws) {
  LoadTab tab(0);
  const std::vector<std::uint8_t> saved = tab.save(1, 4, 0);
  tab.rig.wsc().sram[game::kSramLastSlot] = 0;  // the tab opens on row 0
  HookRecorder hooks(tab.rig.session());
  // Row 0 is empty: its prompt refuses after a key; then down to row 1, A, yes.
  ASSERT_TRUE(
      tab.run({Wsc::kKeyA, Wsc::kKeyX1, Wsc::kKeyX3, Wsc::kKeyA, Wsc::kKeyA}, kLoadTabCaller));
  EXPECT_TRUE(tab.carry()) << "the tab did not report the load";
  EXPECT_EQ(tab.state(), saved);
  EXPECT_EQ(tab.rig.ram8(0xD84B), 0);
  EXPECT_EQ(tab.rig.ram8(kScreensDrawn), 2) << "the refused load did not redraw the screen";
  EXPECT_EQ(scenes(hooks), "{1,1,0}{3,1,0}{6,0,0}{0,-1,0}{3,1,0}{0,-1,0}{0,-1,0}");
}

TEST(RunLoadTab, HostListScrollsPastTheThirdRow) {
  LoadTab tab(0);
  tab.slots().host_store = true;
  tab.slots().target_count = 9;
  tab.slots().last_slot = 0;
  ASSERT_TRUE(
      tab.run({Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyB}, kLoadTabCaller));
  EXPECT_EQ(tab.rig.ram8(0xD842), 2);
  EXPECT_EQ(tab.slots().scroll_top, 2);
  EXPECT_EQ(tab.rig.ram8(kScreensDrawn), 3) << "each scroll redraws the rows";
}

// The load screen's texts, each a glyph of its own (0x20 + key % 0x60), from `offset` of the
// text blob.
void load_screen_texts(Wsc& wsc, std::uint16_t offset) {
  const auto load = [&](int key) {
    menu::load_key_text(wsc, static_cast<game::TextKey>(key), offset,
                        {static_cast<std::uint8_t>(0x20 + key % 0x60), 0xFF});
    offset += 0x10;
  };
  for (int key = game::text_keys::draw_save_slot_summary_1;
       key <= game::text_keys::draw_save_slot_summary_8; ++key) {
    load(key);
  }
  load(game::text_keys::save_slot_label_3);
  for (int key = game::text_keys::draw_load_menu_screen_1;
       key <= game::text_keys::draw_load_menu_screen_3; ++key) {
    load(key);
  }
}

// The host's list scrolled: each panel shows only its new slot, nothing of the one scrolled away
// (the game's screen blanks only its title rows of the second map).
TEST(RunLoadTab, AScrolledHostListKeepsNothingOfTheSlotsScrolledAway) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
    bool floor_shown;  // the first panel's floor text: slot 0's save there
  };
  const Case cases[] = {
      {"not scrolled: slot 0's save in the first panel", {Wsc::kKeyB}, true},
      {"scrolled by one: empty slot 1 in the first panel",
       {Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyB}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadTab tab(0);
    tab.slots().host_store = true;
    tab.slots().target_count = 9;
    tab.slots().last_slot = 0;
    tab.save(0, 5, 0);
    load_screen_texts(tab.rig.wsc(), 0x600);
    ASSERT_TRUE(tab.run(c.keys, kLoadTabCaller));
    ASSERT_EQ(tab.slots().scroll_top, c.floor_shown ? 0 : 1);
    // The first panel stands at row 3, column 3; a save's floor text 13 columns right.
    const std::uint16_t floor = tab.rig.ram16(game::screen_map_offset(1, 0x0310));
    if (c.floor_shown) {
      EXPECT_EQ(floor & 0xFF, 0x20 + game::text_keys::draw_save_slot_summary_4 % 0x60);
    } else {
      EXPECT_EQ(floor, 0x01FF) << "slot 0's floor text left over the first panel";
    }
  }
}

TEST(RunLoadTab, ScreenIsDrawnDirectlyWhenItsTextsAreThere) {
  LoadTab tab(0);
  tab.save(2, 5, 0);
  load_screen_texts(tab.rig.wsc(), 0x600);
  ASSERT_TRUE(tab.run({Wsc::kKeyB}, kLoadTabCaller));
  EXPECT_EQ(tab.rig.ram8(kScreensDrawn), 0) << "the load screen ran at its ROM address";
  EXPECT_EQ(tab.rig.ram8(game::screen_map_offset(1, 0x0009)),
            0x20 + game::text_keys::draw_load_menu_screen_2 % 0x60)
      << "no load screen title";
  // Row 2's panel at row 13, column 3: slot 2's save, its floor text 13 columns right.
  EXPECT_EQ(tab.rig.ram8(game::screen_map_offset(1, 0x0D10)),
            0x20 + game::text_keys::draw_save_slot_summary_4 % 0x60);
}

}  // namespace
}  // namespace tamrok::test
