// The field's healing effects, bank 0x35 (0x35BC73-0x35C05F): the potion family (power plus a
// random spread), the cure book family (an amount from the user's and the target's magic, summed
// in 8 bits), the elixir (status mask, full heal, the target's equipment recharged), the revival
// spell, the heart and the sage's stone, over the shared heal that never passes `hp_max`.

#include "game/data/reads/table_reads.h"
#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/field/field_item_effects/routines.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::game {

namespace {

using namespace field_items;

constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;  // 0x9000:0x41E0 + 2·id: the item's record
constexpr std::uint16_t kFullUses = 3;
constexpr std::uint16_t kFullHeal = 999;
constexpr std::uint8_t kFirstCharged = 0x80;  // equipment ids 0x80-0xFB carry a use count
constexpr std::uint8_t kLastCharged = 0xFB;
constexpr std::uint8_t kHeartsMask = 0x0F;
constexpr std::uint8_t kMostHearts = 9;

// `add_field_healing_hp` from a body: a near call inside bank 0x35.
bool heal(Machine& m) {
  add_field_healing_hp_core(m);
  return m.regs->cs == kFieldSegment;
}

// AX = 999, BX = 0 and the heal: `hp` becomes `hp_max` unless that is above 999.
bool heal_fully(Machine& m) {
  m.regs->ax = kFullHeal;
  m.regs->bx = 0;
  return heal(m);
}

// The uses byte of each charged item the target wears becomes that item's full uses.
void recharge_equipment(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  for (std::uint16_t slot = 0; slot < 8; ++slot) {
    const auto at = static_cast<std::uint16_t>(m.regs->di + kEquipment + 2 * slot);
    const std::uint8_t id = m.rd8(ds, at);
    if (id < kFirstCharged || id > kLastCharged) continue;
    const auto pointer_at = static_cast<std::uint16_t>(kItemPointers + 2 * id);
    const auto record = static_cast<std::uint16_t>(
        table_at(m, Table::items, kItemSegment, pointer_at) |
        table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(pointer_at + 1)) << 8);
    m.wr8(ds, static_cast<std::uint16_t>(at + 1),
          table_at(m, Table::items, kItemSegment, static_cast<std::uint16_t>(record + kFullUses)));
  }
  m.regs->cx = 0;
}

}  // namespace

void random_field_healing_bonus_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  m.regs->ax = static_cast<std::uint16_t>(m.bl() << 8);
  if (!library_call(m, random_range_core)) return;
  m.regs->bx = m.regs->ax;
  m.regs->ax = ax;
}

void random_field_healing_bonus(Machine& m) {
  random_field_healing_bonus_core(m);
  near_return_in_field(m);
}

void add_field_healing_hp_core(Machine& m) {
  random_field_healing_bonus_core(m);
  if (m.regs->cs != kFieldSegment) return;
  const std::uint16_t ds = m.regs->ds;
  const auto hp_at = static_cast<std::uint16_t>(m.regs->di + kHp);
  std::uint16_t hp = computed::add<std::uint16_t>(m, m.regs->ax, m.regs->bx, 0);
  hp = computed::add<std::uint16_t>(m, hp, m.rd16(ds, hp_at), 0);
  const std::uint16_t hp_max = m.rd16(ds, static_cast<std::uint16_t>(m.regs->di + kHpMax));
  computed::compare<std::uint16_t>(m, hp, hp_max);
  if (hp > hp_max) hp = hp_max;
  m.regs->ax = hp;
  m.wr16(ds, hp_at, hp);
}

void add_field_healing_hp(Machine& m) {
  add_field_healing_hp_core(m);
  near_return_in_field(m);
}

void use_field_potion_core(Machine& m) {
  if (status_has(m, kDeadOrStone)) {
    refuse_field_item(m);
    return;
  }
  computed::push(m, m.regs->bx);
  m.regs->ax = item8(m, kPower);
  m.regs->bx = item8(m, kPassiveBits);
  if (!heal(m)) return;
  m.regs->bx = computed::pop(m);
  field_item_used(m, kUsedSound);
}

void use_field_potion(Machine& m) {
  use_field_potion_core(m);
  far_return_in_field(m);
}

void use_field_hi_potion_core(Machine& m) {
  use_field_potion_core(m);
}

