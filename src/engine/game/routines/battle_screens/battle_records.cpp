// Battle screens (bank 0x36): the helpers through which the battle engine and the battle menus
// address the battle's RAM: record pointers, item-record bytes, the equipment a member has
// chosen, the stat readers with their halving rules, the order swap, the menu back stack and a
// byte copy.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

// The result is an offset for use with SS, as every read in this part goes through that segment.
// It wraps at 16 bits and the actor number is taken as given.
std::uint16_t actor_field(std::uint8_t actor, std::uint16_t field) {
  return static_cast<std::uint16_t>(battle_actor_record(actor) + field);
}

// A slot is two bytes, the item id and then its remaining uses, so slot 3 starts 6 bytes past the
// first one. Callers keep `slot` within 0-7.
std::uint16_t slot_of(std::uint8_t actor, int slot) {
  return static_cast<std::uint16_t>(actor_field(actor, kActorSlots) + 2 * slot);
}

// The pointer word of item `id`'s record in segment 0x9000.
std::uint16_t item_pointer(Machine& m, std::uint8_t id) {
  // One word per id: id 5 has its pointer at 0x41EA.
  return m.rd16(kGlyphSegment, static_cast<std::uint16_t>(kItemPointers + 2 * id));
}

std::uint8_t item_byte(Machine& m, std::uint16_t pointer, std::uint16_t column) {
  return table_at(m, Table::items, kGlyphSegment, static_cast<std::uint16_t>(pointer + column));
}

// A stat byte of the actor whose number is at `actor_byte`, halved under the weakened status.
std::uint8_t weakened_stat(Machine& m, std::uint16_t actor_byte, std::uint16_t field) {
  // The actor number is itself read from RAM, so the action's actor or target byte must be set
  // before this is called.
  const std::uint8_t actor = m.rd8(m.regs->ss, actor_byte);
  const std::uint8_t value = m.rd8(m.regs->ss, actor_field(actor, field));
  const bool weakened =
      (m.rd8(m.regs->ss, actor_field(actor, kActorStatus)) & kStatusWeakened) != 0;
  // The shift rounds down: 15 becomes 7, and 1 becomes 0.
  return weakened ? static_cast<std::uint8_t>(value >> 1) : value;
}

// For routines called from within their own segment. The body runs first, so its registers and
// flags are in place when the return is made; the cores hold no return, which lets C++ code such
// as `any_holds` call them directly.
void near_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  computed::near_return(m);
}

// The far counterpart, which must match a far call, since that pushed CS as well as IP.
void far_native(Machine& m, void (*body)(Machine&)) {
  body(m);
  computed::far_return(m);
}

}  // namespace

void battle_actor_pointer_core(Machine& m) {
  m.regs->si = battle_actor_record(m.al());
}

void battle_actor_pointer(Machine& m) {
  near_native(m, battle_actor_pointer_core);
}

// Entries are 4 bytes, so entry 3 is at 0xDB82.
void battle_order_entry_pointer_core(Machine& m) {
  m.regs->si = static_cast<std::uint16_t>(kOrderList + 4 * m.al());
}

void battle_order_entry_pointer(Machine& m) {
  near_native(m, battle_order_entry_pointer_core);
}

// Hands back SI + AX * BX without storing it in SI. Only the low 16 bits of the product count, so
// the sum wraps within the segment.
std::uint16_t advance_record_pointer_core(Machine& m) {
  // A MUL BX (its latch and flags follow the product), DX:AX kept around it.
  const std::uint32_t product = computed::multiply<std::uint16_t>(m, m.regs->ax, m.regs->bx);
  return static_cast<std::uint16_t>(m.regs->si + product);
}

// Unlike the value-returning form, this one moves SI itself, and the addition comes after the
// multiplication, as in the cartridge's sequence.
void advance_record_pointer_call_core(Machine& m) {
  const auto product =
      static_cast<std::uint16_t>(computed::multiply<std::uint16_t>(m, m.regs->ax, m.regs->bx));
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, product, 0);  // ADD SI, AX
}

void advance_record_pointer(Machine& m) {
  far_native(m, advance_record_pointer_call_core);
}

void battle_actor_status_byte_core(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, actor_field(m.al(), kActorStatus)));
}

void battle_actor_status_byte(Machine& m) {
  far_native(m, battle_actor_status_byte_core);
}

// The list shows a window onto the eight slots, so the chosen slot is cursor row plus scroll: row
// 2 with scroll 3 is slot 5. The word returned holds the item id in its low byte and the uses in
// its high byte.
std::uint16_t selected_battle_equipment_core(Machine& m) {
  const std::uint8_t member = m.al();
  const std::uint16_t ss = m.regs->ss;
  const auto slot =
      static_cast<std::uint8_t>(m.rd8(ss, static_cast<std::uint16_t>(kCommandRows + member)) +
                                m.rd8(ss, static_cast<std::uint16_t>(kCommandScrolls + member)));
  return m.rd16(ss, slot_of(member, slot));
}

