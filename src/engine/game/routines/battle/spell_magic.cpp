// The battle engine (bank 0x36): elemental magic, status magic and the scripture. Elemental and
// status spells are first weighed by the reflection and element checks; a spell a party member
// bounced back is animated again on its new target, and the roles are handed back afterwards.
// An elemental spell deals twice its amount once that amount passes the target's magic; a status
// spell may be shrugged off by a target whose magic, raised by 20, tops the caster's. The
// scripture strikes only the species its item names, with no defence.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/routines.h"
#include "game/routines/effects/spell_effects/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"

namespace tamrok::game {

namespace battle {

// To be called once the status byte has been written: it shows the message, settles HP and the
// knock-out count, then redraws. The argument bits holds the status bits just given, and counted
// picks those that count as a knock-out for the entry. False means the battle was left during one
// of the calls, and the caller must stop at once.
bool follow_inflicted_status(Machine& m, std::uint8_t bits, std::uint8_t counted) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  m.set_al(bits);
  show_status_inflicted_message_core(m);
  if (!in_battle_bank(m)) return false;
  // The count rises by one per call, even when bits holds both counted flags. HP drops to 0 only
  // for the knocked-out bit, so a target that is merely out of action keeps its HP.
  if ((bits & counted) != 0) {
    if ((bits & kStatusKnockedOut) != 0) BattleActorState::of(m, target).write_hp(0);
    m.wr8(ss, kEntryKnockOuts, static_cast<std::uint8_t>(m.rd8(ss, kEntryKnockOuts) + 1));
  }
  if (target < kPartyActors) {
    shake_screen_for_party_hit_core(m);
  } else {
    // CX is put back so that the removal cannot change it for the code that follows. The removal
    // is called for any status given to an enemy, not only for a knock-out.
    const std::uint16_t cx = m.regs->cx;
    remove_defeated_enemy_group_core(m);
    m.regs->cx = cx;
  }
  if (!in_battle_bank(m)) return false;
  return redraw_after_status_change(m);
}

}  // namespace battle

using namespace battle;

