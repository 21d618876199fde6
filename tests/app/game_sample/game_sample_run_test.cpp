// The sample game cartridge played as a whole by the program: the title, a new game, the
// prologue, character creation and the name entry, then a visit to the town (the herbalist's
// question and gift, the chest, the shop, the inn), driven by an input movie, at the WSC level
// (the handheld's own picture), at the Enhanced level (the host's own screens) and at the GB
// level (the Game Boy edition's art, to the inn's stay). Each level is one process; the movie's
// pictures are taken at the views where the title menu, the creation screen, the typed name, the
// town, the dialogue, the shop and the inn's stay show, and the game's RAM says what the player
// did. At the WSC level the player then saves through the field menu, into the battery RAM's
// first slot and into a slot of the host's store; both files must hold the same game, and a
// second process continues it from the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/fixtures/rgb_png_reader.h"
#include "app/music/sf2_writer.h"
#include "app/shell/capture_levels.h"
#include "app/shell/startup_runner.h"
#include "battle.h"
#include "field.h"
#include "game/data/save_slots.h"
#include "game/data/save_text.h"
#include "game/text/csv.h"
#include "game/text/recovery/text_key_recovery.h"
#include "game/text/translation_export.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"
#include "world_map.h"

namespace tamrok::test {
namespace {

constexpr std::size_t kRam = 0x10000;
constexpr std::size_t kPictureBytes = std::size_t{224} * 144 * 3;
// At a simulated 5 Hz display each view runs about 15 game steps, so the movie's 700 steps to
// the name take 47 views, and a few more see the new game arrive in the town; the town visit's
// 1,960 steps take 126 more. These are the views where the movie has reached each screen.
constexpr int kViews = 177;
constexpr int kTitleMenuView = 6;  // the menu's entries up, its cursor on "NEW GAME"
constexpr int kCreationView = 28;  // the type page with its preview
constexpr int kNameView = 42;      // "ACE" typed, Start not yet pressed
constexpr int kTownView = 50;      // the new party on the town's grounds
constexpr int kQuestionView = 58;  // the herbalist's question typed, the answer awaited
constexpr int kGiftView = 62;      // "HERB TAKEN." after the answer
constexpr int kChestView = 80;     // the chest opened
constexpr int kShopDoorView = 91;  // the hero stopped below the shop keeper, the shop not open
constexpr int kSoldView = 104;     // the gem sold, the shop still open
constexpr int kBoughtView = 122;   // a herb bought, the shop left
constexpr int kInnDarkView = 160;  // the stay's fade at its darkest
constexpr int kNightView = 172;    // the good-night message
constexpr int kInnView = 176;      // the message closed, back on the field
constexpr int kTownViews = 51;     // the new-game movie to the town's arrival only
// The WSC run goes on through the field menu's saves (movie steps 2680-3246).
constexpr int kSaveViews = 220;
constexpr int kSaveListView = 188;  // the save list open, its first place asked about
constexpr int kScrolledListView = 200;  // the list scrolled down to places 2 to 4
constexpr int kSavedView = 219;     // both saves made, the menu closed
// The continue movie's 24 views run 360 steps: the load answered at step 260, the town faded in
// after it.
constexpr int kContinueViews = 25;
constexpr int kContinuedView = 24;
// The movie frame at which the continue's music steps up from the Game Boy music to the
// handheld's, the title still playing.
constexpr int kMusicSwitchFrame = 100;
// Movie frames of the runs' sound: the title's tune from 40, the town's from 780 to the inn's
// stay, whose fade and jingle end by 2,600; the Enhanced music's lag behind the game.
constexpr int kTitleSound = 40;
constexpr int kTownSound = 780;
constexpr int kInnSoundEnd = 2600;
constexpr int kEnhancedLag = 8;
constexpr int kLoadListView = 12;  // the load list, before its first save is picked

// The game's bytes the checks read (work RAM through SS = 0).
constexpr std::size_t kTitleMarker = 0xC81C;     // 1 once the title menu has returned
constexpr std::size_t kNameField = 0xD856;       // the name entry's four characters
constexpr std::size_t kTemplateRace = 0xD903;    // the creation template's type
constexpr std::size_t kTemplateHp = 0xD904;      // its hit points (word)
constexpr std::uint8_t kFighter = 1;             // the first type of the page
constexpr std::uint16_t kFighterHp = 60;
constexpr std::size_t kPartyRace = 0xD005;       // the first member's type
constexpr std::size_t kPlace = 0xD0DC;           // map number, then the cell's x and y
constexpr std::uint8_t kNewGameMap = 1;          // where every new game starts: the town
constexpr std::uint8_t kNewGameX = 17;
constexpr std::uint8_t kNewGameY = 34;
constexpr std::size_t kBag = 0xD07C;             // 17 slots of item, then uses
constexpr std::size_t kGold = 0xD0A2;            // 32 bits
constexpr std::size_t kEventCounters = 0xD0A6;   // packed nibbles, counter 15 last
constexpr std::size_t kAcquiredFlags = 0xD0BB;
constexpr std::size_t kHeroHp = 0xD006;          // the first member's hit points (word)
constexpr std::size_t kWindowOpen = 0xD52B;      // the field's dialogue window is up
constexpr std::size_t kWindowText = 0x2386;      // its first line's cells in screen map 2
constexpr std::uint8_t kHerb = 1;
constexpr std::uint8_t kGem = 3;
constexpr std::uint8_t kGiftFlagBit = 1 << 1;    // the herbalist's gift
constexpr std::uint8_t kChestFlagBit = 1 << 2;   // the chest's gem
constexpr std::uint32_t kGemSale = 50;
constexpr std::uint32_t kHerbPrice = 8;
// The town has no fight: the movie takes 30 of the hero's 60 hit points before the inn (a RAM
// poke on its way there), so that the stay has something to mend and a price (a gold a point).
constexpr std::uint16_t kWoundedHp = 30;
constexpr std::uint32_t kWoundFrame = 1900;

// The game's save: the 1,081 bytes of its state from 0xD000, ended by the marker 0x1B 0xE4, and
// its place in the battery RAM (the last slot's byte, then each slot's record and its backup).
constexpr std::size_t kSaveState = 0xD000;
constexpr std::size_t kSaveBytes = 1081;
constexpr std::size_t kPlayTime = 0xD0DF;  // frames played (4 bytes): it runs on after the load
constexpr std::size_t kBatteryRam = 0x8000;
constexpr std::size_t kLastSlot = 0x3300;
constexpr std::size_t kSlot0 = 0x3301;
constexpr std::size_t kSlot0Backup = 0x3FB2;
// The save and load lists' panels: on the second screen's map, place n + 1's number is the digit
// glyph 0xBC + n in palette 15.
constexpr std::size_t kListMap = 0x1800;
constexpr int kFirstPlaceDigit = 0x1FBC;
// The two screen maps (32 cells a row, a word each) and the cells the game's windows and menus
// leave: the blank of the second map, a window's fill and its left and right edges.
constexpr std::size_t kFirstMap = 0x1000;
constexpr std::size_t kSecondMap = 0x1800;
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kWindowLeftEdge = 0x1FD8;
constexpr std::uint16_t kWindowRightEdge = 0x1FDA;

// Colours the cartridge draws with (its 4-bit channels times 17).
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kSubtitleInk{204, 221, 255};  // the title's colour 4
constexpr Rgb kFighterBody{204, 34, 34};    // the FIGHTER's colour 2
constexpr Rgb kGrass{68, 170, 51};          // the town's grass, its colour 1
constexpr Rgb kPathSand{204, 187, 119};     // the town's path: no glyph or window has it
constexpr Rgb kTitleSky{17, 17, 34};        // the title's sky below the logo: the backdrop
constexpr Rgb kTitleNight{0, 0, 0};         // the title's night over the logo area, rows 0-95
constexpr Rgb kWindowBlue{34, 51, 119};     // the game's dialogue and menu windows' ground
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kInk{255, 255, 255};          // the window's text
constexpr Rgb kFrameLight{221, 221, 238};   // the white frame's outer colour, menu colour 3
// The band of the picture the field's dialogue window covers (rows 100 to 143).
constexpr int kWindowTop = 100;
// The host's dialogue box of four lines stands from row 80.
constexpr int kHostBoxTop = 80;
constexpr int kBand = 224 * (144 - kWindowTop);

// The game's cells for a line of capital letters and spaces (glyph 0xA1 is "A", 0xD9 blank,
// palette 15).
std::vector<std::uint16_t> window_cells(std::string_view line) {
  std::vector<std::uint16_t> cells;
  for (const char c : line) {
    cells.push_back(static_cast<std::uint16_t>(0x1F00 + (c == ' ' ? 0xD9 : 0xA1 + (c - 'A'))));
  }
  return cells;
}
constexpr Rgb kWorldGrass{51, 170, 51};     // the world map's grass, its colour 1
constexpr Rgb kTowerRed{221, 34, 34};       // the world's tower, colours 8 and 9
constexpr Rgb kTowerWhite{238, 238, 238};
// The Game Boy edition's four greys.
constexpr Rgb kGbWhite{255, 255, 255};
constexpr Rgb kGbLight{170, 170, 170};
constexpr Rgb kGbDark{85, 85, 85};
constexpr Rgb kGbBlack{0, 0, 0};

// The cell word at (row, column) of the screen map at `map` in a state dump.
std::uint16_t map_cell(const std::string& dump, std::size_t map, int row, int column) {
  const std::size_t at = map + (static_cast<std::size_t>(row) * 32 + static_cast<std::size_t>(column)) * 2;
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(dump[at]) |
                                    static_cast<std::uint8_t>(dump[at + 1]) << 8);
}

// `count` cell words from (row, column) of the screen map at `map` in a state dump.
std::vector<std::uint16_t> map_cells(const std::string& dump, std::size_t map, int row, int column,
                                     std::size_t count) {
  std::vector<std::uint16_t> cells;
  for (std::size_t i = 0; i < count; ++i) {
    cells.push_back(map_cell(dump, map, row, column + static_cast<int>(i)));
  }
  return cells;
}

// Pixels of a picture of 224 x 144 within the rectangle for which `is` holds.
template <typename Test>
int count_where(const std::string& rgb, Test is, int x0 = 0, int y0 = 0, int x1 = 224, int y1 = 144) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (at + 2 < rgb.size() && is(Rgb{static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
                                        static_cast<std::uint8_t>(rgb[at + 2])}, x, y)) {
        ++count;
      }
    }
  }
  return count;
}

// Pixels of `colour` in a picture of 224 x 144, within the rectangle (the whole picture unless
// given).
int count_colour(const std::string& rgb, Rgb colour, int x0 = 0, int y0 = 0, int x1 = 224,
                 int y1 = 144) {
  return count_where(
      rgb, [colour](Rgb c, int, int) { return c.r == colour.r && c.g == colour.g && c.b == colour.b; },
      x0, y0, x1, y1);
}

