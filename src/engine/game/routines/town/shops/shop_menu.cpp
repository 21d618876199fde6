// The shop's command menu, bank 0x34 (0x349C62, 0x34A9B7): the field frozen, the shop's tiles,
// its stock counted in the shops table, and the three commands (buy, sell, leave) reached through
// the cartridge's handler table until B or a handler's CF = 1 closes the shop.

#include "game/data/reads/table_reads.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using namespace shops;

// The command menu is the outer level of the shop: it saves the field display, loads the shop's
// tiles, clears the cursor bytes the levels share, counts the stock and then loops over the
// commands. A looks up the chosen command's handler in a table in the bank and dispatches to it;
// CF on return decides whether the shop closes or its screen is drawn again. The shop number and
// stock count stay in RAM for the levels below. The saved display has to be restored before the
// caller's registers are put back.
constexpr std::uint16_t kCommandHandlers = 0x9DBE;  // CS: buy, sell, leave
constexpr int kShopScene = 1;
constexpr std::uint8_t kStockRowLength = 10;
constexpr std::uint8_t kDebugStock = 0xFC;

struct TileCopy {
  std::uint16_t first, count, segment, source;
};
// The shop's pictures, the stock list's arrows and the services' cursor and frame.
constexpr TileCopy kShopTiles[] = {{0x0080, 0x20, 0x9000, 0x2480},
                                   {0x00A0, 0x2C, 0x9000, 0x2AC0},
                                   {0x01F5, 0x02, 0x4000, 0xC85B},
                                   {0x00E4, 0x0C, 0x4000, 0xC89B}};

// These bytes are set to zero each time a shop opens, so no cursor or list position carries over
// from the last visit.
constexpr std::uint16_t kCursorBytes[] = {
    kCommandCursor, kStockRow,   kPurchaseChoice, kMemberCursor,  kSellSlot,    kSaleChoice,
    kStockOffset,   kStockCount, kStockItem,      kStockItem + 1, kBlinkCounter};

// Entries before the list's 0xFF end, at most a row's ten; the debug shop lists 252.
std::uint8_t count_stock(Machine& m, std::uint8_t shop) {
  m.set_al(shop);
  m.set_ah(kStockRowLength);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.ah());
  // Each shop has a row of ten bytes, so shop 3 starts 30 bytes into the table.
  m.regs->si = static_cast<std::uint16_t>(kShopsTable + m.regs->ax);
  m.regs->cx = kStockRowLength;
  std::uint8_t count = 0;
  // A full row has no 0xFF end, so CX stops the count at ten before the next shop's row is read.
  while (m.regs->cx != 0) {
    m.set_al(table_at(m, Table::shops, m.regs->cs, m.regs->si));
    if (m.al() == 0xFF) break;
    ++count;
    ++m.regs->si;
    --m.regs->cx;
  }
  if (shop == kDebugShop) count = kDebugStock;
  m.set_dl(count);
  return count;
}

}  // namespace