namespace {

// Non-zero after the reflection check means that actor and target have changed places; close_spell
// then exchanges them again.
constexpr std::uint16_t kRedirected = 0xDBFA;
constexpr std::uint16_t kResisted = 0xDCD3;
constexpr std::uint16_t kRecordSpecies = 1;
constexpr std::initializer_list<TextKey> kIneffectiveKeys = {
    text_keys::show_scripture_ineffective_message_1};
constexpr std::uint32_t kIneffectiveAddress = 0x36B750;
constexpr std::uint8_t kResistanceRollHigh = 100;
// A lead for the target: when both sides have equal magic, the target still resists on a draw
// below 20.
constexpr std::uint8_t kResistanceMargin = 20;

// Spell steps choose only a palette and a routine. Passing kLeftAsIs as the palette keeps the one
// already in use, as the second Blizzard step does.
constexpr AnimationStep step(int palette, void (*play)(Machine&)) {
  return {palette, kLeftAsIs, kLeftAsIs, play, 0};
}
constexpr AnimationStep kCast = step(0, play_spell_casting_animation_core);

constexpr AnimationStep kFire[] = {kCast, step(0, play_fire_spell_opening_animation_core),
                                   step(0, play_fire_spell_flash_animation_core)};
constexpr AnimationStep kFlameSpell[] = {kCast, step(0, play_flame_animation_core)};
constexpr AnimationStep kFlame[] = {step(0, play_flame_animation_core)};
constexpr AnimationStep kBlizzard[] = {kCast, step(kLeftAsIs, play_blizzard_animation_core)};
constexpr AnimationStep kColdBreath[] = {step(0, play_cold_breath_animation_core)};
constexpr AnimationStep kThunder[] = {kCast, step(0, play_thunder_spell_opening_animation_core),
                                      step(kLeftAsIs, play_thunder_spell_flash_animation_core)};
constexpr AnimationStep kLightning[] = {step(0, play_innate_lightning_animation_core)};
constexpr AnimationStep kCloud[] = {kCast, step(0, play_cloud_spell_opening_animation_core),
                                    step(kLeftAsIs, play_cloud_spell_flash_animation_core)};
constexpr AnimationStep kEffect7At5[] = {step(5, play_battle_effect_7_core)};
constexpr AnimationStep kJetAt5[] = {step(5, play_liquid_jet_animation_core)};
constexpr AnimationStep kJetAt2[] = {step(2, play_liquid_jet_animation_core)};
// animate_spell stops at the first row whose item matches, so an item should stand only once in a
// table; an item without a row plays nothing. Several items may share one array of steps, as 0x6A
// and 0xC6 do.
constexpr ItemAnimation kElementalAnimations[] = {
    {0x6A, kFire},      {0xC6, kFire},       {0x67, kFlameSpell}, {0xB9, kFlame},
    {0x6B, kBlizzard},  {0xC7, kBlizzard},   {0xBA, kColdBreath}, {0x6C, kThunder},
    {0xC8, kThunder},   {0xBB, kLightning},  {0x6D, kCloud},      {0xBC, kEffect7At5},
    {0xBD, kJetAt5},    {0xBE, kJetAt2}};

constexpr AnimationStep kJetAt4[] = {step(4, play_liquid_jet_animation_core)};
constexpr AnimationStep kTelekinesis[] = {step(0, play_telekinesis_animation_core),
                                          step(1, play_battle_effect_6_core)};
constexpr AnimationStep kPaletteThenEffect6[] = {step(0, play_formation_palette_effect_core),
                                                 step(1, play_battle_effect_6_core)};
constexpr AnimationStep kCurseEye[] = {step(0, play_formation_palette_effect_core),
                                       step(3, play_curse_eye_animation_core)};
constexpr AnimationStep kCastThenEffect7[] = {kCast, step(1, play_battle_effect_7_core)};
constexpr AnimationStep kCastThenPalette[] = {kCast, step(6, play_formation_palette_effect_core)};
constexpr AnimationStep kEffect7At1[] = {step(1, play_battle_effect_7_core)};
constexpr AnimationStep kEffect7At4[] = {step(4, play_battle_effect_7_core)};
constexpr AnimationStep kPalette0[] = {step(0, play_formation_palette_effect_core)};
constexpr AnimationStep kPalette6[] = {step(6, play_formation_palette_effect_core)};
constexpr AnimationStep kPaletteThenDeath[] = {step(0, play_formation_palette_effect_core),
                                               step(4, play_death_animation_core)};
constexpr AnimationStep kGaze[] = {step(0, play_hypnotic_gaze_animation_core),
                                   step(kLeftAsIs, play_hypnotic_gaze_portraits_animation_core)};
constexpr AnimationStep kCastEffect7Death[] = {kCast, step(4, play_battle_effect_7_core),
                                               step(4, play_death_animation_core)};
// The lookup is the same as for the elemental table. kEffect7At5 serves both, for 0xBC there and
// 0xE6 here, so a change to its steps shows in both kinds of spell.
constexpr ItemAnimation kStatusAnimations[] = {
    {0xA6, kJetAt4},           {0xE6, kEffect7At5},       {0xEC, kTelekinesis},
    {0xF6, kPaletteThenEffect6}, {0xA8, kCurseEye},       {0xCB, kCastThenEffect7},
    {0x6F, kCastThenEffect7},  {0xDC, kCastThenPalette},  {0x70, kCastThenPalette},
    {0xA2, kEffect7At1},       {0xA3, kEffect7At1},       {0xA4, kEffect7At4},
    {0xA5, kPalette0},         {0xAD, kPalette6},         {0xAE, kPaletteThenDeath},
    {0x78, kGaze},             {0xF1, kGaze},             {0xA9, kGaze},
    {0x68, kGaze},             {0xCA, kCastEffect7Death}, {0x71, kCastEffect7Death}};

constexpr AnimationStep kScripture[] = {step(0, play_scripture_opening_animation_core),
                                        step(kLeftAsIs, play_scripture_flash_animation_core),
                                        step(kLeftAsIs, play_scripture_closing_animation_core)};

// A party member's spell on an enemy: the animation of the action item when the spell was bounced
// back, else of the item under the member's list cursor. AX, BX and the flags change.
void animate_spell(Machine& m, std::span<const ItemAnimation> choices) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  // Only a party member striking an enemy is animated. An enemy's spell on the party therefore
  // shows nothing in open_spell, and is shown only if it is bounced back, when the party member
  // has become the actor.
  if (m.rd8(ss, kActionTarget) < kPartyActors || actor >= kPartyActors) return;
  const emu::V30MZRegisters kept = *m.regs;
  std::uint8_t item = m.rd8(ss, kActionItem);
  // A bounced spell was cast by the enemy, so the member's list cursor would name an unrelated
  // item and the action item is used instead. Otherwise AL carries the actor into the call and the
  // item out of it. Only the value 1 selects the action item.
  if (m.rd8(ss, kRedirected) != 1) {
    m.set_al(actor);
    selected_battle_equipment_call_core(m);
    item = m.al();
  }
  for (const ItemAnimation& choice : choices) {
    if (choice.item != item) continue;
    // Leaves without putting the registers back, since the saved values belong to a battle that
    // has been left. The spell steps test in_battle_bank right after this function and stop.
    if (!play_animation_steps(m, choice.steps)) return;
    break;
  }
  // These three must be read before the snapshot is put back over them; they are then set again,
  // so the caller sees the values left by the animation.
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint16_t flags = m.regs->flags;
  *m.regs = kept;
  m.regs->ax = ax;
  m.regs->bx = bx;
  m.regs->flags = flags;
}

