// The host item tab: the View's scrolling and clamping, the key filter's tab focus, the tab
// event's memory of scroll positions across reopening and generations, and the picked row.

#include "game/ui/inventory/inventory_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "game/runtime/session.h"
#include "screen_draws.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Pointers = std::vector<std::array<int, 3>>;

// A row cursor at list row r: the arrow one row below its centred 8-row cell at y 26 + 12 r.
std::array<int, 3> row_cursor(int r) {
  return {6, 26 + 12 * r + 1, 8};
}

// A scene with the item tab installed. Events and keys go through the session's registry, so the
// tests reach the handlers that install put there rather than calling them directly. Event
// argument 0 hides the tab, 1 shows it and 2 starts picking a row.
struct Tab {
  ChromeScene s;
  InventoryUi ui;

  Tab() { ui.install(*s.wsc); }
  void emit(int a) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(hooks::Event::inventory_tab, m, {a, 0, 0});
  }
  int filter(int keys) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.filter(hooks::Value::inventory_tab_keys, m, keys, {});
  }
  // Writes only RAM: the tab byte, and the cursor byte of that tab (0xD842 for items, 0xD843 for
  // key items). No event is sent, so the next view or picture has to pick the change up.
  void show(int tab, int cursor) {
    s.wsc->ram[0xD852] = static_cast<std::uint8_t>(tab);
    s.wsc->ram[0xD842 + (tab != 0 ? 1 : 0)] = static_cast<std::uint8_t>(cursor);
  }
  Pointers pointers_drawn() {
    // The recorder isn't passed to the picture, so it must exist before the drawing starts.
    ScreenDraws draws;
    ui.picture(*s.wsc, emu::kColorPlain, false);
    return draws.pointers();
  }
};

