// The field's display set-up and its rebuild after a menu against their stand-ins (or the game's
// code with TAMROK_TEST_ROM), frame by frame on the small field of field_world.h: every other
// translated routine (the map loader, the people, the viewport, the field frame, the library)
// runs natively on both sides, so the comparison is of the two routines alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kDisplay = 0x3503FE;
constexpr std::uint32_t kRestore = 0x3504AF;
constexpr std::uint32_t kMapLoader = 0x351334;

const std::vector<std::uint8_t>& setup_image() {
  static const std::vector<std::uint8_t> bytes = [] {
    CartridgeImage image = field_world::image();
    field_world::put_map_record(image, 23, 0);  // the last map that raises the tower counter
    const std::vector<std::uint8_t> stand_ins = load_cartridge("field_setup_standins");
    for (const std::uint32_t entry : {kDisplay, kRestore, kMapLoader}) {
      image.put(entry, std::span(stand_ins).subspan(entry, 3));
    }
    image.put(0x35F400, std::span(stand_ins).subspan(0x35F400, 0x500));
    return image.bytes();
  }();
  return bytes;
}

struct Field {
  std::uint8_t map = field_world::kMap;
  std::uint8_t x = 3, y = 2;
  std::uint8_t facing = 1;                   // RAM 0xC810
  std::uint8_t rebuild = 0;                  // RAM 0xD6F5
  std::uint8_t vehicle = 0;                  // RAM 0xD0D6
  std::uint8_t music = field_world::kMusic;  // RAM 0xC822, the music playing
  std::uint8_t progress = 0x15;              // RAM 0xD0A6: progress entry 0 in its high nibble
  std::uint8_t tower = 9;                    // RAM 0xD0DA
};

// The field's RAM as a loaded game has it, the saved sprites, palettes and people distinct from
// what is in place, registers that differ from each other.
void field_ram(emu::Wsc& wsc, const Field& f) {
  wsc.out8(0x60, 0x80);
  wsc.cpu.ds = 0x0123;
  wsc.cpu.es = 0x0456;
  wsc.cpu.ss = 0;
  wsc.cpu.sp = 0x3800;
  wsc.cpu.ax = 0x1111;
  wsc.cpu.bx = 0x2222;
  wsc.cpu.cx = 0x3333;
  wsc.cpu.dx = 0x4444;
  wsc.cpu.bp = 0x5555;
  wsc.cpu.si = 0x6666;
  wsc.cpu.di = 0x7777;
  wsc.ram[0xD0DC] = f.map;
  wsc.ram[0xD0DD] = f.x;
  wsc.ram[0xD0DE] = f.y;
  wsc.ram[0xC810] = f.facing;
  wsc.ram[0xD6F5] = f.rebuild;
  wsc.ram[0xD0D6] = f.vehicle;
  wsc.ram[0xC822] = f.music;
  wsc.ram[0xC820] = f.music;
  wsc.ram[0xD0A6] = f.progress;
  wsc.ram[0xD0DA] = f.tower;
  wsc.ram[0xD0DB] = 0x77;
  for (std::uint16_t at = 0x3800; at < 0x4000; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 7 + 3);
  }
  for (std::uint16_t at = 0xC000; at < 0xC800; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + 1);
  }
  for (int i = 0; i < 16; ++i) {
    for (int b = 0; b < 20; ++b) {
      wsc.ram[0xD5AE + 20 * i + b] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xFF : i * 20 + b);
    }
  }
  constexpr std::uint8_t kBase = 0x20;
  wsc.out8(0xB0, kBase);
  wsc.out8(0xB2, 1u << emu::Wsc::kIrqVblank);
  const std::uint16_t vector = (kBase + emu::Wsc::kIrqVblank) * 4;
  wsc.ram[vector] = static_cast<std::uint8_t>(field_world::kIrqVblank);
  wsc.ram[vector + 1] = static_cast<std::uint8_t>(field_world::kIrqVblank >> 8);
  wsc.ram[vector + 2] = 0x00;
  wsc.ram[vector + 3] = 0xE0;
  wsc.cpu.flags = 0x0002 | emu::V30MZ::kIF;
}

