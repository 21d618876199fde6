#pragma once

// The sample cartridge's town: a walled square with an inn, a shop and a herbalist who asks the
// traveller to carry a herb and gives it on the answer. Everything is written the game's way so
// that its own field, dialogue, inn and shop routines run it unchanged: the map record, tileset,
// packed grids, flag tables, the people list, the field event and dialogue command tables, the
// dialogue scripts in bank 0x35, the items the town deals in and the shop's stock.
//
// The constants are what a run needs to find its way: where the player enters, where each person
// stands and from which cell (facing up) the player talks to them, what is given and sold.

#include <cstdint>
#include <span>

namespace tamrok::cartgen {

// The town is map 1, where a new game begins (the game's new-game set-up puts the party there,
// at cell (17, 34), with no gold and an empty bag).
inline constexpr std::uint8_t kTownMap = 1;
inline constexpr std::uint8_t kTownTileset = 4;  // its tiles lie in bank 4 >> 2 = 1

// The entrance, where a new game starts: the foot of the path up to the square.
inline constexpr std::uint8_t kTownEntranceX = 17;
inline constexpr std::uint8_t kTownEntranceY = 34;

// The people. Each stands on open floor; the player talks from the cell below, facing up.
inline constexpr std::uint8_t kHerbalistX = 17;
inline constexpr std::uint8_t kHerbalistY = 28;
inline constexpr std::uint8_t kShopKeeperX = 23;
inline constexpr std::uint8_t kShopKeeperY = 22;
inline constexpr std::uint8_t kInnKeeperX = 11;
inline constexpr std::uint8_t kInnKeeperY = 22;
// A chest on the grass holding a gem, the traveller's first money: a new game has no gold, and
// the gem sells at the shop for half its price. Opened from the cell below, facing up.
inline constexpr std::uint8_t kChestX = 26;
inline constexpr std::uint8_t kChestY = 28;
inline constexpr std::uint8_t kChestFlag = 2;  // its acquired flag

// The way out: a gap in the trees below the entrance. Stepping on it changes map through entry
// kTownExitDestination of the change-map destinations (ROM 0x358945, 4 bytes an entry), which
// the fields write (field.h): the party arrives there.
inline constexpr std::uint8_t kTownExitX = 17;
inline constexpr std::uint8_t kTownExitY = 35;
inline constexpr std::uint8_t kTownExitDestination = 0x10;

// The field event codes of the cartridge's command table (ROM 0x358147) the town uses; the
// treasure markers' code 3 and the encounters' code 8 are fixed by the game's own producers.
inline constexpr std::uint8_t kEventShowDialogue = 0;
inline constexpr std::uint8_t kEventGrantItem = 3;
inline constexpr std::uint8_t kEventServiceMenu = 5;
// Change map to the destination entry the argument names (the code's bit 0 set: entries 0-255).
inline constexpr std::uint8_t kEventChangeMapByEntry = 9;

// The dialogue scripts (entries of the script index table at ROM 0x357B62).
inline constexpr std::uint8_t kHerbalistScript = 1;
inline constexpr std::uint8_t kHerbalistThanksScript = 2;
inline constexpr std::uint8_t kHerbalistGivenScript = 3;
// The packed event counter that remembers the gift (1 once the herb was given).
inline constexpr std::uint8_t kGiftCounter = 15;
// The acquired flag the gift's grant sets: a dialogue's field event queues pending value 1.
inline constexpr std::uint8_t kGiftFlag = 1;

// Items. The herb is given by the herbalist and sold in the shop; the shop sells a tonic too.
inline constexpr std::uint8_t kHerbItem = 0x01;
inline constexpr std::uint8_t kTonicItem = 0x02;
inline constexpr std::uint8_t kGemItem = 0x03;
inline constexpr std::uint8_t kGrantedItem = kHerbItem;
inline constexpr std::uint32_t kHerbPrice = 8;
inline constexpr std::uint32_t kTonicPrice = 30;
inline constexpr std::uint32_t kGemPrice = 100;
inline constexpr std::uint32_t kGemSalePrice = kGemPrice / 2;  // its uses are not counted
inline constexpr std::uint8_t kHerbUses = 1;
inline constexpr std::uint8_t kTonicUses = 1;
// What the remedies mend when used in battle (the power the battle's healing rolls from).
inline constexpr std::uint8_t kHerbPower = 20;
inline constexpr std::uint8_t kTonicPower = 60;

// The shop (row of the shops table) and the service-menu arguments the keepers' events carry:
// shops are numbered from argument 3, the inn is 0xF0.
inline constexpr std::uint8_t kTownShop = 0;
inline constexpr std::uint8_t kShopArgument = kTownShop + 3;
inline constexpr std::uint8_t kInnArgument = 0xF0;
// The inn charges one gold for every hit point the living members miss.
inline constexpr std::uint32_t kInnPricePerMissingHp = 1;

// The town's grounds in the order of its metatiles: grass, path, tree, wall, roof, door, then
// the shop's and the inn's signs; the colour (12-bit 0x0RGB) of pixel (x, y), each 0-15, of
// ground `ground`'s 16 x 16 picture. The Game Boy art draws the same grounds in greys.
std::uint16_t town_ground_colour(int ground, int x, int y);
// The ground of map cell (x, y) (x, y from -8 to 71): outside the town, trees.
int town_ground_at(int x, int y);

// Writes the town into a 4 MiB image (its own bytes only).
void write_town(std::span<std::uint8_t> rom);

}  // namespace tamrok::cartgen
