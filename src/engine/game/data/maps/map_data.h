#pragma once

// The game's field maps as plain values. Each of the 210 maps (1-210; row 0 of the maps table is
// never a map) is four parts in one ROM bank that its maps record points at, an LZ-packed 80 x 80
// cell grid, a 256-byte tile table, a 64-byte mirror table (four metatiles a byte) and an
// LZ-packed 64 x 64 attribute grid, plus two small per-map tables of terrain types in bank 0x26.
// This file reads them from the ROM, writes and reads their four CSV files and draws a map;
// map_banks.h writes edited maps back.
//
// A ROM bank is 64 KiB; reads within a bank wrap the 16-bit offset, and every ROM address is
// taken AND (image size - 1), so no read leaves the image.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class DataTables;

inline constexpr std::uint32_t kFirstMap = 1;
inline constexpr std::uint32_t kLastMap = 210;
inline constexpr std::uint32_t kMapRecordSize = 18;
inline constexpr std::uint32_t kMapCells = 80;        // cells a row and rows
inline constexpr std::uint32_t kMapAttributes = 64;   // attributes a row and rows
inline constexpr std::uint32_t kMapCellsRead = 3200;  // bytes the game's loader reads of a stream
inline constexpr std::uint32_t kMapAttributesRead = 2048;
inline constexpr std::uint32_t kWordFlagsAddress = 0x260000;  // 64 bytes a map, from map 1
inline constexpr std::uint32_t kByteFlagsAddress = 0x2634C0;  // 32 bytes a map, from map 1

struct MapData {
  std::array<std::uint8_t, kMapCells * kMapCells> cells{};  // metatile numbers, row-major
  std::array<std::uint8_t, kMapAttributes * kMapAttributes> attributes{};
  std::array<std::uint8_t, 256> tile{};    // per metatile: its graphic (tiles 4g to 4g + 3)
  std::array<std::uint8_t, 256> mirror{};  // per metatile: bit 0 horizontal, bit 1 vertical flip
  std::array<std::uint16_t, 32> word_flags{};  // per terrain type
  std::array<std::uint8_t, 32> byte_flags{};   // per terrain type

  bool operator==(const MapData&) const = default;
};

using MapRecord = std::array<std::uint8_t, kMapRecordSize>;

// The map as the ROM holds it, through the ROM's own maps record (never an edited one).
MapData extract_map(std::uint32_t m, const emu::Wsc& wsc);

// False outside 1-210; else whether the effective record names a data bank.
bool map_has_data(std::uint32_t m, const emu::Wsc& wsc, const DataTables* tables);

// The effective maps record of row m: the edited one when `tables` holds it, else the ROM's.
MapRecord header_row(std::uint32_t m, const emu::Wsc& wsc, const DataTables* tables);
// The ROM's own maps record of row m.
MapRecord rom_map_record(std::uint32_t m, const emu::Wsc& wsc);

// The byte at `offset` (wrapping within the bank) of ROM bank `bank`.
std::uint8_t bank_byte(const emu::Wsc& wsc, std::uint32_t bank, std::uint32_t offset);

// The four files: "maps/%03d.csv", "_attributes", "_metatiles" and "_types", in that order.
std::array<std::string, 4> map_file_names(std::uint32_t m);

std::string map_cells_csv(const MapData& map);
std::string map_attributes_csv(const MapData& map);
std::string map_metatiles_csv(const MapData& map);
std::string map_types_csv(const MapData& map);

// Reads the four file texts (cells, attributes, metatiles, types). False with the first problem
// in *error; `out` is then partly written and must not be used.
bool map_from_files(std::string_view cells, std::string_view attributes, std::string_view metatiles,
                    std::string_view types, MapData* out, std::string* error);

// An n x n grid of bytes: n lines of n decimal values.
std::string grid_csv(const std::uint8_t* data, std::uint32_t n);
bool grid_from_csv(std::string_view text, std::uint8_t* out, std::uint32_t n, std::string* error);

// A 1024 x 1024 indexed PNG of the map's inner 64 x 64 cells in its tileset's colours.
std::vector<std::uint8_t> render_map_png(std::uint32_t m, const MapData& map, const emu::Wsc& wsc,
                                         const DataTables* tables);

}  // namespace tamrok::game
