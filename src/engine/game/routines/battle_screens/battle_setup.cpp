// Battle screens (bank 0x36): the battle's setup. The party records and the formation become the
// actor records and the rolled enemy groups; the battle background, the party's figures, each
// member's item cursor and the first menu picture follow. Also the monsters table's record
// pointer and the two item-holder tallies the battle opening counts with.

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/monster_records.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kFormationSegment = 0x8000;
constexpr std::uint16_t kFormationPointers = 0x11C8;

constexpr std::uint16_t kFormationNumber = 0xC818;  // word; its low byte is used
constexpr std::uint16_t kFormationSetNumber = 0xC81A;
constexpr std::uint16_t kBattleFormation = 0xD6CD;
constexpr std::uint16_t kBattleFormationSet = 0xD6CE;
constexpr std::uint16_t kCantRun = 0xD70E;
constexpr std::uint16_t kRolledGroups = 0xD6DB;  // {monster id, count} as rolled
constexpr std::uint16_t kGroupsAtStart = 0xD6D2;
constexpr std::uint16_t kBuildingMonster = 0xD6D3;
constexpr std::uint16_t kStartCounts = 0xEC7E;  // the three counts of a three-group battle
constexpr std::uint16_t kFirstPassive = 0xDC14;
constexpr std::uint16_t kSecondPassive = 0xDC15;
constexpr std::uint16_t kStatSaves[] = {0xEC87, 0xEC8B, 0xEC8F, 0xEC93};  // + member
constexpr std::uint16_t kStatBonuses[] = {0xDD5A, 0xDD5E, 0xDD62};        // + member
constexpr std::uint16_t kLoadingSlot = 0xDCBC;
constexpr std::uint16_t kLoadingTile = 0xDCD5;
constexpr std::uint16_t kLoadingPalette = 0xDCD7;
constexpr std::uint16_t kItemTally = 0xDCBB;

// Monster record bytes beyond battle_screens_internal.h's.
constexpr std::uint16_t kMonsterByte1 = 1;
// Item record bytes.
constexpr std::uint16_t kItemUses = 3;
constexpr std::uint16_t kItemPassiveBits = 5;
// Member record bytes.
constexpr std::uint16_t kMemberType = 5;
constexpr std::uint16_t kMemberHp = 6;
constexpr std::uint16_t kMemberSlots = 15;

constexpr std::uint8_t kStatCap = 99;
constexpr int kRolledPairs = 3;
constexpr int kFirstEnemy = 4;
constexpr int kMostEnemies = 27;  // actors 4-30; the order list follows the records
constexpr std::uint16_t kSetupScratchEnd = kBattleScratchRecordEnd;

}  // namespace

std::uint16_t battle_screens::monster_record(Machine& m, std::uint8_t id) {
  const auto at = static_cast<std::uint16_t>(kMonsterPointers + 2 * id);
  return static_cast<std::uint16_t>(
      table_at(m, Table::monsters, kMonsterSegment, at) |
      table_at(m, Table::monsters, kMonsterSegment, static_cast<std::uint16_t>(at + 1)) << 8);
}

std::uint8_t battle_screens::monster_byte(Machine& m, std::uint16_t record,
                                          std::uint16_t column) {
  return table_at(m, Table::monsters, kMonsterSegment, static_cast<std::uint16_t>(record + column));
}

