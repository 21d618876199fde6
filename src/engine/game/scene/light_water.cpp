// Which pixels of a captured frame show water: a metatile of the first background layer whose
// enabled water tag masks the pixel, with the mirroring and scroll the line was drawn with.

#include <algorithm>
#include <array>

#include "emu/display/frame_layers.h"
#include "game/scene/light_tags.h"
#include "game/scene/tag_lookup.h"

namespace tamrok::game {
namespace {

using emu::FrameLayers;
using emu::LayerPixel;

constexpr int kDeepest = 12;

// Whether the tag's mask covers the pixel at (x, y) of a line scrolled by (sx, sy).
bool masked(const WaterTag& tag, const LayerPixel& p, int x, int y, int sx, int sy) {
  const int q = (p.tile & 3) ^ (p.flags >> 2 & 3);
  int column = 8 * (q & 1) + ((x + sx) & 7);
  int row = 8 * (q >> 1) + ((y + sy) & 7);
  if (p.flags & LayerPixel::kHFlip) column ^= 15;
  if (p.flags & LayerPixel::kVFlip) row ^= 15;
  return tag.mask[row] >> column & 1;
}

}  // namespace

const WaterTag* LightTags::water(int tileset, int metatile, int mirror) const {
  const auto it = waters.find(tileset);
  return it == waters.end() ? nullptr : choose_tag(it->second, metatile, mirror);
}

bool LightTags::water_at(const FrameLayers& layers, int x, int y, int tileset) const {
  if (x < 0 || x >= emu::kScreenWidth || y < 0 || y >= emu::kScreenHeight || !layers.line_flags[y])
    return false;
  const LayerPixel& p = layers.row(emu::kPlaneScreen1, y)[x];
  const int slot = metatile_slot(p);
  if (slot < 0) return false;
  const WaterTag* tag = water(tileset, slot >> 2, slot & 3);
  return tag != nullptr && tag->enabled &&
         masked(*tag, p, x, y, layers.line_ports[y][0x10], layers.line_ports[y][0x11]);
}

std::vector<std::uint32_t> LightTags::water_pixels(const FrameLayers& layers,
                                                   const std::uint32_t* ownership,
                                                   int tileset) const {
  std::vector<std::uint32_t> words(emu::kScreenPixels, 0);
  const auto list = waters.find(tileset);
  if (list == waters.end()) return words;
  const LookupTable slots = slot_table(list->second);
  // Each slot's enabled tag and its kind, worked out once: the word compare would otherwise run
  // on every pixel.
  std::array<const WaterTag*, 128 * 4> tags{};
  std::array<std::uint8_t, 128 * 4> tag_kinds{};
  for (int i = 0; i < 128 * 4; ++i) {
    const WaterTag* tag = slots[i] < 0 ? nullptr : &list->second[slots[i]];
    tags[i] = tag != nullptr && tag->enabled ? tag : nullptr;
    if (tags[i] != nullptr) tag_kinds[i] = tag->kind == "still" ? 3 : 1;
  }

  // Kind of every pixel (3 still, 1 flowing, 0 none): masked water, or a water-coloured pixel of
  // a water cell; the depth below counts kinds upwards. Masked pixels carry bit 7.
  constexpr std::uint8_t kMasked = 0x80;
  std::vector<std::uint8_t> kinds(emu::kScreenPixels, 0);
  bool any = false;
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    if (!layers.line_flags[y]) continue;
    const int sx = layers.line_ports[y][0x10];
    const int sy = layers.line_ports[y][0x11];
    const LayerPixel* row = layers.row(emu::kPlaneScreen1, y);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const LayerPixel& p = row[x];
      const int slot = metatile_slot(p);
      if (slot < 0 || tags[slot] == nullptr) continue;
      const WaterTag& tag = *tags[slot];
      const std::uint8_t kind = tag_kinds[slot];
      const int r = p.colour >> 8 & 15, g = p.colour >> 4 & 15, b = p.colour & 15;
      std::uint8_t& out = kinds[y * emu::kScreenWidth + x];
      if (masked(tag, p, x, y, sx, sy)) {
        out = kind | kMasked;
        any = true;
      } else if (g >= r && b >= 5 && b >= g) {
        out = kind;
      }
    }
  }
  if (!any) return words;

  // The depth counts the water pixels straight above, up to 11 rows (not past the top): each
  // column keeps the length of the run of water pixels ending on the row above, so no pixel
  // looks up the column again.
  std::array<std::uint8_t, emu::kScreenWidth> run_above{};
  for (int y = 0; y < emu::kScreenHeight; ++y) {
    const std::uint32_t sx = layers.line_ports[y][0x10];
    const std::uint32_t sy = layers.line_ports[y][0x11];
    const int reach = std::min(y, kDeepest - 1);
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const int index = y * emu::kScreenWidth + x;
      const std::uint8_t kind = kinds[index];
      const int above = std::min<int>(run_above[x], reach);
      run_above[x] = kind != 0 ? static_cast<std::uint8_t>(std::min(run_above[x] + 1, kDeepest))
                               : std::uint8_t{0};
      if (!(kind & kMasked) || (ownership != nullptr && ownership[index] != 0)) continue;
      const int depth = y > 0 && above < reach ? 1 + above : kDeepest;
      words[index] = ((x + sx) & 0xFF) << 16 | ((y + sy) & 0xFF) << 8 |
                     ((static_cast<std::uint32_t>(kind & 0x7F) << 4) + depth);
    }
  }
  return words;
}

}  // namespace tamrok::game