void draw_shop_main_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  // The shop number's lowest bit picks the title: odd shops get the second text in a window 7
  // columns wide, even ones the first text in 8.
  const bool odd = (m.rd8(m.regs->ss, kShopNumber) & 1) != 0;
  town::window(m, 1, 0x0001, odd ? 0x0307 : 0x0308);
  town::draw_key(m, odd ? text_keys::draw_shop_main_screen_2 : text_keys::draw_shop_main_screen_1,
                 0x0103);
  message_box(m);
  town::draw_key(m, text_keys::draw_shop_main_screen_3, 0x0E05);
  town::window(m, 1, 0x0519, 0x0504);
  town::draw_key(m, text_keys::draw_shop_main_screen_4, 0x061A);
  town::draw_key(m, text_keys::draw_shop_main_screen_5, 0x071A);
  town::draw_key(m, text_keys::draw_shop_main_screen_6, 0x081A);
  town::gold_window(m, text_keys::draw_shop_main_screen_7);
  // The flags are the one thing not put back: they stay as the drawing left them, so a caller
  // cannot rely on CF across this call.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_shop_main_screen(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_shop_main_screen_1, text_keys::draw_shop_main_screen_2,
                            text_keys::draw_shop_main_screen_3, text_keys::draw_shop_main_screen_4,
                            text_keys::draw_shop_main_screen_5, text_keys::draw_shop_main_screen_6,
                            text_keys::draw_shop_main_screen_7})) {
    return;
  }
  draw_shop_main_screen_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void run_shop_menu_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kShopScene));
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  const auto leave = [&m, &scene] {
    scene.dismiss();
    hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
  };
  // The shop number is taken before AX is cleared for the calls below, and kept in RAM because the
  // main screen reads it from there on every redraw.
  const std::uint8_t shop = m.al();
  m.wr8(ss, kShopNumber, shop);
  if (shop == kDebugShop) {
    // The debug shop's purse: 999,999 gold, whatever the party had.
    m.wr16(ss, kGold, 0x423F);
    m.wr16(ss, kGold + 2, 0x000F);
  }
  m.regs->ax = 0;
  m.regs->ds = 0;
  save_field_display_for_menu_core(m);
  // If CS changed while the field was being saved, the shop gives up here, before any tile is
  // copied or cursor byte cleared.
  if (m.regs->cs != cs) return leave();
  draw_empty_shop_description_sprites_core(m);
  for (const TileCopy& copy : kShopTiles) {
    m.regs->ax = copy.first;
    m.regs->cx = copy.count;
    m.regs->ds = copy.segment;
    m.regs->si = copy.source;
    copy_tiles_core(m);
  }
  m.regs->ds = 0;
  m.regs->ax = 0;
  m.regs->es = 0;
  for (const std::uint16_t at : kCursorBytes) m.wr8(ss, at, 0);
  // This has to follow the clearing loop, which zeroes the same byte; the purchase cursor then
  // starts on its second place.
  m.wr8(ss, kPurchaseChoice, 1);
  m.wr8(ss, kStockCount, count_stock(m, shop));
  draw_shop_command_cursor_core(m);
  draw_shop_main_screen_core(m);
  frame_step(m, 0);

  for (;;) {
    const std::uint16_t keys = town::read_menu_keys(m, kCommandCursor, 2, false);
    if ((keys & town::kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(ss, kCommandCursor));
      // Handlers are 16-bit offsets in this bank, one word per command: command 1 is read from
      // 0x9DC0.
      m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kCommandHandlers + m.regs->bx));
      dispatch_computed_handler_core(m, m.regs->ax);
      if (m.regs->cs != cs) return leave();
      // The sell menu returns CF = 0, so leaving it comes back to the commands and not to the
      // field.
      if ((m.regs->flags & V30MZ::kCF) != 0) break;
      // The handler has drawn over the screen, so the empty description and the main screen are
      // drawn again before the command cursor returns to group 0.
      draw_empty_shop_description_sprites_core(m);
      draw_shop_main_screen_core(m);
    } else if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      town::wrap_menu_cursor(m, kCommandCursor, (keys & town::kKeyUp) != 0);
      sound(m, 146);
    }
    // Drawing the cursor on every pass also puts its place back at 0x014A, where the next level
    // looks when it freezes it.
    draw_shop_command_cursor_core(m);
    frame_step(m, 0);
  }
  restore_saved_menu_buffers_call_core(m);
  // The caller gets its registers back as they were on entry, but the flags are those left by
  // restoring the display.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  leave();
}

void run_shop_menu(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_shop_main_screen_1, text_keys::draw_shop_main_screen_2,
                            text_keys::draw_shop_main_screen_3, text_keys::draw_shop_main_screen_4,
                            text_keys::draw_shop_main_screen_5, text_keys::draw_shop_main_screen_6,
                            text_keys::draw_shop_main_screen_7})) {
    return;
  }
  run_shop_menu_core(m);
  // The shop is entered by a far call, unlike the levels below it, so its return must be far as
  // well.
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

}  // namespace tamrok::game
