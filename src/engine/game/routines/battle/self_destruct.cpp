// The battle engine (bank 0x36): self destruction. On the first call of the action the actor
// announces it, a party member's blast is animated between two palette fades, every standing
// actor of the item's kind among records 0-26 is knocked out, then the actor itself.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint32_t kSelfDestructedAddress = 0x36B17B;
constexpr std::uint32_t kFutileAddress = 0x36A341;
// The key list must name the text that its message core queues: message_or_cartridge is given the
// list inside the action, and texts_or_decline tests the same list in the entry form.
constexpr std::initializer_list<TextKey> kSelfDestructedKeys = {
    text_keys::show_actor_self_destructed_message_1};
constexpr std::initializer_list<TextKey> kFutileKeys = {
    text_keys::show_futile_self_destruct_message_1};

// Counts the victims of one blast. It is zeroed before the pass and rises at most 27 times, so the
// byte cannot wrap. Whether it is still 0 afterwards picks the closing message.
constexpr std::uint16_t kBlastKnockOuts = 0xDBF3;
constexpr std::uint16_t kBlastPalettesSegment = 0x8000;
constexpr std::uint16_t kBlastPalettes = 0x37E2;
// Receives the blast palettes first and the battle palettes later; each fade follows the write
// that gives it its goal.
constexpr std::uint16_t kTargetPaletteSet = 0xC600;
// The blast never reaches records 27-30.
constexpr int kBlastRecords = 27;

constexpr AnimationStep missile_trail(int placement) {
  return {kLeftAsIs, placement, kLeftAsIs, play_missile_trails_animation_core, 0x371270};
}
constexpr AnimationStep blast(int placement) {
  return {kLeftAsIs, placement, kLeftAsIs, play_explosive_blast_animation_core, 0x371060};
}
// The order matters: after the opening come the trails at placements 1, 4, 2, 5 and 3, then the
// blasts, each placement played twice in a row.
constexpr AnimationStep kSelfDestructAnimation[] = {
    {0x00, kLeftAsIs, kLeftAsIs, play_self_destruct_animation_core, 0x374B10},
    missile_trail(1),
    missile_trail(4),
    missile_trail(2),
    missile_trail(5),
    missile_trail(3),
    blast(1),
    blast(1),
    blast(2),
    blast(2),
    blast(3),
    blast(3)};

// A party member's blast: the fade toward the blast palettes, the animation aimed at the actor,
// the battle palettes back and the fade to them. False when the game was restarted.
bool animate_blast(Machine& m) {
  // Register arguments of copy_palettes_core, which must all be in place before the call: DS:SI is
  // the source and DI the destination.
  m.regs->ds = kBlastPalettesSegment;
  m.regs->si = kBlastPalettes;
  m.regs->di = kTargetPaletteSet;
  m.regs->ax = 0;
  m.regs->cx = 4;
  if (!bank_call(m, kLibrarySegment, copy_palettes_core)) return false;
  if (!fade_battle_palettes(m, 4)) return false;
  // This overwrites the target chosen for the action and is not undone here; the knock-out pass
  // sets the target again for each victim.
  put_battle_byte(m, kActionTarget, battle_byte(m, kActionActor));
  if (!play_animation_steps(m, kSelfDestructAnimation)) return false;
  load_battle_palette_core(m, kTargetPaletteSet);
  return fade_battle_palettes(m, 16);
}

bool wait_three_frames(Machine& m) {
  m.regs->cx = 3;
  return bank_call(m, kLibrarySegment, wait_frames_core);
}

// The redraw after each victim: as after a status change, with a 3-frame wait.
bool redraw_after_victim(Machine& m) {
  redraw_skill_lists(m);
  draw_battle_member_panels_core(m);
  m.out8(0x05, 0);
  m.out8(0x06, 0);
  if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return false;
  if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return false;
  return wait_three_frames(m);
}

