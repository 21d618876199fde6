// The battle engine (bank 0x36): one order entry carried out. The actor's status decides whether
// it acts at all; a party member's entry becomes its action item and target and spends a use;
// then the action runs once per target: one target, every standing party member, every standing
// member of one enemy group, or every enemy, with a summary of the defeated after a group-wide
// action. The host sees the entry as an audio context (Event 25).

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kCurrentEntry = 0xDC01;  // word
constexpr std::uint16_t kFlashedGroup = 0xD70D;
constexpr std::uint16_t kEntryHits = 0xDBF4;          // targets hit in the current group
constexpr std::uint16_t kEntryGroupMonster = 0xDBF5;  // the group being hit (all enemies)
constexpr std::uint16_t kEntryEliminated = 0xDBF9;    // the action removed the enemies outright
constexpr std::uint16_t kSummaryAmount = 0xDC0B;      // word
constexpr std::uint16_t kGroupStandingAfterLast = 0xD6D3;
constexpr std::uint8_t kStatusParalysed = 0x40;
constexpr std::uint8_t kStatusAsleep = 0x80;
constexpr std::uint8_t kUnlimitedUses = 254;
constexpr std::uint8_t kUsedUp = 0xFF;
constexpr std::uint8_t kFirstKeptItem = 0x80;  // items from here keep a spent slot at 0
constexpr std::uint8_t kGroupCommandLow = 253;  // 253 and 254: a whole-group command
constexpr std::uint8_t kSilentItem = 238;       // its hits are not counted aloud
constexpr std::uint8_t kConfusionRecovery = 10;  // a draw below this on 0-100 ends confusion
constexpr std::uint8_t kFlashFrames = 5;
constexpr int kLastEnemy = kBattleActorCount - 1;

constexpr std::uint8_t kKindWholeParty = 0x06;
constexpr std::uint8_t kKindOneGroup = 0x20;
constexpr std::uint8_t kKindAllEnemies = 0x40;

enum class Mode { nothing, single, whole_party, one_group, all_enemies };

void bump_battle_byte(Machine& m, std::uint16_t at) {
  put_battle_byte(m, at, static_cast<std::uint8_t>(battle_byte(m, at) + 1));
}
std::uint8_t monster_of(Machine& m, int actor) {
  return battle_byte(m, static_cast<std::uint16_t>(battle_actor_record(actor) + kActorGroupMonster));
}

// Each returns false when the game was restarted meanwhile.
[[nodiscard]] bool show_summary(Machine& m, void (*message)(Machine&)) {
  message(m);
  return in_battle_bank(m);
}
// Through the engine's message table: the body when its text is at hand, else the cartridge's.
[[nodiscard]] bool show_knocked_out(Machine& m) {
  return show_battle_message(m, rom::kShowTargetKnockedOutMessage) && in_battle_bank(m);
}
[[nodiscard]] bool execute_action(Machine& m) {
  execute_battle_action_core(m);
  return m.regs->cs == kBattleSegment;
}
[[nodiscard]] bool battle_decided(Machine& m) {
  return battle_byte(m, kBattleEndFlags) != 0;
}

// The acting enemy's group portrait blinks twice between its normal and highlighted palettes.
[[nodiscard]] bool flash_acting_group(Machine& m, int actor) {
  m.set_al(monster_of(m, actor));
  party_slot_for_name_id_core(m);
  put_battle_byte(m, kFlashedGroup, m.al());
  void (*const steps[])(Machine&) = {copy_formation_palette_core, copy_formation_palette_next_core,
                                     copy_formation_palette_core, copy_formation_palette_next_core};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i](m);
    if (m.regs->cs != kBattleSegment) return false;
    if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return false;
    if (i + 1 == std::size(steps)) break;
    m.regs->cx = kFlashFrames;
    if (!bank_call(m, kLibrarySegment, wait_frames_core)) return false;
  }
  return true;
}

