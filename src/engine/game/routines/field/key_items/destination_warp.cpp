// The travel item and the floor warp, bank 0x35 (0x35BB52, 0x35BDEF). The warp sets the party on
// the floor's arrival cell, installs the line interrupt at 0x35BC4D that shifts each display line
// by its byte of the distortion table (RAM 0xDCFE), swells the waves to full amplitude at once and
// then fades every palette to black over 16 passes of 4 frames.

#include "game/routines/field/field_item_effects/contract.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/field/key_items/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using field_items::key_item_library_call;
using field_items::kFieldSegment;
using field_items::set_carry;

constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kFirstVehicle = 0xD0AF;  // map, x, y
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kRebuildField = 0xD6F5;
constexpr std::uint16_t kMenuExit = 0xD84A;
constexpr std::uint16_t kFloor = 0xD84B;
constexpr std::uint16_t kDistortion = 0xDCFE;
constexpr std::uint16_t kFloorArrivals = 0x8941;  // ROM 0x358941 + 4·floor: map, x, y, facing
constexpr std::uint16_t kLineVector = 0x0090;     // vector 0x24, the line compare
constexpr std::uint16_t kWarpLineHandler = 0xBC4D;
constexpr std::uint8_t kLastFloor = 23;
constexpr std::uint8_t kWarpSound = 0x15;
constexpr std::uint8_t kLineCompareEnable = 0x10;
constexpr std::uint8_t kVblankOnly = 0x40;
constexpr std::uint8_t kFirstKeptItem = 0x80;  // ids from here on keep their slot at 0 uses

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

// The arrival cell and facing of the floor, and the first vehicle parked at the tower's foot.
void set_arrival(Machine& m, std::uint8_t floor) {
  m.regs->ax = kFieldSegment;
  m.regs->ds = kFieldSegment;
  const auto record = static_cast<std::uint16_t>(kFloorArrivals + 4 * floor);
  for (std::uint16_t k = 0; k < 3; ++k) {
    m.wr8(0, static_cast<std::uint16_t>(kMap + k),
          m.rd8(kFieldSegment, static_cast<std::uint16_t>(record + k)));
  }
  m.wr8(0, kFacing, m.rd8(kFieldSegment, static_cast<std::uint16_t>(record + 3)));
  m.regs->ds = 0;
  m.wr8(0, kFirstVehicle, 0x66);
  m.wr8(0, kFirstVehicle + 1, 0x20);
  m.wr8(0, kFirstVehicle + 2, 0x1F);
  for (std::uint16_t at = 0; at < 256; at += 2) {
    m.wr16(0, static_cast<std::uint16_t>(kDistortion + at), 0);
  }
}

// Sixteen passes of full waves, one palette step darker and 4 frames each.
void fade_out_in_waves(Machine& m) {
  for (int pass = 0; pass < 16; ++pass) {
    m.regs->ax = 16;
    build_field_distortion_core(m);
    m.regs->ax = 0;
    m.set_cl(16);
    key_item_library_call(m, darken_palette_step_core);
    m.regs->cx = 4;
    key_item_library_call(m, wait_frames_core);
    key_item_library_call(m, dma_palettes_core);
  }
}

}  // namespace

void animate_destination_warp_core(Machine& m) {
  auto audio = hooks::EventScope::open(
      m, hooks::Event::audio_context,
      {static_cast<std::int32_t>(hooks::AudioContext::destination_warp), 0, 0}, {0, 0, 0});
  save_all(m);
  const std::uint8_t floor = m.rd8(0, kFloor);
  if (floor != 0 && floor <= kLastFloor) {
    set_arrival(m, floor);
    m.set_al(kWarpSound);
    m.regs->cs = kSoundSegment;
    play_sound_effect_entry_core(m);
    m.regs->cs = kFieldSegment;
    {
      auto fade = hooks::EventScope::open(m, hooks::Event::frame_wait, {3, 0, 0}, {4, 0, 0});
      auto warp = hooks::EventScope::open(m, hooks::Event::destination_warp, {1, 0, 0}, {0, 0, 0});
      m.out8(0x03, 0);
      m.wr16(0, kLineVector, kWarpLineHandler);
      m.wr16(0, kLineVector + 2, kFieldSegment);
      m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) | kLineCompareEnable));
      // The waves swell to full amplitude within one frame: the builds do not wait.
      for (std::uint16_t i = 0; i < 64; ++i) {
        m.regs->ax = static_cast<std::uint16_t>(i >> 2);
        m.regs->cx = i;
        build_field_distortion_core(m);
      }
      fade_out_in_waves(m);
      m.out8(0xB2, kVblankOnly);
      m.wr8(0, kRebuildField, 1);
      warp.dismiss();
      hooks::emit(hooks::Event::destination_warp, m, {0, 0, 0});
      fade.dismiss();
      hooks::emit(hooks::Event::frame_wait, m, {4, 0, 0});
    }
  }
  restore_all(m);
  audio.dismiss();
  hooks::emit(hooks::Event::audio_context, m, {0, 0, 0});
}

void animate_destination_warp(Machine& m) {
  animate_destination_warp_core(m);
  field_items::far_return_in_field(m);
}

void use_destination_travel_item_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (m.rd8(ss, kTravelMode) != 0) {
    m.wr8(ss, kFloor, 0);
    m.wr8(ss, kMenuExit, 0);
    if (!field_items::refuse_key_item(m)) return;
    set_carry(m, true);
    return;
  }
  const std::uint8_t item = m.rd8(ss, m.regs->si);
  if (hooks::should(hooks::VB::consume_item_use, m, true, {1, -1, item})) {
    const auto uses_at = static_cast<std::uint16_t>(m.regs->si + 1);
    const std::uint8_t uses = m.rd8(ss, uses_at);
    // Every count goes down by one: 0xFE, the mark of an item without a count, becomes 0xFD,
    // and 0 becomes 0xFF, the empty mark, as on the cartridge.
    const auto left = static_cast<std::uint8_t>(uses - 1);
    m.wr8(ss, uses_at, left);
    if (left == 0 && item < kFirstKeptItem) m.wr16(ss, m.regs->si, 0xFFFF);
  }
  animate_destination_warp_core(m);
  if (m.regs->cs != kFieldSegment) return;
  set_carry(m, false);
}

void use_destination_travel_item(Machine& m) {
  use_destination_travel_item_core(m);
  field_items::far_return_in_field(m);
}

}  // namespace tamrok::game
