// The calling contract of the field item effects, bank 0x35: the refusal through the
// unusable-item box of bank 0x34 and the success sound, each reported in CF.

#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/slot_actions/routines.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game::field_items {

namespace {

// The box's body when its line is known; without it the cartridge's own box, called far.
bool unusable_item_box(Machine& m) {
  if (text_available(m, text_keys::wait_unusable_item_message_1)) {
    return library_call(m, wait_unusable_item_message_core);
  }
  return library_callout(m, kUnusableItemMessage);
}

}  // namespace

bool refuse_field_item(Machine& m) {
  m.regs->ax = 0;
  if (!unusable_item_box(m)) return false;
  set_carry(m, true);
  return true;
}

bool refuse_key_item(Machine& m) {
  m.set_al(0);
  return unusable_item_box(m);
}

bool field_item_used(Machine& m, std::uint8_t sound) {
  m.regs->ax = sound;
  if (!library_call(m, play_menu_sound_preserving_registers_core)) return false;
  set_carry(m, false);
  return true;
}

}  // namespace tamrok::game::field_items