// Decides whether the actor acts. False when the game was restarted; `acts` false for an actor
// that loses its turn.
[[nodiscard]] bool check_actor_status(Machine& m, int actor, bool& acts) {
  const auto status_at = static_cast<std::uint16_t>(battle_actor_record(actor) + kActorStatus);
  const std::uint8_t status = battle_byte(m, status_at);
  acts = false;
  if ((status & (kStatusKnockedOut | kStatusOutOfAction)) != 0) return true;
  if ((status & (kStatusAsleep | kStatusParalysed)) != 0) {
    // Whether or not it recovers, the turn is lost.
    try_cure_actor_status(m, (status & kStatusAsleep) != 0 ? kSleepCheck : kParalysisCheck);
    if (m.regs->cs != kBattleSegment) return false;
    clear_entry_bytes(m);
    return true;
  }
  if ((status & kStatusConfused) != 0) {
    if (!draw_random(m, 0, 100)) return false;
    if (m.al() < kConfusionRecovery) {
      m.regs->si = status_at;
      recover_from_confusion(m);
      return m.regs->cs == kBattleSegment;
    }
    show_actor_confused_message_core(m);
    if (m.regs->cs != kBattleSegment) return false;
  }
  acts = true;
  return true;
}

// A party member spends one use of the slot's item, unless the item is unlimited or the host
// keeps the count (VB 0). The last use of an item below 0x80 marks the slot used up.
void count_use(Machine& m, int actor, std::uint16_t uses_at, std::uint8_t item) {
  const std::uint8_t uses = battle_byte(m, uses_at);
  if (uses == kUnlimitedUses) return;
  if (!hooks::should(hooks::VB::consume_item_use, m, true, {0, actor, item})) return;
  auto left = static_cast<std::uint8_t>(uses - 1);
  if (item < kFirstKeptItem && left == 0) left = kUsedUp;
  put_battle_byte(m, uses_at, left);
}

// The knock-outs of the group just left: the singular message when the battle has a single enemy
// record, else the count, which item 238 keeps quiet. False when the game was restarted.
[[nodiscard]] bool group_summary(Machine& m) {
  const std::uint8_t knock_outs = battle_byte(m, kEntryKnockOuts);
  put_battle_byte(m, kEntryKnockOuts, 0);
  if (knock_outs == 0) return true;
  if (battle_byte(m, kEnemyCount) == 1) return show_knocked_out(m);
  if (battle_byte(m, kActionItem) == kSilentItem) return true;
  m.wr16(m.regs->ss, kSummaryAmount, knock_outs);
  return show_summary(m, show_damage_message_call_core);
}

void run_single(Machine& m) {
  put_battle_byte(m, kTargetSpread, 0);
  put_battle_byte(m, kEntryActionCount, 0);
  put_battle_byte(m, kEntryFlags, 1);
  if (actor_out(m, battle_byte(m, kActionTarget))) {
    announce_once(m);
    if (m.regs->cs == kBattleSegment) clear_entry_bytes(m);
    return;
  }
  if (!execute_action(m)) return;
  clear_entry_bytes(m);
  mark_battle_end_flags_core(m);
}

void run_whole_party(Machine& m, int actor) {
  clear_entry_bytes(m);
  put_battle_byte(m, kEntryFlags, 1);
  put_battle_byte(m, kTargetSpread, 0);
  for (int member = 0; member < kPartyActors; ++member) {
    if (actor_out(m, actor)) {
      mark_battle_end_flags_core(m);
      return;
    }
    if (actor_out(m, member)) continue;
    put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(member));
    put_battle_byte(m, static_cast<std::uint16_t>(m.regs->di + kEntryTarget),
         static_cast<std::uint8_t>(member));
    if (!execute_action(m)) return;
    bump_battle_byte(m, kEntryActionCount);
    mark_battle_end_flags_core(m);
    if (battle_decided(m)) return;
  }
  put_battle_byte(m, kEntryActionCount, 0);
}

