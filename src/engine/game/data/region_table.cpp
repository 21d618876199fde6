/*
 * Holds the fixed list of replaceable ROM regions and the grey palette their pictures use. The
 * list is a constant table of plain rows, which the first call of `resource_regions` copies into a
 * vector in table order. Extraction, rebuilding and the coverage map in the neighbouring sources
 * take a region's address, size and kind from there, so a changed row changes what is exported and
 * what an edited file must match. Both vectors are built once and handed out by reference for the
 * rest of the run.
 */
#include <mutex>

#include "game/data/regions.h"

namespace tamrok::game {
namespace {

// One row of the constant table, with the members in the order of `ResourceRegion`. The path is a
// plain pointer to a literal here and becomes a `std::string` when the row is copied.
struct RegionRow {
  const char* path;
  // Linear ROM address: the bank number is the address shifted right by 16, so 0x3941E0 lies in
  // bank 0x39.
  std::uint32_t address;
  // In bytes. An edited raw file must have exactly this length. A picture's size should be a
  // multiple of 32, the bytes of one tile, because a remainder is neither drawn nor read back;
  // palettes take 32 bytes each, so 0x80 is four palettes or 64 colours.
  std::uint32_t size;
  // 0 picture, 1 palettes, 2 raw: the values of the `kRegion` constants in regions.h.
  std::uint32_t kind;
  // Must not be 0 for a picture, since the picture's height is found by dividing by it. 0x11C0
  // bytes are 142 tiles; at 32 a row they need 5 rows, a picture of 256x40 pixels whose last 18
  // tile cells hold no ROM data.
  std::uint32_t tiles_per_row;
};

// No two regions overlap. Banks 0x2E, 0x36, 0x37, 0x3C and 0x3F have none; 0x34, 0x35, 0x38,
// 0x39 and 0x3D are covered in part; every other bank is one whole region.
// clang-format off
constexpr RegionRow kRegions[] = {
    {"gfx/tilesets_bank_00.png", 0x000000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_01.png", 0x010000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_02.png", 0x020000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_03.png", 0x030000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_04.png", 0x040000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_05.png", 0x050000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_06.png", 0x060000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_07.png", 0x070000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_08.png", 0x080000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_09.png", 0x090000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_0A.png", 0x0A0000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_0B.png", 0x0B0000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_0C.png", 0x0C0000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_0D.png", 0x0D0000, 0x10000, 0, 32},
    {"gfx/tilesets_bank_0E.png", 0x0E0000, 0x10000, 0, 32},
    {"raw/data_bank_0F.bin", 0x0F0000, 0x10000, 2, 0},
    {"gfx/gfxsets_bank_10.png", 0x100000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_11.png", 0x110000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_12.png", 0x120000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_13.png", 0x130000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_14.png", 0x140000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_15.png", 0x150000, 0x10000, 0, 32},
    {"gfx/gfxsets_bank_16.png", 0x160000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_17.png", 0x170000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_18.png", 0x180000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_19.png", 0x190000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1A.png", 0x1A0000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1B.png", 0x1B0000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1C.png", 0x1C0000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1D.png", 0x1D0000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1E.png", 0x1E0000, 0x10000, 0, 32},
    {"gfx/scene_gfx_bank_1F.png", 0x1F0000, 0x10000, 0, 32},
    {"raw/map_data_bank_20.bin", 0x200000, 0x10000, 2, 0},
    {"raw/map_data_bank_21.bin", 0x210000, 0x10000, 2, 0},
    {"raw/map_data_bank_22.bin", 0x220000, 0x10000, 2, 0},
    {"raw/map_data_bank_23.bin", 0x230000, 0x10000, 2, 0},
    {"raw/map_data_bank_24.bin", 0x240000, 0x10000, 2, 0},
    {"raw/map_data_bank_25.bin", 0x250000, 0x10000, 2, 0},
    {"raw/map_data_bank_26.bin", 0x260000, 0x10000, 2, 0},
    {"gfx/gfx_bank_27.png", 0x270000, 0x10000, 0, 32},
    {"gfx/gfx_bank_28.png", 0x280000, 0x10000, 0, 32},
    {"gfx/gfx_bank_29.png", 0x290000, 0x10000, 0, 32},
    {"gfx/gfx_bank_2A.png", 0x2A0000, 0x10000, 0, 32},
    {"gfx/gfx_bank_2B.png", 0x2B0000, 0x10000, 0, 32},
    {"gfx/gfx_bank_2C.png", 0x2C0000, 0x10000, 0, 32},
    {"gfx/gfx_bank_2D.png", 0x2D0000, 0x10000, 0, 32},
    {"gfx/gfx_bank_2F.png", 0x2F0000, 0x10000, 0, 32},
    {"gfx/gfx_bank_30.png", 0x300000, 0x10000, 0, 32},
    {"gfx/gfx_bank_31.png", 0x310000, 0x10000, 0, 32},
    {"raw/rivirudoz_bank_32.bin", 0x320000, 0x10000, 2, 0},
    {"raw/rivirudoz_bank_33.bin", 0x330000, 0x10000, 2, 0},
    {"raw/bank34_0BD7.bin", 0x340BD7, 0x100, 2, 0},
    {"tables/debug_shop_items.bin", 0x34C603, 0x100, 2, 0},
    {"raw/bank34_C703.bin", 0x34C703, 0x318, 2, 0},
    {"scripts/event_scripts.bin", 0x352000, 0x7000, 2, 0},
    {"gfx/gfx_bank_38.png", 0x380000, 0x11C0, 0, 32},
    {"raw/bank38_before_formations.bin", 0x3811C0, 0x8, 2, 0},
    {"raw/bank38_after_formations.bin", 0x381828, 0x18, 2, 0},
    {"gfx/gfx_bank_38b.png", 0x381840, 0xE7C0, 0, 32},
    {"gfx/font_palettes.json", 0x390000, 0x80, 1, 0},
    {"gfx/font.png", 0x390080, 0x2000, 0, 16},
    {"raw/bank39_392080.bin", 0x392080, 0x1F80, 2, 0},
    {"raw/bank39_394000.bin", 0x394000, 0x1E0, 2, 0},
    {"tables/item_record_pointers.bin", 0x3941E0, 0x200, 2, 0},
    {"raw/bank39_396EE0.bin", 0x396EE0, 0x100, 2, 0},
    {"raw/bank39_tail.bin", 0x397FFD, 0x3, 2, 0},
    {"raw/bank39_398000.bin", 0x398000, 0x8000, 2, 0},
    {"raw/data_bank_3A.bin", 0x3A0000, 0x10000, 2, 0},
    {"raw/data_bank_3B.bin", 0x3B0000, 0x10000, 2, 0},
    {"raw/sound_data.bin", 0x3D0000, 0x2E0, 2, 0},
    {"audio/sound_bank_3D.bin", 0x3D0316, 0xFCEA, 2, 0},
    {"raw/data_bank_3E.bin", 0x3E0000, 0x10000, 2, 0},
};
// clang-format on

}  // namespace

const std::vector<ResourceRegion>& resource_regions() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and the reference returned stays valid afterwards.
  static const std::vector<ResourceRegion> regions = [] {
    std::vector<ResourceRegion> out;
    for (const RegionRow& row : kRegions) {
      // Filled by position, so reordering the members of `ResourceRegion` or `RegionRow` would mix
      // up the three numbers after the address without a compile error.
      out.push_back({row.path, row.address, row.size, row.kind, row.tiles_per_row});
    }
    return out;
  }();
  return regions;
}

const std::vector<std::uint32_t>& grey16() {
  static const std::vector<std::uint32_t> palette = [] {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < 16; ++i) {
      // 17 * 15 is 255, so sixteen even steps run from 255 down to exactly 0. Index 5 gives 255 -
      // 85 = 170, the grey 0xAAAAAA.
      const std::uint32_t v = 255 - 17 * i;
      out.push_back(v << 16 | v << 8 | v);
    }
    return out;
  }();
  return palette;
}

}  // namespace tamrok::game
