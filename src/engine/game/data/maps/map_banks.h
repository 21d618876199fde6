#pragma once

// Edited field maps written back into the cartridge's map banks 0x20-0x26, which is the only
// place the game reads maps from. Each map's parts are packed again; a part that has not changed
// stays where it is, a changed part goes back in its own place when it fits there without
// touching bytes another map uses, and otherwise moves into free space (0xFF filler) of the same
// bank, its map's record then being edited in the data tables to point at the new place. The
// ROM's own maps table keeps its old offsets, so `extract_map` still reads the old places.
//
// The resource loader runs this once per start, after the data-table overrides are in place and
// after the resource regions are written: the raw region files of banks 0x20-0x26 would
// otherwise undo the packing and leave moved records pointing at stale bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/maps/map_data.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class DataTables;

inline constexpr std::uint32_t kMapBanksAddress = 0x200000;  // banks 0x20-0x26
inline constexpr std::uint32_t kMapBanksSize = 0x70000;
inline constexpr std::uint32_t kFirstMapBank = 0x20;
inline constexpr std::uint32_t kLastMapBank = 0x26;

// `maps` is indexed by map number, null where a map was not supplied. Problems are appended to
// *messages (may be null), each naming the map; the ROM's data is kept for what they name.
// Returns how many maps had at least one part moved.
int build_map_banks(emu::Wsc& wsc, DataTables& tables, const std::vector<const MapData*>& maps,
                    std::vector<std::string>* messages);

// The same through the derived-data cache at `cache_path` (empty: no cache): a second start with
// the same ROM, edited records and maps reads the packed image back instead of packing again.
// A run with messages is never cached, so they come again until the maps are fixed.
int build_map_banks_cached(emu::Wsc& wsc, DataTables& tables,
                           const std::vector<const MapData*>& maps, const std::string& cache_path,
                           std::vector<std::string>* messages, bool* hit);

// The bytes a part stands in the ROM as: 0 packed cells, 1 tile table, 2 mirror table (four
// metatiles a byte, metatile 0 in bits 7-6), 3 packed attributes.
std::vector<std::uint8_t> map_part_bytes(const MapData& map, std::uint32_t part);

}  // namespace tamrok::game
