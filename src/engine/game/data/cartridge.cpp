/*
 * Turns the save-type byte near an image's end into a RAM size; the length check keeps that index
 * inside the span.
 */
#include "game/data/cartridge.h"

namespace tamrok::game {

std::uint64_t cartridge_sram_size(std::span<const std::uint8_t> rom) {
  if (rom.size() < 16) return 0;
  switch (rom[rom.size() - 5]) {
    case 1:
      return 8 * 1024;
    case 2:
      return 32 * 1024;
    case 3:
      return 128 * 1024;
    case 4:
      return 256 * 1024;
    case 5:
      return 512 * 1024;
    default:
      return 0;
  }
}

}  // namespace tamrok::game
