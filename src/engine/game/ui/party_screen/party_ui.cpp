// The host field menu: its state from the party-menu event, its view of game RAM and its three
// pictures (top level, formation, member screens).

#include "game/ui/party_screen/party_ui.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/ui/party_rows/party_rows.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;
namespace ram = party_ram;

// Rows are 25 pixels apart, the row height, starting under the 16-pixel title window; the last
// ends at 91 + 25 = 116, where the bottom window begins.
constexpr std::array<int, 4> kRowY = {16, 41, 66, 91};
// Counts 75 frames a second over 60 seconds.
constexpr int kFramesPerMinute = 4500;
constexpr unsigned kMinutesShown = 5999;  // 99:59
constexpr int kLineStep = 11;
constexpr int kDetailY = 127;
// The order matches record bytes 11 to 14, because order_picture uses one index for both the label
// and the stat byte.
constexpr std::array<const char*, 4> kStatLabels = {"ui_party_str", "ui_party_def", "ui_party_agi",
                                                    "ui_party_mag"};

// Takes an int so that callers can add record offsets freely; the mask keeps the result inside the
// 20-bit address space.
std::uint8_t byte(emu::Wsc& wsc, int address) {
  return wsc.read8(static_cast<std::uint32_t>(address) & 0xFFFFF);
}

std::u32string decimal(unsigned value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// Yields exactly one byte per code point, with '?' for anything outside ASCII, so the result can
// go to the numeral drawing, which takes narrow strings.
std::string utf8_digits(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::u32string text(emu::Wsc& wsc, const char* key) {
  return host_text(wsc, key, U"");
}

// `right` is the edge the text ends at: the start is found by subtracting the measured width, so a
// 30-pixel line with right 218 starts at 188.
void right_text(Chrome& chrome, std::u32string_view line, int right, int y, int limit,
                Ink ink = Ink::text) {
  chrome.text(line, right - Chrome::text_width(line), y, ink, limit, Window::active, true);
}

// Splits the leftover width evenly: a 40-pixel line in a 60-pixel span starts at x + 10. A line
// wider than the span starts left of x.
void centred_text(Chrome& chrome, std::u32string_view line, int x, int w, int y, int limit) {
  chrome.text(line, x + (w - Chrome::text_width(line)) / 2, y, Ink::text, limit, Window::active,
              true);
}

bool empty_member(emu::Wsc& wsc, int member) {
  return byte(wsc, party_rows::record(member)) == party_rows::kEmptySlot;
}

}  // namespace

// Drops the old subscriptions before adding the new one, so installing twice does not deliver each
// event twice. The handler keeps `this` and the machine's address, so both must stay in place for
// as long as the subscription lives.
void PartyUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  state = kClosed;
  suspended = false;
  saved_state = 0;
  stack.clear();
  Session& session = Session::of(wsc);
  session.player_names.in_use = 1;
  generation = session.generation;
  saved_first = {0, 0};
  line.reset();
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(session.registry.subscribe(
      hooks::Event::party_menu,
      [this, machine](Machine&, const hooks::Args& args) { on_event(*machine, args.a, args.b); }));
}

// A changed session generation means the remembered screen, stack and scroll belong to another
// session, so they are dropped. The subscription stays, as it does not depend on the generation.
void PartyUi::renew(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (now == generation) return;
  generation = now;
  state = kClosed;
  saved_first = {0, 0};
  line.reset();
  suspended = false;
  stack.clear();
}

// Called for its side effects: on the screens with an item list, view() moves the saved scroll and
// advances the detail line even if nothing is drawn. The closed, top and formation states have
// neither.
void PartyUi::frame(emu::Wsc& wsc) {
  renew(wsc);
  if (state == kClosed || state == kTop || state == kOrderSource || state == kOrderTarget ||
      state == kOrderDone) {
    return;
  }
  view(wsc);
}

