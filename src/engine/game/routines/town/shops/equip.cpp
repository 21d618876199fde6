// Buying onto a member's equipment, bank 0x34 (0x34A28A-0x34A472, 0x34AABA-0x34AB68): the party
// panel with a member cursor passing over empty places, the item put into the first free pair the
// member's equipment flags allow (the last four only with bit 0x20, all eight with bit 0x80), the
// equipment rules of the field menu deciding, and the price paid.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/party/routines.h"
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

// Sells the chosen stock item straight onto a member's equipment. buy_and_equip_shop_item_core
// draws the party panel, moves the member cursor and gives A to try_member, which finds a free
// pair, lets replace_equipment_core decide and only then pays. A refusal shows its message and
// returns to the member question, so the loop ends by a purchase or by B. The result leaves in
// carry, set when the item was bought, and the field under the panel is put back before the
// return.
constexpr std::uint8_t kLastFourOnly = 0x20;  // equipment_flags
// Tested after kLastFourOnly, so a member with both bits is limited to the last four places.
constexpr std::uint8_t kAllEight = 0x80;
constexpr int kEquipScene = 6;

// A refusal: its message and the refusal sound until a key, then the member question again.
void refuse(Machine& m, TextKey key) {
  announce(m, key);
  town::draw_key(m, key, kMessageAt);
  sound(m, 42);
  key_wait(m, 2);
  // The question is drawn at the same place as the refusal and replaces it, once the key wait is
  // over.
  town::draw_key(m, text_keys::buy_and_equip_shop_item_4, kMessageAt);
}

// A on the member under the cursor: true when the item was bought.
bool try_member(Machine& m) {
  // Leaves SI on the pair to fill and CX on the places left to try. Nothing is paid on the paths
  // that return false.
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ss, kMemberCursor), kMemberRecordBytes);
  m.regs->si = static_cast<std::uint16_t>(kMemberRecords + m.regs->ax);
  m.set_al(m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 10)));
  if ((m.al() & kLastFourOnly) != 0) {
    // The eight pairs begin at byte 15 of the record, two bytes each, so the last four begin at 15
    // + 8 = 23.
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 23);
    m.regs->cx = 4;
  } else if ((m.al() & kAllEight) != 0) {
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 15);
    m.regs->cx = 8;
  } else {
    refuse(m, text_keys::buy_and_equip_shop_item_2);  // 201: nothing can be given to this member
    return false;
  }
  // A pair is free when its second byte is 0xFF. With four places the pairs at 23, 25, 27 and 29
  // are tried, and the fourth full one brings CX to 0 and the refusal.
  while (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) != 0xFF) {
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
    if (--m.regs->cx == 0) {
      refuse(m, text_keys::buy_and_equip_shop_item_1);  // 200: no free place
      return false;
    }
  }
  // SI still points at the free pair and DI now points at the stock item; both must be in place
  // for the call, which reports a refusal in carry.
  m.regs->di = kStockItem;
  replace_equipment_core(m);
  if ((m.regs->flags & V30MZ::kCF) != 0) {
    refuse(m, text_keys::buy_and_equip_shop_item_3);  // 202: the equipment rules refuse
    return false;
  }
  // Payment waits until the equipment rules have accepted the item, so a refused item costs
  // nothing.
  pay_for_stock_item(m, text_keys::buy_and_equip_shop_item_5);
  key_wait(m, 2);
  return true;
}

void restore_panel(Machine& m, std::uint16_t saved, std::uint16_t screen) {
  // Position and size must match the panel windows of draw_shop_equipment_member_screen_core, or
  // part of the panel would stay on the screen.
  m.regs->bx = 0x0302;
  m.regs->cx = 0x0A0B;
  m.regs->si = saved;
  m.regs->di = screen;
  copy_screen_rectangle_core(m);
}

}  // namespace

