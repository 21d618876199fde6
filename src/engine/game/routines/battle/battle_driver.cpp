// The battle engine (bank 0x36): one battle from its first frame to its end. The driver sets the
// battle up and steps it once a frame: the command menus until the party's commands are
// complete, then a round; a victory writes the party back and pays out (meat, growth, gold), an
// escape writes back, and a wiped-out party restarts the game from its main routine.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

using namespace battle;

namespace {

// Battle-screen routines whose bodies draw texts: reached at their ROM addresses only when a
// text they show is not at hand (the cartridge's code then draws without it).
constexpr std::uint32_t kRunDebugMenu = 0x365A3D;        // far
constexpr std::uint32_t kTransformationMenu = 0x364610;  // near
constexpr std::uint32_t kSetupBattle = 0x361A21;         // near
constexpr std::uint32_t kBattleOpening = 0x366507;       // near
constexpr std::uint32_t kCommandMenuInput = 0x3611FF;    // near
constexpr std::uint32_t kTargetMenuInput = 0x36147B;     // near
constexpr std::uint32_t kStrategyMenuInput = 0x3616CD;   // near
constexpr std::uint32_t kAllyTargetKeys = 0x361833;      // near
constexpr std::uint32_t kMenuDispatcher = 0x361D60;      // near
constexpr std::uint16_t kMainOffset = 0x0EE0;                // 0x4000:0x0EE0, the game's main
constexpr std::uint16_t kStepReturn = 0x0116;  // the return address of the loop's step call

constexpr std::uint16_t kDebugMenu = 0xC81C;  // word
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kNewKeys = 0xC804;      // word
constexpr std::uint16_t kPressedKeys = 0xC806;  // word
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kForceMeat = 0xC883;
constexpr std::uint16_t kQuickVictory = 0xC884;
constexpr std::uint16_t kPartyRecords = 0xD000;
constexpr std::uint16_t kPartyRecordSize = 31;
constexpr std::uint16_t kMessageFlag = 0xD60E;
constexpr std::uint16_t kCommandMember = 0xD6E1;
constexpr std::uint16_t kMenuState = 0xD6E2;
constexpr std::uint16_t kMenuDepth = 0xD70B;
constexpr std::uint16_t kEscape = 0xD70E;
constexpr std::uint8_t kEscapeImpossible = 0x01;
constexpr std::uint8_t kEscaped = 0x04;
constexpr std::uint16_t kMeatMonster = 0xD719;
constexpr std::uint16_t kGrowthWait = 0xDC13;
constexpr std::uint16_t kEscapeSucceeded = 0xDCBC;
constexpr std::uint16_t kDebugResult = 0xDD2A;
constexpr std::uint16_t kDebugValues = 0xDD2D;  // three bytes
constexpr std::uint16_t kDebugVictory = 0xDD2F;
constexpr std::uint16_t kStatBonuses[] = {0xDD5A, 0xDD5E, 0xDD62};
constexpr std::uint16_t kEntryKept = 0xDD66;
constexpr std::uint16_t kStatSaves = 0xEC87;  // 4 stats x 4 members
constexpr std::uint16_t kMonsterPointers = 0xD1FB;  // segment 0x6000

constexpr std::uint8_t kStateCommands = 0;
constexpr std::uint8_t kStateTarget = 1;
constexpr std::uint8_t kStateStrategy = 2;
constexpr std::uint8_t kStateAllyTarget = 4;
constexpr std::uint8_t kStateComplete = 5;
constexpr std::uint8_t kStateEscape = 6;
constexpr std::uint8_t kStateEscaped = 7;
constexpr std::uint8_t kStateAfterVictory = 8;
constexpr std::uint8_t kCancelled = 0xFF;
constexpr std::uint8_t kKeptStatus = 0x0F;      // knock-out, 0x02, curse and blindness last
constexpr std::uint8_t kCannotCommand = 0xE3;   // any status bit outside 0x1C
constexpr std::uint8_t kEscapeChance = 49;      // a draw of 0-100 at most this escapes
constexpr std::uint8_t kMeatDrawHigh = 70;
constexpr std::uint8_t kMeatBits = 0x07;
constexpr int kVictoryPolls = 12;
constexpr std::uint8_t kTuneVictory = 149;
constexpr std::uint8_t kTuneWipedOut = 150;
constexpr std::uint8_t kConfirmSound = 147;

[[nodiscard]] bool far_at(Machine& m, std::uint32_t address) {
  m.call_far_at(address);
  return in_battle_bank(m);
}
[[nodiscard]] bool library(Machine& m, std::uint16_t offset) {
  m.call_far(kLibrarySegment, offset);
  return in_battle_bank(m);
}
[[nodiscard]] bool a_pressed(Machine& m, std::uint16_t keys) {
  return (m.rd16(m.regs->ss, keys) & kKeyA) != 0;
}
// A battle-screen body of this bank, called directly. False when it left the bank (the game's
// restart jump), as the call of its ROM address would report.
[[nodiscard]] bool screen_body(Machine& m, void (*body)(Machine&)) {
  body(m);
  return in_battle_bank(m);
}
// The setup draws the battle screen's lists; the opening shows the surprise messages as well.
[[nodiscard]] bool screens_setup(Machine& m) {
  if (!battle_screens::battle_screen_texts_at_hand(m)) return near_in_bank(m, kSetupBattle);
  return screen_body(m, setup_battle_core);
}
[[nodiscard]] bool screens_opening(Machine& m) {
  if (!battle_screens::battle_screen_texts_at_hand(m) ||
      !texts_available(m, {text_keys::show_party_surprise_message_1,
                           text_keys::show_enemy_surprise_message_1})) {
    return near_in_bank(m, kBattleOpening);
  }
  return screen_body(m, battle_opening_core);
}
// The dispatcher and the inputs (which redraw through it) draw the menus' lines too.
[[nodiscard]] bool menu_body(Machine& m, void (*body)(Machine&), std::uint32_t address) {
  if (!battle_screens::battle_menu_texts_at_hand(m)) return near_in_bank(m, address);
  return screen_body(m, body);
}
[[nodiscard]] bool menu_redraw(Machine& m) {
  return menu_body(m, battle_menu_dispatcher_core, kMenuDispatcher);
}
[[nodiscard]] bool confirm_sound(Machine& m) {
  m.set_al(kConfirmSound);
  return bank_call(m, kSoundSegment, play_sound_effect_entry_core);
}

// The battle tune by group 0's monster.
std::uint8_t battle_tune(std::uint8_t monster) {
  if (monster == 199) return 142;
  if (monster == 172 || (monster >= 189 && monster <= 198)) return 143;
  return 145;
}

// The end messages' steps: the leader's name (when `leader`) and the text, in one popup, the
// registers left as the popup leaves them.
void party_end_lines(Machine& m, TextKey key, bool leader) {
  if (leader) {
    m.set_al(0);
    m.regs->es = 0;
    m.regs->di = kActorWords;
    build_status_icons_core(m);
    queue_texts(m, {buffer_item(kActorWords), key_item(key)});
  } else {
    queue_texts(m, {key_item(key)});
  }
  (void)battle_screens::open_message_popup(m);
}

// The same with every register kept, as the wiped-out message and the battle step keep them.
// False when the game was restarted meanwhile.
bool party_end_message(Machine& m, TextKey key, bool leader) {
  keeping_registers_in_bank(m, [&] { party_end_lines(m, key, leader); });
  return in_battle_bank(m);
}

// The registered cannot-escape, victory and escaped messages: natively when their text is at
// hand, otherwise the cartridge's own routine runs. They save nothing: their caller finds AX = 0,
// ES = 0, SI = 0xD55A and the rest as the popup left them.
void registered_end_message(Machine& m, TextKey key, bool leader) {
  if (!texts_or_decline(m, {key})) return;
  party_end_lines(m, key, leader);
  if (in_battle_bank(m)) computed::near_return(m);
}

bool cannot_escape_message(Machine& m) {
  return party_end_message(m, text_keys::show_cannot_escape_message_1, false);
}
bool victory_message(Machine& m) {
  return party_end_message(m, text_keys::show_party_victory_message_1, true);
}
bool escaped_message(Machine& m) {
  return party_end_message(m, text_keys::show_party_escaped_message_1, true);
}

// Shows an end message natively when its texts are at hand, else through the cartridge's routine.
[[nodiscard]] bool end_message(Machine& m, bool (*body)(Machine&), std::uint32_t address,
                               std::initializer_list<TextKey> keys) {
  put_battle_byte(m, kMessageFlag, 0);
  if (texts_available(m, keys)) return body(m);
  return near_in_bank(m, address);
}

// The party's battle state into the saved game: status (the lasting bits), HP, the four stats
// saved at the start, and the eight slots with their uses.
void write_back_party(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (int member = 0; member < kPartyActors; ++member) {
    const std::uint16_t actor = battle_actor_record(member);
    const auto party = static_cast<std::uint16_t>(kPartyRecords + kPartyRecordSize * member);
    const std::uint8_t status = m.rd8(ss, static_cast<std::uint16_t>(actor + kActorStatus));
    m.wr8(ss, party, status == 0xFF ? status : static_cast<std::uint8_t>(status & kKeptStatus));
    m.wr16(ss, static_cast<std::uint16_t>(party + 6),
           m.rd16(ss, static_cast<std::uint16_t>(actor + kActorHp)));
    for (int stat = 0; stat < 4; ++stat) {
      m.wr8(ss, static_cast<std::uint16_t>(party + 11 + stat),
            m.rd8(ss, static_cast<std::uint16_t>(kStatSaves + 4 * stat + member)));
    }
    for (int i = 0; i < 16; ++i) {
      m.wr8(ss, static_cast<std::uint16_t>(party + 15 + i),
            m.rd8(ss, static_cast<std::uint16_t>(actor + kActorSlots + i)));
    }
  }
}

// Bits 0-2 of the first byte of the monster's record.
std::uint8_t meat_drop(Machine& m, std::uint8_t monster) {
  const auto pointer = static_cast<std::uint16_t>(kMonsterPointers + 2 * monster);
  const auto record = static_cast<std::uint16_t>(
      table_at(m, Table::monsters, kBattleSegment, pointer) |
      table_at(m, Table::monsters, kBattleSegment, static_cast<std::uint16_t>(pointer + 1)) << 8);
  return table_at(m, Table::monsters, kBattleSegment, record) & kMeatBits;
}

// The first group in order that passes its chance drops its meat and opens the transformation
// menu. False when the game was restarted.
[[nodiscard]] bool drop_meat(Machine& m) {
  const std::uint8_t groups = battle_byte(m, kGroupCount);
  for (int group = 0; group < groups; ++group) {
    const std::uint8_t monster = battle_byte(m, static_cast<std::uint16_t>(kGroupMonsters + 2 * group));
    const std::uint8_t chance = meat_drop(m, monster);
    if (chance == 0) continue;
    bool drops = battle_byte(m, kForceMeat) == 1;
    if (!drops) {
      if (!draw_random(m, 0, kMeatDrawHigh)) return false;
      drops = m.al() < chance * 10;
    }
    if (!drops) continue;
    put_battle_byte(m, kMessageFlag, 0);
    put_battle_byte(m, kMeatMonster, monster);
    if (!battle_screens::meat_menu_texts_at_hand(m)) return near_in_bank(m, kTransformationMenu);
    return screen_body(m, run_transformation_menu_core);
  }
  return true;
}

// After the victory or escape message: the write-back, then for a victory the key, the meat,
// the growth, the gold and the party's order.
[[nodiscard]] bool write_back_and_rewards(Machine& m) {
  write_back_party(m);
  hooks::emit(hooks::Event::battle_input, m, {0, 0, 0});
  if ((battle_byte(m, kEscape) & kEscaped) != 0) {
    return screen_body(m, sort_party_after_battle_core);
  }
  do {
    if (!library(m, rom::kReadKeypad)) return false;
  } while (!a_pressed(m, kPressedKeys));
  if (!confirm_sound(m) || !drop_meat(m)) return false;
  put_battle_byte(m, kMenuState, kStateAfterVictory);
  if (!menu_redraw(m)) return false;
  put_battle_byte(m, kMessageFlag, 0);
  put_battle_byte(m, kGrowthWait, 0);
  grow_mutants_after_battle_core(m);
  if (!in_battle_bank(m)) return false;
  if (battle_byte(m, kGrowthWait) != 0 && !wait_for_a_press(m)) return false;
  if (!confirm_sound(m)) return false;
  award_battle_gold_core(m);
  if (!in_battle_bank(m)) return false;
  return screen_body(m, sort_party_after_battle_core);
}

[[nodiscard]] bool victory(Machine& m) {
  for (int poll = 0; poll < kVictoryPolls; ++poll) {
    if (!library(m, rom::kWaitVblank) || !library(m, rom::kReadKeypad)) return false;
    if (a_pressed(m, kPressedKeys)) break;
  }
  put_battle_byte(m, kMusicRequest, kTuneVictory);
  put_battle_byte(m, kEscapeSucceeded, 0);
  if (!end_message(m, victory_message, 0x36AADC, {text_keys::show_party_victory_message_1})) {
    return false;
  }
  return write_back_and_rewards(m);
}

// The party is down: the message, a key, and the game starts again from its main routine;
// nothing of the battle is written back.
void wipe_out(Machine& m) {
  put_battle_byte(m, kMusicRequest, kTuneWipedOut);
  put_battle_byte(m, kMessageFlag, 0);
  show_party_wiped_out_message_core(m);
  if (!in_battle_bank(m)) return;
  do {
    if (!screen_body(m, flush_battle_frame_core) || !library(m, rom::kReadKeypad)) return;
  } while (!a_pressed(m, kNewKeys));
  if (!confirm_sound(m) || !screen_body(m, fade_all_palettes_to_black_core)) return;
  m.regs->cs = kLibrarySegment;
  m.regs->ip = kMainOffset;
}

// A round and what its end flags say. False when the bank was left.
[[nodiscard]] bool round(Machine& m) {
  run_battle_round_core(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t flags = battle_byte(m, kBattleEndFlags);
  if (flags == 0) return true;
  if ((flags & kEnemiesDown) != 0) return victory(m);
  if ((flags & kPartyDown) != 0) {
    wipe_out(m);
    return false;
  }
  put_battle_byte(m, kCommandMember, 0);
  put_battle_byte(m, kMenuDepth, 0);
  put_battle_byte(m, kMenuState, kStateCommands);
  return menu_redraw(m);
}

[[nodiscard]] bool escaped(Machine& m) {
  if (!end_message(m, escaped_message, 0x36AB1B, {text_keys::show_party_escaped_message_1})) {
    return false;
  }
  put_battle_byte(m, kEscape, static_cast<std::uint8_t>(battle_byte(m, kEscape) | kEscaped));
  return write_back_and_rewards(m);
}

[[nodiscard]] bool escape_attempt(Machine& m) {
  if ((battle_byte(m, kEscape) & kEscapeImpossible) == 0) {
    if (!draw_random(m, 0, 100)) return false;
    if (m.al() <= kEscapeChance) {
      put_battle_byte(m, kEscapeSucceeded, 1);
      return escaped(m);
    }
  }
  if (!end_message(m, cannot_escape_message, 0x36AB9C,
                   {text_keys::show_cannot_escape_message_1})) {
    return false;
  }
  // The party loses its round: only the enemies act.
  for (int member = 0; member < kPartyActors; ++member) {
    const std::uint16_t entry = order_entry(member);
    put_battle_byte(m, entry, kNoAction);
    put_battle_byte(m, static_cast<std::uint16_t>(entry + kEntryActor), static_cast<std::uint8_t>(member));
    put_battle_byte(m, static_cast<std::uint16_t>(kEntryKept + member), 0xFF);
  }
  return round(m);
}

[[nodiscard]] bool command_input(Machine& m) {
  for (int member = 0; member < kPartyActors; ++member) {
    put_battle_byte(m, static_cast<std::uint16_t>(kEntryKept + member), 0);
  }
  // The first member able to take a command; the search stops at member 3 unchecked.
  int member = 0;
  while (member < kPartyActors - 1 &&
         (battle_byte(m, static_cast<std::uint16_t>(battle_actor_record(member) + kActorStatus)) &
          kCannotCommand) != 0) {
    ++member;
  }
  put_battle_byte(m, kCommandMember, static_cast<std::uint8_t>(member));
  if (!menu_body(m, battle_command_menu_input_core, kCommandMenuInput)) return false;
  if (battle_byte(m, kQuickVictory) == 1 && battle_byte(m, kDebugVictory) != 0) {
    put_battle_byte(m, kMenuState, kStateComplete);
    if (!menu_redraw(m)) return false;
    m.regs->ax = 2;
    return victory(m);
  }
  return true;
}

}  // namespace

bool battle_input_step_core(Machine& m) {
  if (!library(m, rom::kReadKeypad)) return false;
  bool going = false;
  switch (battle_byte(m, kMenuState)) {
    case kStateCommands:
      going = command_input(m);
      break;
    case kStateTarget:
      going = menu_body(m, battle_target_menu_input_core, kTargetMenuInput);
      break;
    case kStateStrategy:
      going = screen_body(m, blink_battle_command_cursor_core) &&
              menu_body(m, battle_strategy_menu_input_core, kStrategyMenuInput);
      break;
    case kStateAllyTarget:
      going = screen_body(m, blink_battle_command_cursor_core) &&
              menu_body(m, handle_ally_target_keys_core, kAllyTargetKeys);
      break;
    case kStateEscape:
      going = escape_attempt(m);
      break;
    case kStateEscaped:
      going = escaped(m);
      break;
    default:
      going = round(m);
      break;
  }
  return going && in_battle_bank(m);
}

void battle_input_step(Machine& m) {
  if (battle_input_step_core(m)) computed::near_return(m);
}

bool run_battle_core(Machine& m) {
  hooks::emit(hooks::Event::battle_start, m, {0, 0, 0});
  for (int i = 0; i < 3; ++i) put_battle_byte(m, static_cast<std::uint16_t>(kDebugValues + i), 0);
  for (const std::uint16_t bonuses : kStatBonuses) {
    for (int member = 0; member < kPartyActors; ++member) {
      put_battle_byte(m, static_cast<std::uint16_t>(bonuses + member), 0);
    }
  }
  if (m.rd16(m.regs->ss, kDebugMenu) != 0) {
    // Without its texts the cartridge's menu runs instead.
    if (!(battle_screens::debug_menu_texts_at_hand(m)
              ? screen_body(m, run_debug_configuration_menu_core)
              : far_at(m, kRunDebugMenu))) {
      return false;
    }
    if (battle_byte(m, kDebugResult) == kCancelled) {
      hooks::emit(hooks::Event::battle_end, m, {0, 0, 0});
      return true;
    }
    put_battle_byte(m, kDebugVictory, 0);
  }
  if (!screens_setup(m)) return false;
  put_battle_byte(m, kMusicRequest, battle_tune(battle_byte(m, kGroupMonsters)));
  if (!screen_body(m, fade_in_battle_scene_core) ||
      !screen_body(m, draw_battle_member_panels_core) || !screens_opening(m)) {
    return false;
  }
  const auto step = [&m] {
    // A draw whose value is never used: it only moves the random sequence on.
    if (!draw_random(m, 0, 100)) return false;
    if (battle_input_step_core(m)) return true;
    if (!in_battle_bank(m)) computed::push(m, kStepReturn);
    return false;
  };
  if (!step()) return false;
  while ((battle_byte(m, kEscape) & kEscaped) == 0 &&
         (battle_byte(m, kBattleEndFlags) & (kEnemiesDown | kPartyDown)) == 0) {
    if (!screen_body(m, draw_battle_member_panels_core)) return false;
    if (battle_byte(m, kMenuState) != kStateComplete) {
      m.regs->ax = 1;
      if (!screen_body(m, draw_battle_status_sprites_core)) return false;
    }
    if (!screen_body(m, flush_battle_frame_core) || !step()) return false;
  }
  if (!screen_body(m, fade_all_palettes_to_black_core)) return false;
  hooks::emit(hooks::Event::battle_end, m, {0, 0, 0});
  return true;
}

void run_battle(Machine& m) {
  if (run_battle_core(m)) computed::far_return(m);
}

void show_cannot_escape_message(Machine& m) {
  registered_end_message(m, text_keys::show_cannot_escape_message_1, false);
}

void show_party_victory_message(Machine& m) {
  registered_end_message(m, text_keys::show_party_victory_message_1, true);
}

void show_party_escaped_message(Machine& m) {
  registered_end_message(m, text_keys::show_party_escaped_message_1, true);
}

void show_party_wiped_out_message_core(Machine& m) {
  if (texts_available(m, {text_keys::show_party_wiped_out_message_1})) {
    (void)party_end_message(m, text_keys::show_party_wiped_out_message_1, true);
  } else {
    m.call_near_at(0x36AA95);
  }
}

void show_party_wiped_out_message(Machine& m) {
  if (!texts_or_decline(m, {text_keys::show_party_wiped_out_message_1})) return;
  if (party_end_message(m, text_keys::show_party_wiped_out_message_1, true)) {
    computed::near_return(m);
  }
}

}  // namespace tamrok::game
