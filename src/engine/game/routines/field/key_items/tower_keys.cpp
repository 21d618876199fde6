// The crystals, the tower keys and the progression items, bank 0x35 (0x35B900-0x35BB52). Each
// sets progress counters (`packed_progress`, through the counter routines), removes what it
// spent, turns the player and queues a field event for the field loop; the crystal chooser's
// second pick of a crystal only plays its sound and keeps the menu open.

#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/field/key_items/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"

namespace tamrok::game {

namespace {

using field_items::key_item_library_call;
using field_items::kFieldSegment;
using field_items::refuse_key_item;
using field_items::set_carry;

constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kProgressionBits = 0xD0AE;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kMapX = 0xD0DD;
constexpr std::uint16_t kMapY = 0xD0DE;
constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint16_t kRebuildField = 0xD6F5;
constexpr std::uint16_t kMenuExit = 0xD84A;
constexpr std::uint16_t kFacingOffsets = 0xBA86;  // ROM 0x35BA86: dx, dy per facing

// Progress counters.
constexpr std::uint8_t kTowerState = 0;
constexpr std::uint8_t kKeysInstalled = 1;
constexpr std::uint8_t kCrystalPick = 4;
constexpr std::uint8_t kProgressionCounter = 5;
constexpr std::uint8_t kStoryStage = 10;

constexpr std::uint8_t kTowerMap = 200;
constexpr std::uint8_t kKeyMap = 0x4F;
constexpr std::uint8_t kSpecialMap = 0xC4;
constexpr std::uint8_t kAllKeys = 3;
constexpr std::uint8_t kCloseMenu = 5;
constexpr std::uint8_t kRepeatSound = 0x66;
constexpr std::uint16_t kRepeatWait = 75;
constexpr std::uint8_t kFirstProgressionItem = 0x15;
constexpr std::uint8_t kSecondProgressionItem = 0x16;

// PUSHA, then DS, ES and SS, as the game's routines that keep every register.
void save_all(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
}

void restore_all(Machine& m) {
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
}

void set8(Machine& m, std::uint16_t at, std::uint8_t value) {
  m.wr8(m.regs->ss, at, value);
}

std::uint8_t get8(const Machine& m, std::uint16_t at) {
  return m.rd8(m.regs->ss, at);
}

std::uint8_t read_counter(Machine& m, std::uint8_t counter) {
  m.regs->ax = counter;
  read_packed_progress_core(m);
  return m.al();
}

void write_counter(Machine& m, std::uint8_t counter, std::uint8_t value) {
  m.set_al(counter);
  m.set_dl(value);
  write_packed_progress_core(m);
}

// The event the field loop runs next: argument and number first, the pending byte last.
void queue_event(Machine& m, std::uint8_t pending, std::uint8_t number, std::uint8_t argument) {
  set8(m, kEventArgument, argument);
  set8(m, kEventNumber, number);
  set8(m, kEventPending, pending);
}

// `find_party_item` for `item`: true (SI at its slot) when a member, the inventory or the first
// nine key items hold it.
bool find_item(Machine& m, std::uint8_t item) {
  m.set_al(item);
  find_party_item_core(m);
  return (m.regs->flags & emu::V30MZ::kZF) != 0;
}

void remove_slot(Machine& m, std::uint16_t slot) {
  m.wr16(m.regs->ss, slot, 0xFFFF);
}

// Runs `install_tower_key` for one key with the caller's AX and DX kept.
void use_tower_key(Machine& m, std::uint8_t key, std::uint16_t counter_and_value) {
  computed::push(m, m.regs->ax);
  computed::push(m, m.regs->dx);
  m.set_al(key);
  m.regs->dx = counter_and_value;
  install_tower_key_core(m);
  if (m.regs->cs != kFieldSegment) return;
  m.regs->dx = computed::pop(m);
  m.regs->ax = computed::pop(m);
}

// True when the key went in; false when it was refused (or the box left bank 0x35).
bool install_key(Machine& m) {
  const std::uint8_t counter = m.dl();
  const std::uint8_t value = m.dh();
  if (!find_item(m, m.al())) return false;
  if (get8(m, kMap) != kKeyMap) return false;
  const std::uint8_t facing = get8(m, kFacing);
  const auto offset = static_cast<std::uint16_t>(kFacingOffsets + 2 * facing);
  const auto x = static_cast<std::uint8_t>(get8(m, kMapX) + m.rd8(kFieldSegment, offset));
  const auto y = static_cast<std::uint8_t>(
      get8(m, kMapY) + m.rd8(kFieldSegment, static_cast<std::uint16_t>(offset + 1)));
  if (x != 0x13 || (y != 0x17 && y != 0x18)) return false;
  const std::uint16_t slot = m.regs->si;
  write_counter(m, counter, value);
  remove_slot(m, slot);
  const std::uint8_t installed = read_counter(m, kKeysInstalled);
  if (installed == kAllKeys) return true;
  write_counter(m, kKeysInstalled, static_cast<std::uint8_t>(installed + 1));
  if (installed + 1 == kAllKeys) {
    write_counter(m, kStoryStage, 1);
    queue_event(m, 1, 9, 0xE6);
    set8(m, kMenuExit, kCloseMenu);
  }
  return true;
}

}  // namespace

void choose_tower_destination_core(Machine& m) {
  save_all(m);
  m.regs->dx = m.regs->ax;
  const std::uint8_t crystal = m.dl();
  const auto done = [&] {
    restore_all(m);
    set_carry(m, false);
  };
  if (read_counter(m, kStoryStage) == 5) return done();
  if (read_counter(m, kTowerState) == 2) {
    if (get8(m, kMap) == kTowerMap) {
      queue_event(m, 2, 2, 0x2F);
      set8(m, kMenuExit, kCloseMenu);
      set8(m, kFacing, 1);
      write_counter(m, kStoryStage, 5);
    }
    return done();
  }
  // A byte shifted by the crystal's index through CL. The chip takes the count modulo 32, so an
  // index of 32 to 35 picks a crystal's bit again; any other index past 3 shifts it out.
  const int count = crystal & 0x1F;
  const auto mask = static_cast<std::uint8_t>(count < 4 ? 0x10 << count : 0);
  const std::uint8_t bits = get8(m, kProgressionBits);
  if (bits & mask) {
    // Chosen before: the crystal only chimes, and the menu stays open.
    write_counter(m, kCrystalPick, static_cast<std::uint8_t>(crystal + 5));
    m.set_al(kRepeatSound);
    m.regs->cs = kSoundSegment;
    play_sound_effect_entry_core(m);
    m.regs->cs = kFieldSegment;
    m.regs->cx = kRepeatWait;
    key_item_library_call(m, wait_frames_core);
    set8(m, kMenuExit, 0);
    return done();
  }
  set8(m, kProgressionBits, static_cast<std::uint8_t>(bits | mask));
  queue_event(m, 2, 2, static_cast<std::uint8_t>(crystal + 0x2B));
  set8(m, kMenuExit, kCloseMenu);
  set8(m, kFacing, 1);
  set8(m, kPose, 9);
  write_counter(m, kCrystalPick, static_cast<std::uint8_t>(crystal + 5));
  done();
}

void choose_tower_destination(Machine& m) {
  choose_tower_destination_core(m);
  field_items::far_return_in_field(m);
}

void install_tower_key_core(Machine& m) {
  save_all(m);
  if (install_key(m)) {
    restore_all(m);
    set_carry(m, false);
    return;
  }
  if (!refuse_key_item(m)) return;
  restore_all(m);
  set_carry(m, true);
}

void install_tower_key(Machine& m) {
  install_tower_key_core(m);
  field_items::near_return_in_field(m);
}

void use_first_tower_key_core(Machine& m) {
  use_tower_key(m, 0x11, 0x0204);
  if (m.regs->cs == kFieldSegment) set_carry(m, false);
}

void use_first_tower_key(Machine& m) {
  use_first_tower_key_core(m);
  field_items::far_return_in_field(m);
}

void use_second_tower_key_core(Machine& m) {
  use_tower_key(m, 0x12, 0x0303);
}

void use_second_tower_key(Machine& m) {
  use_second_tower_key_core(m);
  field_items::far_return_in_field(m);
}

void use_third_tower_key_core(Machine& m) {
  use_tower_key(m, 0x13, 0x0402);
  if (m.regs->cs == kFieldSegment) set_carry(m, false);
}

void use_third_tower_key(Machine& m) {
  use_third_tower_key_core(m);
  field_items::far_return_in_field(m);
}

void combine_progression_items_core(Machine& m) {
  save_all(m);
  if (!find_item(m, kFirstProgressionItem)) {
    if (refuse_key_item(m)) restore_all(m);
    return;
  }
  m.regs->di = m.regs->si;
  if (!find_item(m, kSecondProgressionItem)) {
    if (refuse_key_item(m)) restore_all(m);
    return;
  }
  remove_slot(m, m.regs->si);
  remove_slot(m, m.regs->di);
  write_counter(m, kStoryStage, 2);
  write_counter(m, kProgressionCounter, 6);
  set8(m, kFacing, 0);
  set8(m, kEventNumber, 2);
  set8(m, kEventArgument, 0x13);
  set8(m, kEventPending, 1);
  set8(m, kMenuExit, kCloseMenu);
  restore_all(m);
}

void combine_progression_items(Machine& m) {
  combine_progression_items_core(m);
  field_items::near_return_in_field(m);
}

void use_first_progression_item_core(Machine& m) {
  combine_progression_items_core(m);
  if (m.regs->cs == kFieldSegment) set_carry(m, false);
}

void use_first_progression_item(Machine& m) {
  use_first_progression_item_core(m);
  field_items::far_return_in_field(m);
}

void use_second_progression_item_core(Machine& m) {
  use_first_progression_item_core(m);
}

void use_second_progression_item(Machine& m) {
  use_second_progression_item_core(m);
  field_items::far_return_in_field(m);
}

void use_special_progression_item_core(Machine& m) {
  save_all(m);
  if (get8(m, kMap) == kSpecialMap) {
    queue_event(m, 1, 9, 0x11);
    set8(m, kMap, kSpecialMap);
    set8(m, kMapX, 4);
    set8(m, kMapY, 8);
    set8(m, kFacing, 2);
    set8(m, kRebuildField, 1);
    set8(m, kMenuExit, 7);
  } else if (!refuse_key_item(m)) {
    return;
  }
  restore_all(m);
  set_carry(m, false);
}

void use_special_progression_item(Machine& m) {
  use_special_progression_item_core(m);
  field_items::far_return_in_field(m);
}

}  // namespace tamrok::game
