// The battle engine (bank 0x36): the group drain. On the first call of the action every other
// living actor, allies included, loses the item's power in HP, each with its own message, and
// the actor gains the sum. A party member's drain first darkens the scene, sounds and plays the
// life-drain animation; every drainer glows before its HP rises. The knock-outs of each enemy
// group are counted aloud when the walk leaves that group; the last group's count is left for
// the order entry's summary.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint32_t kVictimMessageAddress = 0x36A5BD;
constexpr std::initializer_list<TextKey> kVictimKeys = {
    text_keys::show_drain_damage_to_target_message_1,
    text_keys::show_drain_damage_to_target_message_2,
    text_keys::queue_item_count_footer_1,
    text_keys::queue_item_count_footer_2,
    text_keys::queue_item_count_footer_3,
    text_keys::queue_item_count_footer_4};

constexpr std::uint16_t kGroupVictims = 0xDBF4;    // victims of the current enemy group so far
constexpr std::uint16_t kVictimIsMember = 0xDBF6;  // 1: the knock-out check stays quiet
constexpr std::uint16_t kVictimGroup = 0xDC00;     // 0-2, 3 for a party member
constexpr std::uint16_t kDrainPower = 0xDC0A;
constexpr std::uint16_t kKeptGroup = 0xDCC1;   // RAM 0xDC00 while a count is told
constexpr std::uint16_t kKeptVictim = 0xDCD4;  // RAM 0xDBFF while the actor glows
constexpr std::uint16_t kVictims = 0xEC84;
constexpr std::uint16_t kGroupKnockOuts = 0xEC85;  // survives into the next call's step
constexpr std::uint16_t kPreviousGroup = 0xEC86;
constexpr std::uint8_t kNoGroupYet = 0xFF;
// A group's count is told only from the record after the first enemy on.
constexpr int kFirstCountedChange = 5;

constexpr std::uint16_t kPalettesSegment = 0x8000;
constexpr std::uint16_t kSceneDarkPalettes = 0x38C2;  // three palettes; the first darkens a member
constexpr std::uint16_t kScenePalettes = 0x37E2;      // four palettes
constexpr std::uint16_t kTargetPaletteSet = 0xC600;
constexpr std::uint8_t kMemberPaletteSlots = 8;  // slot 8 + n: party member n
constexpr std::uint8_t kDrainSound = 67;
constexpr int kDarkeningFrames = 16;
constexpr std::uint16_t kPauseFrames = 25;

constexpr AnimationStep kLifeDrain[] = {
    {0x03, 0xFF, kLeftAsIs, play_life_drain_animation_core, 0x372A70}};
constexpr AnimationStep kGlow[] = {
    {0x02, 0xFF, kLeftAsIs, play_healing_glow_animation_core, 0x376C80}};

bool out_of_action(Machine& m, int n) {
  const auto at = static_cast<std::uint16_t>(battle_actor_record(n) + kActorStatus);
  return (battle_byte(m, at) & (kStatusKnockedOut | kStatusOutOfAction)) != 0;
}

void bump(Machine& m, std::uint16_t at) {
  put_battle_byte(m, at, static_cast<std::uint8_t>(battle_byte(m, at) + 1));
}

// `count` palettes from the cartridge's colours at 0x8000:`from` into target-set slots from
// `slot` on.
bool copy_scene_palettes(Machine& m, std::uint16_t from, std::uint8_t slot, std::uint16_t count) {
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = kPalettesSegment;
  m.regs->si = from;
  m.regs->di = kTargetPaletteSet;
  m.regs->ax = slot;
  m.regs->cx = count;
  const bool in_bank = bank_call(m, kLibrarySegment, copy_palettes_core);
  m.regs->ds = ds;
  return in_bank;
}

// Party member `n`'s own palette into the working set (DX = 0) or the target set (DX = 1).
void load_member_palette(Machine& m, int n, std::uint16_t set) {
  put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(n));
  m.regs->dx = set;
  load_target_member_palette_core(m);
}

bool present_frame(Machine& m) {
  if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return false;
  m.call_far(kLibrarySegment, rom::kWaitVblank);
  return bank_call(m, kLibrarySegment, dma_palettes_core);
}

