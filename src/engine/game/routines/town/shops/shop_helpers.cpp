// The shop levels' shared steps, bank 0x34: the frame step and the key wait that end every shop
// loop, the frozen cursor, the sound request, the message box, the questions' choice box and
// paying for the stock item.

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game::shops {

// These steps are shared by the shop levels so that each loop ends a frame, sounds, draws its
// boxes and charges for stock in the same way. A frame step sends sprites and palettes, blinks
// frozen groups 1 to n and then waits for the vertical blank; the key wait repeats a similar step
// until new keys appear. Most steps pass their arguments in the machine's registers, so AX, BX and
// DX do not survive them.
void frame_step(Machine& m, std::uint8_t n) {
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  m.set_al(n);
  blink_shop_submenu_cursors_core(m);
  m.call_far(kBank34Segment, 0x0009);  // wait_vblank
}

void key_wait(Machine& m, std::uint8_t n) {
  do {
    m.set_al(n);
    blink_shop_submenu_cursors_core(m);
    dma_sprite_table_core(m);
    m.call_far(kBank34Segment, 0x0009);  // wait_vblank
    m.call_far(kBank34Segment, 0x005C);  // read_keypad
  } while (m.rd16(m.regs->ss, kNewKeys) == 0);
}

void near_return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void announce(Machine& m, TextKey key) {
  hooks::emit(hooks::Event::service_menu, m, {13, 0, static_cast<std::int32_t>(key)});
}

void sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  trigger_sound_effect_core(m);
}

void message_box(Machine& m) {
  town::window(m, 0, 0x0D01, 0x051C);
  town::window(m, 1, 0x0D01, 0x051C);
}

void draw_choice_box(Machine& m, TextKey yes, TextKey no) {
  town::window(m, 1, kChoiceBox, kChoiceSize);
  town::draw_key(m, yes, 0x0715);
  town::draw_key(m, no, 0x0815);
}

// SI must point at the receiving pair in SS, and the gold must cover the price, or the subtraction
// wraps round.
void pay_for_stock_item(Machine& m, TextKey bought) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t id = m.rd8(ss, kStockItem);
  m.set_al(id);
  m.wr8(ss, m.regs->si, id);
  m.set_al(m.rd8(ss, kStockItem + 1));
  m.wr8(ss, static_cast<std::uint16_t>(m.regs->si + 1), m.al());
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.rd16(ss, kGold), m.rd16(ss, kPrice), 0);
  m.wr16(ss, kGold, m.regs->ax);
  // The low words' borrow is carried into the high words: 0x00010000 gold less 1 leaves 0xFFFF and
  // a borrow, then a high word of 0.
  const int borrow = (m.regs->flags & emu::V30MZ::kCF) != 0 ? 1 : 0;
  m.regs->ax =
      computed::subtract<std::uint16_t>(m, m.rd16(ss, kGold + 2), m.rd16(ss, kPrice + 2), borrow);
  m.wr16(ss, kGold + 2, m.regs->ax);
  m.regs->ax = 1;
  m.set_dl(id);
  m.regs->bx = kMessageAt;
  {
    TextValues values;
    values.set(U"item", name_text(m, NameTable::items, id));
    // Without tokens the name is drawn on its own first, and the text follows at BX as that
    // drawing left it.
    if (!has_value_tokens(m, bought)) draw_shop_item_name_core(m);
    announce(m, bought);
    town::draw_key(m, bought, m.regs->bx);
  }
  sound(m, 161);
}

}  // namespace tamrok::game::shops