// Pixels where two pictures of 224 x 144 differ, within the rectangle: by more than `tolerance`
// in a channel (the Enhanced field's shading moves a channel by a few steps from frame to frame).
int differing(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1,
              int tolerance = 0) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      for (std::size_t c = at; c < at + 3; ++c) {
        if (std::abs(static_cast<std::uint8_t>(a[c]) - static_cast<std::uint8_t>(b[c])) > tolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

class GameSampleRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  }

  // Plays the new-game movie (the town visit included) at `graphics` on `renderer`, with the
  // translation `english` when given; the views' dumps go to `state`_NNN.png.bin.
  // With `save` the run goes on through the field menu's saves, from a blank battery RAM, and
  // writes what the game saved into the data folder.
  ProgramRun play(const std::string& renderer, const std::string& graphics,
                  const std::string& english = "", bool save = false) {
    std::vector<std::string> more = wounded();
    if (!english.empty()) more.insert(more.end(), {"--english", english});
    if (save)
      more.insert(more.end(), {"--sram", (scratch / "blank.sram").string(), "--shot-write-saves"});
    return play(renderer, graphics, "new_game.movie", save ? kSaveViews : kViews,
                {kTitleMenuView, kCreationView, kNameView, kTownView, kQuestionView, kShopDoorView,
                 kSoldView, kInnDarkView, kNightView, save ? kSaveListView : kNightView,
                 save ? kScrolledListView : kNightView},
                {kNameView, kTownView, kQuestionView, kGiftView, kChestView, kSoldView, kBoughtView,
                 kInnView, save ? kSaveListView : kInnView, save ? kScrolledListView : kInnView,
                 save ? kSavedView : kInnView},
                more);
  }
  // The arguments of the poke that wounds the hero on the way to the inn.
  static std::vector<std::string> wounded() {
    char poke[32];
    std::snprintf(poke, sizeof poke, "%zX=%X@%u", kHeroHp, kWoundedHp, kWoundFrame);
    return {"--shot-poke", poke};
  }
  // `captures`: the views whose pictures are written; `dumps`: the views whose state is dumped
  // (none: no dumps).
  ProgramRun play(const std::string& renderer, const std::string& graphics, const std::string& movie_name,
                  int views, std::initializer_list<int> captures, std::initializer_list<int> dumps,
                  const std::vector<std::string>& more, const std::string& display_hz = "5") {
    const std::string config = (scratch / "settings.toml").string();
    const std::string gameplay = std::exchange(opening, false) ? "" : "[gameplay]\nskip_intro = true\n";
    const std::string video = "[video]\nrenderer = \"" + renderer + "\"\ngraphics = \"" + graphics +
                              "\"\nscreen_mode = \"off\"\n" + gameplay;
    const std::string level = std::exchange(music, "");
    const std::string mode = level.empty() ? "" : "music_mode = \"" + level + "\"\n";
    if (std::exchange(music_soundfont, false)) {
      // The programs the enhanced arrangements of the title and the inn's jingle voice.
      EXPECT_TRUE(
          write_sine_soundfont((scratch / "sine.sf2").string(), {32, 42, 46, 48, 60, 71, 73, 79}));
      write_bytes(config, video + "[audio]\nsoundfont = \"" + (scratch / "sine.sf2").string() +
                              "\"\n" + mode);
    } else {
      write_bytes(config, settings_without_soundfont(video) + mode);
    }
    const std::string rom = cartridge_path("game_sample");
    const std::string movie = std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/" + movie_name;
    std::vector<std::string> args = {"--rom", rom, "--any-rom", "--config", config};
    if (!movie_name.empty()) args.insert(args.end(), {"--inputs", movie});
    args.insert(args.end(), {
        "--shot-overlay", shot_prefix(), "--shot-run", std::to_string(views),
        "--shot-display-hz", display_hz, "--shot-page", "none", "--shot-size", "224x144"});
    for (const int view : captures) args.insert(args.end(), {"--shot-capture", std::to_string(view)});
    if (dumps.size() != 0) {
      args.insert(args.end(), {"--shot-state", (scratch / "state").string(), "--shot-state-frames"});
    }
    for (const int view : dumps) {
      args.insert(args.end(), {"--shot-state-view", std::to_string(view)});
    }
    if (!level.empty()) args.insert(args.end(), {"--shot-audio", sound(level)});
    args.insert(args.end(), more.begin(), more.end());
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  }

  // Whether the next play() keeps the gameplay settings' defaults, the opening not skipped (taken
  // by that play()); otherwise the runs skip it.
  bool opening = false;
  // The music level the next play() hears ("gb", "wsc", "enhanced" or "swap") and captures as
  // the audio output would play it, and whether it has the tests' sine soundfont (the Enhanced
  // music needs one); both are taken by that play(). Empty: the settings' own level without a
  // soundfont, and no capture.
  std::string music;
  bool music_soundfont = false;
  // The capture of the play() that heard `level`.
  std::string sound(const std::string& level) const {
    return (scratch / ("music-" + level + ".wav")).string();
  }
  std::string heard(const std::string& level) const {
    const std::string wav = read_text(sound(level));
    EXPECT_GT(wav.size(), 44u) << "no capture of the " << level << " music";
    return wav;
  }

  // The save or load list as the game draws it from the dump of `view`: each of its three
  // panels starts with its place's number (the host's longer list numbers its places), places
  // `first` to `first` + 2 from the top, on the second screen's map, and shows what that place
  // holds and nothing of another.
  void expect_the_list_of_places(int view, const char* list, int first = 1) {
    const std::string d = dump(view);
    ASSERT_GT(d.size(), kRam) << "no state dump of the " << list;
    for (int row = 0; row < 3; ++row) {
      const std::size_t cell = kListMap + (static_cast<std::size_t>(3 + 5 * row) * 32 + 3) * 2;
      EXPECT_EQ(static_cast<std::uint8_t>(d[cell]) | static_cast<std::uint8_t>(d[cell + 1]) << 8,
                kFirstPlaceDigit + first - 1 + row)
          << "the " << list << "'s panel " << row + 1 << " and its place's number";
      // What the place holds: "EMPTY" two rows down on the first map, or the saved game's floor
      // on the second, in the panel's own rows.
      const int top = 3 + 5 * row;
      const bool empty = map_cells(d, kFirstMap, top + 2, 13, 5) == window_cells("EMPTY");
      const bool saved = map_cells(d, kSecondMap, top, 16, 5) == window_cells("FLOOR");
      EXPECT_TRUE(empty != saved) << "the " << list << "'s panel " << row + 1
                                  << " shows neither an empty place nor a save, or both";
    }
    ASSERT_GT(d.size(), kRam + kPictureBytes) << "no picture of the " << list;
    const std::string picture = d.substr(d.size() - kPictureBytes);
    for (int row = 0; row < 3; ++row) {
      const int y0 = 8 * (3 + 5 * row);
      EXPECT_GT(count_colour(picture, kInk, 0, y0, 224, y0 + 32), 60)
          << "the " << list << "'s panel " << row + 1 << " without legible text";
    }
  }

  // The name entry from the dump of kNameView, at the WSC and GB levels alike: the sheet's rows
  // in the right window from column 8 of the second map, the keys' legend in the strip left of
  // it on the first map, the window's left edge standing whole between them and nothing of the
  // sheet over the legend.
  void expect_the_name_sheet_beside_its_legend() {
    const std::string d = dump(kNameView);
    ASSERT_GT(d.size(), kRam) << "no state dump of the name entry";
    EXPECT_EQ(map_cell(d, kSecondMap, 5, 8), 0x1FA1) << "the sheet's first character, A";
    EXPECT_EQ(map_cell(d, kSecondMap, 5, 27), 0x1FAA) << "the first row's last character, J";
    // Below the legend, on row 16, the sheet's name has the strip's last row to itself.
    for (int row = 4; row <= 16; ++row) {
      EXPECT_EQ(map_cell(d, kFirstMap, row, 7), kWindowLeftEdge)
          << "the sheet window's left edge on row " << row;
      for (int column = 1; column <= 6 && row < 16; ++column) {
        EXPECT_EQ(map_cell(d, kSecondMap, row, column), kBlankCell)
            << "a cell of the sheet over the legend at row " << row << ", column " << column;
      }
    }
    EXPECT_EQ(map_cells(d, kFirstMap, 6, 3, 4), window_cells("TYPE")) << "the legend's A";
    EXPECT_EQ(map_cells(d, kFirstMap, 10, 3, 4), window_cells("DONE")) << "the legend's Start";
  }
  // The file named `name` that the run wrote into the data folder ("" when there is none).
  std::string data_file(const std::string& name) const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path(), ec)) {
      if (entry.path().filename() == name) return read_text(entry.path().string());
    }
    return {};
  }
  std::string shot_prefix() const { return (scratch / "view").string(); }
  std::string dump(int view) const {
    char name[32];
    std::snprintf(name, sizeof name, "state_%03d.png.bin", view);
    return read_text((scratch / name).string());
  }
  std::string shot(int view) const {
    char name[32];
    std::snprintf(name, sizeof name, "view_%03d.png", view);
    int width = 0;
    int height = 0;
    std::string problem;
    const std::string rgb = shot_pixels((scratch / name).string(), &width, &height, &problem);
    EXPECT_TRUE(problem.empty() && width == 224 && height == 144)
        << name << ": " << problem << " " << width << "x" << height;
    return rgb;
  }

  // What the movie did to the game: the title menu was left for a new game, the first type was
  // taken and three characters typed, `name` being the field's four bytes (the game's sheet
  // gives A, C, E; the host's name screen at the Enhanced level has its own first row).
  void expect_the_player_made_a_hero(const std::string& name) {
    const std::string end = dump(kNameView);
    ASSERT_GT(end.size(), kRam + kPictureBytes) << "no state dump of the name entry";
    EXPECT_EQ(static_cast<std::uint8_t>(end[kTitleMarker]), 1) << "the title menu never returned";
    EXPECT_EQ(end.substr(kNameField, 4), name) << "the name field after three characters";
    EXPECT_EQ(static_cast<std::uint8_t>(end[kTemplateRace]), kFighter) << "the type taken";
    EXPECT_EQ(static_cast<std::uint8_t>(end[kTemplateHp]) |
                  static_cast<std::uint8_t>(end[kTemplateHp + 1]) << 8,
              kFighterHp)
        << "the type's hit points from its record in the monsters table";
  }

  // The accepted name made the hero the party's first member, and the new game began in the
  // town at its entrance (no restart of the handheld in between).
  void expect_the_party_arrived_in_the_town() {
    const std::string town = dump(kTownView);
    ASSERT_GT(town.size(), kRam) << "no state dump of the town";
    EXPECT_EQ(static_cast<std::uint8_t>(town[kTitleMarker]), 1) << "the game restarted after the name";
    EXPECT_EQ(static_cast<std::uint8_t>(town[kPartyRace]), kFighter) << "the party's first member";
    EXPECT_EQ(static_cast<std::uint8_t>(town[kPlace]), kNewGameMap) << "the map the new game is on";
    EXPECT_EQ(static_cast<std::uint8_t>(town[kPlace + 1]), kNewGameX) << "the cell's x";
    EXPECT_EQ(static_cast<std::uint8_t>(town[kPlace + 2]), kNewGameY) << "the cell's y";
  }

  // The town visit as the game's RAM has it: the question typed and answered, the herb in the
  // bag, the gem from the chest sold and a herb bought (gold 0, 50, 42), the stay paid and the
  // hit points mended.
  // `cartridge_text`: the question is the cartridge's own, typed with the game's glyphs.
  void expect_the_town_visit(bool cartridge_text) {
    const std::string question = dump(kQuestionView);
    const std::string gift = dump(kGiftView);
    const std::string chest = dump(kChestView);
    const std::string sold = dump(kSoldView);
    const std::string bought = dump(kBoughtView);
    const std::string night = dump(kInnView);
    for (const std::string* d : {&question, &gift, &chest, &sold, &bought, &night}) {
      ASSERT_GT(d->size(), kRam) << "a state dump of the town visit is missing";
    }
    const auto byte = [](const std::string& d, std::size_t at) {
      return static_cast<std::uint8_t>(d[at]);
    };
    const auto word = [&](const std::string& d, std::size_t at) {
      return static_cast<std::uint16_t>(byte(d, at) | byte(d, at + 1) << 8);
    };
    const auto gold = [&](const std::string& d) {
      return static_cast<std::uint32_t>(word(d, kGold) | word(d, kGold + 2) << 16);
    };
    const auto line = [&](const std::string& d, std::size_t cells) {
      std::vector<std::uint16_t> text;
      for (std::size_t i = 0; i < cells; ++i) text.push_back(word(d, kWindowText + 2 * i));
      return text;
    };
    // The question: typed in the window, no answer yet (nothing given).
    EXPECT_EQ(byte(question, kWindowOpen), 1) << "the herbalist's window at the question";
    if (cartridge_text) {
      EXPECT_EQ(line(question, 10), window_cells("A FINE DAY")) << "the question's first line";
    }
    EXPECT_EQ(byte(question, kBag), 0xFF) << "the herb given before the answer";
    // The answer: the herb in the first slot, the game's own message, the gift remembered.
    EXPECT_EQ(line(gift, 4), window_cells("HERB")) << "the pickup message after the answer";
    EXPECT_EQ(byte(gift, kBag), kHerb) << "the herb in the bag's first slot";
    EXPECT_EQ(byte(gift, kBag + 1), 1) << "the herb's uses";
    EXPECT_NE(byte(gift, kAcquiredFlags) & kGiftFlagBit, 0) << "the gift's flag";
    EXPECT_EQ(byte(chest, kEventCounters + 7) & 0x0F, 1) << "counter 15: the herb was given";
    EXPECT_EQ(byte(chest, kBag + 2), kGem) << "the chest's gem in the second slot";
    EXPECT_NE(byte(chest, kAcquiredFlags) & kChestFlagBit, 0) << "the chest stays open";
    EXPECT_EQ(gold(chest), 0u) << "a new game's gold";
    // The shop: the gem sold for half its price, then a herb bought into the freed slot.
    EXPECT_EQ(gold(sold), kGemSale) << "gold after selling the gem";
    EXPECT_EQ(byte(sold, kBag + 2), 0xFF) << "the gem left the bag";
    EXPECT_EQ(gold(bought), kGemSale - kHerbPrice) << "gold after buying a herb";
    EXPECT_EQ(byte(bought, kBag + 2), kHerb) << "the bought herb in the second slot";
    EXPECT_EQ(byte(bought, kBag), kHerb) << "the herbalist's herb kept";
    // The inn: 30 points missing cost 30 gold, and the stay mended them.
    EXPECT_EQ(gold(night), kGemSale - kHerbPrice - (kFighterHp - kWoundedHp)) << "gold after the stay";
    EXPECT_EQ(word(night, kHeroHp), kFighterHp) << "the hero's hit points after the stay";
    EXPECT_EQ(byte(night, kWindowOpen), 0) << "the inn's message closed";
  }

  // The stay's fade: the whole picture dark at its darkest view, the town's grass (`grass`, the
  // level's colour of it) lit again afterwards.
  void expect_the_stay_faded(const std::string& dark, Rgb grass = kGrass) {
    EXPECT_GT(count_colour(dark, kBlack), 224 * 144 * 9 / 10) << "the stay's fade to black";
    const std::string back = dump(kInnView);
    ASSERT_GT(back.size(), kRam + kPictureBytes) << "no picture after the stay";
    EXPECT_GT(count_colour(back.substr(back.size() - kPictureBytes), grass), 224 * 144 / 8)
        << "the town lit again after the stay";
  }

  // A capture sounds in every second of movie frames [from, to).
  static void expect_sound_throughout(const std::string& wav, const char* what, int from, int to) {
    for (int second = from; second < to; second += 75) {
      EXPECT_GT(rms(wav_left(wav, second, std::min(second + 75, to))), 300.0)
          << "silence in " << what << " in the second from movie frame " << second;
    }
  }

  // What the audio output played in the new-game runs at the WSC and Enhanced music levels and
  // in the continue, which played the title at the Game Boy level and stepped up to the
  // handheld's music while the title played. (The Enhanced level's music comes eight frames late:
  // the soundfont renderer looks that far ahead.)
  static void expect_every_music_level(const std::string& wsc, const std::string& enhanced,
                                       const std::string& game_boy) {
    const int f = kMusicSwitchFrame;
    const std::vector<double> title[3] = {
        wav_left(game_boy, kTitleSound, f), wav_left(wsc, kTitleSound, f),
        wav_left(enhanced, kTitleSound + kEnhancedLag, f + kEnhancedLag)};
    const char* const names[3] = {"GB", "WSC", "Enhanced"};
    for (int a = 0; a < 3; ++a) {
      EXPECT_GT(rms(title[a]), 500.0)
          << "the title is silent at the " << names[a] << " music level";
      for (int b = a + 1; b < 3; ++b) {
        EXPECT_GT(rms_difference(title[a], title[b]), 0.3 * std::max(rms(title[a]), rms(title[b])))
            << "the title sounds the same at the " << names[a] << " and " << names[b]
            << " music levels";
      }
    }
    // The town's tune (the handheld's at both levels: the enhanced music arranges no town song)
    // under the visit's sounds, and the inn's stay with its jingle.
    expect_sound_throughout(wsc, "the WSC music level", kTownSound, kInnSoundEnd);
    expect_sound_throughout(enhanced, "the Enhanced music level", kTownSound, kInnSoundEnd);
    // The switch from the Game Boy music to the handheld's: the continue's distance from the
    // handheld's music (the WSC run's, the same title to frame 180) shrinks over half a second
    // (38 frames), not at once, and is gone after it.
    const auto distance = [&](int from, int to) {
      return rms_difference(wav_left(game_boy, from, to), wav_left(wsc, from, to));
    };
    const double before = std::max(1.0, distance(f - 30, f));
    const double early = distance(f + 4, f + 12) / before;
    const double middle = distance(f + 15, f + 23) / before;
    const double late = distance(f + 26, f + 34) / before;
    SCOPED_TRACE("the Game Boy music's share in the switch: " + std::to_string(early) + ", " +
                 std::to_string(middle) + ", " + std::to_string(late));
    EXPECT_GT(early, 0.5) << "the Game Boy music gone at once";
    EXPECT_LT(middle, early) << "the Game Boy music's share in the middle of the fade";
    EXPECT_LT(late, middle) << "the Game Boy music's share late in the fade";
    EXPECT_GT(late, 0.05) << "the switch came at once, not as a fade";
    EXPECT_LT(distance(f + 45, f + 75), 0.05 * before) << "the handheld's music after the fade";
  }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