void use_field_hi_potion(Machine& m) {
  use_field_hi_potion_core(m);
  far_return_in_field(m);
}

void use_field_nectar_core(Machine& m) {
  use_field_potion_core(m);
}

void use_field_nectar(Machine& m) {
  use_field_nectar_core(m);
  far_return_in_field(m);
}

void use_field_cure_book_core(Machine& m) {
  if (status_has(m, kDeadOrStone)) {
    refuse_field_item(m);
    return;
  }
  m.regs->ax = 0;
  m.regs->dx = 0;
  const auto quarter = static_cast<std::uint8_t>(item8(m, kPower) >> 2);
  const std::uint8_t user_magic =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->bp + kMagic));
  m.set_dl(user_magic);
  // The spread is the low byte of the product: a strong book in strong hands can come out small.
  const std::uint16_t product = computed::multiply<std::uint8_t>(m, quarter, user_magic);
  m.regs->ax = static_cast<std::uint16_t>((product & 0xFF) << 8);
  if (!library_call(m, random_range_core)) return;
  // Each addition in 8 bits: the amount wraps past 255.
  std::uint8_t amount = computed::add<std::uint8_t>(m, m.al(), user_magic, 0);
  amount = computed::add<std::uint8_t>(m, amount, member8(m, kMagic), 0);
  amount = computed::add<std::uint8_t>(m, amount, item8(m, kPower), 0);
  computed::push(m, m.regs->bx);
  m.regs->ax = amount;
  m.regs->bx = 0;
  if (!heal(m)) return;
  m.regs->bx = computed::pop(m);
  field_item_used(m, kUsedSound);
}

void use_field_cure_book(Machine& m) {
  use_field_cure_book_core(m);
  far_return_in_field(m);
}

void use_field_healing_staff_core(Machine& m) {
  use_field_cure_book_core(m);
}

void use_field_healing_staff(Machine& m) {
  use_field_healing_staff_core(m);
  far_return_in_field(m);
}

void use_field_cure_spell_core(Machine& m) {
  use_field_cure_book_core(m);
}

void use_field_cure_spell(Machine& m) {
  use_field_cure_spell_core(m);
  far_return_in_field(m);
}

void use_field_healing_spell_core(Machine& m) {
  use_field_cure_book_core(m);
}

void use_field_healing_spell(Machine& m) {
  use_field_healing_spell_core(m);
  far_return_in_field(m);
}

void use_field_elixir_core(Machine& m) {
  if (status_has(m, kDead)) {
    refuse_field_item(m);
    return;
  }
  set_member8(m, kStatus,
              computed::bit_and<std::uint8_t>(m, member8(m, kStatus), item8(m, kPower)));
  if (!heal_fully(m)) return;
  recharge_equipment(m);
  field_item_used(m, kUsedSound);
}

void use_field_elixir(Machine& m) {
  use_field_elixir_core(m);
  far_return_in_field(m);
}

void use_field_revival_spell_core(Machine& m) {
  if (status_has(m, kDead)) {
    refuse_field_item(m);
    return;
  }
  if (!heal_fully(m)) return;
  field_item_used(m, kUsedSound);
}

void use_field_revival_spell(Machine& m) {
  use_field_revival_spell_core(m);
  far_return_in_field(m);
}

void use_field_heart_core(Machine& m) {
  const std::uint8_t flags = member8(m, kEquipmentFlags);
  std::uint8_t hearts = computed::bit_and<std::uint8_t>(m, flags, kHeartsMask);
  hearts = computed::increment<std::uint8_t>(m, hearts, false);
  computed::compare<std::uint8_t>(m, hearts, kMostHearts);
  if (hearts > kMostHearts) hearts = kMostHearts;
  m.set_al(hearts);
  set_member8(m, kEquipmentFlags, static_cast<std::uint8_t>((flags & 0xF0) | hearts));
  field_item_used(m, kUsedSound);
}

void use_field_heart(Machine& m) {
  use_field_heart_core(m);
  far_return_in_field(m);
}

void use_field_sages_stone_core(Machine& m) {
  set_carry(m, false);
}

void use_field_sages_stone(Machine& m) {
  use_field_sages_stone_core(m);
  far_return_in_field(m);
}

}  // namespace tamrok::game
