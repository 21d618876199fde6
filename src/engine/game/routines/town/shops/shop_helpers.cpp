// The shop levels' shared steps, bank 0x34: the frame step and the key wait that end every shop
// loop, the frozen cursor, the sound request, the message box and the gold window.

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shops_internal.h"

namespace tamrok::game::shops {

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

void sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  trigger_sound_effect_core(m);
}

void message_box(Machine& m) {
  town::window(m, 0, 0x0D01, 0x051C);
  town::window(m, 1, 0x0D01, 0x051C);
}

void gold_window(Machine& m, TextKey key) {
  town::window(m, 1, 0x0A13, 0x030A);
  format_amount_core(m, kGold, kGold + 2);
  gold_text(m, key, 1, 0x0B14);
}

}  // namespace tamrok::game::shops
