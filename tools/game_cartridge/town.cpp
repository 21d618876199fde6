#include "town.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "field_map.h"
#include "game/text/dialogue_runs.h"
#include "game_text.h"
#include "image.h"
#include "intro.h"
#include "layout.h"
#include "songs.h"
#include "text_sites.h"
#include "tile_art.h"
#include "world_map.h"

namespace tamrok::cartgen {
namespace {

// --- Where the game reads what the town is made of ---

constexpr std::uint32_t kPeopleLists = 0x354384;     // a word a map, offsets in bank 0x35
constexpr std::uint32_t kFieldBank = 0x350000;
constexpr std::uint32_t kEventCommands = 0x358147;     // 16 words, by event code
constexpr std::uint32_t kDialogueCommands = 0x354836;  // 4 words, by command byte >> 4
constexpr std::uint32_t kScriptIndex = 0x357B62;       // a word a script
constexpr std::uint32_t kSpriteSegments = 0x393F70;    // 4 bytes a sprite set
constexpr std::uint32_t kSpriteOffsets = 0x3940B0;     // 4 bytes a sprite set

constexpr std::uint32_t kItemRecordOffsets = 0x3941E0;  // a word an item, in segment 0x9000
constexpr std::uint16_t kItemRecords = 0x43E0;          // 8 bytes an item
constexpr std::uint32_t kItemNames = 0x394BE0;          // 8 glyphs an item
constexpr std::uint32_t kItemDescriptions = 0x3953E0;   // 27 glyphs an item
constexpr std::uint32_t kItemPrices = 0x34C127;         // u32 an item
constexpr std::uint32_t kShops = 0x34C527;              // 10 item ids a shop

constexpr std::uint32_t kShopCommandHandlers = 0x349DBE;  // buy, sell, leave
constexpr std::uint32_t kShopLeave = 0x349DC4;            // between the table and the sell menu
constexpr std::uint32_t kPurchaseHandlers = 0x34A253;     // onto a member, into the bag
constexpr std::uint32_t kInnChoiceHandlers = 0x348DED;    // stay, leave

// --- Where the town puts what the layout leaves free ---

constexpr std::uint8_t kDataBank = 0x20;  // port value of the map's packed data
constexpr std::uint16_t kPalettes = 0x4000;      // in bank 0x0F
constexpr std::uint16_t kTilePalettes = 0x4100;  // in bank 0x0F
constexpr std::uint16_t kPeopleList = 0x6000;    // in bank 0x35
// The scripts lie in bank 0x35 past the game's last routine, clear of the stretches the text
// layer knows as the game's dialogue runs: it serves a run from the text table from the run's
// first byte to its end, so a jump or an event token read there would act on the table's copy,
// and a translation of the run would replace the script's tokens.
constexpr std::uint16_t kScripts = 0xE000;
constexpr std::uint16_t kScriptsEnd = 0xE800;
// Except the herbalist's question (town.h): its script starts in the free bytes before the run
// and jumps on to the answer from the free bytes after it.
constexpr auto kQuestionRun = static_cast<std::uint16_t>(kHerbalistQuestionRun);
constexpr std::uint16_t kQuestionLead = 6;  // the gift test and its jump
constexpr std::uint16_t kPeopleTiles = 0x7000;   // in bank 0x35 (segment 0x5000)
constexpr std::uint16_t kPeoplePalettes = 0x7800;
constexpr std::uint8_t kPeopleSprites = 62;  // the sprite set the townsfolk share
// Menu texts: in bank 0x34 and 0x35 past the last of the game's routines and tables.
constexpr RomRange kMenuTextArea{0x34E000, 0x34F000};
constexpr RomRange kFieldTextArea{0x35E800, 0x35EA00};
constexpr int kPeoplePoses = 8;
// Treasure markers draw with sprite set 0x48 (pose 0 shut, 1 open) in palette slot 7, which
// holds the menu palette on the field.
constexpr std::uint8_t kChestSprites = 0x48;
constexpr std::uint16_t kChestTiles = 0x7880;  // in bank 0x35, two poses

// --- The map ---

// Metatiles, one per kind of ground; attribute classes say which can be walked on.
enum Ground : std::uint8_t { kGrass, kPath, kTree, kWall, kRoof, kDoor, kShopSign, kInnSign };
constexpr int kGrounds = 8;
enum Attribute : std::uint8_t { kOpen = 0, kBlocked = 1, kGate = 2, kToFields = 3 };

constexpr bool walkable(Ground g) { return g == kGrass || g == kPath; }

// The town in map cells from (5, 16): trees around a square, the inn at the upper left, the shop
// at the upper right, a path from the entrance at the bottom up to both doors.
constexpr int kTownLeft = 5;
constexpr int kTownTop = 16;
constexpr std::array<std::string_view, 20> kPlan = {
    "TTTTTTTTTTTTTTTTTTTTTTTTT",  // y 16
    "T.......................T",  // y 17
    "T..RRRRRR.......RRRRRR..T",  // y 18
    "T..RRRRRR.......RRRRRR..T",  // y 19
    "T..WWIWWW.......WWWSWW..T",  // y 20
    "T..WWWDWW.......WWDWWW..T",  // y 21
    "T.....=...........=.....T",  // y 22 (keepers at x 11 and 23)
    "T.....=...........=.....T",  // y 23
    "T.....=============.....T",  // y 24
    "T...........=...........T",  // y 25
    "T...........=...........T",  // y 26
    "T...........=...........T",  // y 27
    "T...........=...........T",  // y 28 (herbalist at x 17)
    "T...........=...........T",  // y 29
    "T...........=...........T",  // y 30
    "T...........=...........T",  // y 31
    "T...........=...........T",  // y 32
    "T...........=...........T",  // y 33
    "G...........=...........T",  // y 34 (entrance at x 17; the west gate at x 5)
    "TTTTTTTTTTTTETTTTTTTTTTTT",  // y 35 (the way out to the fields at x 17)
};

char plan_at(int x, int y) { return plan_cell(kPlan, kTownLeft, kTownTop, x, y, 'T'); }

Ground ground_at(int x, int y) {
  switch (plan_at(x, y)) {
    case 'G': return kGrass;  // the west gate out to the world
    case '.': return kGrass;
    case '=':
    case 'E': return kPath;  // the gap in the trees down to the fields
    case 'R': return kRoof;
    case 'W': return kWall;
    case 'D': return kDoor;
    case 'S': return kShopSign;
    case 'I': return kInnSign;
    default: return kTree;
  }
}

// Colours (12-bit, 0x0RGB) of the town's palette: index 0 is the field's backdrop.
constexpr std::array<std::uint16_t, 16> kTownColours = {
    0x000, 0x4A3, 0x6C4, 0xCB7, 0xA95, 0x263, 0x642, 0xDDC,
    0xA54, 0x733, 0x912, 0x421, 0xFD3, 0x36B, 0x111, 0xFFF};

// The colour index of pixel (x, y) (0-15 each) of a ground's 16 x 16 picture.
std::uint8_t ground_pixel(Ground g, int x, int y) {
  const int h = (x * 7 + y * 13 + x * y) % 17;  // a fixed scatter, the same on every cell
  switch (g) {
    case kGrass: return h == 0 ? 2 : 1;
    case kPath: return h == 3 ? 4 : 3;
    case kTree: {
      const int dx = x - 8, dy = y - 6;
      if (dx * dx + dy * dy < 36) return h < 4 ? 2 : 5;
      return (x >= 7 && x <= 8 && y >= 11 && y <= 14) ? 6 : 1;
    }
    case kWall: {
      const int row = y / 4;
      const bool mortar = y % 4 == 3 || (x + (row % 2) * 4) % 8 == 0;
      return mortar ? 7 : 8;
    }
    case kRoof: return ((x + y) / 3) % 2 == 0 ? 9 : 10;
    case kDoor:
      if (x >= 4 && x <= 11 && y >= 3) return (x == 10 && y == 9) ? 12 : 11;
      return ground_pixel(kWall, x, y);
    case kShopSign: {  // a gold coin on a board
      const int dx = x - 8, dy = y - 8;
      if (dx * dx + dy * dy < 20) return (dx * dx + dy * dy < 6) ? 3 : 12;
      return (x >= 2 && x <= 13 && y >= 2 && y <= 13) ? 6 : ground_pixel(kWall, x, y);
    }
    case kInnSign:  // a bed on a board
      if (x >= 3 && x <= 12 && y >= 7 && y <= 10) return x <= 5 ? 15 : 13;
      return (x >= 2 && x <= 13 && y >= 2 && y <= 13) ? 6 : ground_pixel(kWall, x, y);
  }
  return 0;
}

void write_map(std::span<std::uint8_t> rom) {
  FieldMap f;
  f.name = "the town";
  f.map = kTownMap;
  f.tileset = kTownTileset;
  f.data_bank = kDataBank;
  f.space = kTownSpace;
  f.song = kTownSong;
  f.metatiles = kGrounds;
  f.filler = kTree;  // unused metatiles repeat the trees
  f.palettes = kPalettes;
  f.tile_palettes = kTilePalettes;
  f.colours = kTownColours;
  f.cell = [](int x, int y) { return static_cast<std::uint8_t>(ground_at(x, y)); };
  f.attribute = [](int x, int y) {
    const char c = plan_at(x, y);
    return static_cast<std::uint8_t>(c == 'G' ? kGate : c == 'E' ? kToFields : walkable(ground_at(x, y)) ? kOpen : kBlocked);
  };
  // Blocked cells: kBlockedCellFlags, no step and no A-button event. The gate's word is a step-on event (bit 15) with code 14,
  // leaving the area by the town's exit to the world; the gap's changes map (code 9) to the
  // fields' arrival, the change-map destination the argument names.
  f.flag_word = [](int a) {
    if (a == kToFields) return static_cast<std::uint16_t>(0x8000 | kEventChangeMapByEntry << 8 | kTownExitDestination);
    return static_cast<std::uint16_t>(a == kOpen ? 0x0000 : a == kGate ? 0x8E00 | kTownWorldExit : kBlockedCellFlags);
  };
  f.pixel = [](int m, int x, int y) { return ground_pixel(Ground(m), x, y); };
  write_field_map(rom, f);

  // The story intro's field scenes show the town: their maps are the town's grids and tileset,
  // under the intro's music (a map whose song differs from the one playing would change it).
  for (const std::uint8_t map : kIntroFieldMaps) {
    FieldMap scene = f;
    scene.name = "the intro's town";
    scene.map = map;
    scene.song = kIntroSong;
    scene.shared_tileset = true;
    write_field_map(rom, scene);
  }
}

// --- The people ---

// A townsperson seen from the front: hair, face, a robe in the row's colour, feet.
std::uint8_t person_pixel(int x, int y) {
  const int dx = x - 8;
  if (y >= 1 && y <= 3 && dx >= -3 && dx <= 2) return 1;                    // hair
  if (y >= 4 && y <= 6 && dx >= -3 && dx <= 2) return (y == 5 && (dx == -2 || dx == 1)) ? 4 : 2;
  if (y >= 7 && y <= 13 && dx >= -4 - (y - 7) / 3 && dx <= 3 + (y - 7) / 3) return 3;  // robe
  if (y == 14 && (dx == -3 || dx == -2 || dx == 1 || dx == 2)) return 4;      // feet
  return 0;                                                                   // clear
}

// A wooden chest in the menu palette's colours (1 outline, 7 and 8 wood, 12 the gold lock); open,
// its lid stands up behind it and the inside shows dark.
int chest_pixel(bool open, int x, int y) {
  if (x < 1 || x > 14) return 0;
  const bool outline = x == 1 || x == 14;
  if (!open) {
    if (y < 4 || y > 14) return 0;
    if (outline || y == 4 || y == 14 || y == 8) return 1;
    if (y == 9 && (x == 7 || x == 8)) return 12;
    return y < 8 ? 7 : 8;
  }
  if (y < 1 || y > 14) return 0;
  if (y <= 6) return (outline || y == 1 || y == 6) ? 1 : 7;  // the raised lid
  if (outline || y == 14 || y == 7) return 1;
  return y < 10 ? 1 : 8;
}

void write_people(std::span<std::uint8_t> rom) {
  put16(rom, kSpriteSegments + 4u * kPeopleSprites, 0x5000);
  put16(rom, kSpriteSegments + 4u * kPeopleSprites + 2, 0x5);  // linear 0x5xxxx for the DMA
  put16(rom, kSpriteOffsets + 4u * kPeopleSprites, kPeopleTiles);
  put16(rom, kSpriteOffsets + 4u * kPeopleSprites + 2, kPeoplePalettes);
  for (int pose = 0; pose < kPeoplePoses; ++pose) {
    for (int j = 0; j < 4; ++j) {
      put(rom, kFieldBank + kPeopleTiles + 128u * static_cast<std::uint32_t>(pose) + 32u * static_cast<std::uint32_t>(j),
          pack_quarter(person_pixel, j));
    }
  }
  // Palette rows: 0 the herbalist (green robe), 1 the shop keeper (blue), 2 the inn keeper (red).
  constexpr std::array<std::uint16_t, 3> kRobes = {0x393, 0x36C, 0xB33};
  for (std::uint32_t row = 0; row < kRobes.size(); ++row) {
    put_colours(rom, kFieldBank + kPeoplePalettes + 32 * row,
                {0x000, 0x532, 0xFCA, kRobes[row], 0x211, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }

  put16(rom, kSpriteSegments + 4u * kChestSprites, 0x5000);
  put16(rom, kSpriteSegments + 4u * kChestSprites + 2, 0x5);
  put16(rom, kSpriteOffsets + 4u * kChestSprites, kChestTiles);
  put16(rom, kSpriteOffsets + 4u * kChestSprites + 2, kPeoplePalettes);
  for (int pose = 0; pose < 2; ++pose) {
    for (int j = 0; j < 4; ++j) {
      put(rom, kFieldBank + kChestTiles + 128u * static_cast<std::uint32_t>(pose) + 32u * static_cast<std::uint32_t>(j),
          pack_quarter([pose](int x, int y) { return chest_pixel(pose == 1, x, y); }, j));
    }
  }

  if (!kTownFieldBankSpace.holds(kFieldBank + kPeopleList, kChestTiles + 256u - kPeopleList)) {
    throw std::length_error("the town's people outgrow their room");
  }
  put16(rom, kPeopleLists + 2u * kTownMap, kPeopleList);
  // The intro's walkers are the townspeople.
  for (const std::uint8_t map : kIntroFieldMaps) put16(rom, kPeopleLists + 2u * map, kPeopleList);
  std::vector<std::uint8_t> list;
  // Palette slots 1-6: the three robes, then the first again.
  for (std::uint8_t row : {0, 1, 2, 0, 0, 0}) {
    list.push_back(kPeopleSprites);
    list.push_back(row);
  }
  // Everyone is there whatever the story's progress (counter 0 from 0 to 14).
  const auto person = [&list](std::uint8_t x, std::uint8_t y, std::uint8_t event, std::uint8_t argument,
                              std::uint8_t slot) {
    for (std::uint8_t b : {std::uint8_t{0}, std::uint8_t{0x0F}, std::uint8_t{0}, x, y, event, argument, slot}) {
      list.push_back(b);
    }
  };
  person(kHerbalistX, kHerbalistY, kEventShowDialogue, kHerbalistScript, 1);
  person(kShopKeeperX, kShopKeeperY, kEventServiceMenu, kShopArgument, 2);
  person(kInnKeeperX, kInnKeeperY, kEventServiceMenu, kInnArgument, 3);
  // The chest: a treasure marker, shut while its flag is clear, opened by its pickup.
  for (std::uint8_t b : {std::uint8_t{0xFE}, kChestFlag, std::uint8_t{0}, kChestX, kChestY, std::uint8_t{0},
                         kGemItem, std::uint8_t{0}}) {
    list.push_back(b);
  }
  list.push_back(0xFF);
  put(rom, kFieldBank + kPeopleList, list);
}

// --- Walking ---

// The field's direction tables: direction d is 0 down, 1 up, 2 left, 3 right (the field's main
// loop turns X3, X1, X4 and X2 into them). The player's figure has one pose per direction, pose
// d; every delta table (the step, the scripted step, the forward-cell and adjacent-person tests,
// the cell faced when A is pressed) moves one cell that way. No travel mode masks terrain or
// changes speed; no floor slides (the masks never let a step's delta through).
void write_walking(std::span<std::uint8_t> rom) {
  constexpr std::uint16_t kDeltas[4] = {0x0100, 0xFF00, 0x00FF, 0x0001};
  for (std::uint32_t d = 0; d < 4; ++d) {
    for (const std::uint32_t table : {0x35097Bu, 0x350983u, 0x35079Cu, 0x350721u, 0x350B5Cu}) {
      put16(rom, table + 2 * d, kDeltas[d]);
    }
    put16(rom, 0x350ABB + 2 * d, 0xFFFF);
    put8(rom, 0x350977 + d, static_cast<std::uint8_t>(d));  // pose while stepping
    put8(rom, 0x350324 + d, static_cast<std::uint8_t>(d));  // pose when the field is built
    put8(rom, 0x3506E5 + d, 0);                             // terrain mask by travel mode
    put8(rom, 0x350900 + d, 0);                             // speed shift by travel mode
  }
}

// --- Field events and dialogue ---

// The cartridge's field event command table. The game's producers fix three codes (3, the
// treasure markers' pickup; 8, the encounter's battle; 12, the vehicle action); the rest is this
// cartridge's choice. Offsets are the command routines' in bank 0x35.
void write_event_commands(std::span<std::uint8_t> rom) {
  constexpr std::array<std::uint16_t, 16> kCommands = {
      0x8167,  // 0 show a dialogue
      0x818E,  // 1 continue a dialogue
      0x82FF,  // 2 change map
      0x81A8,  // 3 grant an item with its message (pickups)
      0x827E,  // 4 grant an item, making room
      0x82A4,  // 5 inn, temple, recruitment or shop
      0x8404,  // 6 sound
      0x848A,  // 7 relocate a vehicle
      0x845A,  // 8 battle
      0x82FF,  // 9 change map
      0x85CC,  // 10 move or turn a character
      0x870D,  // 11 screen effect
      0x84E2,  // 12 board or leave a vehicle
      0x87F2,  // 13 extended commands
      0x8391,  // 14 leave the area
      0x87F2,  // 15 extended commands
  };
  for (std::uint32_t i = 0; i < kCommands.size(); ++i) put16(rom, kEventCommands + 2 * i, kCommands[i]);
  // The dialogue commands by the command byte's high nibble: counter test, HP change, item
  // test, counter update.
  constexpr std::array<std::uint16_t, 4> kDialogue = {0x483E, 0x4863, 0x48C6, 0x492E};
  for (std::uint32_t i = 0; i < kDialogue.size(); ++i) put16(rom, kDialogueCommands + 2 * i, kDialogue[i]);
}

// A dialogue script assembled from text and tokens. Text bytes are glyph codes + 0x20.
class Script {
 public:
  Script& text(std::string_view line) {
    for (std::uint8_t code : game_text(line)) bytes_.push_back(static_cast<std::uint8_t>(code + 0x20));
    return *this;
  }
  Script& line(std::string_view line) { return text(line).token({0x0D}); }
  Script& token(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  Script& wait() { return token({0x13}); }
  Script& clear() { return token({0x0E}); }
  Script& jump(std::uint8_t script) { return token({0x12, 0x00, script}); }
  Script& end() { return token({0x00}); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The herbalist asks whether the traveller will take a herb; the answer (A) brings the herb
// with the game's own "obtained" message. Once given, counter 15 turns the talk to thanks.
// A full bag gives nothing and leaves the counter, so the offer stands.
std::vector<std::pair<std::uint8_t, Script>> town_scripts() {
  std::vector<std::pair<std::uint8_t, Script>> scripts;
  Script answer;
  answer.wait()
      .clear()
      .line("THEN HERE IS ONE.")
      .text("IT MENDS SMALL WOUNDS.")
      .wait()
      .token({0x01, kEventGrantItem, kGrantedItem})
      .token({0x11, 0x20, kGrantedItem})  // the herb is in the bag:
      .jump(kHerbalistGivenScript)        // remember the gift
      .end();
  Script thanks;
  thanks.line("HOW IS THE HERB?").text("COME BACK ANY TIME.").end();
  Script given;
  given.token({0x11, 0x30, static_cast<std::uint8_t>(kGiftCounter << 4 | 1)}).end();
  scripts.emplace_back(kHerbalistAnswerScript, answer);
  scripts.emplace_back(kHerbalistThanksScript, thanks);
  scripts.emplace_back(kHerbalistGivenScript, given);
  return scripts;
}

// The question's script: the gift test, the question's text on the run, the jump to the answer.
Script question_script() {
  Script ask;
  ask.token({0x11, static_cast<std::uint8_t>(0x00 | kGiftCounter), 0x11})  // counter = 1:
      .jump(kHerbalistThanksScript)                                        // thanks instead
      .line("A FINE DAY, TRAVELLER.")
      .line("MY HERBS GROW WELL.")
      .text("WILL YOU TAKE ONE?")
      .jump(kHerbalistAnswerScript);
  return ask;
}

void write_scripts(std::span<std::uint8_t> rom) {
  const Script ask = question_script();
  const game::DialogueRun* run = game::dialogue_run_at(kFieldBank + kQuestionRun);
  if (run == nullptr || run->end - run->first + kQuestionLead + 3 != ask.bytes().size()) {
    throw std::logic_error("the herbalist's question does not fill its dialogue run");
  }
  const auto start = static_cast<std::uint16_t>(kQuestionRun - kQuestionLead);
  put16(rom, kScriptIndex + 2u * kHerbalistScript, start);
  put(rom, kFieldBank + start, ask.bytes());
  std::uint16_t at = kScripts;
  for (const auto& [index, script] : town_scripts()) {
    put16(rom, kScriptIndex + 2u * index, at);
    put(rom, kFieldBank + at, script.bytes());
    at = static_cast<std::uint16_t>(at + script.bytes().size());
  }
  if (at > kScriptsEnd) throw std::length_error("the town's scripts outgrow their room");
}

// --- Items, the shop and the inn ---

struct Item {
  std::uint8_t id;
  std::uint8_t uses;
  std::uint8_t power;  // a remedy's healing in battle; 0: not a remedy
  std::uint32_t price;
  std::string_view name;         // one word: the "obtained" message ends a name at its blank
  std::string_view description;  // 26 glyphs show in the shop
};

constexpr std::uint8_t kUncounted = 0xFE;  // an item whose uses are not counted
constexpr std::array<Item, 3> kItems = {{
    {kHerbItem, kHerbUses, kHerbPower, kHerbPrice, "HERB", "MENDS SMALL WOUNDS."},
    {kTonicItem, kTonicUses, kTonicPower, kTonicPrice, "TONIC", "MENDS DEEP WOUNDS."},
    {kGemItem, kUncounted, 0, kGemPrice, "GEM", "A GEM THAT SELLS WELL."},
}};

void write_items(std::span<std::uint8_t> rom) {
  for (const Item& item : kItems) {
    const auto record = static_cast<std::uint16_t>(kItemRecords + 8 * item.id);
    put16(rom, kItemRecordOffsets + 2u * item.id, record);
    // flags, target, action, uses, power, passive bits, byte 6, byte 7. A remedy can be chosen
    // in battle (flags bit 0) for one member of the party (target 0); its action 0 is the
    // healing the battle's handler table names first (battle.h).
    const std::uint8_t flags = item.power != 0 ? 0x01 : 0x00;
    const std::uint8_t bytes[8] = {flags, 0, 0, item.uses, item.power, 0, 0, 0};
    put(rom, 0x390000 + record, bytes);
    put(rom, kItemNames + 8u * item.id, game_text_field(item.name, 8));
    put(rom, kItemDescriptions + 27u * item.id, game_description_record(item.description));
    for (std::uint32_t b = 0; b < 4; ++b) {
      put8(rom, kItemPrices + 4u * item.id + b, static_cast<std::uint8_t>(item.price >> (8 * b)));
    }
  }
  // Item 255's description is the blank one the shop shows between items.
  put(rom, kItemDescriptions + 27u * 255, game_description_record(""));

  std::array<std::uint8_t, 10> stock;
  stock.fill(0xFF);
  stock[0] = kHerbItem;
  stock[1] = kTonicItem;
  put(rom, kShops + 10u * kTownShop, stock);

  // The shop's commands: buy, sell, and leave, which is cartridge code of its own: it returns
  // with the carry set, which closes the shop.
  put16(rom, kShopCommandHandlers, 0xA057);
  put16(rom, kShopCommandHandlers + 2, 0x9DF5);
  put16(rom, kShopCommandHandlers + 4, static_cast<std::uint16_t>(kShopLeave));
  const std::uint8_t leave[2] = {0xF9, 0xC3};  // stc; ret
  put(rom, kShopLeave, leave);
  // The question opens on its second row (the shop presets that cursor to 1): the bag.
  put16(rom, kPurchaseHandlers, 0xA28A);      // onto a member's equipment
  put16(rom, kPurchaseHandlers + 2, 0xA473);  // into the bag
  put16(rom, kInnChoiceHandlers, 0x8E22);     // stay
  put16(rom, kInnChoiceHandlers + 2, 0x8E1A);  // leave
}


// --- The inn's, the shop's and the pickups' texts ---

// Amounts are drawn over the blanks in front of the unit.
constexpr std::string_view kAmount = "      G";
constexpr std::string_view kBlankLine = "                          ";

constexpr std::string_view kInnScreen[] = {"INN", "REST HERE TONIGHT?", "THE PRICE IS", "STAY",
                                           "EXIT", kAmount, kAmount};
constexpr std::string_view kInnMemberSummary[] = {"HT", "HP   / "};
constexpr std::string_view kMenuErrorBox[] = {kBlankLine};
constexpr std::string_view kInnMessageLines[] = {kBlankLine, kBlankLine, kBlankLine};
constexpr std::string_view kShopSellMenu[] = {"WHAT WILL YOU SELL?", "NOTHING TO SELL.",
                                              "CANNOT SELL THAT."};
constexpr std::string_view kConfirmPurchase[] = {"YOU LACK THE GOLD."};
constexpr std::string_view kBuyAndEquip[] = {"WHO WILL WEAR IT?", "CANNOT WEAR THAT.",
                                             "NO ROOM TO WEAR IT.", " IS WORN. THANKS!",
                                             "ANYTHING ELSE?"};
constexpr std::string_view kBuyIntoBag[] = {"YOUR BAG IS FULL.", " IS YOURS. THANKS!"};
constexpr std::string_view kPurchaseQuestion[] = {"WHERE SHALL IT GO?", "WEAR", "BAG"};
constexpr std::string_view kSaleQuestion[] = {"SELL IT FOR", "YES", "NO"};
constexpr std::string_view kShopStockPage[] = {kAmount};
constexpr std::string_view kShopStockItem[] = {kAmount};
// The command window (four columns from column 25, its frame included) holds two cells a row:
// the commands are the first two letters of the words the message above them spells out.
constexpr std::string_view kShopMainScreen[] = {"SHOP", "SHOP", "BUY, SELL OR EXIT?",
                                                "BU", "SE", "EX", kAmount};
constexpr std::string_view kShopMemberScreen[] = {"WHO?"};
constexpr std::string_view kShopSaleInventory[] = {kAmount};
constexpr std::string_view kPickupBagFull[] = {"YOUR BAG IS FULL."};

// Text-loading routines by entry (the game's addresses), each with its keys' texts.
constexpr RoutineTexts kServiceTexts[] = {
    {0x348F2B, kInnScreen},          // draw_inn_screen
    {0x34928F, kInnMemberSummary},   // draw_inn_member_summary
    {0x349545, kMenuErrorBox},       // wait_menu_error_message
    {0x34959A, kInnMessageLines},    // clear_inn_message
    {0x349DF5, kShopSellMenu},       // run_shop_sell_menu
    {0x34A14E, kConfirmPurchase},    // confirm_shop_purchase
    {0x34A28A, kBuyAndEquip},        // buy_and_equip_shop_item
    {0x34A473, kBuyIntoBag},         // buy_shop_item_into_inventory
    {0x34A520, kPurchaseQuestion},   // draw_shop_purchase_confirmation
    {0x34A57F, kSaleQuestion},       // draw_shop_sale_confirmation
    {0x34A67A, kShopStockPage},      // draw_shop_stock_page
    {0x34A7A3, kShopStockItem},      // draw_shop_stock_item
    {0x34A9B7, kShopMainScreen},     // draw_shop_main_screen
    {0x34AABA, kShopMemberScreen},   // draw_shop_equipment_member_screen
    {0x34AB69, kShopSaleInventory},  // draw_shop_sale_inventory
    {0x3581A8, kPickupBagFull},      // event_grant_item_with_message
};

// The menus' error messages: a table of ten offsets in bank 0x34 (message 1 is the inn's and
// the shop's "not enough gold", message 4 the inn's good night).
constexpr std::uint32_t kMenuErrors = 0x349586;
constexpr std::string_view kMenuErrorTexts[10] = {
    "CANNOT DO THAT.",        "NOT ENOUGH GOLD.",      "NOTHING TO USE.",  "NO ROOM LEFT.",
    "REST WELL. GOOD NIGHT!", "CANNOT USE THAT HERE.", "NOBODY NEEDS IT.", "CANNOT EQUIP THAT.",
    "NOTHING HAPPENED.",      "NOT NOW."};

// Texts whose places the game fixes: the pickup message's ending after the item's name, and the
// two lines of the full-bag screen (each fits the room the game leaves it).
constexpr std::uint32_t kObtainedSuffix = 0x358260;
constexpr std::uint32_t kUncountedMark = 0x34BEA8;  // shown for an item whose uses are not counted
constexpr std::uint32_t kFullBagLines[2] = {0x358269, 0x358276};

void write_service_texts(std::span<std::uint8_t> rom) {
  TextArea menu_texts(rom, kMenuTextArea.begin, kMenuTextArea.end);
  TextArea field_texts(rom, kFieldTextArea.begin, kFieldTextArea.end);
  for (const RoutineTexts& routine : kServiceTexts) {
    TextArea& area = (routine.entry >> 16) == 0x34 ? menu_texts : field_texts;
    write_text_routine(rom, routine.entry, routine.texts, area);
  }
  for (std::uint32_t i = 0; i < 10; ++i) {
    put16(rom, kMenuErrors + 2 * i, static_cast<std::uint16_t>(menu_texts.place(kMenuErrorTexts[i])));
  }
  write_game_text(rom, kObtainedSuffix, " TAKEN.");
  write_game_text(rom, kUncountedMark, "--");
  write_game_text(rom, kFullBagLines[0], "BAG IS FULL.");
  write_game_text(rom, kFullBagLines[1], "DROP?");
}

// Cursor places (x low byte, y high byte, pixels) beside each choice: the inn's two rows, the
// shop's commands, its three stock rows and the purchase question's two choices.
void write_cursor_places(std::span<std::uint8_t> rom) {
  const auto place = [](int column, int row) {
    return static_cast<std::uint16_t>((row * 8 - 4) << 8 | (column * 8 - 16));
  };
  const struct {
    std::uint32_t table;
    int column, first_row, rows;
  } kPlaces[] = {{0x348F27, 24, 7, 2}, {0x34A8E6, 26, 6, 3}, {0x34A90D, 5, 14, 3}, {0x34A934, 21, 7, 2}};
  for (const auto& p : kPlaces) {
    for (int r = 0; r < p.rows; ++r) {
      put16(rom, p.table + 2u * static_cast<std::uint32_t>(r), place(p.column, p.first_row + r));
    }
  }
}

}  // namespace

int town_ground_at(int x, int y) { return ground_at(x, y); }

std::uint16_t town_ground_colour(int ground, int x, int y) {
  return kTownColours[ground_pixel(Ground(ground), x, y)];
}

void write_town(std::span<std::uint8_t> rom) {
  write_map(rom);
  write_people(rom);
  write_walking(rom);
  write_event_commands(rom);
  write_scripts(rom);
  write_items(rom);
  write_service_texts(rom);
  write_cursor_places(rom);
}

}  // namespace tamrok::cartgen
