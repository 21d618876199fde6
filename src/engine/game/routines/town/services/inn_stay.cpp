// The inn's stay, bank 0x34 (0x348E1A-0x348F0A): the cancel row, and a stay that takes one gold
// per hit point the living members are missing, heals them, refills the uses of their equipment
// and plays the night: a fade to black, thirty frames, the inn jingle over three hundred more and
// a fade back with the closing message.

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/town/services/general_dma.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_internal.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;
using town::play_sound;
using town::set_carry;
using town::show_menu_error;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kBank35Segment = 0x5000;
constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;
constexpr std::uint16_t kGold = 0xD0A2;
constexpr std::uint16_t kEffectRequest = 0xC821;
constexpr std::uint8_t kFirstRefilled = 0x80;  // ids below are never used up
constexpr std::uint8_t kPastRefilled = 0xFC;   // 0xFC-0xFF mark no item
constexpr std::uint8_t kInnJingle = 137;
constexpr int kInnScene = 8;

void wait_frames(Machine& m, int frames) {
  m.regs->cx = static_cast<std::uint16_t>(frames);
  for (int i = 0; i < frames; ++i) m.call_far(kBank34Segment, 0x0009);  // wait_vblank
  m.regs->cx = 0;
}

// A body of bank 0x35 run with that bank's segment in CS; false when it left the bank another
// way (a restart), and nothing may follow then.
bool in_bank35(Machine& m, void (*body)(Machine&)) {
  m.regs->cs = kBank35Segment;
  body(m);
  if (m.regs->cs != kBank35Segment) return false;
  m.regs->cs = kBank34Segment;
  return true;
}

// Every living member's HP to its maximum, then the uses of each equipment entry of an item from
// 0x80 to 0xFB to the full uses of its record. AX, BX, CX, DX and SI as the loops leave them.
void refresh_living_members(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = member_record(i);
    if ((m.rd8(ss, at) & 0x01) != 0) continue;
    m.regs->ax = m.rd16(ss, static_cast<std::uint16_t>(at + 8));
    m.wr16(ss, static_cast<std::uint16_t>(at + 6), m.regs->ax);
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = member_record(i);
    if ((m.rd8(ss, at) & 0x01) != 0) continue;
    for (int e = 0; e < 8; ++e) {
      const auto entry = static_cast<std::uint16_t>(at + 15 + 2 * e);
      const std::uint8_t id = m.rd8(ss, entry);
      m.set_al(id);
      if (id < kFirstRefilled || id >= kPastRefilled) continue;
      m.regs->dx = kItemSegment;
      m.regs->bx = m.rd16(kItemSegment, static_cast<std::uint16_t>(kItemPointers + 2 * id));
      m.set_al(table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(m.regs->bx + 3)));
      m.wr8(ss, static_cast<std::uint16_t>(entry + 1), m.al());
    }
  }
  m.regs->si = member_record(4);
  m.regs->cx = 0;
}

}  // namespace

void cancel_inn_stay_core(Machine& m) {
  play_sound(m, 148);
  set_carry(m, true);
}

void cancel_inn_stay(Machine& m) {
  cancel_inn_stay_core(m);
  computed::near_return(m);
}

void purchase_inn_stay_core(Machine& m) {
  UiSceneScope scene{&m, hooks::Event::service_menu};
  hooks::emit(hooks::Event::service_menu, m, hooks::scene_open(kInnScene));
  play_sound(m, 147);
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t price_low = m.rd16(ss, kInnPrice);
  const std::uint16_t price_high = m.rd16(ss, kInnPrice + 2);
  m.regs->ax = m.rd16(ss, kGold);
  m.regs->dx = m.rd16(ss, kGold + 2);
  // High words first, then the low words: the whole 32-bit amount counts.
  computed::compare<std::uint16_t>(m, m.regs->dx, price_high);
  bool short_of_gold = m.regs->dx < price_high;
  if (m.regs->dx == price_high) {
    computed::compare<std::uint16_t>(m, m.regs->ax, price_low);
    short_of_gold = m.regs->ax < price_low;
  }
  if (short_of_gold) {
    play_sound(m, 42);
    show_menu_error(m, 1);  // not enough gold
    set_carry(m, false);
  } else {
    m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, price_low, 0);
    const int borrow = (m.regs->flags & V30MZ::kCF) != 0 ? 1 : 0;
    m.regs->dx = computed::subtract<std::uint16_t>(m, m.regs->dx, price_high, borrow);
    m.wr16(ss, kGold, m.regs->ax);
    m.wr16(ss, kGold + 2, m.regs->dx);
    refresh_living_members(m);

    town::dma_copy(m, 0xC400, 0xC600, 0x200);  // the current palettes become the fade's target
    if (!in_bank35(m, fade_palettes_16_core)) return;
    draw_inn_screen_call_core(m);
    wait_frames(m, 30);
    m.regs->ax = kInnJingle;
    m.wr8(ss, kEffectRequest, kInnJingle);
    wait_frames(m, 300);
    clear_inn_message_core(m);
    if (!in_bank35(m, fade_field_actors_to_target_core)) return;
    show_menu_error(m, 4);  // a good night's rest
    set_carry(m, true);
  }
  scene.dismiss();
  hooks::emit(hooks::Event::service_menu, m, hooks::kSceneClose);
}

void purchase_inn_stay(Machine& m) {
  purchase_inn_stay_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
