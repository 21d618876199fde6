#pragma once

// Where the sample cartridge's parts lie in its 4 MiB image. The game's own layout fixes most
// places (its code banks 0x34-0x3F with the tables inside them, the Game Boy edition's eight banks
// at 0x320000, the font at 0x390080, map and tileset records, palettes in bank 0x0F, the tileset
// banks); those are written where the game reads them. What the layout leaves free (where a map's
// packed grids, a script or a song may lie, reached through a pointer the game reads) is shared
// out below, one range per writer, so that no two writers can overwrite each other's bytes.

#include <cstdint>

namespace tamrok::cartgen {

inline constexpr std::uint32_t kImageSize = 0x400000;

struct RomRange {
  std::uint32_t begin;
  std::uint32_t end;  // one past the last byte
  constexpr bool holds(std::uint32_t at, std::uint32_t size) const {
    return at >= begin && size <= end - at;
  }
};

// Banks whose places the game's code fixes (written only where the game reads them): 0x00-0x0F
// (tileset tiles by tileset number, palettes in 0x0F), 0x10, 0x17-0x1F, 0x26-0x28 (0x27: the
// opening picture and the intro's captions), 0x2A (the intro's sky), 0x2C, 0x2D, 0x2F (the title),
// 0x30, 0x31, the Game Boy edition's 0x32-0x33 and the code banks 0x34-0x3F with the tables inside
// them.
// Free space by writer. Banks are 64 KiB; a 16-bit pointer the game reads with a bank of its own
// (a map record's data bank, a song's segment) may point anywhere in the writer's banks.
inline constexpr RomRange kTownSpace{0x200000, 0x220000};     // banks 0x20-0x21: town map data
inline constexpr RomRange kSkinSpace{0x220000, 0x230000};     // bank 0x22: menu font and skin
inline constexpr RomRange kSongSpace{0x230000, 0x240000};     // bank 0x23: songs and effects
inline constexpr RomRange kCoreSpace{0x2B0000, 0x2C0000};     // bank 0x2B: the intro's panels
inline constexpr RomRange kGameBoySpace{0x320000, 0x340000};  // the Game Boy edition's eight banks
// The world map: its packed grids in bank 0x15 (its tileset's tiles lie in bank 9, where the game
// reads tileset 36's).
inline constexpr RomRange kWorldSpace{0x150000, 0x160000};
// Inside it the Game Boy program's header (0x320134-0x32014D) and its sound bank, bank 7
// (0x33C000-0x33FFFF), are the Game Boy music's (gb_sound.h); the art keeps out of both.
// The save and load screens' texts (saves.h): they must lie in the menus' bank 0x34.
inline constexpr RomRange kSaveTextSpace{0x34D000, 0x34E000};
// Kept for the field, the battle and the world map.
inline constexpr RomRange kSequelSpaces[] = {{0x110000, 0x170000}, {0x240000, 0x260000},
                                             {0x290000, 0x2A0000}, {0x2E0000, 0x2F0000}};

// The menu, field and battle texts whose places the game leaves open (texts.h): 0x34F000,
// 0x35E000 and 0x38E000, 4 KiB each.
inline constexpr RomRange kCoreTextSpaces[] = {
    {0x34F000, 0x350000}, {0x35E000, 0x35F000}, {0x38E000, 0x38F000}};

// Inside the game's field bank 0x35 a map's people list must lie in the bank itself (the table
// of lists holds 16-bit offsets); this stretch of the bank holds no table the game reads.
inline constexpr RomRange kTownFieldBankSpace{0x356000, 0x358000};

}  // namespace tamrok::cartgen
