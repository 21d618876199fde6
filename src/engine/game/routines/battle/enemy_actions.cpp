// The battle engine (bank 0x36): the enemies' choice of action and target for a round, the
// scripted choice of the boss whose monster id is 199, and the final target of a party member's
// entry when the round carries it out. The draws made here are part of the game's one random
// sequence, so their number and order follow the cartridge exactly.

#include "core/debug_log.h"
#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kChosenItem = 0xDC03;
constexpr std::uint16_t kSpecialHp = 0xEC7A;       // word: its HP at the previous choice
constexpr std::uint16_t kSpecialRepeats = 0xEC7C;  // choices with that HP unchanged
constexpr std::uint16_t kRetargetLeftFirst = 0xDCBB;
constexpr std::uint16_t kRetargetGroup = 0xDCBC;
constexpr std::uint16_t kRetargetMoves = 0xDCBD;
constexpr std::uint16_t kGameOptions = 0xD0E7;
constexpr std::uint8_t kAutoRetarget = 0x02;

constexpr std::uint8_t kSpecialMonster = 199;
constexpr std::uint8_t kSpecialRepeatItem = 201;
constexpr int kSpecialActor = 4;
// The script's thresholds (words) and, directly before them, the item of each position.
constexpr std::uint16_t kScriptSegment = 0x8000;
constexpr std::uint16_t kScriptItems = 0x19D4;
constexpr std::uint16_t kScriptThresholds = 0x19DC;
constexpr int kScriptPositions = 8;

constexpr std::uint8_t kNoUsableAction = 0xFC;
constexpr std::uint8_t kAsleep = 0xFD;
constexpr std::uint8_t kParalysed = 0xFE;
constexpr std::uint8_t kWholePartyItem = 242;
constexpr std::uint8_t kFirstPseudoItem = 253;
constexpr std::uint8_t kUsesUnlimited = 254;
constexpr std::uint8_t kUsesSpent = 0xFF;
constexpr std::uint8_t kStatusParalysed = 0x40;
constexpr std::uint8_t kStatusAsleep = 0x80;
constexpr std::uint8_t kPickableItem = 0x01;  // item flag: an enemy may choose it

constexpr std::uint8_t kKindPartyMember = 1;
constexpr std::uint8_t kKindWholeParty = 2;
constexpr std::uint8_t kKindEnemy = 16;
constexpr std::uint8_t kKindGroupCodes = 0x80 | 0x20;  // the target byte holds a group code

// tamrok: the cartridge draws until a pick fits (a usable slot, a standing target), and an
// edited random table none of whose bytes gives one (all 0xFF: always slot 7, actor 3 or 30)
// would hold it for ever. Each draw reads the next of the table's 256 entries (its counter moves
// one a draw, and the VBlank count added to it stands still while no frame passes), so 256 draws
// have read every entry once and any later draw repeats one of them: a loop that ends at all
// ends within them. Past them the first pick in order that fits is taken, with a warning.
constexpr int kDrawsOverTheTable = 256;

std::uint16_t slot_at(int actor, int slot) {
  return static_cast<std::uint16_t>(battle_actor_record(actor) + kActorSlots + 2 * slot);
}

bool usable_slot(Machine& m, int actor, int slot) {
  const std::uint16_t at = slot_at(actor, slot);
  const std::uint8_t uses = m.rd8(m.regs->ss, static_cast<std::uint16_t>(at + 1));
  if (uses == 0 || uses == kUsesSpent) return false;
  return (item_column(m, m.rd8(m.regs->ss, at), kItemFlagsColumn) & kPickableItem) != 0;
}

void write_entry(Machine& m, std::uint16_t entry, std::uint8_t action, std::uint8_t kind,
                 int actor) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), action);
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryKind), kind);
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryActor), static_cast<std::uint8_t>(actor));
}

void whole_party(Machine& m, std::uint16_t entry) {
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(entry + kEntryKind), kKindWholeParty);
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(entry + kEntryTarget), 0);
}

