// The service screen's picture: the party screens (buy and equip, inn, temple, recruitment and
// replacement) and the shop screens (main menu, lists and confirmations), with the message box
// any of them may carry.

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/wrap.h"
#include "game/ui/party_rows/party_rows.h"
#include "game/ui/readers/ui_readers.h"
#include "game/ui/service_screen/service_ui.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;
namespace ram = service_ram;

constexpr int kMaxListItems = 252;
constexpr int kSellRows = 8;
constexpr int kMessageWidth = 154;

std::uint8_t byte_at(emu::Wsc& wsc, int address) {
  return wsc.read8(static_cast<std::uint32_t>(address) & 0xFFFF);
}

// The number is little-endian, so reading starts at the highest address: bytes 0x10, 0x27, 0, 0
// give 10,000.
std::uint32_t u32_at(emu::Wsc& wsc, int address) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | byte_at(wsc, address + i);
  return v;
}

// The price is put together from four single-byte table reads, lowest byte in column 0, so an
// edited price table takes effect here.
std::uint32_t item_price(const Machine& m, int item) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) {
    v = v << 8 | table_u8(m, Table::item_prices, static_cast<std::uint32_t>(item),
                          static_cast<std::uint32_t>(i));
  }
  return v;
}

void text(Chrome& chrome, std::u32string_view line, int x, int y, int width) {
  chrome.text(line, x, y, Ink::text, width, Window::active, true);
}

// The item being bought behind its class symbol.
std::u32string bought_item(emu::Wsc& wsc) {
  const std::uint8_t id = byte_at(wsc, ram::kItem);
  // Only the name is taken from the row, so its uses text plays no part.
  const ItemRow row = item_row(wsc, id, 1, false);
  return Chrome::item_run(id, row.name, false);
}

}  // namespace

// Two answers side by side, with the cursor 11 pixels before the chosen one; any nonzero
// `selected` means the second. `dy` moves texts and cursor together, `cursor_dy` the cursor alone.
void ServiceUi::choices(Chrome& chrome, emu::Wsc& wsc, int selected, TextKey first, TextKey second,
                        int dy, int cursor_dy) {
  text(chrome, menu_text(wsc, first), 17, 130 + dy, 65);
  text(chrome, menu_text(wsc, second), 93, 130 + dy, 65);
  chrome.cursor(selected == 0 ? 6 : 82, 130 + dy + cursor_dy, true, 7);
}

// Item names go in before wrapping, so the line breaks fit the final text. `h` sizes only the
// frame, and rows are not cut to it: with rows 12 pixels apart from y + 4, a height of 28 holds
// two and 48 holds three.
void ServiceUi::message_box(Chrome& chrome, emu::Wsc& wsc, int key, int y, int h) {
  std::u32string message = menu_text(wsc, static_cast<TextKey>(key));
  static constexpr std::u32string_view kItemToken = U"{item}";
  const std::u32string item = bought_item(wsc);
  // The search goes on after each inserted name, so a name is never expanded again.
  for (std::size_t at = message.find(kItemToken); at != std::u32string::npos;
       at = message.find(kItemToken, at + item.size())) {
    message.replace(at, kItemToken.size(), item);
  }
  chrome.window(0, y, 164, h, Window::active);
  const WrapResult wrapped = wrap_text(message, kMessageWidth, false, false);
  for (std::size_t j = 0; j < wrapped.rows.size(); ++j) {
    text(chrome, wrapped.rows[j].text, 5, y + 4 + 12 * static_cast<int>(j), kMessageWidth);
  }
}

HostScreen::Picture ServiceUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  frame(wsc);
  if (!up()) return wsc.framebuffer_rgb(mode, gb, false, false);
  // Backdrops are indexed by colour mode and font: bit 1 for corrected colours, bit 0 for Game
  // Boy, so both together give 3.
  const std::size_t which = (mode == emu::kColorCorrected ? 2 : 0) + (gb ? 1 : 0);
  // A backdrop without exactly one screen of pixels is passed over for the current framebuffer.
  // The chosen one is copied, so drawing does not mark the stored backdrop.
  Picture picture = backdrops[which].size() == static_cast<std::size_t>(Chrome::kPixels)
                        ? backdrops[which]
                        : wsc.framebuffer_rgb(mode, gb, false, false);
  Chrome chrome(wsc, picture, mode, gb);
  const Entry top = states.back();
  const int k = top.kind;
  // The range test depends on the order of the kinds: the temple, recruitment and replacement
  // screens reach `draw_party` only if their values lie between kInn and kReplace.
  if (k == kEquip || (k >= kInn && k <= kReplace)) {
    draw_party(chrome, wsc, top, gb);
  } else {
    draw_shop(chrome, wsc, top);
  }
  return picture;
}

