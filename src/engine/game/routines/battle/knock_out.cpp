// The battle engine (bank 0x36): the knock-out check after a target's HP was lowered, and the
// removal of an enemy group none of whose members stands any more.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle;

namespace {

// Settles what a hit has done to its target and gives the answer in the carry flag: set for a
// knock-out, clear for a target still standing. An enemy's knock-out passes through the group
// removal, which picks one of three visual exits by monster id, while a party member's only brings
// messages and redrawn panels. The steps share the battle bytes in the stack segment, and after
// calls that may leave the battle bank they stop at once if CS has changed.
constexpr std::uint8_t kShutterSound = 154;
constexpr std::uint8_t kSweepSound = 162;
constexpr std::uint8_t kSweepMonster = 199;
constexpr std::uint16_t kShutterPalettesSegment = 0x8000;
constexpr std::uint16_t kShutterPalettes = 0x2CE5;
constexpr std::uint16_t kTargetPalettes = 0xC600;

// True for 172 and for 189 to 198 inclusive; 199 falls just outside and takes the sweep instead.
bool shutter_monster(std::uint8_t id) {
  return id == 172 || (id >= 189 && id <= 198);
}

bool play_sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  return bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

// The removal proper, once the group is known to be down. False when it left the bank.
bool remove_group(Machine& m, int group, std::uint8_t monster) {
  m.out8(0x05, 0);  // no sprite shows while the group goes
  m.out8(0x06, 0);
  if (shutter_monster(monster)) {
    const hooks::EventScope raster = hooks::EventScope::open(m, hooks::Event::battle_raster_effect,
                                                             {1, group, 0}, {0, group, 0});
    // DS:SI is the source and DI the destination of the palette copy, which must come before the
    // four fade steps that follow it.
    m.regs->ds = kShutterPalettesSegment;
    m.regs->si = kShutterPalettes;
    m.regs->di = kTargetPalettes;
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!bank_call(m, kLibrarySegment, copy_palettes_core)) return false;
    if (!fade_battle_palettes(m, 4)) return false;
    if (!play_sound(m, kShutterSound)) return false;
    run_battle_raster_shutter_core(m);
    if (m.regs->cs != kBattleSegment) return false;
    load_battle_palette_display_core(m);
    return fade_battle_palettes(m, 16);
  }
  if (monster == kSweepMonster) {
    const hooks::EventScope raster = hooks::EventScope::open(m, hooks::Event::battle_raster_effect,
                                                             {1, group, 0}, {0, group, 0});
    if (!play_sound(m, kSweepSound)) return false;
    run_battle_raster_sweep_core(m);
    return m.regs->cs == kBattleSegment;
  }
  // The dissolve gets the group twice, in the target group byte and in AL.
  m.wr8(m.regs->ss, kTargetGroup, static_cast<std::uint8_t>(group));
  m.set_al(static_cast<std::uint8_t>(group));
  dissolve_enemy_group_core(m);
  if (m.regs->cs != kBattleSegment) return false;
  present_battle_frame_scrolled_core(m);
  return m.regs->cs == kBattleSegment;
}

}  // namespace

namespace battle {

// Runs the given number of one-step fades, each shown after a vertical blank. AX and CX are loaded
// anew on every pass because the calls in between may change them. False means a call left the
// bank, and then CX is not zeroed.
bool fade_battle_palettes(Machine& m, int steps) {
  for (int i = 0; i < steps; ++i) {
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!bank_call(m, kLibrarySegment, palette_step_toward_core)) return false;
    if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return false;
    m.call_far(kLibrarySegment, rom::kWaitVblank);
    if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return false;
  }
  m.regs->cx = 0;
  return true;
}

}  // namespace battle

