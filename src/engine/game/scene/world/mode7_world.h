#pragma once

// The host's model of the field the game shows, kept so that the world renderer can draw it from
// any camera: the whole 1280 x 1280-pixel map as a ground of 8 x 8 tiles with their pixels,
// palettes and water, the standing sprites, the lights of light-tagged tiles and the motion
// offset that places the handheld's 224 x 144 window in the world. It is read from the presented
// machine, never from files: every `update` compares what it kept with what the machine holds
// and redoes only what changed, publishing the change through revisions, per-cell stamps and a
// dirty list so that the renderer uploads only what changed.
//
// World pixels run from -128 to 1151 on both axes; the map proper is 0-1023, its 128-pixel
// border comes from the same map data. 80 x 80 cells of 16 x 16 pixels (cell index row * 80 +
// column), 160 x 160 tiles, 54 light chunks of 14 x 9 cells (one handheld screen each).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/scene/landmark_tags.h"
#include "game/scene/point_light.h"
#include "game/scene/presentation_scene.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class LightTags;
struct Mode7Camera;

inline constexpr int kWorldCells = 80;
inline constexpr int kWorldCellCount = kWorldCells * kWorldCells;
inline constexpr int kWorldTiles = 160;
inline constexpr int kWorldTileCount = kWorldTiles * kWorldTiles;
inline constexpr int kWorldOrigin = -128;  // world pixel of cell and tile column 0
inline constexpr int kLightChunks = 54;
inline constexpr int kLightChunkColumns = 6;
inline constexpr int kTileIds = 1024;  // tile numbers 0-511 of bank 0, then bank 1
inline constexpr int kWaterTexels = 256 * 1024;

// The world block: the game's own copy of the map in the battery RAM's selected bank.
inline constexpr std::size_t kWorldMapBytes = 6400;          // metatile number per cell
inline constexpr std::size_t kMetatileDefinitions = 0x1900;  // four tile words per metatile
inline constexpr std::size_t kTerrainMap = 0x2100;           // 64 x 64 classes of the map proper
inline constexpr std::size_t kWorldBlockBytes = 0x3100;

// Values of `Mode7Surface::water`.
inline constexpr std::uint32_t kWater = 0x1C0000;
inline constexpr std::uint32_t kStillWater = 0x3C0000;
// Cover byte of a ground word whose ground hides the lower part of sprites.
inline constexpr std::uint32_t kCover = 0x40;

// The 64-bit FNV-1a content hash of pictures and tiles, from the program's own start value:
// equal keys mean equal pictures.
std::uint64_t content_hash(const void* bytes, std::size_t size);
// Folds one value into a combining hash.
inline std::uint64_t combine_hash(std::uint64_t h, std::uint64_t v) {
  return (h ^ v) * 0x100000001B3ull;
}

// The chunk of cell (c, r).
inline int light_chunk_of(int column, int row) {
  return (row / 9) * kLightChunkColumns + column / 14;
}

// Everything that stands on the ground: a small picture with a foot point in world pixels.
struct Mode7Sprite {
  std::uint64_t key = 0;  // equal keys mean equal pixels
  std::uint32_t id = 0;   // game address of the actor's record; 0 for landmarks and objects
  float x = 0;            // foot point
  float y = 0;
  int width = 0;
  int height = 0;
  int anchor_row = 0;  // picture row standing on the foot point
  int shaft_rows = 0;  // a landmark's upright shaft; negative: reaches above the picture
  int rows_above_shaft = 0;
  bool standing = false;  // a landmark's standing card rather than an upright billboard
  bool over_cover = false;
  bool translucent = false;
  int layer = 0;  // -1 behind, 0 ordinary, 1 in front
  int sublayer = 0;
  // Shared by every copy and never changed once held: a recolour replaces `pixels`.
  std::shared_ptr<const std::vector<LandmarkCell>> cells;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels;  // ARGB, alpha 0 transparent
  std::shared_ptr<const std::vector<std::uint8_t>> indices;  // (palette - 8) << 4 | colour

  // Rows from the foot row down to the lowest opaque row, less half a row: how far the ground
  // shadow moves down so that it sits under the drawn feet rather than the foot point.
  float shadow_offset() const;
};

