// The host-drawn item dialogs and messages: their state from the game's events, their view of
// game RAM and their pictures.

#include "game/ui/inventory/item_dialog_ui.h"

#include <algorithm>

#include "game/runtime/session.h"
#include "game/text/host_font.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_values.h"
#include "game/text/token_form.h"
#include "game/text/utf.h"
#include "game/ui/party_rows/party_rows.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

// Each list is an array of two-byte pairs, so slot n sits at base + 2 * n. The bag's eight slots
// fill 0xD07C to 0xD08B and the key items follow directly.
constexpr std::uint16_t kDialogBag = 0xD07C;
constexpr std::uint16_t kDialogKeyItems = 0xD08C;
constexpr std::uint16_t kCrystalsByte = 0xD0AB;
constexpr std::uint16_t kTopFloor = 0xD0DA;
constexpr std::uint16_t kDiscardBase = 0xC818;
constexpr std::uint16_t kDiscardOffset = 0xC81A;
constexpr std::uint16_t kItemIndex = 0xD840;  // the crystal cursor in the chooser
constexpr std::uint16_t kFirstCursor = 0xD842;
constexpr std::uint16_t kSecondCursor = 0xD843;
constexpr std::uint16_t kTargetMember = 0xD844;
constexpr std::uint16_t kFloor = 0xD84B;
constexpr std::uint16_t kSide = 0xD852;
constexpr std::uint16_t kGearMember = 0xD853;
constexpr std::uint16_t kFromBag = 0xD854;
constexpr std::uint16_t kBagKind = 0xD855;

constexpr TextKey kUnusableItem = 22;
constexpr TextKey kTransferError = 44;
constexpr TextKey kMaxHpIncrease = 164;
constexpr TextKey kOverflowFirst = 272;
constexpr TextKey kOverflowSecond = 273;

constexpr std::uint16_t kIconSegment = 0x9000;
// An icon is four 16-bit tile words, eight bytes, so icon k starts at 0x3F46 + 8 * k in the
// segment.
constexpr std::uint16_t kIconWords = 0x3F46;
// Indexed by position in the two-column grid. The last two are swapped: position 2 shows icon 3
// and position 3 shows icon 2.
constexpr std::array<int, 4> kIconOf = {0, 1, 3, 2};
constexpr std::uint16_t kArrowUp = 0x1FF0;
constexpr std::uint16_t kArrowDown = 0x9FF0;  // the same tile upside down

constexpr int kDialogRowY = 26;
constexpr int kDialogRowStep = 12;
constexpr int kDialogDetailY = 127;

std::uint8_t dialog_ram(emu::Wsc& wsc, int address) {
  return wsc.read8(static_cast<std::uint32_t>(address) & 0xFFFF);
}

// Low byte first: 0x34 followed by 0x12 gives 0x1234.
int dialog_ram16(emu::Wsc& wsc, int address) {
  return dialog_ram(wsc, address) | dialog_ram(wsc, address + 1) << 8;
}

// The gear list starts 15 bytes into the record, just after the four stat bytes at 11 to 14. The
// member byte is capped at 3 so a stray value can't select a fifth record.
std::uint16_t gear_slots(emu::Wsc& wsc) {
  const int member = std::min<int>(dialog_ram(wsc, kGearMember), 3);
  return static_cast<std::uint16_t>(party_rows::record(member) + 15);
}

std::u32string dialog_text(emu::Wsc& wsc, const char* key) {
  return host_text(wsc, key, U"");
}

}  // namespace

