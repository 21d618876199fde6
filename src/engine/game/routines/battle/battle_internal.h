#pragma once

// What the battle engine's routines share among themselves: the addresses of the battle-screen
// routines they call that are still the cartridge's, the message queue, and the register save of
// the message bodies. The translated battle screens are called through their bodies.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "game/runtime/computed.h"
#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::battle {

inline constexpr std::uint16_t kBattleSegment = 0x6000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kSoundSegment = 0xD000;

// Battle-screen and library routines reached at their ROM addresses: near in bank 0x36, far
// elsewhere (and for the far routines of bank 0x36).
namespace rom {
inline constexpr std::uint32_t kDrawBattleSkillList = 0x36271F;           // near, DL = mask
inline constexpr std::uint32_t kDrawBattleMemberPanels = 0x362A39;        // near
inline constexpr std::uint32_t kAnnounceBattleAction = 0x369E80;          // near
inline constexpr std::uint32_t kShowTargetKnockedOutMessage = 0x36A870;   // near
inline constexpr std::uint32_t kShowTargetDiedMessage = 0x36A8B2;         // near
inline constexpr std::uint32_t kShowTargetDescriptionMessage = 0x36A907;  // near
inline constexpr std::uint32_t kShowActorRecoveredMessage = 0x36AA33;     // near
inline constexpr std::uint32_t kShowActorPoisonEndedMessage = 0x36B337;   // near
inline constexpr std::uint32_t kShowActorAmountMessage = 0x36B5FE;        // near
inline constexpr std::uint32_t kShowGoldRewardMessage = 0x36BBBD;         // near
inline constexpr std::uint16_t kWaitVblank = 0x0009;                      // 0x4000:0x0009
inline constexpr std::uint16_t kReadKeypad = 0x005C;                      // 0x4000:0x005C
}  // namespace rom

// The battle engine's own routines and the message routines that the action dispatch and the
// turn order reach at their ROM addresses (near, bank 0x36).
namespace rom {
inline constexpr std::uint32_t kAnnounceBattleActionOnce = 0x3669B1;
inline constexpr std::uint32_t kShowActorParalysisEndedMessage = 0x36AC7D;
inline constexpr std::uint32_t kShowActorAwakenedMessage = 0x36B073;
inline constexpr std::uint32_t kShowActorAsleepMessage = 0x36B0B5;
inline constexpr std::uint32_t kShowActorParalyzedMessage = 0x36B0F7;
}  // namespace rom

// The battle screens' routines that the formulas, the resolvers and the counterattack reach at
// their ROM addresses (near, bank 0x36): the messages whose routines serve when their texts are
// not at hand.
namespace rom {
inline constexpr std::uint32_t kShowActorItemFailedMessage = 0x36A053;
inline constexpr std::uint32_t kShowTargetAttackMessage = 0x36A969;
inline constexpr std::uint32_t kShowTargetItemMessage = 0x36AFF9;
// The message of status bit n (0x01 << n) on the target.
inline constexpr std::uint32_t kShowStatusBitMessages[8] = {0x36B48B, 0x36B4D0, 0x36B522, 0x36B567,
                                                            0x36B5B9, 0x36B681, 0x36B6C6, 0x36B70B};
}  // namespace rom

// The stance, weapon and technique handlers' messages.
namespace rom {
inline constexpr std::uint32_t kShowWeaponShatteredMessage = 0x36A18B;    // near
inline constexpr std::uint32_t kShowTargetDismemberedMessage = 0x36A6CC;  // near
inline constexpr std::uint32_t kShowCriticalHitMessage = 0x36ACBF;        // near
inline constexpr std::uint32_t kAnnounceBattleDefense = 0x36ACEB;         // near
inline constexpr std::uint32_t kShowBarrierFormedMessage = 0x36AD72;      // near
inline constexpr std::uint32_t kShowCounterStanceMessage = 0x36AF72;      // near
}  // namespace rom

