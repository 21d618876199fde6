#pragma once

// How a light or water tag is chosen for a metatile placed with a mirror code, shared by the
// light and water queries: the first entry with that exact mirror, else the last entry with
// mirror -1 (any mirror), else none.

#include <vector>

#include "emu/display/frame_layers.h"
#include "game/scene/light_tags.h"

namespace tamrok::game {

template <class Tag>
const Tag* choose_tag(const std::vector<Tag>& tags, int metatile, int mirror) {
  const Tag* any = nullptr;
  for (const Tag& tag : tags) {
    if (tag.metatile != metatile) continue;
    if (tag.mirror == mirror) return &tag;
    if (tag.mirror == -1) any = &tag;
  }
  return any;
}

// The same choice for every metatile 0-127 and mirror code 0-3 at once, as indices into `tags`
// (-1 none). Entries outside those keys never match.
template <class Tag>
LightTags::LookupTable slot_table(const std::vector<Tag>& tags) {
  LightTags::LookupTable table;
  table.fill(-1);
  const int n = static_cast<int>(tags.size());
  for (int i = 0; i < n; ++i) {
    const Tag& tag = tags[i];
    if (tag.mirror != -1 || tag.metatile < 0 || tag.metatile > 127) continue;
    for (int r = 0; r < 4; ++r) table[tag.metatile * 4 + r] = i;
  }
  for (int i = n - 1; i >= 0; --i) {
    const Tag& tag = tags[i];
    if (tag.mirror < 0 || tag.mirror > 3 || tag.metatile < 0 || tag.metatile > 127) continue;
    table[tag.metatile * 4 + tag.mirror] = i;
  }
  return table;
}

// The (metatile, mirror code) slot, metatile x 4 + mirror, of a first-background-layer pixel
// that shows a map metatile (tiles 512-1023 in palettes 0-3), or -1.
inline int metatile_slot(const emu::LayerPixel& p) {
  if (!(p.flags & emu::LayerPixel::kPresent) || (p.tile & 0xFE00) != 0x200 || p.palette > 3) {
    return -1;
  }
  return ((p.tile - 512) >> 2) * 4 + (p.flags >> 2 & 3);
}

}  // namespace tamrok::game
