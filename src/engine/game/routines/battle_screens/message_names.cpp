// Battle screens (bank 0x36): the small messages built on the name buffers. The target group
// suffix and the target ordinal footer say which of several enemies is meant ("the second
// ..."); the target popup reports the amount dealt to a target; the actor's line is shown once
// per order entry.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

// The text keys of one of the two ways to say which enemy is meant.
struct OrdinalKeys {
  TextKey before_number;
  TextKey after_number;
  TextKey closing;
  TextKey alone;
};

constexpr OrdinalKeys kFooter = {
    text_keys::queue_item_count_footer_1, text_keys::queue_item_count_footer_2,
    text_keys::queue_item_count_footer_3, text_keys::queue_item_count_footer_4};
constexpr OrdinalKeys kSuffix = {
    text_keys::append_target_group_suffix_1, text_keys::append_target_group_suffix_2,
    text_keys::append_target_group_suffix_3, text_keys::append_target_group_suffix_3};

// The number n into the number buffer (DS = 0, as the callers set it for `format_number`).
void number_into_buffer(Machine& m, std::uint16_t n) {
  m.regs->ax = n;
  m.regs->ds = 0;
  format_number_core(m);
}

// "... the n-th ..." when the target is one of several enemies, the closing key alone otherwise.
void append_ordinal(Machine& m, const OrdinalKeys& keys) {
  const std::uint16_t ss = m.regs->ss;
  const bool several = m.rd8(ss, kActionTarget) >= kPartyActors && m.rd8(ss, kTargetSpread) != 0 &&
                       m.rd8(ss, kEnemyCount) != 1;
  if (!several) {
    append_line(m, keys.alone);
    return;
  }
  append_line(m, keys.before_number);
  number_into_buffer(m, static_cast<std::uint8_t>(m.rd8(ss, kTargetsDone) + 1));
  append_line_buffer(m, kAmountWords);
  append_line(m, keys.after_number);
  append_line(m, keys.closing);
}

}  // namespace

void queue_item_count_footer_core(Machine& m) {
  append_ordinal(m, kFooter);
}

void queue_item_count_footer_call_core(Machine& m) {
  keeping_registers(m, [&m] { queue_item_count_footer_core(m); });
}

void queue_item_count_footer(Machine& m) {
  message_native<queue_item_count_footer_core>(
      m, {kFooter.before_number, kFooter.after_number, kFooter.closing, kFooter.alone});
}

void append_target_group_suffix_core(Machine& m) {
  battle::message_save(m);
  append_ordinal(m, kSuffix);
  menu_restore(m);
}

void append_target_group_suffix(Machine& m) {
  message_native<append_target_group_suffix_core>(
      m, {kSuffix.before_number, kSuffix.after_number, kSuffix.closing});
}

void open_party_member_popup_core(Machine& m) {
  battle::message_save(m);
  build_battle_member_display_core(m);
  start_line_buffer(m, kTargetWords);
  queue_item_count_footer_core(m);
  number_into_buffer(m, m.rd16(m.regs->ss, kActionAmount));
  append_line_buffer(m, kAmountWords);
  append_line(m, text_keys::open_party_member_popup_1);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void open_party_member_popup(Machine& m) {
  message_native<open_party_member_popup_core>(
      m, {kFooter.before_number, kFooter.after_number, kFooter.closing, kFooter.alone,
          text_keys::open_party_member_popup_1});
}

void show_battle_actor_failure_core(Machine& m) {
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);
  start_line_buffer(m, kActorWords);
  append_line(m, text_keys::show_battle_actor_failure_1);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_battle_actor_failure(Machine& m) {
  message_native<show_battle_actor_failure_core>(m, {text_keys::show_battle_actor_failure_1});
}

void announce_battle_action_once_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t count = m.rd8(ss, kEntryActionCount);
  m.set_al(count);
  if (count != 0) return;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  m.set_al(actor);
  bool shown = false;
  if (actor >= kPartyActors) {
    shown = m.rd8(ss, kSurpriseState) != 2;
  } else {
    m.regs->bx = actor;
    shown = m.rd8(ss, static_cast<std::uint16_t>(kOrderFlags + actor)) != 0xFF;
  }
  if (shown) {
    show_battle_actor_failure_core(m);
    if (m.regs->cs != kBattleScreensSegment) return;
  }
  const auto next = computed::increment<std::uint8_t>(m, m.rd8(ss, kEntryActionCount), false);
  m.wr8(ss, kEntryActionCount, next);
  m.set_al(next);
}

void announce_battle_action_once(Machine& m) {
  message_native<announce_battle_action_once_core>(m, {text_keys::show_battle_actor_failure_1});
}

}  // namespace tamrok::game