void ServiceUi::draw_party(Chrome& chrome, emu::Wsc& wsc, const Entry& top, bool gb) {
  const int k = top.kind;
  chrome.window(0, 0, 224, 16, Window::active);
  if (k == kEquip) {
    text(chrome, bought_item(wsc), 5, 4, 214);
  } else {
    const TextKey title = k == kInn ? 172 : k == kTemple ? 185 : 192;
    text(chrome, menu_text(wsc, title), 5, 4, 214);
  }
  // The highlighted member comes from a different RAM byte on each screen. The inn uses -1, which
  // matches no row.
  const int h = k == kEquip     ? byte_at(wsc, ram::kEquipMember)
                : k == kInn    ? -1
                : k == kTemple ? byte_at(wsc, ram::kChoice)
                               : byte_at(wsc, ram::kPartyMember);
  for (int i = 0; i < 4; ++i) {
    // No member is highlighted while a message is up or the replacement is being confirmed.
    party_row(chrome, wsc, i, 16 + 25 * i, k != kReplaceConfirm && top.message < 0 && i == h, gb,
              true);
  }
  party_gold(chrome, wsc, true);
  chrome.window(0, 116, 164, 28, Window::active);
  // A message takes the place of the prompt, the answers and the side boxes, so the rest of the
  // method is skipped.
  if (top.message >= 0) {
    message_box(chrome, wsc, top.message, 116, 28);
    return;
  }
  switch (k) {
    case kInn: {
      chrome.window(164, 16, 60, 44, Window::active);
      const std::u32string price = number(u32_at(wsc, ram::kPrice));
      text(chrome, price, 218 - Chrome::text_width(price), 22, 50);
      const std::u32string kero = host_text(wsc, "ui_party_kero", U"");
      // The width is capped at 50 before aligning, so a long word starts at x 168 and stays inside
      // the box instead of running out to the left.
      text(chrome, kero, 218 - std::min(Chrome::text_width(kero), 50), 34, 50);
      text(chrome, host_text(wsc, "ui_service_inn_rate", U""), 168, 46, 52);
      text(chrome, menu_text(wsc, 173), 5, 120, 154);
      // The Game Boy font sits a pixel lower in its cell; the cursor follows it.
      choices(chrome, wsc, byte_at(wsc, ram::kChoice), 175, 176, 2, gb ? 1 : 0);
      break;
    }
    case kTemple:
      chrome.window(164, 16, 60, 16, Window::active);
      text(chrome, host_text(wsc, "ui_service_revive_price", U""), 169, 20, 50);
      text(chrome, host_text(wsc, "ui_service_revive_question", U""), 5, 120, 154);
      break;
    case kRecruit:
    case kReplace:
      text(chrome, menu_text(wsc, k == kRecruit ? 193 : 190), 5, 120, 154);
      break;
    case kReplaceConfirm:
      text(chrome, menu_text(wsc, 191), 5, 120, 154);
      choices(chrome, wsc, byte_at(wsc, ram::kChoice), 194, 195, 2, 0);
      break;
    default:  // buying to equip
      text(chrome, menu_text(wsc, 222), 5, 120, 154);
      break;
  }
}

void ServiceUi::draw_shop(Chrome& chrome, emu::Wsc& wsc, const Entry& top) {
  chrome.window(0, 0, 224, 16, Window::active);
  text(chrome, menu_text(wsc, 216), 5, 4, 214);
  party_gold(chrome, wsc, false);
  if (top.kind != kShop) {
    draw_list(chrome, wsc, top);
    return;
  }
  const std::u32string prompt = menu_text(wsc, 217);
  // The box grows with the prompt: 100 pixels of text give a width of 112. The cap of 212 stops it
  // at 224, the full screen width.
  chrome.window(0, 24, std::min(Chrome::text_width(prompt), 212) + 12, 20, Window::active);
  text(chrome, prompt, 5, 30, 214);
  chrome.window(0, 44, 64, 44, Window::active);
  const char* commands[] = {"ui_service_buy", "ui_service_sell", "ui_service_exit"};
  for (int i = 0; i < 3; ++i) text(chrome, host_text(wsc, commands[i], U""), 17, 50 + 12 * i, 42);
  // A choice byte above 2 is shown as the last command, so the cursor always stands beside one of
  // the three.
  chrome.cursor(6, 50 + 12 * std::min<int>(byte_at(wsc, ram::kChoice), 2), true, 7);
}

