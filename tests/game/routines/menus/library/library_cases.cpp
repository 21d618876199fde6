#include "game/routines/menus/library/library_cases.h"

#include <string>
#include <utility>

#include "game/rig/registered_rows.h"
#include "game/routines/registry.h"
#include "game/runtime/machine.h"
#include "support/cartridge_image.h"

namespace tamrok::test::library {

std::vector<std::uint8_t> standin_rom() {
  // Loaded once, on the first call.
  static const std::vector<std::uint8_t> assembled = load_cartridge("library_standins");
  return cartridge_copy(assembled);
}

game::Routine row_at(std::uint32_t address) {
  return registered_row(address);
}

DiffCase library_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup) {
  DiffCase c;
  c.address = address;
  c.natives = {row_at(address)};
  c.name = c.natives.front().name != nullptr ? c.natives.front().name : "?";
  c.entry = entry_of(c.natives.front());
  c.rom = case_cartridge(standin_rom());
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    wsc.cpu.ds = 0;
    wsc.cpu.es = 0;
    wsc.cpu.ss = 0;
    // Clear of both screen maps (0x1000-0x1FFF), which some cases fill whole.
    wsc.cpu.sp = 0x3800;
    if (setup) setup(wsc);
  };
  return c;
}

void enable_vblank_interrupt(emu::Wsc& wsc) {
  route_vblank_interrupt(wsc, kIrqVblank);
  wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
}

}  // namespace tamrok::test::library
