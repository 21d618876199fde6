#pragma once

// Shared set-up of the dialogue tests: the stand-in cartridge with scripts placed in bank 0x35
// and named in the script index, one open frame, and differential cases entered as the routine's
// row returns.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "game/rig/differential.h"
#include "game/routines/field/field_map/field_map_cases.h"

namespace tamrok::test::dialogue {

inline constexpr std::uint32_t kIndex = 0x357B62;
inline constexpr std::uint16_t kScripts = 0xC000;  // bank-0x35 offset of the first placed script
inline constexpr std::uint16_t kCommandStubCalls = 0xDF90;
inline constexpr std::uint16_t kEventStubCalls = 0xDF80;

inline const std::vector<std::uint8_t>& standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("dialogue_standins");
  return assembled;
}

inline void put_rom16(std::vector<std::uint8_t>& rom, std::uint32_t at, std::uint16_t v) {
  rom[at] = static_cast<std::uint8_t>(v);
  rom[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Script `index` at bank-0x35 offset `offset`.
inline void put_script(std::vector<std::uint8_t>& rom, std::uint16_t index, std::uint16_t offset,
                       std::initializer_list<std::uint8_t> bytes) {
  put_rom16(rom, kIndex + 2u * index, offset);
  std::uint32_t at = 0x350000u + offset;
  for (const std::uint8_t b : bytes) rom[at++] = b;
}

inline void put16(emu::Wsc& wsc, std::uint16_t at, std::uint16_t v) {
  wsc.ram[at] = static_cast<std::uint8_t>(v);
  wsc.ram[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(v >> 8);
}

// One frame open at bank-0x35 offset `offset`, in mode 0.
inline void open_frame(emu::Wsc& wsc, std::uint16_t offset) {
  wsc.ram[0xC82A] = 1;
  put16(wsc, 0xC82C, offset);
  put16(wsc, 0xC82E, 0x5000);
  wsc.ram[0xC830] = 0;
}

// Four members named "ABCD" (glyphs 0x21-0x24) with 50 of 60 HP and empty item slots, an empty
// bag and story row.
inline void party(emu::Wsc& wsc) {
  for (int m = 0; m < 4; ++m) {
    const auto base = static_cast<std::uint16_t>(0xD000 + 31 * m);
    wsc.ram[base] = 0;
    for (int i = 0; i < 4; ++i) wsc.ram[base + 1 + i] = static_cast<std::uint8_t>(0x21 + i);
    put16(wsc, static_cast<std::uint16_t>(base + 6), 50);
    put16(wsc, static_cast<std::uint16_t>(base + 8), 60);
    for (int s = 0; s < 8; ++s) put16(wsc, static_cast<std::uint16_t>(base + 15 + 2 * s), 0xFF00);
  }
  for (std::uint16_t at = 0xD07C; at < 0xD09E; at += 2) put16(wsc, at, 0xFF00);
}

inline DiffCase dialogue_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                              const std::vector<std::uint8_t>& rom = standin_rom()) {
  DiffCase c = field_map::field_case(
      address,
      [setup = std::move(setup)](emu::Wsc& wsc) {
        wsc.cpu.ax = 0x1111;
        wsc.cpu.bx = 0x2222;
        wsc.cpu.cx = 0x3333;
        wsc.cpu.dx = 0x4444;
        wsc.cpu.si = 0x5555;
        wsc.cpu.di = 0x6666;
        wsc.cpu.bp = 0x7777;
        party(wsc);
        if (setup) setup(wsc);
      },
      rom);
  return c;
}

}  // namespace tamrok::test::dialogue