// Both levels in one case, each one process: what the WSC level shows is the handheld's own
// picture (the title's subtitle and the hero's figure in the cartridge's colours), and at the
// Enhanced level the host's creation and name screens own the picture over the same game. The
// WSC level's town is saved (its English file without a row for the lists' third label) and
// continued by a third, short process with no English file.
TEST_F(GameSampleRun, TheHandheldDrawsTheWscLevelAndTheHostTheEnhancedScreensAndASaveContinues) {
  // At the WSC level the herbalist's question is in English, one line longer than the window:
  // the game scrolls it and waits only where the script asks (the host's dialogue box, which
  // would page its three lines with a wait of its own, is not shown at this level).
  const std::string english = (scratch / "en.csv").string();
  write_bytes(english,
              "key,text\ndlg_3560FD,\"A FINE DAY, TRAVELLER.{n}MY HERBS GROW WELL.{n}"
              "I GROW THEM FOR ALL.{n}WILL YOU TAKE ONE?\"\n");
  music = "wsc";
  const ProgramRun wsc = play("legacy", "wsc", english, true);
  ASSERT_EQ(wsc.status, 0) << wsc.errors;
  expect_the_player_made_a_hero(std::string("\xA1\xA3\xA5\xD9", 4));
  const std::string wsc_title = shot(kTitleMenuView);
  const std::string wsc_creation = shot(kCreationView);
  const std::string wsc_name = shot(kNameView);
  EXPECT_GT(count_colour(wsc_title, kSubtitleInk), 100)
      << "the title menu's subtitle, in the title's own palette";
  // Over the picture's sky the cells are the picture's own; a font glyph drawn over every cell
  // (the screens' fill showing through) would leave little of the sky.
  EXPECT_GT(count_colour(wsc_title, kTitleNight, 0, 0, 64, 24), 64 * 24 * 3 / 4)
      << "the title picture's night at the top left, not a font glyph repeated";
  EXPECT_GT(count_colour(wsc_title, kTitleSky, 0, 96, 64, 118), 64 * 22 * 3 / 4)
      << "the title picture's sky over the hills at the left";
  EXPECT_GT(count_colour(wsc_creation, kFighterBody), 20)
      << "the preview's figure of the FIGHTER, in the type's own palette";
  expect_the_name_sheet_beside_its_legend();
  // The sheet window's left edge in its frame's colour all down the legend's rows (x 48 to 55:
  // the screens stand 8 pixels left), and the legend's words in ink left of it.
  for (int row = 5; row <= 13; ++row) {
    EXPECT_GT(count_colour(wsc_name, kFrameLight, 48, 8 * row, 56, 8 * row + 8), 0)
        << "the sheet window's left edge on row " << row;
  }
  EXPECT_GT(count_colour(wsc_name, kInk, 0, 40, 48, 112), 150) << "the legend's words";
  expect_the_party_arrived_in_the_town();
  const std::string wsc_town = shot(kTownView);
  EXPECT_GT(count_colour(wsc_town, kGrass), 224 * 144 / 8) << "the town's grass on the screen";
  EXPECT_GT(count_colour(wsc_town, kPathSand), 224 * 144 / 40)
      << "the town's path running up from the party's cell";
  // West of the path the grounds are open grass; a font glyph repeated over every cell (the
  // screens' fill showing through) would cover most of it.
  EXPECT_GT(count_colour(wsc_town, kGrass, 0, 0, 64, 64), 64 * 64 * 3 / 4)
      << "open grass at the top left of the town, not a font glyph repeated";
  expect_the_town_visit(false);
  // The handheld's own windows: the dialogue's, the shop's and the inn's good night.
  const std::string wsc_question = shot(kQuestionView);
  const std::string wsc_sold = shot(kSoldView);
  EXPECT_GT(count_colour(wsc_question, kWindowBlue, 0, kWindowTop), kBand / 3)
      << "the game's dialogue window under the herbalist's question";
  // After the scroll the window's three rows (screen rows 14 to 16) hold the question's last
  // three lines, drawn with the host's font.
  for (const int row : {14, 15, 16}) {
    EXPECT_GT(count_colour(wsc_question, kInk, 0, 8 * row, 224, 8 * row + 8), 150)
        << "the English question's line on the window's row " << row;
  }
  EXPECT_GT(count_colour(wsc_sold, kWindowBlue), 224 * 144 / 6) << "the game's shop windows";
  // The shop's commands inside their window (columns 26 and 27 of rows 6 to 8), its right edge
  // whole beside them at column 28 (x 216 to 223).
  const std::string sold_state = dump(kSoldView);
  const char* const commands[] = {"BU", "SE", "EX"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(map_cells(sold_state, kSecondMap, 6 + i, 26, 2), window_cells(commands[i]))
        << "the shop's command " << i + 1;
    EXPECT_EQ(map_cell(sold_state, kSecondMap, 6 + i, 28), kWindowRightEdge)
        << "the command window's right edge on row " << 6 + i;
    EXPECT_GT(count_colour(wsc_sold, kFrameLight, 216, 8 * (6 + i), 224, 8 * (7 + i)), 0)
        << "the command window's right edge drawn on row " << 6 + i;
    EXPECT_GT(count_colour(wsc_sold, kInk, 200, 8 * (6 + i), 216, 8 * (7 + i)), 10)
        << "the shop's command " << i + 1 << " in ink";
  }
  EXPECT_GT(count_colour(shot(kNightView), kWindowBlue, 0, kWindowTop), kBand / 3)
      << "the game's window with the good-night message";
  expect_the_stay_faded(shot(kInnDarkView));

  // The game saved through the field menu twice: into the battery RAM's first slot and into the
  // host store's fourth. The battery RAM's file holds the game as the RAM had it (the play time
  // runs on after the save), each copy with its sum; the store's slot file holds the same game.
  const std::string saved = dump(kSavedView).substr(0, kRam);
  ASSERT_EQ(saved.size(), kRam) << "no state dump after the saves";
  EXPECT_GT(count_colour(shot(kSaveListView), kWindowBlue), 224 * 144 / 2)
      << "the game's save list, its windows over the screen";
  expect_the_list_of_places(kSaveListView, "save list");
  // The question over the list, for the empty first place: on the bar's top edge, and its two
  // answers apart on the bar's inner row (columns 19 and 23).
  const std::string asked = dump(kSaveListView);
  EXPECT_EQ(map_cells(asked, kSecondMap, 0, 2, 9), window_cells("SAVE HERE")) << "the question";
  EXPECT_EQ(map_cells(asked, kSecondMap, 1, 19, 6),
            (std::vector<std::uint16_t>{0x1FAF, 0x1FAB, kBlankCell, kBlankCell, 0x1FAE, 0x1FAF}))
      << "OK and NO apart";
  // Scrolled on by the host's longer list: places 2 to 4, each showing only its own contents.
  expect_the_list_of_places(kScrolledListView, "scrolled save list", 2);
  const std::string battery = data_file("game_sample.sav");
  ASSERT_EQ(battery.size(), kBatteryRam) << "the battery RAM's file in the data folder";
  EXPECT_EQ(battery[kLastSlot], 0) << "the last slot the game saved in its battery RAM";
  const auto same_game = [](const std::string& a, const std::string& b, const char* what) {
    int differing_bytes = 0;
    for (std::size_t at = 0; at < kSaveBytes; ++at) {
      const bool runs_on = at + kSaveState >= kPlayTime && at + kSaveState < kPlayTime + 4;
      if (!runs_on && a[at] != b[at] && ++differing_bytes <= 3) {
        ADD_FAILURE() << std::hex << "game state byte 0x" << at + kSaveState << " is 0x"
                      << int{static_cast<std::uint8_t>(a[at])} << " " << what << ", 0x"
                      << int{static_cast<std::uint8_t>(b[at])} << " in the game";
      }
    }
  };
  for (const std::size_t record : {kSlot0, kSlot0Backup}) {
    const std::string copy = battery.substr(record, kSaveBytes + 2);
    unsigned sum = 0;
    for (std::size_t at = 0; at < kSaveBytes; ++at) sum += static_cast<std::uint8_t>(copy[at]);
    EXPECT_EQ(static_cast<std::uint8_t>(copy[kSaveBytes]) |
                  static_cast<std::uint8_t>(copy[kSaveBytes + 1]) << 8,
              sum & 0xFFFF)
        << "the sum of the battery copy at 0x" << std::hex << record;
    same_game(copy, saved.substr(kSaveState, kSaveBytes), "in the battery RAM");
  }
  std::vector<std::uint8_t> stored;
  std::string problem;
  ASSERT_TRUE(game::save_from_text(data_file("slot4.toml"), stored, &problem))
      << "the store's fourth slot file: " << problem;
  const std::string from_store(stored.begin(), stored.end());
  same_game(from_store, battery.substr(kSlot0, kSaveBytes), "in the store's text");
  EXPECT_EQ(from_store.substr(kPlace - kSaveState, 3), saved.substr(kPlace, 3))
      << "the map and cell";
  EXPECT_EQ(from_store.substr(kGold - kSaveState, 4), saved.substr(kGold, 4)) << "the gold";
  EXPECT_EQ(from_store.substr(kBag - kSaveState, 34), saved.substr(kBag, 34)) << "the bag";
  EXPECT_EQ(from_store.substr(0, 5), saved.substr(kSaveState, 5))
      << "the first member and its name";

  // A new process continues from the title with that battery RAM: the load list shows its
  // places, and the whole saved state comes back (the place, the party and its name, the gold,
  // the bag), only the play time running on, and the town shows.
  const std::string battery_file = (scratch / "saved.sram").string();
  write_bytes(battery_file, battery);
  // The continue hears the title's Game Boy music (the music level free, stepped down twice at
  // the start while the pictures stay at WSC), switched up to the handheld's music while the
  // title plays.
  music = "swap";
  const ProgramRun continued =
      play("legacy", "wsc", "continue.movie", kContinueViews, {kLoadListView, kContinuedView},
           {kLoadListView, kContinuedView},
           {"--sram", battery_file, "--shot-step", "0:-1", "--shot-step", "0:-1", "--shot-step",
            std::to_string(kMusicSwitchFrame) + ":1"});
  ASSERT_EQ(continued.status, 0) << continued.errors;
  EXPECT_GT(count_colour(shot(kLoadListView), kWindowBlue), 224 * 144 / 2)
      << "the game's load list, its windows over the screen";
  expect_the_list_of_places(kLoadListView, "load list");
  const std::string loaded = dump(kContinuedView);
  ASSERT_GT(loaded.size(), kRam) << "no state dump after the continue";
  EXPECT_EQ(loaded.substr(kPlace, 3), saved.substr(kPlace, 3)) << "the map and cell continued on";
  EXPECT_EQ(loaded.substr(kSaveState, 5), saved.substr(kSaveState, 5))
      << "the first member's record and name";
  same_game(loaded.substr(kSaveState, kSaveBytes), saved.substr(kSaveState, kSaveBytes),
            "after the continue");
  const std::string continued_town = shot(kContinuedView);
  EXPECT_GT(count_colour(continued_town, kGrass), 224 * 144 / 8)
      << "the town's grass after the continue";
  EXPECT_GT(count_colour(continued_town, kPathSand), 224 * 144 / 40)
      << "the town's path after the continue: " << count_colour(continued_town, kPathSand)
      << " pixels";

  music = "enhanced";
  music_soundfont = true;
  const ProgramRun enhanced = play("gpu", "enhanced");
  ASSERT_EQ(enhanced.status, 0) << enhanced.errors;
  // The host's name screen has its own first row of characters: three of them, then a blank.
  expect_the_player_made_a_hero(std::string("\x00\x02\x04\xD9", 4));
  expect_the_party_arrived_in_the_town();
  EXPECT_GT(differing(shot(kCreationView), wsc_creation, 0, 0, 224, 144), 224 * 144 / 2)
      << "the host's creation screen should own the Enhanced picture";
  EXPECT_GT(differing(shot(kNameView), wsc_name, 0, 0, 224, 144), 224 * 144 / 2)
      << "the host's name screen should own the Enhanced picture";
  expect_the_town_visit(true);
  // The host's dialogue box and shop screen stand where the game's windows were.
  const std::string question = shot(kQuestionView);
  EXPECT_GT(differing(question, wsc_question, 0, kWindowTop, 224, 144), kBand * 3 / 4)
      << "the host's dialogue box should cover the game's window under the question";
  EXPECT_LT(count_colour(question, kWindowBlue, 0, kWindowTop), kBand / 20)
      << "the game's dialogue window showing at the Enhanced level";
  // The box's frame is whole across the picture: the field zoomed beneath it keeps the host's
  // drawing flat, where the game has no window of its own too.
  const int frame = count_colour(question, kFrameLight, 0, kHostBoxTop, 224, kHostBoxTop + 1);
  EXPECT_GT(frame, 224 * 9 / 10) << "of the host box's top edge only " << frame
                                 << " pixels in the frame's colour";
  // The box waits with the game's selection arrow at (212, 133): the cartridge's arrow has a
  // left column of seven ink pixels, which a "?" in its place lacks.
  constexpr int kPromptColumn = 213, kPromptTop = 132;
  const int arrow = count_colour(question, kInk, kPromptColumn, kPromptTop, kPromptColumn + 1,
                                 kPromptTop + 10);
  EXPECT_GE(arrow, 7) << "the prompt's arrow has " << arrow << " ink pixels in its left column";
  const std::string sold = shot(kSoldView);
  EXPECT_LT(count_colour(sold, kWindowBlue), 224 * 144 / 20)
      << "the game's shop windows showing at the Enhanced level, not the host's shop";
  // Right of the shop's list, above its gold, the field shows as it was when the shop opened,
  // not the game's own shop screen redrawn beneath the host's.
  constexpr int kBackdropX0 = 164, kBackdropY0 = 16, kBackdropX1 = 208, kBackdropY1 = 112;
  const int changed = differing(shot(kShopDoorView), sold, kBackdropX0, kBackdropY0, kBackdropX1,
                                kBackdropY1, 24);
  EXPECT_LT(changed, (kBackdropX1 - kBackdropX0) * (kBackdropY1 - kBackdropY0) / 20)
      << changed << " pixels of the field beside the shop's list differ from the field it opened over";
  expect_the_stay_faded(shot(kInnDarkView));

  expect_every_music_level(heard("wsc"), heard("enhanced"), heard("swap"));
}