// Runs frame() first, so a stale session is cleared before its state can be pushed or saved. Enter
// only pushes, leave pops, suspend hides the screen and remembers it, and any other operation
// shows state `a`. For example, suspend in state 3 saves 3 and closes; a following enter pushes 3,
// not 0, and the matching leave brings 3 back.
void PartyUi::on_event(emu::Wsc& wsc, int a, int b) {
  frame(wsc);
  const int before = state;
  int next = 0;
  // With nothing on the stack, `next` stays 0 and the screen closes.
  if (b == kLeave) {
    if (!stack.empty()) {
      next = stack.back();
      stack.pop_back();
    }
    suspended = false;
    // Leaving the picked item's action menu returns to it, not to the list under it.
    if (before == kEquipList && next == kItemPicked) {
      state = kItemPicked;
      return;
    }
  } else if (b == kSuspend) {
    saved_state = state;
    state = kClosed;
    suspended = true;
    return;
  } else if (b == kEnter) {
    // While suspended, `state` is already kClosed, so the saved state is what the matching leave
    // must restore.
    stack.push_back(suspended ? saved_state : state);
    return;
  } else {
    suspended = false;
    // Returns before the reset below, so going from the list to the picked item keeps the scroll
    // and the description's progress.
    if (before == kEquipList && a == kItemPicked) {
      state = kItemPicked;
      return;
    }
    // The value comes from the game's event, so it is held to the range of State before it is
    // stored.
    next = std::clamp(a, 0, 10);
  }
  // The picked item and its list are one screen for the scroll and the description.
  if (next != before && !(before == kItemPicked && next == kEquipList)) {
    line.reset();
    saved_first = {0, 0};
  }
  state = next;
}

// Reads the member and list state from RAM and turns it into what the member screens draw. It also
// writes saved_first and `line`, yet a second call on unchanged RAM gives the same scroll, so
// frame() and member_picture() can both call it for one picture.
PartyUi::View PartyUi::view(emu::Wsc& wsc) {
  View v;
  v.member = std::min<std::uint32_t>(byte(wsc, ram::kMember), 3);
  const int record = party_rows::record(static_cast<int>(v.member));
  const std::uint8_t kind = byte(wsc, record + 10);
  // Split needs bit 5 set and bit 6 clear: 0x23 gives a split list, while 0x63 does not and sets
  // kind_bit6 instead.
  v.split = (kind & 0x60) == 0x20;
  v.kind_bit6 = (kind & 0x40) != 0;
  int base = 0;
  // The inventory can replace the member's own items only while a transfer is picking or placing;
  // in other states the flag in RAM is ignored.
  if ((state == kTransferPick || state == kTransferPlace) && byte(wsc, ram::kInventoryShown) != 0) {
    v.inventory = true;
    v.key_items = byte(wsc, ram::kListKind) == 1;
    // The last row index: nine key-item rows or eight bag rows, of which six are visible at once.
    const int last = v.key_items ? 8 : 7;
    v.row = std::min<int>(last, byte(wsc, ram::kInventoryCursor));
    v.count = 6;
    int& saved = saved_first[v.key_items ? 1 : 0];
    // Scrolls no further than needed to keep the cursor visible. From first row 0, cursor row 7
    // gives 7 - 5 = 2, showing rows 2 to 7; going back to row 3 leaves it at 2, and row 1 pulls it
    // to 1. The upper bounds 3 and 2 are 9 - 6 and 8 - 6.
    int f = std::min(v.row, saved);
    if (v.row >= f + 6) f = v.row - 5;
    v.first = std::clamp(f, 0, v.key_items ? 3 : 2);
    saved = v.first;
    for (int i = 0; i < v.count; ++i) {
      v.rows[static_cast<std::size_t>(i)] = inventory_row(wsc, v.key_items ? 1 : 0, v.first + i);
    }
    base = v.first;
  } else {
    const int cursor = byte(wsc, ram::kCursor);
    v.row = std::min(cursor, 7);
    // A split member has abilities in slots 0 to 3 and gear in 4 to 7, and the cursor decides
    // which half is shown. Cursor 5 gives start 4, so the selected entry is rows[1].
    v.abilities = v.kind_bit6 || (v.split && cursor < 4);
    v.count = v.split ? 4 : 8;
    v.start = v.split && !v.abilities ? 4 : 0;
    for (int j = 0; j < v.count; ++j) {
      // Slots are pairs of item id and uses from byte 15 on; eight of them end exactly at the
      // 31-byte record size.
      const int slot = record + 15 + 2 * (v.start + j);
      v.rows[static_cast<std::size_t>(j)] =
          item_row(wsc, byte(wsc, slot), byte(wsc, slot + 1), false);
    }
    base = v.start;
  }
  // `row` counts from the start of the full list but `rows` holds only the visible part, hence the
  // subtraction; the clamp keeps the index valid.
  v.selected = v.rows[static_cast<std::size_t>(std::clamp(v.row - base, 0, v.count - 1))];
  // The offsets keep the detail line's key distinct per member, list and row: rows stay below 16,
  // lists add 0, 16 or 32, and members are 64 apart. Member 1 on key-item row 8 gives 64 + 8 + 32
  // = 104.
  const int list_key = v.inventory ? (v.key_items ? 32 : 16) : 0;
  line.update(wsc.frame_counter, static_cast<int>(v.member) * 64 + v.row + list_key,
              v.selected.description, v.selected.class_word, 212);
  return v;
}