// A random actor of the bounds' range (low bound in the low byte) who can act, as the target of
// the entry at DI.
void ai_pick_random_alive_target(Machine& m, std::uint16_t bounds, std::uint8_t kind) {
  const auto low = static_cast<std::uint8_t>(bounds);
  const auto high = static_cast<std::uint8_t>(bounds >> 8);
  int picked = -1;
  for (int draw = 0; draw < kDrawsOverTheTable && picked < 0; ++draw) {
    if (!draw_random(m, low, high)) return;
    if (!actor_out(m, m.al())) picked = m.al();
  }
  if (picked < 0) {
    // With no one standing in the range (which ends the battle before any choice) the range's
    // first stays: a target already down, which the order entry only announces.
    picked = low;
    for (int actor = low; actor <= high; ++actor) {
      if (!actor_out(m, actor)) {
        picked = actor;
        break;
      }
    }
    debug_log::warnf("game",
                     "the random table (ROM 0x340BD7) gave no standing target among actors %u-%u "
                     "in %d draws; actor %d, the first standing there, is taken",
                     low, high, kDrawsOverTheTable, picked);
  }
  const std::uint16_t entry = m.regs->di;
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(entry + kEntryTarget),
        static_cast<std::uint8_t>(picked));
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(entry + kEntryKind), kind);
}

constexpr std::uint16_t kPartyRange = 0x0300;  // 0-3
constexpr std::uint16_t kEnemyRange = 0x1E04;  // 4-30

// Cancels the entry at `entry`: CF set with the action byte 0xFF for a group code's entry.
void cancel_target(Machine& m, std::uint16_t entry) {
  const std::uint16_t ss = m.regs->ss;
  if ((m.rd8(ss, static_cast<std::uint16_t>(entry + kEntryKind)) & kKindGroupCodes) != 0) {
    m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), kNoAction);
    m.regs->flags |= emu::V30MZ::kCF;
    return;
  }
  m.wr8(ss, kActionTarget, 0);
  m.wr8(ss, kTargetGroup, m.rd8(ss, kRetargetGroup));
  m.regs->flags &= static_cast<std::uint16_t>(~emu::V30MZ::kCF);
}

// The first enemy record 4-30 that can act and belongs to monster `monster`, or -1.
int living_member(Machine& m, std::uint8_t monster) {
  for (int e = kPartyActors; e < kBattleActorCount; ++e) {
    if (actor_out(m, e)) continue;
    if (m.rd8(m.regs->ss,
              static_cast<std::uint16_t>(battle_actor_record(e) + kActorGroupMonster)) == monster) {
      return e;
    }
  }
  return -1;
}

}  // namespace

void count_action_order_alive_core(Machine& m) {
  const std::uint8_t actor = m.al();
  std::uint8_t count = 0;
  for (int slot = 0; slot < 8; ++slot) {
    if (usable_slot(m, actor, slot)) ++count;
  }
  m.regs->ax = count;
}

void count_action_order_alive(Machine& m) {
  engine_near_native(m, count_action_order_alive_core);
}

namespace {

void fallback_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t entry = m.regs->di;
  const std::uint8_t item = m.rd8(ss, kChosenItem);
  if (item >= kFirstPseudoItem) {
    m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), item);
  } else if (item == kWholePartyItem) {
    whole_party(m, entry);
  } else {
    const int target_class = item_column(m, item, kItemTargetColumn) >> 5;
    const bool confused =
        (m.rd8(ss, static_cast<std::uint16_t>(m.regs->dx + kActorStatus)) & kStatusConfused) != 0;
    if (!confused && (target_class == 4 || target_class == 5)) {
      ai_pick_random_alive_target(m, kPartyRange, kKindPartyMember);
    } else if (!confused && target_class == 0) {
      ai_pick_random_alive_target(m, kEnemyRange, kKindEnemy);
    } else if (confused && (target_class == 0 || target_class == 6)) {
      // In confusion an item meant for its own side strikes the party.
      ai_pick_random_alive_target(m, kPartyRange, kKindPartyMember);
    } else {
      whole_party(m, entry);
    }
  }
}

}  // namespace

void resolve_ai_action_fallback_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { fallback_steps(m); });
}

void resolve_ai_action_fallback(Machine& m) {
  engine_near_native(m, resolve_ai_action_fallback_core);
}

