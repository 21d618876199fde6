// The player and the people in Game Boy sprites. The drawing routines tell the swap which tiles
// an actor uses as they draw it; the swap keeps what it drew and, every frame, draws it again
// only while the game still shows that actor with the same tiles, so a sprite the game reuses
// for something else is never hidden by stale art.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "emu/wsc/wsc.h"
#include "game/data/table_layout.h"
#include "game/gb/gb_layout.h"
#include "game/gb/gb_shadow.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {
namespace {

using gb::kLowerTiles;

constexpr std::uint16_t kPaletteOwners = 0xD5A6;  // the type owning each sprite palette 0-7
constexpr std::uint16_t kPlayerType = 0xD520;
constexpr std::uint16_t kPlayerStep = 0xD526;  // added to poses with bit 6 set
constexpr std::uint16_t kPlayerForm = 0xD0D6;  // 0 on foot, 1-3 a vehicle
constexpr std::uint16_t kLeaderType = 0xD005;  // byte 5 of the first member's record
constexpr int kVehicleSets = 47;               // object set 47 + form
// Where the game's own player tiles lie (tiles 16-23); given back whatever tile was drawn.
constexpr std::uint16_t kPlayerTiles = 0x4200;
// Colours 1-3 of a sprite palette for the Game Boy actors (colour 0 stays transparent).
constexpr std::array<std::uint16_t, 3> kActorColours = {0xFFF, 0xAAA, 0x000};
// Palette 7 shares its colours with the game's own use: the Game Boy values are mapped onto the
// colours it already has.
constexpr std::array<std::uint8_t, 4> kPalette7Values = {0, 2, 12, 1};
constexpr int kSharedPalette = 7;

struct GbPose {
  int frame;
  bool mirrored;
};
constexpr std::array<GbPose, 8> kGbPose = {
    {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {3, true}, {2, true}, {3, false}}};

constexpr std::size_t kRowBytes = 1024;
constexpr std::size_t kSheetRows = 21;
constexpr std::size_t kCartridgeSize = 0x400000;
constexpr std::uint32_t kMonsterTypeRecords = 0x3976E8;  // 2 bytes each; 200+ continue on

std::uint16_t tile_address(int tile) {
  return static_cast<std::uint16_t>(kLowerTiles + 32 * tile);
}

bool bytes_equal(const emu::Wsc& wsc, std::uint16_t address, const std::uint8_t* bytes,
                 std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (wsc.ram[static_cast<std::uint16_t>(address + i)] != bytes[i]) return false;
  }
  return true;
}

template <std::size_t N>
void read_ram(const emu::Wsc& wsc, std::uint16_t address, std::array<std::uint8_t, N>& out) {
  for (std::size_t i = 0; i < N; ++i) out[i] = wsc.ram[static_cast<std::uint16_t>(address + i)];
}

// The figure's colours, faded as far as the game has faded the palette they stand in.
void own_actor_colours(emu::Wsc& wsc, int palette) {
  const emu::Fade fade = gb::game_fade(wsc, static_cast<std::uint16_t>(1u << palette));
  for (int c = 0; c < 3; ++c) {
    gb::own_colour(wsc, palette, 1 + c,
                   emu::Display::faded(kActorColours[static_cast<std::size_t>(c)], fade));
  }
}

// The sprite type of monster type t: the first byte of its 2-byte record, an edited one first.
int sprite_type(const emu::Wsc& wsc, int t) {
  if (const Session* session = Session::find(wsc)) {
    const Table table = t < 200 ? Table::monster_graphics : Table::monster_descriptors;
    const auto& rows = session->tables.records[static_cast<std::size_t>(table)];
    const auto row = static_cast<std::size_t>(t < 200 ? t : t - 200);
    if (row < rows.size() && !rows[row].empty()) return rows[row][0] & 0x3F;
  }
  return wsc.rom[kMonsterTypeRecords + 2 * static_cast<std::uint32_t>(t)] & 0x3F;
}

}  // namespace

GfxSwap::TileGroup GfxSwap::actor_tiles(int row, int type, int pose) const {
  const bool corpse =
      (type < 29 && pose == 17) || (type == 38 && pose == 16) || (type == 36 && pose == 13);
  if (corpse && corpse_loaded) return corpse_tiles;
  if (corpse) pose = 0;
  if (pose >= 8 && pose <= 11) {
    pose = 2 * pose - 16;
  } else if (pose > 7 || pose < 0) {
    pose = 0;
  }
  TileGroup out{};
  const std::size_t start = kRowBytes * static_cast<std::size_t>(row);
  if (row < 0 || start + kRowBytes > sprites.size()) return out;  // no such row: nothing drawn
  const GbPose gb_pose = kGbPose[static_cast<std::size_t>(pose)];
  const std::uint8_t* frame =
      sprites.data() + start + 256 * static_cast<std::size_t>(gb_pose.frame);
  std::uint8_t* at = out.data();
  for (int q = 0; q < 4; ++q) {
    const int x0 = 8 * (q & 1);
    const int y0 = 8 * (q >> 1);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; x += 2) {
        const auto pixel = [&](int column) {
          const int sx = gb_pose.mirrored ? 15 - (x0 + column) : x0 + column;
          return frame[16 * (y0 + y) + sx] & 0xF;
        };
        *at++ = static_cast<std::uint8_t>(pixel(x) << 4 | pixel(x + 1));
      }
    }
  }
  return out;
}