// frame() must come first, because it may close a screen left from another session; the closed
// test then passes the game's own picture through.
HostScreen::Picture PartyUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  frame(wsc);
  if (state != kClosed) return picture_now(wsc, mode, gb);
  return wsc.framebuffer_rgb(mode, gb, false, false);
}

// Does not check for kClosed: any state other than the top and formation ones is drawn as a member
// screen.
HostScreen::Picture PartyUi::picture_now(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  Picture picture = wsc.framebuffer_rgb(mode, gb, false, false);
  Chrome chrome(wsc, picture, mode, gb);
  // Without the window art the game's frame is returned untouched, not half covered.
  if (!chrome.art_ready()) return picture;
  chrome.window(0, 0, Chrome::kWidth, Chrome::kHeight, Window::active);
  if (state == kTop) {
    top_picture(chrome, wsc, gb);
  } else if (state == kOrderSource || state == kOrderTarget || state == kOrderDone) {
    order_picture(chrome, wsc, gb);
  } else {
    member_picture(chrome, wsc, gb);
  }
  return picture;
}

void PartyUi::top_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  chrome.window(0, 0, 224, 16, Window::active);
  chrome.text(text(wsc, "ui_party_menu"), 5, 5, Ink::text, 70, Window::active, true);

  // The four bytes are little-endian, so they are gathered from the highest down: 94 11 00 00 in
  // hex is 0x1194 = 4500 frames, one minute.
  std::uint32_t frames = 0;
  for (int i = 3; i >= 0; --i) frames = frames << 8 | byte(wsc, ram::kPlayTime + i);
  const unsigned minutes = std::min<unsigned>(frames / kFramesPerMinute, kMinutesShown);
  std::u32string time = text(wsc, "ui_party_time") + U" " + decimal(minutes / 60) + U":";
  // Pads the minutes only, so 125 minutes reads 2:05.
  if (minutes % 60 < 10) time += U"0";
  time += decimal(minutes % 60);
  right_text(chrome, time, 218, 5, Chrome::kWidth);

  for (int m = 0; m < 4; ++m) {
    party_rows::member_row(chrome, wsc, m, kRowY[static_cast<std::size_t>(m)], false, gb, false,
                           false, false, 5);
  }

  chrome.window(164, 16, 60, 100, Window::active);
  Machine machine = Machine::of(wsc);
  const bool config = hooks::should(hooks::VB::party_menu_extra_category, machine, true, {});
  // Subscribers can return any number, while the menu below handles only 0, 1 or 2 extra entries.
  const int extra =
      std::clamp(hooks::filter(hooks::Value::party_menu_extra_entries, machine, 0, {}), 0, 2);
  // The hand is placed by using the game's category cursor as an index into this list, so the
  // order and the optional entries must match the way the game counts its categories.
  std::vector<const char*> entries = {"ui_party_items", "ui_party_status", "ui_party_equip",
                                      "ui_party_order", "ui_party_bestiary"};
  if (config) entries.push_back("ui_party_config");
  if (extra >= 1) entries.push_back("ui_party_options");
  entries.push_back("ui_party_save");
  if (extra == 2) entries.push_back("ui_party_load");
  // Tightens the lines as entries are added so that they stay inside the 100-pixel window: 6
  // entries use 14, 7 use 12 without extras, up to 8 with extras use 11, and 9 use 10, putting the
  // last at 22 + 80 = 102.
  int spacing = 0;
  if (extra == 0) {
    spacing = config ? 12 : 14;
  } else {
    spacing = 6 + (config ? 1 : 0) + extra <= 8 ? 11 : 10;
  }
  for (std::size_t n = 0; n < entries.size(); ++n) {
    chrome.text(text(wsc, entries[n]), 171, 22 + spacing * static_cast<int>(n), Ink::text, 48,
                Window::active, true);
  }
  const int last = static_cast<int>(entries.size()) - 1;
  // A category past the end leaves the hand on the last entry.
  chrome.hand(155, 24 + spacing * std::min<int>(byte(wsc, ram::kCategory), last));

  chrome.window(0, 116, 164, 28, Window::active);
  chrome.text(host_text(wsc, "ui_party_current_floor", decimal(byte(wsc, ram::kFloor)) + U"F"), 5,
              120, Ink::text, 154, Window::active, true);
  chrome.text(
      host_text(wsc, "ui_party_highest_floor", decimal(byte(wsc, ram::kHighestFloor)) + U"F"), 5,
      132, Ink::text, 154, Window::active, true);
  party_gold(chrome, wsc, true);
}

