// Battle screens (bank 0x36): the messages that say what an action did. Each fills the name
// buffers it needs, builds its line from the buffers and the game's text keys and shows it in
// the message window; a sentence the game splits over two popups runs inside a joined popup, so
// that a translation says it once, at the first popup, while the game's own words are collected.

#include <array>
#include <bit>
#include <initializer_list>
#include <string_view>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;
namespace keys = text_keys;

namespace {

// No body in this file fills this buffer: show_gold_reward_message_core reads it as it stands, so
// the digits must be there before the message is asked for. The amount and item buffers differ,
// since they are refilled just before each line that uses them.
constexpr std::uint16_t kGoldWords = 0xDC9B;  // the reward's digits, from the engine

// The amount of the action (SS:0xDC0B) into the number buffer.
void amount_into_buffer(Machine& m) {
  // The amount is read through SS, so the result does not depend on DS. AX is overwritten here,
  // which is why the callers run message_save first.
  m.regs->ax = m.rd16(m.regs->ss, kActionAmount);
  format_number_core(m);
}

// The name of the item the target chose (RAM 0xDBFD) into the item buffer: AH = the item,
// AL = `al`, DX = 1.
void item_into_buffer(Machine& m, std::uint8_t al) {
  // AX and DX are overwritten, so this too belongs after message_save. The callers differ only in
  // AL: show_target_item_message_core passes the byte at kActionActor,
  // show_actor_item_failed_message_core passes 0.
  m.set_ah(m.rd8(m.regs->ss, kTargetChosenItem));
  m.set_al(al);
  m.regs->dx = 1;
  build_icon_list_core(m);
}

// Keys appended one after another to the line already started.
void append_keys(Machine& m, std::initializer_list<TextKey> list) {
  // A line must have been started before this runs, because each key is added at the end of what
  // is there. An empty list leaves the line unchanged.
  for (const TextKey key : list) append_line(m, key);
}

// A line of keys alone, every register kept.
void keys_message(Machine& m, std::initializer_list<TextKey> list) {
  // message_save and menu_restore form a pair around the body. Registers may be used freely
  // between them.
  battle::message_save(m);
  bool first = true;
  for (const TextKey key : list) {
    // Only the first key starts a line; a second one started the same way would begin afresh
    // instead of continuing the sentence.
    first ? start_line(m, key) : append_line(m, key);
    first = false;
  }
  // On false, control has gone elsewhere and the registers belong to the new place, so the restore
  // must be skipped.
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// The target's name and two keys, as the six "status ended" messages show it. A callee that
// sent control elsewhere ends the body at once, the registers as they are.
void target_status_ended_message(Machine& m, TextKey first, TextKey second) {
  battle::message_save(m);
  // The name has to be built before the next step, which copies the line's start out of
  // kTargetWords.
  build_battle_member_display_core(m);
  if (!start_line_buffer(m, kTargetWords)) return;
  if (!append_line(m, first)) return;
  if (!append_line(m, second)) return;
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// The name a joined status message's scope carries: its key's name without "_1".
std::string_view status_message_name(TextKey key) {
  // Exactly two characters are cut, so "show_status_bit1_message_1" gives
  // "show_status_bit1_message". A key numbered with two digits would keep its underscore. The
  // result is a view into the key table's text, not a string of its own.
  const std::string_view name = kTextKeys[key].name;
  return name.substr(0, name.size() - 2);
}

}  // namespace

// --- The shared bodies ---

void target_name_message(Machine& m, std::initializer_list<TextKey> list) {
  // Same order as the "status ended" body, but for a list of any length and with only the popup's
  // result tested. The keys follow the name directly, so any spacing has to come from the texts.
  battle::message_save(m);
  build_battle_member_display_core(m);
  start_line_buffer(m, kTargetWords);
  append_keys(m, list);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// The actor's counterpart of target_name_message: the name comes from the other builder and is
// read from kActorWords. Builder and buffer must be changed together, or the line would show a
// name left by an earlier message.
void actor_name_message(Machine& m, std::initializer_list<TextKey> list) {
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);
  start_line_buffer(m, kActorWords);
  append_keys(m, list);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// Shows the target's name, its group suffix and the status text, in one popup or two. With
// `joined` false all three stand on one line. With `joined` true the name and suffix fill the
// first popup and `key` alone fills the second.
void target_status_message(Machine& m, TextKey key, bool joined) {
  // The scope object must exist before the first text is started and lives until the function
  // returns, so it covers both popups as well as the early returns.
  const JoinedBattlePopup scope(m, joined ? status_message_name(key) : std::string_view{});
  battle::message_save(m);
  build_battle_member_display_core(m);
  start_line_buffer(m, kTargetWords);
  // The suffix goes between the name and the status text, so it must be added before `key`. It is
  // also why status_bit_native lists three suffix keys that do not appear here.
  append_target_group_suffix_core(m);
  if (joined) {
    // The first popup is opened here and the line begun anew; the call below the branch then opens
    // the second. In the other case that same call opens the only popup.
    if (!open_message_popup(m)) return;
    start_line(m, key);
  } else {
    append_line(m, key);
  }
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

// --- Lines of keys ---

void show_enemies_eliminated_message_core(Machine& m) {
  keys_message(m, {keys::show_enemies_eliminated_message_1});
}
// The same body under a second name; a change to the core reaches both.
void show_enemies_eliminated_message_call_core(Machine& m) {
  show_enemies_eliminated_message_core(m);
}
// The key list given to message_native repeats the keys the core uses. Whoever adds a key to a
// core must add it to its wrapper too.
void show_enemies_eliminated_message(Machine& m) {
  message_native<show_enemies_eliminated_message_core>(m,
                                                       {keys::show_enemies_eliminated_message_1});
}

void show_attack_missed_message_call_core(Machine& m) {
  keys_message(m, {keys::show_attack_missed_message_1});
}
void show_attack_missed_message(Machine& m) {
  message_native<show_attack_missed_message_call_core>(m, {keys::show_attack_missed_message_1});
}

void show_no_effect_message_core(Machine& m) {
  keys_message(m, {keys::show_no_effect_message_1});
}
void show_no_effect_message_call_core(Machine& m) {
  show_no_effect_message_core(m);
}
void show_no_effect_message(Machine& m) {
  message_native<show_no_effect_message_core>(m, {keys::show_no_effect_message_1});
}

void show_enemy_defeat_count_message_core(Machine& m) {
  // Both keys go into one line and one popup, so no joined scope is needed.
  keys_message(m, {keys::show_enemy_defeat_count_message_1, keys::show_enemy_defeat_count_message_2});
}
void show_enemy_defeat_count_message(Machine& m) {
  message_native<show_enemy_defeat_count_message_core>(
      m, {keys::show_enemy_defeat_count_message_1, keys::show_enemy_defeat_count_message_2});
}

void show_gold_reward_message_core(Machine& m) {
  battle::message_save(m);
  // The digits come first and the key completes the sentence after them.
  start_line_buffer(m, kGoldWords);
  append_line(m, keys::show_gold_reward_message_1);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_gold_reward_message(Machine& m) {
  message_native<show_gold_reward_message_core>(m, {keys::show_gold_reward_message_1});
}

// --- The target's name and keys ---

namespace {
// Kept as a named function because two places need its address: the wrapper below and the
// kEngineMessages table.
void target_knocked_out_line(Machine& m) {
  target_name_message(m, {keys::show_target_knocked_out_message_1});
}
}  // namespace
void show_target_knocked_out_message(Machine& m) {
  message_native<target_knocked_out_line>(m, {keys::show_target_knocked_out_message_1});
}

void show_target_died_message_call_core(Machine& m) {
  target_name_message(m, {keys::show_target_died_message_1, keys::show_target_died_message_2});
}
void show_target_died_message(Machine& m) {
  message_native<show_target_died_message_call_core>(
      m, {keys::show_target_died_message_1, keys::show_target_died_message_2});
}

void show_target_group_defeated_message_core(Machine& m) {
  target_name_message(m, {keys::show_target_group_defeated_message_1});
}
void show_target_group_defeated_message(Machine& m) {
  message_native<show_target_group_defeated_message_core>(
      m, {keys::show_target_group_defeated_message_1});
}

void show_damage_message_core(Machine& m) {
  battle::message_save(m);
  // DS is set after message_save. The amount itself is read through SS and does not rely on this.
  m.regs->ds = 0;
  // Both buffers are filled before the line is begun. The line then reads: target name, key 1,
  // amount, key 2.
  amount_into_buffer(m);
  build_battle_member_display_core(m);
  start_line_buffer(m, kTargetWords);
  append_line(m, keys::show_damage_message_1);
  append_line_buffer(m, kAmountWords);
  append_line(m, keys::show_damage_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_damage_message_call_core(Machine& m) {
  show_damage_message_core(m);
}
void show_damage_message(Machine& m) {
  message_native<show_damage_message_core>(
      m, {keys::show_damage_message_1, keys::show_damage_message_2});
}

void show_target_item_message_core(Machine& m) {
  battle::message_save(m);
  build_battle_member_display_core(m);
  item_into_buffer(m, m.rd8(m.regs->ss, kActionActor));
  // The four pieces are handed over in one call, in display order, instead of through start_line
  // and append_line. Both buffers must already be filled.
  battle::queue_texts(m, {battle::buffer_item(kTargetWords),
                          battle::key_item(keys::show_target_item_message_1),
                          battle::buffer_item(kItemWords),
                          battle::key_item(keys::show_target_item_message_2)});
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_target_item_message(Machine& m) {
  message_native<show_target_item_message_core>(
      m, {keys::show_target_item_message_1, keys::show_target_item_message_2});
}

// The six messages of a status that ended on the target.
#define TAMROK_STATUS_ENDED(name)                                                   \
  void name##_core(Machine& m) {                                                    \
    target_status_ended_message(m, keys::name##_1, keys::name##_2);                 \
  }                                                                                 \
  void name(Machine& m) { message_native<name##_core>(m, {keys::name##_1, keys::name##_2}); }
// Each use defines a `_core` body and its wrapper from one name, and needs text keys with that
// name plus `_1` and `_2`.
TAMROK_STATUS_ENDED(show_target_awakened_message)
TAMROK_STATUS_ENDED(show_target_paralysis_ended_message)
TAMROK_STATUS_ENDED(show_target_poison_ended_message)
TAMROK_STATUS_ENDED(show_target_curse_ended_message)
TAMROK_STATUS_ENDED(show_target_sight_restored_message)
TAMROK_STATUS_ENDED(show_target_sanity_restored_message)
#undef TAMROK_STATUS_ENDED

// --- The actor's name and keys ---

#define TAMROK_ACTOR_LINE(name)                                                 \
  void name##_core(Machine& m) { actor_name_message(m, {keys::name##_1}); }     \
  void name(Machine& m) { message_native<name##_core>(m, {keys::name##_1}); }
TAMROK_ACTOR_LINE(show_actor_paralysis_ended_message)
TAMROK_ACTOR_LINE(show_actor_awakened_message)
TAMROK_ACTOR_LINE(show_actor_asleep_message)
TAMROK_ACTOR_LINE(show_actor_paralyzed_message)
#undef TAMROK_ACTOR_LINE

void show_actor_poison_ended_message_core(Machine& m) {
  // Two keys in one popup, which the one-key macro above cannot express.
  actor_name_message(
      m, {keys::show_actor_poison_ended_message_1, keys::show_actor_poison_ended_message_2});
}
void show_actor_poison_ended_message(Machine& m) {
  message_native<show_actor_poison_ended_message_core>(
      m, {keys::show_actor_poison_ended_message_1, keys::show_actor_poison_ended_message_2});
}

// --- Sentences over two popups ---

void show_target_attack_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_target_attack_message");
  battle::message_save(m);
  build_battle_member_display_core(m);
  // This sentence opens with a key and places the target's name in the middle, so the buffer is
  // appended rather than used to start the line.
  start_line(m, keys::show_target_attack_message_1);
  append_line(m, keys::show_target_attack_message_2);
  append_line_buffer(m, kTargetWords);
  append_line(m, keys::show_target_attack_message_3);
  if (!open_message_popup(m)) return;
  // A new line is started for the second popup; appending would carry on the first popup's text.
  start_line(m, keys::show_target_attack_message_4);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_target_attack_message(Machine& m) {
  message_native<show_target_attack_message_core>(
      m, {keys::show_target_attack_message_1, keys::show_target_attack_message_2,
          keys::show_target_attack_message_3, keys::show_target_attack_message_4});
}

void show_actor_recovered_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_actor_recovered_message");
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);
  start_line_buffer(m, kActorWords);
  append_line(m, keys::show_actor_recovered_message_1);
  if (!open_message_popup(m)) return;
  start_line(m, keys::show_actor_recovered_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_actor_recovered_message(Machine& m) {
  message_native<show_actor_recovered_message_core>(
      m, {keys::show_actor_recovered_message_1, keys::show_actor_recovered_message_2});
}

void show_actor_amount_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_actor_amount_message");
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);
  // The amount is formatted before the first popup although only the second one shows it.
  // kAmountWords must therefore stay untouched while the first popup is open.
  amount_into_buffer(m);
  start_line_buffer(m, kActorWords);
  append_line(m, keys::show_actor_amount_message_1);
  if (!open_message_popup(m)) return;
  start_line_buffer(m, kAmountWords);
  append_line(m, keys::show_actor_amount_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_actor_amount_message(Machine& m) {
  message_native<show_actor_amount_message_core>(
      m, {keys::show_actor_amount_message_1, keys::show_actor_amount_message_2});
}

void show_actor_item_failed_message_core(Machine& m) {
  const JoinedBattlePopup joined(m, "show_actor_item_failed_message");
  battle::message_save(m);
  build_battle_member_name_or_icons_core(m);
  // The item's name is needed only in the first popup, between keys 1 and 2; key 3 fills the
  // second popup alone.
  item_into_buffer(m, 0);
  start_line_buffer(m, kActorWords);
  append_line(m, keys::show_actor_item_failed_message_1);
  append_line_buffer(m, kItemWords);
  append_line(m, keys::show_actor_item_failed_message_2);
  if (!open_message_popup(m)) return;
  start_line(m, keys::show_actor_item_failed_message_3);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}
void show_actor_item_failed_message(Machine& m) {
  message_native<show_actor_item_failed_message_core>(
      m, {keys::show_actor_item_failed_message_1, keys::show_actor_item_failed_message_2,
          keys::show_actor_item_failed_message_3});
}

// --- The status inflicted on a target ---

namespace {
// Pairs a status text with the way it is shown, so that the body and the wrapper of one bit read
// the same entry.
struct StatusLine {
  TextKey key;
  bool joined;
};
// By status bit: bits 1 and 3 say it over two popups.
constexpr std::array<StatusLine, 8> kStatusLines = {{
    {keys::show_status_bit0_message_1, false},
    {keys::show_status_bit1_message_1, true},
    {keys::show_status_bit2_message_1, false},
    {keys::show_status_bit3_message_1, true},
    {keys::show_status_bit4_message_1, false},
    {keys::show_status_bit5_message_1, false},
    {keys::show_status_bit6_message_1, false},
    {keys::show_status_bit7_message_1, false},
}};

// `Bit` indexes kStatusLines directly and must be 0 to 7.
template <int Bit>
void status_bit_core(Machine& m) {
  target_status_message(m, kStatusLines[Bit].key, kStatusLines[Bit].joined);
}
template <int Bit>
void status_bit_native(Machine& m) {
  message_native<status_bit_core<Bit>>(
      m, {kStatusLines[Bit].key, keys::append_target_group_suffix_1,
          keys::append_target_group_suffix_2, keys::append_target_group_suffix_3});
}
}  // namespace

// Gives the template instances ordinary names: bit 3, for example, yields
// show_status_bit3_message_core and show_status_bit3_message. The cores are then listed in
// kMessages in bit order, which the lookup by bit number depends on.
#define TAMROK_STATUS_BIT(bit)                                                              \
  void show_status_bit##bit##_message_core(Machine& m) { status_bit_core<bit>(m); }       \
  void show_status_bit##bit##_message(Machine& m) { status_bit_native<bit>(m); }
TAMROK_STATUS_BIT(0)
TAMROK_STATUS_BIT(1)
TAMROK_STATUS_BIT(2)
TAMROK_STATUS_BIT(3)
TAMROK_STATUS_BIT(4)
TAMROK_STATUS_BIT(5)
TAMROK_STATUS_BIT(6)
TAMROK_STATUS_BIT(7)
#undef TAMROK_STATUS_BIT

const std::array<void (*)(Machine&), 8> kMessages = {
    show_status_bit0_message_core, show_status_bit1_message_core, show_status_bit2_message_core,
    show_status_bit3_message_core, show_status_bit4_message_core, show_status_bit5_message_core,
    show_status_bit6_message_core, show_status_bit7_message_core};

// Takes the status bits in AL. With AL = 0x0A, bits 1 and 3 are set, the count of trailing zeros
// is 1, and the bit 1 message runs. Zero shows nothing, and the test is needed: the count would
// then be 8, one past the last entry of the table.
void show_status_inflicted_message_core(Machine& m) {
  // Only the lowest bit set is reported.
  if (m.al() != 0) kMessages[static_cast<std::size_t>(std::countr_zero(m.al()))](m);
}
// The text to check depends on the bit found in AL, so the wrapper works it out with the same
// count as the core. With AL = 0 there is no text to check, yet the core and the return still run.
void show_status_inflicted_message(Machine& m) {
  if (m.al() != 0) {
    const auto bit = static_cast<std::size_t>(std::countr_zero(m.al()));
    // The check comes before the core, so that a message is either shown whole from these texts or
    // not begun here at all.
    if (!texts_or_decline(m, {kStatusLines[bit].key,
                              keys::append_target_group_suffix_1,
                              keys::append_target_group_suffix_2,
                              keys::append_target_group_suffix_3})) {
      return;
    }
  }
  show_status_inflicted_message_core(m);
  // The near return is made only if CS still names this bank's segment. After a transfer of
  // control it does not, and the new place must keep its own stack and registers.
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

}  // namespace tamrok::game

// --- The messages the battle engine shows ---

namespace tamrok::game {

namespace {

// Ties a routine's address to the body that stands in for it. The key array has two places, so
// `key_count` says how many are real; an entry with one key leaves a default value in the second,
// which must not be checked.
struct EngineMessage {
  std::uint32_t address;
  void (*body)(Machine&);
  std::array<TextKey, 2> keys;
  std::size_t key_count;
};

// These bodies are called directly, without their wrappers, so the keys listed here are the ones
// checked for them and must match what each body uses.
constexpr std::array<EngineMessage, 10> kEngineMessages = {{
    {0x36A870, target_knocked_out_line, {keys::show_target_knocked_out_message_1}, 1},
    {0x36A8B2,
     show_target_died_message_call_core,
     {keys::show_target_died_message_1, keys::show_target_died_message_2},
     2},
    {0x36AA33,
     show_actor_recovered_message_core,
     {keys::show_actor_recovered_message_1, keys::show_actor_recovered_message_2},
     2},
    {0x36AC7D,
     show_actor_paralysis_ended_message_core,
     {keys::show_actor_paralysis_ended_message_1},
     1},
    {0x36B073, show_actor_awakened_message_core, {keys::show_actor_awakened_message_1}, 1},
    {0x36B0B5, show_actor_asleep_message_core, {keys::show_actor_asleep_message_1}, 1},
    {0x36B0F7, show_actor_paralyzed_message_core, {keys::show_actor_paralyzed_message_1}, 1},
    {0x36B337,
     show_actor_poison_ended_message_core,
     {keys::show_actor_poison_ended_message_1, keys::show_actor_poison_ended_message_2},
     2},
    {0x36B5FE,
     show_actor_amount_message_core,
     {keys::show_actor_amount_message_1, keys::show_actor_amount_message_2},
     2},
    {0x36BBBD, show_gold_reward_message_core, {keys::show_gold_reward_message_1}, 1},
}};

}  // namespace

// Looks the address up and runs the matching body if its texts are available; otherwise the
// routine at that address is called. For a body run from the table, the result is false when
// control was transferred, and the caller must then stop.
bool show_battle_message(Machine& m, std::uint32_t address) {
  for (const EngineMessage& message : kEngineMessages) {
    if (message.address != address) continue;
    bool available = true;
    // One unavailable key rules out the whole message, so a sentence is not shown half in one
    // wording and half in another.
    for (std::size_t k = 0; k < message.key_count; ++k) {
      available = available && text_available(m, message.keys[k]);
    }
    if (!available) break;  // the game's own routine says it, in its own words
    // CS is noted before the call, because a changed value afterwards is the sign that the body
    // did not come back normally.
    const std::uint16_t cs = m.regs->cs;
    message.body(m);
    return m.regs->cs == cs;
  }
  // Reached both for an address not in the table and for a listed one whose texts are unavailable.
  // This path reports true without comparing CS.
  m.call_near_at(address);
  return true;
}

}  // namespace tamrok::game