// Drops the earlier subscriptions and state first, so it can be called again. The handlers capture
// this object, the machine and the inventory pointer, which must stay valid for as long as the
// handlers can run; a null inventory is allowed.
void ItemDialogUi::install(emu::Wsc& wsc, InventoryUi* inventory) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  reset();
  Session& session = Session::of(wsc);
  // Taken now so that the next frame() sees no change of generation and doesn't reset.
  generation = session.generation;
  hooks::Registry& registry = session.registry;
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(registry.subscribe(
      hooks::Event::item_selector, [this, machine, inventory](Machine&, const hooks::Args& args) {
        on_selector(*machine, args, inventory);
      }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::item_message,
      [this, machine](Machine&, const hooks::Args& args) { on_message(*machine, args); }));
  subscriptions.push_back(registry.subscribe(hooks::Event::inventory_tab,
                                             [this, machine](Machine&, const hooks::Args& args) {
                                               // Runs before the origin is set: if the generation
                                               // has changed, the reset happens here and can't wipe
                                               // the new origin later.
                                               frame(*machine);
                                               if (args.a != 0) origin = kFromInventory;
                                             }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::party_menu, [this, machine](Machine&, const hooks::Args& args) {
        frame(*machine);
        // These four values set the gear origin and other non-zero values clear it, which also
        // hides a pending message because active() needs an origin for one. Zero leaves the origin
        // as it was.
        if (args.a == 3 || args.a == 5 || args.a == 6 || args.a == 9) {
          origin = kFromGear;
        } else if (args.a != 0) {
          origin = 0;
        }
      }));
}

// Leaves `generation` and `snapshot` alone. The snapshot is read only for the crystal chooser, and
// on_selector fills it before that kind can be viewed.
void ItemDialogUi::reset() {
  kind = 0;
  message = 0;
  origin = 0;
  scroll_top = 0;
  message_key = 0;
  amount = 0;
  line.reset();
}

void ItemDialogUi::on_selector(emu::Wsc& wsc, const hooks::Args& args, InventoryUi* inventory) {
  frame(wsc);
  // Zero closes the dialog; values above 5 count as the crystal chooser.
  kind = std::clamp(args.a, 0, kCrystals);
  message = 0;
  // A closing event keeps the old origin, since the message that follows needs it to be shown and
  // to find its list.
  if (args.a >= 1) origin = args.b == 0 ? kFromInventory : args.b == 1 ? kFromGear : kFromElsewhere;
  scroll_top = 0;
  line.reset();
  if (kind != kCrystals) return;
  // Freezes the tab's cursor, scroll and count for the list behind the chooser. Without a live tab
  // screen, a temporary one reads them from game RAM.
  if (inventory != nullptr) {
    snapshot = inventory->view(wsc);
  } else {
    InventoryUi fresh;
    snapshot = fresh.view(wsc);
  }
  snapshot.marked = -1;
  snapshot.tab_focus = false;
}

void ItemDialogUi::on_message(emu::Wsc& wsc, const hooks::Args& args) {
  frame(wsc);
  message = std::clamp(args.a, 0, 3);
  // Only the third message carries a text key and an amount; the others leave the stored pair
  // unchanged.
  if (args.a >= 3) {
    message_key = args.b;
    amount = args.c;
  }
  line.reset();
}

// A new session generation discards the dialog state, so a dialog from the earlier generation
// isn't drawn over the new one.
void ItemDialogUi::frame(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (generation != now) {
    generation = now;
    reset();
  }
  // The returned view is dropped; the call is made for its side effects, which are keeping
  // `scroll_top` and the detail line up to date.
  if (active()) view(wsc);
}

