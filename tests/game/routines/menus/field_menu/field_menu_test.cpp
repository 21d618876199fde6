// The field menu's top level: opening by Start, by a Y key's category or directly, the category
// list's rows from the host's answers (VB 5, Value 0), Event 17's scene and Event 18, the load
// row's snapshot restore, the 32-frame fade, the offsets `tab_call` runs directly, and each
// routine against its stand-in.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/registry.h"

namespace tamrok::test {
namespace {

using emu::Wsc;
using field_menu::NativeRun;
using game::hooks::Args;
using game::hooks::Event;

constexpr std::uint32_t kOpen = 0x34133A;
constexpr std::uint32_t kSelect = 0x34198B;
constexpr std::uint32_t kFade = 0x341125;
constexpr std::uint16_t kTabRun = 0xC920;  // the stand-in handler's number (0x10 + n direct)
constexpr std::uint16_t kTabCalls = 0xC921;
constexpr std::uint16_t kTabExit = 0xC922;  // the exit flag the handlers leave
constexpr std::uint16_t kLoadResult = 0xC923;
constexpr std::uint16_t kLoadCalls = 0xC924;

// Turns a list of keys into a script that starts at frame 3, each key held for one frame and
// released for one. Two keys become steps at frames 3, 4, 5 and 6, with the second press at frame
// 5.
std::vector<KeyStep> presses(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> out;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    out.push_back({frame, k});
    out.push_back({frame + 1, 0});
    frame += 2;
  }
  return out;
}

struct OpenCase {
  std::string what;
  std::uint16_t ax;
  std::uint8_t bl;
  // Copied to 0xD0E8, one byte for each Y key, holding the category that the key opens. Y1 reads
  // the first byte and Y3 the third.
  std::array<std::uint8_t, 4> party_order;
  std::vector<KeyStep> keys;
  std::uint8_t tab_exit;
  bool list_shown;
  // Directly opened categories are noted as 0x10 plus their number and those picked from the list
  // as the plain number, so 0x13 and 3 are the same category reached in two ways.
  std::uint8_t tab_run;  // 0: none
};

// With no keys in AX the category is BL plus one, so BL 8 opens category 9, although a Y key set
// to 9 opens nothing. Start wins over a Y key held with it. Cases whose tab leaves the exit flag
// at 0 after being picked from the list need a final B to end the run, while a flag of 1 closes
// the menu by itself.
std::vector<OpenCase> open_cases() {
  return {
      {"Start, then B", Wsc::kKeyStart, 0, {9, 9, 9, 9}, presses({Wsc::kKeyB}), 0, true, 0},
      {"Y1 with category 3", Wsc::kKeyY1, 0, {3, 0, 0, 0}, {}, 0, false, 0x13},
      {"Y1 with 9 opens nothing", Wsc::kKeyY1, 0, {9, 4, 4, 4}, {}, 0, false, 0},
      {"Y1 with 12 opens nothing", Wsc::kKeyY1, 0, {12, 4, 4, 4}, {}, 0, false, 0},
      {"Y1 and Y3: Y3 found first", Wsc::kKeyY1 | Wsc::kKeyY3, 0, {2, 0, 5, 0}, {}, 0, false, 0x15},
      {"Start and Y1: the list",
       Wsc::kKeyStart | Wsc::kKeyY1,
       0,
       {3, 0, 0, 0},
       presses({Wsc::kKeyStart}),
       0,
       true,
       0},
      {"no keys, BL 6: category 7", 0, 6, {0, 0, 0, 0}, {}, 0, false, 0x17},
      {"no keys, BL 8: category 9", 0, 8, {0, 0, 0, 0}, {}, 0, false, 0x19},
      {"A on row 2 closing the menu",
       Wsc::kKeyStart,
       0,
       {0, 0, 0, 0},
       presses({Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyA}),
       1,
       true,
       3},
      {"A on row 6 (save), then B",
       Wsc::kKeyStart,
       0,
       {0, 0, 0, 0},
       presses({Wsc::kKeyX1, Wsc::kKeyA, Wsc::kKeyB}),
       0,
       true,
       7},
  };
}

void open_state(Wsc& wsc, const OpenCase& k) {
  wsc.cpu.ax = k.ax;
  // The high byte 0x51 is a pattern beside the BL argument, so the later check of BX covers the
  // whole register.
  wsc.cpu.bx = static_cast<std::uint16_t>(0x5100 | k.bl);
  for (int i = 0; i < 4; ++i) wsc.ram[0xD0E8 + i] = k.party_order[i];
  wsc.ram[kTabExit] = k.tab_exit;
  wsc.ram[0xD84A] = 0x55;  // left over: cleared on opening
  wsc.ram[0xD84B] = 0x66;
  wsc.out8(0x10, 0x38);
  wsc.out8(0x11, 0x50);
}

TEST(OpenPartyMenu, OpensTheListACategoryOrNothing) {
  for (const OpenCase& k : open_cases()) {
    // The opener is listed first because NativeRun calls its first row. The category list is
    // installed with it, as the library callees do not include it.
    NativeRun run(
        {menu::row_at(kOpen), menu::row_at(kSelect)}, [&](Wsc& wsc) { open_state(wsc, k); },
        k.keys);
    ASSERT_TRUE(run.returned()) << k.what;
    EXPECT_EQ(run.ram(kTabRun), k.tab_run) << k.what << ": the category run";
    const auto menu_events = run.hooks.events(Event::party_menu);
    if (k.list_shown) {
      // At least one event must lie between the opening and the closing one, so a scene that opens
      // and closes without being shown would fail.
      ASSERT_GE(menu_events.size(), 3u) << k.what;
      EXPECT_EQ(menu_events.front().args.b, 1) << k.what << ": the list's scene opens";
      EXPECT_EQ(menu_events.back().args.b, -1) << k.what << ": and closes";
      // The check of the last event alone would miss an earlier close, so the closes are counted
      // over the whole run.
      const auto closes = std::count_if(menu_events.begin(), menu_events.end(),
                                        [](const auto& e) { return e.args.b == -1; });
      EXPECT_EQ(closes, 1) << k.what << ": closed once";
      const auto tabs = std::count_if(menu_events.begin(), menu_events.end(),
                                      [](const auto& e) { return e.args.b == 2; });
      EXPECT_EQ(tabs, k.tab_run != 0 ? 1 : 0) << k.what << ": {0, 2, 0} before the tab";
    } else {
      EXPECT_TRUE(menu_events.empty()) << k.what << ": " << run.hooks.describe();
    }
    const bool opened = k.list_shown || k.tab_run != 0;
    // Port 0x07 picks the maps of the two hardware screens, one nibble each in steps of 0x800
    // bytes. The list leaves 0x32, maps at 0x1000 and 0x1800, and a category opened directly
    // leaves 0x34. When nothing opens the port stays 0. The two products act as a choice, since
    // the flag is 1 or 0.
    EXPECT_EQ(run.rig.wsc().in8(0x07), opened ? 0x32 * k.list_shown + 0x34 * !k.list_shown : 0)
        << k.what << ": the menu's maps";
    // The flag starts at 0x55, so the 0 expected when nothing opens shows that it is cleared on
    // that path too.
    EXPECT_EQ(run.ram(0xD84A), opened ? k.tab_exit : 0) << k.what << ": exit flag";
    EXPECT_EQ(run.cpu().ax, 0) << k.what << ": AX the load cancelled flag";
    EXPECT_EQ(run.cpu().bx, 0x5100 | k.bl) << k.what;
    EXPECT_EQ(run.cpu().cx, 0x7777) << k.what;
    EXPECT_EQ(run.cpu().si, 0x4010) << k.what;
    EXPECT_EQ(run.cpu().di, 0x4321) << k.what;
    // SP is back at its starting value, so whatever was pushed during the menu has been popped
    // again.
    EXPECT_EQ(run.cpu().sp, 0x3800) << k.what;
  }
}

TEST(OpenPartyMenuAgainstRom, StandInCases) {
  for (const OpenCase& k : open_cases()) {
    DiffCase c = field_menu::frame_case(
        kOpen, [&](Wsc& wsc) { open_state(wsc, k); }, k.keys);
    c.hooks.clear();
    c.frame_budget = 200;
    SCOPED_TRACE(k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
}

// The category list run by itself with the host's answers, then keys; what it ran.
struct ListRun {
  NativeRun run;
  // Runs the list with two host answers: whether the config row exists and how many extra rows
  // follow. The answers are subscribed before the natives are installed and the first frame runs.
  // The machine state comes next, with the prepared base screen last, as the list expects that
  // screen to be there already.
  ListRun(bool config_row, int extra, std::vector<KeyStep> keys,
          const std::function<void(Wsc&)>& setup = {})
      : run(
            {menu::row_at(kSelect)},
            [&](Wsc& wsc) {
              // By default a tab closes the menu and the load tab is left without loading. The
              // caller's setup runs after these two lines and can replace either value.
              wsc.ram[kTabExit] = 1;
              wsc.ram[kLoadResult] = 1;
              if (setup) setup(wsc);
              field_menu::prepared_menu(wsc);
            },
            std::move(keys),
            [=](NativeRun& r) {
              auto& registry = r.rig.session().registry;
              // The subscriptions are stored in the run itself, so the answers stay in place after
              // this callback returns and while the frames run.
              r.subscriptions.push_back(registry.subscribe(
                  game::hooks::VB::party_menu_extra_category,
                  [=](game::Machine&, bool, const Args&) { return config_row; }));
              r.subscriptions.push_back(
                  registry.subscribe(game::hooks::Value::party_menu_extra_entries,
                                     [=](game::Machine&, int, const Args&) { return extra; }));
            }) {}
  int reselects() const { return run.hooks.count(Event::party_menu_reselect); }
};

TEST(CategoryList, RowsFollowTheHostsAnswers) {
  struct Case {
    std::string what;
    bool config_row;
    int extra;
    int downs;  // X3 presses before A (negative: X1 presses)
    std::uint8_t tab_run;
    int reselects;
    int loads;
  };
  // The rows are five categories, the config row if the host wants it, the options row from one
  // extra on, the save row, and the load row with two extras. Config row and two extras give nine
  // rows: 5 is config, 6 options, 7 save and 8 load. The number of extras is held between 0 and 2,
  // so 7 counts as 2 and -3 as 0.
  const Case cases[] = {
      {"no config row, no extras: row 5 saves", false, 0, 5, 7, 0, 0},
      {"no config row: row 6 wraps to row 0", false, 0, 6, 1, 0, 0},
      {"config row: row 5 is category 6", true, 0, 5, 6, 0, 0},
      {"config row: row 6 saves", true, 0, 6, 7, 0, 0},
      {"extras 2: row 6 asks for the options", true, 2, 6, 0, 1, 0},
      {"extras 2: row 7 saves", true, 2, 7, 7, 0, 0},
      {"extras 2: row 8 loads", true, 2, 8, 0, 0, 1},
      {"extras 2: up from row 0 is the load row", true, 2, -1, 0, 0, 1},
      {"extras 7 behaves as 2", true, 7, -1, 0, 0, 1},
      {"extras -3 behaves as 0: up from row 0 saves", true, -3, -1, 7, 0, 0},
      {"extras 1, no config row: row 5 options, row 6 saves", false, 1, 6, 7, 0, 0},
      {"extras 1, no config row: up from row 0 saves", false, 1, -1, 7, 0, 0},
  };
  for (const Case& k : cases) {
    std::vector<std::uint16_t> keys;
    // The size of downs is the number of presses and its sign the direction, so -1 is a single
    // press up, which wraps from row 0 to the last row.
    for (int i = 0; i < std::abs(k.downs); ++i)
      keys.push_back(k.downs > 0 ? Wsc::kKeyX3 : Wsc::kKeyX1);
    keys.push_back(Wsc::kKeyA);
    keys.push_back(Wsc::kKeyB);  // after a row that keeps the list open
    ListRun list(k.config_row, k.extra, presses(keys));
    ASSERT_TRUE(list.run.returned()) << k.what;
    EXPECT_EQ(list.run.ram(kTabRun), k.tab_run) << k.what << ": category run";
    EXPECT_EQ(list.reselects(), k.reselects) << k.what << ": Event 18";
    EXPECT_EQ(list.run.ram(kLoadCalls), k.loads) << k.what << ": load tab";
  }
}

TEST(CategoryList, TheGameCursorStaysOnTheNativeRows) {
  // Sprite 0's position on the save row of the native seven-row list, and with the host's rows.
  const auto cursor_after = [](bool config_row, int extra, std::vector<std::uint16_t> keys) {
    // The word at 0xC002 covers bytes 2 and 3 of sprite 0, its y and x, so one comparison checks
    // both coordinates.
    ListRun list(config_row, extra, presses(keys));
    return list.run.rig.ram16(0xC002);
  };
  // The reference is the list with the config row and no extras, seven rows, where one press up
  // from row 0 lands on the save row.
  const std::uint16_t native_save = cursor_after(true, 0, {Wsc::kKeyX1, Wsc::kKeyB});
  EXPECT_EQ(cursor_after(true, 2, {Wsc::kKeyX1, Wsc::kKeyB}), native_save) << "on the load row";
  // With nine rows the first press up reaches load, row 8, and the second save, row 7. Both must
  // show the cursor at the place of the native save row.
  EXPECT_EQ(cursor_after(true, 2, {Wsc::kKeyX1, Wsc::kKeyX1, Wsc::kKeyB}), native_save)
      << "on the save row";
  EXPECT_EQ(cursor_after(true, 1, {Wsc::kKeyX1, Wsc::kKeyB}), native_save) << "extras 1";
  // A row near the top must give another position. Without this check a cursor that never moved
  // would pass the comparisons above.
  EXPECT_NE(cursor_after(true, 2, {Wsc::kKeyX3, Wsc::kKeyB}), native_save) << "row 1";
}

TEST(CategoryList, ALoadTabLeftWithoutLoadingPutsTheGameStateBack) {
  struct Case {
    std::string what;
    std::uint8_t load_result;  // 0xD84B as the load tab leaves it
  };
  // With two extras one press up reaches the load row and A opens its tab. After a cancelled load
  // the list is still open and the B closes it, while a completed load closes the menu before B
  // matters.
  for (const Case& k : {Case{"left without loading", 1}, Case{"loaded", 0}}) {
    ListRun list(true, 2, presses({Wsc::kKeyX1, Wsc::kKeyA, Wsc::kKeyB}), [&](Wsc& wsc) {
      // Fills the game state, 0xD000 to 0xD438, with a pattern in which neighbouring bytes differ,
      // so a restore that is too short or shifted by a byte shows up. The byte at 0xD010 becomes
      // 0x70, distinct from the 0xEE expected there after a load.
      for (int i = 0; i < 0x439; ++i) wsc.ram[0xD000 + i] = static_cast<std::uint8_t>(i * 7);
      game::Session::of(wsc).player_names.names[0] = "Ann";
      // Replaces the result of 1 that ListRun has just set, so the same run can also stand for a
      // completed load.
      wsc.ram[kLoadResult] = k.load_result;
    });
    // The load replaces a host name as it loads (the tab's opening is the last hook before it).
    game::Session& session = list.run.rig.session();
    ASSERT_TRUE(list.run.returned()) << k.what;
    EXPECT_EQ(list.run.ram(kLoadCalls), 1) << k.what;
    if (k.load_result != 0) {
      for (int i = 0; i < 0x439; ++i) {
        ASSERT_EQ(list.run.ram(static_cast<std::uint16_t>(0xD000 + i)),
                  static_cast<std::uint8_t>(i * 7))
            << k.what << ": game state byte 0x" << std::hex << 0xD000 + i;
      }
      EXPECT_EQ(list.run.ram(0xD84B), 0) << k.what << ": the cancelled flag cleared";
      EXPECT_EQ(session.field_menu_rebuild, 0) << k.what;
      // The row index is kept across the restore. Row 8 is the last of the nine rows, where the
      // player pressed A.
      EXPECT_EQ(list.run.ram(0xD841), 8) << k.what << ": the cursor back on the load row";
    } else {
      EXPECT_EQ(list.run.ram(0xD010), 0xEE) << k.what << ": the loaded state kept";
      EXPECT_EQ(session.field_menu_rebuild, 1) << k.what;
      EXPECT_EQ(list.run.ram(0xD84A), 1) << k.what << ": the menu closes";
    }
  }
}

TEST(CategoryList, ALoadTabLeftWithoutLoadingPutsTheHostNamesBack) {
  // NativeRun is used directly because a third subscription is needed. The config row is left
  // unanswered, which does not matter here: with two extras the load row is last either way, so
  // one press up from row 0 finds it.
  NativeRun run(
      {menu::row_at(kSelect)},
      [](Wsc& wsc) {
        game::Session::of(wsc).player_names.names[0] = "Ann";
        wsc.ram[kLoadResult] = 1;
        field_menu::prepared_menu(wsc);
      },
      presses({Wsc::kKeyX1, Wsc::kKeyA, Wsc::kKeyB}),
      [](NativeRun& r) {
        auto& registry = r.rig.session().registry;
        r.subscriptions.push_back(
            registry.subscribe(game::hooks::Value::party_menu_extra_entries,
                               [](game::Machine&, int, const Args&) { return 2; }));
        // The tab opening: what a load does to the names happens now.
        r.subscriptions.push_back(
            registry.subscribe(Event::party_menu, [](game::Machine& m, const Args& args) {
              // The event with b equal to 2 comes just before the tab runs. The names must have
              // been saved before it fires, or the restore would bring back Zed instead of Ann.
              if (args.b == 2) game::Session::of(*m.wsc).player_names.names[0] = "Zed";
            }));
      });
  ASSERT_TRUE(run.returned());
  EXPECT_EQ(run.rig.session().player_names.names[0], "Ann");
}

TEST(SelectPartyMenuCategoryAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::vector<KeyStep> keys;
    std::uint8_t tab_exit;
  };
  // No host answers are subscribed here, so these cases use the native seven rows. Seven presses
  // down therefore come back to row 0, and one press up reaches save.
  const Case cases[] = {
      {"B", presses({Wsc::kKeyB}), 0},
      {"Start", presses({Wsc::kKeyStart}), 0},
      {"down twice, A, the tab closes the menu", presses({Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyA}),
       1},
      {"up wraps to save, A, back, B", presses({Wsc::kKeyX1, Wsc::kKeyA, Wsc::kKeyB}), 0},
      {"down seven times wraps",
       presses({Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3, Wsc::kKeyX3,
                Wsc::kKeyX3, Wsc::kKeyA}),
       1},
  };
  for (const Case& k : cases) {
    DiffCase c = field_menu::frame_case(
        kSelect,
        [&](Wsc& wsc) {
          wsc.ram[kTabExit] = k.tab_exit;
          // The list draws on a screen that the opener has normally prepared, so a case that
          // starts at the list has to build that screen first.
          field_menu::prepared_menu(wsc);
        },
        k.keys);
    // Raises the limit of 120 frames from frame_case to the 200 that NativeRun also allows.
    c.frame_budget = 200;
    SCOPED_TRACE(k.what + " (stand-in)");
    field_menu::expect_same_but_hooks(c);
  }
}

TEST(FadeMenuPalettes, SixteenStepsInThirtyTwoFramesThenEvent37) {
  // Fills all 256 palette entries with 0x0FFF, low byte first, which is white with four bits for
  // each colour component.
  NativeRun run({menu::row_at(kFade)}, [](Wsc& wsc) {
    for (int i = 0; i < 0x200; i += 2) {
      wsc.ram[0xC400 + i] = 0xFF;
      wsc.ram[0xC401 + i] = 0x0F;
    }
  });
  ASSERT_TRUE(run.returned());
  // Sixteen steps of two frames make 32. The upper bound leaves two frames for the start and the
  // return.
  EXPECT_GE(run.frames, 32);
  EXPECT_LE(run.frames, 34);
  EXPECT_EQ(run.hooks.count(Event::title_menu_scene), 1);
  EXPECT_EQ(run.rig.ram16(0xC400), 0) << "white darkened sixteen times is black";
  EXPECT_EQ(run.cpu().ax, 0x3C3C);
  EXPECT_EQ(run.cpu().cx, 0x7777);
  EXPECT_EQ(run.cpu().sp, 0x3800);
  DiffCase c = field_menu::frame_case(kFade, {});
  // The fade must report its end with this one event, all arguments zero. The empty setup above is
  // allowed, as base_state skips a function that is not set.
  c.hooks = {{HookRecorder::Kind::event, 37, {0, 0, 0}}};
  TAMROK_EXPECT_SAME_AS_ROM(c);
}

TEST(TabCall, OffsetsNameTheSameBodiesAsTheRegistryAndTheComputedHandlers) {
  const auto handlers = game::tab_handlers();
  // The table size is fixed here, so adding or removing a tab handler means changing this number
  // too.
  EXPECT_EQ(handlers.size(), 35u);
  EXPECT_TRUE(std::is_sorted(handlers.begin(), handlers.end(), [](const auto& a, const auto& b) {
    return a.offset < b.offset;
  })) << "tab_call searches the table by offset";
  int shared = 0;
  for (const game::TabHandler& h : handlers) {
    // Offsets are relative to bank 0x34, so adding 0x340000 gives the linear address that the
    // other two tables use.
    const std::uint32_t address = 0x340000u + h.offset;
    for (const game::ComputedTarget& t : game::computed_targets()) {
      if (t.address != address) continue;
      ++shared;
      EXPECT_STREQ(t.name, h.name) << "offset 0x" << std::hex << h.offset;
      EXPECT_EQ(t.core, h.core) << h.name << ": the same body in both tables";
    }
    // The registry is checked both ways: a handler's name must not be registered at another
    // address, nor its address under another name. A handler that is not registered at all passes.
    for (const game::Routine& r : game::all_routines()) {
      if (std::string_view(r.name) == h.name) {
        EXPECT_EQ(r.address, address) << h.name << " is registered at another address";
      }
      if (r.address == address) {
        EXPECT_STREQ(r.name, h.name) << "offset 0x" << std::hex << h.offset << " is registered";
      }
    }
  }
  // The comparisons above run only for addresses found in both tables. This count makes the test
  // fail if a tab driver drops out of either one.
  EXPECT_EQ(shared, 7) << "the seven tab drivers are computed targets too";
}

}  // namespace
}  // namespace tamrok::test