// Whether a body is still in bank 0x36: false once the game's restart jump has left it.
inline bool in_battle_bank(const Machine& m) {
  return m.regs->cs == kBattleSegment;
}
// A byte of the battle's RAM (through SS).
inline std::uint8_t battle_byte(Machine& m, std::uint16_t at) {
  return m.rd8(m.regs->ss, at);
}
inline void put_battle_byte(Machine& m, std::uint16_t at, std::uint8_t value) {
  m.wr8(m.regs->ss, at, value);
}
// The bank-0x36 routine at ROM `address`, near; false when the game was restarted meanwhile.
[[nodiscard]] inline bool near_in_bank(Machine& m, std::uint32_t address) {
  m.call_near_at(address);
  return in_battle_bank(m);
}
// Frame after frame until A is pressed (RAM word 0xC806): the system library's frame wait and
// key read. False when the game was restarted meanwhile.
[[nodiscard]] bool wait_for_a_press(Machine& m);

// RAM 0xDCC2: how the battle stands after an entry or a round.
inline constexpr std::uint16_t kBattleEndFlags = 0xDCC2;
inline constexpr std::uint8_t kRoundFinished = 0x01;
inline constexpr std::uint8_t kEnemiesDown = 0x02;
inline constexpr std::uint8_t kPartyDown = 0x04;

// The five bytes of the entry being carried out, cleared together in this order before every
// entry and after most of its modes.
inline constexpr std::uint16_t kEntryBytes[] = {0xDBF3, 0xDBF6, 0xDBF7, 0xDBF2, 0xDBF9};
inline void clear_entry_bytes(Machine& m) {
  for (const std::uint16_t at : kEntryBytes) m.wr8(m.regs->ss, at, 0);
}

// The order list: 31 entries of {action, target, target kind, actor} from RAM 0xDB76; the first
// four are the party slots', then one per enemy record.
inline constexpr std::uint16_t kOrderEntries = 0xDB76;
inline constexpr int kOrderEntryCount = 31;
inline constexpr std::uint16_t kEntryAction = 0;
inline constexpr std::uint16_t kEntryTarget = 1;
inline constexpr std::uint16_t kEntryKind = 2;
inline constexpr std::uint16_t kEntryActor = 3;
inline constexpr std::uint16_t kEnemyCount = 0xD6D1;
inline constexpr std::uint16_t kGroupCount = 0xD6D4;
inline constexpr std::uint16_t kSurprise = 0xEC7D;  // 2: the party struck first
inline constexpr std::uint8_t kNoAction = 0xFF;

constexpr std::uint16_t order_entry(int k) {
  return static_cast<std::uint16_t>(kOrderEntries + 4 * k);
}

// Item columns read here, through the item's record pointer at 0x9000:0x41E0 + 2 x id and
// `table_at` on the items table, so that data-table overrides apply.
inline constexpr std::uint16_t kItemFlagsColumn = 0;
inline constexpr std::uint16_t kItemTargetColumn = 1;
inline constexpr std::uint16_t kItemActionColumn = 2;
inline constexpr std::uint16_t kItemPowerColumn = 4;
inline constexpr std::uint16_t kItemPassiveColumn = 5;
// Byte `column` of item `item`'s record (column 3: the full use count).
std::uint8_t item_column(Machine& m, std::uint8_t item, std::uint16_t column);

// Fields of an actor record the formulas read, beyond battle_state.h's; the damage word.
inline constexpr std::uint16_t kRecordStrength = 7;
inline constexpr std::uint16_t kRecordDefense = 8;
inline constexpr std::uint16_t kRecordAgility = 9;
inline constexpr std::uint16_t kRecordMagic = 10;
inline constexpr std::uint16_t kRecordProtection = 11;
inline constexpr std::uint16_t kRecordElements = 12;
inline constexpr std::uint16_t kDamageWord = 0xDC0B;
inline constexpr std::uint16_t kEffectPalette = 0xDC12;  // the retaliation animation's palette
inline constexpr std::uint16_t kEffectsSegment = 0x7000;

