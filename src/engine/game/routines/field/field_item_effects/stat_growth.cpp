// The field's stat growth items, bank 0x35 (0x35BE38-0x35C035): the strength and agility sources
// (power plus a random part divided by the stat, capped at 99) and the three maximum-HP items
// (5 plus a random part below the item's threshold, 1 at or above it, capped at 999). Every gain
// passes the host's growth filter first; only members with bit 0x80 of `equipment_flags` may use
// them, and the game's increase message shows the gain actually applied.

#include <algorithm>

#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using namespace field_items;

constexpr std::uint8_t kMayGrow = 0x80;
constexpr std::uint16_t kStatCap = 99;
constexpr std::uint16_t kHpMaxCap = 999;
constexpr std::uint16_t kHpBase = 5;
constexpr std::uint8_t kThresholdScale = 10;
// The messages of bank 0x34 (BX = the gain): `show_strength_increase_message`,
// `show_agility_increase_message`, `show_max_hp_increase_message`.
constexpr std::uint16_t kStrengthMessage = 0x8534;
constexpr std::uint16_t kAgilityMessage = 0x8560;
constexpr std::uint16_t kMaxHpMessage = 0x858C;
// The growth filter's stat codes: the fields' offsets in the member record.
constexpr std::int32_t kStrengthCode = 0x0B;
constexpr std::int32_t kAgilityCode = 0x0D;
constexpr std::int32_t kMaxHpCode = 0x08;

// Refused unless the target may grow and is neither dead nor stone.
bool may_grow(Machine& m) {
  const std::uint8_t flags = member8(m, kEquipmentFlags);
  computed::test<std::uint8_t>(m, flags, kMayGrow);
  if ((flags & kMayGrow) == 0) return false;
  return !status_has(m, kDeadOrStone);
}

// The strength or agility source on the stat at DI + `field`.
void use_stat_source(Machine& m, std::uint16_t field, std::int32_t code, std::uint16_t message) {
  if (!may_grow(m)) {
    refuse_field_item(m);
    return;
  }
  m.regs->ax = static_cast<std::uint16_t>(item8(m, kPassiveBits) << 8);
  if (!library_call(m, random_range_core)) return;
  computed::push(m, m.regs->bx);
  m.set_bl(m.al());
  m.set_dl(member8(m, field));
  divide_growth_bonus_by_stat_core(m);
  m.set_al(m.cl());
  m.regs->bx = computed::pop(m);
  m.set_al(computed::add<std::uint8_t>(m, m.al(), item8(m, kPower), 0));
  m.set_ah(0);
  m.regs->bx = m.regs->ax;
  const int gain = hooks::filter(hooks::Value::stat_gain, m, m.regs->bx, {code, 1, 0});
  m.regs->bx = static_cast<std::uint16_t>(std::clamp(gain, 0, static_cast<int>(kStatCap)));
  m.set_al(member8(m, field));
  clamp_field_stat_increase_core(m);
  set_member8(m, field, m.al());
  if (!library_callout(m, message)) return;
  field_item_used(m, kUsedSound);
}

}  // namespace

void divide_growth_bonus_by_stat_core(Machine& m) {
  m.set_cl(0);
  computed::test<std::uint8_t>(m, m.dl(), m.dl());
  if (m.dl() == 0) return;
  m.set_al(0);
  m.set_dh(8);
  do {
    // Restoring division, one quotient bit a step: the bonus's top bit into the remainder.
    m.set_bl(computed::rotate_left<std::uint8_t>(m, m.bl(), 1, false));
    m.set_al(computed::rotate_left<std::uint8_t>(m, m.al(), 1, true));
    computed::compare<std::uint8_t>(m, m.al(), m.dl());
    const bool fits = m.al() >= m.dl();
    if (fits) m.set_al(computed::subtract<std::uint8_t>(m, m.al(), m.dl(), 0));
    set_carry(m, fits);
    m.set_cl(computed::rotate_left<std::uint8_t>(m, m.cl(), 1, true));
    m.set_dh(computed::increment<std::uint8_t>(m, m.dh(), true));
  } while (m.dh() != 0);
}

void divide_growth_bonus_by_stat(Machine& m) {
  divide_growth_bonus_by_stat_core(m);
  near_return_in_field(m);
}