namespace {

std::uint8_t formation_byte(Machine& m, std::uint8_t formation, std::uint16_t column) {
  const auto at = static_cast<std::uint16_t>(kFormationPointers + 2 * formation);
  const auto record = static_cast<std::uint16_t>(
      table_at(m, Table::formations, kFormationSegment, at) |
      table_at(m, Table::formations, kFormationSegment, static_cast<std::uint16_t>(at + 1)) << 8);
  return table_at(m, Table::formations, kFormationSegment,
                  static_cast<std::uint16_t>(record + column));
}

// A passive item (flags 0x40 or more) adds its bits to the first passive byte when flags bit 6
// is set, else to the second. False for an item that is not passive.
bool note_passive(Machine& m, std::uint8_t id) {
  const std::uint8_t flags = battle_item_byte(m, id, kItemFlags);
  if (flags < 0x40) return false;
  const std::uint16_t into = (flags & 0x40) != 0 ? kFirstPassive : kSecondPassive;
  m.wr8(0, into,
        static_cast<std::uint8_t>(m.rd8(0, into) | battle_item_byte(m, id, kItemPassiveBits)));
  return true;
}

void clear_passives(Machine& m) {
  m.wr8(0, kFirstPassive, 0);
  m.wr8(0, kSecondPassive, 0);
}

void set_passives(Machine& m, std::uint16_t actor) {
  m.wr8(0, static_cast<std::uint16_t>(actor + kActorPassive), m.rd8(0, kFirstPassive));
  m.wr8(0, static_cast<std::uint16_t>(actor + kActorPassive + 1), m.rd8(0, kSecondPassive));
}

void copy_word(Machine& m, std::uint16_t from, std::uint16_t to) {
  m.wr16(0, to, m.rd16(0, from));
}

void init_party_actor(Machine& m, int member) {
  const auto source = static_cast<std::uint16_t>(kMembers + kMemberSize * member);
  const std::uint16_t actor = battle_actor_record(member);
  const std::uint8_t type = m.rd8(0, static_cast<std::uint16_t>(source + kMemberType));
  m.wr8(0, static_cast<std::uint16_t>(actor + kActorGroupMonster), type);
  m.wr8(0, actor, monster_byte(m, monster_record(m, type), 0));
  clear_passives(m);
  for (int k = 0; k < 8; ++k) {
    const auto from = static_cast<std::uint16_t>(source + kMemberSlots + 2 * k);
    const std::uint8_t id = m.rd8(0, from);
    copy_word(m, from, static_cast<std::uint16_t>(actor + kActorSlots + 2 * k));
    note_passive(m, id);
  }
  m.wr8(0, static_cast<std::uint16_t>(actor + kActorStatus), m.rd8(0, source));
  copy_word(m, static_cast<std::uint16_t>(source + kMemberHp),
            static_cast<std::uint16_t>(actor + kActorHp));
  copy_word(m, static_cast<std::uint16_t>(source + kMemberHp + 2),
            static_cast<std::uint16_t>(actor + kActorMaxHp));
  for (int i = 0; i < 4; ++i) {
    const auto stat_at = static_cast<std::uint16_t>(source + kMemberStats + i);
    std::uint8_t value = m.rd8(0, stat_at);
    m.wr8(0, static_cast<std::uint16_t>(kStatSaves[i] + member), value);
    if (value > kStatCap) {
      value = kStatCap;
      m.wr8(0, stat_at, value);
    }
    if (i < 3) {
      value = static_cast<std::uint8_t>(
          value + m.rd8(0, static_cast<std::uint16_t>(kStatBonuses[i] + member)));
    }
    m.wr8(0, static_cast<std::uint16_t>(actor + kActorStrength + i), value);
  }
  set_passives(m, actor);
}

// Rolls the formation's groups into 0xD6DB on (the first three pairs filled with {0xFF, 0}
// first) and packs the non-empty ones from 0xD6D5; the number packed.
std::uint8_t roll_groups(Machine& m) {
  const std::uint8_t formation = m.rd8(0, kBattleFormation);
  m.wr8(0, kCantRun, 0);
  const std::uint8_t head = formation_byte(m, formation, 0);
  m.wr8(0, kCantRun, static_cast<std::uint8_t>(head >> 4 & 1));
  const std::uint8_t groups = head & 0x0F;
  m.wr8(0, kGroupCount, groups);
  for (int i = 0; i < kRolledPairs; ++i) {
    m.wr8(0, static_cast<std::uint16_t>(kRolledGroups + 2 * i), 0xFF);
    m.wr8(0, static_cast<std::uint16_t>(kRolledGroups + 2 * i + 1), 0);
  }
  // A formation of more than three groups (an edited table may hold one) rolls its further
  // pairs into the bytes after the list, as the cartridge does; setup resets those afterwards.
  for (int g = 0; g < groups; ++g) {
    const auto pair = static_cast<std::uint16_t>(kRolledGroups + 2 * g);
    m.wr8(0, pair, formation_byte(m, formation, static_cast<std::uint16_t>(1 + 2 * g)));
    const std::uint8_t range = formation_byte(m, formation, static_cast<std::uint16_t>(2 + 2 * g));
    m.set_al(range & 0x0F);
    m.set_ah(range >> 4);
    random_range_core(m);
    m.wr8(0, static_cast<std::uint16_t>(pair + 1), m.al());
  }
  for (int i = 0; i < kRolledPairs; ++i)
    m.wr8(0, static_cast<std::uint16_t>(kGroupStanding + 2 * i), 0);
  std::uint8_t packed = 0;
  for (int g = 0; g < groups; ++g) {
    const auto pair = static_cast<std::uint16_t>(kRolledGroups + 2 * g);
    if (m.rd8(0, static_cast<std::uint16_t>(pair + 1)) == 0) continue;
    copy_word(m, pair, static_cast<std::uint16_t>(kGroupMonsters + 2 * packed));
    ++packed;
  }
  m.wr8(0, kGroupCount, packed);
  return packed;
}

std::uint16_t packed_count_at(int group) {
  return static_cast<std::uint16_t>(kGroupStanding + 2 * group);
}

// tamrok: counts of up to 15 a group from an editable table can sum past the 27 enemy records;
// the cartridge would then write actors over the order list and the action variables. The last
// groups give up enemies (third, then second) until 27 remain.
void cap_enemies(Machine& m, int groups) {
  int total = 0;
  for (int g = 0; g < groups; ++g) total += m.rd8(0, packed_count_at(g));
  for (int g = groups - 1; g > 0 && total > kMostEnemies; --g) {
    const std::uint8_t count = m.rd8(0, packed_count_at(g));
    const int lowered = std::min<int>(count, total - kMostEnemies);
    m.wr8(0, packed_count_at(g), static_cast<std::uint8_t>(count - lowered));
    total -= lowered;
  }
}

void build_group(Machine& m, int group, std::uint8_t first_actor) {
  m.regs->si = static_cast<std::uint16_t>(kGroupMonsters + 2 * group);
  m.set_cl(first_actor);
  init_enemy_group_actors_core(m);
}

// Tests actors `first` to `last` for item DL, stopping at the first that holds it; true then.
bool any_holds(Machine& m, int first, int last) {
  const std::uint8_t item = m.dl();
  for (int actor = first; actor <= last; ++actor) {
    m.set_al(static_cast<std::uint8_t>(actor));
    m.set_dl(item);
    actor_has_equipped_item_core(m);
    if (m.al() == 1) return true;
  }
  return false;
}

void copy_target_palette(Machine& m, std::uint16_t offset, std::uint16_t palette) {
  m.regs->ds = kGlyphSegment;
  m.regs->si = offset;
  m.regs->di = 0xC600;
  m.regs->ax = palette;
  m.regs->cx = 1;
  copy_palettes_core(m);
  m.regs->ds = 0;
}

}  // namespace

