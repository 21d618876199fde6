// The system library's game-state reset, story flags, flag-gated icons and sound effects, bank
// 0x34 (0x34106D, 0x345DB0, 0x345F29, 0x348518). The reset also empties the host's player names,
// so that a new game does not show the names of the old one.

#include <array>
#include <utility>

#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kStateStart = 0xD000;
constexpr std::uint16_t kStateEnd = 0xD438;  // one past the saved state
constexpr std::uint16_t kInventory = 0xD07C;
constexpr int kInventoryBytes = 34;  // the inventory and the nine key-item pairs
constexpr std::uint16_t kVehicles = 0xD0AF;
constexpr std::uint16_t kVehicleDefaults = 0x10F0;  // CS: twelve bytes
constexpr int kVehicleBytes = 12;
constexpr std::uint16_t kQueues = 0xD105;
constexpr int kQueueBytes = 204;
constexpr int kQueueSlots = 200;
constexpr std::uint16_t kEventFlags = 0xD0EC;
constexpr std::uint8_t kEventFlagCount = 150;
constexpr std::uint16_t kIcons = 0x5DD5;  // CS: four cell words per icon
constexpr std::uint16_t kIconMap = 1;

// Single fields of the new game: address, value.
constexpr std::array<std::pair<std::uint16_t, std::uint8_t>, 18> kNewGameFields = {{
    {0xD0DC, 1},     // map
    {0xD0D7, 1},     // previous_map
    {0xD0DD, 0x11},  // x
    {0xD0D8, 0x11},  // previous_x
    {0xD0DE, 0x22},  // y
    {0xD0D9, 0x22},  // previous_y
    {0xD0DA, 1},     // tower_counter
    {0xD0DB, 1},     // byte_db
    {0xD000, 0xFF},  // status of member 0: empty
    {0xD01F, 0xFF},
    {0xD03E, 0xFF},
    {0xD05D, 0xFF},
    {0xD0E6, 4},  // dialogue_speed
    {0xD0E8, 3},  // party_order
    {0xD0E9, 1},
    {0xD0EA, 8},
    {0xD0EB, 2},
    {0xD0E7, 0x1F},  // field_options
}};

// TEST of the flag's bit, or for numbers from 150 up CMP with 0x95 (which reads as set).
bool test_event_flag_core(Machine& m, std::uint8_t flag) {
  if (flag >= kEventFlagCount) {
    computed::compare<std::uint8_t>(m, flag, kEventFlagCount - 1);
    return true;
  }
  const std::uint8_t byte = m.rd8(m.regs->ss, static_cast<std::uint16_t>(kEventFlags + flag / 8));
  const auto bit = static_cast<std::uint8_t>(0x80 >> (flag % 8));
  computed::test<std::uint8_t>(m, byte, bit);
  return (byte & bit) != 0;
}

}  // namespace

void clear_game_state_core(Machine& m) {
  if (Session* session = Session::find(*m.wsc)) session->player_names.clear();
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  m.regs->es = m.regs->ss;
  const std::uint16_t es = m.regs->es;
  for (std::uint16_t at = kStateStart; at < kStateEnd; ++at) m.wr8(es, at, 0);
  for (const auto& [address, value] : kNewGameFields) m.wr8(es, address, value);
  for (int i = 0; i < kInventoryBytes; ++i) {
    m.wr8(es, static_cast<std::uint16_t>(kInventory + i), 0xFF);
  }
  m.regs->ds = m.regs->cs;
  for (int i = 0; i < kVehicleBytes; ++i) {
    m.wr8(es, static_cast<std::uint16_t>(kVehicles + i),
          m.rd8(m.regs->ds, static_cast<std::uint16_t>(kVehicleDefaults + i)));
  }
  m.regs->si = kVehicleDefaults + kVehicleBytes;
  // Each member's queue: 0, 0, 99, 0, then 200 empty slots.
  for (int member = 0; member < 4; ++member) {
    const auto queue = static_cast<std::uint16_t>(kQueues + member * kQueueBytes);
    m.wr8(es, queue, 0);
    m.wr8(es, static_cast<std::uint16_t>(queue + 1), 0);
    m.wr8(es, static_cast<std::uint16_t>(queue + 2), 99);
    m.wr8(es, static_cast<std::uint16_t>(queue + 3), 0);
    for (int slot = 0; slot < kQueueSlots; ++slot) {
      m.wr8(es, static_cast<std::uint16_t>(queue + 4 + slot), 0xFF);
    }
  }
  // The queue loop counts in AL with AH holding the code segment's high byte: 0x4003 at its
  // end, FLAGS from its last comparison.
  m.regs->ax = static_cast<std::uint16_t>((m.regs->cs & 0xFF00) | 3);
  computed::compare<std::uint8_t>(m, 3, 3);
  m.regs->cx = 0;
  m.regs->di = static_cast<std::uint16_t>(kQueues + 4 * kQueueBytes);
}

void clear_game_state(Machine& m) {
  clear_game_state_core(m);
  computed::near_return(m);
}

void test_event_flag_call_core(Machine& m) {
  test_event_flag_core(m, m.al());
}

void test_event_flag(Machine& m) {
  test_event_flag_call_core(m);
  computed::near_return(m);
}

void draw_flag_gated_icon_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  if (!test_event_flag_core(m, m.al())) return;
  const std::uint16_t flags = m.regs->flags;
  m.regs->ds = m.regs->cs;
  m.regs->si = static_cast<std::uint16_t>(kIcons + 8 * m.regs->dx);
  m.regs->ax = kIconMap;
  m.regs->cx = 0x0202;
  draw_tilemap_core(m);
  m.regs->flags = flags;
  m.regs->ax = saved.ax;
  m.regs->bx = saved.bx;
  m.regs->cx = saved.cx;
  m.regs->dx = saved.dx;
  m.regs->ds = saved.ds;
}

void draw_flag_gated_icon(Machine& m) {
  draw_flag_gated_icon_core(m);
  computed::near_return(m);
}

void trigger_sound_effect_core(Machine& m) {
  play_sound_effect_core(m, m.al());
}

void trigger_sound_effect(Machine& m) {
  trigger_sound_effect_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
