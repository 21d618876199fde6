// The sample game cartridge played as a whole by the program: the title, a new game, the
// prologue, character creation and the name entry, driven by an input movie, at the WSC level
// (the handheld's own picture) and at the Enhanced level (the host's own screens). Each level is
// one process; the movie's pictures are taken at the views where the title menu, the creation
// screen and the typed name show, and the game's RAM says what the player did.

#include <cstdint>
#include <string>

#include "game_sample_movie.h"

namespace tamrok::test {
namespace {

// At a simulated 5 Hz display each view runs about 15 game steps, so the movie's 700 steps take
// 47 views, and a few more see the new game arrive in the town; these are the views where the
// movie has reached each screen.
constexpr int kViews = 51;
constexpr int kTitleMenuView = 6;  // the menu's entries up, its cursor on "NEW GAME"
constexpr int kCreationView = 28;  // the type page with its preview
constexpr int kNameView = 42;      // "ACE" typed, Start not yet pressed
constexpr int kTownView = 50;      // the new party on the town's grounds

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

// Colours the cartridge draws with (its 4-bit channels times 17).
constexpr Rgb kSubtitleInk{204, 221, 255};  // the title's colour 4
constexpr Rgb kFighterBody{204, 34, 34};    // the FIGHTER's colour 2
constexpr Rgb kGrass{68, 170, 51};          // the town's grass, its colour 1
constexpr Rgb kPathSand{204, 187, 119};     // the town's path: no glyph or window has it
constexpr Rgb kTitleSky{17, 17, 34};        // the title picture's night sky, its colour 0

class GameSampleRun : public GameSampleMovie {
 protected:
  ProgramRun play(const std::string& renderer, const std::string& graphics) {
    return GameSampleMovie::play("new_game.movie", kViews, {kTitleMenuView, kCreationView, kNameView, kTownView},
                                 renderer, graphics);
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

};

// Both levels in one case, each one process: what the WSC level shows is the handheld's own
// picture (the title's subtitle and the hero's figure in the cartridge's colours), and at the
// Enhanced level the host's creation and name screens own the picture over the same game.
TEST_F(GameSampleRun, TheHandheldDrawsTheWscLevelAndTheHostTheEnhancedScreens) {
  const ProgramRun wsc = play("legacy", "wsc");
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

  const ProgramRun enhanced = play("gpu", "enhanced");
  ASSERT_EQ(enhanced.status, 0) << enhanced.errors;
  // The host's name screen has its own first row of characters: three of them, then a blank.
  expect_the_player_made_a_hero(std::string("\x00\x02\x04\xD9", 4));
  expect_the_party_arrived_in_the_town();
  EXPECT_GT(differing(shot(kCreationView), wsc_creation, 0, 0, 224, 144), 224 * 144 / 2)
      << "the host's creation screen should own the Enhanced picture";
  EXPECT_GT(differing(shot(kNameView), wsc_name, 0, 0, 224, 144), 224 * 144 / 2)
      << "the host's name screen should own the Enhanced picture";
}

}  // namespace
}  // namespace tamrok::test