void run_one_group(Machine& m, int actor) {
  clear_entry_bytes(m);
  put_battle_byte(m, kTargetSpread, 1);
  put_battle_byte(m, kEntryFlags, 0);
  put_battle_byte(m, kEntryHits, 0);
  const std::uint8_t group = battle_byte(m, kTargetGroup);
  const auto pair = static_cast<std::uint16_t>(2 * group);
  const std::uint8_t monster = battle_byte(m, static_cast<std::uint16_t>(kGroupMonsters + pair));
  for (int enemy = kPartyActors; enemy <= kLastEnemy; ++enemy) {
    if (actor_out(m, actor)) {
      mark_battle_end_flags_core(m);
      return;
    }
    if (actor_out(m, enemy) || monster_of(m, enemy) != monster) continue;
    put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(enemy));
    if (!execute_action(m)) return;
    bump_battle_byte(m, kEntryActionCount);
    bump_battle_byte(m, kEntryHits);
    mark_battle_end_flags_core(m);
    if (battle_decided(m)) break;
  }
  const std::uint8_t knock_outs = battle_byte(m, kEntryKnockOuts);
  if (knock_outs != 0) {
    if (battle_byte(m, static_cast<std::uint16_t>(kGroupStanding + pair)) != 0) {
      m.wr16(m.regs->ss, kSummaryAmount, knock_outs);
      if (!show_summary(m, show_damage_message_call_core)) return;
    } else {
      // The cartridge tells the singular from the byte at RAM 0xD6D1 + 2 x group: the enemy
      // count for group 0, a monster id for groups 1 and 2. Kept, as it only picks a message.
      const bool single = battle_byte(m, static_cast<std::uint16_t>(kEnemyCount + pair)) == 1;
      const bool shown =
          single ? show_knocked_out(m) : show_summary(m, show_target_group_defeated_message_core);
      if (!shown) return;
    }
  }
  clear_entry_bytes(m);
}

void run_all_enemies(Machine& m, int actor) {
  put_battle_byte(m, kTargetSpread, 2);
  clear_entry_bytes(m);
  put_battle_byte(m, kEntryHits, 0);
  if (!actor_out(m, kPartyActors)) {
    put_battle_byte(m, kEntryGroupMonster, monster_of(m, kPartyActors));
    put_battle_byte(m, kTargetGroup, 0);
  }
  for (int enemy = kPartyActors; enemy <= kLastEnemy; ++enemy) {
    if (actor_out(m, actor)) {
      mark_battle_end_flags_core(m);
      return;
    }
    const std::uint8_t monster = monster_of(m, enemy);
    const bool new_group = monster != battle_byte(m, kEntryGroupMonster);
    if (new_group) {
      put_battle_byte(m, kEntryHits, 0);
      put_battle_byte(m, kEntryGroupMonster, monster);
      if (battle_byte(m, kEntryEliminated) == 0 && !group_summary(m)) return;
    }
    // After an action that removed whole groups, the first record of each later group is struck
    // even when it is down.
    if (actor_out(m, enemy) && !(new_group && battle_byte(m, kEntryEliminated) != 0)) continue;
    m.set_al(monster);
    party_slot_for_name_id_core(m);
    put_battle_byte(m, kTargetGroup, m.al());
    put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(enemy));
    if (!execute_action(m)) return;
    bump_battle_byte(m, kEntryActionCount);
    bump_battle_byte(m, kEntryHits);
  }
  if (battle_byte(m, kEntryEliminated) != 0) {
    if (!show_summary(m, show_enemies_eliminated_message_call_core)) return;
  } else {
    const bool singular = battle_byte(m, kEntryKnockOuts) != 0 && battle_byte(m, kEnemyCount) == 1;
    if (!group_summary(m)) return;
    const auto standing = static_cast<std::uint8_t>(
        battle_byte(m, kGroupStanding) + battle_byte(m, kGroupStanding + 2) + battle_byte(m, kGroupStanding + 4));
    // The cartridge reads the byte at RAM 0xD6D1 + BX here, and BX is 2 on this path: only
    // party members' entries carry the all-enemies kind.
    if (!singular && standing == 0 && battle_byte(m, kGroupStandingAfterLast) != 1 &&
        !show_summary(m, show_enemy_defeat_count_message_core)) {
      return;
    }
  }
  mark_battle_end_flags_core(m);
  clear_entry_bytes(m);
}

