// The sample game cartridge played as a whole by the program: the title, a new game, the
// prologue, character creation and the name entry, driven by an input movie, at the WSC level
// (the handheld's own picture), at the Enhanced level (the host's own screens) and at the GB
// level (the Game Boy edition's art). Each level is one process; the movie's pictures are taken
// at the views where the title menu, the creation screen, the typed name and the town show, and
// the game's RAM says what the player did.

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
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kSubtitleInk{204, 221, 255};  // the title's colour 4
constexpr Rgb kFighterBody{204, 34, 34};    // the FIGHTER's colour 2
constexpr Rgb kGrass{68, 170, 51};          // the town's grass, its colour 1
constexpr Rgb kPathSand{204, 187, 119};     // the town's path: no glyph or window has it
constexpr Rgb kTitleSky{17, 17, 34};        // the title picture's night sky, its colour 0
// The Game Boy edition's four greys.
constexpr Rgb kGbWhite{255, 255, 255};
constexpr Rgb kGbLight{170, 170, 170};
constexpr Rgb kGbDark{85, 85, 85};
constexpr Rgb kGbBlack{0, 0, 0};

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

// Pixels of a picture of 224 x 144 within the rectangle whose channels pass `test` (r, g, b).
template <class Test>
int count_where(const std::string& rgb, int x0, int y0, int x1, int y1, Test test) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 224 + static_cast<std::size_t>(x)) * 3;
      if (at + 2 < rgb.size() &&
          test(static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
               static_cast<std::uint8_t>(rgb[at + 2]))) {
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

  // Plays the movie at `graphics` on `renderer`; the views' dumps go to `state`_NNN.png.bin.
  ProgramRun play(const std::string& renderer, const std::string& graphics) {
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
    for (const int view : {kTitleMenuView, kCreationView, kNameView, kTownView}) {
      args.insert(args.end(), {"--shot-capture", std::to_string(view)});
    }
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

// The GB level over the same game: the Game Boy edition's greys own the picture where the
// handheld's colours would show, on the title menu and on the town's grounds (the town's field
// map swapped for its Game Boy art).
TEST_F(GameSampleRun, TheGameBoyLevelShowsTheTitleAndTheTownInGameBoyArt) {
  const ProgramRun gb = play("legacy", "gb");
  ASSERT_EQ(gb.status, 0) << gb.errors;
  expect_the_player_made_a_hero(std::string("\xA1\xA3\xA5\xD9", 4));
  expect_the_party_arrived_in_the_town();

  const std::string title = shot(kTitleMenuView);
  EXPECT_EQ(count_colour(title, kTitleSky) + count_colour(title, kSubtitleInk), 0)
      << "the title's night sky and subtitle in the handheld's colours at the GB level";
  EXPECT_GT(count_colour(title, kGbWhite, 0, 0, 64, 24), 64 * 24 * 3 / 4)
      << "the Game Boy title's white at the top left, where the handheld's sky is";
  EXPECT_GT(count_colour(title, kGbBlack, 64, 88, 176, 112), 100)
      << "the menu's entries in the Game Boy font's black";

  const std::string town = shot(kTownView);
  EXPECT_EQ(count_colour(town, kGrass), 0) << "the handheld's grass at the GB level";
  EXPECT_GT(count_colour(town, kGbLight, 0, 0, 64, 64), 64 * 64 * 3 / 4)
      << "the town's open grass in the Game Boy light grey at the top left";
  EXPECT_GT(count_colour(town, kGbDark), 224 * 144 / 16)
      << "the trees round the town in the Game Boy dark grey";
}

// The options overlay over the sample's title, driven by the fixture's menu script (the input
// movie holds only the handheld's buttons): opened, the Audio page, the music level stepped from
// Swap down to Enhanced and confirmed, closed, and opened again on the same page.
TEST_F(GameSampleRun, TheOptionsOverlayOpensOnTheSampleAndChangesTheMusicLevel) {
  constexpr int kAudioView = 5;     // the Audio page, the music level at Swap
  constexpr int kClosedView = 9;    // the overlay closed again, the title menu back
  constexpr int kReopenedView = 10; // the Audio page once more
  const std::string config = (scratch / "settings.toml").string();
  write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\n"
                                                 "graphics = \"wsc\"\nscreen_mode = \"off\"\n"
                                                 "[gameplay]\nskip_intro = true\n"));
  const std::string rom = cartridge_path("game_sample");
  const std::vector<std::string> args = {
      "--rom", rom, "--any-rom", "--config", config, "--inputs",
      std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/title_options.movie",
      "--shot-overlay", shot_prefix(), "--shot-run", "11", "--shot-display-hz", "5",
      "--shot-size", "224x144", "--shot-options-sequence", "....tdrlatt",
      "--shot-capture", std::to_string(kAudioView), "--shot-capture", std::to_string(kClosedView),
      "--shot-capture", std::to_string(kReopenedView)};
  const ProgramRun run = run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  ASSERT_EQ(run.status, 0) << run.errors;

  // The overlay's window in the skin's blues (the cartridge's menu palette, over the blurred
  // game) where it stands; the title's night sky has none of them.
  const auto window_blue = [](const std::string& rgb) {
    return count_where(rgb, 20, 20, 200, 120, [](int r, int g, int b) {
      return b > 90 && b > r + 60 && b > g + 40;
    });
  };
  const std::string audio = shot(kAudioView);
  const std::string closed = shot(kClosedView);
  const std::string reopened = shot(kReopenedView);
  EXPECT_GT(window_blue(audio), 180 * 100 * 3 / 4) << "the overlay's window in the skin's blues";
  EXPECT_EQ(window_blue(closed), 0) << "the overlay's window after it was closed";
  EXPECT_GT(count_colour(closed, kTitleSky), 224 * 144 / 2) << "the title back after the overlay";

  // The music row shows its current level in white, the other levels in orange: Swap first,
  // Enhanced once the change was confirmed and the overlay closed and opened again.
  const auto white_in_music_row = [](const std::string& rgb, int x0, int x1) {
    return count_where(rgb, x0, 19, x1, 27, [](int r, int g, int b) {
      return r > 150 && g > 150 && b > 150;
    });
  };
  constexpr int kEnhancedX0 = 145, kEnhancedX1 = 180, kSwapX0 = 180, kSwapX1 = 208;
  EXPECT_GT(white_in_music_row(audio, kSwapX0, kSwapX1), 15) << "Swap, the level at start";
  EXPECT_LT(white_in_music_row(audio, kEnhancedX0, kEnhancedX1), 5) << "Enhanced before the change";
  EXPECT_GT(white_in_music_row(reopened, kEnhancedX0, kEnhancedX1), 20)
      << "Enhanced, the level chosen, after the overlay was closed and opened again";
}

}  // namespace
}  // namespace tamrok::test