void GfxSwap::draw_npc(Machine& m, std::uint16_t record, std::uint16_t entries, std::uint8_t pose) {
  emu::Wsc& wsc = *m.wsc;
  const std::uint16_t first = gb::ram_word(wsc, entries);
  const int p = (first >> 9) & 7;
  const int type = wsc.ram[static_cast<std::uint16_t>(kPaletteOwners + p)];
  const int row = type <= 63 ? field_sprite_rows[static_cast<std::size_t>(type)] : -1;
  const auto set = object_sets.find(type);
  const bool from_set = set != object_sets.end() && set->second.size() > pose;
  if (!from_set && row < 0) {
    actors.erase(record);
    return;
  }
  ActorDraw draw;
  draw.palette = 8 + p;
  draw.map = wsc.ram[gb::kMapNumber];
  draw.tile = first & 0x1FF;
  draw.entries = entries;
  read_ram(wsc, entries, draw.entry_bytes);
  read_ram(wsc, tile_address(draw.tile), draw.game_tiles);
  draw.gb_tiles = from_set ? set->second[pose] : actor_tiles(row, type, pose);
  if (p == kSharedPalette) {
    for (std::uint8_t& byte : draw.gb_tiles) {
      byte = static_cast<std::uint8_t>(kPalette7Values[byte >> 4 & 3] << 4 |
                                       kPalette7Values[byte & 3]);
    }
  }
  std::erase_if(actors, [&](const auto& entry) {
    return entry.first != record && entry.second.tile == draw.tile;
  });
  actors[record] = draw;
  if (!enabled || wsc.second_ram == nullptr) return;
  actor_tile_list.push_back(tile_address(draw.tile));
  gb::own_bytes(wsc, tile_address(draw.tile), draw.gb_tiles.data(), draw.gb_tiles.size());
  if (p != kSharedPalette) {
    actor_palette_list.push_back(gb::palette_address(8 + p));
    own_actor_colours(wsc, 8 + p);
  }
}

void GfxSwap::draw_player(Machine& m, std::uint16_t entries) {
  emu::Wsc& wsc = *m.wsc;
  // The entries lie in the game's data segment, where the player's drawing wrote them (through
  // SS): DS may hold another segment then, the dialogue's text one while a window is open.
  const std::uint16_t first = m.rd16(m.regs->ss, entries);
  const int tile = first & 0x1FF;
  int pose = wsc.ram[kPlayerKey];
  if ((pose & 0x40) != 0) pose = (pose & 0x3F) + wsc.ram[kPlayerStep];
  const int form = wsc.ram[kPlayerForm];
  TileGroup tiles{};
  bool art = false;
  if (form >= 1 && form <= 3) {
    const auto set = object_sets.find(kVehicleSets + form);
    art = set != object_sets.end() && static_cast<int>(set->second.size()) > pose;
    if (art) tiles = set->second[static_cast<std::size_t>(pose)];
  } else if (form == 0) {
    const int row = sprite_rows[wsc.ram[kLeaderType]];
    art = row >= 0;
    if (art) tiles = actor_tiles(row, wsc.ram[kPlayerType], pose);
  }
  if (!art) {
    release_player(wsc);
    return;
  }
  gb::own_bytes(wsc, tile_address(tile), tiles.data(), tiles.size());
  own_actor_colours(wsc, 8);
  ActorDraw draw;
  draw.palette = 8;
  draw.map = wsc.ram[gb::kMapNumber];
  draw.tile = static_cast<std::uint16_t>(tile);
  draw.entries = entries;
  read_ram(wsc, entries, draw.entry_bytes);
  for (std::size_t i = 0; i < draw.gb_tiles.size(); ++i) {
    const auto at = static_cast<std::uint16_t>(tile_address(tile) + i);
    draw.gb_tiles[i] =
        wsc.second_ram != nullptr ? wsc.second_ram[emu::Display::kSecondShadow + at] : tiles[i];
    draw.game_tiles[i] = wsc.ram[at];
  }
  std::erase_if(actors, [&](const auto& entry) {
    return entry.first != kPlayerKey && entry.second.tile == draw.tile;
  });
  actors[kPlayerKey] = draw;
  player_drawn = true;
}