void PartyUi::order_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const int g = byte(wsc, ram::kCursor);
  const int h = byte(wsc, ram::kPicked);
  const bool placing = state == kOrderTarget || state == kOrderDone;
  chrome.window(0, 0, 224, 16, Window::active);
  chrome.text(text(wsc, "ui_party_order"), 5, 5, Ink::text, 212, Window::active, true);
  // Row 3 stands for any cursor or picked value of 3 or more. With cursor 2 and picked 0 while
  // placing, rows 0 and 2 are both current but only row 2 is pointed at; if both values name the
  // same row, it counts as the cursor alone.
  for (int i = 0; i < 4; ++i) {
    const bool cursor = i < 3 ? g == i : g >= 3;
    const bool source = placing && (i < 3 ? h == i : h >= 3) && !cursor;
    party_rows::member_row(chrome, wsc, i, kRowY[static_cast<std::size_t>(i)], cursor || source, gb,
                           cursor && placing, false, source || state == kOrderSource, 0);
  }
  chrome.window(164, 16, 60, 100, Window::active);
  const int shown = std::min(g, 3);
  // An empty slot leaves the stat window blank, since its record holds no member.
  if (!empty_member(wsc, shown)) {
    for (int k = 0; k < 4; ++k) {
      const int y = 38 + 12 * k;
      chrome.text(text(wsc, kStatLabels[static_cast<std::size_t>(k)]), 169, y, Ink::text, 34,
                  Window::active, true);
      right_text(chrome, decimal(byte(wsc, party_rows::record(shown) + 11 + k)), 219, y,
                 Chrome::kWidth);
    }
  }
  chrome.window(0, 116, 224, 28, Window::active);
  std::u32string prompt;
  if (state == kOrderDone) {
    prompt = menu_text(wsc, text_keys::append_party_swap_label_sprites_1);
  } else {
    prompt = text(wsc, state == kOrderTarget ? "ui_party_order_target" : "ui_party_order_source");
  }
  chrome.text(prompt, 5, 120, Ink::text, 212, Window::active, true);
}