// True when a is drawn before b.
bool mode7_depth_less(const Mode7Sprite& a, const Mode7Sprite& b);

// The ground.
struct Mode7Surface {
  std::uint64_t words_revision = 0;
  std::uint64_t generation = 0;
  std::uint64_t indices_revision = 0;
  std::uint64_t palettes_revision = 0;
  // Per tile: the tile word's low byte << 16 | its high byte << 8 | the cover byte.
  std::vector<std::uint32_t> words;
  // The pixels of all 1024 tiles, one packed 4-bit row per value: a copy of RAM 0x4000-0xBFFF.
  std::vector<std::uint32_t> indices;
  // Per tile id, mirror state and pixel: 0, kWater or kStillWater (256 wide, 1024 rows).
  std::vector<std::uint32_t> water;
  std::array<std::uint32_t, 256> palettes{};            // 0x00RRGGBB, palette p colour c at 16p + c
  std::array<std::uint64_t, kWorldCellCount> stamps{};  // words_revision of the last change
  std::vector<std::uint32_t> dirty;  // cells whose words changed in the last update
};

// The four tile words of a cell, quadrant 0 (top-left) to 3 (bottom-right).
using CellWords = std::array<std::uint16_t, 4>;

class Mode7World {
 public:
  // The lights of one handheld screen's worth of cells.
  struct LightChunk {
    struct Pixel {
      std::uint8_t x = 0;
      std::uint8_t y = 0;
      std::uint16_t tile = 0;
      std::uint16_t address = 0;
      std::uint8_t palette = 0;
      std::uint8_t mirror = 0;
      std::uint8_t low_nibble = 0;
    };
    std::uint64_t hash = 0;
    std::uint64_t revision = 0;
    std::vector<Pixel> pixels;
    std::vector<PointLight> lights;  // world positions
    std::uint64_t stale_since = 0;
  };

  // Brings the model up to date with the presented machine; false, with nothing changed, when
  // the frame is not a field the world view can show.
  bool update(emu::Wsc& wsc, const PresentationScene& scene, const LightTags& lights,
              const LandmarkTags& landmarks, bool npc_sprites);
  // Takes over new palette colours without a full update.
  void refresh_palettes(emu::Wsc& wsc);
  // Whether world pixel (x, y) shows water on the ground.
  bool water_at(float x, float y) const;
  // Places the view and the actors for the moment that is drawn and re-sorts the sprites.
  void set_motion(const std::array<float, 2>& offset,
                  const std::map<std::uint32_t, std::array<float, 2>>& positions);
  // The actors' ground shadows and the lights as the camera shows them; `frame` animates the
  // lights. The flag is not read.
  PresentationScene project(const Mode7Camera& camera, bool flag, std::uint64_t frame) const;

  std::uint64_t light_budget = 0;
  int map = -1;
  int tileset = -1;
  std::uint64_t landmark_signature = 0;
  std::uint64_t landmark_builds = 0;
  Mode7Surface surface;
  std::array<std::uint8_t, kWorldBlockBytes> map_block{};
  std::array<std::uint8_t, 32> terrain_flags{};
  std::array<std::uint64_t, kTileIds> tile_hashes{};
  std::array<std::uint16_t, kTileIds> tile_colours{};
  std::array<bool, kTileIds> ground_tiles{};
  std::array<bool, 16> ground_palettes{};
  std::uint64_t source_revision = 0;
  std::uint64_t landmark_tags_revision = 0;
  bool landmarks_stale = false;
  std::array<bool, kTileIds> landmark_tiles{};
  std::array<std::uint16_t, 16> landmark_colours{};
  std::array<std::vector<std::uint16_t>, kLightChunks> light_words;
  std::map<int, CellWords> swap_words;
  std::map<int, int> ground_overrides;
  std::vector<Mode7Sprite> landmarks;
  std::vector<Mode7Sprite> sprites;
  std::map<std::uint64_t, Mode7Sprite> sprite_cache;
  std::array<LightChunk, kLightChunks> light_chunks;
  std::uint64_t light_epoch = 0;
  PresentationScene scene;
  std::array<float, 2> motion{};
};

// The machine a frame is presented from: the session's presentation machine when it has one.
emu::Wsc& presented_machine(emu::Wsc& wsc);

}  // namespace tamrok::game