namespace {

void special_actor_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t entry = order_entry(kSpecialActor);
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), kNoAction);
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryActor), kSpecialActor);
  const std::uint16_t hp =
      m.rd16(ss, static_cast<std::uint16_t>(battle_actor_record(kSpecialActor) + kActorHp));
  const bool unchanged = hp == m.rd16(ss, kSpecialHp);
  m.wr16(ss, kSpecialHp, hp);
  std::uint8_t item = 0;
  bool repeated = false;
  if (unchanged) {
    // The count is not cleared by a changed HP: the second unchanged choice since the last reset
    // brings item 201, however many changed ones lie between.
    const auto repeats = static_cast<std::uint8_t>(m.rd8(ss, kSpecialRepeats) + 1);
    m.wr8(ss, kSpecialRepeats, repeats);
    if (repeats >= 2) {
      m.wr8(ss, kSpecialRepeats, 0);
      item = kSpecialRepeatItem;
      repeated = true;
    }
  }
  if (!repeated) {
    // tamrok: only the eight positions that have an item byte are read; when the HP reaches
    // none of their thresholds the last position's item is taken, where the cartridge would
    // read on past the list.
    int position = kScriptPositions - 1;
    for (int i = 0; i < kScriptPositions; ++i) {
      if (hp >= m.rd16(kScriptSegment, static_cast<std::uint16_t>(kScriptThresholds + 2 * i))) {
        position = i;
        break;
      }
    }
    item = m.rd8(kScriptSegment, static_cast<std::uint16_t>(kScriptItems + position));
  }
  m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), item);
  m.wr8(ss, kChosenItem, item);
  m.regs->di = entry;
  m.regs->dx = battle_actor_record(kSpecialActor);
  resolve_ai_action_fallback_core(m);
}

}  // namespace

void choose_special_actor_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { special_actor_steps(m); });
}

void choose_special_actor_action(Machine& m) {
  engine_near_native(m, choose_special_actor_action_core);
}

namespace {

void enemy_action_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const int count = m.rd8(ss, kEnemyCount);
  for (int k = 0; k < count; ++k) {
    const int actor = kPartyActors + k;
    const std::uint16_t record = battle_actor_record(actor);
    const std::uint16_t entry = order_entry(actor);
    const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus));
    if (m.rd8(ss, kSurprise) == 2 || actor_out(m, actor)) {
      write_entry(m, entry, kNoAction, kKindPartyMember, actor);
      m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryTarget), static_cast<std::uint8_t>(actor));
      continue;
    }
    // A sleeping or paralysed enemy keeps last round's target byte.
    if ((status & kStatusAsleep) != 0) {
      write_entry(m, entry, kAsleep, kKindPartyMember, actor);
      continue;
    }
    if ((status & kStatusParalysed) != 0) {
      write_entry(m, entry, kParalysed, kKindPartyMember, actor);
      continue;
    }
    if (m.rd8(ss, kGroupMonsters) == kSpecialMonster) {
      // The script fills entry 4 and ends the choice: the enemies after this one keep their
      // entries of the previous round.
      choose_special_actor_action_core(m);
      if (m.regs->cs != kBattleSegment) return;
      break;
    }
    m.set_al(static_cast<std::uint8_t>(actor));
    count_action_order_alive_core(m);
    if (m.al() == 0) {
      write_entry(m, entry, kNoUsableAction, kKindPartyMember, actor);
      m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryTarget), static_cast<std::uint8_t>(actor));
      continue;
    }
    int slot = -1;
    for (int draw = 0; draw < kDrawsOverTheTable && slot < 0; ++draw) {
      if (!draw_random(m, 0, 7)) return;
      if (usable_slot(m, actor, m.al())) slot = m.al();
    }
    if (slot < 0) {
      // The count above found a usable slot.
      slot = 0;
      while (slot < 7 && !usable_slot(m, actor, slot)) ++slot;
      debug_log::warnf("game",
                       "the random table (ROM 0x340BD7) gave actor %d no usable action slot in "
                       "%d draws; slot %d, its first usable, is taken",
                       actor, kDrawsOverTheTable, slot);
    }
    const auto uses_at = static_cast<std::uint16_t>(slot_at(actor, slot) + 1);
    const std::uint8_t uses = m.rd8(ss, uses_at);
    if (uses == 1) {
      m.wr8(ss, uses_at, kUsesSpent);
    } else if (uses != kUsesUnlimited) {
      m.wr8(ss, uses_at, static_cast<std::uint8_t>(uses - 1));
    }
    const std::uint8_t item = m.rd8(ss, slot_at(actor, slot));
    m.wr8(ss, kChosenItem, item);
    write_entry(m, entry, item, kKindPartyMember, actor);
    m.regs->di = entry;
    m.regs->dx = record;
    resolve_ai_action_fallback_core(m);
    if (m.regs->cs != kBattleSegment) return;
  }
}

}  // namespace

