#pragma once

// Sheets and tables made in the test for the graphics swap's loaders, and a fingerprint of all
// the art a swap holds, to show that a failed load changed nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/png.h"
#include "game/gb/gfx_swap.h"

namespace tamrok::test {

// An indexed PNG of `width` × `height` pixels with the given values and a palette of `entries`
// colours (more than a sheet's own palette to deliver values above its range).
inline std::vector<std::uint8_t> indexed_png(int width, int height,
                                             const std::function<int(int, int)>& value,
                                             int entries = 5) {
  IndexedImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels[static_cast<std::size_t>(y * width + x)] =
          static_cast<std::uint8_t>(value(x, y));
    }
  }
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(0x010101u * static_cast<std::uint32_t>(i));
  return encode_indexed_png(image, palette);
}

inline std::vector<std::uint8_t> flat_png(int width, int height, int value = 1) {
  return indexed_png(width, height, [value](int, int) { return value; });
}

template <typename T>
void append_bytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Every member the loaders write, as one string.
inline std::string fingerprint(const game::GfxSwap& swap) {
  std::string out;
  for (const auto& [set, poses] : swap.object_sets) {
    append_bytes(out, set);
    for (const auto& pose : poses) append_bytes(out, pose);
  }
  append_bytes(out, swap.corpse_tiles);
  append_bytes(out, swap.corpse_loaded);
  append_bytes(out, swap.hand_tiles);
  append_bytes(out, swap.hand_loaded);
  out.append(swap.sprites.begin(), swap.sprites.end());
  append_bytes(out, swap.sprite_rows);
  append_bytes(out, swap.field_sprite_rows);
  append_bytes(out, swap.font_loaded);
  append_bytes(out, swap.font_tiles);
  append_bytes(out, swap.font_glyphs);
  for (const auto& [id, pic] : swap.monster_pics) {
    append_bytes(out, id);
    append_bytes(out, pic.width);
    append_bytes(out, pic.height);
    out.append(pic.pixels.begin(), pic.pixels.end());
  }
  append_bytes(out, swap.monster_pic_ids);
  for (const std::uint16_t word : swap.title_picture) append_bytes(out, word);
  for (const auto& [id, map] : swap.field_maps) {
    append_bytes(out, id);
    for (const auto& metatile : map.metatiles) append_bytes(out, metatile);
    append_bytes(out, map.tile_lookup);
    for (const auto& entry : map.cell_list.entries) append_bytes(out, entry);
    out += '|';
    for (const auto& entry : map.variants.entries) append_bytes(out, entry);
    out += '|';
  }
  return out;
}

}  // namespace tamrok::test
