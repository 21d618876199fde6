// The field event commands that serve, sound and fight, bank 0x35 (0x3582A4-0x3582FE and
// 0x358404-0x358489): the inn, the temple, recruitment and the shops of bank 0x34 opened by the
// event's argument, a sound effect at once or a music or effect request from the sound table,
// and a battle with its formation set from the table or the encounter's override.

#include "game/routines/scripts/field_events/routines.h"

#include "game/routines/field/encounters/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/shops/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint8_t kInn = 0xF0;
constexpr std::uint8_t kTemple = 0xF1;
constexpr std::uint8_t kFirstRecruitment = 0xF2;
constexpr std::uint8_t kShopBias = 3;
constexpr std::uint16_t kSounds = 0x8445;         // ROM 0x358445: 21 bytes, then code
constexpr std::uint16_t kFormationSets = 0x92AD;  // ROM 0x3592AD: by enemy group
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kSoundRequest = 0xC821;
constexpr std::uint16_t kBattleGroup = 0xC818;
constexpr std::uint16_t kBattleFormation = 0xC81A;
constexpr std::uint16_t kBattleDebugMenu = 0xC81C;
constexpr std::uint16_t kBattleFourth = 0xC81E;
constexpr std::uint16_t kFormationOverride = 0xD6EE;
constexpr std::uint16_t kLayer1Scroll = 0xD511;
constexpr std::uint16_t kLayer2Scroll = 0xD513;

// The scroll port pair from `port` on, as the menu left it.
std::uint16_t read_scroll(Machine& m, std::uint16_t port) {
  return static_cast<std::uint16_t>(m.in8(port) | m.in8(static_cast<std::uint16_t>(port + 1)) << 8);
}

}  // namespace

void event_open_service_menu_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kEventArgument));
  void (*menu)(Machine&) = run_shop_menu_core;
  if (m.al() == kInn) {
    menu = run_inn_menu_core;
  } else if (m.al() == kTemple) {
    menu = run_revive_member_menu_core;
  } else if (m.al() >= kFirstRecruitment) {
    menu = run_recruitment_member_menu_core;
    m.set_al(computed::subtract<std::uint8_t>(m, m.al(), kFirstRecruitment, false));
  } else {
    // Shops 0-2 are reached by no argument: 0-2 give 0xFD-0xFF.
    m.set_al(computed::subtract<std::uint8_t>(m, m.al(), kShopBias, false));
  }
  menu_save(m);
  if (!bank_call(m, kLibrarySegment, menu)) return;
  menu_restore(m);
  m.regs->ax = read_scroll(m, 0x10);
  m.wr16(ss, kLayer1Scroll, m.regs->ax);
  m.regs->ax = read_scroll(m, 0x12);
  m.wr16(ss, kLayer2Scroll, m.regs->ax);
}

void event_open_service_menu(Machine& m) {
  event_open_service_menu_core(m);
  return_to_field(m);
}

void event_request_sound_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->bx = m.rd8(ss, kEventArgument);
  if ((m.bl() & 0x80) != 0) {
    menu_save(m);
    m.regs->ax = m.bl() & 0x3F;
    m.regs->ds = ss;
    if (!bank_call(m, kSoundSegment, play_sound_effect_entry_core)) return;
    menu_restore(m);
    return;
  }
  const std::uint8_t argument = m.bl();
  m.regs->bx = argument & 0x1F;
  // Indices 21-31 read the code behind the 21-byte table, as the cartridge does.
  m.set_al(m.rd8(m.regs->cs, static_cast<std::uint16_t>(kSounds + m.regs->bx)));
  m.wr8(ss, (argument & 0x40) != 0 ? kSoundRequest : kMusicRequest, m.al());
}

void event_request_sound(Machine& m) {
  event_request_sound_core(m);
  return_to_field(m);
}

void event_start_battle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->bx = m.rd8(ss, kEventArgument);
  m.wr16(ss, kBattleGroup, m.regs->bx);
  m.regs->ax = m.rd8(ss, kFormationOverride);
  if (m.regs->ax == 0) {
    m.set_al(m.rd8(m.regs->cs, static_cast<std::uint16_t>(kFormationSets + m.regs->bx)));
  }
  m.wr16(ss, kBattleFormation, m.regs->ax);
  m.regs->ax = 0;
  m.wr16(ss, kBattleDebugMenu, 0);
  m.wr16(ss, kBattleFourth, 0);
  (void)enter_field_battle_core(m);
}

void event_start_battle(Machine& m) {
  event_start_battle_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