// A party member's drain: the scene darkens around the living members, who dim with it, while
// the drain sounds; then the enemy portraits and the living members' colours come back and the
// life drain plays. False when the game was restarted meanwhile.
bool darken_scene(Machine& m, int actor) {
  if (!copy_scene_palettes(m, kSceneDarkPalettes, 4, 3)) return false;
  if (!copy_scene_palettes(m, kScenePalettes, 0, 4)) return false;
  for (int n = 0; n < kPartyActors; ++n) {
    if (n == actor || out_of_action(m, n)) {
      load_member_palette(m, n, 1);
    } else if (!copy_scene_palettes(m, kSceneDarkPalettes,
                                    static_cast<std::uint8_t>(kMemberPaletteSlots + n), 1)) {
      return false;
    }
  }
  if (!fade_battle_palettes(m, 4)) return false;
  m.set_al(kDrainSound);
  if (!bank_call(m, kSoundSegment, play_sound_effect_entry_core)) return false;
  for (int i = 0; i < kDarkeningFrames; ++i) {
    m.regs->ax = 4;
    m.regs->cx = 3;
    if (!bank_call(m, kLibrarySegment, palette_step_toward_core)) return false;
    m.regs->ax = kMemberPaletteSlots;
    m.regs->cx = 4;
    if (!bank_call(m, kLibrarySegment, palette_step_toward_core)) return false;
    if (!present_frame(m)) return false;
  }
  m.regs->cx = kPauseFrames;
  if (!bank_call(m, kLibrarySegment, wait_frames_core)) return false;
  for (const std::uint8_t group : {2, 1, 0}) {
    m.set_al(group);
    restore_formation_portrait_palette_core(m);
    if (!in_battle_bank(m)) return false;
  }
  for (int n = 0; n < kPartyActors; ++n) {
    put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(n));
    if (out_of_action(m, n)) continue;
    load_member_palette(m, n, 0);
    load_member_palette(m, n, 1);
  }
  // The sprite table and the palettes go out before the frame's wait here.
  if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return false;
  if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return false;
  m.call_far(kLibrarySegment, rom::kWaitVblank);
  if (!in_battle_bank(m)) return false;
  // The animation is aimed at RAM 0xDBFF as the reload left it: member 3.
  return play_animation_steps(m, kLifeDrain);
}

// The count of the group just left, told while RAM 0xDBFF already names the next victim.
bool tell_group_knock_outs(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  put_battle_byte(m, kKeptGroup, battle_byte(m, kVictimGroup));
  put_battle_byte(m, kVictimGroup, battle_byte(m, kPreviousGroup));
  m.wr16(ss, kDamageWord, battle_byte(m, kGroupKnockOuts));
  show_damage_message_call_core(m);
  if (!in_battle_bank(m)) return false;
  put_battle_byte(m, kVictimGroup, battle_byte(m, kKeptGroup));
  return true;
}

// One victim: its message, then the power off its HP through the meter and the knock-out check.
bool drain_victim(Machine& m, int victim) {
  const std::uint16_t ss = m.regs->ss;
  put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(victim));
  m.set_al(
      battle_byte(m, static_cast<std::uint16_t>(battle_actor_record(victim) + kActorGroupMonster)));
  party_slot_for_name_id_core(m);
  const std::uint8_t group = m.al();
  put_battle_byte(m, kVictimGroup, group);
  if (group != battle_byte(m, kPreviousGroup)) {
    if (victim >= kFirstCountedChange && battle_byte(m, kGroupKnockOuts) != 0 &&
        !tell_group_knock_outs(m)) {
      return false;
    }
    put_battle_byte(m, kPreviousGroup, group);
    put_battle_byte(m, kGroupVictims, 0);
    put_battle_byte(m, kGroupKnockOuts, 0);
  }
  bump(m, kVictims);
  m.regs->dx = battle_byte(m, kDrainPower);
  m.wr16(ss, kDamageWord, m.regs->dx);
  message_or_cartridge(m, kVictimKeys, show_drain_damage_to_target_message_core,
                       kVictimMessageAddress);
  if (!in_battle_bank(m)) return false;
  if (victim < kPartyActors) {
    put_battle_byte(m, kVictimIsMember, 1);
  } else {
    put_battle_byte(m, kVictimIsMember, 0);
    bump(m, kGroupVictims);
  }
  set_battle_meter_target_core(m);
  if (!in_battle_bank(m)) return false;
  check_target_knocked_out_core(m);
  if (!in_battle_bank(m)) return false;
  if ((m.regs->flags & emu::V30MZ::kCF) != 0 && victim >= kPartyActors) bump(m, kGroupKnockOuts);
  return true;
}

