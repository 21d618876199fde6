// Battle screens (bank 0x36): the name buffers a battle message is built from. A party member's
// name, an enemy group's monster name, an item name and a number become glyph words (character
// code x 2) in the actor, target, item and number buffers at RAM 0xD60F-0xD66F. Where the host
// draws a name itself (player names, translated names) the buffer holds the host's word for it,
// and inside a joined popup the session records the name for the sentence it composes.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint8_t kNameEnd = 0xFF;
constexpr std::uint8_t kNameBlank = 0xD9;  // the wide space that ends a name record early
constexpr std::uint8_t kDigitGlyph = 0xBB;
constexpr int kDigits = 5;
constexpr int kMonsterNameLength = 9;
constexpr int kItemNameLength = 8;

// The monster id of enemy group `group` (0, 1; any other value names group 2).
std::uint8_t group_monster(Machine& m, std::uint8_t group) {
  const int g = group < 2 ? group : 2;
  return m.rd8(m.regs->ss, static_cast<std::uint16_t>(kGroupMonsters + 2 * g));
}

// The name of (table, id) as words at segment:to: the host's word for a translated name, else
// the characters of its record up to `length`, a blank or an end byte.
void write_name(Machine& m, NameTable table, std::uint8_t id, int length, std::uint16_t segment,
                std::uint16_t to) {
  if (Session* session = Session::find(*m.wsc); session != nullptr && m.text_mode == 1) {
    session->record_popup_name(m, to, table, id);
  }
  const std::int32_t run = name_run(m, table, id);
  if (run >= 0) {
    m.wr16(segment, to, static_cast<std::uint16_t>(kHostReference | run));
    m.wr16(segment, static_cast<std::uint16_t>(to + 2), kWordEnd);
    return;
  }
  const std::uint32_t record = name_record(m, table, id);
  for (int i = 0; i < length; ++i) {
    const std::uint8_t c =
        m.rd8(pointer_segment(record), static_cast<std::uint16_t>(pointer_offset(record) + i));
    if (c == kNameEnd || c == kNameBlank) break;
    m.wr16(segment, to, static_cast<std::uint16_t>(2 * c));
    to = static_cast<std::uint16_t>(to + 2);
  }
  m.wr16(segment, to, kWordEnd);
}

// A member's or a group's name into a buffer, AL and DI set as the callers set them.
void build_member_into(Machine& m, std::uint8_t member, std::uint16_t buffer) {
  m.set_al(member);
  m.regs->di = buffer;
  build_status_icons_core(m);
}

void build_group_into(Machine& m, std::uint8_t group, std::uint16_t buffer) {
  m.set_al(group);
  m.regs->di = buffer;
  build_party_name_core(m);
}

std::uint8_t enemy_monster(Machine& m, std::uint8_t actor) {
  return m.rd8(m.regs->ss,
               static_cast<std::uint16_t>(battle_actor_record(actor) + kActorGroupMonster));
}

template <void (*Body)(Machine&)>
void near_native(Machine& m) {
  Body(m);
  computed::near_return(m);
}

template <void (*Body)(Machine&)>
void far_native(Machine& m) {
  Body(m);
  computed::far_return(m);
}

}  // namespace

void party_slot_for_name_id_core(Machine& m) {
  const std::uint8_t id = m.al();
  std::uint8_t group = 0;
  std::uint8_t compared = id;
  for (; group < kEnemyGroups; ++group) {
    compared = m.rd8(m.regs->ss, static_cast<std::uint16_t>(kGroupMonsters + 2 * group));
    if (compared == id) break;
  }
  m.regs->ax = static_cast<std::uint16_t>(compared << 8 | group);
}

void party_slot_for_name_id(Machine& m) {
  far_native<party_slot_for_name_id_core>(m);
}

int compact_battle_digits_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  int first = 0;
  while (first < kDigits - 1 && m.rd8(ds, static_cast<std::uint16_t>(kDigitScratch + first)) == 0) {
    ++first;
  }
  const int count = kDigits - first;
  for (int i = 0; i < count; ++i) {
    m.wr8(ds, static_cast<std::uint16_t>(kDigitScratch + i),
          m.rd8(ds, static_cast<std::uint16_t>(kDigitScratch + first + i)));
  }
  return count;
}

void compact_battle_digits(Machine& m) {
  m.regs->ax = static_cast<std::uint16_t>(compact_battle_digits_core(m));
  computed::near_return(m);
}

void format_number_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint16_t ds = m.regs->ds;
    const std::uint16_t ss = m.regs->ss;
    m.regs->si = kDigitScratch;
    // The digit routine never leaves through another CS.
    static_cast<void>(bank_call(m, kLibrarySegment, number_to_digits_core));
    const int count = compact_battle_digits_core(m);
    std::uint16_t to = kAmountWords;
    for (int i = 0; i < count; ++i) {
      const std::uint8_t digit = m.rd8(ds, static_cast<std::uint16_t>(kDigitScratch + i));
      m.wr16(ss, to, static_cast<std::uint16_t>(2 * (kDigitGlyph + digit)));
      to = static_cast<std::uint16_t>(to + 2);
    }
    m.wr16(ss, to, kWordEnd);
  });
}

