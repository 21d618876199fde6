// The field event commands that move the party between maps and manage its vehicles, bank 0x35
// (0x3582FF-0x358390, 0x35848A-0x3585CB and 0x3588A8-0x3588C0): a change of map by the
// destination table (saving the place left) or back to the saved place, a vehicle parked at a
// destination, the vehicle in front boarded or the one in use parked where the player stands,
// and vehicle 2 parked at its one fixed place.

#include "game/routines/scripts/field_events/routines.h"

#include "emu/v30mz/v30mz.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kDestinations = 0x8945;  // ROM 0x358945: {map, x, y, facing}
constexpr std::uint16_t kVehicleDestinations = 0x50;
constexpr std::uint16_t kGoBack = 0x01FF;
constexpr std::uint16_t kSavedPlace = 0xD0D7;  // map, x, y
constexpr std::uint16_t kPlace = 0xD0DC;       // map, x, y
constexpr std::uint16_t kVehicles = 0xD0AF;    // three records {map, x, y, fourth byte}
constexpr std::uint16_t kVehicle = 0xD0D6;     // 0 on foot, 1-3
constexpr std::uint16_t kEventNpc = 0xD5A1;
constexpr std::uint16_t kSpritePalettes = 0xC500;
constexpr std::uint16_t kTargetSpritePalettes = 0xC700;
constexpr std::uint16_t kSpritePaletteWords = 128;

// The record of vehicle k: the decrement wraps in the byte, the product is a word, so vehicle 0
// names RAM 0xD4AB, outside the three records, as on the handheld.
std::uint16_t vehicle_record(std::uint8_t k) {
  return static_cast<std::uint16_t>(kVehicles + 4 * static_cast<std::uint8_t>(k - 1));
}

void copy_place(Machine& m, std::uint16_t from_segment, std::uint16_t from, std::uint16_t to) {
  for (std::uint16_t k = 0; k < 3; ++k) {
    m.set_al(m.rd8(from_segment, static_cast<std::uint16_t>(from + k)));
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(to + k), m.al());
  }
}

// The working sprite palettes take the target ones, as REP MOVSW does under DS = ES = SS.
void show_target_sprite_palettes(Machine& m) {
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  m.regs->ax = m.regs->ss;
  m.regs->ds = m.regs->ax;
  m.regs->es = m.regs->ax;
  m.regs->si = kTargetSpritePalettes;
  m.regs->di = kSpritePalettes;
  m.regs->cx = kSpritePaletteWords;
  computed::copy_words(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
}

// Boarding the vehicle of the argument's bits 6-7 from on foot; false when CS left the bank.
bool board(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  if (m.rd8(ss, kVehicle) != 0) return true;
  force_player_step_core(m);
  if (m.regs->cs != cs) return false;
  m.set_al(static_cast<std::uint8_t>(m.rd8(ss, kEventArgument) >> 6));
  m.wr8(ss, kVehicle, m.al());
  m.regs->si = vehicle_record(m.al());
  m.regs->ax = 0;
  for (std::uint16_t k = 0; k < 4; ++k) m.wr8(ss, static_cast<std::uint16_t>(m.regs->si + k), 0);
  initialize_player_sprite_core(m);
  m.regs->bx = m.rd16(ss, kEventNpc);
  if (m.regs->bx != 0) {
    m.set_al(kEmptyRecord);
    m.wr8(ss, m.regs->bx, kEmptyRecord);
  }
  show_target_sprite_palettes(m);
  update_field_frame_core(m);
  return m.regs->cs == cs;
}

// Parking the vehicle in use where the player stands and stepping off it.
bool leave(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  if (m.rd8(ss, kVehicle) == 0) return true;
  test_player_forward_cell_core(m);
  if ((m.regs->flags & emu::V30MZ::kZF) == 0) return true;
  m.regs->si = vehicle_record(m.rd8(ss, kVehicle));
  copy_place(m, ss, kPlace, m.regs->si);
  m.wr8(ss, static_cast<std::uint16_t>(m.regs->si + 3), 0);
  m.regs->ax = 0;
  m.wr8(ss, kVehicle, 0);
  spawn_parked_vehicle_core(m);
  initialize_player_sprite_core(m);
  show_target_sprite_palettes(m);
  update_field_frame_core(m);
  if (m.regs->cs != cs) return false;
  force_player_step_core(m);
  return m.regs->cs == cs;
}

}  // namespace