// Every standing actor of kind `kind` among records 0-26 whose knock-out the host allows.
bool knock_out_kind(Machine& m, std::uint8_t kind) {
  const std::uint16_t ss = m.regs->ss;
  for (int n = 0; n < kBlastRecords; ++n) {
    const std::uint16_t record = battle_actor_record(n);
    // The kind is compared for equality, not as a mask, and party records are tested just like
    // enemy records.
    if (m.rd8(ss, static_cast<std::uint16_t>(record + kActorGroupMonster)) != kind) continue;
    const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(record + kActorStatus));
    if ((status & (kStatusKnockedOut | kStatusOutOfAction)) != 0) continue;
    BattleActorState state = BattleActorState::of(m, n);
    // Asked before the count is raised, so a refused knock-out changes neither the count nor the
    // HP.
    if (!state.can_write_status(static_cast<std::uint8_t>(status | kStatusKnockedOut))) continue;
    put_battle_byte(m, kBlastKnockOuts, static_cast<std::uint8_t>(m.rd8(ss, kBlastKnockOuts) + 1));
    state.write_status(static_cast<std::uint8_t>(status | kStatusKnockedOut));
    state.write_hp(0);
    // The calls below receive no victim as an argument, so the target byte has to name it first.
    put_battle_byte(m, kActionTarget, static_cast<std::uint8_t>(n));
    if (n < kPartyActors) {
      shake_screen_for_party_hit_core(m);
    } else {
      remove_defeated_enemy_group_core(m);
      // An enemy's fall waits three frames here and three more in the redraw; a party member's
      // waits only in the redraw.
      if (!in_battle_bank(m) || !wait_three_frames(m)) return false;
    }
    if (!in_battle_bank(m) || !redraw_after_victim(m)) return false;
  }
  return true;
}

bool self_destruct(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  message_or_cartridge(m, kSelfDestructedKeys, show_actor_self_destructed_message_core,
                       kSelfDestructedAddress);
  if (!in_battle_bank(m)) return false;
  // Kept in a local because the actor is needed again at the end, after the animation and the pass
  // have rewritten the target byte.
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  if (actor < kPartyActors && !animate_blast(m)) return false;
  // For this action the power column holds the kind to strike, not a strength.
  const std::uint8_t kind = action_item_byte(m, kItemPowerColumn);
  put_battle_byte(m, kBlastKnockOuts, 0);
  if (!knock_out_kind(m, kind)) return false;
  BattleActorState state = BattleActorState::of(m, actor);
  // This write does not raise kBlastKnockOuts. The bit is OR-ed into the status as it stands now,
  // so the other status bits survive.
  state.write_status(static_cast<std::uint8_t>(
      m.rd8(ss, static_cast<std::uint16_t>(state.record() + kActorStatus)) | kStatusKnockedOut));
  state.write_hp(0);
  if (!redraw_after_status_change(m)) return false;
  if (m.rd8(ss, kBlastKnockOuts) != 0) {
    show_enemies_eliminated_message_call_core(m);
  } else {
    message_or_cartridge(m, kFutileKeys, show_futile_self_destruct_message_core, kFutileAddress);
  }
  return in_battle_bank(m);
}

bool self_destruct_steps(Machine& m) {
  // Later calls of the same entry go straight to the count. When self_destruct returns false the
  // count is skipped too, because the battle it belongs to has been left.
  if (battle_byte(m, kEntryActionCount) == 0 && !self_destruct(m)) return false;
  count_handler_call(m);
  return true;
}

}  // namespace

void execute_self_destruct_action_core(Machine& m) {
  // The result can be dropped: false has already done its work by ending the steps early.
  keeping_registers_in_bank(m, [&] { static_cast<void>(self_destruct_steps(m)); });
}

void execute_self_destruct_action(Machine& m) {
  engine_near_native(m, execute_self_destruct_action_core);
}

void show_actor_self_destructed_message_core(Machine& m) {
  // The actor's words come first and the fixed text follows, so the routine that builds the words
  // is passed along.
  one_popup_message(
      m, build_battle_member_name_or_icons_core,
      {buffer_item(kActorWords), key_item(text_keys::show_actor_self_destructed_message_1)});
}

void show_actor_self_destructed_message(Machine& m) {
  if (!texts_or_decline(m, kSelfDestructedKeys)) return;
  engine_near_native(m, show_actor_self_destructed_message_core);
}

void show_futile_self_destruct_message_core(Machine& m) {
  // This text is queued without any member's words, so no builder is passed.
  one_popup_message(m, nullptr, {key_item(text_keys::show_futile_self_destruct_message_1)});
}

void show_futile_self_destruct_message(Machine& m) {
  if (!texts_or_decline(m, kFutileKeys)) return;
  engine_near_native(m, show_futile_self_destruct_message_core);
}

}  // namespace tamrok::game
