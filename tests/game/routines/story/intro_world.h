#pragma once

// The story intro's fixture: the synthetic field of field_world.h with its map record also under
// the intro's maps 0xC9-0xCC (and a record without effects for map 0), the banks the intro's
// pictures come from (0xE7, 0xEA) filled with a pattern whose bytes differ from bank to bank and
// offset to offset, and bank 0x3C of the intro's stand-in cartridge: the caption records (0x3C46C0,
// caption 1 of width 14), the scene descriptors (0x3C4872), the stand-ins of the intro's routines
// and of the skip's target 0x3C3D51. One image, built once, serves the comparisons and the runs of
// the natives.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"

namespace tamrok::test::intro_world {

inline constexpr std::uint8_t kIntroMaps[] = {0xC9, 0xCA, 0xCB, 0xCC};
inline constexpr std::uint16_t kEntrySp = 0xFE00;  // as the game: clear of the screen maps

inline std::uint8_t pattern_byte(std::uint8_t bank, std::uint32_t offset) {
  return static_cast<std::uint8_t>(offset * 5 + (offset >> 8) * 3 + bank);
}

inline const std::vector<std::uint8_t>& image_bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    CartridgeImage image = field_world::image();
    for (const std::uint8_t map : kIntroMaps) {
      field_world::put_map_record(image, map, field_world::kDataBank);
    }
    field_world::put_map_record(image, 0, 0);  // no map effects before a scene sets its map
    for (const std::uint8_t bank : {std::uint8_t{0xE7}, std::uint8_t{0xEA}}) {
      std::vector<std::uint8_t> data(0x10000);
      for (std::uint32_t i = 0; i < data.size(); ++i) data[i] = pattern_byte(bank, i);
      image.put(field_world::rom_of_bank(bank, 0), data);
    }
    const std::vector<std::uint8_t> standins = load_cartridge("intro_standins");
    image.put(0x3C0000, std::span<const std::uint8_t>(standins).subspan(0x3C0000, 0x10000));
    return image.bytes();
  }();
  return bytes;
}

// The intro's state as the title screen runs it: colour mode, SS = DS = ES = 0, SP = 0xFE00, the
// field world's VBlank handler (interrupts on), no people, CS = 0xC000.
inline void intro_state(emu::Wsc& wsc) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = wsc.cpu.es = wsc.cpu.ss = 0;
  wsc.cpu.sp = kEntrySp;
  wsc.cpu.cs = 0xC000;
  for (int i = 0; i < 16; ++i) wsc.ram[0xD5AE + 20 * i] = 0xFF;
  field_world::install_vblank(wsc);
  wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
}

// A comparison of the registered intro routine at `address` against its stand-in, frame by
// frame with interrupts as each frame begins. The library's and the field's callees run natively
// on both sides; word 0xC818 holds the SP the skip target takes back (the entry's).
inline DiffCase intro_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup = {}) {
  static const std::vector<std::uint8_t> rom = case_cartridge(image_bytes());
  DiffCase c = registered_case(address);
  c.rom = cartridge_copy(rom);  // into reused memory, where a vector copy maps a fresh image
  c.sram_size = 0x10000;
  for (const std::uint32_t callee :
       {0x340009u, 0x34005Cu, 0x34028Eu, 0x34032Du, 0x340369u, 0x340582u, 0x3405C5u, 0x340607u,
        0x3406EFu, 0x34078Au, 0x350163u, 0x3501C4u, 0x3505E1u, 0x35297Eu}) {
    c.callees.push_back(registered_row(callee));
  }
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 400;
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    intro_state(wsc);
    wsc.render_enabled = false;  // both sides: the comparison looks at memory, not the picture
    const std::uint16_t entry = kEntrySp - 2;
    wsc.ram[0xC818] = static_cast<std::uint8_t>(entry);
    wsc.ram[0xC819] = static_cast<std::uint8_t>(entry >> 8);
    if (setup) setup(wsc);
  };
  return c;
}

// The natives of the whole registry on the intro's image, entered from a far call in RAM.
struct IntroRig {
  static constexpr std::uint16_t kNearTarget = 0xDF00;  // read by the trampoline at 0x3C6000
  static constexpr std::uint16_t kSkips = 0xDF02;       // counted by the skip target's stand-in
  static constexpr std::uint16_t kSkipAx = 0xDF04;

  GameRig rig;
  HookRecorder hooks;

  IntroRig() : rig(image_bytes(), 0x10000), hooks(rig.session()) {
    intro_state(rig.wsc());
    rig.wsc().render_enabled = false;  // nothing here looks at the picture; thousands of frames
    rig.wsc().audio_enabled = false;
    rig.install(game::all_routines());
  }

  ::testing::AssertionResult call_far(std::uint16_t segment, std::uint16_t offset, int frames) {
    return field_world::call_from_ram(rig, segment, offset, frames);
  }

  // The near routine at `offset` of bank 0x3C through the trampoline; a skip comes back through
  // the skip target's stand-in, which takes SP back to the trampoline's call.
  ::testing::AssertionResult call_near(std::uint16_t offset, int frames) {
    rig.set_ram16(kNearTarget, offset);
    rig.set_ram16(0xC818, static_cast<std::uint16_t>(kEntrySp - 6));
    return call_far(0xC000, 0x6000, frames);
  }

  int frames() const { return static_cast<int>(rig.ram16(0xC80C)); }
};

// Registers whose values differ, set before a routine that keeps them and checked after it.
inline void mark_registers(emu::V30MZ& cpu) {
  cpu.ax = 0x1111;
  cpu.bx = 0x2222;
  cpu.cx = 0x3333;
  cpu.dx = 0x4444;
  cpu.si = 0x5555;
  cpu.di = 0x6666;
  cpu.bp = 0x7777;
}

inline void expect_marked_registers(const emu::V30MZ& cpu) {
  EXPECT_EQ(cpu.ax, 0x1111);
  EXPECT_EQ(cpu.bx, 0x2222);
  EXPECT_EQ(cpu.cx, 0x3333);
  EXPECT_EQ(cpu.dx, 0x4444);
  EXPECT_EQ(cpu.si, 0x5555);
  EXPECT_EQ(cpu.di, 0x6666);
  EXPECT_EQ(cpu.bp, 0x7777);
  EXPECT_EQ(cpu.ds, 0);
  EXPECT_EQ(cpu.ss, 0);
  EXPECT_EQ(cpu.sp, kEntrySp) << "the stack as it was";
}

}  // namespace tamrok::test::intro_world
