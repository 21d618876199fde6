// The battle engine (bank 0x36): the messages of the hit sequence and of the checks before an
// effect: no damage, no effect, the element resistance, the reflected effect, and the actor's
// failure line that the escape messages share. Each keeps every register; those that say one
// sentence over two popups run inside a joined popup of their own name, so that a translation can
// say it in one.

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

using namespace battle;
using battle_screens::open_message_popup;

namespace {

constexpr std::uint16_t kCartridgeTextSegment = 0x8000;

// The four footer texts belong to queue_item_count_footer_core, which the no-damage body calls.
// The list must name them as well as the body's own text, since the choice between body and
// cartridge routine is made once for the whole message.
constexpr std::initializer_list<TextKey> kNoDamageKeys = {
    text_keys::queue_item_count_footer_1, text_keys::queue_item_count_footer_2,
    text_keys::queue_item_count_footer_3, text_keys::queue_item_count_footer_4,
    text_keys::show_no_damage_message_1};
constexpr std::initializer_list<TextKey> kResistanceKeys = {
    text_keys::show_element_resistance_message_1, text_keys::show_element_resistance_message_2,
    text_keys::show_element_resistance_message_3};
// Holds the texts of both popups, so a missing second text is found before the first popup opens.
constexpr std::initializer_list<TextKey> kReflectedKeys = {
    text_keys::show_magic_reflected_or_game_over_message_1,
    text_keys::show_magic_reflected_or_game_over_message_2};

// Appends the cartridge's words at 0x8000:`offset` to the message list.
void append_cartridge_text(Machine& m, std::uint16_t offset) {
  m.regs->ds = kCartridgeTextSegment;
  m.regs->si = offset;
  m.regs->ax = 0xFF;
  m.regs->bx = 0xFF;
  static_cast<void>(bank_call(m, kLibrarySegment, append_word_queue_core));
}

constexpr std::initializer_list<TextKey> kDamagePopupKeys = {
    text_keys::queue_item_count_footer_1, text_keys::queue_item_count_footer_2,
    text_keys::queue_item_count_footer_3, text_keys::queue_item_count_footer_4,
    text_keys::open_party_member_popup_1};
// Each address joins bank 0x36 to a near offset: 0x36A557 is offset 0xA557.
constexpr std::uint32_t kDamagePopupAddress = 0x36A557;
constexpr std::uint32_t kNoEffectAddress = 0x36B1BA;
constexpr std::uint32_t kNoDamageAddress = 0x36A399;
constexpr std::uint32_t kResistanceAddress = 0x369FBD;
constexpr std::uint32_t kReflectedAddress = 0x36BBF9;

}  // namespace

namespace battle {

// Runs the body when all the texts in keys are available, otherwise the cartridge routine at
// address. Unlike show_message it returns nothing, so a caller with more work to do must compare
// CS with kBattleSegment itself before going on.
void message_or_cartridge(Machine& m, std::initializer_list<TextKey> keys, void (*body)(Machine&),
                          std::uint32_t address) {
  if (texts_available(m, keys)) {
    body(m);
  } else {
    m.call_near_at(address);
  }
}

void tell_element_resistance(Machine& m) {
  message_or_cartridge(m, kResistanceKeys, show_element_resistance_message_core,
                       kResistanceAddress);
}

// Shows the popup only. Callers move the meter separately, before this call in
// apply_damage_to_target and after it in strike_back when popup_first is set.
void tell_damage(Machine& m) {
  message_or_cartridge(m, kDamagePopupKeys, open_party_member_popup_core, kDamagePopupAddress);
}

// inflict_status ends here when the target already has any of the item's bits, even if others
// would be new: status 0x04 against bits 0x06 overlaps in 0x04.
void tell_no_effect(Machine& m) {
  message_or_cartridge(m, {text_keys::show_no_effect_message_1}, show_no_effect_message_core,
                       kNoEffectAddress);
}

void tell_magic_reflected(Machine& m) {
  message_or_cartridge(m, kReflectedKeys, show_magic_reflected_or_game_over_message_core,
                       kReflectedAddress);
}

void tell_target_item(Machine& m) {
  message_or_cartridge(
      m, {text_keys::show_target_item_message_1, text_keys::show_target_item_message_2},
      show_target_item_message_core, rom::kShowTargetItemMessage);
}

void tell_target_attack(Machine& m) {
  message_or_cartridge(
      m,
      {text_keys::show_target_attack_message_1, text_keys::show_target_attack_message_2,
       text_keys::show_target_attack_message_3, text_keys::show_target_attack_message_4},
      show_target_attack_message_core, rom::kShowTargetAttackMessage);
}

// attacker_protected calls this before the sides are exchanged, so the actor is still the attacker
// whose protection stopped the item.
void tell_actor_item_failed(Machine& m) {
  message_or_cartridge(
      m,
      {text_keys::show_actor_item_failed_message_1, text_keys::show_actor_item_failed_message_2,
       text_keys::show_actor_item_failed_message_3},
      show_actor_item_failed_message_core, rom::kShowActorItemFailedMessage);
}

// The bit must be 0 to 7, for it indexes two tables unchecked. inflict_status passes the lowest
// bit set, so 0x0C gives 2, and its search stops at 7 even when no bit is set.
void tell_status_bit(Machine& m, int bit) {
  struct StatusMessage {
    TextKey key;
    void (*body)(Machine&);
  };
  // Row order is the bit number and has to match rom::kShowStatusBitMessages, or the body and the
  // cartridge routine would tell different statuses.
  static constexpr StatusMessage kMessages[8] = {
      {text_keys::show_status_bit0_message_1, show_status_bit0_message_core},
      {text_keys::show_status_bit1_message_1, show_status_bit1_message_core},
      {text_keys::show_status_bit2_message_1, show_status_bit2_message_core},
      {text_keys::show_status_bit3_message_1, show_status_bit3_message_core},
      {text_keys::show_status_bit4_message_1, show_status_bit4_message_core},
      {text_keys::show_status_bit5_message_1, show_status_bit5_message_core},
      {text_keys::show_status_bit6_message_1, show_status_bit6_message_core},
      {text_keys::show_status_bit7_message_1, show_status_bit7_message_core}};
  const StatusMessage& message = kMessages[bit];
  message_or_cartridge(
      m,
      {message.key, text_keys::append_target_group_suffix_1,
       text_keys::append_target_group_suffix_2, text_keys::append_target_group_suffix_3},
      message.body, rom::kShowStatusBitMessages[bit]);
}

}  // namespace battle

