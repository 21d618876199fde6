#pragma once

// Natives bound all over a cartridge's ROM, for comparing machines that run the same program:
// 1,500 at pseudo-random offsets decline (the interpreter runs the ROM instruction there), and
// one at the reset entry (the footer's far jump) runs, with the jump's own effect and a cost
// unlike the instruction's, so that a skipped or doubled native shows in the cycles.

#include <cstdint>

#include "emu/wsc/wsc.h"

namespace tamrok::test {

inline void bind_natives_everywhere(emu::Wsc& wsc) {
  const auto rom_size = static_cast<std::uint32_t>(wsc.rom.size());
  std::uint32_t offset = 0x1234;
  for (int i = 0; i < 1500; ++i) {
    offset = (offset * 1103515245u + 12345u) % rom_size;
    wsc.set_native(offset, [](emu::Wsc&) { return -1; });
  }
  wsc.set_native(rom_size - 16, [](emu::Wsc& m) {
    m.cpu.ip =
        static_cast<std::uint16_t>(m.rom[m.rom.size() - 15] | m.rom[m.rom.size() - 14] << 8);
    m.cpu.cs =
        static_cast<std::uint16_t>(m.rom[m.rom.size() - 13] | m.rom[m.rom.size() - 12] << 8);
    return 11;
  });
}

}  // namespace tamrok::test