// Gathers what the drawing methods need, filling only the parts that the current dialog or message
// uses. It isn't a pure read: it can move `scroll_top` and updates `line`.
ItemDialogUi::View ItemDialogUi::view(emu::Wsc& wsc) {
  View v;
  v.kind = kind;
  v.message = message;
  if (message == 3) {
    const auto key = static_cast<TextKey>(message_key);
    // A key past the table gets an empty name instead of an out-of-range read.
    const std::string name = key < kTextKeys.size() ? kTextKeys[key].name : "";
    const std::u32string game = menu_text(wsc, key);
    // The text goes to token form first, so that the amount can be filled in by name. Glyph
    // conversion comes last and so covers the inserted digits too.
    const std::u32string tokens = utf8_to_u32(text_tokens(name, name_utf8(game), false).text);
    TextValues values;
    values.set(U"amount",
               decimal_text(static_cast<unsigned>(amount), message_key == kMaxHpIncrease ? 3 : 2));
    v.message_text = with_wsc_glyphs(with_values(tokens));
  }
  v.origin = origin;

  // The item being used. An index of 8 on an eight-slot list reads the pair after the list, as
  // the game's own index does (a read only).
  std::uint16_t base = 0;
  // From the gear screens the item is in the bag or in the member's own gear; for the other
  // origins the tab shown decides between bag and key items.
  if (origin == kFromGear) {
    base = dialog_ram(wsc, kFromBag) != 0 ? kDialogBag : gear_slots(wsc);
  } else {
    base = dialog_ram(wsc, kSide) == 0 ? kDialogBag : kDialogKeyItems;
  }
  const int index = std::min<int>(dialog_ram(wsc, kItemIndex), 8);
  // For the bag, index 8 gives 0xD07C + 16 = 0xD08C, the first key-item pair.
  const auto at = static_cast<std::uint16_t>(base + 2 * index);
  const ItemRow used =
      item_row(wsc, dialog_ram(wsc, at), dialog_ram(wsc, at + 1), base == kDialogKeyItems);
  v.item_name = used.name;
  v.item_id = used.id;

  v.target = std::min<int>(dialog_ram(wsc, kTargetMember), 3);
  v.floor = dialog_ram(wsc, kFloor);
  v.top_floor = dialog_ram(wsc, kTopFloor);
  v.crystal = std::min<int>(dialog_ram(wsc, kItemIndex), 3);
  const std::uint8_t crystals = dialog_ram(wsc, kCrystalsByte);
  // 0x3A gives 3 crystals, while 0x0F and 0x50 give none. The range limits the count to 4, the
  // size of `kIconOf`.
  v.crystals = crystals >= 0x10 && crystals <= 0x4F ? crystals >> 4 : 0;

  // The target dialog draws party rows instead of a list, so it needs no rows, even with a message
  // up.
  if ((kind == 0 && message == 0) || kind == kTarget) return v;
  if (kind == kCrystals) {
    v.row_count = InventoryUi::kVisibleRows;
    v.tab = snapshot.tab;
    v.cursor = snapshot.cursor;
    v.top = snapshot.top;
    v.count = snapshot.count;
    for (int i = 0; i < v.row_count; ++i) {
      // The position comes from the snapshot, but the rows are read again so their contents stay
      // current.
      v.rows[static_cast<std::size_t>(i)] = inventory_row(wsc, v.tab, v.top + i);
    }
    const int shown = v.cursor - v.top;
    // The snapshot's cursor is always on a visible row; the clamp keeps a hand-made one inside.
    v.selected = v.rows[static_cast<std::size_t>(std::clamp(shown, 0, v.row_count - 1))];
    // Places the chooser by the cursor's row: row 0 gives 24, row 1 gives 30, row 4 gives 66. From
    // row 5 on it stays at 71, where its 56 pixels end at 127, just above the detail line.
    v.crystal_y = shown < 1 ? 24 : 18 + std::min(12 * shown, 53);
    // Cursors stay below 16, so adding 16 * tab gives each row its own number: row 3 is 3 on the
    // first tab and 19 on the second.
    line.update(wsc.frame_counter, v.cursor + 16 * v.tab, v.selected.description,
                v.selected.class_word, 212);
    return v;
  }
  // Messages and the travel dialog share the short three-row list; what is left here is refill and
  // discard.
  if (message != 0 || kind == kTravel) {
    message_rows(wsc, v);
    return v;
  }
  list_rows(wsc, v);
  return v;
}

