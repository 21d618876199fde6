#pragma once

// The party-member pieces the host menu screens share: one member row (sprite, name, type, HP or
// condition, hearts), the gold pane, the four-stat pane, a member's name and type as the host
// shows them, and `menu_text`, the host string of one of the game's menu text sites. Everything
// reads the game's memory through the handheld's bus, never through the game's routines, and
// writes nothing into it. Coordinates are pixels of the 224×144 picture the Chrome is bound to.
//
// Party member record (four records of 31 bytes at RAM 0xD000): status bits (0xFF: empty slot;
// bit 0 dead, 1 stone, 2 curse, 3 blind), four name bytes, type, HP, max HP (little-endian),
// hearts in the low nibble of byte 10, STR/DEF/AGI/MAG, then eight item slots.

#include <cstdint>
#include <string>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/text/text_keys.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

namespace party_rows {

inline constexpr std::uint16_t kMembers = 0xD000;
inline constexpr int kMemberSize = 31;
inline constexpr std::uint16_t kGold = 0xD0A2;
inline constexpr std::uint8_t kEmptySlot = 0xFF;
inline constexpr int kRowWidth = 164;
inline constexpr int kRowHeight = 25;
inline constexpr unsigned kGoldShown = 999999;

inline std::uint16_t record(int member) {
  return static_cast<std::uint16_t>(kMembers + kMemberSize * member);
}

// The game's text at segment:offset, at most `n` bytes, through the machine view (its text mode
// picks original or current text records; the string blob ends at its last byte).
std::u32string decode(Machine& m, std::uint16_t segment, std::uint16_t offset, int n);

// The row of member `member` at y, with every choice of the party screen open.
void member_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
                bool pointed, bool game_tiles, bool picked, int right_inset);
std::u32string member_name(emu::Wsc& wsc, int member);
std::u32string member_type(emu::Wsc& wsc, int member);
void gold(Chrome& chrome, emu::Wsc& wsc, bool compact);
void stats(Chrome& chrome, emu::Wsc& wsc, int member);

}  // namespace party_rows

void draw_party_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
                    bool pointed);
void party_row(Chrome& chrome, emu::Wsc& wsc, int member, int y, bool current, bool gb,
               bool game_tiles);
void party_gold(Chrome& chrome, emu::Wsc& wsc, bool compact);
void party_stats(Chrome& chrome, emu::Wsc& wsc, int member);
std::u32string party_name(emu::Wsc& wsc, int member);
std::u32string party_type(emu::Wsc& wsc, int member);
// The host string of a game menu text site: a translation's stored host string as it stands,
// else the game's (or the translation's) bytes decoded with button tokens.
std::u32string menu_text(emu::Wsc& wsc, TextKey key);

}  // namespace tamrok::game