// The actor glows, gains power x victims (capped at its maximum in a signed comparison) and is
// told the whole amount drained, whatever it gained.
bool gain_drained_hp(Machine& m, int actor) {
  const std::uint16_t ss = m.regs->ss;
  put_battle_byte(m, kKeptVictim, battle_byte(m, kActionTarget));
  put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(actor));
  if (!play_animation_steps(m, kGlow)) return false;
  put_battle_byte(m, kActionTarget, battle_byte(m, kKeptVictim));
  const std::uint16_t total =
      computed::multiply<std::uint8_t>(m, battle_byte(m, kVictims), battle_byte(m, kDrainPower));
  BattleActorState state = BattleActorState::of(m, actor);
  const std::uint16_t hp = m.rd16(ss, static_cast<std::uint16_t>(state.record() + kActorHp));
  const std::uint16_t max = m.rd16(ss, static_cast<std::uint16_t>(state.record() + kActorMaxHp));
  const auto raised = static_cast<std::uint16_t>(hp + total);
  state.write_hp(static_cast<std::int16_t>(raised) < static_cast<std::int16_t>(max) ? raised : max);
  m.wr16(ss, kDamageWord, total);
  tell_hp_drained(m);
  if (!in_battle_bank(m)) return false;
  redraw_skill_lists(m);
  return true;
}

bool group_drain(Machine& m) {
  tell_used_item(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t actor = battle_byte(m, kActionActor);
  if (actor < kPartyActors && !darken_scene(m, actor)) return false;
  put_battle_byte(m, kGroupVictims, 0);
  put_battle_byte(m, kGroupKnockOuts, 0);
  put_battle_byte(m, kVictims, 0);
  put_battle_byte(m, kDrainPower, action_item_byte(m, kItemPowerColumn));
  put_battle_byte(m, kPreviousGroup, kNoGroupYet);
  for (int victim = 0; victim < kBattleActorCount; ++victim) {
    if (victim == actor || out_of_action(m, victim)) continue;
    if (!drain_victim(m, victim)) return false;
  }
  return gain_drained_hp(m, actor);
}

bool group_drain_steps(Machine& m) {
  if (battle_byte(m, kEntryActionCount) == 0 && !group_drain(m)) return false;
  // Also on a later call, which copies the first call's count again.
  put_battle_byte(m, kEntryKnockOuts, battle_byte(m, kGroupKnockOuts));
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_group_drain_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(group_drain_steps(m)); });
}

void execute_group_drain_action(Machine& m) {
  engine_near_native(m, execute_group_drain_action_core);
}

void show_drain_damage_to_target_message_core(Machine& m) {
  using namespace battle_screens;
  message_save(m);
  if (battle_byte(m, kActionTarget) < kPartyActors) {
    build_action_target_description_core(m);
    start_line_buffer(m, kTargetWords);
    append_line(m, text_keys::show_drain_damage_to_target_message_1);
  } else {
    build_battle_member_display_core(m);
    start_line_buffer(m, kTargetWords);
    queue_item_count_footer_call_core(m);
  }
  format_amount(m);
  append_line_buffer(m, kAmountWords);
  append_line(m, text_keys::show_drain_damage_to_target_message_2);
  if (!open_message_popup(m)) return;
  menu_restore(m);
}

void show_drain_damage_to_target_message(Machine& m) {
  if (!texts_or_decline(m, kVictimKeys)) return;
  engine_near_native(m, show_drain_damage_to_target_message_core);
}

}  // namespace tamrok::game
