// Battle screens (bank 0x36): the battle's opening. Item 0xF9 in one side's item slots gives that
// side a chance to take the other by surprise, which item 0xFA or 0xFB on the other side takes
// away; a roll decides, the matching message shows, and the command menus open unless the party
// was surprised.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kOpeningDone = 0xDC04;
constexpr std::uint16_t kItemTally = 0xDCBB;
constexpr std::uint16_t kLeader = 0xD0E3;
constexpr std::uint16_t kActorNames = 0xD60F;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kKeyA = 0x04;
constexpr int kConfirmFrames = 32;

constexpr std::uint8_t kSurpriseItem = 0xF9;
constexpr std::uint8_t kGuardItems[] = {0xFA, 0xFB};
constexpr std::uint8_t kSurpriseChance = 10;  // of the roll 0-100

constexpr std::uint8_t kNoSurprise = 0;
constexpr std::uint8_t kPartySurprised = 1;
constexpr std::uint8_t kEnemiesSurprised = 2;

std::uint8_t tally(Machine& m) {
  return m.rd8(0, kItemTally);
}

void tally_item(Machine& m, std::uint8_t item, void (*test)(Machine&)) {
  m.set_dl(item);
  test(m);
}

// Whether the side that may surprise does: the other side's guard items first, then the roll.
bool surprise_roll(Machine& m, void (*guard_test)(Machine&), std::uint8_t guarded) {
  m.wr8(0, kItemTally, 0);
  for (const std::uint8_t item : kGuardItems) {
    tally_item(m, item, guard_test);
    if (tally(m) == guarded) return false;
  }
  m.set_al(0);
  m.set_ah(100);
  random_range_core(m);
  return m.al() < kSurpriseChance;
}

// Up to 32 frames for A, newly pressed; AX = 4 when it came, else 0.
void confirm_wait(Machine& m) {
  for (int pass = 0; pass < kConfirmFrames; ++pass) {
    m.regs->cx = static_cast<std::uint16_t>(pass);
    m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
    m.call_far(kLibrarySegment, 0x005C);  // read_keypad
    if ((m.rd16(0, kNewKeys) & kKeyA) != 0) {
      m.regs->ax = kKeyA;
      return;
    }
  }
  m.regs->ax = 0;
}

void open_command_menus(Machine& m) {
  m.wr8(0, kMenuState, 0);
  battle_menu_dispatcher_core(m);
}

void enemy_surprise(Machine& m) {
  m.wr8(0, kSurpriseState, kPartySurprised);
  m.wr8(0, kPopupCounter, 0);
  show_enemy_surprise_message_core(m);
  if (m.regs->cs != kBattleScreensSegment) return;  // the game was restarted meanwhile
  for (std::uint8_t k = 0; k < kPartyActors; ++k) {
    m.wr8(0, static_cast<std::uint16_t>(kOrderList + 4 * k), kNoItem);
    m.wr8(0, static_cast<std::uint16_t>(kOrderList + 4 * k + 3), k);
  }
  for (std::uint8_t k = 0; k < kPartyActors; ++k) {
    m.wr8(0, static_cast<std::uint16_t>(kOrderFlags + k), 0xFF);
  }
  m.regs->cx = 4;
  m.regs->bx = 3;
  if (!bank_call(m, kLibrarySegment, wait_frames_core)) return;
  confirm_wait(m);
}

void party_surprise(Machine& m) {
  m.wr8(0, kSurpriseState, kEnemiesSurprised);
  m.wr8(0, kPopupCounter, 0);
  show_party_surprise_message_core(m);
  if (m.regs->cs != kBattleScreensSegment) return;
  confirm_wait(m);
  open_command_menus(m);
}

}  // namespace

void battle_opening_core(Machine& m) {
  m.wr8(0, kSurpriseState, kNoSurprise);
  const std::uint8_t done = m.rd8(0, kOpeningDone);
  if (done != 0) {
    m.set_al(done);
    return;
  }
  m.wr8(0, kOpeningDone, 1);
  m.wr8(0, kItemTally, 0);
  tally_item(m, kSurpriseItem, count_enemy_with_equipped_item_core);
  tally_item(m, kSurpriseItem, uncount_party_with_equipped_item_core);
  if (tally(m) == 1) {
    if (surprise_roll(m, uncount_party_with_equipped_item_core, 0xFF)) {
      enemy_surprise(m);
      return;
    }
  } else if (tally(m) == 0xFF) {
    if (surprise_roll(m, count_enemy_with_equipped_item_core, 1)) {
      party_surprise(m);
      return;
    }
  }
  open_command_menus(m);
}

void battle_opening(Machine& m) {
  if (!battle_screen_texts_or_decline(m) ||
      !texts_or_decline(m, {text_keys::show_party_surprise_message_1,
                            text_keys::show_enemy_surprise_message_1})) {
    return;
  }
  battle_opening_core(m);
  if (m.regs->cs == kBattleScreensSegment) computed::near_return(m);
}

void show_party_surprise_message_core(Machine& m) {
  keeping_registers(m, [&m] {
    m.set_al(m.rd8(0, kLeader));
    m.regs->di = kActorNames;
    build_status_icons_core(m);
    start_line_buffer(m, kActorNames);
    append_line(m, text_keys::show_party_surprise_message_1);
    static_cast<void>(open_message_popup(m));
  });
}

void show_party_surprise_message(Machine& m) {
  message_native<show_party_surprise_message_core>(m, {text_keys::show_party_surprise_message_1});
}

void show_enemy_surprise_message_core(Machine& m) {
  keeping_registers(m, [&m] {
    start_line(m, text_keys::show_enemy_surprise_message_1);
    static_cast<void>(open_message_popup(m));
  });
}

void show_enemy_surprise_message(Machine& m) {
  message_native<show_enemy_surprise_message_core>(m, {text_keys::show_enemy_surprise_message_1});
}

}  // namespace tamrok::game
