#pragma once

// Differential cases of the field maps' animation handlers against their stand-ins (or the
// game's own code with TAMROK_TEST_ROM): the counters, the map, the story stage and the palette
// block a handler reads, put into RAM over registers and a bank port that every handler changes.

#include <cstdint>
#include <functional>
#include <vector>

#include "emu/v30mz.h"
#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/routines/field/field_map/field_map_cases.h"
#include "support/cartridge_image.h"

namespace tamrok::test::field_animation {

inline constexpr std::uint32_t kProgressHandler = 0x359CB2;
inline constexpr std::uint32_t kReadPackedProgress = 0x357E03;

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("field_animations_standins");
  return assembled;
}

// What the handlers read: the tile delay and frame counter n, the palette delay and counters A
// and C, the palette block's offset in bank 0xCF, the map id and story-progress counter 6.
struct State {
  std::uint8_t tile_delay = 1, n = 0;
  std::uint8_t palette_delay = 1, a = 0, c = 0;
  std::uint16_t block = 0x2400;
  std::uint8_t map = 5, stage = 0;
  bool df = false;
};

inline void put_state(emu::Wsc& wsc, const State& s) {
  wsc.ram[0xD51F] = s.tile_delay;
  wsc.ram[0xD51E] = s.n;
  wsc.ram[0xD51B] = s.palette_delay;
  wsc.ram[0xD51A] = s.a;
  wsc.ram[0xD51C] = s.c;
  wsc.ram[0xD538] = static_cast<std::uint8_t>(s.block);
  wsc.ram[0xD539] = static_cast<std::uint8_t>(s.block >> 8);
  wsc.ram[0xD0DC] = s.map;
  wsc.ram[0xD0A9] = static_cast<std::uint8_t>(s.stage << 4 | 0x05);
  if (s.df) wsc.cpu.flags |= emu::V30MZ::kDF;
}

// The field's registers and segments, then registers, FLAGS and a bank port the handlers change,
// then `s`.
inline std::function<void(emu::Wsc&)> animation_setup(const State& s) {
  return [s](emu::Wsc& wsc) {
    field_map::field_state(wsc);
    wsc.out8(0xC2, 0x12);
    wsc.cpu.ax = 0x1111;
    wsc.cpu.bx = 0x2222;
    wsc.cpu.cx = 0x3333;
    wsc.cpu.si = 0x5555;
    wsc.cpu.di = 0x6666;
    wsc.cpu.ds = 0x0100;
    wsc.cpu.es = 0x0200;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kCF;
    put_state(wsc, s);
  };
}

// The handler at `address` on its registered row, entered by a near call from interpreted code.
// A test that runs one handler from many states keeps the case (and its 4 MiB cartridge) and
// changes only its set-up.
inline DiffCase animation_case(std::uint32_t address, const State& s) {
  DiffCase c = field_map::field_case(address, nullptr, standin_rom());
  c.setup = animation_setup(s);
  if (address == kProgressHandler) c.callees = {field_map::row_at(kReadPackedProgress)};
  return c;
}

}  // namespace tamrok::test::field_animation
