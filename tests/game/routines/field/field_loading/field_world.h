#pragma once

// A small field built in a synthetic cartridge for the tests of map loading, the field frame and
// the main loop: map 5 with its record, tileset 6 (two tiles, four palettes, a tile palette
// table), its flag tables in bank 0xE6, 256 metatiles whose flips run 0, 1, 2, 3 and two packed
// grids; empty per-map frame and display handlers; a VBlank handler that counts, uploads the
// field display while RAM 0xC813 asks, and acknowledges; and one counting RET stub behind every
// entry of the field event handler table.

#include <cstdint>
#include <functional>
#include <vector>

#include "game/data/lz.h"
#include "game/rig/game_rig.h"
#include "game/routines/registry.h"
#include "support/cartridge_image.h"

namespace tamrok::test::field_world {

inline constexpr std::uint8_t kMap = 5;
inline constexpr std::uint8_t kMusic = 0x21;
inline constexpr std::uint8_t kDataBank = 0xD0;
inline constexpr std::uint16_t kEventStubCalls = 0xDF80;  // clear of the field's buffers
inline constexpr std::uint16_t kEventStubValue = 0xDF82;  // AL the handler was entered with
inline constexpr std::uint16_t kEventHandler = 0xE100;    // in bank 0x35, past its code
inline constexpr std::uint32_t kIrqVblank = 0x3E0F00;
inline constexpr std::uint16_t kCaller = 0x0600;  // a far call from RAM, then HLT

inline std::size_t rom_of_bank(std::uint8_t bank, std::uint16_t offset) {
  return static_cast<std::size_t>(bank & 0x3F) << 16 | offset;
}

inline std::vector<std::uint8_t> cell_grid() {
  std::vector<std::uint8_t> g(0x400);
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>(i * 13 / 7);
  return g;
}
inline std::vector<std::uint8_t> attribute_grid() {
  std::vector<std::uint8_t> g(0x300);
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>((i / 5) & 0x1F);
  return g;
}

// A map record: tileset, data bank, grid and metatile offsets, encounters, music, dash.
inline void put_map_record(CartridgeImage& image, std::uint8_t map, std::uint8_t bank,
                           std::uint8_t music = kMusic) {
  const std::size_t at = 0x35A830 + 18 * map;
  image.put(at, {6, bank});
  image.put16(at + 2, 0x0000).put16(at + 4, 0x4000).put16(at + 6, 0x4100).put16(at + 8, 0x5000);
  image.put(at + 10, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, music, 1});
  image.put16(0x35A302 + 2 * map, 0);  // no frame effect
  image.put16(0x3593D5 + 2 * map, 0);  // no display effect
}

inline CartridgeImage image() {
  CartridgeImage image = game_image();
  for (const std::uint8_t map : {std::uint8_t{1}, std::uint8_t{0x55}, std::uint8_t{200},
                                 std::uint8_t{24}, std::uint8_t{0x58}}) {
    put_map_record(image, map, 0);  // nothing more to load
  }
  put_map_record(image, kMap, kDataBank);
  // Tileset 6: two tiles in bank 0xC1, palettes and the tile palette table in bank 0xCF.
  image.put16(0x35B718 + 8 * 6, 2).put16(0x35B718 + 8 * 6 + 2, 0x1000);
  image.put16(0x35B718 + 8 * 6 + 4, 0x2000).put16(0x35B718 + 8 * 6 + 6, 0x3000);
  for (std::uint16_t i = 0; i < 64; ++i) {
    image.put(rom_of_bank(0xC1, 0x1000 + i), {static_cast<std::uint8_t>(i * 3 + 1)});
  }
  for (std::uint16_t i = 0; i < 128; ++i) {
    image.put(rom_of_bank(0xCF, 0x2000 + i), {static_cast<std::uint8_t>(i ^ 0x5A)});
  }
  for (std::uint16_t i = 0; i < 512; ++i) {
    image.put(rom_of_bank(0xCF, 0x3000 + i), {static_cast<std::uint8_t>(i & 7)});
  }
  // Flags of map 5: words 0x100 + i, bytes 0x40 + i.
  for (std::uint16_t i = 0; i < 32; ++i) {
    image.put16(rom_of_bank(0xE6, (kMap - 1) * 64 + 2 * i), static_cast<std::uint16_t>(0x100 + i));
    image.put(rom_of_bank(0xE6, 0x34C0 + (kMap - 1) * 32 + i),
              {static_cast<std::uint8_t>(0x40 + i)});
  }
  // Metatile i has base tile i; the flip bytes 0x1B give flips 0, 1, 2, 3 in turn.
  for (std::uint16_t i = 0; i < 256; ++i) {
    image.put(rom_of_bank(kDataBank, 0x4000 + i), {static_cast<std::uint8_t>(i)});
  }
  for (std::uint16_t i = 0; i < 64; ++i) image.put(rom_of_bank(kDataBank, 0x4100 + i), {0x1B});
  image.put(rom_of_bank(kDataBank, 0x0000), game::lz_pack(cell_grid()));
  image.put(rom_of_bank(kDataBank, 0x5000), game::lz_pack(attribute_grid()));
  // The VBlank handler: count, upload while asked, acknowledge.
  image.put(kIrqVblank, {0x50,                                // push ax
                         0x36, 0xFF, 0x06, 0x0C, 0xC8,        // inc word [ss:0xC80C]
                         0x36, 0xFE, 0x06, 0x0E, 0xC8,        // inc byte [ss:0xC80E]
                         0x36, 0x80, 0x3E, 0x13, 0xC8, 0x00,  // cmp byte [ss:0xC813], 0
                         0x74, 0x05,                          // jz +5
                         0x9A, 0xE1, 0x05, 0x00, 0x50,        // call 0x5000:0x05E1
                         0xB0, 0x40, 0xE6, 0xB6,              // acknowledge VBlank
                         0x58, 0xCF});                        // pop ax; iret
  // The walk's tables: poses 0x10-0x13, steps up, right, down, left, no terrain masked, speed
  // shift 0 in every travel mode.
  image.put(0x350977, {0x10, 0x11, 0x12, 0x13});
  image.put16(0x35097B, 0xFF00).put16(0x35097D, 0x0001).put16(0x35097F, 0x0100);
  image.put16(0x350981, 0x00FF);
  image.put(0x3506E5, {0, 0, 0, 0});
  image.put(0x350900, {0, 0, 0, 0});
  // Every field event's handler counts its calls and keeps the queued value.
  for (std::uint16_t i = 0; i < 16; ++i) image.put16(0x358147 + 2 * i, kEventHandler);
  image.put(0x350000 + kEventHandler, {0x36, 0xFF, 0x06, 0x80, 0xDF,  // inc word [ss:0xDF80]
                                       0x36, 0xA2, 0x82, 0xDF,        // mov [ss:0xDF82], al
                                       0xC3});                        // ret
  return image;
}

