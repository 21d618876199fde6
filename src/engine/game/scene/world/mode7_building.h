#pragma once

// Internal to the world model: the steps of `Mode7World::update` that build what stands on the
// ground and what lights it: the standing landmarks (cut out of the map and repainted over), the
// frame's figures, objects and NPC pictures, and the light chunks.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/scene/landmark_tags.h"
#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

namespace world_detail {
class World;
}

// One landmark lifted off the map as an upright card.
struct LandmarkCard {
  float x = 0;  // centre, world pixels less the scroll
  float y = 0;  // base line, less the trimmed rows
  int width = 0;
  int height = 0;
  int visible_height = 0;
  bool over_cover = true;
  bool second_flag = true;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, width x height
  std::vector<std::uint8_t> mask;     // 1 opaque
  const Landmark* landmark = nullptr;
  bool ruined = false;
  int shaft = 0;  // pixels; -1 reaches above the picture
  int shaft_row = 0;
};

struct LandmarkBuild {
  std::vector<LandmarkCard> cards;
  std::vector<const Landmark*> landmarks;  // those that matched the map, in table order
};

// Fills `build` and writes the sampler's ground overrides under every kept landmark.
void build_landmarks(LandmarkBuild& build, world_detail::World& world, int map,
                     const LandmarkTags& tags, const Mode7Camera& camera, float scroll_x,
                     float scroll_y, bool cull);

// Merges the NPC pieces of one larger object into one sprite.
void join_object_pieces(emu::Wsc& wsc, std::vector<Mode7Sprite>& sprites,
                        std::map<std::uint64_t, Mode7Sprite>& cache);

namespace world_detail {

// Update steps: the landmark check and build, the light chunks, the frame's sprites.
void landmark_step(Mode7World& world, World& sampler, const LandmarkTags& tags, bool rebuild,
                   bool source_changed, const std::array<bool, kTileIds>& tile_changed,
                   const std::array<std::uint16_t, 16>& palette_changes, bool& rebuilt);
void light_step(Mode7World& world, const World& sampler,
                const std::array<std::uint64_t, 16>& palette_hashes, bool fresh);
void sprite_step(Mode7World& world, emu::Wsc& presented, bool npc_sprites);

}  // namespace world_detail

}  // namespace tamrok::game