void GfxSwap::release_player(emu::Wsc& wsc) {
  const auto drawn = actors.find(kPlayerKey);
  const int tile = drawn != actors.end() ? drawn->second.tile : -1;
  if (drawn != actors.end()) actors.erase(drawn);
  if (!player_drawn) return;
  wsc.shadow_release(kPlayerTiles, 256);
  // tamrok: the player may have been drawn on any tile, not only the game's usual ones; its
  // tiles go back too, or stale Game Boy art would hide the game's sprite there.
  if (tile >= 0) wsc.shadow_release(tile_address(tile), 128);
  wsc.shadow_release(gb::palette_address(8), 32);
  player_drawn = false;
}

void GfxSwap::shadow_npcs(Machine& m) {
  emu::Wsc& wsc = *m.wsc;
  for (const std::uint16_t address : actor_tile_list) wsc.shadow_release(address, 128);
  for (const std::uint16_t address : actor_palette_list) wsc.shadow_release(address, 32);
  actor_tile_list.clear();
  actor_palette_list.clear();
  const int latched = std::clamp(wsc.sprite_count, 0, 128);
  const int map = wsc.ram[gb::kMapNumber];
  for (const auto& [key, draw] : actors) {
    if (draw.map != map) continue;
    bool shown = false;
    for (int i = 0; latched >= 4 && i + 4 <= latched && !shown; ++i) {
      shown = std::memcmp(wsc.sprite_snapshot.data() + 4 * i, draw.entry_bytes.data(), 16) == 0;
    }
    if (!shown && bytes_equal(wsc, draw.entries, draw.entry_bytes.data(), 16)) {
      const bool live =
          key == kPlayerKey ||
          (wsc.ram[key] != 0xFF && (wsc.ram[static_cast<std::uint16_t>(key + 0x11)] & 0x08) == 0);
      shown = live;
    }
    const std::uint16_t tiles = tile_address(draw.tile);
    if (!shown || !bytes_equal(wsc, tiles, draw.game_tiles.data(), draw.game_tiles.size())) {
      continue;
    }
    gb::own_bytes(wsc, tiles, draw.gb_tiles.data(), draw.gb_tiles.size());
    actor_tile_list.push_back(tiles);
    if (draw.palette == 15) continue;
    own_actor_colours(wsc, draw.palette);
    actor_palette_list.push_back(gb::palette_address(draw.palette));
  }
}

void GfxSwap::import_field_sprites(const emu::Wsc& wsc) {
  if (sprites.empty() || wsc.rom.size() != kCartridgeSize) return;
  const std::span<const std::uint8_t> rom(wsc.rom);
  for (std::size_t i = sprites.size() / kRowBytes; i < kSheetRows; ++i) {
    sprites.resize(kRowBytes * (i + 1), 0);
    std::uint8_t* row = sprites.data() + kRowBytes * i;
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) {
        const auto at = static_cast<std::uint32_t>(gb::kSpriteTiles + 256 * i + 16 * (4 * j + k));
        gb::decode_tile(rom, at, row + 256 * j + 16 * 8 * (k >> 1) + 8 * (k & 1), 16);
      }
    }
  }
  field_sprite_rows.fill(-1);
  for (int t = 0; t < gb::kTypes; ++t) {
    const int s = sprite_type(wsc, t);
    const std::int32_t row = sprite_rows[static_cast<std::size_t>(t)];
    if (s <= 28 && row >= 0) field_sprite_rows[static_cast<std::size_t>(s)] = row;
  }
  struct Fixed {
    std::size_t rows;
    int type;
    int row;
  };
  static constexpr std::array<Fixed, 14> kFixed = {{{1, 32, 0},
                                                    {2, 36, 1},
                                                    {4, 37, 3},
                                                    {11, 33, 10},
                                                    {12, 34, 11},
                                                    {14, 29, 13},
                                                    {14, 30, 13},
                                                    {14, 31, 13},
                                                    {17, 35, 16},
                                                    {17, 41, 16},
                                                    {18, 39, 17},
                                                    {20, 38, 19},
                                                    {20, 40, 19},
                                                    {21, 42, 20}}};
  const std::size_t rows = sprites.size() / kRowBytes;
  for (const Fixed& fixed : kFixed) {
    if (rows >= fixed.rows) field_sprite_rows[static_cast<std::size_t>(fixed.type)] = fixed.row;
  }
  for (int t = 200; t < 256; ++t) {
    if (sprite_rows[static_cast<std::size_t>(t)] != -1) continue;
    sprite_rows[static_cast<std::size_t>(t)] =
        field_sprite_rows[static_cast<std::size_t>(sprite_type(wsc, t))];
  }
}

void GfxSwap::player_hook(Machine& m, std::uint16_t entries) {
  GfxSwap* swap = active_;
  if (swap == nullptr || !swap->enabled || m.wsc->second_ram == nullptr) return;
  swap->draw_player(m, entries);
}

void GfxSwap::npc_hook(Machine& m, std::uint16_t record, std::uint16_t entries, std::uint8_t pose) {
  if (GfxSwap* swap = active_) swap->draw_npc(m, record, entries, pose);
}

}  // namespace tamrok::game
