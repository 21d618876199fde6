#pragma once

// The sample cartridge's own part: the footer with the reset entry, and what boot, the opening,
// the title, the story intro, character creation and name entry read.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The game's start: the footer's far jump to the reset code, as on the release.
inline constexpr std::uint16_t kResetSegment = 0xFC00;
inline constexpr std::uint16_t kResetOffset = 0x0000;

// Writes the footer and the core data into a 4 MiB image.
void write_core(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