// Finds the first group with the target's monster id and removes it only if its standing byte is
// 0. The saved message area is restored even when nothing was removed, but not when the removal
// left the bank.
void remove_defeated_enemy_group_core(Machine& m) {
  const hooks::EventScope scope = hooks::EventScope::open(
      m, hooks::Event::audio_context,
      {static_cast<int>(hooks::AudioContext::enemy_group_removal), 0, 0}, {0, 0, 0});
  message_save(m);
  tally_enemy_type_counts_core(m);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  const std::uint8_t monster =
      m.rd8(ss, static_cast<std::uint16_t>(battle_actor_record(target) + kActorGroupMonster));
  // tamrok: the cartridge searches on past the third group for a monster id no group holds;
  // the battle's setup never makes such a target, and the search stops at three here.
  for (int group = 0; group < kEnemyGroups; ++group) {
    // Group entries lie two bytes apart, so group 2 is read at offset 4.
    const auto pair = static_cast<std::uint16_t>(2 * group);
    if (m.rd8(ss, static_cast<std::uint16_t>(kGroupMonsters + pair)) != monster) continue;
    if (m.rd8(ss, static_cast<std::uint16_t>(kGroupStanding + pair)) != 0) break;
    if (!remove_group(m, group, monster)) return;
    break;
  }
  menu_restore(m);
}

void remove_defeated_enemy_group(Machine& m) {
  remove_defeated_enemy_group_core(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

// HP is read as signed: 5 less 8 is stored as 0xFFFD, which is at or above 0x8000 and counts as
// down. On a completed knock-out the caller's registers come back apart from the flags; if the
// bank was left midway, they are not restored.
void check_target_knocked_out_core(Machine& m) {
  const emu::V30MZRegisters kept = *m.regs;
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  BattleActorState state = BattleActorState::of(m, target);
  const auto hp_at = static_cast<std::uint16_t>(state.record() + kActorHp);
  const std::uint16_t hp = m.rd16(ss, hp_at);
  computed::compare<std::uint16_t>(m, hp, 0);
  if (hp != 0 && hp < 0x8000) {
    m.regs->flags &= static_cast<std::uint16_t>(~emu::V30MZ::kCF);
    return;
  }
  // The host is asked only about negative HP. If it refuses, the word stays negative, yet the
  // knocked-out status is still set.
  if (hp == 0 || hooks::should(hooks::VB::battle_actor_write, m, true, {target, kActorHp, 0})) {
    m.wr16(ss, hp_at, 0);
  }
  const auto status_at = static_cast<std::uint16_t>(state.record() + kActorStatus);
  // The OR keeps the other status bits, and the write precedes the panel redraw and the enemy
  // tally, so both run with it in place.
  state.write_status(static_cast<std::uint8_t>(m.rd8(ss, status_at) | kStatusKnockedOut));

  if (target < kPartyActors) {
    if (m.rd8(ss, kActionActor) < kPartyActors) {
      message_or_cartridge(m,
                           {text_keys::show_target_description_message_1,
                            text_keys::show_target_description_message_2},
                           show_target_description_message_core,
                           rom::kShowTargetDescriptionMessage);
      if (m.regs->cs != kBattleSegment) return;
    } else {
      if (!show_battle_message(m, rom::kShowTargetDiedMessage)) return;
    }
    draw_battle_member_panels_core(m);
    redraw_skill_lists(m);
  } else {
    remove_defeated_enemy_group_core(m);
    if (m.regs->cs != kBattleSegment) return;
    // Bit 0 asks for a message per knock-out: run_single sets it, while run_one_group clears it
    // and reports the total afterwards.
    if ((m.rd8(ss, kEntryFlags) & 0x01) != 0 &&
        !show_battle_message(m, rom::kShowTargetKnockedOutMessage)) {
      return;
    }
  }
  // The order entry's summaries read this count once their targets are done.
  m.wr8(ss, kEntryKnockOuts,
        computed::increment<std::uint8_t>(m, m.rd8(ss, kEntryKnockOuts), false));
  const std::uint16_t flags = m.regs->flags | emu::V30MZ::kCF;
  *m.regs = kept;
  m.regs->flags = flags;
}

void check_target_knocked_out(Machine& m) {
  check_target_knocked_out_core(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace tamrok::game
