#pragma once

// The sample cartridge's world: an island in the sea west of the town, with a red-lit tower
// standing over the grass, a lake and woods, and the town's gate on the shore. It is map 24,
// which shows the world of map 136 under its own number (so its entry plays no story vignette),
// in tileset 36, whose metatile numbers the Enhanced level's world view knows: the tower stands
// as a landmark, its top carries the red beacon light, and the sea and the lake are water.
//
// The constants are what a run needs: the town's west gate that leads out, where the party lands
// and which cells of the world show what.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

inline constexpr std::uint8_t kWorldMap = 24;
inline constexpr std::uint8_t kWorldTileset = 36;  // its tiles lie in bank 36 >> 2 = 9

// The town's west gate: a step onto it leaves for the world (the town's exit 0).
inline constexpr std::uint8_t kTownGateX = 5;
inline constexpr std::uint8_t kTownGateY = 34;
inline constexpr std::uint8_t kTownWorldExit = 0;
// Where the party lands on the world, facing up (the tower two cells ahead).
inline constexpr std::uint8_t kWorldArrivalX = 35;
inline constexpr std::uint8_t kWorldArrivalY = 53;
// The tower: its top (with the beacon), shaft and foot, one cell wide.
inline constexpr std::uint8_t kTowerX = 35;
inline constexpr std::uint8_t kTowerTopY = 49;
// The town on the world's shore: a step onto it goes back in through the west gate.
inline constexpr std::uint8_t kWorldTownX = 31;
inline constexpr std::uint8_t kWorldTownY = 55;

// Colours (12-bit, 0x0RGB) the world's picture is drawn in.
inline constexpr std::uint16_t kWorldGrassColour = 0x3A3;
inline constexpr std::uint16_t kWorldSeaColour = 0x26D;
inline constexpr std::uint16_t kTowerRedColour = 0xD22;
inline constexpr std::uint16_t kTowerWhiteColour = 0xEEE;

// The world's metatile at cell (x, y) (0-63; outside, the sea), and whether it is water.
int world_metatile_at(int x, int y);
bool world_water_at(int x, int y);

// Writes the world map, its tileset, its exits and the town gate's exit record.
void write_world_map(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
