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
#include "game/text/reads/text_values.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using namespace shops;

constexpr std::uint16_t kMessageAt = 0x0E05;
constexpr std::uint8_t kLastFourOnly = 0x20;  // equipment_flags
constexpr std::uint8_t kAllEight = 0x80;
constexpr int kEquipScene = 6;
constexpr int kMessageScene = 13;

void near_return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

void announce(Machine& m, TextKey key) {
  hooks::emit(hooks::Event::service_menu, m, {kMessageScene, 0, static_cast<std::int32_t>(key)});
}

// A refusal: its message and the refusal sound until a key, then the member question again.
void refuse(Machine& m, TextKey key) {
  announce(m, key);
  town::draw_key(m, key, kMessageAt);
  sound(m, 42);
  key_wait(m, 2);
  town::draw_key(m, text_keys::buy_and_equip_shop_item_4, kMessageAt);
}

// A on the member under the cursor: true when the item was bought.
bool try_member(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.rd8(ss, kMemberCursor), kMemberRecordBytes);
  m.regs->si = static_cast<std::uint16_t>(kMemberRecords + m.regs->ax);
  m.set_al(m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 10)));
  if ((m.al() & kLastFourOnly) != 0) {
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 23);
    m.regs->cx = 4;
  } else if ((m.al() & kAllEight) != 0) {
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 15);
    m.regs->cx = 8;
  } else {
    refuse(m, text_keys::buy_and_equip_shop_item_2);  // 201: nothing can be given to this member
    return false;
  }
  while (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + 1)) != 0xFF) {
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
    if (--m.regs->cx == 0) {
      refuse(m, text_keys::buy_and_equip_shop_item_1);  // 200: no free place
      return false;
    }
  }
  m.regs->di = kStockItem;
  replace_equipment_core(m);
  if ((m.regs->flags & V30MZ::kCF) != 0) {
    refuse(m, text_keys::buy_and_equip_shop_item_3);  // 202: the equipment rules refuse
    return false;
  }
  const std::uint8_t id = m.rd8(ss, kStockItem);
  m.set_al(id);
  m.wr8(ss, m.regs->si, id);
  m.set_al(m.rd8(ss, kStockItem + 1));
  m.wr8(ss, static_cast<std::uint16_t>(m.regs->si + 1), m.al());
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.rd16(ss, kGold), m.rd16(ss, kPrice), 0);
  m.wr16(ss, kGold, m.regs->ax);
  const int borrow = (m.regs->flags & V30MZ::kCF) != 0 ? 1 : 0;
  m.regs->ax =
      computed::subtract<std::uint16_t>(m, m.rd16(ss, kGold + 2), m.rd16(ss, kPrice + 2), borrow);
  m.wr16(ss, kGold + 2, m.regs->ax);
  m.regs->ax = 1;
  m.set_dl(id);
  m.regs->bx = kMessageAt;
  {
    TextValues values;
    values.set(U"item", name_text(m, NameTable::items, id));
    if (!has_value_tokens(m, text_keys::buy_and_equip_shop_item_5)) draw_shop_item_name_core(m);
    announce(m, text_keys::buy_and_equip_shop_item_5);
    town::draw_key(m, text_keys::buy_and_equip_shop_item_5, m.regs->bx);
  }
  sound(m, 161);
  key_wait(m, 2);
  return true;
}

void restore_panel(Machine& m, std::uint16_t saved, std::uint16_t screen) {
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
  const std::uint16_t ss = m.regs->ss;
  sound(m, 147);
  freeze_cursor(m, 2);
  draw_shop_equipment_member_screen_core(m);
  draw_shop_equipment_member_cursor_core(m);
  frame_step(m, 2);
  bool bought = false;
  for (;;) {
    m.call_far(kBank34Segment, 0x005C);  // read_keypad
    const std::uint16_t keys = m.rd16(ss, kPressedKeys);
    m.regs->ax = keys;
    m.set_dl(3);
    m.regs->si = kMemberCursor;
    if ((keys & kKeyB) != 0) {
      sound(m, 148);
      break;
    }
    if ((keys & kKeyA) != 0) {
      if (try_member(m)) {
        bought = true;
        break;
      }
    } else if ((keys & (kKeyUp | kKeyDown)) != 0) {
      const bool up = (keys & kKeyUp) != 0;
      const std::uint8_t member = m.rd8(ss, kMemberCursor);
      if (up) {
        m.set_al(member == 0 ? m.dl() : static_cast<std::uint8_t>(member - 1));
      } else {
        m.set_al(member + 1 > m.dl() ? 0 : static_cast<std::uint8_t>(member + 1));
      }
      m.wr8(ss, kMemberCursor, m.al());
      advance_member_selection_core(m, up ? -1 : 1, false);
      sound(m, 146);
    }
    hooks::emit(hooks::Event::service_menu, m, {kEquipScene, 0, 0});
    draw_shop_equipment_member_cursor_core(m);
    frame_step(m, 2);
  }
  town::set_carry(m, bought);
  const std::uint16_t flags = m.regs->flags;
  restore_panel(m, 0x2000, 0x1000);
  restore_panel(m, 0x2800, 0x1800);
  m.set_al(2);
  hide_shop_submenu_cursor_core(m);
  m.regs->flags = flags;
  scene.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

void buy_and_equip_shop_item(Machine& m) {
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