void choose_enemy_actions_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { enemy_action_steps(m); });
}

void choose_enemy_actions(Machine& m) {
  engine_near_native(m, choose_enemy_actions_core);
}

void resolve_action_target_core(Machine& m) {
  const emu::V30MZRegisters kept = *m.regs;
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t entry = m.regs->di;
  const std::uint8_t target = m.rd8(ss, static_cast<std::uint16_t>(entry + kEntryTarget));
  const std::uint8_t kind = m.rd8(ss, static_cast<std::uint16_t>(entry + kEntryKind));
  // Every register comes back; ZF, SF and PF tell the last byte tested (`value` AND `mask`),
  // CF whether the entry was cancelled.
  auto finish = [&](bool cancelled, std::uint8_t value, std::uint8_t mask) {
    *m.regs = kept;
    computed::test<std::uint8_t>(m, value, mask);
    m.regs->flags = static_cast<std::uint16_t>(cancelled ? m.regs->flags | emu::V30MZ::kCF
                                                         : m.regs->flags & ~emu::V30MZ::kCF);
  };
  // A cancel tests the kind's group-code bits last.
  auto cancel = [&] {
    cancel_target(m, entry);
    finish((m.regs->flags & emu::V30MZ::kCF) != 0, kind, kKindGroupCodes);
  };
  if (target < kPartyActors) {
    m.wr8(ss, kActionTarget, target);
    const std::uint8_t status =
        m.rd8(ss, static_cast<std::uint16_t>(battle_actor_record(target) + kActorStatus));
    const bool out = actor_out(m, target);
    if (out) m.wr8(ss, static_cast<std::uint16_t>(entry + kEntryAction), kNoAction);
    finish(out, status, kStatusKnockedOut | kStatusOutOfAction);
    return;
  }
  if ((kind & kKindGroupCodes) == 0) {
    finish(false, kind, kKindGroupCodes);
    return;
  }
  if (target < 128 && target > 6) {
    cancel();
    return;
  }
  // A group code 4-6 names enemy group 0-2; a byte of 128 or more is taken the same way.
  m.wr8(ss, kRetargetGroup, static_cast<std::uint8_t>(target - 4));
  m.wr8(ss, kRetargetLeftFirst, 0);
  const std::uint8_t groups = m.rd8(ss, kGroupCount);
  // tamrok: each group is visited once at most; the cartridge's search goes round for ever when
  // every group is down with retargeting on (a state the round's end check never lets it reach).
  for (int visit = 1;; ++visit) {
    const std::uint8_t group = m.rd8(ss, kRetargetGroup);
    const std::uint8_t monster = m.rd8(ss, static_cast<std::uint16_t>(kGroupMonsters + 2 * group));
    if (monster == 0xFF) break;
    const int member = living_member(m, monster);
    if (member >= 0) {
      m.wr8(ss, kActionTarget, static_cast<std::uint8_t>(member));
      m.wr8(ss, kTargetGroup, group);
      // Last tested: the member's monster byte against the group's, equal (a zero result).
      finish(false, 0, 0);
      return;
    }
    if ((m.rd8(ss, kGameOptions) & kAutoRetarget) == 0 || visit >= groups) break;
    if (m.rd8(ss, kRetargetLeftFirst) == 0) {
      m.wr8(ss, kRetargetMoves, 0);
      m.wr8(ss, kRetargetLeftFirst, 0xFF);
    }
    auto move = [&] {
      auto next = static_cast<std::uint8_t>(m.rd8(ss, kRetargetGroup) + 1);
      if (next == groups) next = 0;
      m.wr8(ss, kRetargetGroup, next);
      m.wr8(ss, kRetargetMoves, static_cast<std::uint8_t>(m.rd8(ss, kRetargetMoves) + 1));
    };
    move();
    // Back at the starting group, which has just failed: one move more at once.
    if (m.rd8(ss, kRetargetMoves) == groups) move();
  }
  cancel();
}

void resolve_action_target(Machine& m) {
  engine_near_native(m, resolve_action_target_core);
}

}  // namespace tamrok::game
