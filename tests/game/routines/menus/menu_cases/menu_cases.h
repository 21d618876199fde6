#pragma once

// Shared set-up of the tests of the system library's menu routines (text_digits, game_state,
// cursors, menu_gfx, item_rows): the stand-in cartridge (or the game's own with TAMROK_TEST_ROM),
// a differential case with the game's usual machine state, and a rig that runs one body.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/registered_rows.h"
#include "game/routines/registry.h"
#include "game/runtime/routine.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"
#include "support/cartridge_image.h"

namespace tamrok::test::menu {

// Translated routines the stand-ins call; both sides run their natives.
inline constexpr std::uint32_t kFillScreenRect = 0x3402BC;
inline constexpr std::uint32_t kDrawTilemap = 0x34032D;
inline constexpr std::uint32_t kSetSprite16 = 0x340839;
inline constexpr std::uint32_t kDrawText = 0x34091D;
inline constexpr std::uint32_t kNumberToDigits = 0x340B73;
inline constexpr std::uint32_t kNumber32ToDigits = 0x340AA2;
inline constexpr std::uint32_t kDecimalToBcd = 0x347EBE;
inline constexpr std::uint32_t kDrawBcdNumber = 0x347D78;
inline constexpr std::uint32_t kPlaySoundEffect = 0x3DD434;

// FLAGS bits a routine's description leaves open (the arithmetic flags).
inline constexpr std::uint16_t kArithmeticFlags = 0x08D5;

// The stand-in cartridge (tests/cartridges/routines/menus/menu_library_standins.asm).
inline std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("menu_library_standins");
  return cartridge_copy(assembled);
}

// The registry row of the routine at `address`.
inline game::Routine row_at(std::uint32_t address) {
  return registered_row(address);
}

// A case of the routine of `row` against its stand-in, entered as the row returns (near or far):
// colour mode on, DS = ES = SS = 0, SP = 0x3800, then `setup`. `callees` are the translated
// routines it calls, installed on both sides.
inline DiffCase menu_case(const game::Routine& row, std::vector<std::uint32_t> callees,
                          std::function<void(emu::Wsc&)> setup = {}) {
  DiffCase c;
  c.address = row.address;
  c.natives = {row};
  c.name = row.name != nullptr ? row.name : "?";
  c.entry = entry_of(row);
  for (const std::uint32_t callee : callees) c.callees.push_back(row_at(callee));
  c.rom = case_cartridge(standin_rom());
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    wsc.cpu.ds = 0;
    wsc.cpu.es = 0;
    wsc.cpu.ss = 0;
    wsc.cpu.sp = 0x3800;
    if (setup) setup(wsc);
  };
  return c;
}

// The same for the registered routine at `address`.
inline DiffCase menu_case(std::uint32_t address, std::vector<std::uint32_t> callees,
                          std::function<void(emu::Wsc&)> setup = {}) {
  return menu_case(row_at(address), std::move(callees), std::move(setup));
}

// Loads `bytes` as the text of `key` at blob offset `offset` of the machine's session (the same
// offset as the stand-in's own copy in bank 0x34, so that both sides leave SI alike).
inline void load_key_text(emu::Wsc& wsc, game::TextKey key, std::uint16_t offset,
                          const std::vector<std::uint8_t>& bytes) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  if (table.key_offsets.size() < game::kTextKeyCount) {
    table.key_offsets.assign(game::kTextKeyCount, -1);
  }
  if (table.blob.size() < offset + bytes.size()) table.blob.resize(offset + bytes.size(), 0xFF);
  for (std::size_t i = 0; i < bytes.size(); ++i) table.blob[offset + i] = bytes[i];
  table.key_offsets[key] = offset;
}

// A rig on the stand-in cartridge in colour mode, for running bodies directly.
struct Rig {
  GameRig rig{standin_rom()};
  game::Machine m = rig.machine();
  Rig() {
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    m.regs->ds = 0;
    m.regs->es = 0;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
  }
  // `count` bytes of RAM from `address`.
  std::vector<std::uint8_t> bytes(std::uint16_t address, int count) const {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
      out.push_back(rig.ram8(static_cast<std::uint16_t>(address + i)));
    return out;
  }
  // The cell of map `map` at column `column`, row `row`.
  std::uint16_t cell(int map, int column, int row) const {
    return rig.ram16(static_cast<std::uint16_t>(0x1000 + map * 0x800 + row * 64 + column * 2));
  }
  void put(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
      rig.set_ram8(static_cast<std::uint16_t>(address + i), data[i]);
    }
  }
};

// Bytes as "0xD9 0xC2 0xFF" for messages.
inline std::string hex_bytes(const std::vector<std::uint8_t>& data) {
  std::string out;
  static const char* const kDigits = "0123456789ABCDEF";
  for (const std::uint8_t b : data) {
    if (!out.empty()) out += ' ';
    out += "0x";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace tamrok::test::menu
