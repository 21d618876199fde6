#pragma once

// The sample cartridge's fields: a meadow south of the town, reached through the gap in the
// town's trees (town.h). A short path leads from the gap down into the meadow, where every step
// meets the cartridge's formation (battle.h); a step back onto the gap returns to the town's
// entrance. Written the game's way: the map record with its encounter setting, packed grids,
// flag tables, the change-map destinations of both ways, and the encounter tables the field's
// roll reads.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

inline constexpr std::uint8_t kFieldMap = 30;

// Where the party arrives from the town (facing down), and the gap back to it (the party then
// stands at the town's entrance, facing up).
inline constexpr std::uint8_t kFieldArrivalX = 17;
inline constexpr std::uint8_t kFieldArrivalY = 17;
inline constexpr std::uint8_t kFieldExitX = 17;
inline constexpr std::uint8_t kFieldExitY = 16;
inline constexpr std::uint8_t kFieldExitDestination = 0x11;

// The path runs from the arrival down to y 20; the meadow, the encounter zone, from y 21 to 27
// and x 11 to 23.
inline constexpr std::uint8_t kMeadowTop = 21;
inline constexpr std::uint8_t kMeadowLeft = 11;
inline constexpr std::uint8_t kMeadowRight = 23;
inline constexpr std::uint8_t kMeadowBottom = 27;

// The meadow's encounter set (a record of the encounters table at ROM 0x350C3C): every step
// fights, always the sample formation.
inline constexpr std::uint8_t kMeadowEncounters = 1;

// The town tileset's ground (0 grass, 1 path, 2 trees) of the fields' cell (x, y); trees outside.
int field_ground_at(int x, int y);

// Writes the fields into a 4 MiB image (their own bytes only).
void write_fields(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