// SI = the record of the actor whose index is at RAM `index_at` (AL = that index).
void point_at_actor(Machine& m, std::uint16_t index_at);
// The byte `field` of the record at SI.
std::uint8_t actor_byte(Machine& m, std::uint16_t field);
// AL = column `column` of the item whose id is at RAM `item_at` (AH as the lookup leaves it);
// BX kept. The action item's is at RAM 0xDBFC.
std::uint8_t item_byte_at(Machine& m, std::uint16_t item_at, std::uint16_t column);
std::uint8_t action_item_byte(Machine& m, std::uint16_t column);
// Whether the item the target chose this round guards (bit 0 of its `target` byte): the chosen
// item's test, leaving AX and the flags as it does.
bool target_item_guards(Machine& m);
// `value`, halved when `status` has `bit` (TEST, then SHR when set).
std::uint8_t halved_if(Machine& m, std::uint8_t value, std::uint8_t status, std::uint8_t bit);
// The stat `field` of the actor at RAM `index_at`, halved when its status has `bit`; SI = its
// record, AL = its status.
std::uint8_t effective_stat(Machine& m, std::uint16_t index_at, std::uint16_t field,
                            std::uint8_t bit);
// The damage DX against the target: the meter, the damage popup and the knock-out check, whose
// CF (knocked out) stays.
void apply_damage_to_target(Machine& m);
// Bits of the `target` byte of the item the target chose this round that select its reaction.
inline constexpr std::uint8_t kCounterBit = 0x02;  // counterattack, or drain after damage
inline constexpr std::uint8_t kStatusHitBit = 0x04;
inline constexpr std::uint8_t kFixedDamageBit = 0x10;

// The animation a retaliation plays on an enemy attacker for the item that strikes back: the
// palette selector written to RAM 0xDC12 and the animation's body (bank 0x37).
struct RetaliationEffect {
  std::uint8_t item;
  std::uint8_t palette;
  void (*play)(Machine&);
};
// Plays the effect of the action item RAM 0xDBFC when the target RAM 0xDBFF is an enemy; false
// when the game was restarted meanwhile.
[[nodiscard]] bool play_retaliation_effect(Machine& m, std::span<const RetaliationEffect> effects);
// The retaliation the target's chosen item makes after it took damage: the drain, the status or
// the fixed-damage hit, the first whose bit its `target` byte has. False on a restart.
bool retaliate(Machine& m);
// The reaction of the item the target chose this round, by the first of its bits 0x02 (here
// `on_counter_bit`), 0x04 (the status hit) and 0x10 (the fixed-damage hit). False on a restart.
bool react_by_chosen_item(Machine& m, void (*on_counter_bit)(Machine&));

// A retaliation's blow: the meter and the popup in the order given, then the knock-out check
// with RAM 0xDBF6 = 1 around it.
void strike_back(Machine& m, bool popup_first);
// The actor-failure line once per entry; the cartridge's when its text is not at hand.
void announce_once(Machine& m);

// The effect a handler plays for the item under the acting member's list cursor: the palette
// selector written to RAM 0xDC12 and the animation, a translated body of bank 0x37 or, while it
// has none, the cartridge's routine at its ROM address.
inline constexpr int kAnyOtherItem = -1;  // an entry that every item matches
struct HandlerEffect {
  int item;
  std::uint8_t palette;
  void (*body)(Machine&);
  std::uint32_t address;  // when `body` is null
};
// The first entry of `effects` (tested in order) that the item under party member `actor`'s list
// cursor matches; null when none does. AX = the slot word.
const HandlerEffect* cursor_item_effect(Machine& m, std::uint8_t actor,
                                        std::span<const HandlerEffect> effects);
// RAM 0xDC12 = the effect's palette, then its animation. False when the game was restarted.
[[nodiscard]] bool play_handler_effect(Machine& m, const HandlerEffect& effect);
// A weapon or technique handler's opening on the first call of an order entry (RAM 0xDBF7 is
// 0): the announcement, then, for a party member acting on an enemy, the effect its item
// selects. False when the game was restarted meanwhile.
[[nodiscard]] bool open_handler_action(Machine& m, std::span<const HandlerEffect> effects);
// The same with two effects in a row: the one `effects` selects, then the one at the same place
// in `second_effects` (none past its end).
[[nodiscard]] bool open_handler_action(Machine& m, std::span<const HandlerEffect> effects,
                                       std::span<const HandlerEffect> second_effects);