// Three rows of the list the item came from, around its cursor.
void ItemDialogUi::message_rows(emu::Wsc& wsc, View& v) {
  v.row_count = 3;
  const bool gear = origin == kFromGear;
  const bool second = dialog_ram(wsc, kSide) != 0;
  if (gear && !second) {
    v.count = 8;
    v.tab = 0;
    v.cursor = dialog_ram(wsc, kFirstCursor);
    v.gear = true;
  } else if (gear) {
    // The right side of the gear screen can show either list, so its length follows the kind: nine
    // key items or eight bag slots.
    v.key_items = dialog_ram(wsc, kBagKind) == 1;
    v.count = v.key_items ? 9 : 8;
    v.tab = 1;
    v.cursor = dialog_ram(wsc, kSecondCursor);
    v.gear = true;
  } else {
    v.tab = second ? 1 : 0;
    v.count = second ? 9 : 10;
    // The two cursor bytes are adjacent, so the tab number selects 0xD842 or 0xD843.
    v.cursor = dialog_ram(wsc, kFirstCursor + v.tab);
  }
  v.cursor = std::clamp(v.cursor, 0, v.count - 1);
  // Keeps the cursor on the middle row except at the ends. With 10 entries, cursor 5 shows rows 4
  // to 6, cursor 0 shows 0 to 2 and cursor 9 shows 7 to 9.
  v.top = std::clamp(v.cursor - 1, 0, v.count - 3);
  for (int i = 0; i < v.row_count; ++i) {
    const int n = v.top + i;
    ItemRow& row = v.rows[static_cast<std::size_t>(i)];
    if (gear && !second) {
      const auto at = static_cast<std::uint16_t>(gear_slots(wsc) + 2 * n);
      row = item_row(wsc, dialog_ram(wsc, at), dialog_ram(wsc, at + 1), false);
    } else if (gear) {
      row = inventory_row(wsc, v.key_items ? 1 : 0, n);
    } else {
      row = inventory_row(wsc, v.tab, n);
    }
  }
  // The two clamps above keep this index between 0 and 2.
  v.selected = v.rows[static_cast<std::size_t>(v.cursor - v.top)];
  line.update(wsc.frame_counter, v.cursor + 16 * v.tab, v.selected.description,
              v.selected.class_word, 212);
}

// The bag's seven visible rows of the refill and overflow-discard lists.
void ItemDialogUi::list_rows(emu::Wsc& wsc, View& v) {
  v.count = 8;
  v.row_count = 7;
  const bool gear = origin == kFromGear;
  // Only a refill started from gear uses the gear headings; a discard is drawn as the item tab
  // whatever its origin.
  v.gear = gear && kind == kRefill;
  v.tab = v.gear ? 1 : 0;
  if (kind == kRefill) {
    v.cursor = dialog_ram(wsc, gear ? kSecondCursor : kFirstCursor);
    // The item being used is marked only if it lies in the bag list shown here. Otherwise `marked`
    // stays -1, which matches no row.
    const bool same_list = gear ? dialog_ram(wsc, kFromBag) != 0 : dialog_ram(wsc, kSide) == 0;
    if (same_list) v.marked = dialog_ram(wsc, kItemIndex);
  } else {
    // The discard cursor is kept as two words, a base and an offset: 1 + 6 is slot 7.
    v.cursor = dialog_ram16(wsc, kDiscardBase) + dialog_ram16(wsc, kDiscardOffset);
  }
  v.cursor = std::clamp(v.cursor, 0, 7);
  int t = scroll_top;
  // Eight slots in seven rows leave a top of 0 or 1. Cursor 7 moves it to 1, where it stays until
  // the cursor reaches 0, so the list doesn't jump on each step.
  if (v.cursor < t) t = v.cursor;
  if (v.cursor >= t + 7) t = v.cursor - 6;
  t = std::clamp(t, 0, 1);
  scroll_top = t;
  v.top = t;
  for (int i = 0; i < v.row_count; ++i) {
    v.rows[static_cast<std::size_t>(i)] = inventory_row(wsc, 0, v.top + i);
  }
  v.selected = v.rows[static_cast<std::size_t>(v.cursor - v.top)];
}

