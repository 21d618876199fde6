#pragma once

// The small records of the handheld's display that host components fill and the line renderer
// reads: sprite groups, host sprites, host pixels of map cells, glyph overrides, palette fades.
// The machine names them as its own (`Wsc::SpriteGroup`, `Wsc::CellPixels`, ...).

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace tamrok::emu {

inline constexpr int kScreenWidth = 224;
inline constexpr int kScreenHeight = 144;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;  // 32,256

// One character drawn with a run of hardware sprites (the player, a field NPC): the sprite index
// of its first sprite (-1 = none) and the tile and attribute bytes that sprite must hold.
struct SpriteGroup {
  std::int32_t first = -1;
  std::uint16_t entry = 0;  // tile byte | attribute byte << 8
  std::uint8_t active = 0;
};
inline constexpr int kSpriteGroups = 17;  // group 0 the player, 1-16 the field NPCs

// An 8×8 tile the host draws over every line of the picture, above everything the game drew.
// `entry` has the layout of a screen-map entry (tile, palette 0-15, bank, flips).
struct HostSprite {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t entry = 0;
};

// Host-drawn pixels of one map cell, keyed by the map entry's RAM address. They apply only while
// the map still holds `entry` there; every plane is indexed by row × 8 + column as shown.
struct CellPixels {
  std::uint16_t entry = 0;
  std::array<std::uint8_t, 64> base{};     // pixel values of the cell
  std::array<std::uint8_t, 64> overlay{};  // drawn over `base` where non-zero (text ink)
  std::array<std::uint8_t, 64> under{};    // what lies under the text, for the text records
  std::array<std::uint8_t, 64> marks{};    // non-zero: the pixel belongs to host text
};

// The host's cell pixels by map-entry address. Every change numbers the whole anew
// (`serial`), and a bit per map word says where cells are, so that the line renderer can tell a
// line drawn from them still holds, or that a map row has none, without looking cells up; reads
// go through the const members.
class CellPixelMap {
 public:
  using Map = std::unordered_map<std::uint16_t, CellPixels>;

  // Whether any cell lies in the 64-byte map row at `row_address` (a multiple of 64).
  bool any_in_row(std::uint16_t row_address) const { return rows_[row_address >> 6] != 0; }

  bool empty() const { return map_.empty(); }
  std::size_t size() const { return map_.size(); }
  bool contains(std::uint16_t address) const { return map_.contains(address); }
  std::size_t count(std::uint16_t address) const { return map_.count(address); }
  Map::const_iterator find(std::uint16_t address) const { return map_.find(address); }
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }

  // The cell at `address` to fill or change (made empty when there was none).
  CellPixels& operator[](std::uint16_t address) {
    ++serial_;
    rows_[address >> 6] |= bit(address);
    return map_[address];
  }
  std::size_t erase(std::uint16_t address) {
    const std::size_t erased = map_.erase(address);
    serial_ += erased;
    // Both bytes of a word share its bit.
    if (erased != 0 && !map_.contains(address ^ 1)) rows_[address >> 6] &= ~bit(address);
    return erased;
  }
  void clear() {
    if (!map_.empty()) ++serial_;
    map_.clear();
    rows_.fill(0);
  }
  std::uint64_t serial() const { return serial_; }

 private:
  static std::uint32_t bit(std::uint16_t address) { return 1u << ((address >> 1) & 31); }

  Map map_;
  std::uint64_t serial_ = 0;
  std::array<std::uint32_t, 0x10000 / 64> rows_{};  // bit k of [r]: a cell at word k of row r
};

// Replacement pixels for one font tile, used while the tile's packed 4-bit data equals
// `expected` (8 rows of 4 bytes, left pixel in the high nibble).
struct GlyphOverride {
  std::array<std::uint8_t, 32> expected{};
  std::array<std::uint8_t, 32> replacement{};
};

// A palette fade: kind 1 caps every channel at `level`, kind 2 raises it to `level`, any other
// kind adds `level` (clamped to 0-15).
struct Fade {
  std::uint8_t kind = 0;
  std::int8_t level = 0;
};

// Output colours of `framebuffer_rgb`: 1 mixes the channels like the handheld's LCD; every other
// value repeats each 4-bit channel into 8 bits.
enum ColorMode : int { kColorPlain = 0, kColorCorrected = 1 };

}  // namespace tamrok::emu
