// General DMA: word copies from anywhere in the address space (but battery RAM) into internal
// RAM, started by setting bit 7 of port 0x48. The CPU stands still while it runs; its cycles are
// gathered in `pending_cycles` and charged at the end of the tick that started it.

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

constexpr int kDmaSetupCycles = 5;
constexpr int kDmaWordCyclesRam = 2;   // source in internal RAM
constexpr int kDmaWordCyclesCart = 4;  // source on the cartridge bus

}  // namespace

void Wsc::run_gdma() {
  std::uint32_t source =
      (ports[0x40] | ports[0x41] << 8 | std::uint32_t{ports[0x42]} << 16) & 0xFFFFE;
  std::uint16_t destination = static_cast<std::uint16_t>((ports[0x44] & 0xFE) | ports[0x45] << 8);
  std::uint16_t length = static_cast<std::uint16_t>((ports[0x46] & 0xFE) | ports[0x47] << 8);

  // The DMA unit cannot read the battery RAM's 8-bit bus; such a transfer, like an empty one,
  // moves nothing but leaves its registers aligned and the start bit clear.
  if (length != 0 && (ports[0x42] & 0x0F) != 1) {
    const int word_cycles = source < 0x10000 ? kDmaWordCyclesRam : kDmaWordCyclesCart;
    const int step = (ports[0x48] & 0x40) ? -2 : 2;
    pending_cycles += kDmaSetupCycles;
    // The CPU's read pages give the bytes `read8` gives; a segment without one (battery RAM,
    // mono mode's RAM) and a traced bus take the full path.
    refresh_read_pages();
    const bool paged = !bus_trace;
    while (length != 0) {
      const std::uint8_t* page = paged ? read_pages_[source >> 16] : nullptr;
      const std::uint8_t low = page != nullptr ? page[source & 0xFFFF] : read8(source);
      const std::uint8_t high = page != nullptr ? page[(source & 0xFFFF) | 1] : read8(source | 1);
      // Straight into RAM, not through write8: DMA reaches all 64 KiB even in mono mode.
      if (apu.reads_ram(destination) || apu.reads_ram(destination | 1u)) apu.catch_up();
      ram[destination] = low;
      display_ram_written(destination);
      ram[destination | 1] = high;
      display_ram_written(static_cast<std::uint16_t>(destination | 1));
      destination = static_cast<std::uint16_t>(destination + step);
      source = (source + static_cast<std::uint32_t>(step)) & 0xFFFFF;
      length = static_cast<std::uint16_t>(length - 2);
      pending_cycles += word_cycles;
    }
  }

  ports[0x40] = static_cast<std::uint8_t>(source);
  ports[0x41] = static_cast<std::uint8_t>(source >> 8);
  ports[0x42] = static_cast<std::uint8_t>(source >> 16);
  ports[0x44] = static_cast<std::uint8_t>(destination);
  ports[0x45] = static_cast<std::uint8_t>(destination >> 8);
  ports[0x46] = static_cast<std::uint8_t>(length);
  ports[0x47] = static_cast<std::uint8_t>(length >> 8);
  ports[0x48] &= 0x7F;
}

}  // namespace tamrok::emu