void selected_battle_equipment_call_core(Machine& m) {
  m.regs->ax = selected_battle_equipment_core(m);
}

void selected_battle_equipment(Machine& m) {
  far_native(m, selected_battle_equipment_call_core);
}

// Takes the item id in AL and the column in BX. The byte replaces the id in AL, and AH ends as the
// high byte of the record's pointer word.
void lookup_table_byte_core(Machine& m) {
  const std::uint16_t pointer = item_pointer(m, m.al());
  m.set_al(item_byte(m, pointer, m.regs->bx));
  m.set_ah(static_cast<std::uint8_t>(pointer >> 8));
}

void lookup_table_byte(Machine& m) {
  far_native(m, lookup_table_byte_core);
}

// SI and DI must already point at two 4-byte entries. Both registers keep their values, and equal
// pointers leave the entry unchanged.
void swap_battle_order_entries_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (std::uint16_t k = 0; k < 4; ++k) {
    const auto a = static_cast<std::uint16_t>(m.regs->si + k);
    const auto b = static_cast<std::uint16_t>(m.regs->di + k);
    const std::uint8_t first = m.rd8(ss, a);
    m.wr8(ss, a, m.rd8(ss, b));
    m.wr8(ss, b, first);
  }
}

void swap_battle_order_entries(Machine& m) {
  near_native(m, swap_battle_order_entries_core);
}

void clear_battle_ai_flags_core(Machine& m) {
  // The flags are not contiguous: 0xDBF4, the count of targets dealt with, lies among them and
  // must survive, so a plain block fill would not do.
  for (const std::uint16_t at : kAiFlags) m.wr8(m.regs->ss, at, 0);
}

void clear_battle_ai_flags(Machine& m) {
  near_native(m, clear_battle_ai_flags_core);
}

// CL serves as both actor and member number, so it must name a party member. The first of three
// stats that is lower than the saved one ends the search; equal values pass.
void battle_actor_below_requirement_core(Machine& m) {
  const std::uint8_t n = m.cl();
  const std::uint16_t ss = m.regs->ss;
  std::uint8_t actor_stat = 0;
  for (std::uint16_t k = 0; k < 3; ++k) {
    actor_stat = m.rd8(ss, actor_field(n, static_cast<std::uint16_t>(kActorStrength + k)));
    const std::uint8_t member_stat =
        m.rd8(ss, static_cast<std::uint16_t>(kMembers + kMemberSize * n + kMemberStats + k));
    if (actor_stat < member_stat) {
      // AH carries the stat that fell short: 20 against a saved 25 gives AX = 0x1401.
      m.regs->ax = static_cast<std::uint16_t>(actor_stat << 8 | 1);
      return;
    }
  }
  m.regs->ax = static_cast<std::uint16_t>(actor_stat << 8);
}

void battle_actor_below_requirement(Machine& m) {
  near_native(m, battle_actor_below_requirement_core);
}

// SI stays at the actor's first slot. An enemy's passive gear is not found, because group setup
// folds it into the passive bytes and leaves its slot at 0xFF.
void actor_has_equipped_item_core(Machine& m) {
  const std::uint8_t wanted = m.dl();
  m.regs->si = slot_of(m.al(), 0);
  std::uint8_t id = 0;
  for (int slot = 0; slot < 8; ++slot) {
    id = m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->si + 2 * slot));
    if (id == wanted) {
      m.regs->ax = static_cast<std::uint16_t>(wanted << 8 | 1);
      return;
    }
  }
  // On a miss AL is 0 and AH holds the eighth slot's id, the last one compared.
  m.regs->ax = static_cast<std::uint16_t>(id << 8);
}

void actor_has_equipped_item(Machine& m) {
  near_native(m, actor_has_equipped_item_core);
}

// The answer is in the flags: carry clear means no item is chosen, and with carry set, zero tells
// that bit 0 of the target byte is clear. AL receives the whole byte.
void has_table_flag_bit1_core(Machine& m) {
  using emu::V30MZ;
  const std::uint8_t id = m.rd8(m.regs->ss, kTargetChosenItem);
  constexpr std::uint16_t kArithmetic =
      V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF | V30MZ::kOF;
  std::uint16_t flags = 0;
  if (id == kNoItem) {
    m.set_al(0xFF);  // OR AL, 0xFF
    flags = V30MZ::kSF | V30MZ::kPF;
  } else {
    const std::uint16_t pointer = item_pointer(m, id);
    const std::uint8_t target = item_byte(m, pointer, kItemTarget);
    m.regs->ax = static_cast<std::uint16_t>((pointer & 0xFF00) | target);
    // A target byte of 2 sets carry, zero and parity; 3 sets carry alone.
    flags = V30MZ::kCF | ((target & 1) == 0 ? V30MZ::kZF | V30MZ::kPF : 0);
  }
  // Flags outside the arithmetic group keep their earlier values.
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~kArithmetic) | flags);
}

void has_table_flag_bit1(Machine& m) {
  near_native(m, has_table_flag_bit1_core);
}