// Everything up to the first target: false when the game was restarted. `mode` is what runs.
[[nodiscard]] bool prepare_entry(Machine& m, Mode& mode) {
  const std::uint16_t entry = m.regs->di;
  m.wr16(m.regs->ss, kCurrentEntry, entry);
  const std::uint8_t actor = battle_byte(m, static_cast<std::uint16_t>(entry + kEntryActor));
  put_battle_byte(m, kActionActor, actor);
  mode = Mode::nothing;
  // The flash keeps every register: the handlers after it find ES, DX, BP and CX as the entry
  // began, not as the palette copies and frame waits left them.
  if (actor >= kPartyActors && !actor_out(m, actor) && battle_byte(m, kSurprise) != 2) {
    const emu::V30MZRegisters kept = *m.regs;
    if (!flash_acting_group(m, actor)) return false;
    const std::uint16_t flags = m.regs->flags;
    *m.regs = kept;
    m.regs->flags = flags;
  }
  bool acts = false;
  if (!check_actor_status(m, actor, acts)) return false;
  if (!acts) return true;

  if (actor < kPartyActors) {
    const std::uint8_t command = battle_byte(m, entry);
    if (command == kNoAction) {
      announce_once(m);
      if (m.regs->cs != kBattleSegment) return false;
      clear_entry_bytes(m);
      return true;
    }
    if (command >= kGroupCommandLow) {
      mode = Mode::one_group;
      return true;
    }
    resolve_action_target_core(m);
    if (m.regs->cs != kBattleSegment) return false;
    const std::uint8_t slot = battle_byte(m, entry);
    if ((m.regs->flags & emu::V30MZ::kCF) != 0 || slot == kNoAction) {
      announce_once(m);
      if (m.regs->cs != kBattleSegment) return false;
      clear_entry_bytes(m);
      return true;
    }
    const auto slot_at =
        static_cast<std::uint16_t>(battle_actor_record(actor) + kActorSlots + 2 * slot);
    const std::uint8_t item = battle_byte(m, slot_at);
    put_battle_byte(m, kActionItem, item);
    count_use(m, actor, static_cast<std::uint16_t>(slot_at + 1), item);
  } else {
    put_battle_byte(m, kActionItem, battle_byte(m, static_cast<std::uint16_t>(entry + kEntryAction)));
    put_battle_byte(m, kActionTarget, battle_byte(m, static_cast<std::uint16_t>(entry + kEntryTarget)));
    put_battle_byte(m, kActionActor, actor);
  }

  const std::uint8_t kind = battle_byte(m, static_cast<std::uint16_t>(entry + kEntryKind));
  if ((kind & kKindWholeParty) != 0) {
    mode = Mode::whole_party;
  } else if ((kind & kKindOneGroup) != 0) {
    mode = Mode::one_group;
  } else if ((kind & kKindAllEnemies) != 0) {
    mode = Mode::all_enemies;
  } else {
    mode = Mode::single;
  }
  return true;
}

void order_entry_steps(Machine& m) {
  Mode mode = Mode::nothing;
  if (!prepare_entry(m, mode)) return;
  const std::uint16_t entry = m.regs->di;
  const std::uint8_t actor = battle_byte(m, kActionActor);
  const std::uint8_t command = battle_byte(m, entry);
  const int item = actor < kPartyActors && command >= kGroupCommandLow ? -1 : battle_byte(m, kActionItem);
  const hooks::EventScope scope =
      hooks::EventScope::open(m, hooks::Event::audio_context,
                              {static_cast<int>(hooks::AudioContext::battle_action), item, 0},
                              {0, 0, 0});
  switch (mode) {
    case Mode::nothing:
      break;
    case Mode::single:
      run_single(m);
      break;
    case Mode::whole_party:
      run_whole_party(m, actor);
      break;
    case Mode::one_group:
      run_one_group(m, actor);
      break;
    case Mode::all_enemies:
      run_all_enemies(m, actor);
      break;
  }
}

}  // namespace

void execute_order_entry_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { order_entry_steps(m); });
}

void execute_order_entry(Machine& m) {
  engine_near_native(m, execute_order_entry_core);
}

}  // namespace tamrok::game
