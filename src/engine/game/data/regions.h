#pragma once

// The 72 fixed ROM regions a mod may replace besides the data tables, text and maps: graphics
// banks (pictures of 4-bit tiles as PNG), the font's palettes (JSON) and raw data. Each region is
// one file of the resource set; the resource loader converts an edited file back with
// `build_region` and copies the bytes into the ROM image from the region's address on.
//
// Every ROM read here is taken AND (image size - 1).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

inline constexpr std::uint32_t kRegionPicture = 0;   // 4-bit tiles, 32 bytes each
inline constexpr std::uint32_t kRegionPalettes = 1;  // 16 colour words a palette
inline constexpr std::uint32_t kRegionRaw = 2;

struct ResourceRegion {
  std::string path;  // the file's path inside the resource set
  std::uint32_t address = 0;
  std::uint32_t size = 0;
  std::uint32_t kind = kRegionRaw;
  std::uint32_t tiles_per_row = 0;  // pictures only
};

// The regions in table order, built on the first call.
const std::vector<ResourceRegion>& resource_regions();

// The region's file made from the ROM image. Never fails.
std::vector<std::uint8_t> extract_region(const ResourceRegion& region, const emu::Wsc& wsc);

// The region's `size` bytes from an edited file into *out (cleared first). False, with the
// problem in *error (may be null), when the file does not fit the region; *out is then unusable.
bool build_region(const ResourceRegion& region, std::span<const std::uint8_t> file,
                  std::vector<std::uint8_t>* out, std::string* error);

// One flag per byte of the ROM image: whether some exported resource (region, data table, text)
// covers it.
std::vector<bool> resource_coverage(const emu::Wsc& wsc);

// The tile pictures' palette: index 0 white to 15 black, 0xRRGGBB.
const std::vector<std::uint32_t>& grey16();

}  // namespace tamrok::game
