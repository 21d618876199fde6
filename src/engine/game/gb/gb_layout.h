#pragma once

// Where the Game Boy edition lies inside the cartridge, and how its pictures are stored. The
// edition is 128 KiB at cartridge offsets 0x320000-0x33FFFF in eight banks of 16 KiB: bank 0 is
// addressed by the Game Boy as 0x0000-0x3FFF, banks 1-7 each as 0x4000-0x7FFF. Shared by the art
// extraction, the field-map builder and the battle-effect capture.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/png.h"

namespace tamrok::game::gb {

inline constexpr std::uint32_t kImage = 0x320000;
// The extraction reads offsets up to the handheld font at 0x390080 + 32 × 0xDF; a shorter image
// cannot be the cartridge.
inline constexpr std::size_t kMinRomSize = 0x400000;

// Cartridge offset of Game Boy address `address` in bank `bank` (bank 0: 0x0000-0x3FFF).
constexpr std::uint32_t offset(int bank, std::uint16_t address) {
  return bank == 0 ? kImage + address
                   : kImage + 0x4000u * static_cast<std::uint32_t>(bank - 1) + address;
}

inline constexpr std::uint32_t kObjectAttributes = offset(0, 0x2031);
inline constexpr std::uint32_t kTileGroups = offset(1, 0x4000);   // 16 groups of 64 tiles
inline constexpr std::uint32_t kSpriteTiles = offset(1, 0x6000);  // 21 sets of 256 bytes
inline constexpr std::uint32_t kCorpseTiles = 0x327E80;
inline constexpr std::uint32_t kHandTiles = 0x327FC0;
inline constexpr std::uint32_t kTilesetPointers = offset(2, 0x4820);
inline constexpr std::uint32_t kRoomPointers = offset(2, 0x58D0);
inline constexpr std::uint32_t kCharacterTypes = offset(2, 0x7438);   // 200 bytes
inline constexpr std::uint32_t kMonsterPictures = offset(2, 0x7900);  // 200 bytes
inline constexpr std::uint32_t kSizeClasses = offset(2, 0x79C8);      // 5 × (width, height)
inline constexpr std::uint32_t kSizeClassStarts = offset(2, 0x79D2);  // 5 u16, bank 4
inline constexpr std::uint32_t kMonsterTiles = 0x32C000;              // + bank-4 address
inline constexpr std::uint32_t kTiles3 = 0x32DD48;                    // 2-bit tile n at + 16n
inline constexpr std::uint32_t kGlyphs = offset(3, 0x6D00);           // 1-bit glyph n at + 8n
inline constexpr std::uint32_t kActions = offset(6, 0x7700);          // 256 records of 8 bytes
inline constexpr std::uint32_t kHandheldFont = 0x390080;              // code c at + 32c

inline constexpr int kTypes = 200;

inline std::uint16_t u16(std::span<const std::uint8_t> rom, std::uint32_t at) {
  return static_cast<std::uint16_t>(rom[at] | rom[at + 1] << 8);
}

// Pixel values of a 2-bit tile at `at`, 8 × 8 into `out` with row stride `stride`. Each row is
// a low-bit byte then a high-bit byte, leftmost pixel in bit 7; `mirror` reads bit i for pixel
// i, `flip` reads the rows bottom up.
void decode_tile(std::span<const std::uint8_t> rom, std::uint32_t at, std::uint8_t* out, int stride,
                 bool mirror = false, bool flip = false);

// The palettes the sheets are encoded with (0xRRGGBB in index order).
extern const std::vector<std::uint32_t> kGreys;             // title, field-map strips
extern const std::vector<std::uint32_t> kKeyedSpriteGreys;  // sprites, objects, hand, corpse
extern const std::vector<std::uint32_t> kGreysKeyLast;      // font
extern const std::vector<std::uint32_t> kGreysKeyFirst;     // monsters, battle effects

std::vector<std::uint8_t> to_bytes(const std::string& text);

// Throws GbExtractError (gb_art.h) for an image the extraction cannot read: shorter than
// kMinRomSize, or not a power of two in size (no handheld machine runs it).
void check_image(const std::vector<std::uint8_t>& rom);

}  // namespace tamrok::game::gb