void battle_screens::load_party_figures(Machine& m) {
  m.wr16(0, kLoadingTile, 0x0380);
  m.wr16(0, kLoadingPalette, 8);
  for (std::uint8_t member = 0; member < kPartyActors; ++member) {
    m.regs->si = static_cast<std::uint16_t>(kMembers + kMemberSize * member);
    if (m.rd8(0, m.regs->si) != 0xFF) {
      m.wr8(0, kLoadingSlot, member);
      load_battle_actor_graphics_core(m);
    }
    m.wr16(0, kLoadingTile, static_cast<std::uint16_t>(m.rd16(0, kLoadingTile) + 0x10));
    m.wr16(0, kLoadingPalette, static_cast<std::uint16_t>(m.rd16(0, kLoadingPalette) + 1));
  }
}

namespace {

// Each member's list cursor on its first slot with an item it can use in battle, or on the last
// slot when there is none.
void default_item_cursors(Machine& m) {
  static constexpr std::uint8_t kRows[] = {0, 1, 2, 2, 2, 2, 2, 2};
  static constexpr std::uint8_t kScrolls[] = {0, 0, 0, 1, 2, 3, 4, 5};
  for (std::uint8_t member = 0; member < kPartyActors; ++member) {
    m.wr8(0, static_cast<std::uint16_t>(kTargetCursors + member), 0);
    for (int slot = 0; slot < 8; ++slot) {
      m.wr8(0, static_cast<std::uint16_t>(kCommandRows + member), kRows[slot]);
      m.wr8(0, static_cast<std::uint16_t>(kCommandScrolls + member), kScrolls[slot]);
      m.regs->ax = member;
      const std::uint16_t chosen = selected_battle_equipment_core(m);
      const auto uses = static_cast<std::uint8_t>(chosen >> 8);
      if (uses != 0 && uses != 0xFF &&
          (battle_item_byte(m, static_cast<std::uint8_t>(chosen), kItemFlags) & 1) != 0) {
        break;
      }
    }
  }
}

}  // namespace

