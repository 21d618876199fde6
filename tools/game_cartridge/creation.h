#pragma once

// Character creation's data: the page of types the new-game screen offers, each type's record in
// the monsters table, its name, its figure, and the layout tables of the type and name screens.

#include <array>
#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The four types of the first creation page (rows of the monsters table), in page order; the
// page's last four entries repeat them.
inline constexpr std::array<std::uint8_t, 4> kHeroTypes = {1, 2, 3, 4};
// Hit points and strength, defence, agility, magic of each type.
struct HeroType {
  const char* name;
  std::uint16_t hp;
  std::uint8_t stats[4];
};
inline constexpr std::array<HeroType, 4> kHeroes = {{{"FIGHTER", 60, {12, 10, 6, 2}},
                                                     {"MAGE", 35, {4, 5, 7, 14}},
                                                     {"THIEF", 45, {7, 6, 14, 4}},
                                                     {"MONK", 55, {10, 8, 9, 6}}}};

// What every type starts with: the sword (battle.h) and the herb (town.h), item ids.
inline constexpr std::array<std::uint8_t, 2> kStartingGear = {0x21, 0x01};

// The name entry's first sheet: capitals A-Z row by row from its top left, ten a row.
inline constexpr int kSheetColumns = 10;

void write_creation(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
