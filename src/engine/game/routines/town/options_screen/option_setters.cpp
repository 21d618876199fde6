// The setters of the game's options, bank 0x34 (0x346CC7-0x347722): the two-value option menus
// reach the bit setters through their handler tables, and the options tab's reset row and the
// new-game set-up put every option back to its default.

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/town/options_screen/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint8_t kSavedSound = 17;
constexpr std::uint8_t kDefaultDialogueSpeed = 4;
constexpr std::uint8_t kDefaultPartyOrder[4] = {3, 1, 8, 2};
constexpr std::uint8_t kDefaultFieldOptions = 0x1F;

// AND then OR on `field_options`, each with its flags, as the ROM's two instructions; OR 0 is
// not written (the routines that only clear a bit have no OR).
void change_field_options(Machine& m, std::uint8_t keep, std::uint8_t set, bool has_set) {
  std::uint8_t value = computed::bit_and<std::uint8_t>(m, m.rd8(m.regs->ss, kFieldOptions), keep);
  m.wr8(m.regs->ss, kFieldOptions, value);
  if (has_set) {
    value = computed::bit_or<std::uint8_t>(m, value, set);
    m.wr8(m.regs->ss, kFieldOptions, value);
  }
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);  // STC: close the menu
}

void write_option_defaults(Machine& m) {
  m.wr8(m.regs->ss, kDialogueSpeed, kDefaultDialogueSpeed);
  for (std::uint16_t key = 0; key < 4; ++key) {
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(kPartyOrder + key), kDefaultPartyOrder[key]);
  }
  m.set_al(kDefaultFieldOptions);
  m.wr8(m.regs->ss, kFieldOptions, kDefaultFieldOptions);
}

// The setters have no callee, so CS is always still the bank's own on their return.
void setter_return(Machine& m) {
  computed::near_return(m);
}

}  // namespace

void disable_dash_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kDashOn), 0, false);
}

void disable_dash(Machine& m) {
  disable_dash_core(m);
  setter_return(m);
}

// Dash on, dashing while B is held: bit 0x04 clear tells the field's stepping to dash only while
// the button is down.
void dash_while_button_held_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kDashOn), kDashOn, true);
  change_field_options(m, static_cast<std::uint8_t>(~kDashWhileReleased), 0, false);
}

void dash_while_button_held(Machine& m) {
  dash_while_button_held_core(m);
  setter_return(m);
}

// Dash on, dashing while B is not held: bit 0x04 set tells the field's stepping to dash unless
// the button is down.
void dash_while_button_released_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kDashOn), kDashOn, true);
  change_field_options(m, static_cast<std::uint8_t>(~kDashWhileReleased), kDashWhileReleased, true);
}

void dash_while_button_released(Machine& m) {
  dash_while_button_released_core(m);
  setter_return(m);
}

void disable_auto_target_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kAutoTargetOn), 0, false);
}

void disable_auto_target(Machine& m) {
  disable_auto_target_core(m);
  setter_return(m);
}

void enable_auto_target_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kAutoTargetOn), kAutoTargetOn, true);
}

void enable_auto_target(Machine& m) {
  enable_auto_target_core(m);
  setter_return(m);
}

void disable_monster_preview_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kMonsterPreviewOn), 0, false);
}

void disable_monster_preview(Machine& m) {
  disable_monster_preview_core(m);
  setter_return(m);
}

void enable_monster_preview_core(Machine& m) {
  change_field_options(m, static_cast<std::uint8_t>(~kMonsterPreviewOn), kMonsterPreviewOn, true);
}

void enable_monster_preview(Machine& m) {
  enable_monster_preview_core(m);
  setter_return(m);
}

void reset_dialogue_order_with_sound_core(Machine& m) {
  m.set_al(kSavedSound);
  trigger_sound_effect_core(m);
  write_option_defaults(m);
}

void reset_dialogue_order_with_sound(Machine& m) {
  reset_dialogue_order_with_sound_core(m);
  // A sound request that resets the game from a hook leaves another bank's code running.
  if (m.regs->cs == kOptionsSegment) computed::near_return(m);
}

void reset_dialogue_party_order_call_core(Machine& m) {
  write_option_defaults(m);
}

void reset_dialogue_party_order(Machine& m) {
  reset_dialogue_party_order_call_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
