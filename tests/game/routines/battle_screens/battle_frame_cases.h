#pragma once

// The battle frame's and the damage meter's tests: the battle world's cartridge over the
// stand-ins of tests/cartridges/routines/battle_screens/battle_frame_standins.asm (or the game's
// own code with TAMROK_TEST_ROM), with palettes, markers and figure palette sources whose words
// all differ. Comparison cases install the library's natives, the sound driver's effect entry
// and the party boxes' redraw on both sides, and run frame by frame with the VBlank interrupt on.

#include <cstdint>
#include <functional>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/registered_rows.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle_screens/battle_menus_cases.h"
#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/runtime/hooks.h"

namespace tamrok::test::frame {

namespace w = battle_world;
using Kind = HookRecorder::Kind;

// The battle palettes behind port 0xC2 = kPaletteBank at 0x2000:kPaletteOffset.
inline constexpr std::uint8_t kPaletteBank = 0x21;
inline constexpr std::uint16_t kPaletteOffset = 0x1234;
inline constexpr std::uint32_t kFlash = 0x381828;  // the hit flash palette
inline constexpr std::uint16_t kFigureSegment = 0xB000;

// Word i of the battle palettes, of the flash palette, of a figure source at offset `at`.
inline std::uint16_t battle_colour(int i) {
  return static_cast<std::uint16_t>(0x0100 + 7 * i);
}
inline std::uint16_t flash_colour(int i) {
  return static_cast<std::uint16_t>(0x0F00 + i);
}
inline std::uint16_t figure_colour(std::uint16_t at) {
  return static_cast<std::uint16_t>(at * 5 + 3);
}

inline const std::vector<std::uint8_t>& frame_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_frame_standins"));
    auto put16 = [&c](std::uint32_t at, std::uint16_t word) {
      c.put(at, {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    };
    const std::uint32_t palettes = (std::uint32_t{kPaletteBank} << 16) + kPaletteOffset;
    for (int i = 0; i < 96; ++i) put16(palettes + 2 * i, battle_colour(i));
    for (int i = 0; i < 16; ++i) put16(kFlash + 2 * i, flash_colour(i));
    for (int i = 0; i < 128; ++i)
      put16(0x380F00 + 2 * i, static_cast<std::uint16_t>(0x0300 + 5 * i));
    const std::uint8_t* out = menus::kKnockedOut;
    c.put(0x381948, {out[0], out[1], out[2], out[3]});
    for (std::uint32_t at = 0; at < 0x10000; at += 2) {
      put16(0x3B0000 + at, figure_colour(static_cast<std::uint16_t>(at)));
    }
    return c.bytes();
  }();
  return image;
}

// Member m's figure palette source: offset 0x0C00 + 0x100 m in segment 0xB000, palette 8 + m,
// variant m % 3; the battle palettes' bank and offset; every working and target colour distinct.
inline void frame_state(emu::Wsc& wsc) {
  menus::common_state(wsc);
  for (int k = 0; k < 4; ++k) {
    const auto source = static_cast<std::uint16_t>(0x0C00 + 0x100 * k);
    wsc.ram[0xD535 + 2 * k] = static_cast<std::uint8_t>(source);
    wsc.ram[0xD536 + 2 * k] = static_cast<std::uint8_t>(source >> 8);
    wsc.ram[0xD53D + 2 * k] = static_cast<std::uint8_t>(kFigureSegment);
    wsc.ram[0xD53E + 2 * k] = static_cast<std::uint8_t>(kFigureSegment >> 8);
    wsc.ram[0xD545 + 2 * k] = static_cast<std::uint8_t>(8 + k);
    wsc.ram[0xD546 + 2 * k] = 0;
    wsc.ram[0xD54D + k] = static_cast<std::uint8_t>(k % 3);
    menus::put_member(wsc, k, static_cast<std::uint16_t>(100 + k));
  }
  wsc.ram[0xD559] = kPaletteBank;
  wsc.ram[0xD553] = static_cast<std::uint8_t>(kPaletteOffset);
  wsc.ram[0xD554] = static_cast<std::uint8_t>(kPaletteOffset >> 8);
  for (int i = 0; i < 512; ++i) {
    wsc.ram[0xC400 + i] = static_cast<std::uint8_t>((i * 3) & 0xFF);
    wsc.ram[0xC600 + i] = static_cast<std::uint8_t>((i * 5 + 1) & 0x77);
  }
}

// The natives both sides run: the library's waits, tiles, palettes and DMA, the sound driver's
// effect entry and the party boxes' redraw with what it calls.
inline std::vector<std::uint32_t> frame_callees() {
  std::vector<std::uint32_t> all = {0x340000, 0x340009, 0x340369, 0x340582, 0x340607,
                                    0x34063D, 0x34075B, 0x34078A, 0x3DD434, 0x36271F};
  for (const std::uint32_t a : menus::menu_callees()) all.push_back(a);
  return all;
}

// A comparison case of the registered routine at `address` from the frame state and `setup`;
// `frames` set runs it frame by frame with the VBlank interrupt on.
inline DiffCase frame_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                           bool frames = false) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(frame_rom());
  for (const std::uint32_t callee : frame_callees()) {
    bool seen = false;
    for (const game::Routine& r : c.callees) seen = seen || r.address == callee;
    if (!seen) c.callees.push_back(registered_row(callee));
  }
  c.setup = [setup = std::move(setup), frames](emu::Wsc& wsc) {
    frame_state(wsc);
    if (frames) w::vblank_interrupt(wsc);
    if (setup) setup(wsc);
    if (frames) wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  };
  if (frames) {
    c.frame_waits = true;
    c.interrupts_at_frames = true;
    c.frame_budget = 120;
  }
  return c;
}

// Points the CPU at CALL FAR 0x6000:`offset` in RAM at 0000:3F00, then MOV byte [cs:0x0300], 1
// (the battle world's done flag, cleared here) and JMP $, with SS:SP at the battle world's stack.
inline void start_battle_far_call(emu::Wsc& wsc, std::uint16_t offset) {
  const std::uint8_t caller[] = {0x9A,
                                 static_cast<std::uint8_t>(offset),
                                 static_cast<std::uint8_t>(offset >> 8),
                                 0x00,
                                 0x60,
                                 0x2E,
                                 0xC6,
                                 0x06,
                                 0x00,
                                 0x03,
                                 0x01,
                                 0xEB,
                                 0xFE};
  for (std::size_t i = 0; i < sizeof caller; ++i) wsc.ram[0x3F00 + i] = caller[i];
  wsc.ram[w::kDriverDone] = 0;
  wsc.cpu.cs = 0;
  wsc.cpu.ip = 0x3F00;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = w::kStack;
}

inline ExpectedHook frame_wait_hook(int a) {
  return {Kind::event, static_cast<int>(game::hooks::Event::frame_wait), {a, 0, 0}};
}

}  // namespace tamrok::test::frame
