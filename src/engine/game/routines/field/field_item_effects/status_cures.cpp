// The field's revival and status cures, bank 0x35 (0x35BCFC-0x35C01F): the gold needle family
// (the item's `power` is the mask of status bits kept), the revive item family (one heart per
// revival unless the host waives it, and only the low byte of `hp` written), the four single
// cures and the teleport spell, whose field effect is empty.

#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/field/field_item_effects/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using namespace field_items;

constexpr std::uint8_t kRevivedSound = 0x5D;
constexpr std::uint8_t kHeartsMask = 0x0F;

// Refused for a dead target; otherwise `status` &= `keep` and the success sound.
void cure_living(Machine& m, std::uint8_t keep) {
  if (status_has(m, kDead)) {
    refuse_field_item(m);
    return;
  }
  set_member8(m, kStatus, computed::bit_and<std::uint8_t>(m, member8(m, kStatus), keep));
  field_item_used(m, kUsedSound);
}

}  // namespace

void use_field_gold_needle_core(Machine& m) {
  cure_living(m, item8(m, kPower));
}

void use_field_gold_needle(Machine& m) {
  use_field_gold_needle_core(m);
  far_return_in_field(m);
}

void use_field_cross_core(Machine& m) {
  use_field_gold_needle_core(m);
}

void use_field_cross(Machine& m) {
  use_field_cross_core(m);
  far_return_in_field(m);
}

void use_field_eye_drops_core(Machine& m) {
  use_field_gold_needle_core(m);
}

void use_field_eye_drops(Machine& m) {
  use_field_eye_drops_core(m);
  far_return_in_field(m);
}

void use_field_treatment_spell_core(Machine& m) {
  use_field_gold_needle_core(m);
}

void use_field_treatment_spell(Machine& m) {
  use_field_treatment_spell_core(m);
  far_return_in_field(m);
}

void use_field_revive_item_core(Machine& m) {
  if (!status_has(m, kDead)) {
    refuse_field_item(m);
    return;
  }
  const std::uint8_t flags = member8(m, kEquipmentFlags);
  std::uint8_t hearts = computed::bit_and<std::uint8_t>(m, flags, kHeartsMask);
  if (hearts == 0) {
    refuse_field_item(m);
    return;
  }
  if (hooks::should(hooks::VB::revive_member, m, true, {0, 0, 0})) {
    hearts = computed::increment<std::uint8_t>(m, hearts, true);
  }
  set_member8(m, kEquipmentFlags, static_cast<std::uint8_t>((flags & 0xF0) | hearts));
  set_member8(m, kStatus,
              computed::bit_and<std::uint8_t>(m, member8(m, kStatus), item8(m, kPower)));
  // One byte: a dead member's `hp` of 0x0100 comes back as 0x0101, as on the cartridge.
  set_member8(m, kHp, 1);
  field_item_used(m, kRevivedSound);
}

void use_field_revive_item(Machine& m) {
  use_field_revive_item_core(m);
  far_return_in_field(m);
}

void use_field_raise_spell_core(Machine& m) {
  use_field_revive_item_core(m);
}

void use_field_raise_spell(Machine& m) {
  use_field_raise_spell_core(m);
  far_return_in_field(m);
}

void use_field_antidote_core(Machine& m) {
  cure_living(m, 0xEF);
}

void use_field_antidote(Machine& m) {
  use_field_antidote_core(m);
  far_return_in_field(m);
}

void use_field_wake_bell_core(Machine& m) {
  cure_living(m, 0x7F);
}

void use_field_wake_bell(Machine& m) {
  use_field_wake_bell_core(m);
  far_return_in_field(m);
}

void use_field_frying_pan_core(Machine& m) {
  cure_living(m, 0xDF);
}

void use_field_frying_pan(Machine& m) {
  use_field_frying_pan_core(m);
  far_return_in_field(m);
}

void use_field_paralysis_cure_core(Machine& m) {
  cure_living(m, 0xBF);
}

void use_field_paralysis_cure(Machine& m) {
  use_field_paralysis_cure_core(m);
  far_return_in_field(m);
}

void ignore_field_teleport_spell_core(Machine& m) {
  set_carry(m, false);
}

void ignore_field_teleport_spell(Machine& m) {
  ignore_field_teleport_spell_core(m);
  far_return_in_field(m);
}

}  // namespace tamrok::game
