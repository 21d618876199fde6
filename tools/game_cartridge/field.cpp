#include "field.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "battle.h"
#include "field_map.h"
#include "image.h"
#include "layout.h"
#include "songs.h"
#include "town.h"

namespace tamrok::cartgen {
// Named, not anonymous: the generator builds in unity batches, where the town's own helpers of
// the same names would meet these.
namespace field_parts {

constexpr std::uint32_t kDestinations = 0x358945;    // 4 bytes: map, x, y, facing
constexpr std::uint32_t kEncounters = 0x350C3C;      // 8 bytes a set: rate, 7 formations
constexpr std::uint32_t kEncounterOdds = 0x350C31;   // 7 thresholds, descending
constexpr std::uint32_t kTravelRates = 0x350C38;     // a byte a travel mode

// The fields' grids lie in bank 0x24 of the field and battle space; they share the town's
// tileset (its grass, path and trees), so only the metatile tables are their own.
constexpr std::uint8_t kDataBank = 0x24;

// The town tileset's metatiles: grass, path and trees are 0, 1 and 2.
enum Ground : std::uint8_t { kGrass = 0, kPath = 1, kTree = 2 };
enum Attribute : std::uint8_t { kOpen = 0, kBlocked = 1, kMeadow = 2, kBackToTown = 3 };

constexpr std::uint8_t kDown = 0, kUp = 1;

// The fields from x 10, y 16: 'E' the gap back to the town, '=' the path, '.' grass by the path,
// 'm' the meadow, 'T' trees (also all around).
constexpr int kLeft = 10;
constexpr int kTop = 16;
constexpr std::array<std::string_view, 13> kPlan = {
    "TTTTTTTETTTTTTT",  // y 16
    "TTTTTT.=.TTTTTT",  // y 17 (arrival at x 17)
    "TTTTTT.=.TTTTTT",  // y 18
    "TTTTT..=..TTTTT",  // y 19
    "TTTTT..=..TTTTT",  // y 20
    "TmmmmmmmmmmmmmT",  // y 21: the meadow from x 11 to 23
    "TmmmmmmmmmmmmmT",  // y 22
    "TmmmmmmmmmmmmmT",  // y 23
    "TmmmmmmmmmmmmmT",  // y 24
    "TmmmmmmmmmmmmmT",  // y 25
    "TmmmmmmmmmmmmmT",  // y 26
    "TmmmmmmmmmmmmmT",  // y 27
    "TTTTTTTTTTTTTTT",  // y 28
};

char plan_at(int x, int y) { return plan_cell(kPlan, kLeft, kTop, x, y, 'T'); }

Ground ground_at(int x, int y) {
  switch (plan_at(x, y)) {
    case '=':
    case 'E': return kPath;
    case '.':
    case 'm': return kGrass;
    default: return kTree;
  }
}

Attribute attribute_at(int x, int y) {
  switch (plan_at(x, y)) {
    case '=':
    case '.': return kOpen;
    case 'm': return kMeadow;
    case 'E': return kBackToTown;
    default: return kBlocked;
  }
}

void write_map(std::span<std::uint8_t> rom) {
  FieldMap f;
  f.name = "the fields";
  f.map = kFieldMap;
  f.tileset = kTownTileset;  // the town's grounds: written with the town
  f.shared_tileset = true;
  f.data_bank = kDataBank;
  f.space = kSequelSpaces[1];
  f.song = kTownSong;  // the town's tune goes on
  f.metatiles = kTree + 1;
  f.filler = kTree;
  f.cell = [](int x, int y) { return static_cast<std::uint8_t>(ground_at(x, y)); };
  f.attribute = [](int x, int y) { return static_cast<std::uint8_t>(attribute_at(x, y)); };
  // Bits 14 and 12 block (kBlockedCellFlags); bits 6-7 name the encounter zone (1: the meadow's
  // setting); bit 15 with an event code in bits 8-13 is a step-on event.
  f.flag_word = [](int a) -> std::uint16_t {
    if (a == kOpen) return 0x0000;
    if (a == kMeadow) return 0x0040;
    if (a == kBackToTown) return static_cast<std::uint16_t>(0x8000 | kEventChangeMapByEntry << 8 | kFieldExitDestination);
    return kBlockedCellFlags;
  };
  // Zone 1: the meadow's encounter set, and the backdrop its battles show; zones 2 and 3: none.
  f.encounters = {kMeadowEncounters, kMeadowBackdrop, 0xFF, 0, 0xFF, 0};
  write_field_map(rom, f);
}

// Both ways between the town and the fields: entries of the change-map destinations.
void write_destinations(std::span<std::uint8_t> rom) {
  const std::uint8_t to_fields[4] = {kFieldMap, kFieldArrivalX, kFieldArrivalY, kDown};
  const std::uint8_t to_town[4] = {kTownMap, kTownEntranceX, kTownEntranceY, kUp};
  put(rom, kDestinations + 4u * kTownExitDestination, to_fields);
  put(rom, kDestinations + 4u * kFieldExitDestination, to_town);
}

// The meadow's encounter set: base rate 0 makes every roll a battle (rate x draw < 128), and
// every row names the sample formation. The odds' thresholds are all 0, so the first row is
// always chosen; every travel mode leaves the rate as it is (factor 1).
void write_encounters(std::span<std::uint8_t> rom) {
  std::array<std::uint8_t, 8> set;
  set.fill(kSampleFormation);
  set[0] = 0;
  put(rom, kEncounters + 8u * kMeadowEncounters, set);
  for (std::uint32_t k = 0; k < 7; ++k) put8(rom, kEncounterOdds + k, 0);
  for (std::uint32_t mode = 0; mode < 4; ++mode) put8(rom, kTravelRates + mode, 1);
}

}  // namespace field_parts

int field_ground_at(int x, int y) {
  return field_parts::ground_at(x, y);
}

void write_fields(std::span<std::uint8_t> rom) {
  field_parts::write_map(rom);
  field_parts::write_destinations(rom);
  field_parts::write_encounters(rom);
}

}  // namespace tamrok::cartgen