DiffCase setup_case(std::uint32_t address, const Field& f) {
  DiffCase c = registered_case(address);
  c.rom = case_cartridge(setup_image());
  c.sram_size = 0x10000;
  for (const game::Routine& row : game::all_routines()) {
    if (row.address != address && (address != kDisplay || row.address != kRestore)) {
      c.callees.push_back(row);
    }
  }
  c.setup = [f](emu::Wsc& wsc) { field_ram(wsc, f); };
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = 200;
  return c;
}

// Map 5 with its record and grids at three places; a map whose record loads nothing; the facings
// and a vehicle; the rebuild request.
TEST(FieldSetupAgainstRom, DisplayAndRestore) {
  struct Case {
    const char* what;
    Field field;
  };
  const std::vector<Case> cases = {
      {"map 5 at (3, 2)", {}},
      {"map 5 at (0, 0), facing 3", {.x = 0, .y = 0, .facing = 3}},
      {"map 5 at (31, 31) on a vehicle", {.x = 31, .y = 31, .facing = 0, .vehicle = 2}},
      {"map 24: a record that loads nothing", {.map = 24, .facing = 2}},
      {"rebuild asked (1)", {.rebuild = 1}},
      {"rebuild asked (0xFF)", {.rebuild = 0xFF}},
  };
  for (const std::uint32_t address : {kDisplay, kRestore}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(address == kDisplay ? "set-up, " : "restore, ") + k.what);
      TAMROK_EXPECT_SAME_AS_ROM(setup_case(address, k.field));
    }
  }
}

// Map 5 at the places whose camera words wrap; the maps whose records load nothing (1 with
// progress entry 0 just below 2 and at 2, 23, 24, 0x55); the tower counter below, at and above
// the map id. The music stays: a change waits 34 frames before the cell pictures are built, and
// those would cost the interpreter frames the native does not take.
TEST(FieldSetupAgainstRom, MapLoader) {
  struct Case {
    const char* what;
    Field field;
  };
  const std::vector<Case> cases = {
      {"map 5 at (3, 2)", {}},
      {"map 5 at (0, 0)", {.x = 0, .y = 0}},
      {"map 5 at (31, 31)", {.x = 31, .y = 31}},
      {"map 1, progress 1", {.map = 1, .progress = 0x1F, .tower = 0}},
      {"map 1, progress 2: map 200", {.map = 1, .progress = 0x20}},
      {"map 23, the last to raise the tower counter", {.map = 23, .tower = 22}},
      {"map 24", {.map = 24, .tower = 23}},
      {"map 0x55", {.map = 0x55, .tower = 0x60}},
      {"map 5, the tower counter at 5", {.tower = 5}},
      {"map 5, the tower counter at 4", {.tower = 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = setup_case(kMapLoader, k.field);
    // The loader waits for no frame unless the music changes, but builds the 256 cell pictures:
    // work of several frames on the interpreter, none natively. It runs without lines ending.
    c.frame_waits = false;
    c.interrupts_at_frames = false;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(FieldSetupAgainstRom, MapLoaderRandomly) {
  DiffCase c = setup_case(kMapLoader, {});
  c.frame_waits = false;
  c.interrupts_at_frames = false;
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    field_ram(wsc, {.map = d.one_of<std::uint8_t>({field_world::kMap, 1, 23, 24, 0x55, 200}),
                    .x = d.byte(),
                    .y = d.byte(),
                    .progress = d.byte(),
                    .tower = d.byte(0, 30)});
    d.registers(wsc);
  });
}

// Drawn places, facings, vehicles and rebuild requests on map 5 or the map that loads nothing,
// with drawn registers and arithmetic flags.
TEST(FieldSetupAgainstRom, DisplayAndRestoreRandomly) {
  for (const std::uint32_t address : {kDisplay, kRestore}) {
    SCOPED_TRACE(address == kDisplay ? "set-up" : "restore");
    DiffCase c = setup_case(address, {});
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
      field_ram(wsc, {.map = d.one_of<std::uint8_t>({field_world::kMap, 24}),
                      .x = d.byte(0, 31),
                      .y = d.byte(0, 31),
                      .facing = d.byte(0, 3),
                      .rebuild = d.one_of<std::uint8_t>({0, 1, 0x80}),
                      .vehicle = d.byte(0, 3)});
      d.registers(wsc);
    });
  }
}

}  // namespace
}  // namespace tamrok::test
