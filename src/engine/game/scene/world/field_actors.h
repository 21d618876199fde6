#pragma once

// The game's characters as the world view reads them from the machine: which actor record drew
// each hardware sprite of the presented frame, a ready 16x16 picture of every visible NPC built
// straight from the NPC records (whether or not the game drew it this frame), and the field's
// scroll at the current raster. All three only read.

#include <array>
#include <cstdint>
#include <vector>

#include "game/scene/world/mode7_world.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

// Game RAM of the actor records: the player's, then sixteen NPC records of 20 bytes.
inline constexpr std::uint32_t kPlayerRecord = 0xD520;
inline constexpr std::uint32_t kNpcRecords = 0xD5AE;
inline constexpr std::uint32_t kNpcRecordBytes = 20;
inline constexpr int kNpcCount = 16;
inline constexpr std::uint32_t kNpcFlags = 17;         // byte of an NPC record
inline constexpr std::uint8_t kNpcObjectPiece = 0x10;  // a piece of a larger object

inline constexpr std::uint32_t npc_record(int i) {
  return kNpcRecords + kNpcRecordBytes * static_cast<std::uint32_t>(i);
}

// Per presented sprite entry, the address of the actor record that drew it (0: none).
using ActorRecords = std::array<std::uint32_t, 128>;

// Reads the session's presentation machine when it has one.
ActorRecords field_actor_records(emu::Wsc& wsc);
// One sprite per visible NPC, in record order, read from `wsc` itself.
std::vector<Mode7Sprite> field_npc_sprites(emu::Wsc& wsc);
// The game's scroll words corrected by the part of a scroll step the registers already show.
std::array<float, 2> field_raster_scroll(const emu::Wsc& wsc);

}  // namespace tamrok::game
