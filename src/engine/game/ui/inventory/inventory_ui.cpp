// The host-drawn item tab: its view of game RAM, its key filter and its picture.

#include "game/ui/inventory/inventory_ui.h"

#include <algorithm>

#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;
namespace ram = inventory_ram;

constexpr int kListRowY = 26;
constexpr int kListRowStep = 12;
constexpr int kListDetailY = 127;
constexpr std::uint16_t kLeaveTabs = key_bits::kA | key_bits::kB | key_bits::kX3;
constexpr std::uint16_t kSwitchTabs = key_bits::kX2 | key_bits::kX4;
constexpr std::uint16_t kRise = kLeaveTabs | key_bits::kX1;
constexpr std::uint16_t kWithoutY2Y4 = static_cast<std::uint16_t>(~(key_bits::kY2 | key_bits::kY4));

std::uint8_t tab_ram(emu::Wsc& wsc, std::uint16_t address) {
  return wsc.read8(address);
}

// The key-item tab's three crystal keys are drawn in their own ink.
bool crystal_key_row(int tab, const ItemRow& row) {
  return tab == 1 && row.id >= 17 && row.id <= 19;
}

}  // namespace

// Old subscriptions are dropped first, so a repeated install does not leave two handlers answering
// one event. The new ones hold raw pointers to this object and to the machine.
void InventoryUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  picking = false;
  tab_focus = false;
  scroll_top = {0, 0};
  visible = false;
  line.reset();
  hooks::Registry& registry = Session::of(wsc).registry;
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(registry.subscribe(
      hooks::Event::inventory_tab,
      [this, machine](Machine&, const hooks::Args& args) { on_tab(*machine, args.a); }));
  subscriptions.push_back(registry.subscribe(
      hooks::Value::inventory_tab_keys, [this, machine](Machine&, int value, const hooks::Args&) {
        return static_cast<int>(keys(*machine, static_cast<std::uint16_t>(value)));
      }));
}

// Zero hides the tab, any other value shows it, and 2 also starts picking. The picking flag is set
// after set_visible because that call may clear it.
void InventoryUi::on_tab(emu::Wsc& wsc, int a0) {
  set_visible(wsc, a0 != 0);
  picking = a0 == 2;
  if (picking) tab_focus = false;
}

// Showing a tab that is already up in the same generation changes nothing, so the tab focus and
// the sliding line survive repeated events. Scroll positions also survive hiding and are zeroed
// only by a new generation here.
void InventoryUi::set_visible(emu::Wsc& wsc, bool shown) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (generation != now) {
    scroll_top = {0, 0};
  } else if (shown && visible) {
    return;
  }
  tab_focus = false;
  line.reset();
  generation = now;
  visible = shown;
  picking = false;
}

// Returns the keys the game gets to see. They pass unchanged while the tab is hidden, disabled or
// picking. With the focus on the tabs only X2 and X4 get through, and a press that leaves the tabs
// is swallowed, so it does not also act on the list.
std::uint16_t InventoryUi::keys(emu::Wsc& wsc, std::uint16_t v) {
  frame(wsc);
  if (!(visible && enabled) || picking) return v;
  if (tab_focus) {
    if ((v & kLeaveTabs) != 0) {
      tab_focus = false;
      return 0;
    }
    return v & kSwitchTabs;
  }
  const auto passed = static_cast<std::uint16_t>(v & kWithoutY2Y4);
  const std::uint16_t cursor_byte =
      tab_ram(wsc, tab_ram(wsc, ram::kTab) != 0 ? ram::kKeysCursor : ram::kItemsCursor);
  // X1 moves up to the tabs only from row 0 and only without A, B or X3; X1 together with A on row
  // 0 still goes to the game.
  if ((v & kRise) == key_bits::kX1 && cursor_byte == 0) {
    tab_focus = true;
    return 0;
  }
  return passed;
}

void InventoryUi::frame(emu::Wsc& wsc) {
  // The stored generation is left alone here, so the tab stays hidden until set_visible records
  // the new one.
  if (generation != Session::of(wsc).generation) {
    picking = false;
    tab_focus = false;
    scroll_top = {0, 0};
    visible = false;
    line.reset();
  }
  // Called for its side effects: the scroll position and the sliding line keep up even when no
  // picture is drawn.
  if (visible && enabled) view(wsc);
}

