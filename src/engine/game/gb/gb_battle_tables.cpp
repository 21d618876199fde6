// Which battle animation carries each action's Game Boy effect, which animations only lead in
// to another, and over how many frames an effect starting on an animation is spread. The pairs
// were read off the Game Boy edition's battles: its effect plays where the action lands.

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "game/gb/gb_battle_effects.h"

namespace tamrok::game::gb {
namespace {

// (action item, animation ROM address), by action item.
constexpr std::array<std::pair<int, std::uint32_t>, 109> kGbNativeLandings = {{
    {0, 0x376C80},   {2, 0x376C80},   {5, 0x379480},   {17, 0x370160},  {19, 0x3796C0},
    {27, 0x372870},  {32, 0x370360},  {33, 0x370160},  {38, 0x370160},  {45, 0x370160},
    {47, 0x371700},  {49, 0x370160},  {51, 0x370160},  {52, 0x376C80},  {53, 0x370160},
    {54, 0x370160},  {55, 0x377440},  {56, 0x377660},  {57, 0x377860},  {58, 0x370770},
    {61, 0x3709A0},  {64, 0x370BC0},  {66, 0x371D00},  {67, 0x372110},  {68, 0x371060},
    {71, 0x371060},  {72, 0x377A6E},  {73, 0x379280},  {74, 0x372300},  {75, 0x3796C0},
    {103, 0x373090}, {104, 0x3756E0}, {105, 0x379AE0}, {106, 0x379090}, {107, 0x373370},
    {108, 0x378AA0}, {109, 0x3786A0}, {110, 0x373B50}, {111, 0x375F40}, {112, 0x377FC0},
    {113, 0x376A80}, {114, 0x370360}, {118, 0x371F00}, {119, 0x371F00}, {120, 0x3756E0},
    {121, 0x370360}, {123, 0x379480}, {124, 0x379480}, {128, 0x376C80}, {131, 0x378270},
    {135, 0x370360}, {136, 0x370360}, {137, 0x371900}, {138, 0x370360}, {139, 0x370360},
    {140, 0x371B00}, {143, 0x370160}, {147, 0x371900}, {148, 0x370360}, {149, 0x370570},
    {151, 0x371B00}, {152, 0x370360}, {155, 0x375F40}, {156, 0x375F40}, {157, 0x371B00},
    {159, 0x372C80}, {160, 0x377FC0}, {161, 0x376A80}, {162, 0x375F40}, {163, 0x375F40},
    {166, 0x376140}, {167, 0x370360}, {168, 0x376810}, {169, 0x3756E0}, {170, 0x3752F0},
    {171, 0x375930}, {172, 0x370360}, {175, 0x372C80}, {177, 0x3745B0}, {178, 0x376350},
    {179, 0x372C80}, {180, 0x375B40}, {181, 0x375D40}, {182, 0x376C80}, {185, 0x373090},
    {186, 0x378CB0}, {187, 0x373570}, {188, 0x375F40}, {190, 0x376140}, {191, 0x374040},
    {192, 0x374410}, {193, 0x374980}, {194, 0x374300}, {197, 0x371500}, {201, 0x373B50},
    {205, 0x377FC0}, {217, 0x371060}, {229, 0x370360}, {232, 0x371500}, {233, 0x376140},
    {235, 0x377140}, {236, 0x372C80}, {237, 0x372E80}, {238, 0x376C80}, {240, 0x377140},
    {242, 0x376ED0}, {243, 0x377140}, {244, 0x377140}, {245, 0x377140},
}};

// Missiles, trails, thrown rocks, spell openings and flashes: the action lands later.
constexpr std::array<std::uint32_t, 16> kLeadIns = {
    0x370DC0, 0x371270, 0x372690, 0x373780, 0x373970, 0x374140, 0x3747D0, 0x374F00,
    0x375100, 0x375490, 0x3765E0, 0x378130, 0x3784B0, 0x3788B0, 0x378EA0, 0x379AE0,
};

// (animation ROM address, frames), by address.
constexpr std::array<std::pair<std::uint32_t, int>, 71> kGbNativeDurations = {{
    {0x370160, 33},  {0x370360, 57},  {0x370570, 25},  {0x370770, 73},  {0x3709A0, 61},
    {0x370BC0, 37},  {0x370DC0, 59},  {0x371060, 25},  {0x371270, 12},  {0x371500, 85},
    {0x371700, 69},  {0x371900, 37},  {0x371B00, 31},  {0x371D00, 111}, {0x371F00, 61},
    {0x372110, 32},  {0x372300, 357}, {0x372690, 56},  {0x372870, 45},  {0x372A70, 79},
    {0x372C80, 53},  {0x372E80, 61},  {0x373090, 172}, {0x373370, 85},  {0x373570, 106},
    {0x373780, 41},  {0x373970, 73},  {0x373B50, 361}, {0x374040, 396}, {0x374140, 91},
    {0x374300, 91},  {0x374410, 218}, {0x3745B0, 218}, {0x3747D0, 86},  {0x374980, 93},
    {0x374B10, 36},  {0x374F00, 58},  {0x375100, 46},  {0x3752F0, 100}, {0x375490, 59},
    {0x3756E0, 83},  {0x375930, 85},  {0x375B40, 49},  {0x375D40, 65},  {0x375F40, 58},
    {0x376140, 55},  {0x376350, 121}, {0x3765E0, 99},  {0x376810, 37},  {0x376A80, 40},
    {0x376C80, 105}, {0x376ED0, 115}, {0x377140, 91},  {0x377440, 101}, {0x377660, 81},
    {0x377860, 49},  {0x377A6E, 808}, {0x377FC0, 76},  {0x378130, 57},  {0x378270, 105},
    {0x3784B0, 29},  {0x3786A0, 65},  {0x3788B0, 49},  {0x378AA0, 127}, {0x378CB0, 73},
    {0x378EA0, 49},  {0x379090, 33},  {0x379280, 113}, {0x379480, 105}, {0x3796C0, 105},
    {0x379AE0, 41},
}};

// The lookups below are binary searches and would miss entries in an unsorted table. The check
// also catches an entry removed without lowering the array's size: the spare place at the end
// becomes {0, 0}, which is out of order.
static_assert(std::is_sorted(kGbNativeLandings.begin(), kGbNativeLandings.end()));
// Kept in ascending order for the binary search in lead_in_animation; a new address must go in its
// sorted place.
static_assert(std::is_sorted(kLeadIns.begin(), kLeadIns.end()));
// Pairs compare by address first, then by frames. Two entries with the same address could
// therefore pass this check, and find_pair would return the one with fewer frames.
static_assert(std::is_sorted(kGbNativeDurations.begin(), kGbNativeDurations.end()));

// Finds the entry whose first member equals `key`, or returns the table's end. The table must be
// sorted by that member. The result points into the table passed in, so that table has to outlive
// it.
template <typename Table, typename Key>
auto find_pair(const Table& table, Key key) {
  // Only the key is compared, since the caller does not know the second member it is looking for.
  const auto at = std::lower_bound(table.begin(), table.end(), key,
                                   [](const auto& entry, Key k) { return entry.first < k; });
  // lower_bound stops at the first entry not below the key, which need not be a match: action 1
  // stops at the entry for action 2 and must count as not found. The end is tested first because
  // it cannot be read.
  return at != table.end() && at->first == key ? at : table.end();
}

}  // namespace

// Action 0 is a real entry and gives 0x376C80. The 0 returned for an unlisted action cannot be
// mistaken for a landing, as no entry holds address 0; begin_battle_effect then falls back on
// lead_in_animation.
std::uint32_t landing_animation(int action) {
  const auto at = find_pair(kGbNativeLandings, action);
  return at != kGbNativeLandings.end() ? at->second : 0;
}

// The answer does not depend on the action, so it suits only actions without a pair: 0x379AE0 is a
// lead-in here and yet the landing of action 105.
bool lead_in_animation(std::uint32_t rom) {
  return std::binary_search(kLeadIns.begin(), kLeadIns.end(), rom);
}

// Lead-ins have durations here too, so a listed address does not mean that an effect starts on it.
// begin_battle_effect raises the 0 of an unlisted address to 1, which shows the effect's first
// frame at the start and its last from the next frame count on.
int animation_duration(std::uint32_t rom) {
  const auto at = find_pair(kGbNativeDurations, rom);
  return at != kGbNativeDurations.end() ? at->second : 0;
}

}  // namespace tamrok::game::gb