// The game's start as a new player sees it, every setting but the renderer at its default (the
// opening not skipped, the graphics level Swap's first, Enhanced), with no key pressed: the
// opening still, then the story intro the title screen plays, each screen drawn from the
// cartridge's own pictures: the captions over the scrolling sky, the field scenes on the town,
// the painted panels and the closing caption, until the title picture.
TEST_F(GameSampleRun, TheOpeningAndTheStoryIntroPlayThroughToTheTitleAtTheDefaultSettings) {
  struct Screen {
    int view;
    const char* what;
  };
  constexpr Screen kOpening{8, "the opening still"};
  constexpr Screen kFirstCaption{40, "the first caption over the sky"};
  constexpr Screen kFirstField{50, "the first field scene"};
  constexpr Screen kThirdField{130, "the third field scene"};
  constexpr Screen kFourthCaptions{170, "the fourth scene's two captions"};
  constexpr Screen kMeadowPanel{240, "the meadow's panel"};
  constexpr Screen kSkyPanel{270, "the night sky's panel"};
  constexpr Screen kClosingCaption{300, "the closing caption"};
  constexpr Screen kTitle{360, "the title"};
  // The cartridge's colours (its 4-bit channels times 17).
  constexpr Rgb kOpeningInk{255, 255, 255};
  constexpr Rgb kCaptionInk{255, 255, 238};
  constexpr Rgb kCaptionSky{17, 34, 102};    // the sky's top behind the captions
  constexpr Rgb kMeadowRoad{204, 187, 119};  // the painted road up the meadow
  constexpr Rgb kNightSky{17, 17, 68};       // the top panel's night
  // A caption's strip is two rows of cells from its record's row: row 8 for the first and the
  // closing caption, rows 7 and 10 for the fourth scene's.
  const auto caption_ink = [&](const std::string& picture, int row) {
    return count_colour(picture, kCaptionInk, 0, row * 8, 224, row * 8 + 16);
  };
  opening = true;
  const ProgramRun run =
      play("gpu", "swap", "", kTitle.view + 1,
           {kOpening.view, kFirstCaption.view, kFirstField.view, kThirdField.view,
            kFourthCaptions.view, kMeadowPanel.view, kSkyPanel.view, kClosingCaption.view,
            kTitle.view},
           {}, {});
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::string still = shot(kOpening.view);
  EXPECT_GT(count_colour(still, kOpeningInk, 40, 48, 184, 96), 150) << kOpening.what << "'s lettering";
  EXPECT_GT(count_colour(still, kBlack), 224 * 144 * 9 / 10) << kOpening.what << "'s black";

  const std::string first = shot(kFirstCaption.view);
  EXPECT_GT(caption_ink(first, 8), 200) << kFirstCaption.what;
  EXPECT_GT(count_colour(first, kCaptionSky, 0, 0, 224, 48), 224 * 48 * 3 / 4)
      << kFirstCaption.what << ": the sky's top";
  const std::string fourth = shot(kFourthCaptions.view);
  EXPECT_GT(caption_ink(fourth, 7), 100) << kFourthCaptions.what << ": the first";
  EXPECT_GT(caption_ink(fourth, 10), 200) << kFourthCaptions.what << ": the second";

  for (const Screen& field : {kFirstField, kThirdField}) {
    EXPECT_GT(count_colour(shot(field.view), kGrass), 224 * 144 / 3) << field.what << ": the town's grass";
  }
  EXPECT_GT(count_colour(shot(kMeadowPanel.view), kMeadowRoad), 1000) << kMeadowPanel.what;
  EXPECT_GT(count_colour(shot(kSkyPanel.view), kNightSky), 224 * 144 / 2) << kSkyPanel.what;

  const std::string closing = shot(kClosingCaption.view);
  EXPECT_GT(caption_ink(closing, 8), 100) << kClosingCaption.what;
  EXPECT_GT(count_colour(closing, kBlack), 224 * 144 * 8 / 10) << kClosingCaption.what << "'s black";

  EXPECT_GT(count_colour(shot(kTitle.view), kTitleNight, 0, 0, 224, 96), 224 * 96 / 2)
      << kTitle.what << "'s night";
}