void count_actor_available_items_core(Machine& m) {
  const std::uint8_t actor = m.al();
  std::uint8_t count = 0;
  for (int slot = 0; slot < 8; ++slot) {
    const std::uint16_t at = slot_of(actor, slot);
    const std::uint8_t id = m.rd8(m.regs->ss, at);
    const std::uint8_t uses = m.rd8(m.regs->ss, static_cast<std::uint16_t>(at + 1));
    // Uses of 254 count as unlimited unless the id is 254 too; 0 and 255 are rejected.
    const bool unlimited = uses == 254 && id != 254;
    // Skipping before the lookup keeps AH at the pointer byte of the last slot that passed, or
    // untouched if none did.
    if (!(uses >= 1 && uses <= 253) && !unlimited) continue;
    const std::uint16_t pointer = item_pointer(m, id);
    m.set_ah(static_cast<std::uint8_t>(pointer >> 8));
    if ((item_byte(m, pointer, kItemFlags) & 1) != 0) ++count;
  }
  m.set_al(count);
}

void count_actor_available_items(Machine& m) {
  near_native(m, count_actor_available_items_core);
}

// Bit 0 trades places with bit 7, and so on inward: 0x13 becomes 0xC8.
void reverse_bits_al_core(Machine& m) {
  const std::uint8_t in = m.al();
  std::uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((in >> bit & 1) != 0) out = static_cast<std::uint8_t>(out | 0x80 >> bit);
  }
  m.set_al(out);
}

void reverse_bits_al(Machine& m) {
  near_native(m, reverse_bits_al_core);
}

void battle_actor_stat_byte7_halved_core(Machine& m) {
  m.set_al(weakened_stat(m, kActionActor, kActorStrength));
}

void battle_actor_stat_byte7_halved(Machine& m) {
  near_native(m, battle_actor_stat_byte7_halved_core);
}

void battle_actor_stat_byte8_halved_core(Machine& m) {
  m.set_al(weakened_stat(m, kActionTarget, kActorDefense));
}

void battle_actor_stat_byte8_halved(Machine& m) {
  near_native(m, battle_actor_stat_byte8_halved_core);
}

// The rule runs opposite to the weakened one: agility is halved unless the quick bit is set. 21
// reads as 10 normally and as 21 when quick. AH returns the status byte.
void battle_actor_stat_byte9_halved_core(Machine& m) {
  // SI is left at the actor's record, as the record pointer it reads through leaves it.
  m.regs->si = battle_actor_record(m.al());
  const std::uint8_t status =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->si + kActorStatus));
  const std::uint8_t agility =
      m.rd8(m.regs->ss, static_cast<std::uint16_t>(m.regs->si + kActorAgility));
  m.set_al((status & kStatusQuick) != 0 ? agility : static_cast<std::uint8_t>(agility >> 1));
  m.set_ah(status);
}

void battle_actor_stat_byte9_halved(Machine& m) {
  near_native(m, battle_actor_stat_byte9_halved_core);
}

// Reads just the first of the record's two passive bytes, the one gathered from gear whose flags
// have bit 6 set.
void battle_actor_stat_byte_b_core(Machine& m) {
  const std::uint8_t target = m.rd8(m.regs->ss, kActionTarget);
  m.set_al(m.rd8(m.regs->ss, actor_field(target, kActorPassive)));
}

void battle_actor_stat_byte_b_call_core(Machine& m) {
  battle_actor_stat_byte_b_core(m);
}

void battle_actor_stat_byte_b(Machine& m) {
  near_native(m, battle_actor_stat_byte_b_core);
}

// Pushes the current menu state: at depth 2, state 5 goes to 0xD6E5, and both the depth byte and
// BX become 3.
void log_battle_menu_state_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t depth = m.rd8(ss, kMenuBackDepth);
  m.set_al(m.rd8(ss, kMenuState));
  // No bound: the callers keep the depth below 40 (the stack ends at 0xD70A).
  m.wr8(ss, static_cast<std::uint16_t>(kMenuBackStack + depth), m.al());
  const auto next = static_cast<std::uint8_t>(depth + 1);
  m.wr8(ss, kMenuBackDepth, next);
  m.regs->bx = next;
}

void log_battle_menu_state(Machine& m) {
  near_native(m, log_battle_menu_state_core);
}

void copy_bytes_ds_si_to_ss_di_core(Machine& m) {
  std::uint8_t count = m.cl();
  // The count is tested after the decrement, so CL = 0 copies 256 bytes. SI and DI end just past
  // the copied ranges.
  do {
    m.wr8(m.regs->ss, m.regs->di, m.rd8(m.regs->ds, m.regs->si));
    ++m.regs->si;
    ++m.regs->di;
    count = computed::increment<std::uint8_t>(m, count, true);  // DEC CL; JNZ
    m.set_cl(count);
  } while (count != 0);
}

void copy_bytes_ds_si_to_ss_di(Machine& m) {
  near_native(m, copy_bytes_ds_si_to_ss_di_core);
}

}  // namespace tamrok::game