// The opening of a reflectable spell: the announcement and the animation once per entry, then the
// reflection and element checks. False when the game was restarted meanwhile.
bool open_spell(Machine& m, std::span<const ItemAnimation> choices) {
  // The handler may run several times for one entry. The announcement belongs to the first run
  // alone, while the reflection and element checks below are made on each run.
  if (battle_byte(m, kEntryActionCount) == 0) {
    announce_battle_action_call_core(m);
    if (!in_battle_bank(m)) return false;
    animate_spell(m, choices);
    if (!in_battle_bank(m)) return false;
  }
  // The answers come back in kResisted, kRedirected and CL, and both spell handlers read them
  // directly after open_spell.
  prepare_reflected_battle_effect_core(m);
  return in_battle_bank(m);
}

// A reflected spell hands the roles back for the rest of the round: the target becomes the actor
// again and the group follows the new target. Then the handler's own count.
void close_spell(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // With actor 2 and target 7 after a reflection, this leaves actor 7 and target 2. The group is
  // then looked up from the record of 2, passed and returned in AL, so that it agrees with the new
  // target.
  if (m.rd8(ss, kRedirected) != 0) {
    const std::uint8_t actor = m.rd8(ss, kActionActor);
    m.wr8(ss, kActionActor, m.rd8(ss, kActionTarget));
    m.wr8(ss, kActionTarget, actor);
    m.set_al(m.rd8(ss, static_cast<std::uint16_t>(battle_actor_record(actor) + kActorGroupMonster)));
    party_slot_for_name_id_core(m);
    m.wr8(ss, kTargetGroup, m.al());
  }
  count_handler_call(m);
}

bool elemental_steps(Machine& m, std::span<const ItemAnimation> choices) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_spell(m, choices)) return false;
  // A resisted spell skips the damage but still reaches close_spell, so the roles are handed back
  // and the call is counted.
  if (m.rd8(ss, kResisted) != 1) {
    // The spell's elements arrive in CL and are copied at once, before later calls can reuse the
    // register.
    const std::uint8_t elements = m.cl();
    // The animation in open_spell ran with the roles as they were before the check, so a reflected
    // spell is offered again with the new ones.
    if (m.rd8(ss, kRedirected) != 0) {
      animate_spell(m, choices);
      if (!in_battle_bank(m)) return false;
    }
    point_at_actor(m, kActionTarget);
    const std::uint8_t shared =
        computed::bit_and<std::uint8_t>(m, actor_byte(m, kRecordElements), elements);
    // One shared element bit is enough to take the target's magic out of the comparison; any
    // amount above 0 then does damage.
    const std::uint8_t defence = shared != 0 ? 0 : actor_byte(m, kRecordMagic);
    point_at_actor(m, kActionActor);
    const std::uint8_t magic = actor_byte(m, kRecordMagic);
    const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
    // The caster's magic is quartered and rounded down before the multiplication: power 10 and
    // magic 43 give 10 * 10 = 100. Magic below 4 gives a product of 0, leaving only the magic
    // itself in the amount.
    const std::uint16_t product =
        computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
    // Only the low byte of the product sets the upper bound of the draw: a product of 100 gives
    // 50, but 300 keeps 44 and gives 22.
    if (!draw_random(m, 0, static_cast<std::uint8_t>(static_cast<std::uint8_t>(product) >> 1))) {
      return false;
    }
    const std::uint16_t amount = static_cast<std::uint16_t>(product + magic + m.al());
    // The target's magic decides only whether the spell hurts and is not taken off the damage. An
    // amount of 160 against magic 60 deals 320, not 200. A tie, such as 160 against 160, does no
    // damage.
    const auto over = static_cast<std::int16_t>(
        computed::subtract<std::uint16_t>(m, amount, defence, 0));
    if (over <= 0) {
      show_no_damage_message_call_core(m);
    } else {
      // Neither the doubling nor the signed test can overflow: even 255 * 63 + 255 + 255 is 16575,
      // and twice that, 33150, still fits in an unsigned word.
      m.regs->dx = static_cast<std::uint16_t>(amount * 2);
      m.wr16(ss, kDamageWord, m.regs->dx);
      apply_damage_to_target(m);
    }
    if (!in_battle_bank(m)) return false;
  }
  close_spell(m);
  return true;
}

