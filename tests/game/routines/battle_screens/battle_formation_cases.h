#pragma once

// The formation graphics' and raster transitions' tests: the battle frame's cartridge world over
// the stand-ins of tests/cartridges/routines/battle_screens/battle_formation_standins.asm (or the
// game's own code with TAMROK_TEST_ROM), with a formation set directory behind port 0xC2 = 0xD0
// (the 4 MiB image masks that bank to offset 0x100000), a picture directory in segment 0xE000
// (ROM 0x3E0000), Table 6 naming a picture and a palette variant for monsters 10-13, and every
// tile, palette and map byte distinct.

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "game/routines/battle_screens/battle_frame_cases.h"

namespace tamrok::test::formation {

namespace w = battle_world;

inline constexpr std::uint32_t kSetDirectory = 0x100000;
inline constexpr std::uint8_t kSetBank = 0x2A;
inline constexpr std::uint8_t kSet = 5;
inline constexpr std::uint32_t kPictures = 0x3E0000;
inline constexpr std::uint32_t kTypes = 0x397878;

// Pictures 1-4: width, height, palette count, tile count.
struct Picture {
  std::uint8_t width, height, palettes;
  std::uint16_t tiles;
};
inline constexpr Picture kPictureSet[5] = {
    {3, 3, 1, 4}, {9, 6, 3, 40}, {6, 5, 2, 30}, {5, 4, 9, 12}, {4, 3, 6, 20}};
inline constexpr std::uint8_t kFirstMonster = 10;  // monster 10 + k shows picture 1 + k

inline std::uint16_t picture_tiles(int c) {
  return static_cast<std::uint16_t>(0x1000 + 0x800 * c);
}
inline std::uint16_t picture_palettes(int c) {
  return static_cast<std::uint16_t>(0x6000 + 0x200 * c);
}
inline std::uint16_t picture_map(int c) {
  return static_cast<std::uint16_t>(0x9000 + 0x100 * c);
}
inline constexpr std::uint8_t kMasks[4] = {0x77, 0x33, 0x11, 0x00};

inline const std::vector<std::uint8_t>& formation_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_formation_standins"));
    auto put16 = [&c](std::uint32_t at, std::uint16_t word) {
      c.put(at, {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)});
    };
    // Segment 0xE000: distinct bytes first, then the directory over them.
    for (std::uint32_t at = 0; at < 0x10000; ++at)
      c.put(kPictures + at, {static_cast<std::uint8_t>(at * 7 + (at >> 8) + 3)});
    for (int k = 0; k < 5; ++k) {
      const Picture& p = kPictureSet[k];
      put16(kPictures + 6 * k, picture_tiles(k));
      put16(kPictures + 6 * k + 2, picture_palettes(k));
      put16(kPictures + 6 * k + 4, picture_map(k));
      put16(kPictures + 0xD8 + 2 * k, p.tiles);
      c.put(kPictures + 0x120 + 2 * k, {p.width, p.height});
      c.put(kPictures + 0x168 + k, {p.palettes});
    }
    c.put(kPictures + 0xBC18, {kMasks[0], kMasks[1], kMasks[2], kMasks[3]});
    for (int k = 0; k < 4; ++k) {
      c.put(kTypes + 2 * (kFirstMonster + k),
            {static_cast<std::uint8_t>(1 + k), static_cast<std::uint8_t>(k)});
    }
    // The formation sets: set s in bank 0x2A, its tiles, palettes and map at 0x100 s apart.
    for (int s = 0; s < 47; ++s) {
      c.put(kSetDirectory + s, {kSetBank});
      put16(kSetDirectory + 47 + 6 * s, static_cast<std::uint16_t>(0x0400 + 0x100 * s));
      put16(kSetDirectory + 49 + 6 * s, static_cast<std::uint16_t>(0x5000 + 0x100 * s));
      put16(kSetDirectory + 51 + 6 * s, static_cast<std::uint16_t>(0x8000 + 0x100 * s));
      put16(kSetDirectory + 329 + 2 * s, static_cast<std::uint16_t>(10 + s));
    }
    for (std::uint32_t at = 0; at < 0x10000; at += 2)
      put16((std::uint32_t{kSetBank} << 16) + at, static_cast<std::uint16_t>(at * 3 + 1));
    return c.bytes();
  }();
  return image;
}

// Record g of picture c with variant v, as build_formation_layer_record fills it.
inline void put_record(emu::Wsc& wsc, int g, int c, std::uint8_t v) {
  const Picture& p = kPictureSet[c];
  const int r = 0xD500 + 12 * g;
  auto put16 = [&wsc](int at, std::uint16_t word) {
    wsc.ram[at] = static_cast<std::uint8_t>(word);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(word >> 8);
  };
  put16(r, picture_tiles(c));
  put16(r + 2, picture_palettes(c));
  put16(r + 4, picture_map(c));
  put16(r + 6, p.tiles);
  wsc.ram[r + 8] = v;
  wsc.ram[r + 9] = p.width;
  wsc.ram[r + 10] = p.height;
  wsc.ram[r + 11] = p.palettes;
}

// Three groups of monsters 10, 11, 12 with 1, 2, 3 members and their records; set 5.
inline void formation_state(emu::Wsc& wsc) {
  frame::frame_state(wsc);
  wsc.ram[0xD6CE] = kSet;
  wsc.ram[0xD6D4] = 3;
  for (int g = 0; g < 3; ++g) {
    wsc.ram[0xD6D5 + 2 * g] = static_cast<std::uint8_t>(kFirstMonster + g);
    wsc.ram[0xD6D6 + 2 * g] = static_cast<std::uint8_t>(g + 1);
    put_record(wsc, g, g + 1, static_cast<std::uint8_t>(g));
  }
}

// The line handlers of the transitions, installed on both sides in case a frame's start takes
// their interrupt; the interrupt base is the game's, 0x20, so that their vectors are RAM 0x0090
// (line compare) and 0x009C (line timer).
inline constexpr std::uint32_t kLineHandlers[] = {0x364CBC, 0x36C681, 0x36C7C2};
// The library's routines the formation graphics and the transitions call beyond the frame's:
// the scan line wait, tiles, rectangle fill, cell map, brighten, selected step down, step toward.
inline constexpr std::uint32_t kFormationLibrary[] = {0x340051, 0x34028E, 0x3402BC, 0x34032D,
                                                      0x3405C5, 0x340696, 0x3406EF};
inline constexpr std::uint8_t kInterruptBase = 0x20;

inline DiffCase formation_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                               bool frames = false) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(formation_rom());
  std::vector<std::uint32_t> callees = frame::frame_callees();
  callees.insert(callees.end(), std::begin(kLineHandlers), std::end(kLineHandlers));
  callees.insert(callees.end(), std::begin(kFormationLibrary), std::end(kFormationLibrary));
  for (const std::uint32_t callee : callees) {
    bool seen = false;
    for (const game::Routine& r : c.callees) seen = seen || r.address == callee;
    if (!seen) c.callees.push_back(registered_row(callee));
  }
  if (frames) {
    c.frame_waits = true;
    c.interrupts_at_frames = true;
  }
  c.setup = [setup = std::move(setup), frames](emu::Wsc& wsc) {
    formation_state(wsc);
    if (frames) route_vblank_interrupt(wsc, w::kIrqVblank, kInterruptBase);
    if (setup) setup(wsc);
    if (frames) wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
  };
  return c;
}

}  // namespace tamrok::test::formation