void ServiceUi::draw_list(Chrome& chrome, emu::Wsc& wsc, const Entry& top) {
  const int k = top.kind;
  const bool selling = k == kSell || k == kSale;
  const bool confirmation = k == kPurchase || k == kSale;
  // Confirmations show one row fewer, which ends the list's frame at y 78 instead of 90.
  const int r = confirmation ? 4 : 5;
  int n = kSellRows;
  int c = 0;
  if (selling) {
    c = std::min<int>(byte_at(wsc, ram::kSellCursor), kSellRows - 1);
  } else {
    // A count of 0 is raised to 1, so that n - 1 below is a valid row.
    n = std::clamp<int>(byte_at(wsc, ram::kBuyCount), 1, kMaxListItems);
    // tamrok: the game's cursor may lie past its list; the last row stands for it so that the
    // selected row, its detail and the row cursor are always of a drawn row.
    c = std::min(byte_at(wsc, ram::kBuyRow) + byte_at(wsc, ram::kBuyScroll), n - 1);
  }
  // The view moves only as far as needed to show the cursor: with five rows and t = 0, cursor 6
  // gives t = 2 and shows rows 2-6. The clamp then avoids blank rows at the end and gives 0 for
  // short lists.
  int t = scroll_top;
  if (c < t) t = c;
  if (c >= t + r) t = c - r + 1;
  t = std::clamp(t, 0, std::max(n - r, 0));
  // The position is kept for the next picture. Going from five rows to four with the cursor on the
  // fifth therefore scrolls by one.
  scroll_top = t;

  chrome.window(0, 16, 164, 12 * r + 14, Window::active);
  Machine m = Machine::of(wsc);
  const int shop = byte_at(wsc, ram::kShop);
  ItemRow selected;
  for (int i = 0; i < r && t + i < n; ++i) {
    const int p = t + i;
    const int y = 23 + 12 * i;
    ItemRow row;
    std::u32string price;
    if (selling) {
      row = inventory_row(wsc, 0, p);
      // A bag slot is two bytes, the item and then its uses.
      const std::uint8_t id = byte_at(wsc, ram::kBag + 2 * p);
      const std::uint8_t uses = byte_at(wsc, ram::kBag + 2 * p + 1);
      // A slot with 0xFF uses gets no price, and the empty text skips the number below.
      if (uses != 0xFF) {
        // During a sale's confirmation, the chosen row shows the price from game RAM, the same
        // value the offer line reads, so the two agree. The other rows work theirs out from the
        // item's price and uses.
        price = k == kSale && p == c
                    ? number(u32_at(wsc, ram::kPrice))
                    : number(sell_price(item_price(m, id), uses,
                                        table_u8(m, Table::items, id, 3)));
      }
    } else {
      // In the shop that sells everything, the list position is itself the item number. Other
      // shops look it up in their table row.
      const int item = shop == kEveryItemShop
                           ? p
                           : table_u8(m, Table::shops, static_cast<std::uint32_t>(shop),
                                      static_cast<std::uint32_t>(p));
      row = item_row(wsc, static_cast<std::uint8_t>(item), 1, false);
      price = number(item_price(m, item));
    }
    chrome.item(row.id, row.name, 17, y - 1, Ink::text, 114, Window::active);
    if (!price.empty()) {
      const std::string digits(price.begin(), price.end());
      chrome.numerals(digits, 156 - Chrome::numerals_width(digits), y, Ink::text);
    }
    // The scrolling above keeps c among the drawn rows, so `selected` is filled by the time the
    // detail line needs it.
    if (p == c) selected = row;
  }
  if (t > 0) chrome.more_above(152, 19);
  if (t + r < n) chrome.more_below(152, 12 * r + 23);
  // The list cursor gives way to the answer cursor during a confirmation, and is hidden under a
  // message.
  if (!confirmation && top.message < 0) chrome.cursor(6, 22 + 12 * (c - t), true, 8);

  // A message is tested first, so it replaces the confirmation box when both apply.
  if (top.message >= 0) {
    message_box(chrome, wsc, top.message, 96, 48);
  } else if (confirmation) {
    chrome.window(0, 96, 164, 48, Window::active);
    const bool sale = k == kSale;
    text(chrome,
         sale ? host_text(wsc, "ui_service_sale_offer", number(u32_at(wsc, ram::kPrice)))
              : menu_text(wsc, 207),
         5, 102, 154);
    // A sale takes the item from the bag slot under the cursor, a purchase from the RAM byte for
    // the item being bought.
    const std::uint8_t id = sale ? byte_at(wsc, ram::kBag + 2 * c) : byte_at(wsc, ram::kItem);
    const ItemRow item = item_row(wsc, id, 1, false);
    chrome.item(item.id, item.name, 5, 114, Ink::text, 154, Window::active);
    if (sale) {
      choices(chrome, wsc, byte_at(wsc, ram::kSaleChoice), 211, 212, 0, 0);
    } else {
      choices(chrome, wsc, byte_at(wsc, ram::kPurchaseChoice), 208, 209, 0, 0);
    }
  } else {
    // Selling adds 256 to the row. Buying uses at most 0-251, so the two lists never pass the same
    // number for different rows.
    line.update(wsc.frame_counter, selling ? c + 256 : c, selected.description,
                selected.class_word, 212);
    line.draw(chrome, 95, 0, Chrome::kWidth);
  }
}

}  // namespace tamrok::game
