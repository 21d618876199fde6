// The battle engine (bank 0x36): its messages. Each builds its name buffers through the battle
// screens, queues the parts into the message word list and opens the status popup; those that
// show one sentence over two popups run inside a joined popup, so that a translation can say it
// in one. The battle screens' bodies run in this machine view, so the joined popup's text mode
// reaches them: the host hears of the sentence once, not of each popup.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {
namespace battle {

void queue_texts(Machine& m, std::initializer_list<TextItem> items) {
  bool first = true;
  for (const TextItem& item : items) {
    if (item.kind == kTextKeyItem) {
      first ? battle_screens::start_line(m, item.key) : battle_screens::append_line(m, item.key);
    } else {
      first ? battle_screens::start_line_buffer(m, item.offset)
            : battle_screens::append_line_buffer(m, item.offset);
    }
    first = false;
  }
}

void redraw_skill_lists(Machine& m) {
  const emu::V30MZRegisters around = *m.regs;
  m.set_dl(0x0F);
  message_or_cartridge(m, {text_keys::draw_battle_skill_list_1}, draw_battle_skill_list_core,
                       rom::kDrawBattleSkillList);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = around;
  m.regs->flags = flags;
}

void message_save(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
}

void one_popup_message(Machine& m, void (*build)(Machine&), std::initializer_list<TextItem> items) {
  message_save(m);
  if (build != nullptr) build(m);
  queue_texts(m, items);
  if (!battle_screens::open_message_popup(m)) return;
  menu_restore(m);
}

}  // namespace battle

using namespace battle;
using battle_screens::open_message_popup;

namespace {

constexpr std::initializer_list<TextKey> kAnnounceKeys = {
    text_keys::announce_battle_action_1, text_keys::announce_battle_action_2,
    text_keys::announce_battle_action_3, text_keys::announce_battle_action_4,
    text_keys::announce_battle_action_5, text_keys::announce_battle_action_6};

// A registered message of bank 0x36: the body, then its near return unless it left the bank.
void near_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace

void show_target_description_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_target_description_message");
  message_save(m);
  build_action_target_description_core(m);
  queue_texts(m,
              {buffer_item(kTargetWords), key_item(text_keys::show_target_description_message_1)});
  if (!open_message_popup(m)) return;
  queue_texts(m, {key_item(text_keys::show_target_description_message_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_target_description_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_target_description_message_1,
                            text_keys::show_target_description_message_2})) {
    return;
  }
  near_native(m, show_target_description_message_core);
}

void show_actor_confused_message_core(Machine& m) {
  message_save(m);
  build_battle_member_name_or_icons_core(m);
  queue_texts(m, {buffer_item(kActorWords), key_item(text_keys::show_actor_confused_message_1)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_actor_confused_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_actor_confused_message_1})) return;
  near_native(m, show_actor_confused_message_core);
}

void announce_battle_action_core(Machine& m) {
  const JoinedBattlePopup joined(m, "announce_battle_action");
  hooks::emit(hooks::Event::battle_action_announced, m, {0, 0, 0});
  message_save(m);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  build_battle_member_name_or_icons_core(m);
  build_battle_member_display_core(m);
  m.set_al(actor);
  m.set_ah(m.rd8(ss, kActionItem));
  m.set_dl(1);
  build_icon_list_core(m);

  queue_texts(m, {buffer_item(kActorWords), key_item(text_keys::announce_battle_action_1),
                  buffer_item(kItemWords), key_item(text_keys::announce_battle_action_2)});
  if (!open_message_popup(m)) return;

  const std::uint8_t spread = m.rd8(ss, kTargetSpread);
  if (spread == 1) {
    // The members standing now: the count is refreshed after every knock-out.
    const std::uint8_t group = m.rd8(ss, kTargetGroup);
    m.regs->ax = m.rd8(ss, static_cast<std::uint16_t>(kGroupStanding + 2 * group));
    m.regs->ds = 0;
    format_number_core(m);
    queue_texts(m, {buffer_item(kTargetWords), key_item(text_keys::announce_battle_action_3),
                    buffer_item(kAmountWords), key_item(text_keys::announce_battle_action_4),
                    key_item(text_keys::announce_battle_action_6)});
  } else if (spread == 0) {
    queue_texts(m, {buffer_item(kTargetWords), key_item(text_keys::announce_battle_action_6)});
  } else {
    queue_texts(m, {key_item(text_keys::announce_battle_action_5),
                    key_item(text_keys::announce_battle_action_6)});
  }
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void announce_battle_action(Machine& m) {
  if (!texts_or_decline(m, kAnnounceKeys)) return;
  near_native(m, announce_battle_action_core);
}

void announce_battle_action_call_core(Machine& m) {
  message_or_cartridge(m, kAnnounceKeys, announce_battle_action_core, rom::kAnnounceBattleAction);
}

}  // namespace tamrok::game