// The same start at the GB level, without an English file: the Game Boy edition's white pages
// with the captions typed in black, the host's Japanese captions taking their kana from the
// cartridge's font, and the field scenes on the town's Game Boy map in the four greys.
TEST_F(GameSampleRun, TheStoryIntroAtGbTypesItsCaptionsAndShowsTheTownInTheGameBoyGreys) {
  constexpr int kFirstCaption = 40, kFifthCaption = 170;
  constexpr int kFieldScenes[3] = {50, 90, 130};
  opening = true;
  const ProgramRun run = play("legacy", "gb", "", kFifthCaption + 1,
                              {kFirstCaption, kFieldScenes[0], kFieldScenes[1], kFieldScenes[2], kFifthCaption},
                              {}, {});
  ASSERT_EQ(run.status, 0) << run.errors;

  // A one-line caption's letters stand in rows 67-75, centred. Typed, each kana shows its
  // strokes: far fewer black pixels than the cells its line spans.
  constexpr int kCaptionTop = 64, kCaptionBottom = 80;
  for (const int view : {kFirstCaption, kFifthCaption}) {
    const std::string page = shot(view);
    int left = 224, right = -1;
    for (int x = 0; x < 224; ++x) {
      if (count_colour(page, kGbBlack, x, kCaptionTop, x + 1, kCaptionBottom) == 0) continue;
      left = std::min(left, x);
      right = x;
    }
    ASSERT_GT(right - left, 100) << "view " << view << ": no caption across the page";
    const int ink = count_colour(page, kGbBlack, 0, kCaptionTop, 224, kCaptionBottom);
    EXPECT_GT(ink, 150) << "view " << view << ": the caption's letters";
    EXPECT_LT(ink, (right - left + 1) * 8 / 3) << "view " << view << ": the caption typed as black blocks";
    EXPECT_EQ(count_colour(page, kGbWhite, 0, 0, 224, kCaptionTop) +
                  count_colour(page, kGbWhite, 0, kCaptionBottom, 224, 144),
              224 * (144 - (kCaptionBottom - kCaptionTop)))
        << "view " << view << ": the white page around the caption";
  }
  for (const int view : kFieldScenes) {
    const std::string scene = shot(view);
    int greys = 0;
    for (const Rgb& shade : {kGbWhite, kGbLight, kGbDark, kGbBlack}) greys += count_colour(scene, shade);
    EXPECT_EQ(greys, 224 * 144) << "view " << view << ": colours other than the Game Boy greys";
    EXPECT_GT(count_colour(scene, kGbLight), 224 * 144 / 2) << "view " << view << ": the town's grass in light grey";
  }
}

