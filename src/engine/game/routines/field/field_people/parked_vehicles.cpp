// Parked vehicles, bank 0x35 (0x352527): a vehicle left on the current map joins its people as
// one more record, in palette slot 6, so that it is drawn, blocks its cell and can be boarded
// like a person is spoken to.

#include "game/routines/field/field_people/npc_record.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using namespace npc;

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kVehicles = 0xD0AF;        // per vehicle: map, x, y, state
constexpr std::uint16_t kVehicleTable = 0x25F2;    // per vehicle: set, pose, kind, argument
constexpr std::uint16_t kVehicleSlotSet = 0xD5AC;  // slot 6
constexpr std::uint8_t kVehicleFlags = 0x46;       // slot 6, bumping starts its interaction

}  // namespace

void spawn_parked_vehicle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t map = m.rd8(ss, kMap);
  int vehicle = 0;
  while (vehicle < 3 && m.rd8(ss, static_cast<std::uint16_t>(kVehicles + 4 * vehicle)) != map) {
    ++vehicle;
  }
  if (vehicle == 3) return;
  int slot = 0;
  while (slot < kCount && m.rd8(ss, record(slot)) != kEmpty) ++slot;
  if (slot == kCount) return;
  const std::uint16_t at = record(slot);
  const auto put = [&](std::uint16_t offset, std::uint8_t value) {
    m.wr8(ss, static_cast<std::uint16_t>(at + offset), value);
  };
  for (std::uint16_t b = kVelocityX; b <= kCellsToGo; ++b) put(b, 0);
  const auto parked = static_cast<std::uint16_t>(kVehicles + 4 * vehicle);
  const auto kind = static_cast<std::uint16_t>(kVehicleTable + 4 * vehicle);
  const std::uint8_t set = m.rd8(kFieldSegment, kind);
  const std::uint8_t x = m.rd8(ss, static_cast<std::uint16_t>(parked + 1));
  const std::uint8_t y = m.rd8(ss, static_cast<std::uint16_t>(parked + 2));
  put(kSet, set);
  m.wr8(ss, kVehicleSlotSet, set);
  put(kPose, m.rd8(kFieldSegment, static_cast<std::uint16_t>(kind + 1)));
  put(kCellX, x);
  put(kFromX, x);
  m.wr16(ss, static_cast<std::uint16_t>(at + kX), static_cast<std::uint16_t>(32 * x));
  put(kCellY, y);
  put(kFromY, y);
  m.wr16(ss, static_cast<std::uint16_t>(at + kY), static_cast<std::uint16_t>(32 * y));
  put(kKind, m.rd8(kFieldSegment, static_cast<std::uint16_t>(kind + 2)));
  put(kArgument, m.rd8(kFieldSegment, static_cast<std::uint16_t>(kind + 3)));
  put(kFlags, kVehicleFlags);
  copy_sprite_palette_core(m, set, 0, 14);
}

void spawn_parked_vehicle_call_core(Machine& m) {
  spawn_parked_vehicle_core(m);
}

void spawn_parked_vehicle(Machine& m) {
  spawn_parked_vehicle_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