// The target's words are built first, then start the line; the footer and the closing text follow
// in reading order. When the popup reports false, the routine leaves at once without menu_restore.
void show_no_damage_message_core(Machine& m) {
  message_save(m);
  build_battle_member_display_core(m);
  battle_screens::start_line_buffer(m, kTargetWords);
  queue_item_count_footer_core(m);
  battle_screens::append_line(m, text_keys::show_no_damage_message_1);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_no_damage_message_call_core(Machine& m) {
  message_or_cartridge(m, kNoDamageKeys, show_no_damage_message_core, kNoDamageAddress);
}

void show_no_damage_message(Machine& m) {
  if (!texts_or_decline(m, kNoDamageKeys)) return;
  engine_near_native(m, show_no_damage_message_core);
}

// Both arguments are offsets in segment 0x8000. A second of 0 means there is no second part, so
// text at offset 0 can only be passed as first. The words come from the cartridge directly, so no
// text key is checked here.
void battle_actor_failure_message(Machine& m, std::uint16_t first, std::uint16_t second) {
  message_save(m);
  build_battle_member_name_or_icons_core(m);
  battle_screens::start_line_buffer(m, kActorWords);
  append_cartridge_text(m, first);
  if (second != 0) append_cartridge_text(m, second);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// The joined popup lives until the function returns, so it spans both pages and also ends on the
// early exits.
void show_element_resistance_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_element_resistance_message");
  message_save(m);
  build_battle_member_display_core(m);
  // AX carries the item in its high byte over a zero low byte, so item 0x33 gives 0x3300. These
  // are the inputs build_growth_words uses when it has no actor byte to pass.
  m.set_al(0);
  m.set_ah(m.rd8(m.regs->ss, kActionItem));
  m.set_dl(1);
  build_icon_list_core(m);
  queue_texts(m, {buffer_item(kTargetWords), key_item(text_keys::show_element_resistance_message_1),
                  buffer_item(kItemWords), key_item(text_keys::show_element_resistance_message_2)});
  // A false result here also keeps the second page from being queued.
  if (!open_message_popup(m)) return;
  queue_texts(m, {key_item(text_keys::show_element_resistance_message_3)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_element_resistance_message(Machine& m) {
  if (!texts_or_decline(m, kResistanceKeys)) return;
  engine_near_native(m, show_element_resistance_message_core);
}

// Built like the resistance message but without an item: the target's name and the first text fill
// one popup, the second text alone the next.
void show_magic_reflected_or_game_over_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_magic_reflected_or_game_over_message");
  message_save(m);
  build_battle_member_display_core(m);
  queue_texts(m, {buffer_item(kTargetWords),
                  key_item(text_keys::show_magic_reflected_or_game_over_message_1)});
  if (!open_message_popup(m)) return;
  queue_texts(m, {key_item(text_keys::show_magic_reflected_or_game_over_message_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_magic_reflected_or_game_over_message(Machine& m) {
  if (!texts_or_decline(m, kReflectedKeys)) return;
  engine_near_native(m, show_magic_reflected_or_game_over_message_core);
}

}  // namespace tamrok::game