HostScreen::Picture ItemDialogUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  // Must come before active(), because a generation change may close the dialog here.
  frame(wsc);
  Picture picture = wsc.framebuffer_rgb(mode, gb, false, false);
  if (!active()) return picture;
  Chrome chrome(wsc, picture, mode, gb);
  if (!chrome.art_ready()) return picture;
  const View v = view(wsc);
  // Returns before the full-screen window below, as the chooser is drawn over the item tab's own
  // list.
  if (v.kind == kCrystals) {
    draw_crystals(chrome, wsc, v);
    return picture;
  }
  const std::u32string m = v.message == 1   ? key_text(wsc, kUnusableItem)
                           : v.message == 2 ? key_text(wsc, kTransferError)
                                            : v.message_text;
  chrome.window(0, 0, 224, 144, Window::active);
  if (v.kind == kTarget) {
    draw_target(chrome, wsc, v, m, gb);
  } else {
    draw_list(chrome, wsc, v, m);
  }
  return picture;
}

void ItemDialogUi::draw_crystals(Chrome& chrome, emu::Wsc& wsc, const View& v) {
  InventoryUi::View list = snapshot;
  // The snapshot's rows date from the opening of the chooser; the freshly read ones replace them.
  list.rows = v.rows;
  InventoryUi::draw_list(chrome, wsc, list, false);
  chrome.window(88, v.crystal_y, 80, 56, Window::active);
  Machine m = Machine::of(wsc);
  for (int i = 0; i < v.crystals; ++i) {
    const int k = kIconOf[static_cast<std::size_t>(i)];
    // Two columns 32 pixels apart and two rows 24 apart: icon 3 lands at x 142, 32 below the
    // window's top.
    const int x = 110 + 32 * (i % 2);
    const int y = v.crystal_y + 8 + 24 * (i / 2);
    for (int q = 0; q < 4; ++q) {
      // Icon 3, quarter 1 reads 0x3F46 + 24 + 2 = 0x3F60.
      const auto at = static_cast<std::uint16_t>(kIconWords + 8 * k + 2 * q);
      const auto word = static_cast<std::uint16_t>(
          m.rd8(kIconSegment, at) | m.rd8(kIconSegment, static_cast<std::uint16_t>(at + 1)) << 8);
      chrome.tile(word, x + 8 * (q % 2), y + 8 * (q / 2), false, false, false);
    }
  }
  chrome.hand(92 + 32 * (v.crystal % 2), v.crystal_y + 8 + 24 * (v.crystal / 2));
  line.draw(chrome, kDialogDetailY, 0, Chrome::kWidth);
}

void ItemDialogUi::draw_target(Chrome& chrome, emu::Wsc& wsc, const View& v, std::u32string_view m,
                               bool gb) {
  const std::u32string title = dialog_text(wsc, "ui_item_target");
  // Capped so that the window, 12 wider than the text, is at most the 224-pixel screen width.
  const int w = std::min(Chrome::text_width(title), 212);
  chrome.window(0, 0, w + 12, 16, Window::active);
  chrome.text(title, 5, 5, Ink::text, 212, Window::active, true);
  // Rows start at 16, 41, 66 and 91; the next step would be 116, where the bottom window begins.
  for (int member = 0; member < 4; ++member) {
    draw_party_row(chrome, wsc, member, 16 + 25 * member, member == v.target, gb, false);
  }
  chrome.window(0, 116, 224, 28, Window::active);
  if (v.message != 0) {
    chrome.text(m, 5, 120, Ink::text, 212, Window::active, true);
  } else {
    chrome.item(v.item_id, v.item_name, 5, 120, Ink::text, 212, Window::active);
  }
}

