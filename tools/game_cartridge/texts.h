#pragma once

// The game's own texts (menus, screens, messages), written where the game reads them: a text
// whose place the game fixes goes there; every other one goes into a pool of its segment's bank,
// and the routine that loads it gets a few instructions at its entry that load each of its texts
// in order, as the game's code does. That is what the program's text-key recovery reads, so the
// natives find every text they need (a native declines when one of its texts has no place).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok::cartgen {

// Pools for the texts whose places the game leaves open, one per text segment's bank.
inline constexpr std::uint32_t kMenuTextPool = 0x34F000;    // segment 0x4000 (the town has 0x34E000)
inline constexpr std::uint32_t kFieldTextPool = 0x35E000;   // segment 0x5000
inline constexpr std::uint32_t kBattleTextPool = 0x38E000;  // segment 0x8000
inline constexpr std::uint32_t kTextPoolSize = 0x1000;

// Game bytes of `text` in the game's character set (ASCII goes to the full-width capitals and
// digits); throws on a character the set lacks.
std::vector<std::uint8_t> game_bytes(const std::string& text);

// Writes every text key's text and the loading stubs. Returns how many keys were placed.
std::size_t write_texts(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