// After status `bits` took hold on the target: their message; for a bit of `counted`, the entry's
// knock-out count (and, for bit 0x01, HP 0); the screen shake on a member or the group removal on
// an enemy (CX kept); then the redraw and its frame. False when the game was restarted meanwhile.
[[nodiscard]] bool follow_inflicted_status(Machine& m, std::uint8_t bits, std::uint8_t counted);
// `steps` fade frames: palettes 0-3 one level toward the target set RAM 0xC600, the sprite
// table and the palettes uploaded around a frame's wait; CX = 0 after. False on a restart.
[[nodiscard]] bool fade_battle_palettes(Machine& m, int steps);

// RAM 0xDBF7 += 1: the handler's own count of the call, on top of the dispatch's.
void count_handler_call(Machine& m);
// After a status written at once: the skill lists and member panels redrawn, the sprites and
// palettes sent, one frame waited. False when the game was restarted meanwhile.
[[nodiscard]] bool redraw_after_status_change(Machine& m);
// An amount that got nothing through: the no-damage message, then the counterattack of a target
// that chose an item this round. False when the game was restarted meanwhile.
[[nodiscard]] bool tell_no_damage_and_counter(Machine& m);
// The damage DX against the target (`apply_damage_to_target`), then, while it still stands, the
// retaliation of the item it chose. False when the game was restarted meanwhile.
[[nodiscard]] bool damage_and_retaliate(Machine& m);
// Status bits the handlers test besides battle_state.h's.
inline constexpr std::uint8_t kStatusCursedBit = 0x04;  // halves strength and defence
inline constexpr std::uint8_t kStatusBlindedBit = 0x08;
inline constexpr std::uint8_t kStatusParalysedBit = 0x40;
inline constexpr std::uint8_t kProtectionGuardedBit = 0x40;  // protection bits: halves damage

// Status bits 0x01 or 0x02 (or an unused record, 0xFF): out of the turn order, the action choice
// and the targeting.
bool actor_out(Machine& m, int actor);

// The system library's `random_range` with CS = 0x4000 around it (AL low, AH high bound): the
// drawn value. False when the game was restarted meanwhile.
[[nodiscard]] bool draw_random(Machine& m, std::uint8_t low, std::uint8_t high);

// A registered routine of bank 0x36: the body, then its near return unless the body left the
// bank (the game's restart jump).
inline void engine_near_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

// Runs `body` with every register kept around it but FLAGS, which stay as the body leaves them
// (the cartridge's PUSHA ... POPA). A body that left the bank (the game's restart jump) keeps the
// registers it left: the restart owns them.
template <class Body>
void keeping_registers_in_bank(Machine& m, Body&& body) {
  const emu::V30MZRegisters kept = *m.regs;
  body();
  if (m.regs->cs != kBattleSegment) return;
  const std::uint16_t flags = m.regs->flags;
  *m.regs = kept;
  m.regs->flags = flags;
}

// One part of a queued message: a text key's words, or the words of a name buffer in RAM.
struct TextItem {
  std::uint8_t kind;  // kTextKeyItem, or a buffer
  TextKey key;
  std::uint16_t segment;
  std::uint16_t offset;
};
inline constexpr std::uint8_t kTextKeyItem = 1;

constexpr TextItem key_item(TextKey key) {
  return {kTextKeyItem, key, 0, 0};
}
constexpr TextItem buffer_item(std::uint16_t offset) {
  return {0, 0, 0, offset};
}

// Shows a message of bank 0x36 through its translated body when every key is at hand, else
// through the cartridge's routine at ROM `address`. False when the game was restarted meanwhile.
[[nodiscard]] bool show_message(Machine& m, void (*body)(Machine&), std::uint32_t address,
                                std::span<const TextKey> keys);

// Queues the items into the message word list at RAM 0xD55A, the first starting it anew.
void queue_texts(Machine& m, std::initializer_list<TextItem> items);

// The battle screens' `draw_battle_skill_list` for all four party members (DL = 0x0F), every
// register kept around it as its callers do; the flags it leaves stay.
void redraw_skill_lists(Machine& m);

