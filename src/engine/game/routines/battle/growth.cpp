// The battle engine (bank 0x36): the growth of the mutant members after a victory. Each living
// mutant gets one event drawn by fixed chances: maximum HP, one of four stats, a change of its
// abilities' use counts, or a new ability in place of one of its four (the host may ask the
// player first); the host may scale the gains (Value 3).

#include <algorithm>
#include <array>
#include <span>

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

using namespace battle;

namespace {

// The saved member records (31 bytes each from RAM 0xD000).
constexpr std::uint16_t kMemberMaxHp = 8;  // word
constexpr std::uint16_t kMemberRace = 10;
constexpr std::uint8_t kRaceMutant = 0x20;
constexpr std::uint16_t kMemberStrength = 11;
constexpr std::uint16_t kMemberDefense = 12;
constexpr std::uint16_t kMemberAgility = 13;
constexpr std::uint16_t kMemberMagic = 14;
constexpr std::uint16_t kMemberSlots = 15;  // 4 x {item id, uses}
constexpr int kMemberSlotCount = 4;
constexpr std::uint8_t kUsesUnlimited = 254;
constexpr std::uint8_t kSlotEmpty = 255;

constexpr int kMaxHpCap = 999;
constexpr int kStatCap = 99;
constexpr std::uint16_t kSomethingGrew = 0xDC13;
constexpr std::uint16_t kOldUses = 0xEC97;
constexpr std::uint16_t kNewUses = 0xEC98;
constexpr std::uint16_t kItemUsable = 0x01;  // items column 0: its uses may change
constexpr std::uint16_t kItemFullUses = 3;   // items column 3
constexpr std::uint16_t kNewAbilitySegment = 0x8000;
constexpr std::uint16_t kNewAbilities = 0x2FC5;  // 32 item ids, 2 bytes apart
constexpr int kRedrawBound = 256;

std::uint16_t member_record(int member) {
  return static_cast<std::uint16_t>(battle_screens::kMembers +
                                    battle_screens::kMemberSize * member);
}

// One draw from `low` to `high` (random_range never leaves its bank).
std::uint8_t growth_draw(Machine& m, std::uint8_t low, std::uint8_t high) {
  m.regs->ax = static_cast<std::uint16_t>(high << 8 | low);
  (void)bank_call(m, kLibrarySegment, random_range_core);
  return m.al();
}

bool show_growth(Machine& m, int member, void (*body)(Machine&), std::uint32_t address,
                 std::span<const TextKey> keys) {
  m.set_al(static_cast<std::uint8_t>(member));
  return show_message(m, body, address, keys);
}

struct StatGrowth {
  std::uint16_t offset;
  std::uint8_t low, high;
  void (*message)(Machine&);
  std::uint32_t message_address;
  TextKey first_key;  // of four in a row
};

constexpr StatGrowth kMagicGrowth = {kMemberMagic,
                                     1,
                                     5,
                                     show_stat_e_growth_message_core,
                                     0x36BE54,
                                     text_keys::show_stat_e_growth_message_1};
constexpr StatGrowth kAgilityGrowth = {kMemberAgility,
                                       1,
                                       3,
                                       show_stat_d_growth_message_core,
                                       0x36BEF4,
                                       text_keys::show_stat_d_growth_message_1};
constexpr StatGrowth kStrengthGrowth = {kMemberStrength,
                                        1,
                                        5,
                                        show_stat_b_growth_message_core,
                                        0x36BDB4,
                                        text_keys::show_stat_b_growth_message_1};
constexpr StatGrowth kDefenseGrowth = {kMemberDefense,
                                       1,
                                       5,
                                       show_stat_c_growth_message_core,
                                       0x36BF94,
                                       text_keys::show_stat_c_growth_message_1};

template <int N>
std::array<TextKey, N> keys_from(TextKey first) {
  std::array<TextKey, N> keys{};
  for (int i = 0; i < N; ++i) keys[i] = static_cast<TextKey>(first + i);
  return keys;
}

bool grow_max_hp(Machine& m, int member) {
  const std::uint16_t ss = m.regs->ss;
  const auto at = static_cast<std::uint16_t>(member_record(member) + kMemberMaxHp);
  const std::uint8_t gain = growth_draw(m, 10, 15);
  const int answer = std::clamp(
      hooks::filter(hooks::Value::stat_gain, m, gain, {kMemberMaxHp, 0, 0}), 0, kMaxHpCap);
  const std::uint16_t old = m.rd16(ss, at);
  // tamrok: the cartridge asks for exactly 999; a maximum above it (no screen of the game makes
  // one) would be lowered to 999 and shown as a wrapped amount.
  if (old >= kMaxHpCap) return true;
  const auto grown = static_cast<std::uint16_t>(std::min(old + answer, kMaxHpCap));
  m.wr16(ss, at, grown);
  m.wr16(ss, battle_screens::kActionAmount, static_cast<std::uint16_t>(grown - old));
  if (!show_growth(m, member, show_max_hp_growth_message_core, 0x36BD14,
                   keys_from<4>(text_keys::show_max_hp_growth_message_1))) {
    return false;
  }
  m.wr8(ss, kSomethingGrew, 1);
  return true;
}

// `grow_member_stat`.
bool grow_member_stat(Machine& m, int member, const StatGrowth& stat) {
  const std::uint16_t ss = m.regs->ss;
  const auto at = static_cast<std::uint16_t>(member_record(member) + stat.offset);
  const std::uint8_t gain = growth_draw(m, stat.low, stat.high);
  const int old = m.rd8(ss, at);
  const int answer = hooks::filter(hooks::Value::stat_gain, m, gain, {stat.offset, 0, 0});
  // A stat above 99 (kept from battle) never grows either: lowering it to 99 would be no growth.
  if (old >= kStatCap) return true;
  int grown = old + gain;
  if (answer != gain) {
    // The host's gain counts only from 1 up, and its stat stops at 99.
    if (answer < 1) return true;
    grown = std::min(old + answer, kStatCap);
  }
  // The cartridge's own gain that would pass 99 is lost entirely.
  if (grown > kStatCap) return true;
  m.wr8(ss, at, static_cast<std::uint8_t>(grown));
  m.wr16(ss, battle_screens::kActionAmount, static_cast<std::uint16_t>(grown - old));
  if (!show_growth(m, member, stat.message, stat.message_address, keys_from<4>(stat.first_key))) {
    return false;
  }
  m.wr8(ss, kSomethingGrew, 1);
  return true;
}

bool change_use_counts(Machine& m, int member) {
  const std::uint16_t ss = m.regs->ss;
  for (int s = 0; s < kMemberSlotCount; ++s) {
    const auto slot = static_cast<std::uint16_t>(member_record(member) + kMemberSlots + 2 * s);
    const std::uint8_t item = m.rd8(ss, slot);
    const std::uint8_t old = m.rd8(ss, static_cast<std::uint16_t>(slot + 1));
    m.wr8(ss, kOldUses, old);
    if (old >= kUsesUnlimited || (item_column(m, item, 0) & kItemUsable) == 0) continue;
    const std::uint8_t choice = growth_draw(m, 0, 3);
    const std::uint8_t full = item_column(m, item, kItemFullUses);
    std::uint8_t uses = 0;
    if (choice == 3) {
      uses = full;
    } else if (choice == 1) {
      const std::uint8_t more = growth_draw(m, 0, full);
      if (old > 98) continue;
      uses = static_cast<std::uint8_t>(std::min((old + more) & 0xFF, kStatCap));
    } else if (choice == 2) {
      const std::uint8_t fewer = growth_draw(m, 0, full);
      if (old == 0) continue;
      uses = fewer > old ? 0 : static_cast<std::uint8_t>(old - fewer);
    } else {
      if (old == 0) continue;
      uses = old == 1 ? 1 : static_cast<std::uint8_t>(old >> 1);
    }
    m.wr8(ss, kNewUses, uses);
    m.wr8(ss, static_cast<std::uint16_t>(slot + 1), uses);
    m.wr8(ss, kSomethingGrew, 1);
    m.wr8(ss, kActionItem, item);
    if (uses == old) continue;
    const bool shown = old < uses
                           ? show_growth(m, member, show_ability_uses_up_message_core, 0x36C1AD,
                                         keys_from<3>(text_keys::show_ability_uses_up_message_1))
                           : show_growth(m, member, show_ability_uses_down_message_core, 0x36C24C,
                                         keys_from<3>(text_keys::show_ability_uses_down_message_1));
    if (!shown) return false;
  }
  return true;
}

bool replace_ability(Machine& m, int member) {
  const std::uint16_t ss = m.regs->ss;
  const auto slots = static_cast<std::uint16_t>(member_record(member) + kMemberSlots);
  const auto slot = static_cast<std::uint16_t>(slots + 2 * growth_draw(m, 0, 3));
  const std::uint8_t old = m.rd8(ss, slot);
  const std::uint8_t old_uses = m.rd8(ss, static_cast<std::uint16_t>(slot + 1));
  const bool empty =
      old_uses == kSlotEmpty || (old == kUsesUnlimited && old_uses == kUsesUnlimited);

  auto held = [&](std::uint8_t item) {
    for (int s = 0; s < kMemberSlotCount; ++s) {
      if (m.rd8(ss, static_cast<std::uint16_t>(slots + 2 * s)) == item) return true;
    }
    return false;
  };
  std::uint8_t candidate = 0;
  bool found = false;
  // tamrok: the cartridge draws until the table offers an ability the member lacks; no frame
  // passes between the draws, so the random table repeats after 256 of them, and a table the
  // member holds whole would hang it.
  for (int tries = 0; tries < kRedrawBound && !found; ++tries) {
    m.wr8(ss, kActionItem, old);
    random_ability_index_core(m);
    candidate = m.rd8(kNewAbilitySegment, static_cast<std::uint16_t>(kNewAbilities + 2 * m.al()));
    found = !(!empty && candidate == old) && !held(candidate);
  }
  if (!found) return true;

  Session& session = Session::of(*m.wsc);
  const bool stored = empty || session.allow_esper_change(m, member, old, candidate);
  if (stored) m.wr8(ss, slot, candidate);
  m.wr8(ss, empty ? kActionItem : kTargetChosenItem, candidate);
  if (stored) {
    m.wr8(ss, static_cast<std::uint16_t>(slot + 1), item_column(m, candidate, kItemFullUses));
  }
  bool shown = false;
  if (empty) {
    shown = show_growth(m, member, show_ability_gained_message_core, 0x36C034,
                        keys_from<3>(text_keys::show_ability_gained_message_1));
  } else {
    // The battle screen tells the refusal while the message is open.
    session.esper_kept = stored ? 0 : 1;
    shown = show_growth(m, member, show_ability_replaced_message_core, 0x36C0CF,
                        keys_from<4>(text_keys::show_ability_replaced_message_1));
    session.esper_kept = 0;
  }
  if (!shown) return false;
  if (stored) m.wr8(ss, kSomethingGrew, 1);
  return true;
}

// One member's growth event; false when the game was restarted meanwhile.
bool grow_member(Machine& m, int member) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t record = member_record(member);
  m.set_cl(static_cast<std::uint8_t>(member));
  if ((m.rd8(ss, record) & (kStatusKnockedOut | kStatusOutOfAction)) != 0 ||
      (m.rd8(ss, static_cast<std::uint16_t>(record + kMemberRace)) & kRaceMutant) == 0) {
    return true;
  }
  const std::uint8_t event = growth_draw(m, 0, 255);
  if (event <= 34) return replace_ability(m, member);
  if (event <= 68) return grow_max_hp(m, member);
  if (event <= 98) return grow_member_stat(m, member, kMagicGrowth);
  if (event <= 116) return grow_member_stat(m, member, kAgilityGrowth);
  if (event <= 134) return grow_member_stat(m, member, kStrengthGrowth);
  if (event <= 142) return grow_member_stat(m, member, kDefenseGrowth);
  if (event <= 146) return change_use_counts(m, member);
  return true;
}

}  // namespace

void random_ability_index_core(Machine& m) {
  const std::uint8_t drawn = growth_draw(m, 0, 144);
  m.regs->ax = drawn >= 128 ? 0 : drawn >> 2;
}

void random_ability_index(Machine& m) {
  random_ability_index_core(m);
  computed::near_return(m);
}

void grow_mutants_after_battle_core(Machine& m) {
  battle_screens::keeping_registers(m, [&m] {
    for (int member = 0; member < kPartyActors; ++member) {
      if (!grow_member(m, member)) return;
    }
  });
}

void grow_mutants_after_battle(Machine& m) {
  grow_mutants_after_battle_core(m);
  if (m.regs->cs == kBattleSegment) computed::near_return(m);
}

}  // namespace tamrok::game
