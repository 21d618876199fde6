#pragma once

#include <cstdint>
#include <span>

namespace tamrok::game {

// Size of the cartridge's battery RAM in bytes, from the save-type byte of the footer (5 bytes
// before the end of the image): 0 none, 1 8 KiB, 2 32 KiB, 3 128 KiB, 4 256 KiB, 5 512 KiB.
// Other codes (EEPROM types the game never uses) and images shorter than the footer give 0.
std::uint64_t cartridge_sram_size(std::span<const std::uint8_t> rom);

}  // namespace tamrok::game