// The message body, or the cartridge's routine at `address` (near) when one of its texts is not
// at hand: a body called directly cannot decline as a native does.
void message_or_cartridge(Machine& m, std::initializer_list<TextKey> keys, void (*body)(Machine&),
                          std::uint32_t address);
// The resistance, reflected, damage-popup, no-effect, target item, target attack and item-failed
// messages so reached, and the message of status bit `bit` (0-7) on the target.
void tell_element_resistance(Machine& m);
void tell_magic_reflected(Machine& m);
void tell_damage(Machine& m);
void tell_no_effect(Machine& m);
void tell_target_item(Machine& m);
void tell_target_attack(Machine& m);
void tell_actor_item_failed(Machine& m);
void tell_status_bit(Machine& m, int bit);

// A message of one popup: every register kept around `build` (a name builder, or null) and the
// queued `items`.
void one_popup_message(Machine& m, void (*build)(Machine&), std::initializer_list<TextItem> items);

// "<amount> <text>" in one popup: RAM word 0xDC0B into the number buffer, then text key `key`.
void amount_and_text_message(Machine& m, TextKey key);

// PUSHA, PUSH DS, PUSH ES, PUSH SS: the message bodies' prologue (`menu_restore` undoes it).
void message_save(Machine& m);

// --- What the action handlers share (drain_and_healing.cpp) ---

// RAM 0xDD73: where the drain, glow, missile and blast animations place their effect.
inline constexpr std::uint16_t kAnimationPlacement = 0xDD73;
// RAM 0xDBF9: the entry's action removed its targets outright (the eliminated message follows).
inline constexpr std::uint16_t kEntryRemovedOutright = 0xDBF9;

// One step of a handler's animation: RAM 0xDC12, RAM 0xDD73 and AL written first where given
// (kLeftAsIs leaves them), then the animation of bank 0x37 with CS = 0x7000: its body, or the
// cartridge's routine at `address` while the body is not translated.
inline constexpr int kLeftAsIs = -1;
struct AnimationStep {
  int palette;
  int placement;
  int al;
  void (*play)(Machine&);
  std::uint32_t address;
};
// The steps of the animation chosen by item `item` under the acting member's list cursor.
struct ItemAnimation {
  std::uint8_t item;
  std::span<const AnimationStep> steps;
};
// Who must act on whom for a handler to animate its action itself.
enum class AnimatedWhen : std::uint8_t { party_on_enemy, party_on_party, party_actor };

// Plays the steps in order. False when the game was restarted meanwhile.
[[nodiscard]] bool play_animation_steps(Machine& m, std::span<const AnimationStep> steps);
// A handler's opening on the first call of its entry (RAM 0xDBF7 = 0; later calls do nothing):
// `announce`, then, when actor and target are as `when` asks, the steps of the first choice
// whose item is under the acting member's list cursor, or `otherwise` when none is. False when
// the game was restarted meanwhile.
[[nodiscard]] bool open_handler(Machine& m, void (*announce)(Machine&), AnimatedWhen when,
                                std::span<const ItemAnimation> choices,
                                std::span<const AnimationStep> otherwise = {});

// The HP of `index` raised by `amount` (16 bits, wrapping), capped at its maximum, through the
// actor-state writer.
void raise_hp_capped(Machine& m, int index, std::uint16_t amount);

// The messages the handlers share, each through the cartridge's routine when its texts are not
// at hand: "<actor> uses <item>", the drained and the restored amounts (RAM 0xDC0B), and
// "<actor> <item>" of the innate attacks.
void tell_used_item(Machine& m);
void tell_hp_drained(Machine& m);
void tell_hp_recovered(Machine& m);
void tell_actor_and_item(Machine& m);
// The word RAM 0xDC0B into the number buffer RAM 0xD66F (AX = the word, DS = 0).
void format_amount(Machine& m);
// The status bits of the action item (its `power`) added to the target once its defences are
// passed: a bit it has already or a refused write is the no-effect message; otherwise the
// inflicted message, the knock-out's empty HP and count, the screen shake on a member or the
// group removal of an enemy, and the redraw. False when the game was restarted meanwhile.
[[nodiscard]] bool inflict_item_status(Machine& m);

}  // namespace tamrok::game::battle