void init_enemy_group_actors_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->es = kMonsterSegment;
  const std::uint8_t id = m.rd8(0, m.regs->si);
  const std::uint8_t count = m.rd8(0, static_cast<std::uint16_t>(m.regs->si + 1));
  m.wr8(0, kBuildingMonster, id);
  const std::uint16_t record = monster_record(m, id);
  // tamrok: a modded monster may list more than eight gear ids; the cartridge's loop would fill
  // slots past the record's eighth. Only the first eight are taken, as the field's members do.
  const int gear = std::min<int>(monster_byte(m, record, kMonsterGearCount), kMaxGear);
  for (int i = 0;; ++i) {
    const std::uint16_t actor = battle_actor_record(m.cl() + i);
    clear_passives(m);
    for (int k = 0; k < 16; ++k)
      m.wr8(0, static_cast<std::uint16_t>(actor + kActorSlots + k), 0xFF);
    if (i == count) break;
    m.wr8(0, actor, monster_byte(m, record, 0));
    for (int k = 0; k < gear; ++k) {
      const std::uint8_t item =
          monster_byte(m, record, static_cast<std::uint16_t>(kMonsterGear + k));
      if (note_passive(m, item)) continue;
      const auto slot = static_cast<std::uint16_t>(actor + kActorSlots + 2 * k);
      m.wr8(0, slot, item);
      const bool battle_item = (battle_item_byte(m, item, kItemFlags) & 1) != 0;
      m.wr8(0, static_cast<std::uint16_t>(slot + 1),
            battle_item ? battle_item_byte(m, item, kItemUses) : 0xFF);
    }
    m.wr8(0, static_cast<std::uint16_t>(actor + kActorStatus), 0);
    const std::uint8_t hp_low = monster_byte(m, record, kMonsterHp);
    const std::uint8_t hp_high = monster_byte(m, record, kMonsterHp + 1);
    for (const std::uint16_t field : {kActorHp, kActorMaxHp}) {
      m.wr8(0, static_cast<std::uint16_t>(actor + field), hp_low);
      m.wr8(0, static_cast<std::uint16_t>(actor + field + 1), hp_high);
    }
    for (int s = 0; s < 4; ++s) {
      m.wr8(0, static_cast<std::uint16_t>(actor + kActorStrength + s),
            monster_byte(m, record, static_cast<std::uint16_t>(kMonsterStats + s)));
    }
    m.wr8(0, static_cast<std::uint16_t>(actor + 1), monster_byte(m, record, kMonsterByte1));
    m.wr8(0, static_cast<std::uint16_t>(actor + kActorGroupMonster), m.rd8(0, kBuildingMonster));
    set_passives(m, actor);
  }
}

void init_enemy_group_actors(Machine& m) {
  init_enemy_group_actors_core(m);
  computed::near_return(m);
}

void init_battle_actors_core(Machine& m) {
  m.regs->ds = 0;
  m.regs->es = kMonsterSegment;
  clear_passives(m);
  for (int n = 0; n < kBattleActorCount; ++n) {
    m.wr8(0, static_cast<std::uint16_t>(battle_actor_record(n) + kActorStatus), 0xFF);
  }
  for (int member = 0; member < kPartyActors; ++member) init_party_actor(m, member);
  const std::uint8_t packed = roll_groups(m);
  for (int n = kFirstEnemy; n < kBattleActorCount; ++n) {
    m.wr8(0, static_cast<std::uint16_t>(battle_actor_record(n) + kActorHp), 0);
    m.wr8(0, static_cast<std::uint16_t>(battle_actor_record(n) + kActorStatus), 0xFF);
  }
  m.wr8(0, kGroupsAtStart, packed);
  const int built = packed == 3 ? 3 : packed == 2 ? 2 : 1;
  if (built > 1) cap_enemies(m, built);
  std::uint8_t first = kFirstEnemy;
  std::uint8_t total = 0;
  for (int g = 0; g < built; ++g)
    total = static_cast<std::uint8_t>(total + m.rd8(0, packed_count_at(g)));
  m.wr8(0, kEnemyCount, total);
  if (built == 3) {
    for (int g = 0; g < 3; ++g) {
      m.wr8(0, static_cast<std::uint16_t>(kStartCounts + g), m.rd8(0, packed_count_at(g)));
    }
  }
  for (int g = 0; g < built; ++g) {
    build_group(m, g, first);
    first = static_cast<std::uint8_t>(first + m.rd8(0, packed_count_at(g)));
  }
}

