// `Mode7World::update`: the gate, the rebuild decision, the sources (world block, terrain flags,
// swapped words), the scroll, the tiles and palettes, and the ground's revisions.

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "emu/wsc.h"
#include "game/runtime/session.h"
#include "game/scene/scene_observer.h"
#include "game/scene/world/mode7_building.h"
#include "game/scene/world/world_sampler.h"

namespace tamrok::game {
namespace {

using world_detail::World;

constexpr int kFirstMap = 1;
constexpr int kLastMap = 210;
constexpr std::size_t kLeastBatteryRam = 0x2900;  // the map and the definitions
constexpr std::uint8_t kPackedColourMode = 0xE0;  // port 0x60: colour, packed 4-bit tiles
constexpr std::size_t kMapHeaders = 0x35A830;     // 18-byte records; byte 0 is the tileset
constexpr std::size_t kMapHeaderBytes = 18;
constexpr std::uint16_t kRamScrollX = 0xD59D;
constexpr std::uint16_t kRamScrollY = 0xD59F;
constexpr std::uint16_t kRamShownScrollX = 0xD511;  // what the scroll registers held at the step
constexpr std::uint16_t kRamShownScrollY = 0xD512;
constexpr std::uint16_t kTileRam = 0x4000;
constexpr int kTileBytes = 32;

// Two worlds never share a generation.
std::atomic<std::uint64_t> next_generation{1};

// TAMROK_PRESENTATION_FRESH is exactly "1": every update rebuilds (a measuring switch).
bool fresh_switch() {
  static const bool on = [] {
    const char* value = std::getenv("TAMROK_PRESENTATION_FRESH");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return on;
}

// Byte 0 of the map's header record. A mod that moves a map gives the session a record of its
// own, which the game's map loader and the scene observer read: the world reads the same one, or
// it would draw the map with another tileset than the game shows.
int tileset_of(const emu::Wsc& wsc, const emu::Wsc& presented, int map) {
  if (std::array<std::uint8_t, kMapHeaderBytes> record{}; map_record(wsc, map, record)) {
    return record[0];
  }
  const std::vector<std::uint8_t>& rom = presented.rom;
  if (rom.empty()) return 0;
  // The cartridge's size is a power of two: a smaller image mirrors.
  return rom[(kMapHeaders + kMapHeaderBytes * static_cast<std::size_t>(map)) & (rom.size() - 1)];
}

std::uint16_t ram_word(const emu::Wsc& m, std::uint16_t address) {
  return static_cast<std::uint16_t>(m.ram[address] | m.ram[address + 1] << 8);
}

CellWords unpack(std::uint64_t packed) {
  return {static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16),
          static_cast<std::uint16_t>(packed >> 32), static_cast<std::uint16_t>(packed >> 48)};
}

std::map<int, CellWords> unpack_all(const std::map<int, std::uint64_t>& packed) {
  std::map<int, CellWords> words;
  for (const auto& [cell, value] : packed) words.emplace_hint(words.end(), cell, unpack(value));
  return words;
}

}  // namespace

emu::Wsc& presented_machine(emu::Wsc& wsc) {
  Session* session = Session::find(wsc);
  return session != nullptr && session->second_machine != nullptr ? *session->second_machine : wsc;
}

bool Mode7World::update(emu::Wsc& wsc, const PresentationScene& frame_scene,
                        const LightTags& lights, const LandmarkTags& landmark_tags,
                        bool npc_sprites) {
  emu::Wsc& presented = presented_machine(wsc);
  const int m = frame_scene.map;
  if (frame_scene.kind != PresentationScene::kField || m < kFirstMap || m > kLastMap ||
      presented.sram.size() < kLeastBatteryRam || presented.ports[0x60] < kPackedColourMode) {
    return false;
  }
  const int t = tileset_of(wsc, presented, m);
  const bool changed = m != map || t != tileset;
  const bool rebuild = changed || fresh_switch();
  Mode7Surface& s = surface;
  if (rebuild) {
    s.generation = next_generation.fetch_add(1);
    map = m;
    tileset = t;
    if (changed) swap_words.clear();
    ground_overrides.clear();
    landmarks.clear();
    sprite_cache.clear();
    for (LightChunk& chunk : light_chunks) {
      chunk.hash = 0;
      chunk.revision = 0;
      chunk.pixels.clear();
      chunk.lights.clear();
      chunk.stale_since = 0;
    }
    landmark_signature = 0;
    s.words.resize(kWorldTileCount);
    s.indices.resize(kTileIds * 8);
    s.water.resize(kWaterTexels);
    for (auto& words : light_words) words.clear();
  }

  World sampler(presented, lights, t);
  if (&presented != &wsc) {
    sampler.swap_words = unpack_all(Session::of(wsc).world_words());
  } else if (Session::raster_world_words_hook != nullptr) {
    sampler.swap_words = unpack_all(Session::raster_world_words_hook(presented));
  }

  // The world block.
  bool source_changed = rebuild;
  if (rebuild || !sampler.contiguous() ||
      std::memcmp(presented.sram.data() + sampler.first_offset(), map_block.data(),
                  kWorldBlockBytes) != 0) {
    for (std::size_t i = 0; i < kWorldBlockBytes; ++i) {
      const std::uint8_t b = sampler.byte(i);
      if (b == map_block[i]) continue;
      map_block[i] = b;
      source_changed = true;
      // A map byte the game rewrote shows its own metatile again.
      if (i < kWorldMapBytes) swap_words.erase(static_cast<int>(i));
    }
  }
  if (rebuild || std::memcmp(&presented.ram[world_detail::kRamTerrainFlags], terrain_flags.data(),
                             terrain_flags.size()) != 0) {
    std::memcpy(terrain_flags.data(), &presented.ram[world_detail::kRamTerrainFlags],
                terrain_flags.size());
    source_changed = true;
  }
  for (const auto& [cell, words] : sampler.swap_words) {
    const auto kept = swap_words.find(cell);
    const CellWords reference =
        kept != swap_words.end()
            ? kept->second
            : sampler.definitions(sampler.byte(static_cast<std::size_t>(cell)));
    if (words != reference) {
      swap_words[cell] = words;
      source_changed = true;
    }
  }
  // Cells the swap no longer reports keep their last words until their map byte changes.
  sampler.swap_words = swap_words;
  if (source_changed) ++source_revision;

  scene.kind = frame_scene.kind;
  scene.map = frame_scene.map;
  // The game's scroll words, corrected by the part of a scroll step the registers already show.
  const auto shown_x =
      static_cast<std::int8_t>(presented.ports[0x10] - presented.ram[kRamShownScrollX]);
  const auto shown_y =
      static_cast<std::int8_t>(presented.ports[0x11] - presented.ram[kRamShownScrollY]);
  motion = {
      static_cast<float>(static_cast<std::int16_t>(ram_word(presented, kRamScrollX)) + shown_x),
      static_cast<float>(static_cast<std::int16_t>(ram_word(presented, kRamScrollY)) + shown_y)};

  // Tiles.
  std::array<bool, kTileIds> tile_changed{};
  bool any_tile = false;
  for (int k = 0; k < kTileIds; ++k) {
    const std::uint8_t* bytes = &presented.ram[kTileRam + static_cast<std::size_t>(kTileBytes * k)];
    std::uint32_t* kept = &s.indices[static_cast<std::size_t>(8 * k)];
    if (!rebuild && std::memcmp(bytes, kept, kTileBytes) == 0) continue;
    std::memcpy(kept, bytes, kTileBytes);
    tile_hashes[static_cast<std::size_t>(k)] = content_hash(bytes, kTileBytes);
    std::uint16_t colours = 0;
    for (int b = 0; b < kTileBytes; ++b)
      colours |= static_cast<std::uint16_t>(1u << (bytes[b] >> 4) | 1u << (bytes[b] & 15));
    tile_colours[static_cast<std::size_t>(k)] = colours;
    tile_changed[static_cast<std::size_t>(k)] = true;
    any_tile = true;
  }

  // Palettes.
  std::array<std::uint16_t, 16> palette_changes{};
  bool any_colour = false;
  for (std::size_t i = 0; i < sampler.palettes.size(); ++i) {
    if (sampler.palettes[i] != s.palettes[i]) {
      palette_changes[i / 16] |= static_cast<std::uint16_t>(1u << (i % 16));
      any_colour = true;
    }
    s.palettes[i] = sampler.palettes[i];
  }
  std::array<std::uint64_t, 16> palette_hashes{};
  for (std::size_t p = 0; p < 16; ++p) {
    std::uint64_t h = 1;
    for (std::size_t c = 0; c < 16; ++c) h = combine_hash(h, sampler.palettes[16 * p + c]);
    palette_hashes[p] = h;
  }

  if (rebuild) world_detail::water_map(*this, sampler);

  bool landmarks_rebuilt = false;
  world_detail::landmark_step(*this, sampler, landmark_tags, rebuild, source_changed,
                              tile_changed, palette_changes, landmarks_rebuilt);

  s.dirty.clear();
  if (source_changed || landmarks_rebuilt) world_detail::ground_pass(*this, sampler, rebuild);

  if (!s.dirty.empty() || rebuild) {
    ground_tiles.fill(false);
    ground_palettes.fill(false);
    for (const std::uint32_t v : s.words) {
      ground_tiles[static_cast<std::size_t>(world_detail::ground_word_tile(v))] = true;
      ground_palettes[(v >> 9) & 15] = true;
    }
    ++s.indices_revision;
    ++s.palettes_revision;
  } else if (any_tile || any_colour) {
    bool tiles_used = false;
    bool palettes_used = false;
    for (int k = 0; k < kTileIds; ++k) {
      tiles_used = tiles_used || (tile_changed[static_cast<std::size_t>(k)] &&
                                  ground_tiles[static_cast<std::size_t>(k)]);
    }
    for (int p = 0; p < 16; ++p) {
      palettes_used = palettes_used || (palette_changes[static_cast<std::size_t>(p)] != 0 &&
                                        ground_palettes[static_cast<std::size_t>(p)]);
    }
    if (tiles_used) ++s.indices_revision;
    if (palettes_used) ++s.palettes_revision;
  }

  world_detail::light_step(*this, sampler, palette_hashes, fresh_switch());
  world_detail::sprite_step(*this, presented, npc_sprites);
  return true;
}

}  // namespace tamrok::game
