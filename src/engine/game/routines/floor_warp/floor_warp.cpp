// The floor warp, bank 0x35 (0x35BB52): the party is put on the arrival cell of a tower floor,
// the first vehicle is parked at the tower, and the field ripples with a line-by-line scroll
// that reaches its full swing at once and keeps moving while all palettes fade out over 64
// frames. The line interrupt the warp installs (0x5000:0xBC4D) reads the distortion table.

#include "game/routines/field_frame/routines.h"
#include "game/routines/field_state/routines.h"
#include "game/routines/floor_warp/routines.h"
#include "game/routines/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kFirstVehicle = 0xD0AF;  // map, x, y
constexpr std::uint16_t kMap = 0xD0DC;           // map, x, y
constexpr std::uint16_t kRebuildRequest = 0xD6F5;
constexpr std::uint16_t kWarpFloor = 0xD84B;
constexpr std::uint16_t kDistortion = 0xDCFE;
constexpr std::uint16_t kLineVector = 0x0090;       // interrupt 0x24, the line compare
constexpr std::uint16_t kWarpLineHandler = 0xBC4D;  // irq_destination_warp
constexpr std::uint16_t kArrivals = 0x8941;         // ROM 0x358941: map, x, y, facing per floor
constexpr std::uint8_t kWarpSound = 0x15;
constexpr std::uint8_t kTopFloor = 23;
constexpr std::uint8_t kLineInterrupt = 0x10;
constexpr std::uint8_t kVblankOnly = 0x40;

void warp(Machine& m, std::uint8_t floor) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = kFieldSegment;
  m.regs->ds = kFieldSegment;
  const auto record = static_cast<std::uint16_t>(kArrivals + 4 * floor);
  for (std::uint16_t i = 0; i < 3; ++i) {
    m.wr8(ss, static_cast<std::uint16_t>(kMap + i),
          m.rd8(kFieldSegment, static_cast<std::uint16_t>(record + i)));
  }
  m.wr8(ss, kFacing, m.rd8(kFieldSegment, static_cast<std::uint16_t>(record + 3)));
  m.regs->ds = ss;
  const std::uint8_t vehicle[] = {0x66, 0x20, 0x1F};
  for (std::uint16_t i = 0; i < 3; ++i) {
    m.wr8(ss, static_cast<std::uint16_t>(kFirstVehicle + i), vehicle[i]);
  }
  for (std::uint16_t i = 0; i < 256; ++i) m.wr8(ss, static_cast<std::uint16_t>(kDistortion + i), 0);

  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kSoundSegment;
  m.regs->ax = kWarpSound;
  play_sound_effect_entry_core(m);
  m.regs->cs = cs;
  auto picture = hooks::EventScope::open(m, hooks::Event::frame_wait, {3, 0, 0}, {4, 0, 0});
  auto warp_scope =
      hooks::EventScope::open(m, hooks::Event::destination_warp, {1, 0, 0}, {0, 0, 0});

  m.out8(0x03, 0);
  m.wr16(ss, kLineVector, kWarpLineHandler);
  m.wr16(ss, kLineVector + 2, kFieldSegment);
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) | kLineInterrupt));
  // The swing grows to its full 15 within one frame: no wait between these builds.
  for (std::uint16_t i = 0; i < 64; ++i) {
    m.regs->ax = static_cast<std::uint16_t>(i >> 2);
    m.regs->cx = i;
    build_field_distortion_core(m);
  }
  for (int pass = 0; pass < 16; ++pass) {
    m.regs->ax = 16;
    build_field_distortion_core(m);
    m.regs->ax = 0;
    m.regs->cx = 16;
    darken_palette_step_core(m);
    m.regs->cx = 4;
    m.regs->cs = kLibrarySegment;
    wait_frames_core(m);
    m.regs->cs = cs;
    dma_palettes_core(m);
  }
  m.out8(0xB2, kVblankOnly);
  m.wr8(ss, kRebuildRequest, 1);
  warp_scope.dismiss();
  hooks::emit(hooks::Event::destination_warp, m, {0, 0, 0});
  picture.dismiss();
  hooks::emit(hooks::Event::frame_wait, m, {4, 0, 0});
}

}  // namespace

void animate_destination_warp_core(Machine& m) {
  auto audio = hooks::EventScope::open(
      m, hooks::Event::audio_context,
      {static_cast<int>(hooks::AudioContext::destination_warp), 0, 0}, {0, 0, 0});
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint8_t floor = m.rd8(m.regs->ss, kWarpFloor);
  if (floor != 0 && floor <= kTopFloor) warp(m, floor);
  kept.restore(m);
  audio.dismiss();
  hooks::emit(hooks::Event::audio_context, m, {0, 0, 0});
}

void animate_destination_warp(Machine& m) {
  animate_destination_warp_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