// The spell's bits on the target, unless it shrugs them off, has one already or the host refuses
// the write. False when the game was restarted meanwhile.
bool inflict_spell_status(Machine& m, std::uint8_t elements) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t target = m.rd8(ss, kActionTarget);
  point_at_actor(m, kActionTarget);
  const std::uint8_t target_magic = actor_byte(m, kRecordMagic);
  const std::uint8_t target_elements = actor_byte(m, kRecordElements);
  // A single shared element skips the resistance roll altogether, however high the target's magic
  // is.
  if (computed::bit_and<std::uint8_t>(m, target_elements, elements) == 0) {
    point_at_actor(m, kActionActor);
    // The margin wraps at 256 before the caster's magic is taken off.
    const auto raised = static_cast<std::uint8_t>(target_magic + kResistanceMargin);
    // Target magic 50 against caster magic 40 gives 50 + 20 - 40 = 30, so a draw of 29 resists and
    // a draw of 30 lets the spell through. Target magic 20 against 40 gives 0, and no draw is
    // made. A chance above 100 beats any draw.
    const auto chance = static_cast<std::int16_t>(
        computed::subtract<std::uint16_t>(m, raised, actor_byte(m, kRecordMagic), 0));
    if (chance >= 1) {
      if (!draw_random(m, 0, kResistanceRollHigh)) return false;
      if (m.al() < chance) {
        show_no_effect_message_call_core(m);
        return in_battle_bank(m);
      }
    }
  }
  // For status spells the power column holds the status bits to set, not a strength.
  const std::uint8_t bits = action_item_byte(m, kItemPowerColumn);
  BattleActorState state = BattleActorState::of(m, target);
  const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(state.record() + kActorStatus));
  computed::test<std::uint8_t>(m, status, bits);
  // One bit already present refuses the whole spell, even if another bit would be new. This is
  // tested first, so write_status is not called in that case.
  if ((status & bits) != 0 || !state.write_status(static_cast<std::uint8_t>(status | bits))) {
    show_no_effect_message_call_core(m);
    return in_battle_bank(m);
  }
  // The status is already written here, as follow_inflicted_status requires. Both flags are passed
  // as counted, so a spell that puts the target out of action also adds to the entry's knock-outs.
  return follow_inflicted_status(m, bits, kStatusKnockedOut | kStatusOutOfAction);
}

bool status_magic_steps(Machine& m, std::span<const ItemAnimation> choices) {
  const std::uint16_t ss = m.regs->ss;
  if (!open_spell(m, choices)) return false;
  if (m.rd8(ss, kResisted) != 1) {
    const std::uint8_t elements = m.cl();
    if (m.rd8(ss, kRedirected) != 0) {
      animate_spell(m, choices);
      if (!in_battle_bank(m)) return false;
    }
    // On false close_spell must not run, as it would exchange the roles of a battle that has been
    // left.
    if (!inflict_spell_status(m, elements)) return false;
  }
  close_spell(m);
  return true;
}

