// The sample game cartridge played as a whole by the program: the title, a new game, the
// prologue, character creation and the name entry, driven by an input movie, at the WSC level
// (the handheld's own picture) and at the Enhanced level (the host's own screens). Each level is
// one process; the movie's pictures are taken at the views where the title menu, the creation
// screen and the typed name show, and the game's RAM says what the player did. The game reached
// in the town, saved into the battery RAM, is then continued from the title by a second process.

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
// The continue movie's 24 views run 360 steps: the load answered at step 260, the town faded in
// after it.
constexpr int kContinueViews = 25;
constexpr int kContinuedView = 24;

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

// The game's save: the 1,081 bytes of its state from 0xD000, ended by the marker 0x1B 0xE4, and
// its place in the battery RAM (the last slot's byte, then each slot's record and its backup).
constexpr std::size_t kSaveState = 0xD000;
constexpr std::size_t kSaveBytes = 1081;
constexpr std::size_t kPlayTime = 0xD0DF;  // frames played (4 bytes): it runs on after the load
constexpr std::size_t kMarker = 0xD435;    // the two marker bytes, written by every save
constexpr std::size_t kBatteryRam = 0x8000;
constexpr std::size_t kLastSlot = 0x3300;
constexpr std::size_t kSlot0 = 0x3301;
constexpr std::size_t kSlot0Backup = 0x3FB2;

// Colours the cartridge draws with (its 4-bit channels times 17).
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kSubtitleInk{204, 221, 255};  // the title's colour 4
constexpr Rgb kFighterBody{204, 34, 34};    // the FIGHTER's colour 2
constexpr Rgb kGrass{68, 170, 51};          // the town's grass, its colour 1
constexpr Rgb kPathSand{204, 187, 119};     // the town's path: no glyph or window has it
constexpr Rgb kTitleSky{17, 17, 34};        // the title picture's night sky, its colour 0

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

  // Plays the new-game movie at `graphics` on `renderer`; the views' dumps go to
  // `state`_NNN.png.bin.
  ProgramRun play(const std::string& renderer, const std::string& graphics) {
    return play_movie(renderer, graphics, "new_game.movie", kViews,
                      {kTitleMenuView, kCreationView, kNameView, kTownView}, {});
  }
  ProgramRun play_movie(const std::string& renderer, const std::string& graphics,
                        const std::string& movie, int views, const std::vector<int>& captures,
                        const std::vector<std::string>& more) {
    const std::string config = (scratch / "settings.toml").string();
    write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"" + renderer +
                                                   "\"\ngraphics = \"" + graphics +
                                                   "\"\nscreen_mode = \"off\"\n[gameplay]\nskip_intro = true\n"));
    const std::string rom = cartridge_path("game_sample");
    std::vector<std::string> args = {
        "--rom", rom, "--any-rom", "--config", config, "--inputs",
        std::string(TAMROK_SOURCE_DIR) + "/tests/app/game_sample/" + movie,
        "--shot-overlay", shot_prefix(), "--shot-run", std::to_string(views),
        "--shot-display-hz", "5", "--shot-page", "none", "--shot-size", "224x144",
        "--shot-state", (scratch / "state").string(), "--shot-state-frames"};
    for (const int view : captures) {
      args.insert(args.end(), {"--shot-capture", std::to_string(view)});
    }
    args.insert(args.end(), more.begin(), more.end());
    return run_program_reusing_archives(args, scratch.str(), home.path(), rom);
  }

  // The battery RAM of a game saved into the first slot with the state of `ram`, as the game's
  // save writes it.
  static std::string battery_ram_saved_from(const std::string& ram) {
    std::string state = ram.substr(kSaveState, kSaveBytes);
    state[kMarker - kSaveState] = '\x1B';
    state[kMarker - kSaveState + 1] = '\xE4';
    unsigned sum = 0;
    for (const char c : state) sum += static_cast<std::uint8_t>(c);
    const std::string record =
        state + static_cast<char>(sum & 0xFF) + static_cast<char>(sum >> 8 & 0xFF);
    std::string battery(kBatteryRam, '\0');
    battery[kLastSlot] = 0;
    battery.replace(kSlot0, record.size(), record);
    battery.replace(kSlot0Backup, record.size(), record);
    return battery;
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
// Enhanced level the host's creation and name screens own the picture over the same game. The
// WSC level's town is saved and continued by a third, short process.
TEST_F(GameSampleRun, TheHandheldDrawsTheWscLevelAndTheHostTheEnhancedScreensAndASaveContinues) {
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

  // The game in the town saved into the battery RAM's first slot, and a new process continued
  // from the title with that battery RAM: the whole saved state comes back (the place, the party
  // and its name, the gold, the bag), only the play time running on, and the town shows.
  const std::string saved = dump(kTownView).substr(0, kRam);
  const std::string battery = (scratch / "save.sram").string();
  write_bytes(battery, battery_ram_saved_from(saved));
  const ProgramRun continued = play_movie("legacy", "wsc", "continue.movie", kContinueViews,
                                          {kContinuedView}, {"--sram", battery});
  ASSERT_EQ(continued.status, 0) << continued.errors;
  const std::string loaded = dump(kContinuedView);
  ASSERT_GT(loaded.size(), kRam) << "no state dump after the continue";
  EXPECT_EQ(loaded.substr(kPlace, 3), saved.substr(kPlace, 3)) << "the map and cell continued on";
  EXPECT_EQ(loaded.substr(kSaveState, 5), saved.substr(kSaveState, 5))
      << "the first member's record and name";
  int differing_bytes = 0;
  for (std::size_t at = kSaveState; at < kSaveState + kSaveBytes; ++at) {
    const bool runs_on = at >= kPlayTime && at < kPlayTime + 4;
    const bool marker = at == kMarker || at == kMarker + 1;
    if (!runs_on && !marker && loaded[at] != saved[at] && ++differing_bytes <= 3) {
      ADD_FAILURE() << std::hex << "game state byte 0x" << at << " was 0x"
                    << int{static_cast<std::uint8_t>(saved[at])} << " when saved, 0x"
                    << int{static_cast<std::uint8_t>(loaded[at])} << " after the continue";
    }
  }
  const std::string continued_town = shot(kContinuedView);
  EXPECT_GT(count_colour(continued_town, kGrass, 0, 0, 64, 64), 64 * 64 * 3 / 4)
      << "the town's open grass after the continue";
  EXPECT_GT(count_colour(continued_town, kPathSand), 224 * 144 / 40)
      << "the town's path after the continue: " << count_colour(continued_town, kPathSand)
      << " pixels";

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