void draw_shop_equipment_member_screen_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  town::window(m, 1, 0x0D01, 0x051C);
  town::draw_key(m, text_keys::draw_shop_equipment_member_screen_1, kMessageAt);
  town::window(m, 0, 0x0302, 0x0A0B);
  town::window(m, 1, 0x0302, 0x0A0B);
  load_compact_party_graphics_core(m);
  for (int member = 0; member < 4; ++member) {
    m.regs->ax = 1;
    m.regs->dx = static_cast<std::uint16_t>(member);
    // Adding 0x200 moves two rows down: members 0 to 3 get 0x0403, 0x0603, 0x0803 and 0x0A03. The
    // summaries start two columns to the right.
    m.regs->bx = static_cast<std::uint16_t>(0x0403 + 0x200 * member);
    draw_compact_member_icon_core(m);
  }
  m.regs->ds = 0;
  for (int member = 0; member < 4; ++member) {
    m.regs->ax = 1;
    m.regs->bx = static_cast<std::uint16_t>(0x0405 + 0x200 * member);
    m.regs->si = member_record(member);
    draw_inn_member_summary_core(m);
  }
  // All registers but FLAGS go back to their values on entry, so callers needn't save any around
  // the draw.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void draw_shop_equipment_member_screen(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::draw_shop_equipment_member_screen_1, text_keys::draw_inn_member_summary_1,
              text_keys::draw_inn_member_summary_2})) {
    return;
  }
  draw_shop_equipment_member_screen_core(m);
  near_return_in_bank(m);
}

void buy_and_equip_shop_item_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kEquipScene));
  sound(m, 147);
  freeze_cursor(m, 2);
  draw_shop_equipment_member_screen_core(m);
  draw_shop_equipment_member_cursor_core(m);
  frame_step(m, 2);
  bool bought = false;
  for (;;) {
    const std::uint16_t keys = town::read_menu_keys(m, kMemberCursor, 3, false);
    // B is tested before A, so pressing both leaves without buying.
    if ((keys & town::kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & town::kKeyA) != 0) {
      if (try_member(m)) {
        bought = true;
        break;
      }
    } else if ((keys & (town::kKeyUp | town::kKeyDown)) != 0) {
      const bool up = (keys & town::kKeyUp) != 0;
      town::wrap_menu_cursor(m, kMemberCursor, up);
      // wrap_menu_cursor moves one row without looking at the member there, so this follows in the
      // same direction to pass over empty places.
      advance_member_selection_core(m, up ? -1 : 1, false);
      sound(m, 146);
    }
    // Reached after a move, after a refusal and on frames without a key, so the host hears of the
    // open scene on each pass that goes on.
    hooks::emit(hooks::Event::service_menu, m, {kEquipScene, 0, 0});
    draw_shop_equipment_member_cursor_core(m);
    frame_step(m, 2);
  }
  town::set_carry(m, bought);
  // Carry already holds the result here. The copies and the cursor call below may change FLAGS, so
  // they are saved first and put back after.
  const std::uint16_t flags = m.regs->flags;
  // The panel was drawn on both screen maps, so both are restored, each from its own saved copy.
  restore_panel(m, 0x2000, 0x1000);
  restore_panel(m, 0x2800, 0x1800);
  m.set_al(2);
  hide_shop_submenu_cursor_core(m);
  m.regs->flags = flags;
  scene.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

void buy_and_equip_shop_item(Machine& m) {
  // Asked before anything is drawn or paid. The list covers the refusals, the question, the
  // purchase message and the texts of the member panel.
  if (!texts_or_decline(
          m, {text_keys::buy_and_equip_shop_item_1, text_keys::buy_and_equip_shop_item_2,
              text_keys::buy_and_equip_shop_item_3, text_keys::buy_and_equip_shop_item_4,
              text_keys::buy_and_equip_shop_item_5, text_keys::draw_shop_equipment_member_screen_1,
              text_keys::draw_inn_member_summary_1, text_keys::draw_inn_member_summary_2})) {
    return;
  }
  buy_and_equip_shop_item_core(m);
  near_return_in_bank(m);
}

}  // namespace tamrok::game
