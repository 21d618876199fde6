#pragma once

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The tables in bank 0x34 the game's progress records are kept through: the eight bit masks of
// the event flags and the RAM addresses of the four members' history blocks.
void write_progress_tables(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