TEST(InventoryUi, ViewScrollsAndClampsTheCursor) {
  struct Case {
    const char* what;
    int tab, cursor_byte;
    int cursor, top;
    int above_x;  // -1: no more-above marker
    bool below;
  };
  // Eight rows are visible, so from a fresh top of 0 the list scrolls just far enough: cursor 9
  // gives top 9 - 7 = 2, and cursor 8 gives 1. Byte 200 is clamped to the last of ten rows, 9, and
  // then scrolls the same way.
  const Case cases[] = {
      {"items, first row", 0, 0, 0, 0, -1, true},
      {"items, trash row", 0, 9, 9, 2, 100, false},
      {"key items, last row", 1, 8, 8, 1, 212, false},
      {"items, cursor byte 200", 0, 200, 9, 2, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tab for each case, since the scroll position would otherwise carry over.
    Tab t;
    t.emit(1);
    t.show(c.tab, c.cursor_byte);
    const InventoryUi::View v = t.ui.view(*t.s.wsc);
    EXPECT_EQ(v.tab, c.tab);
    EXPECT_EQ(v.count, c.tab == 0 ? 10 : 9);
    EXPECT_EQ(v.cursor, c.cursor);
    EXPECT_EQ(v.top, c.top);
    EXPECT_EQ(v.marked, -1);

    ScreenDraws draws;
    t.ui.picture(*t.s.wsc, emu::kColorPlain, false);
    const auto markers = draws.of(test::kMarkerDraw);
    std::vector<std::array<int, 2>> at;
    for (const auto& d : markers) at.push_back({d.x, d.y});
    std::vector<std::array<int, 2>> expected;
    if (c.above_x >= 0) expected.push_back({c.above_x, 20});
    if (c.below) expected.push_back({212, 119});
    // Comparing the whole list also catches a marker that should not be there.
    EXPECT_EQ(at, expected);
    // The pointer sits at the visible row: cursor 9 with top 2 is row 7, at y 26 + 84 + 1 = 111.
    EXPECT_EQ(draws.pointers(), Pointers{row_cursor(c.cursor - c.top)});
    if (c.top == 2) {
      // The crystals and trash rows are the last two visible rows.
      EXPECT_EQ(v.rows[6].id, -1);
      EXPECT_EQ(v.rows[7].description, v.selected.description);
    }
  }
}

TEST(InventoryUi, KeyFilterLiftsTheCursorOntoTheTabs) {
  constexpr int kA = 0x04, kB = 0x08, kX1 = 0x10, kX2 = 0x20, kX3 = 0x40, kX4 = 0x80;
  constexpr int kY1 = 0x100, kY2 = 0x200, kY4 = 0x800;
  struct Step {
    int keys;
    int seen;      // what the game receives
    bool on_tabs;  // the host cursor on the tab strip afterwards
  };
  struct Case {
    const char* what;
    int tab;
    int cursor;
    std::vector<Step> steps;
  };
  // On the tabs, A, B and down return to the list and the game receives nothing, even when another
  // key is held with them (B with right gives 0). Left and right pass through. Y1 is removed on
  // the tabs but passes in the list, while Y2 and Y4 are removed in both.
  const Case cases[] = {
      {"up, right, up, A",
       0,
       0,
       {{kX1, 0, true},
        {kX2, kX2, true},
        {kX1, 0, true},
        {kX4 | kY1, kX4, true},
        {kA, 0, false},
        {kX3, kX3, false}}},
      {"B and down leave the tabs too",
       1,
       0,
       {{kX1, 0, true}, {kB | kX2, 0, false}, {kX1, 0, true}, {kX3, 0, false}}},
      {"up with A stays in the list", 0, 0, {{kX1 | kA | kY2, kX1 | kA, false}}},
      {"Y2 and Y4 are stripped", 0, 3, {{kY2 | kY4 | kX3 | kY1, kX3 | kY1, false}}},
      {"up below the first row moves the game's cursor", 0, 1, {{kX1, kX1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tab t;
    t.emit(1);
    t.show(c.tab, c.cursor);
    // The steps share one tab, so each starts from the focus the last one left. No game runs here,
    // so the RAM tab and cursor stay as shown, even after a right or left that is passed on.
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.keys);
      EXPECT_EQ(t.filter(step.keys), step.seen);
      EXPECT_EQ(t.ui.tab_focus, step.on_tabs);
      const Pointers expected = {step.on_tabs ? std::array<int, 3>{c.tab == 0 ? 29 : 128, 7, 8}
                                              : row_cursor(c.cursor)};
      EXPECT_EQ(t.pointers_drawn(), expected);
    }
  }
}

TEST(InventoryUi, KeyFilterPassesEverythingWhilePickingOrHidden) {
  // Includes the Y2 and Y4 bits, which the filter strips while the list is active, so an unchanged
  // value proves that nothing was filtered.
  constexpr int kAll = 0x0FFC;
  Tab t;
  t.show(0, 0);
  EXPECT_EQ(t.filter(0x10), 0x10) << "tab not showing";
  t.emit(1);
  EXPECT_EQ(t.filter(0x10), 0);
  t.emit(2);
  EXPECT_FALSE(t.ui.tab_focus) << "picking a row leaves the tabs";
  EXPECT_EQ(t.filter(kAll), kAll);
  EXPECT_EQ(t.filter(0x10), 0x10);
  t.emit(0);
  EXPECT_EQ(t.filter(kAll), kAll);
}

TEST(InventoryUi, TabEventKeepsScrollUntilANewGeneration) {
  Tab t;
  t.emit(1);
  t.show(0, 9);
  // The call to view is what scrolls: it brings row 9 into sight and stores top 2.
  EXPECT_EQ(t.ui.view(*t.s.wsc).top, 2);
  t.emit(0);
  EXPECT_FALSE(t.ui.up());
  // Row 5 is visible with top 0 as well as with top 2, so only a remembered scroll gives 2 after
  // reopening.
  t.show(0, 5);
  t.emit(1);
  EXPECT_EQ(t.ui.view(*t.s.wsc).top, 2) << "reopening keeps the scroll";

  // A picked row: its own fixed cursor while the moving one is elsewhere.
  t.s.wsc->ram[0xD840] = 3;
  t.emit(2);
  EXPECT_EQ(t.ui.view(*t.s.wsc).marked, 3);
  // With top 2, the picked row 3 is drawn at visible row 1 and the moving cursor 5 at visible row
  // 3, the picked one first.
  EXPECT_EQ(t.pointers_drawn(), (Pointers{row_cursor(1), row_cursor(3)}));
  t.emit(1);
  EXPECT_EQ(t.ui.view(*t.s.wsc).marked, -1);

  Session::of(*t.s.wsc).new_generation();
  // The tab notices the new generation in its frame call, so this must come before the checks.
  t.ui.frame(*t.s.wsc);
  EXPECT_FALSE(t.ui.up()) << "a new generation hides the screen";
  EXPECT_EQ(t.ui.scroll_top[0], 0);
  EXPECT_TRUE(t.pointers_drawn().empty());
  t.emit(1);
  EXPECT_TRUE(t.ui.up());
  EXPECT_EQ(t.ui.view(*t.s.wsc).top, 0) << "a new generation forgets the scroll";
}

}  // namespace
}  // namespace tamrok::game