void clamp_field_stat_increase_core(Machine& m) {
  computed::compare<std::uint16_t>(m, m.regs->ax, kStatCap);
  if (m.regs->ax >= kStatCap) {
    m.regs->bx = 0;
    return;
  }
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  computed::compare<std::uint16_t>(m, m.regs->ax, kStatCap);
  if (m.regs->ax <= kStatCap) return;
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, kStatCap, 0);
  m.regs->bx = computed::subtract<std::uint16_t>(m, m.regs->bx, m.regs->ax, 0);
  m.regs->ax = kStatCap;
}

void clamp_field_stat_increase(Machine& m) {
  clamp_field_stat_increase_core(m);
  near_return_in_field(m);
}

void add_field_maximum_hp_core(Machine& m) {
  random_field_healing_bonus_core(m);
  if (m.regs->cs != kFieldSegment) return;
  const std::uint16_t ds = m.regs->ds;
  const auto hp_max_at = static_cast<std::uint16_t>(m.regs->di + kHpMax);
  const std::uint16_t hp_max = m.rd16(ds, hp_max_at);
  computed::compare<std::uint16_t>(m, m.regs->cx, hp_max);
  if (m.regs->cx > hp_max) {
    m.regs->bx = computed::add<std::uint16_t>(m, m.regs->bx, m.regs->ax, 0);
  } else {
    m.regs->bx = 1;
  }
  m.regs->ax = computed::add<std::uint16_t>(m, hp_max, m.regs->bx, 0);
  const int gain = hooks::filter(hooks::Value::stat_gain, m, m.regs->bx, {kMaxHpCode, 1, 0});
  if (gain != static_cast<int>(m.regs->bx)) {
    m.regs->bx = static_cast<std::uint16_t>(std::clamp(gain, 0, static_cast<int>(kHpMaxCap)));
    m.regs->ax = static_cast<std::uint16_t>(hp_max + m.regs->bx);
  }
  computed::compare<std::uint16_t>(m, m.regs->ax, kHpMaxCap);
  if (m.regs->ax > kHpMaxCap) {
    m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, kHpMaxCap, 0);
    m.regs->bx = computed::subtract<std::uint16_t>(m, m.regs->bx, m.regs->ax, 0);
    m.regs->ax = kHpMaxCap;
  }
  m.wr16(ds, hp_max_at, m.regs->ax);
}

void add_field_maximum_hp(Machine& m) {
  add_field_maximum_hp_core(m);
  near_return_in_field(m);
}

void use_field_strength_source_core(Machine& m) {
  use_stat_source(m, kStrength, kStrengthCode, kStrengthMessage);
}

void use_field_strength_source(Machine& m) {
  use_field_strength_source_core(m);
  far_return_in_field(m);
}

void use_field_agility_source_core(Machine& m) {
  use_stat_source(m, kAgility, kAgilityCode, kAgilityMessage);
}

void use_field_agility_source(Machine& m) {
  use_field_agility_source_core(m);
  far_return_in_field(m);
}

void use_field_hp_two_hundred_core(Machine& m) {
  if (!may_grow(m)) {
    refuse_field_item(m);
    return;
  }
  m.set_dl(kThresholdScale);
  m.regs->cx = computed::multiply<std::uint8_t>(m, item8(m, kPower), kThresholdScale);
  m.regs->ax = m.regs->cx;
  computed::push(m, m.regs->bx);
  m.regs->ax = kHpBase;
  m.regs->bx = item8(m, kPassiveBits);
  add_field_maximum_hp_core(m);
  if (m.regs->cs != kFieldSegment) return;
  if (!library_callout(m, kMaxHpMessage)) return;
  m.regs->bx = computed::pop(m);
  field_item_used(m, kUsedSound);
}

void use_field_hp_two_hundred(Machine& m) {
  use_field_hp_two_hundred_core(m);
  far_return_in_field(m);
}

void use_field_hp_four_hundred_core(Machine& m) {
  use_field_hp_two_hundred_core(m);
}

void use_field_hp_four_hundred(Machine& m) {
  use_field_hp_four_hundred_core(m);
  far_return_in_field(m);
}

void use_field_hp_six_hundred_core(Machine& m) {
  use_field_hp_two_hundred_core(m);
}

void use_field_hp_six_hundred(Machine& m) {
  use_field_hp_six_hundred_core(m);
  far_return_in_field(m);
}

}  // namespace tamrok::game