void ItemDialogUi::draw_list(Chrome& chrome, emu::Wsc& wsc, const View& v, std::u32string_view m) {
  chrome.tabbed_window(0, 0, 224, v.row_count == 7 ? 128 : 64, 20, 112, v.tab);
  const Ink left = v.tab == 0 ? Ink::text : Ink::dim;
  const Ink right = v.tab == 1 ? Ink::text : Ink::dim;
  if (v.gear) {
    const std::u32string gear = dialog_text(wsc, "ui_party_gear");
    const std::u32string side =
        dialog_text(wsc, v.key_items ? "ui_inventory_keys" : "ui_inventory_items");
    // Each heading is centred in its 112-pixel half: a 40-pixel text starts at 36 on the left, or
    // at 148 on the right.
    chrome.text(gear, (112 - Chrome::text_width(gear)) / 2, 7, left, 100, Window::active, true);
    chrome.text(side, 112 + (112 - Chrome::text_width(side)) / 2, 7, right, 100, Window::active,
                true);
  } else {
    chrome.text(dialog_text(wsc, "ui_inventory_items"), 42, 7, left, 65, Window::active, true);
    chrome.text(dialog_text(wsc, "ui_inventory_keys"), 141, 7, right, 63, Window::active, true);
  }
  for (int i = 0; i < v.row_count; ++i) {
    const ItemRow& row = v.rows[static_cast<std::size_t>(i)];
    const int n = v.top + i;
    const int y = kDialogRowY + kDialogRowStep * i;
    // The cursor's colour wins when the cursor stands on the marked row, and the second pointer
    // below is left out there.
    const Ink ink = n == v.cursor ? Ink::text : n == v.marked ? Ink::highlight : Ink::dim;
    chrome.item(row.id, row.name, 17, y, ink, 170, Window::active);
    if (n == v.marked && n != v.cursor) chrome.cursor(6, y, true, 8);
    chrome.text(row.uses, 206 - Chrome::text_width(row.uses), y, Ink::text, 24, Window::active,
                true);
  }
  if (v.top > 0) chrome.more_above(v.tab == 0 ? 100 : 212, 20);
  if (v.top + v.row_count < v.count) {
    // The arrow sits 8 pixels above the window drawn next, which starts at 60 for a message, 112
    // for refill and discard, and 64 for travel.
    chrome.more_below(212, v.message != 0 ? 52 : v.row_count == 7 ? 104 : 56);
  }
  chrome.cursor(6, kDialogRowY + kDialogRowStep * (v.cursor - v.top), true, 8);

  // A message takes precedence over the dialog kind. These lower windows are painted after the
  // list because they overlap its frame.
  if (v.message != 0) {
    chrome.window(0, 60, 224, 67, Window::active);
    chrome.text(m, 5, 70, Ink::text, 212, Window::active, true);
    line.draw(chrome, kDialogDetailY, 0, Chrome::kWidth);
  } else if (v.kind == kRefill) {
    chrome.window(0, 112, 224, 32, Window::active);
    chrome.text(dialog_text(wsc, "ui_item_refill_hint"), 5, 118, Ink::text, 212, Window::active,
                true);
  } else if (v.kind == kDiscard) {
    chrome.window(0, 112, 224, 32, Window::active);
    chrome.text(key_text(wsc, kOverflowFirst), 5, 118, Ink::text, 212, Window::active, true);
    chrome.text(key_text(wsc, kOverflowSecond), 5, 130, Ink::text, 212, Window::active, true);
  } else if (v.kind == kTravel) {
    chrome.window(0, 64, 224, 16, Window::active);
    chrome.item(v.item_id, v.item_name, 5, 68, Ink::text, 212, Window::active);
    chrome.window(0, 80, 96, 34, Window::active);
    const std::string floor = std::to_string(v.floor);
    chrome.text(host_text(wsc, "ui_item_floor", std::u32string(floor.begin(), floor.end())), 17, 93,
                Ink::text, 68, Window::active, true);
    // Floor 1 is the lowest choice. With a top floor of 5, floor 1 shows only the up arrow, floor
    // 5 only the down arrow and floor 3 both.
    if (v.floor < v.top_floor) chrome.tile(kArrowUp, 6, 85, false, false, false);
    if (v.floor >= 2) chrome.tile(kArrowDown, 6, 97, false, false, false);
    line.draw(chrome, kDialogDetailY, 0, Chrome::kWidth);
  }
}

}  // namespace tamrok::game