void event_change_map_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  menu_save(m);
  update_field_frame_core(m);
  if (m.regs->cs != cs) return;
  clear_field_overlay_core(m);
  fade_palettes_16_core(m);
  if (m.regs->cs != cs) return;
  // Code bit 0 clear reaches the table's second half: BX = 256 + argument.
  const auto half = static_cast<std::uint8_t>(~m.rd8(ss, kEventCode) & 1);
  m.regs->bx = static_cast<std::uint16_t>(half << 8 | m.rd8(ss, kEventArgument));
  if (m.regs->bx == kGoBack) {
    copy_place(m, ss, kSavedPlace, kPlace);
  } else {
    m.regs->bx = static_cast<std::uint16_t>(4 * m.regs->bx);
    copy_place(m, ss, kPlace, kSavedPlace);
    const auto destination = static_cast<std::uint16_t>(kDestinations + m.regs->bx);
    copy_place(m, cs, destination, kPlace);
    m.set_al(m.rd8(cs, static_cast<std::uint16_t>(destination + 3)));
    m.wr8(ss, kPlayerFacing, m.al());
  }
  initialize_field_display_core(m);
  if (m.regs->cs != cs) return;
  fade_field_to_target_core(m);
  if (m.regs->cs != cs) return;
  menu_restore(m);
}

void event_change_map(Machine& m) {
  event_change_map_core(m);
  return_to_field(m);
}

void event_relocate_vehicle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  menu_save(m);
  // Vehicle 0 (argument bits 6-7 clear) writes RAM 0xD4AB-0xD4AE, outside the game
  // state, as the cartridge does.
  m.regs->bx = vehicle_record(static_cast<std::uint8_t>(m.rd8(ss, kEventArgument) >> 6));
  m.regs->si = static_cast<std::uint16_t>(
      kDestinations + 4 * (kVehicleDestinations + (m.rd8(ss, kEventCode) >> 4)));
  for (std::uint16_t k = 0; k < 4; ++k) {
    m.set_al(m.rd8(m.regs->cs, static_cast<std::uint16_t>(m.regs->si + k)));
    m.wr8(ss, static_cast<std::uint16_t>(m.regs->bx + k), m.al());
  }
  m.regs->ax = 0;
  m.wr8(ss, kVehicle, 0);
  menu_restore(m);
}

void event_relocate_vehicle(Machine& m) {
  event_relocate_vehicle_core(m);
  return_to_field(m);
}

void event_board_or_leave_vehicle_core(Machine& m) {
  menu_save(m);
  m.regs->ax = m.rd8(m.regs->ss, kEventArgument);
  const bool came_back = m.al() != 0 ? board(m) : leave(m);
  if (came_back) menu_restore(m);
}

void event_board_or_leave_vehicle(Machine& m) {
  event_board_or_leave_vehicle_core(m);
  return_to_field(m);
}

void event_place_vehicle_at_fixed_destination_core(Machine& m) {
  // Vehicle 2 on map 0x80 at x 0x30, y 0x0A.
  constexpr std::uint8_t kFixed[] = {0x80, 0x30, 0x0A, 0x00};
  for (std::uint16_t k = 0; k < 4; ++k) {
    m.set_al(kFixed[k]);
    m.wr8(m.regs->ss, static_cast<std::uint16_t>(vehicle_record(2) + k), m.al());
  }
  m.regs->ax = 0;
}

void event_place_vehicle_at_fixed_destination(Machine& m) {
  event_place_vehicle_at_fixed_destination_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