InventoryUi::View InventoryUi::view(emu::Wsc& wsc) {
  View v;
  v.tab = tab_ram(wsc, ram::kTab) != 0 ? 1 : 0;
  v.count = v.tab == 1 ? kKeyRows : kItemRows;
  // The cursor byte is clamped to the last row so that it cannot index past the list. The tab
  // number is added to the address, which relies on the two cursor bytes being adjacent.
  v.cursor = std::min<int>(v.count - 1,
                           tab_ram(wsc, static_cast<std::uint16_t>(ram::kItemsCursor + v.tab)));
  // Outside picking the mark is -1, which matches no row.
  v.marked = picking ? tab_ram(wsc, ram::kPicked) : -1;
  v.tab_focus = tab_focus;
  int t = scroll_top[static_cast<std::size_t>(v.tab)];
  // Scrolls just far enough to keep the cursor in sight: from top 0, a cursor at kVisibleRows
  // gives top 1. The selected row is indexed by cursor minus top, so this must come first.
  if (v.cursor < t) {
    t = v.cursor;
  } else if (v.cursor >= t + kVisibleRows) {
    t = v.cursor - (kVisibleRows - 1);
  }
  t = std::clamp(t, 0, v.count - kVisibleRows);
  scroll_top[static_cast<std::size_t>(v.tab)] = t;
  v.top = t;
  for (int i = 0; i < kVisibleRows; ++i) {
    v.rows[static_cast<std::size_t>(i)] = inventory_row(wsc, v.tab, v.top + i);
  }
  v.selected = v.rows[static_cast<std::size_t>(v.cursor - v.top)];
  // The key tells equal rows of the two tabs apart: row 3 gives 3 on one and 19 on the other, so
  // changing tabs restarts the slide.
  line.update(wsc.frame_counter, v.cursor + 16 * v.tab, v.selected.description,
              v.selected.class_word, 212);
  return v;
}

HostScreen::Picture InventoryUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  frame(wsc);
  Picture picture = wsc.framebuffer_rgb(mode, gb, false, false);
  if (!(visible && enabled)) return picture;
  Chrome chrome(wsc, picture, mode, gb);
  if (!chrome.art_ready()) return picture;
  const View v = view(wsc);
  draw_list(chrome, wsc, v, true);
  line.draw(chrome, kListDetailY, 0, Chrome::kWidth);
  return picture;
}

void InventoryUi::draw_list(Chrome& chrome, emu::Wsc& wsc, const View& view, bool focused) {
  chrome.tabbed_window(0, 0, 224, 127, 20, 112, view.tab);
  chrome.text(host_text(wsc, "ui_inventory_items", U""), 42, 7,
              view.tab == 0 ? Ink::text : Ink::dim, 65, Window::active, true);
  chrome.text(host_text(wsc, "ui_inventory_keys", U""), 141, 7,
              view.tab == 1 ? Ink::text : Ink::dim, 63, Window::active, true);
  for (int i = 0; i < kVisibleRows; ++i) {
    const ItemRow& row = view.rows[static_cast<std::size_t>(i)];
    const int n = view.top + i;
    const int y = kListRowY + kListRowStep * i;
    Ink ink = Ink::dim;
    // The cursor's ink wins over the mark's when both fall on one row. With the focus on the tabs
    // no row counts as the cursor's.
    if (n == view.cursor && !view.tab_focus) {
      ink = crystal_key_row(view.tab, row) ? Ink::special_item : Ink::text;
    } else if (n == view.marked) {
      ink = crystal_key_row(view.tab, row) ? Ink::special_item : Ink::highlight;
    }
    chrome.item(row.id, row.name, 17, y, ink, 170, Window::active);
    if (n == view.marked && focused && n != view.cursor) chrome.cursor(6, y, true, 8);
    // Right-aligned: the text ends at x = 216 whatever its width.
    chrome.text(row.uses, 216 - Chrome::text_width(row.uses), y, Ink::text, 24, Window::active,
                true);
  }
  if (view.top > 0) chrome.more_above(view.tab == 0 ? 100 : 212, 20);
  if (view.top + kVisibleRows < view.count) chrome.more_below(212, 119);
  if (!focused) return;
  if (view.tab_focus) {
    // Either position is 13 pixels left of its tab's title, which starts at 42 or 141.
    chrome.cursor(view.tab == 0 ? 29 : 128, 7, true, 7);
  } else {
    chrome.cursor(6, kListRowY + kListRowStep * (view.cursor - view.top), true, 8);
  }
}

}  // namespace tamrok::game
