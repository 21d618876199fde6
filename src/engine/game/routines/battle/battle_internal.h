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
inline constexpr std::uint32_t kTallyEnemyTypeCounts = 0x360D6D;          // near
inline constexpr std::uint32_t kDrawBattleSkillList = 0x36271F;           // near, DL = mask
inline constexpr std::uint32_t kDrawBattleMemberPanels = 0x362A39;        // near
inline constexpr std::uint32_t kAnnounceBattleAction = 0x369E80;          // near
inline constexpr std::uint32_t kShowTargetKnockedOutMessage = 0x36A870;   // near
inline constexpr std::uint32_t kShowTargetDiedMessage = 0x36A8B2;         // near
inline constexpr std::uint32_t kShowTargetDescriptionMessage = 0x36A907;  // near
inline constexpr std::uint32_t kShowActorRecoveredMessage = 0x36AA33;     // near
inline constexpr std::uint32_t kRunBattleRasterSweep = 0x36C4E0;          // far
inline constexpr std::uint32_t kRunBattleRasterShutter = 0x36C6D1;        // far
inline constexpr std::uint32_t kDissolveEnemyGroup = 0x36CD6C;            // far, AL = group
inline constexpr std::uint32_t kSetBattleMeterTarget = 0x364FB1;          // near, DX = amount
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
// Byte `column` of item `item`'s record (column 3: the full use count).
std::uint8_t item_column(Machine& m, std::uint8_t item, std::uint16_t column);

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

// PUSHA, PUSH DS, PUSH ES, PUSH SS: the message bodies' prologue (`menu_restore` undoes it).
void message_save(Machine& m);

// Whether every key is at hand; a body whose message lacks one calls the cartridge's instead.
bool texts_available(Machine& m, std::initializer_list<TextKey> keys);

}  // namespace tamrok::game::battle