// Draws from a fresh view, in layers: member row and stats, list window with its tabs, item rows,
// then the hand or cursor, the arrows and the detail line.
void PartyUi::member_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const View v = view(wsc);
  const int member = static_cast<int>(v.member);
  party_rows::member_row(chrome, wsc, member, 0, state == kEquipMember || state == kTransferMember,
                         gb, false, false, false, 0);

  chrome.window(164, 0, 60, 25, Window::active);
  // Without tabs, the heading here is what tells abilities from gear; a split member gets it from
  // the tabs below.
  if (!v.split) {
    centred_text(chrome,
                 text(wsc, v.kind_bit6 || v.abilities ? "ui_party_abilities" : "ui_party_gear"),
                 164, 60, 9, 50);
  }
  party_stats(chrome, wsc, member);

  // The split layout starts four pixels lower and is four shorter, so both end at 127, where the
  // detail line begins.
  const int top = v.split ? 29 : 25;
  int first_line = 0;
  if (!v.split && !v.inventory) {
    chrome.window(60, 25, 164, 102, Window::active);
    first_line = top + 7;
  } else {
    // The second tab is selected for abilities and for any inventory list; the first only for a
    // split member's gear.
    const int selected_tab = v.split && !v.inventory ? (v.abilities ? 1 : 0) : 1;
    chrome.tabbed_window(60, top, 164, v.split ? 98 : 102, 20, 72, selected_tab);
    centred_text(chrome, text(wsc, "ui_party_gear"), 60, 72, top + 7, 62);
    const char* second = v.inventory ? (v.key_items ? "ui_inventory_keys" : "ui_inventory_items")
                                     : "ui_party_abilities";
    centred_text(chrome, text(wsc, second), 132, 92, top + 7, 82);
    first_line = top + 26;
  }

  const int base = v.inventory ? v.first : v.start;
  const int picked = byte(wsc, ram::kPicked);
  // The picked row belongs to the list the transfer started from, so it is marked only while that
  // same list is shown.
  const bool source_list = byte(wsc, ram::kSourceList) == byte(wsc, ram::kInventoryShown);
  bool hand_mode = false;
  if (state == kTransferPlace) {
    const int at = v.row - base;
    // Back on its own source slot, and with that slot empty, the ordinary cursor is drawn instead
    // of the hand. The name is compared too, because inventory_row also builds special rows that
    // never get an item id.
    const bool on_empty_source =
        source_list && v.row == picked && at >= 0 && at < v.count &&
        v.rows[static_cast<std::size_t>(at)].id < 0 &&
        v.rows[static_cast<std::size_t>(at)].name == text(wsc, "ui_battle_empty_slot");
    hand_mode = !on_empty_source;
  }

  const std::u32string no_uses = text(wsc, "ui_battle_no_uses");
  const Ink ink = v.abilities ? Ink::dim : Ink::text;
  for (int n = 0; n < v.count; ++n) {
    const ItemRow& row = v.rows[static_cast<std::size_t>(n)];
    const int y = first_line + kLineStep * n;
    // Names move eight pixels right to make room for the hand.
    const int x = hand_mode || state == kItemPicked ? 82 : 74;
    // Key items have no uses column, so their names may run to 216; others stop at 205 to leave
    // room for the number.
    chrome.item(row.id, row.name, x, y, ink, (v.key_items ? 216 : 205) - x, Window::active);
    if (v.key_items) continue;
    // item_row stores either a word or digits in `uses`; the word needs the text font, while
    // digits go through the numerals, set one pixel lower.
    if (row.uses == no_uses) {
      right_text(chrome, row.uses, 216, y, Chrome::kWidth);
    } else {
      const std::string digits = utf8_digits(row.uses);
      chrome.numerals(digits, 216 - Chrome::numerals_width(digits), y + 1, ink);
    }
  }

  if (state == kItemPicked) {
    const int i = picked - v.start;
    if (i >= 0 && i < v.count) chrome.hand(64, first_line + kLineStep * i + 2);
    chrome.window(0, 127, 224, 17, Window::active);
    chrome.text(text(wsc, "ui_party_picked_hint"), 5, 131, Ink::text, 212, Window::active, true);
    // The hint takes the place of the description, so the cursor, arrows and detail line are
    // skipped.
    return;
  }

  const int at = v.row - base;
  if (hand_mode) {
    chrome.hand(64, first_line + kLineStep * at + 2);
    const int i = picked - base;
    // Marks where the item came from with the plain cursor, unless it is scrolled out of view or
    // already under the hand.
    if (source_list && i >= 0 && i < v.count && picked != v.row) {
      chrome.cursor(64, first_line + kLineStep * i, true, 8);
    }
  } else if (state != kEquipMember && state != kTransferMember) {
    chrome.cursor(64, first_line + kLineStep * at, true, 8);
  }

  if (v.inventory) {
    if (v.first > 0) chrome.more_above(212, first_line - 6);
    // Compares the end of the visible part with the full length: a bag scrolled to 2 ends at 2 + 6
    // = 8 and shows no arrow.
    if (v.first + v.count < (v.key_items ? 9 : 8)) chrome.more_below(212, 119);
  }
  // The arrows beside the member pane appear only with at least two occupied slots, and not while
  // the hand is placing an item.
  int members = 0;
  for (int m = 0; m < 4; ++m) members += empty_member(wsc, m) ? 0 : 1;
  if (members >= 2 && !hand_mode) {
    chrome.more_above(26, 28);
    chrome.more_below(26, 119);
  }
  line.draw(chrome, kDetailY, 0, Chrome::kWidth);
}

}  // namespace tamrok::game
