// The battle engine (bank 0x36): the messages of the growth after a victory. Each takes the member
// in AL, builds the member's name, the amount RAM 0xDC0B and the name of the item RAM 0xDBFC into
// the name buffers, queues its line and waits for the popup; every register is kept.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {
namespace battle {

bool show_message(Machine& m, void (*body)(Machine&), std::uint32_t address,
                  std::span<const TextKey> keys) {
  if (texts_available(m, keys)) {
    body(m);
  } else {
    m.call_near_at(address);
  }
  return m.regs->cs == kBattleSegment;
}

}  // namespace battle

using namespace battle;
using battle_screens::open_message_popup;

namespace {

// The name, number and item buffers of member AL's message; the item named is `item`'s, asked
// for with the actor byte RAM 0xDBFE as the low byte when `with_actor` is set, else 0.
void build_growth_words(Machine& m, std::uint8_t member, std::uint16_t item, bool with_actor) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(member);
  m.regs->di = kActorWords;
  build_status_icons_core(m);
  m.regs->ax = m.rd16(ss, battle_screens::kActionAmount);
  m.regs->ds = 0;
  format_number_core(m);
  m.set_al(with_actor ? m.rd8(ss, kActionActor) : 0);
  m.set_ah(m.rd8(ss, item));
  m.set_dl(1);
  build_icon_list_core(m);
}

// Name, three keys, the amount and a fourth key: the maximum-HP and stat messages.
void stat_growth_message(Machine& m, const TextKey (&keys)[4]) {
  message_save(m);
  build_growth_words(m, m.al(), kActionItem, false);
  queue_texts(m, {buffer_item(kActorWords), key_item(keys[0]), key_item(keys[1]), key_item(keys[2]),
                  buffer_item(kAmountWords), key_item(keys[3])});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// Name, a key, the item and two keys: the ability gained and the use-count messages.
void ability_message(Machine& m, bool with_actor, const TextKey (&keys)[3]) {
  message_save(m);
  build_growth_words(m, m.al(), kActionItem, with_actor);
  queue_texts(m, {buffer_item(kActorWords), key_item(keys[0]), buffer_item(kItemWords),
                  key_item(keys[1]), key_item(keys[2])});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

constexpr TextKey kMaxHpKeys[4] = {
    text_keys::show_max_hp_growth_message_1, text_keys::show_max_hp_growth_message_2,
    text_keys::show_max_hp_growth_message_3, text_keys::show_max_hp_growth_message_4};
constexpr TextKey kStatBKeys[4] = {
    text_keys::show_stat_b_growth_message_1, text_keys::show_stat_b_growth_message_2,
    text_keys::show_stat_b_growth_message_3, text_keys::show_stat_b_growth_message_4};
constexpr TextKey kStatCKeys[4] = {
    text_keys::show_stat_c_growth_message_1, text_keys::show_stat_c_growth_message_2,
    text_keys::show_stat_c_growth_message_3, text_keys::show_stat_c_growth_message_4};
constexpr TextKey kStatDKeys[4] = {
    text_keys::show_stat_d_growth_message_1, text_keys::show_stat_d_growth_message_2,
    text_keys::show_stat_d_growth_message_3, text_keys::show_stat_d_growth_message_4};
constexpr TextKey kStatEKeys[4] = {
    text_keys::show_stat_e_growth_message_1, text_keys::show_stat_e_growth_message_2,
    text_keys::show_stat_e_growth_message_3, text_keys::show_stat_e_growth_message_4};
constexpr TextKey kGainedKeys[3] = {text_keys::show_ability_gained_message_1,
                                    text_keys::show_ability_gained_message_2,
                                    text_keys::show_ability_gained_message_3};
constexpr TextKey kUsesUpKeys[3] = {text_keys::show_ability_uses_up_message_1,
                                    text_keys::show_ability_uses_up_message_2,
                                    text_keys::show_ability_uses_up_message_3};
constexpr TextKey kUsesDownKeys[3] = {text_keys::show_ability_uses_down_message_1,
                                      text_keys::show_ability_uses_down_message_2,
                                      text_keys::show_ability_uses_down_message_3};
constexpr TextKey kReplacedKeys[4] = {
    text_keys::show_ability_replaced_message_1, text_keys::show_ability_replaced_message_2,
    text_keys::show_ability_replaced_message_3, text_keys::show_ability_replaced_message_4};

// A registered growth message: its texts at hand or the cartridge's own, then the near return.
template <std::size_t N>
void growth_message_native(Machine& m, const TextKey (&keys)[N], void (*body)(Machine&)) {
  if (!texts_or_decline(m, keys)) return;
  body(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace

void show_max_hp_growth_message_core(Machine& m) {
  stat_growth_message(m, kMaxHpKeys);
}
void show_max_hp_growth_message(Machine& m) {
  growth_message_native(m, kMaxHpKeys, show_max_hp_growth_message_core);
}
void show_stat_b_growth_message_core(Machine& m) {
  stat_growth_message(m, kStatBKeys);
}
void show_stat_b_growth_message(Machine& m) {
  growth_message_native(m, kStatBKeys, show_stat_b_growth_message_core);
}
void show_stat_c_growth_message_core(Machine& m) {
  stat_growth_message(m, kStatCKeys);
}
void show_stat_c_growth_message(Machine& m) {
  growth_message_native(m, kStatCKeys, show_stat_c_growth_message_core);
}
void show_stat_d_growth_message_core(Machine& m) {
  stat_growth_message(m, kStatDKeys);
}
void show_stat_d_growth_message(Machine& m) {
  growth_message_native(m, kStatDKeys, show_stat_d_growth_message_core);
}
void show_stat_e_growth_message_core(Machine& m) {
  stat_growth_message(m, kStatEKeys);
}
void show_stat_e_growth_message(Machine& m) {
  growth_message_native(m, kStatEKeys, show_stat_e_growth_message_core);
}
void show_ability_gained_message_core(Machine& m) {
  ability_message(m, false, kGainedKeys);
}
void show_ability_gained_message(Machine& m) {
  growth_message_native(m, kGainedKeys, show_ability_gained_message_core);
}
void show_ability_uses_up_message_core(Machine& m) {
  ability_message(m, true, kUsesUpKeys);
}
void show_ability_uses_up_message(Machine& m) {
  growth_message_native(m, kUsesUpKeys, show_ability_uses_up_message_core);
}
void show_ability_uses_down_message_core(Machine& m) {
  ability_message(m, true, kUsesDownKeys);
}
void show_ability_uses_down_message(Machine& m) {
  growth_message_native(m, kUsesDownKeys, show_ability_uses_down_message_core);
}

// Two pages told as one sentence: the old ability's line, then the new one's.
void show_ability_replaced_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_ability_replaced_message");
  message_save(m);
  const std::uint8_t member = m.al();
  build_growth_words(m, member, kActionItem, false);
  queue_texts(m, {buffer_item(kActorWords), key_item(kReplacedKeys[0]), buffer_item(kItemWords),
                  key_item(kReplacedKeys[1])});
  if (!open_message_popup(m)) return;
  build_growth_words(m, member, kTargetChosenItem, false);
  queue_texts(m, {buffer_item(kItemWords), key_item(kReplacedKeys[2]), key_item(kReplacedKeys[3])});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_ability_replaced_message(Machine& m) {
  growth_message_native(m, kReplacedKeys, show_ability_replaced_message_core);
}

}  // namespace tamrok::game