// The field's RAM as a loaded game has it: map 5 at (3, 2), its music playing, interrupts on.
inline void field_ram(GameRig& rig) {
  emu::Wsc& wsc = rig.wsc();
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = wsc.cpu.es = wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
  wsc.cpu.cs = 0x5000;
  rig.set_ram8(0xD0DC, kMap);
  rig.set_ram8(0xD0DD, 3);
  rig.set_ram8(0xD0DE, 2);
  rig.set_ram8(0xC822, kMusic);
  rig.set_ram8(0xC820, kMusic);
  for (int i = 0; i < 16; ++i) rig.set_ram8(static_cast<std::uint16_t>(0xD5AE + 20 * i), 0xFF);
  constexpr std::uint8_t kBase = 0x20;  // as the game: the line compare at vector 0x24
  wsc.out8(0xB0, kBase);
  wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
  rig.set_ram16(vector, static_cast<std::uint16_t>(kIrqVblank));
  rig.set_ram16(vector + 2, 0xE000);
}

// VBlank (and `more_enabled` besides) through vector base 0x20, as the game sets it (the line
// compare at vector 0x24), to the world's counting handler.
inline void install_vblank(emu::Wsc& wsc, std::uint8_t more_enabled = 0) {
  constexpr std::uint8_t kBase = 0x20;
  wsc.out8(0xB0, kBase);
  wsc.out8(0xB2, static_cast<std::uint8_t>(1u << emu::Wsc::kIrqVblank | more_enabled));
  const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(kIrqVblank);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(kIrqVblank >> 8);
  wsc.ram[vector + 2] = 0x00;
  wsc.ram[vector + 3] = 0xE0;
}

// Runs routine seg:off from a far call at RAM 0x0600 (or `at`; interrupts on) until it returns
// there, calling `sample` (when given) before every frame.
inline ::testing::AssertionResult call_from_ram(GameRig& rig, std::uint16_t segment,
                                                std::uint16_t offset, int frames,
                                                std::uint16_t at = kCaller,
                                                const std::function<void()>& sample = {}) {
  const std::uint8_t caller[] = {0x9A,
                                 static_cast<std::uint8_t>(offset),
                                 static_cast<std::uint8_t>(offset >> 8),
                                 static_cast<std::uint8_t>(segment),
                                 static_cast<std::uint8_t>(segment >> 8),
                                 0xFA,
                                 0xF4,
                                 0xEB,
                                 0xFD};  // call far; cli; hlt; jmp $-1
  for (std::size_t i = 0; i < sizeof caller; ++i) {
    rig.set_ram8(static_cast<std::uint16_t>(at + i), caller[i]);
  }
  rig.cpu().cs = 0;
  rig.cpu().ip = at;
  rig.cpu().flags = static_cast<std::uint16_t>(rig.cpu().flags | emu::V30MZ::kIF);
  return rig.run_until(
      [&] {
        if (sample) sample();
        return rig.cpu().cs == 0 && rig.cpu().ip >= at + 5 && rig.cpu().ip < at + 9;
      },
      frames, "the routine's return");
}

struct World {
  GameRig rig;
  game::Machine m = rig.machine();
  explicit World(const CartridgeImage& cartridge = image()) : rig(cartridge, 0x10000) {
    rig.session();
    m = rig.machine();
    field_ram(rig);
  }
  std::uint16_t map16(std::uint16_t offset) {
    return static_cast<std::uint16_t>(rig.wsc().sram[offset] | rig.wsc().sram[offset + 1] << 8);
  }
  // Runs routine seg:off from a far call in RAM (interrupts on) until it returns.
  ::testing::AssertionResult call(std::uint16_t segment, std::uint16_t offset, int frames) {
    return call_from_ram(rig, segment, offset, frames);
  }
};

}  // namespace tamrok::test::field_world
