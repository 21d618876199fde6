#pragma once

// The light and water tags of the field tilesets: which metatiles give off light, of what kind,
// and which of their pixels are water. They are kept per tileset as a JSON tag file
// ("materials/tileset-NN.json", version 4) in the resource archive, and a mod may replace the
// file of any tileset. Every tag that reaches the scene has passed `load`'s validation.
//
// Keys: tileset 0-63, metatile 0-127 (one 16x16 block), mirror -1 to 3. A mirror of 0-3 is the
// code with which the metatile is placed (bit 0 left-right, bit 1 top-bottom); -1 serves every
// mirror code that has no entry of its own. Positions inside a metatile are pixels 0-16 of the
// unmirrored metatile.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/scene/point_light.h"

namespace tamrok::emu {
struct FrameLayers;
class Wsc;
}  // namespace tamrok::emu

namespace tamrok::game {

class DataTables;

// One light of a metatile.
struct LightTag {
  std::int32_t metatile = 0;
  std::int32_t mirror = -1;
  std::string type;      // "flame", "soft_glow", "harsh_electric", "pulse", "beam", "beacon"
  std::string evidence;  // free text: why the light exists
  // Keypad layout: 7 8 9 top row, 4 5 6 middle, 1 2 3 bottom; a direction of 5 is none, and a
  // beam needs one.
  std::int32_t anchor = 5;
  std::int32_t direction = 5;
  std::uint32_t color = 0;  // 0xRRGGBB
  float radius = 24;        // picture pixels, 1-96
  float intensity = 0.18f;  // 0-1
  float confidence = 0.4f;  // 0-1
  float offset_x = 8;       // light centre in the metatile, 0-16
  float offset_y = 8;
  bool enabled = false;

  bool operator==(const LightTag&) const = default;
};

// The water of one metatile.
struct WaterTag {
  std::int32_t metatile = 0;
  std::int32_t mirror = -1;
  std::string kind = "flowing";  // or "still"
  std::string evidence;
  float confidence = 0;
  bool enabled = false;
  // Bit x of row y set: pixel (x, y) of the unmirrored metatile is water; row 0 is the top.
  std::array<std::uint16_t, 16> mask{};

  bool operator==(const WaterTag&) const = default;
};

// The offset of a light placed by its keypad anchor: 1 is (0, 16), 5 is (8, 8), 9 is (16, 0).
inline float anchor_offset_x(int anchor) {
  return static_cast<float>((anchor - 1) % 3 * 8);
}
inline float anchor_offset_y(int anchor) {
  return static_cast<float>((2 - (anchor - 1) / 3) * 8);
}

class LightTags {
 public:
  // Indices into a tileset's lights, one per metatile and mirror code 0-3, -1 for none.
  using LookupTable = std::array<std::int32_t, 128 * 4>;

  // Tilesets that have an entry in `lights` (possibly empty), ascending; a tileset with waters
  // alone is not listed.
  std::vector<int> tilesets() const;

  // "materials/tileset-07.json" for tileset 7.
  std::string file(int tileset) const;

  // The tag-file text of one tileset; a tileset without tags gives an empty "metatiles" list.
  std::string json(int tileset) const;

  // Replaces the tileset's lights and waters by those of a tag file. False, with the fault's
  // message in *error when error is not null, leaves every tileset exactly as it was.
  bool load(int tileset, const std::string& text, std::string* error);

  // Empties every tileset and proposes the built-in reviewed lights for tilesets 0-63, then the
  // waters found in the cartridge (`seed_water`). A ROM image that is not the supported 4 MiB
  // cartridge leaves everything empty. `tables` may be null.
  void seed(const emu::Wsc& wsc, const DataTables* tables);
  // Appends the water tags proposed from the maps, collision roles, tile animations and pixel
  // colours of a 4 MiB cartridge.
  void seed_water(const emu::Wsc& wsc, const DataTables* tables);

  // The light of (metatile, mirror code 0-3): the first entry with that exact mirror, else the
  // last with mirror -1, else none. Disabled tags are answered too.
  const LightTag* find(int tileset, int metatile, int mirror) const;
  // The brightness factor of a light kind at a frame: flames flicker, pulses swell over 180
  // frames, beacons blink over 90; never 0 at frame 0.
  static float animation(int type, std::uint64_t frame);
  // The point lights of the tagged metatiles that a captured frame shows on its first
  // background layer, in picture pixels. `ownership` holds the frame's 224 x 144 codes; pixels
  // with any of bits 8-23 set are not sampled. Fills the tileset's `lookup` table on first use.
  std::vector<PointLight> visible(const emu::FrameLayers& layers, const std::uint32_t* ownership,
                                  int tileset, std::uint64_t frame) const;

  // The water of (metatile, mirror code), chosen like `find`.
  const WaterTag* water(int tileset, int metatile, int mirror) const;
  // Whether picture pixel (x, y) shows masked water of an enabled tag; ownership is not asked.
  bool water_at(const emu::FrameLayers& layers, int x, int y, int tileset) const;
  // One water word per picture pixel, row by row (0: none): bits 16-23 the column and 8-15 the
  // row in the first background layer's map, bits 4-7 the kind (3 still, 1 flowing), bits 0-3
  // the depth below the water's top edge, 1-12. Only pixels of ownership code 0 get a word.
  std::vector<std::uint32_t> water_pixels(const emu::FrameLayers& layers,
                                          const std::uint32_t* ownership, int tileset) const;

  // Per tileset, in the order they were added. Destruction releases lookup, lights, waters.
  std::map<int, std::vector<WaterTag>> waters;
  std::map<int, std::vector<LightTag>> lights;
  // Filled on demand by the per-frame light query; whoever changes a tileset's lights drops its
  // table.
  mutable std::map<int, LookupTable> lookup;
};

}  // namespace tamrok::game