void init_battle_actors(Machine& m) {
  init_battle_actors_core(m);
  computed::near_return(m);
}

void battle_table_pointer_core(Machine& m) {
  m.regs->ax = monster_record(m, m.al());
  m.regs->di = m.regs->ax;
  m.regs->es = kMonsterSegment;
}

void battle_table_pointer(Machine& m) {
  battle_table_pointer_core(m);
  computed::near_return(m);
}

void count_enemy_with_equipped_item_core(Machine& m) {
  if (any_holds(m, kFirstEnemy, kBattleActorCount - 1)) {
    m.wr8(0, kItemTally, static_cast<std::uint8_t>(m.rd8(0, kItemTally) + 1));
  }
}

void count_enemy_with_equipped_item(Machine& m) {
  count_enemy_with_equipped_item_core(m);
  computed::near_return(m);
}

void uncount_party_with_equipped_item_core(Machine& m) {
  if (any_holds(m, 0, kPartyActors - 1)) {
    m.wr8(0, kItemTally, static_cast<std::uint8_t>(m.rd8(0, kItemTally) - 1));
  }
}

void uncount_party_with_equipped_item(Machine& m) {
  uncount_party_with_equipped_item_core(m);
  computed::near_return(m);
}

void setup_battle_core(Machine& m) {
  m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
  m.out8(0x00, 0);
  m.out8(0x01, 0);
  m.out8(0x10, 8);
  m.out8(0x11, 0);
  m.out8(0x12, 0);
  m.out8(0x13, 4);
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
  m.wr8(0, kBattleFormation, m.rd8(0, kFormationNumber));
  m.wr8(0, kBattleFormationSet, m.rd8(0, kFormationSetNumber));
  for (std::uint16_t at = kBattleActors; at <= kSetupScratchEnd; ++at) {
    m.wr8(0, at, (at - kBattleActors) % kBattleActorSize == kActorStatus ? 0xFF : 0);
  }
  init_battle_actors_core(m);
  m.set_dl(1);
  draw_battle_skill_list_core(m);
  copy_tiles_from(m, kGlyphSegment, 0x0080, 0x100, 0x100);
  copy_target_palette(m, 0x0000, 15);
  copy_target_palette(m, 0x0020, 7);
  m.set_al(0);
  load_formation_set_core(m);
  copy_tiles_from(m, 0x8000, 0x0200, 0x40, 0x68);
  copy_tiles_from(m, kGlyphSegment, 0x2480, 0x13, 0x20);
  copy_tiles_from(m, 0x8000, 0x1010, 0x3C0, 0x0A);
  build_formation_layer_records_core(m);
  m.regs->ax = 0;
  draw_enemy_group_portraits_core(m);
  load_party_figures(m);
  for (const std::uint16_t at :
       {0xDCC2, 0xDBF8, 0xDC17, 0xDC16, 0xD6E1, 0xDD75, 0xDD74, 0xEC7A, 0xEC7B, 0xEC7C, 0xDC04,
        0xDD66, 0xDD67, 0xDD68, 0xDD69, 0xDD77, 0xEC81, 0xD70B}) {
    m.wr8(0, at, 0);
  }
  m.wr8(0, 0xDC61, 1);
  default_item_cursors(m);
  m.wr8(0, kTextColourFlag, 0);
  m.wr8(0, kTransformMenuOpen, 0);
  m.wr8(0, kMenuState, 5);
  m.wr8(0, kMenuBackDepth, 0);
  battle_menu_dispatcher_core(m);
  m.regs->ax = 0;
  draw_battle_status_sprites_core(m);
  // The cartridge writes the display ports through AL, which its caller finds holding the last.
  m.set_al(0x07);
  m.out8(0x00, m.al());
  m.set_al(0xF1);
  m.out8(0x01, m.al());
}

void setup_battle(Machine& m) {
  if (!battle_screen_texts_or_decline(m)) return;
  setup_battle_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