void format_number(Machine& m) {
  far_native<format_number_core>(m);
}

void build_party_name_core(Machine& m) {
  write_name(m, NameTable::monsters, group_monster(m, m.al()), kMonsterNameLength, m.regs->ss,
             m.regs->di);
}

void build_party_name(Machine& m) {
  far_native<build_party_name_core>(m);
}

void build_status_icons_core(Machine& m) {
  const std::uint8_t member = m.al();
  const std::uint16_t to = m.regs->di;
  const std::uint16_t ss = m.regs->ss;
  m.regs->si =
      static_cast<std::uint16_t>(kMembers + kMemberName + kMemberSize * (member < 3 ? member : 3));
  m.regs->cx = kMemberNameLength;
  while (m.regs->cx > 0) {
    const std::uint8_t c = m.rd8(ss, m.regs->si);
    if (c == kNameEnd) break;
    m.wr16(ss, m.regs->di, static_cast<std::uint16_t>(2 * c));
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 2);
    ++m.regs->si;
    --m.regs->cx;
  }
  m.wr16(ss, m.regs->di, kWordEnd);
  m.regs->ax = kWordEnd;

  Session* session = Session::find(*m.wsc);
  if (session == nullptr || member > 3 || session->player_names.in_use != 1) return;
  std::u32string name = session->player_names.rendered(member);
  if (name.empty()) return;
  session->text_table.player_names[member] = std::move(name);
  const auto host_word = static_cast<std::uint16_t>(kHostPlayerName + member);
  if (m.text_mode == 1) {
    session->record_popup_words(to, {host_word});
  } else {
    m.wr16(ss, to, host_word);
    m.wr16(ss, static_cast<std::uint16_t>(to + 2), kWordEnd);
  }
}

void build_status_icons(Machine& m) {
  far_native<build_status_icons_core>(m);
}

void build_icon_list_core(Machine& m) {
  const std::uint8_t id =
      m.dl() == 1 ? m.ah() : static_cast<std::uint8_t>(selected_battle_equipment_core(m));
  write_name(m, NameTable::items, id, kItemNameLength, 0, kItemWords);
}

void build_icon_list(Machine& m) {
  far_native<build_icon_list_core>(m);
}

void build_battle_member_display_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint8_t target = m.rd8(m.regs->ss, kActionTarget);
    if (target < kPartyActors) {
      build_member_into(m, target, kTargetWords);
      return;
    }
    m.set_al(enemy_monster(m, target));
    party_slot_for_name_id_core(m);
    build_group_into(m, m.al(), kTargetWords);
  });
}

void build_battle_member_display(Machine& m) {
  near_native<build_battle_member_display_core>(m);
}

void build_action_target_description_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint16_t ss = m.regs->ss;
    if (m.rd8(ss, kActionActor) < kPartyActors) {
      build_member_into(m, m.rd8(ss, kActionTarget), kTargetWords);
    } else {
      build_group_into(m, m.rd8(ss, kTargetGroup), kTargetWords);
    }
  });
}

void build_action_target_description(Machine& m) {
  near_native<build_action_target_description_core>(m);
}

void build_target_status_icons_core(Machine& m) {
  keeping_registers(m,
                    [&m] { build_member_into(m, m.rd8(m.regs->ss, kActionTarget), kTargetWords); });
  computed::bit_xor<std::uint16_t>(m, 0, 0);  // the XOR AX, AX before it restores AX
}

void build_target_status_icons(Machine& m) {
  near_native<build_target_status_icons_core>(m);
}

void build_battle_member_name_or_icons_core(Machine& m) {
  keeping_registers(m, [&m] {
    const std::uint8_t actor = m.rd8(m.regs->ss, kActionActor);
    if (actor < kPartyActors) {
      build_member_into(m, actor, kActorWords);
      return;
    }
    // tamrok: the game scans on past the three group bytes until one matches; any index above 1
    // names group 2, so comparing the three and naming group 2 otherwise gives its result.
    const std::uint8_t monster = enemy_monster(m, actor);
    std::uint8_t group = 0;
    while (group < 2 &&
           m.rd8(m.regs->ss, static_cast<std::uint16_t>(kGroupMonsters + 2 * group)) != monster) {
      ++group;
    }
    build_group_into(m, group, kActorWords);
  });
}

void build_battle_member_name_or_icons(Machine& m) {
  near_native<build_battle_member_name_or_icons_core>(m);
}

}  // namespace tamrok::game
