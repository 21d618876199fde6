#pragma once

// The sample cartridge's battle: one formation of two enemy groups, a sprout and a wisp, each
// one strong, with their statistics, gold, pictures and the actions they choose (the sprout's
// lash, the wisp's flame spell and lash); the battle backdrop the formation set draws; the
// action handlers the items name; the random table every draw of the game reads.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace tamrok::cartgen {

inline constexpr std::uint8_t kSampleFormation = 1;     // row of the formations table
inline constexpr std::uint8_t kMeadowBackdrop = 1;      // formation set: backdrop and picture
inline constexpr std::uint8_t kSproutMonster = 0x20;    // monsters table ids
inline constexpr std::uint8_t kWispMonster = 0x21;

struct EnemyKind {
  std::uint8_t id;
  std::uint16_t hp;
  std::uint8_t strength, defense, agility, magic;
  std::uint16_t gold;
};
inline constexpr EnemyKind kSprout{kSproutMonster, 14, 7, 2, 4, 1, 6};
// The wisp's flame burns a new hero (magic 2) for 12 to 14 of its 60 hit points.
inline constexpr EnemyKind kWisp{kWispMonster, 10, 3, 1, 6, 4, 9};
// The gold a won battle over the formation brings (one of each).
inline constexpr std::uint32_t kSampleFormationGold = kSprout.gold + kWisp.gold;

// Items the enemies act with; the flame is a spell the elemental magic handler casts.
inline constexpr std::uint8_t kLashItem = 0x20;
// Every new hero's weapon (creation.h lists it among the starting gear).
inline constexpr std::uint8_t kSwordItem = 0x21;
inline constexpr std::uint8_t kFlameItem = 0x67;
inline constexpr std::uint8_t kFlamePower = 2;
// A second spell, only ever learnt: a mutant's growth after a battle may teach it (the table of
// new abilities holds the two spells, the lash and the town's remedies).
inline constexpr std::uint8_t kFrostItem = 0x6B;

// Action indexes (an item's `action` byte) and the handlers they name in the table at ROM
// 0x360000 (offsets in bank 0x36).
inline constexpr std::uint8_t kRemedyAction = 0;     // potion healing (the town's remedies)
inline constexpr std::uint8_t kStrikeAction = 1;     // strength weapon
inline constexpr std::uint8_t kElementAction = 2;    // elemental magic

// Writes the battle content into a 4 MiB image (its own bytes only).
void write_battle(std::span<std::uint8_t> rom);

// The Game Boy edition's effect of the sword's hit, as its action record names it: the whole
// battlefield flashes (its white shown light grey) while a white cross with a black edge,
// kGameBoyCrossSize pixels square, stands centred over the struck enemy. The cross's pixel at
// (x, y) of its square: 0 clear, 1 white, 3 black.
inline constexpr std::uint8_t kSwordGameBoyEffect = 1;
inline constexpr int kGameBoyCrossSize = 32;
inline int game_boy_cross_pixel(int x, int y) {
  const int a = std::abs(x - y), b = std::abs(x + y - (kGameBoyCrossSize - 1));
  const int d = std::min(a, b);
  return d <= 1 ? 1 : d == 2 ? 3 : 0;
}

// Writes the Game Boy edition's battle effects: the sword's action record (among the Game Boy
// art's, which it writes after them) and the effect player that draws it.
void write_battle_game_boy_effects(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
