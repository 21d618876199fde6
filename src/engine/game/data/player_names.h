#pragma once

// The party members' host names. The game keeps a member's name as four bytes of its own
// character set, so it can hold neither a Latin name of mixed case nor more than four
// characters. While the host screens are in use the host keeps each member's name as Unicode
// text beside the game's bytes: the game's name entry fills a pending name (one entry per chosen
// character, each carrying the game byte and, from a host character sheet, a character the game
// has no byte for), character creation accepts it, and the name travels with the save slot.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

// Longest name `accept` keeps and `rendered` shows, and longest name a save slot may bring.
inline constexpr std::size_t kPlayerNameShown = 8;
inline constexpr std::size_t kPlayerNameStored = 10;

// True when `name` is well-formed UTF-8 (encoding back to the very same bytes) of at most ten
// code points, none of them a control character (below U+0020, U+007F to U+009F), a surrogate
// or above U+10FFFF. The empty name is valid.
bool valid_player_name(std::string_view name);
// True for a code point a player name may hold (the per-character rule of valid_player_name).
bool valid_player_name_char(char32_t c);

struct PlayerNames {
  // One pending entry: the game byte in the low 32 bits, the host character (0 for a plain
  // game character) in the high 32 bits.
  static constexpr std::uint64_t entry(std::uint8_t game_byte, char32_t host) {
    return static_cast<std::uint64_t>(game_byte) | (static_cast<std::uint64_t>(host) << 32);
  }
  // The entry of a value that passed the name entry's character filter (hook value 9): the low
  // 8 bits are the game byte, the bits above them the host character.
  static constexpr std::uint64_t entry_of_filtered(std::uint32_t filtered) {
    return entry(static_cast<std::uint8_t>(filtered), static_cast<char32_t>(filtered >> 8));
  }
  static constexpr std::uint8_t entry_byte(std::uint64_t e) { return static_cast<std::uint8_t>(e); }
  static constexpr char32_t entry_host(std::uint64_t e) { return static_cast<char32_t>(e >> 32); }

  // names[slot] becomes the pending name (at most eight characters; see player_names.cpp).
  // Slots above 3 do nothing. The pending name stays.
  void accept(std::size_t slot);
  // The display form of names[slot]: at most eight code points, with the characters the game
  // draws itself (kana, its punctuation) as game-glyph code points. Empty above slot 3.
  std::u32string rendered(std::size_t slot) const;
  // The display form of the pending name, without a length limit.
  std::u32string draft_text() const;

  // Empties the four names and the pending name: a new game, and a restart of the game.
  void clear() {
    for (std::string& name : names) name.clear();
    pending.clear();
  }

  std::uint8_t in_use = 0;  // 1 once a host screen is installed; stays for the session
  std::array<std::string, 4> names;
  std::vector<std::uint64_t> pending;
};

}  // namespace tamrok::game
