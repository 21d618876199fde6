// The buy menu's stock list, bank 0x34 (0x34A67A-0x34A83D): three entries of the shop's list at a
// time in the message box, each with its item entry and price, arrows on the box's border while
// more lies above or below, the entry under the cursor loaded with its price, and the item names
// of the purchase messages.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/item_rows/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using namespace shops;

constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemRecords = 0x41E0;  // 0x9000: one word per item
constexpr std::uint16_t kFirstStockRow = 0x0E05;
constexpr std::uint8_t kPriceColumn = 20;
constexpr std::uint8_t kBlankName = 0xD9;
constexpr int kLongestName = 64;

// The item's full uses, byte 3 of its record; BX ends at the record.
std::uint8_t full_uses(Machine& m, std::uint8_t id) {
  m.regs->bx = m.rd16(kItemSegment, static_cast<std::uint16_t>(kItemRecords + 2 * id));
  return table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(m.regs->bx + 3));
}

// The item's u32 price into RAM 0xD84C-0xD84F; BX = 4 x id, AX the high word.
void load_price(Machine& m, std::uint8_t id) {
  m.regs->bx = static_cast<std::uint16_t>(4 * id);
  std::uint8_t bytes[4];
  for (int k = 0; k < 4; ++k) {
    bytes[k] = table_at(m, Table::item_prices, m.regs->cs,
                        static_cast<std::uint16_t>(kPrices + m.regs->bx + k));
  }
  m.wr16(m.regs->ss, kPrice, static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
  m.regs->ax = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
  m.wr16(m.regs->ss, kPrice + 2, m.regs->ax);
}

// SI at the shop's entry `index` in the shops table (the debug shop's list follows the table).
void stock_entry(Machine& m, std::uint8_t index) {
  m.set_al(m.rd8(m.regs->ss, kShopNumber));
  m.set_ah(10);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.ah());
  m.regs->si = static_cast<std::uint16_t>(kShopsTable + m.regs->ax + index);
}

std::uint8_t stock_byte(Machine& m) {
  return table_at(m, Table::shops, m.regs->cs, m.regs->si);
}

}  // namespace

namespace shops {

std::uint8_t last_stock_offset(Machine& m) {
  const std::uint8_t count = m.rd8(m.regs->ss, kStockCount);
  return count > 3 ? static_cast<std::uint8_t>(count - 3) : 0;
}

}  // namespace shops

void draw_shop_stock_item_core(Machine& m) {
  const std::uint8_t id = m.al();
  const std::uint16_t at = m.regs->bx;
  computed::push(m, m.regs->ds);
  m.regs->ds = m.regs->cs;
  m.regs->es = kItemSegment;
  m.set_dl(id);
  m.set_dh(full_uses(m, id));
  load_price(m, id);
  m.regs->ax = 1;
  m.regs->bx = at;
  draw_item_entry_core(m);
  format_amount_core(m, kPrice, kPrice + 2);
  gold_text(m, text_keys::draw_shop_stock_item_1, 1,
            static_cast<std::uint16_t>((at & 0xFF00) | kPriceColumn));
  m.regs->bx = at;
  m.regs->ds = computed::pop(m);
}

void draw_shop_stock_item(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_shop_stock_item_1})) return;
  draw_shop_stock_item_core(m);
  near_return_in_bank(m);
}

void draw_shop_stock_page_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  town::gold_window(m, text_keys::draw_shop_stock_page_1);
  m.regs->ds = m.regs->cs;
  m.regs->es = kItemSegment;
  const std::uint8_t offset = m.rd8(ss, kStockOffset);
  stock_entry(m, offset);
  // All three rows are drawn whatever the count, as the cartridge does.
  const std::uint16_t first = m.regs->si;
  for (int row = 0; row < 3; ++row) {
    m.regs->si = static_cast<std::uint16_t>(first + row);
    m.regs->cx = static_cast<std::uint16_t>(3 - row);
    m.set_al(stock_byte(m));
    m.regs->bx = static_cast<std::uint16_t>(kFirstStockRow + 0x100 * row);
    draw_shop_stock_item_core(m);
  }
  m.regs->si = static_cast<std::uint16_t>(first + 3);
  m.regs->cx = 0;

  // tamrok: the down arrow shows while the offset is below its bound (count - 3, at least 0);
  // the cartridge tests offset + 3 != count, which a list shorter than three never meets.
  const bool more_below = offset < last_stock_offset(m);
  const std::uint16_t arrows[2][3] = {{0x0D09, 0x1FF5, 0x1FD6}, {0x1109, 0x1FF6, 0x1FDC}};
  const bool shown[2] = {offset != 0, more_below};
  for (int i = 0; i < 2; ++i) {
    m.regs->dx = shown[i] ? arrows[i][1] : arrows[i][2];
    m.regs->ax = 1;
    m.regs->bx = arrows[i][0];
    m.regs->cx = 0x0101;
    fill_screen_rect_core(m);
  }

  stock_entry(m, static_cast<std::uint8_t>(offset + m.rd8(ss, kStockRow)));
  const std::uint8_t id = stock_byte(m);
  m.set_al(id);
  m.wr8(ss, kStockItem, id);
  m.set_al(full_uses(m, id));
  m.wr8(ss, kStockItem + 1, m.al());
  load_price(m, id);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
}

void draw_shop_stock_page(Machine& m) {
  if (!texts_or_decline(m,
                        {text_keys::draw_shop_stock_page_1, text_keys::draw_shop_stock_item_1})) {
    return;
  }
  draw_shop_stock_page_core(m);
  near_return_in_bank(m);
}

void draw_shop_item_name_core(Machine& m) {
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->ax);
  const std::uint8_t id = m.dl();
  m.set_al(id);
  m.set_ah(8);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.ah());
  const std::uint32_t name = name_record(m, NameTable::items, id);
  m.regs->ds = pointer_segment(name);
  m.regs->si = pointer_offset(name);
  m.regs->cx = 0;
  // tamrok: a name without its blank or end stops at 64 characters.
  while (m.regs->cx < kLongestName) {
    const std::uint8_t c = m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + m.regs->cx));
    if (c == kBlankName || c == 0xFF) break;
    ++m.regs->cx;
  }
  m.regs->ax = computed::pop(m);
  draw_text_n_white_core(m);
  m.regs->ds = computed::pop(m);
}

void draw_shop_item_name(Machine& m) {
  draw_shop_item_name_core(m);
  near_return_in_bank(m);
}

}  // namespace tamrok::game