bool scripture_steps(Machine& m) {
  // The scripture is not put through the reflection check, so the roles stay as they are and the
  // end needs only count_handler_call, not close_spell.
  if (!open_handler(m, announce_battle_action_call_core, AnimatedWhen::party_on_enemy, {},
                    kScripture)) {
    return false;
  }
  point_at_actor(m, kActionTarget);
  // Here the item's passive column serves as a mask of species; one bit in common with the
  // target's species byte is enough for a hit.
  const std::uint8_t species = action_item_byte(m, kItemPassiveColumn);
  if (computed::bit_and<std::uint8_t>(m, actor_byte(m, kRecordSpecies), species) == 0) {
    message_or_cartridge(m, kIneffectiveKeys, show_scripture_ineffective_message_core,
                         kIneffectiveAddress);
    if (!in_battle_bank(m)) return false;
  } else {
    point_at_actor(m, kActionActor);
    const std::uint8_t magic = actor_byte(m, kRecordMagic);
    const std::uint8_t power = action_item_byte(m, kItemPowerColumn);
    // Power 12 and magic 40 give 12 * 10 = 120; adding the magic makes 160, and the draw, bounded
    // by the magic, brings the damage to between 160 and 200.
    const std::uint16_t product =
        computed::multiply<std::uint8_t>(m, power, static_cast<std::uint8_t>(magic >> 2));
    const std::uint16_t amount = computed::add<std::uint16_t>(m, product, magic, 0);
    if (!draw_random(m, 0, magic)) return false;
    // DX carries the damage into apply_damage_to_target. Unlike the elemental spells, the sum is
    // not doubled.
    m.regs->dx = computed::add<std::uint16_t>(m, amount, m.al(), 0);
    apply_damage_to_target(m);
    if (!in_battle_bank(m)) return false;
  }
  count_handler_call(m);
  return true;
}

}  // namespace

// Uses the same table as the elemental handler, so a row added there serves both the separate
// animation routine and the full action.
void animate_elemental_damage_action_core(Machine& m) {
  animate_spell(m, kElementalAnimations);
}

void animate_elemental_damage_action(Machine& m) {
  engine_near_native(m, animate_elemental_damage_action_core);
}

void execute_elemental_magic_action_core(Machine& m) {
  // The lambda drops the result because false only cuts the steps short; there is nothing further
  // to undo here.
  keeping_registers_in_bank(m, [&] { static_cast<void>(elemental_steps(m, kElementalAnimations)); });
}

void execute_elemental_magic_action(Machine& m) {
  engine_near_native(m, execute_elemental_magic_action_core);
}

void animate_status_magic_action_core(Machine& m) {
  animate_spell(m, kStatusAnimations);
}

void animate_status_magic_action(Machine& m) {
  engine_near_native(m, animate_status_magic_action_core);
}

void execute_status_magic_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(status_magic_steps(m, kStatusAnimations)); });
}

void execute_status_magic_action(Machine& m) {
  engine_near_native(m, execute_status_magic_action_core);
}

void execute_scripture_action_core(Machine& m) {
  keeping_registers_in_bank(m, [&] { static_cast<void>(scripture_steps(m)); });
}

void execute_scripture_action(Machine& m) {
  engine_near_native(m, execute_scripture_action_core);
}

void show_scripture_ineffective_message_core(Machine& m) {
  // A named local, so it lives across both popups and ends with the function, on the early returns
  // too.
  const JoinedBattlePopup joined(m, "show_scripture_ineffective_message");
  message_save(m);
  build_battle_member_display_core(m);
  queue_texts(m, {buffer_item(kTargetWords)});
  append_target_group_suffix_core(m);
  // The target's words get a popup of their own before the fixed text is queued. A false from
  // either popup ends the message there, and menu_restore runs only after both.
  if (!battle_screens::open_message_popup(m)) return;
  queue_texts(m, {key_item(text_keys::show_scripture_ineffective_message_1)});
  if (!battle_screens::open_message_popup(m)) return;
  menu_restore(m);
}

void show_scripture_ineffective_message(Machine& m) {
  // The text is tested before the core is entered, so a declined call has saved no menu and queued
  // nothing.
  if (!texts_or_decline(m, kIneffectiveKeys)) return;
  engine_near_native(m, show_scripture_ineffective_message_core);
}

}  // namespace tamrok::game