// The Enhanced title with an English file of one row: the host letters the menu's entries and
// the level hint in the title palette's lettering colour, bright on the night, and the logo
// rebuilt at eight times the size sits on the picture's own night, with no edge where the
// logo area ends and no star of the picture rebuilt inside it. The game goes on to the town,
// drawn flat by the scene compositor (no field zoom): the shop sign's glow lights the wall
// beneath it, and the field keeps its own colours elsewhere.
TEST_F(GameSampleRun, TheEnhancedTitleIsLetteredBrightAndTheFlatTownLightsItsShopSign) {
  const std::string english = (scratch / "continue.csv").string();
  write_bytes(english, "key,text\ntitle_continue,Continue\n");
  constexpr int kPrologueView = 18;  // the prologue's text up, after the new game was chosen
  const ProgramRun run =
      play("gpu", "enhanced", "new_game.movie", kShopDoorView + 1,
           {kTitleMenuView, kPrologueView, kShopDoorView}, {}, {"--english", english, "--shot-mode7-flat"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string title = shot(kTitleMenuView);
  const auto bright = [](Rgb p, int, int) { return p.r > 200 && p.g > 200 && p.b > 200; };
  const auto lit = [](Rgb p, int, int) { return std::max({p.r, p.g, p.b}) >= 128; };
  EXPECT_GT(count_where(title, bright, 96, 96, 224, 112), 100) << "the menu's entries, lettered";
  EXPECT_GT(count_where(title, lit, 4, 112, 76, 128), 50) << "the level hint at the left";
  // The logo area is columns 24-199 of rows 0-95 (its last eight rows fade); the picture moved
  // one pixel left puts each pixel beside its right-hand neighbour.
  int edges = 0;
  for (int y = 0; y < 88; ++y) {
    edges += differing(title, title.substr(3), 23, y, 24, y + 1, 24);
    edges += differing(title, title.substr(3), 199, y, 200, y + 1, 24);
  }
  EXPECT_EQ(edges, 0) << "the logo area's edge shows against the night";
  EXPECT_EQ(count_where(title, [](Rgb p, int, int) { return std::max({p.r, p.g, p.b}) > 24; }, 24, 0,
                        200, 24),
            0)
      << "stars rebuilt over the night above the logo";
  // The prologue, lettered by the host in the story's ink over the night.
  EXPECT_GT(count_where(shot(kPrologueView), bright, 24, 0, 200, 96), 1000)
      << "the prologue's lines, lettered";

  // The hero below the shop keeper: the shop's sign (a soft glow at its lower edge) stands at
  // x 120-135 of rows 14-29, the wall's cells below it from row 30, the door at x 104-119.
  // The wall cell under the sign is lit: its bricks brighter than the same bricks two cells
  // east (x 152-167), which no light reaches and which keep the wall's own two colours.
  const std::string town = shot(kShopDoorView);
  ASSERT_EQ(town.size(), kPictureBytes) << "no picture of the town";
  constexpr int kLitX = 120, kWallY = 30, kUnlitX = kLitX + 32;
  constexpr Rgb kBrick{170, 85, 68}, kMortar{221, 221, 204};
  const auto at = [&town](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
    return Rgb{static_cast<std::uint8_t>(town[i]), static_cast<std::uint8_t>(town[i + 1]),
               static_cast<std::uint8_t>(town[i + 2])};
  };
  const auto brighter_than_east = [&](Rgb p, int x, int y) {
    const Rgb e = at(x + kUnlitX - kLitX, y);
    return p.r >= e.r && p.g >= e.g && p.b >= e.b &&
           std::max({p.r - e.r, p.g - e.g, p.b - e.b}) > 8;
  };
  const int glowing = count_where(town, brighter_than_east, kLitX, kWallY, kLitX + 16, kWallY + 16);
  EXPECT_GT(glowing, 16 * 16 / 4) << "of the wall cell under the shop's sign only " << glowing
                                  << " pixels lit by its glow";
  EXPECT_EQ(count_colour(town, kBrick, kUnlitX, kWallY, kUnlitX + 16, kWallY + 16) +
                count_colour(town, kMortar, kUnlitX, kWallY, kUnlitX + 16, kWallY + 16),
            16 * 16)
      << "the unlit wall two cells east of the sign in other colours than the wall's own";
}

// The colours the host's letterings take from the cartridge's palettes (the title menu's,
// target palette 14: colour 5 the letters, colour 1 their shadow; the captions', working palette
// 4: colour 1 the story's captions, colour 15 the closing one's accent; the prologue's front
// layer, palette 4: colour 2 the text, colour 1 its shadow) are light where the letters are and
// dark for the shadows, so that each lettering shows on the night it is drawn over.
TEST(GameSampleCartridge, GivesTheHostLetteringsTheirColours) {
  const std::vector<std::uint8_t> rom = load_cartridge("game_sample");
  ASSERT_EQ(rom.size(), 0x400000u);
  const auto brightest = [&rom](std::uint32_t palette, int colour) {
    const std::uint32_t at = palette + 2 * static_cast<std::uint32_t>(colour);
    const int word = rom[at] | rom[at + 1] << 8;
    return std::max({word >> 8 & 15, word >> 4 & 15, word & 15});
  };
  const struct {
    std::uint32_t palette;
    int colour;
    bool light;
    const char* what;
  } kColours[] = {
      {0x2F7A08, 5, true, "the title menu's letters"},
      {0x2F7A08, 1, false, "the title menu's shadow"},
      {0x27CE00, 1, true, "the captions' letters"},
      {0x27CE00, 15, true, "the closing caption's accent"},
      {0x28C7B0, 2, true, "the prologue's letters"},
      {0x28C7B0, 1, false, "the prologue's shadow"},
  };
  for (const auto& c : kColours) {
    if (c.light) {
      EXPECT_GE(brightest(c.palette, c.colour), 12) << c.what;
    } else {
      EXPECT_LE(brightest(c.palette, c.colour), 4) << c.what;
    }
  }
}

// The save list's questions as the sample words them, where the game and the host ask them: the
// game asks "SAVE HERE?" over an empty place, and over a place that holds a save says so with
// the second line under it; the host's save list at the Enhanced level asks that second line
// alone over an empty place, so it must be a plain question, not one about a save already there.
TEST(GameSampleCartridge, WordsTheSaveQuestionsForTheGameAndTheHost) {
  const std::vector<std::uint8_t> rom = load_cartridge("game_sample");
  const game::TextKeyRecovery recovery = game::recover_text_keys(rom);
  ASSERT_FALSE(recovery.discarded) << recovery.disagreement;
  std::map<std::string, std::string> texts;
  const std::vector<game::CsvRow> rows = game::parse_csv(game::export_text(rom, recovery.places));
  for (const game::CsvRow& row : rows) {
    if (row.size() >= 2) texts[row[0]] = row[1];
  }
  EXPECT_EQ(texts["draw_save_confirmation_3"], "ＳＡＶＥ\u3000ＨＥＲＥ？") << "over an empty place";
  EXPECT_EQ(texts["draw_save_confirmation_4"], "ＳＡＶＥ\u3000ＴＨＥ\u3000ＧＡＭＥ？")
      << "the second line, and the host's question over an empty place";
}

// The GB level over the same game: the Game Boy edition's greys own the picture where the
// handheld's colours would show, on the title menu and on the town's grounds (the town's field
// map swapped for its Game Boy art), also behind the herbalist's dialogue; and the inn's stay
// fades the whole picture to black, the Game Boy field and figures with the game's windows, as
// the handheld's own picture fades.
TEST_F(GameSampleRun, TheGameBoyLevelShowsTheTitleAndTheTownInGameBoyArt) {
  music = "gb";
  const ProgramRun gb =
      play("legacy", "gb", "new_game.movie", kInnView + 1,
           {kTitleMenuView, kCreationView, kNameView, kTownView, kQuestionView, kInnDarkView},
           {kNameView, kTownView, kInnView}, wounded());
  ASSERT_EQ(gb.status, 0) << gb.errors;
  expect_the_player_made_a_hero(std::string("\xA1\xA3\xA5\xD9", 4));
  expect_the_name_sheet_beside_its_legend();
  expect_the_party_arrived_in_the_town();

  // The Game Boy title picture (the extraction's photograph of the title, in greys) stands in
  // the top middle of the screen where the handheld's picture was; white beside it.
  const std::string title = shot(kTitleMenuView);
  EXPECT_EQ(count_colour(title, kTitleSky) + count_colour(title, kSubtitleInk), 0)
      << "the title's night sky and subtitle in the handheld's colours at the GB level";
  EXPECT_GT(count_colour(title, kGbBlack, 40, 0, 184, 24), 144 * 24 * 3 / 4)
      << "the Game Boy title's night in black";
  EXPECT_GT(count_colour(title, kGbLight, 32, 24, 192, 64), 400)
      << "the Game Boy title's lettering in light grey";
  EXPECT_GT(count_colour(title, kGbWhite, 0, 0, 32, 80), 32 * 80 * 3 / 4)
      << "white beside the Game Boy title picture";
  EXPECT_GT(count_colour(title, kGbBlack, 64, 88, 176, 112), 100)
      << "the menu's entries in the Game Boy font's black";

  // The Game Boy music from the title to the town (the other levels' are the first run's).
  expect_sound_throughout(heard("gb"), "the Game Boy music level", kTitleSound,
                          kTownViews * 15 - 30);

  const std::string town = shot(kTownView);
  EXPECT_EQ(count_colour(town, kGrass), 0) << "the handheld's grass at the GB level";
  EXPECT_GT(count_colour(town, kGbLight, 0, 0, 64, 64), 64 * 64 * 3 / 4)
      << "the town's open grass in the Game Boy light grey at the top left";
  EXPECT_GT(count_colour(town, kGbDark), 224 * 144 / 16)
      << "the trees round the town in the Game Boy dark grey";

  // While the herbalist talks, the town above the game's window stays in the Game Boy greys:
  // nothing else there, and its grass light grey beside the path.
  const std::string question = shot(kQuestionView);
  int greys = 0;
  for (const Rgb& shade : {kGbWhite, kGbLight, kGbDark, kGbBlack}) {
    greys += count_colour(question, shade, 0, 0, 224, kWindowTop);
  }
  EXPECT_EQ(greys, 224 * kWindowTop) << "colours other than the Game Boy greys behind the dialogue";
  EXPECT_GT(count_colour(question, kGbLight, 0, 0, 64, 64), 64 * 64 * 3 / 4)
      << "the town's grass in light grey at the top left behind the dialogue";

  // The stay: the Game Boy field and the figures fade with the game's windows, so that at the
  // darkest nothing is lit at all (the game's own picture is black there too).
  const std::string dark = shot(kInnDarkView);
  expect_the_stay_faded(dark, kGbLight);
  EXPECT_EQ(count_colour(dark, kGbBlack), 224 * 144)
      << "a grey of the field or of a figure still lit at the stay's darkest";
}

// The name entry's third sheet (name_sheets.movie: Y2 pressed twice on the name entry), at the
// WSC level and, stepped down, at the GB level: its label, which no cartridge place gives and the
// host words from the sheet's first characters, below the legend, and the sheet's katakana in the
// right window, where the game would otherwise keep the first sheet's capitals.
TEST_F(GameSampleRun, TheNameEntrysThirdSheetDrawsWithItsLabelAtWscAndGb) {
  constexpr int kWscSheetView = 40;  // the third sheet up at WSC (movie step 600)
  constexpr int kGbSheetView = 46;   // the same after the step down to GB at frame 630
  constexpr std::uint16_t kKatakanaA = 0x1F50;   // "ア" in palette 15
  constexpr std::uint16_t kBlankGlyph = 0x1FD9;  // the game's blank in palette 15
  const ProgramRun run = play("legacy", "swap", "name_sheets.movie", kGbSheetView + 1,
                              {kWscSheetView, kGbSheetView}, {kWscSheetView, kGbSheetView},
                              {"--shot-step", "0:-1", "--shot-step", "630:-1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const int view : {kWscSheetView, kGbSheetView}) {
    const std::string d = dump(view);
    ASSERT_GT(d.size(), kRam + kPictureBytes) << "no state dump of view " << view;
    SCOPED_TRACE(view == kWscSheetView ? "WSC" : "GB");
    EXPECT_EQ(static_cast<std::uint8_t>(d[0xD854]), 2) << "the sheet shown";
    // The label on the second map's row 16 from column 2: the sheet's first three characters and
    // a blank over the fourth letter of the second sheet's "KANA".
    EXPECT_EQ(map_cells(d, kSecondMap, 16, 2, 4),
              (std::vector<std::uint16_t>{kKatakanaA, kKatakanaA + 1, kKatakanaA + 2, kBlankGlyph}))
        << "the third sheet's label";
    EXPECT_EQ(map_cell(d, kSecondMap, 5, 8), kKatakanaA) << "the sheet's first character";
    EXPECT_EQ(map_cell(d, kSecondMap, 5, 27), kKatakanaA + 9) << "the first row's last character";
  }
  // The label and the sheet legible: the label's three cells (x 8 to 31 of row 16, the screens
  // standing 8 pixels left) and the sheet's first row in ink, the window's white at WSC and the
  // Game Boy font's black at GB.
  const std::string wsc = shot(kWscSheetView);
  EXPECT_GT(count_colour(wsc, kInk, 8, 128, 32, 136), 20) << "the label in ink at WSC";
  EXPECT_GT(count_colour(wsc, kInk, 56, 40, 216, 48), 100) << "the sheet's first row at WSC";
  const std::string gb = shot(kGbSheetView);
  EXPECT_GT(count_colour(gb, kGbBlack, 8, 128, 32, 136), 20) << "the label in black at GB";
  EXPECT_GT(count_colour(gb, kGbBlack, 56, 40, 216, 48), 100) << "the sheet's first row at GB";
}

// The options overlay over the sample's title, driven by the fixture's menu script (the input
// movie holds only the handheld's buttons): opened, the Audio page, the music level stepped from
// Swap down to Enhanced and confirmed, closed, and opened again on the same page.
TEST_F(GameSampleRun, TheOptionsOverlayOpensOnTheSampleAndChangesTheMusicLevel) {
  constexpr int kAudioView = 5;      // the Audio page, the music level at Swap
  constexpr int kClosedView = 9;     // the overlay closed again, the title menu back
  constexpr int kReopenedView = 10;  // the Audio page once more
  const ProgramRun run = play("legacy", "wsc", "title_options.movie", 11,
                              {kAudioView, kClosedView, kReopenedView}, {},
                              {"--shot-options-sequence", "....tdrlatt"});
  ASSERT_EQ(run.status, 0) << run.errors;

  // The overlay's window in the skin's blues (the cartridge's menu palette, over the blurred
  // game) where it stands; the title's night sky has none of them.
  const auto window_blue = [](Rgb p, int, int) { return p.b > 90 && p.b > p.r + 60 && p.b > p.g + 40; };
  const std::string audio = shot(kAudioView);
  const std::string closed = shot(kClosedView);
  const std::string reopened = shot(kReopenedView);
  EXPECT_GT(count_where(audio, window_blue, 20, 20, 200, 120), 180 * 100 * 3 / 4)
      << "the overlay's window in the skin's blues";
  EXPECT_EQ(count_where(closed, window_blue), 0) << "the overlay's window after it was closed";
  EXPECT_GT(count_colour(closed, kTitleNight, 0, 0, 224, 96), 224 * 96 * 3 / 4)
      << "the title back after the overlay";

  // The music row shows its current level in white, the other levels in orange: Swap first,
  // Enhanced once the change was confirmed and the overlay closed and opened again.
  const auto white = [](Rgb p, int, int) { return p.r > 150 && p.g > 150 && p.b > 150; };
  const auto white_in_music_row = [&](const std::string& rgb, int x0, int x1) {
    return count_where(rgb, white, x0, 19, x1, 27);
  };
  constexpr int kEnhancedX0 = 145, kEnhancedX1 = 180, kSwapX0 = 180, kSwapX1 = 208;
  EXPECT_GT(white_in_music_row(audio, kSwapX0, kSwapX1), 15) << "Swap, the level at start";
  EXPECT_LT(white_in_music_row(audio, kEnhancedX0, kEnhancedX1), 5) << "Enhanced before the change";
  EXPECT_GT(white_in_music_row(reopened, kEnhancedX0, kEnhancedX1), 20)
      << "Enhanced, the level chosen, after the overlay was closed and opened again";
}

// A movie replays the same whatever saves the data folder holds: the new-game movie, made on a
// cartridge without saves, replayed where the player's store holds a save of the hero in the
// town. Were the store read, the title menu would open on CONTINUE and the movie's presses would
// load that save instead of starting the new game; the replay starts from no saves, so the hero
// is made and arrives at the town's entrance as on a fresh data folder, and the store is left as
// it was.
TEST_F(GameSampleRun, AMovieReplaysTheSameWhateverSavesTheDataFolderHolds) {
  std::vector<std::uint8_t> payload(game::kSavePayloadBytes, 0);
  payload[kPlace - kSaveState] = kNewGameMap;
  payload[kPlace - kSaveState + 1] = 2;  // the town's west edge
  payload[kPlace - kSaveState + 2] = kNewGameY;
  const std::filesystem::path store = home.path() / "saves";
  std::filesystem::create_directories(store);
  const std::string save = game::save_to_text(payload, nullptr);
  write_bytes(store / "slot1.toml", save);
  const ProgramRun run =
      play("legacy", "wsc", "new_game.movie", kTownViews, {}, {kNameView, kTownView}, {});
  ASSERT_EQ(run.status, 0) << run.errors;
  expect_the_player_made_a_hero(std::string("\xA1\xA3\xA5\xD9", 4));
  expect_the_party_arrived_in_the_town();
  EXPECT_EQ(read_text((store / "slot1.toml").string()), save) << "the player's save";
}

// The world map reached on foot from a new game (world_map.movie: out through the town's west
// gate, then three cells east on the world), one process for both levels. The boot path plays at
// WSC (the host's own screens on it are the first run's), the level steps up to Enhanced in the
// town before the gate and down to WSC again at movie frame 1220. At Enhanced the world view owns
// the picture in perspective, with the tower standing, its beacon lighting the grass, the water
// shaded and the minimap drawn at the bottom right; at WSC the handheld's own flat picture.
TEST_F(GameSampleRun, TheWorldMapShowsThePerspectiveViewAndItsMinimapAtEnhancedAndTheFlatMapAtWsc) {
  // At a simulated 3 Hz display a view runs about 25 game steps: the party is on the world from
  // view 40 and has walked by view 44.
  constexpr int kWorldViews = 52;
  constexpr int kEnhancedView = 47;  // the beacon in its lit phase (frame 1,189: 19 of its 90)
  constexpr int kWscView = 51;       // the level's blend down to WSC done
  const ProgramRun run = play("gpu", "swap", "world_map.movie", kWorldViews, {kEnhancedView, kWscView},
                              {kEnhancedView},
                              {"--shot-step", "0:-1", "--shot-step", "900:1", "--shot-step", "1220:-1"}, "3");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string end = dump(kEnhancedView);
  ASSERT_GT(end.size(), kRam) << "no state dump on the world";
  EXPECT_EQ(static_cast<std::uint8_t>(end[kPlace]), cartgen::kWorldMap) << "the map the party is on";
  EXPECT_EQ(static_cast<std::uint8_t>(end[kPlace + 1]), cartgen::kWorldArrivalX + 3) << "three cells east";
  EXPECT_EQ(static_cast<std::uint8_t>(end[kPlace + 2]), cartgen::kWorldArrivalY) << "the cell's y";

  const auto bluish = [](Rgb p) { return p.b > p.r + 60 && p.b > p.g + 40; };
  // The minimap: 64 x 64 pixels, 4 from the picture's bottom right corner, one a world cell,
  // blue where the world is water.
  constexpr int kMinimapX = 224 - 4 - 64;
  constexpr int kMinimapY = 144 - 4 - 64;
  const auto minimap_cells = [&](const std::string& picture) {
    return count_where(
        picture,
        [&](Rgb p, int x, int y) { return bluish(p) == cartgen::world_water_at(x - kMinimapX, y - kMinimapY); },
        kMinimapX, kMinimapY, kMinimapX + 64, kMinimapY + 64);
  };
  const auto tower_red = [](Rgb p, int, int) { return p.r > 200 && p.g < 60 && p.b < 60; };
  const auto tower_white = [](Rgb p, int, int) { return p.r >= 230 && p.g >= 230 && p.b >= 230; };
  // Grass (kWorldGrass on the handheld) warmed by the beacon's red light.
  const auto lit_grass = [](Rgb p, int, int) { return p.r > 71 && p.g > 140 && p.b < 60; };
  const auto flat_water = [](Rgb p, int, int) {
    return (p.r == 34 && p.g == 102 && p.b == 221) || (p.r == 68 && p.g == 136 && p.b == 238);
  };

  const std::string world = shot(kEnhancedView);
  EXPECT_GT(minimap_cells(world), 64 * 64 * 95 / 100) << "the minimap's world cells at the bottom right";
  const int marker_x = kMinimapX + cartgen::kWorldArrivalX + 3;
  const int marker_y = kMinimapY + cartgen::kWorldArrivalY;
  EXPECT_EQ(count_where(
                world, [](Rgb p, int, int) { return p.r == p.g && p.g == p.b && p.r > 150; }, marker_x, marker_y,
                marker_x + 1, marker_y + 1),
            1)
      << "the minimap's grey marker on the party's cell";
  // The tower stands at the upper left of the party, red and white.
  EXPECT_GT(count_where(world, tower_red, 0, 0, 100, 60), 20) << "the tower's red";
  EXPECT_GT(count_where(world, tower_white, 0, 0, 100, 60), 20) << "the tower's white";
  EXPECT_GT(count_where(world, lit_grass), 60) << "the grass round the tower's top lit by its beacon";
  // The sea left of the minimap, shaded by the water pass: none of it in the handheld's flat blue.
  EXPECT_GT(count_where(world, [&](Rgb p, int, int) { return bluish(p); }, 0, 0, kMinimapX, 144), 300)
      << "the sea in the world view";
  EXPECT_EQ(count_where(world, flat_water, 0, 0, kMinimapX, 144), 0) << "water left in its flat colours";

  const std::string flat = shot(kWscView);
  EXPECT_GT(count_colour(flat, kWorldGrass), 224 * 144 / 3) << "the world's grass in the handheld's own colours";
  EXPECT_GT(count_colour(flat, kTowerRed), 50) << "the tower's red, flat on its cells";
  EXPECT_GT(count_colour(flat, kTowerWhite), 50) << "the tower's white, flat on its cells";
  EXPECT_GT(count_where(flat, flat_water), 500) << "the lake in the handheld's own blue";
  EXPECT_EQ(count_where(flat, lit_grass), 0) << "no light at the WSC level";
  EXPECT_LT(minimap_cells(flat), 64 * 64 * 3 / 4) << "no minimap at the WSC level";
}

// The sample game cartridge's first battle (battle.movie): a new hero walks out of the town
// through the gap in its trees, down the fields' path into the meadow, meets the sprout and the
// wisp, fights them with the sword every new hero starts with, mends the wisp's burn with the herb
// every new hero carries, wins their gold and stands in the meadow again. One process, the levels
// free to step ("swap"), the boot path at WSC (the first run's host screens are not looked at
// again): the battle opens at Enhanced, where the host's battle screen owns the picture (the
// enemies' target plates, the message window, the party cards); it steps down to WSC, where the
// battlefield is the handheld's own picture (the meadow's backdrop and the enemies' pictures) and
// the herb's healing glow sparkles over the hero's place, then to GB, where the Game Boy
// battlefield shows in its four greys and the sword's hit plays the Game Boy edition's captured
// effect, then up to WSC for the meadow after the battle and down to GB for its Game Boy map.
// At 15 game steps a view: the party leaves the town at view 55, the battle is set up by view 65;
// the sprout falls near view 99, the herb's glow plays from view 118 to 123, the sword's hit on
// the wisp near view 155, and the party is back in the meadow by view 197.
constexpr int kBattleViews = 216;
constexpr int kBattleEnhancedView = 80;  // both enemies standing, the wisp's flame announced
constexpr int kBattleWscView = 96;       // both enemies standing on the battlefield, the hero burnt
constexpr int kGlowView = 120;           // the herb's glow half played, at WSC
constexpr int kGameBoyView = 150;        // the wisp standing alone, the herb used
constexpr int kGameBoyHitView = 155;     // the sword's hit on the wisp half played, at GB
constexpr int kMeadowView = 205;         // the battle over, the party in the meadow
constexpr int kGameBoyMeadowView = 215;  // the meadow at GB
// The wisp's flame has struck: "ACE TAKES 12 DAMAGE." moved up to the message window's top row
// while the next line is typed (at WSC in the run above).
constexpr int kNameMessageView = 90;
// A second, shorter process plays the movie to that message with the levels free: at WSC from
// the start, where the first round's top menu waits from view 66 to 72, and at GB from frame 1030
// on, the blend done by view 72.
constexpr int kCommandsViews = 91;
constexpr int kWscCommandsView = 67;
constexpr int kGameBoyCommandsView = 72;

constexpr std::size_t kEnemyCount = 0xD6D1;
constexpr std::size_t kGroupMonsters = 0xD6D5;  // + 2 x group
constexpr std::size_t kHero = 0xD000;            // the first member's record
constexpr std::size_t kHeroActor = 0xD71A;       // the first member's battle record
constexpr std::size_t kActorHp = 3;              // its hit points (word)
constexpr std::size_t kActorSlots = 14;          // eight slots of item, then uses
constexpr std::uint8_t kUsedUp = 0xFF;           // a slot's uses once its item is spent
// The hero is made a mutant in the town (its race flags 0x10, a person, with 0x20, a mutant)
// so that the victory's growth has a member to grow. The random counter's low byte, set once
// the battle's last draw is made, has the growth's first draw ask for maximum hit points and its
// second give 12 of them; the battle's course is the movie's as before.
constexpr std::size_t kMemberMaxHp = 8;          // the member record's maximum hit points (word)
constexpr std::size_t kMemberRace = 10;
constexpr std::uint8_t kMutantRace = 0x30;
constexpr const char* kMutantPoke = "D00A=30@800";
constexpr const char* kGrowthDrawPoke = "C80A=40@2500";
constexpr std::uint16_t kGrownMaxHp = 12;

// Colours of the battlefield (4-bit channels times 17) and of the host's battle screen.
constexpr Rgb kBackdropSky{85, 136, 221};  // the meadow backdrop's high sky
constexpr Rgb kSproutLeaf{51, 170, 34};    // the sprout's colour 1
constexpr Rgb kWispFlame{221, 85, 34};     // the wisp's colour 1
constexpr Rgb kTargetPlate{170, 62, 42};   // the host's HP plate over an enemy
constexpr Rgb kCardWhite{255, 255, 255};   // the host's party cards
constexpr Rgb kGameBoyShades[4] = {{255, 255, 255}, {170, 170, 170}, {85, 85, 85}, {0, 0, 0}};
// The healing glow's three sparkle colours (no other picture of the battle has them), over the
// first member's place: the party's first 56-pixel column of the bottom 32 lines.
constexpr Rgb kGlowColours[3] = {{153, 255, 153}, {85, 238, 119}, {204, 255, 204}};
constexpr int kHeroPlaceX1 = 56;
constexpr int kHeroPlaceY0 = 144 - 32;
// The Game Boy battlefield: the top 80 lines; the wisp's picture is centred at (152, 40).
constexpr int kGameBoyFieldLines = 80;
// The first member's figure: 16 x 16 pixels at the left of its box (cell 1, 16 of the text
// layer, which the battle shows 4 lines up).
constexpr int kFigureX = 8;
constexpr int kFigureY = 124;
constexpr int kWispCentreX = 152;
constexpr int kWispCentreY = 40;

std::uint8_t byte_at(const std::string& dump, std::size_t at) { return static_cast<std::uint8_t>(dump[at]); }
std::uint16_t word_at(const std::string& dump, std::size_t at) {
  return static_cast<std::uint16_t>(byte_at(dump, at) | byte_at(dump, at + 1) << 8);
}
bool same(Rgb a, Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The top menu's two commands, "FIGHT" and "RUN", in `ink` beside the command cursor: the first
// on the text layer's row 12, the second on row 13 (the layer shown 4 lines up), from column 6.
// A box without its picture draws no ink there.
void expect_the_command_names(const std::string& picture, Rgb ink, const char* level) {
  constexpr int kNamesX0 = 48, kNamesX1 = 104, kFightY = 92, kRunY = 100;
  EXPECT_GT(count_colour(picture, ink, kNamesX0, kFightY, kNamesX1, kFightY + 8), 40)
      << "the first command's name in the command box at " << level;
  EXPECT_GT(count_colour(picture, ink, kNamesX0, kRunY, kNamesX1, kRunY + 8), 25)
      << "the second command's name in the command box at " << level;
}

// The hero's name, "ACE" as the host letters it, at the start of the message window's top row
// (its first cell at x = 24, the window's screen scrolled 8 pixels): its letters reach into the
// second cell. The name's word drawn as a game character was one stray glyph, then a blank cell.
void expect_the_name_in_the_message(const std::string& picture, Rgb ink, const char* level) {
  constexpr int kFirstCellX = 24, kTopRowY = 88;
  for (int cell = 0; cell < 2; ++cell) {
    const int x = kFirstCellX + 8 * cell;
    EXPECT_GT(count_colour(picture, ink, x, kTopRowY, x + 8, kTopRowY + 8), 8)
        << "cell " << cell + 1 << " of the hero's name in the battle message at " << level;
  }
}

TEST_F(GameSampleRun, TheNewHeroWinsTheMeadowsBattleWithTheSwordAtEveryLevel) {
  // Movie frames at which the free levels step: down to WSC for the boot path and the walk, up
  // to Enhanced as the party leaves the town, then down to WSC, to GB after the herb's glow, up
  // to WSC in the meadow and down to GB again.
  music = "swap";
  const ProgramRun run =
      play("gpu", "swap", "battle.movie", kBattleViews,
           {kBattleEnhancedView, kBattleWscView, kGlowView, kGameBoyView, kGameBoyHitView,
            kMeadowView, kGameBoyMeadowView, kNameMessageView},
           {kBattleWscView, kGameBoyView, kMeadowView},
           {"--shot-step", "0:-1", "--shot-step", "820:1", "--shot-step", "1250:-1", "--shot-step",
            "2100:-1", "--shot-step", "2900:1", "--shot-step", "3110:-1", "--shot-poke",
            kMutantPoke, "--shot-poke", kGrowthDrawPoke});
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::string battle = dump(kBattleWscView);
  ASSERT_GT(battle.size(), kRam) << "no state dump of the battle";
  EXPECT_EQ(byte_at(battle, kPlace), cartgen::kFieldMap) << "the battle comes in the fields";
  EXPECT_EQ(byte_at(battle, kPlace + 2), cartgen::kMeadowTop) << "on the first step into the meadow";
  EXPECT_EQ(byte_at(battle, kEnemyCount), 2) << "the sprout and the wisp";
  EXPECT_EQ(byte_at(battle, kGroupMonsters), cartgen::kSproutMonster);
  EXPECT_EQ(byte_at(battle, kGroupMonsters + 2), cartgen::kWispMonster);
  EXPECT_EQ(byte_at(battle, kHero + 15), cartgen::kSwordItem) << "the hero's first item, which the battle uses";
  const std::uint16_t burnt = word_at(battle, kHeroActor + kActorHp);
  EXPECT_LT(burnt, kFighterHp) << "the wisp's flame burnt the hero";

  // The herb chosen in the second round: spent from its slot, the hero's hit points mended.
  const std::string mended = dump(kGameBoyView);
  ASSERT_GT(mended.size(), kRam) << "no state dump after the herb";
  EXPECT_EQ(byte_at(mended, kHeroActor + kActorSlots + 2), kHerb) << "the hero's second slot";
  EXPECT_EQ(byte_at(mended, kHeroActor + kActorSlots + 3), kUsedUp) << "the herb's one use spent";
  EXPECT_EQ(word_at(mended, kHeroActor + kActorHp), kFighterHp)
      << "the herb mended the burn (from " << burnt << ")";

  const std::string host = shot(kBattleEnhancedView);
  EXPECT_GT(count_colour(host, kTargetPlate, 50, 8, 100, 20), 60) << "the host's plate over the sprout";
  EXPECT_GT(count_colour(host, kTargetPlate, 130, 8, 180, 20), 60) << "the host's plate over the wisp";
  EXPECT_GT(count_colour(host, kCardWhite, 0, 108, 224, 144), 224 * 36 / 8) << "the host's party cards";
  // The host's card draws the hero's figure from x = 2, on its white, where the handheld's own
  // member box (the picture the host's screen replaces) has its blue and draws the figure only
  // from x = 8.
  EXPECT_GT(count_colour(host, kFighterBody, 2, 125, 18, 141), 20) << "the hero's figure on the host's first card";
  EXPECT_GT(count_colour(host, kFighterBody, 0, 120, kFigureX, 144), 6)
      << "the figure's left edge, left of where the handheld's member box draws it";
  EXPECT_GT(count_colour(host, kCardWhite, 0, 120, 24, 144), 60) << "the first card's white round the figure";
  // The cards of the three empty places: the host's mark of an empty place (its Japanese text
  // without an English file, lettered in the cartridge's kana) in the name row, the same on each,
  // and nothing under it, neither a figure nor hit points.
  const auto dark = [](Rgb p, int, int) { return std::max({p.r, p.g, p.b}) < 180; };
  for (int card = 1; card < 4; ++card) {
    const int x0 = 56 * card;
    EXPECT_GT(count_where(host, dark, x0 + 2, 112, x0 + 54, 128), 15) << "the empty mark on card " << card;
    EXPECT_EQ(count_where(host, dark, x0 + 2, 128, x0 + 54, 144), 0) << "more than the empty mark on card " << card;
    if (card > 1) {
      EXPECT_EQ(differing(host, host.substr(3 * 56), x0 - 56 + 2, 112, x0 - 2, 128, 24), 0)
          << "the empty marks of cards " << card - 1 << " and " << card << " differ";
    }
  }

  const auto glow = [](Rgb p, int, int) {
    return same(p, kGlowColours[0]) || same(p, kGlowColours[1]) || same(p, kGlowColours[2]);
  };
  const std::string field = shot(kBattleWscView);
  EXPECT_GT(count_colour(field, kBackdropSky, 0, 0, 224, 24), 224 * 24 / 2)
      << "the meadow's backdrop: its sky across the top of the battlefield";
  EXPECT_GT(count_colour(field, kSproutLeaf, 40, 16, 104, 64), 100) << "the sprout's picture, left";
  EXPECT_GT(count_colour(field, kWispFlame, 120, 16, 184, 64), 50) << "the wisp's picture, right";
  EXPECT_LT(count_colour(field, kTargetPlate), 10) << "no host plate over the handheld's picture";
  EXPECT_GT(count_colour(field, kFighterBody, kFigureX, kFigureY, kFigureX + 16, kFigureY + 16), 20)
      << "the hero's figure at the left of the first member box";
  EXPECT_EQ(count_where(field, glow), 0) << "the glow's colours before the herb";
  expect_the_name_in_the_message(shot(kNameMessageView), kInk, "WSC");

  // The herb's healing glow: the effect's sprites in its own colours over the hero's place, and
  // nowhere else.
  const std::string healing = shot(kGlowView);
  EXPECT_GT(count_where(healing, glow, 0, kHeroPlaceY0, kHeroPlaceX1, 144), 56 * 32 / 4)
      << "the glow's sparkles over the hero's place";
  EXPECT_EQ(count_where(healing, glow, kHeroPlaceX1, 0, 224, 144) +
                count_where(healing, glow, 0, 0, 224, kHeroPlaceY0),
            0)
      << "glow colours away from the hero's place";

  const auto shades = [](const std::string& picture) {
    int shaded = 0;
    for (const Rgb& shade : kGameBoyShades) shaded += count_colour(picture, shade);
    return shaded;
  };
  const std::string game_boy = shot(kGameBoyView);
  EXPECT_EQ(shades(game_boy), 224 * 144) << "the Game Boy battlefield in its four greys only";
  EXPECT_GT(count_colour(game_boy, kGameBoyShades[3], 120, 16, 184, 64), 50) << "the wisp's Game Boy picture";
  EXPECT_GT(count_colour(game_boy, kGameBoyShades[1], 120, 16, 184, 64), 30)
      << "the light grey inside the wisp's Game Boy picture, not a dark blob";
  // The Game Boy figure in place of the hero's: its black hair across the top of the 16 x 16
  // picture (a quarter of the figure repeated in all four cells has none there).
  EXPECT_GT(count_colour(game_boy, kGameBoyShades[3], kFigureX + 5, kFigureY + 1, kFigureX + 11, kFigureY + 4), 14)
      << "the hair of the hero's Game Boy figure in the first member box";
  EXPECT_GT(count_colour(game_boy, kGameBoyShades[0], 0, 0, 224, kGameBoyFieldLines),
            224 * kGameBoyFieldLines * 3 / 4)
      << "the Game Boy battlefield's white ground";

  // The sword's hit at GB: the effect the capture took from the cartridge's Game Boy player, its
  // flash over the whole battlefield and its cross over the wisp, in the Game Boy greys.
  const std::string hit = shot(kGameBoyHitView);
  EXPECT_EQ(shades(hit), 224 * 144) << "the hit in the four greys only";
  const int cross_x0 = kWispCentreX - cartgen::kGameBoyCrossSize / 2;
  const int cross_y0 = kWispCentreY - cartgen::kGameBoyCrossSize / 2;
  const auto in_cross_square = [&](int x, int y) {
    return x >= cross_x0 && x < cross_x0 + cartgen::kGameBoyCrossSize && y >= cross_y0 &&
           y < cross_y0 + cartgen::kGameBoyCrossSize;
  };
  EXPECT_EQ(
      count_where(
          hit,
          [&](Rgb p, int x, int y) { return same(p, kGameBoyShades[0]) && !in_cross_square(x, y); },
          0, 0, 224, kGameBoyFieldLines),
      0)
      << "white left on the battlefield during the hit's flash";
  EXPECT_GT(count_colour(hit, kGameBoyShades[1], 0, 0, 224, kGameBoyFieldLines),
            224 * kGameBoyFieldLines * 3 / 4)
      << "the flash: the battlefield's white ground shown light grey";
  int cross_pixels = 0;
  int cross_matching = 0;
  for (int y = 0; y < cartgen::kGameBoyCrossSize; ++y) {
    for (int x = 0; x < cartgen::kGameBoyCrossSize; ++x) {
      const int pixel = cartgen::game_boy_cross_pixel(x, y);
      if (pixel == 0) continue;
      ++cross_pixels;
      cross_matching += count_colour(hit, pixel == 1 ? kGbWhite : kGbBlack, cross_x0 + x,
                                     cross_y0 + y, cross_x0 + x + 1, cross_y0 + y + 1);
    }
  }
  EXPECT_EQ(cross_matching, cross_pixels)
      << "the hit's white cross with its black edge over the wisp";

  const std::string after = dump(kMeadowView);
  ASSERT_GT(after.size(), kRam) << "no state dump after the battle";
  EXPECT_EQ(byte_at(after, kPlace), cartgen::kFieldMap);
  EXPECT_EQ(byte_at(after, kPlace + 1), cartgen::kFieldArrivalX);
  EXPECT_EQ(byte_at(after, kPlace + 2), cartgen::kMeadowTop) << "the party where the battle found it";
  const std::uint32_t gold = byte_at(after, kGold) | byte_at(after, kGold + 1) << 8 |
                             byte_at(after, kGold + 2) << 16;
  EXPECT_EQ(gold, cartgen::kSampleFormationGold) << "a new game's gold (none) plus the two enemies' gold";
  EXPECT_EQ(byte_at(after, kHero), 0) << "the hero standing, no status left by the battle";
  EXPECT_EQ(word_at(after, kHeroHp), kFighterHp) << "the mended hit points kept after the battle";
  EXPECT_EQ(byte_at(after, kHero + 18), kUsedUp) << "the herb's spent use kept after the battle";
  // The hero made a mutant grows after the victory: the random counter set after the last hit
  // has the event draw ask for maximum hit points, and their draw gives 12. The four stats stay
  // as creation made them.
  EXPECT_EQ(byte_at(battle, kHero + kMemberRace), kMutantRace) << "the hero a mutant in the battle";
  EXPECT_EQ(word_at(after, kHero + kMemberMaxHp), kFighterHp + kGrownMaxHp)
      << "the mutant's maximum hit points grown after the battle";
  const std::uint8_t fighter_stats[4] = {12, 10, 6, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(byte_at(after, kHero + 11 + static_cast<std::size_t>(i)), fighter_stats[i]);
  EXPECT_GT(count_colour(shot(kMeadowView), kGrass), 224 * 144 / 2) << "the meadow's grass fills the screen";

  // The meadow at GB: the fields' Game Boy map in its greys, none of the handheld's grass.
  const std::string game_boy_meadow = shot(kGameBoyMeadowView);
  EXPECT_EQ(count_colour(game_boy_meadow, kGrass), 0) << "the handheld's grass at the GB level";
  EXPECT_EQ(shades(game_boy_meadow), 224 * 144) << "the meadow in the Game Boy greys only";
  EXPECT_GT(count_colour(game_boy_meadow, kGbLight, 0, 80, 64, 144), 64 * 64 * 3 / 4)
      << "the meadow's grass in the Game Boy light grey at the bottom left";
  EXPECT_GT(count_colour(game_boy_meadow, kGbDark), 224 * 144 / 16)
      << "the trees round the fields in dark grey";
  // The music follows the free levels (no soundfont: the Enhanced level plays the handheld's
  // music): the town's tune sounds through the walk, the battle and the meadow, across the steps
  // to the Game Boy music in the battle and back.
  expect_sound_throughout(heard("swap"), "the battle run", kTitleSound, kBattleViews * 15 - 30);
}

// The battle's own text at WSC and GB: the top menu's command names in the command box and the
// hero's name in a battle message (the level steps down from WSC to GB at frame 1030).
TEST_F(GameSampleRun, TheBattleShowsItsCommandNamesAndTheHerosNameAtWscAndGb) {
  const ProgramRun run = play("legacy", "swap", "battle.movie", kCommandsViews,
                              {kWscCommandsView, kGameBoyCommandsView, kNameMessageView}, {},
                              {"--shot-step", "0:-1", "--shot-step", "1030:-1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  expect_the_command_names(shot(kWscCommandsView), kInk, "WSC");
  expect_the_command_names(shot(kGameBoyCommandsView), kGbBlack, "GB");
  expect_the_name_in_the_message(shot(kNameMessageView), kGbBlack, "GB");
}

// The graphics and music levels chosen in the options overlay in the middle of the meadow's
// battle (battle.movie at WSC, its music the handheld's): the menu script opens the overlay at
// view 68, with both enemies on the battlefield, picks GB on the Video page's graphics row and
// confirms it, then GB on the Audio page's music row, confirms it and closes the overlay at view
// 77. A second run takes the same steps through the overlay but backs out of both choices, so
// the two runs differ only by the levels the overlay set: from the choice on, the first shows the
// Game Boy battlefield and plays the Game Boy music where the second stays at the handheld's.
TEST_F(GameSampleRun, TheLevelsChosenInTheOptionsOverlayMidBattleChangeThePictureAndTheMusic) {
  constexpr int kViews = 96;
  constexpr int kBeforeView = 67;  // the battle on, the overlay not yet open
  constexpr int kAfterView = 95;   // the battle on, the levels long settled
  constexpr int kOverlayView = 68;
  constexpr int kMusicChosenView = 76;  // its menu frame confirms the music level
  // The sound of a view's steps, 15 game steps a view (the game held while the overlay is open,
  // its music playing on).
  const auto step_of = [](int view) { return view * 15; };
  const auto run = [&](const char* choices) {
    music = "wsc";
    const ProgramRun result =
        play("gpu", "wsc", "battle.movie", kViews, {kBeforeView, kAfterView}, {kAfterView},
             {"--shot-options-sequence", std::string(kOverlayView, '.') + choices});
    EXPECT_EQ(result.status, 0) << result.errors;
    return std::vector<std::string>{shot(kBeforeView), shot(kAfterView), dump(kAfterView),
                                    heard("wsc")};
  };
  const std::vector<std::string> chosen = run("trlabdrlat");
  const std::vector<std::string> kept = run("trlbbdrlbt");
  if (HasFailure()) return;

  // Before the overlay both runs showed the handheld's battlefield alike; the battle goes on the
  // same whatever the levels.
  const auto shades = [](const std::string& picture) {
    int shaded = 0;
    for (const Rgb& shade : kGameBoyShades) shaded += count_colour(picture, shade);
    return shaded;
  };
  EXPECT_EQ(differing(chosen[0], kept[0], 0, 0, 224, 144), 0) << "the runs before the overlay";
  EXPECT_GT(count_colour(chosen[0], kBackdropSky, 0, 0, 224, 24), 224 * 24 / 2)
      << "the meadow's backdrop at WSC before the choice";
  ASSERT_GT(chosen[2].size(), kRam) << "no state dump of the battle after the choice";
  EXPECT_EQ(byte_at(chosen[2], kEnemyCount), 2) << "the battle after the choice";
  EXPECT_EQ(chosen[2].substr(0, kRam), kept[2].substr(0, kRam))
      << "the game's RAM differs with the levels the overlay chose";

  // The picture followed the graphics choice: the Game Boy battlefield in its greys, where the
  // run that kept WSC still shows the meadow's backdrop.
  EXPECT_EQ(shades(chosen[1]), 224 * 144) << "the battlefield after GB was chosen";
  EXPECT_EQ(count_colour(chosen[1], kBackdropSky), 0) << "the handheld's sky after GB was chosen";
  EXPECT_GT(count_colour(kept[1], kBackdropSky, 0, 0, 224, 24), 224 * 24 / 2)
      << "the meadow's backdrop in the run that kept WSC";

  // The sound followed the music choice: the same up to it, then the Game Boy music where the
  // other run plays the handheld's. The fixture's clock stands while the overlay holds the game,
  // so the half-second cross-fade runs from view 78, when the game goes on.
  const std::vector<double> before[2] = {
      wav_left(chosen[3], step_of(kOverlayView - 8), step_of(kMusicChosenView)),
      wav_left(kept[3], step_of(kOverlayView - 8), step_of(kMusicChosenView))};
  EXPECT_GT(rms(before[1]), 300.0) << "the battle's music before the choice";
  EXPECT_LT(rms_difference(before[0], before[1]), 1.0) << "the runs' sound before the music choice";
  const std::vector<double> after[2] = {
      wav_left(chosen[3], step_of(kMusicChosenView + 5), step_of(kViews)),
      wav_left(kept[3], step_of(kMusicChosenView + 5), step_of(kViews))};
  EXPECT_GT(rms(after[0]), 300.0) << "the Game Boy music after the choice";
  EXPECT_GT(rms_difference(after[0], after[1]), 0.3 * std::max(rms(after[0]), rms(after[1])))
      << "the music after GB was chosen sounds as the handheld's";
}

}  // namespace
}  // namespace tamrok::test
