// The sample game cartridge played as a whole by the program: the title, a new game, the
// prologue, character creation and the name entry, then a visit to the town (the herbalist's
// question and gift, the chest, the shop, the inn), driven by an input movie, at the WSC level
// (the handheld's own picture) and at the Enhanced level (the host's own screens). Each level is
// one process; the movie's pictures are taken at the views where the title menu, the creation
// screen, the typed name, the dialogue, the shop and the inn's stay show, and the game's RAM
// says what the player did.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fixtures/rgb_png_reader.h"
#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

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
constexpr int kSoldView = 104;     // the gem sold, the shop still open
constexpr int kBoughtView = 122;   // a herb bought, the shop left
constexpr int kInnDarkView = 160;  // the stay's fade at its darkest
constexpr int kNightView = 172;    // the good-night message
constexpr int kInnView = 176;      // the message closed, back on the field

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

// Colours the cartridge draws with (its 4-bit channels times 17).
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kSubtitleInk{204, 221, 255};  // the title's colour 4
constexpr Rgb kFighterBody{204, 34, 34};    // the FIGHTER's colour 2
constexpr Rgb kGrass{68, 170, 51};          // the town's grass, its colour 1
constexpr Rgb kPathSand{204, 187, 119};     // the town's path: no glyph or window has it
constexpr Rgb kTitleSky{17, 17, 34};        // the title picture's night sky, its colour 0
constexpr Rgb kWindowBlue{34, 51, 119};     // the game's dialogue and menu windows' ground
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kInk{255, 255, 255};          // the window's text
// The band of the picture the field's dialogue window covers (rows 100 to 143).
constexpr int kWindowTop = 100;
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

// Pixels of `colour` in a picture of 224 x 144, within the rectangle (the whole picture unless
// given).
int count_colour(const std::string& rgb, Rgb colour, int x0 = 0, int y0 = 0, int x1 = 224,
                 int y1 = 144) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (at + 2 < rgb.size() && static_cast<std::uint8_t>(rgb[at]) == colour.r &&
          static_cast<std::uint8_t>(rgb[at + 1]) == colour.g &&
          static_cast<std::uint8_t>(rgb[at + 2]) == colour.b) {
        ++count;
      }
    }
  }
  return count;
}

// Pixels where two pictures of 224 x 144 differ, within the rectangle.
int differing(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (a.compare(at, 3, b, at, 3) != 0) ++count;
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

  // Plays the movie at `graphics` on `renderer` (with the translation `english` when given);
  // the views' dumps go to `state`_NNN.png.bin.
  ProgramRun play(const std::string& renderer, const std::string& graphics,
                  const std::string& english = "") {
    const std::string config = (scratch / "settings.toml").string();
    write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"" + renderer +
                                                   "\"\ngraphics = \"" + graphics +
                                                   "\"\nscreen_mode = \"off\"\n[gameplay]\nskip_intro = true\n"));
    const std::string rom = cartridge_path("game_sample");
    const std::string movie = std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/new_game.movie";
    std::vector<std::string> args = {
        "--rom", rom, "--any-rom", "--config", config, "--inputs", movie,
        "--shot-overlay", shot_prefix(), "--shot-run", std::to_string(kViews),
        "--shot-display-hz", "5", "--shot-page", "none", "--shot-size", "224x144",
        "--shot-state", (scratch / "state").string(), "--shot-state-frames"};
    for (const int view : {kTitleMenuView, kCreationView, kNameView, kTownView, kQuestionView,
                           kSoldView, kInnDarkView, kNightView}) {
      args.insert(args.end(), {"--shot-capture", std::to_string(view)});
    }
    char wound[32];
    std::snprintf(wound, sizeof wound, "%zX=%X@%u", kHeroHp, kWoundedHp, kWoundFrame);
    args.insert(args.end(), {"--shot-poke", wound});
    if (!english.empty()) args.insert(args.end(), {"--english", english});
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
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

  // The stay's fade: the picture dark at its darkest view, lit again afterwards.
  void expect_the_stay_faded(const std::string& dark) {
    EXPECT_GT(count_colour(dark, kBlack), 224 * 144 * 9 / 10) << "the stay's fade to black";
    const std::string back = dump(kInnView);
    ASSERT_GT(back.size(), kRam + kPictureBytes) << "no picture after the stay";
    EXPECT_GT(count_colour(back.substr(back.size() - kPictureBytes), kGrass), 224 * 144 / 8)
        << "the town lit again after the stay";
  }

  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

// Both levels in one case, each one process: what the WSC level shows is the handheld's own
// picture (the title's subtitle and the hero's figure in the cartridge's colours), and at the
// Enhanced level the host's creation and name screens own the picture over the same game.
TEST_F(GameSampleRun, TheHandheldDrawsTheWscLevelAndTheHostTheEnhancedScreens) {
  // At the WSC level the herbalist's question is in English, one line longer than the window:
  // the game scrolls it and waits only where the script asks (the host's dialogue box, which
  // would page its three lines with a wait of its own, is not shown at this level).
  const std::string english = (scratch / "en.csv").string();
  write_bytes(english,
              "key,text\ndlg_3560FD,\"A FINE DAY, TRAVELLER.{n}MY HERBS GROW WELL.{n}"
              "I GROW THEM FOR ALL.{n}WILL YOU TAKE ONE?\"\n");
  const ProgramRun wsc = play("legacy", "wsc", english);
  ASSERT_EQ(wsc.status, 0) << wsc.errors;
  expect_the_player_made_a_hero(std::string("\xA1\xA3\xA5\xD9", 4));
  const std::string wsc_title = shot(kTitleMenuView);
  const std::string wsc_creation = shot(kCreationView);
  const std::string wsc_name = shot(kNameView);
  EXPECT_GT(count_colour(wsc_title, kSubtitleInk), 100)
      << "the title menu's subtitle, in the title's own palette";
  // Over the picture's sky the cells are the picture's own; a font glyph drawn over every cell
  // (the screens' fill showing through) would leave little of the sky.
  EXPECT_GT(count_colour(wsc_title, kTitleSky, 0, 0, 64, 24), 64 * 24 * 3 / 4)
      << "the title picture's night sky at the top left, not a font glyph repeated";
  EXPECT_GT(count_colour(wsc_creation, kFighterBody), 20)
      << "the preview's figure of the FIGHTER, in the type's own palette";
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
  EXPECT_GT(count_colour(shot(kNightView), kWindowBlue, 0, kWindowTop), kBand / 3)
      << "the game's window with the good-night message";
  expect_the_stay_faded(shot(kInnDarkView));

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
  EXPECT_LT(count_colour(shot(kSoldView), kWindowBlue), 224 * 144 / 20)
      << "the game's shop windows showing at the Enhanced level, not the host's shop";
  expect_the_stay_faded(shot(kInnDarkView));
}

}  // namespace
}  // namespace tamrok::test
