/*
 * Checks what the program decides at start: whether and where the debug log runs, which settings
 * file is used, which soundfont loads and how big a window may open. The log plan is tested
 * against a made-up environment, while starting the log is tested against the real one, changed
 * for the test. The settings tests load a file into one Config and Settings pair, then read any
 * saved result into a second, fresh pair, because the first still holds the overrides of the run
 * in memory. The debug log is shared by the whole process, so a test that starts it also stops it
 * before reading the log file.
 */
#include "app/shell/settings_start.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>

#include "app/shell/program_window.h"
#include "core/config.h"
#include "core/debug_log.h"
#include "core/settings.h"
#include "core/version.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Stands in for the process environment. An absent name gives nullopt and a present one its value,
// even when empty, so "unset" and "set to nothing" stay distinct: the "--frames" row starts no
// log, the "--frames, empty value" row does.
std::function<std::optional<std::string>(const char*)> fake_env(
    std::map<std::string, std::string> vars) {
  // The map is captured by value because the parameter is gone once fake_env returns, while the
  // lookup is still to be called.
  return [vars](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// A frame count is enough to make debug_log_plan treat the run as automated, which has no log
// unless the environment asks for one.
LaunchArgs automated() {
  LaunchArgs args;
  args.frames = 100;
  return args;
}

// An ordinary run logs unless TAMROK_DEBUG_LOG is exactly "0". A --frames run logs once the
// variable is set, and both an empty value and "00" count as set. An empty TAMROK_DEBUG_LOG_DIR
// counts as no folder given, and with neither that nor a data directory there is nowhere to write,
// so the log stays off.
TEST(DebugLogStart, WhoLogsAndWhere) {
  const struct {
    const char* what;
    LaunchArgs args;
    std::map<std::string, std::string> env;
    // Ends in a slash when not empty; the default folder is this text followed by "logs", as in
    // "/home/d/" giving "/home/d/logs".
    std::string data_dir;
    bool start;
    std::string folder;
    // 10 for the default folder, 0 for a folder named through the environment.
    int keep;
  } kCases[] = {
      {"a person's run", {}, {}, "/home/d/", true, "/home/d/logs", 10},
      {"a person's run, log off", {}, {{"TAMROK_DEBUG_LOG", "0"}}, "/home/d/", false, "", 10},
      {"--frames", automated(), {}, "/home/d/", false, "", 10},
      {"--frames, log asked",
       automated(),
       {{"TAMROK_DEBUG_LOG", "1"}},
       "/home/d/",
       true,
       "/home/d/logs",
       10},
      {"--frames, empty value",
       automated(),
       {{"TAMROK_DEBUG_LOG", ""}},
       "/home/d/",
       true,
       "/home/d/logs",
       10},
      {"--frames, \"00\"",
       automated(),
       {{"TAMROK_DEBUG_LOG", "00"}},
       "/home/d/",
       true,
       "/home/d/logs",
       10},
      {"own folder", {}, {{"TAMROK_DEBUG_LOG_DIR", "/tmp/l"}}, "/home/d/", true, "/tmp/l", 0},
      {"empty own folder",
       {},
       {{"TAMROK_DEBUG_LOG_DIR", ""}},
       "/home/d/",
       true,
       "/home/d/logs",
       10},
      {"no data directory", {}, {}, "", false, "", 10},
      {"no data directory, own folder",
       {},
       {{"TAMROK_DEBUG_LOG_DIR", "/tmp/l"}},
       "",
       true,
       "/tmp/l",
       0},
  };
  for (const auto& c : kCases) {
    const DebugLogPlan plan = debug_log_plan(c.args, fake_env(c.env), c.data_dir);
    EXPECT_EQ(plan.start, c.start) << c.what;
    // Folder and keep are compared only for a plan that starts a log, so their values in the other
    // rows have no effect.
    if (c.start) {
      EXPECT_EQ(plan.folder, c.folder) << c.what;
      EXPECT_EQ(plan.keep, c.keep) << c.what;
      EXPECT_EQ(plan.max_bytes, 0x40000u) << c.what;
    }
  }
  LaunchArgs shot;
  shot.shot_overlay = "p";
  LaunchArgs review;
  review.audio_review_dir = "d";
  LaunchArgs movie;
  movie.inputs = "m";
  // Each of these arguments alone, with a usable data directory and nothing in the environment,
  // must keep the log off just as --frames does.
  for (const LaunchArgs& args : {shot, review, movie}) {
    EXPECT_FALSE(debug_log_plan(args, fake_env({}), "/d/").start);
  }
}

TEST(DebugLogStart, StartsTheLogInTheChosenFolder) {
  TempDir dir;
  {
    ScopedEnv on("TAMROK_DEBUG_LOG", "1");
    ScopedEnv folder("TAMROK_DEBUG_LOG_DIR", dir.str().c_str());
    start_debug_log(automated());
    EXPECT_TRUE(debug_log::active());
    debug_log::stop();
  }
  // The loop checks nothing if the folder is empty, so the count has to show that exactly one log
  // file was made.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_NE(test::read_text(entry.path()).find(log_product()), std::string::npos)
        << entry.path() << " does not name the product";
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(log_product(), std::string("Tamrok ") + version()) << "one version everywhere";

  // Clears a value the test may have inherited from its caller, which would start the log. What
  // remains is a folder without a request, and for an automated run that is not enough.
  ScopedEnv unset("TAMROK_DEBUG_LOG", nullptr);
  ScopedEnv folder("TAMROK_DEBUG_LOG_DIR", dir.str().c_str());
  start_debug_log(automated());
  EXPECT_FALSE(debug_log::active());
}

// A path from the command line wins whether or not there is a data directory. With neither, the
// name is empty, which load_settings also accepts, as the large-scale test below shows.
TEST(SettingsFile, NameComesFromTheCommandLineOrTheDataDirectory) {
  LaunchArgs args;
  EXPECT_EQ(config_file(args, "/home/d/"), "/home/d/tamrok.toml");
  EXPECT_EQ(config_file(args, ""), "");
  args.config = "/elsewhere/my.toml";
  EXPECT_EQ(config_file(args, "/home/d/"), "/elsewhere/my.toml");
  EXPECT_EQ(config_file(args, ""), "/elsewhere/my.toml");
}

// GoogleTest builds a new fixture for each test, so the directory and the settings start fresh
// every time. Registration sits in the constructor because it has to come before any load or
// lookup.
class LoadSettings : public ::testing::Test {
 protected:
  LoadSettings() { settings.register_all(config, false); }
  std::string write(const std::string& text) {
    const std::filesystem::path path = dir / "tamrok.toml";
    test::write_bytes(path, text);
    return path.string();
  }
  TempDir dir;
  Config config;
  Settings settings;
};

// A setting has a stored value and may have a session override. current() gives the override if
// there is one, otherwise the value; saving writes the value. The test follows both through a
// load, a save and a second load.
TEST_F(LoadSettings, OverridesHoldForTheRunAndNeverReachTheFile) {
  const std::string path = write(
      "[video]\nwindow_width = 672\nwindow_height = 432\nrenderer = \"gpu\"\n"
      "graphics = \"wsc\"\n[audio]\nmusic_mode = \"gb\"\n");
  LaunchArgs args;
  args.scale = 1;
  args.renderer = "legacy";
  args.enhanced_graphics = true;
  args.shot_fidelity_steps = true;
  args.no_snap_to_grid = true;
  args.identity_shader = true;
  load_settings(args, path, config, settings);

  EXPECT_EQ(settings.window_width->current(), 448);  // scale 1 counts as 2
  // The picture is 224 by 144, so the smallest scale of 2 gives 448 by 288.
  EXPECT_EQ(settings.window_height->current(), 288);
  EXPECT_EQ(settings.renderer->current(), 1);
  EXPECT_EQ(settings.graphics->current(), 3);  // the step fixture wins over --enhanced-graphics
  // No argument here names music, yet the run gets 3 while the stored value stays at the file's
  // "gb", which reads as 0.
  EXPECT_EQ(settings.music_mode->current(), 3);
  EXPECT_EQ(settings.snap_to_grid->current(), 0);
  EXPECT_EQ(settings.identity_shader->current(), 1);
  // The stored values are still the file's.
  EXPECT_EQ(settings.window_width->value, 672);
  EXPECT_EQ(settings.graphics->value, 1);
  EXPECT_EQ(settings.music_mode->value, 0);
  EXPECT_EQ(settings.snap_to_grid->value, 1);

  // Saved under another name and read into a fresh pair, so what comes back can only have come
  // from the file.
  const std::string saved = (dir / "saved.toml").string();
  ASSERT_TRUE(config.save(saved));
  Config reread;
  Settings reread_settings;
  reread_settings.register_all(reread, false);
  ASSERT_TRUE(reread.load(saved));
  EXPECT_EQ(reread_settings.window_width->current(), 672);
  EXPECT_EQ(reread_settings.window_height->current(), 432);
  EXPECT_EQ(reread_settings.renderer->current(), 0);
  EXPECT_EQ(reread_settings.graphics->current(), 1);
  EXPECT_EQ(reread_settings.music_mode->current(), 0);
  EXPECT_EQ(reread_settings.snap_to_grid->current(), 1);
  EXPECT_EQ(reread_settings.identity_shader->current(), 0);
}

// A music level the options overlay changed reaches the settings file when the overlay closes;
// a fixture run, which drives the overlay by script, leaves the player's file as it was.
TEST_F(LoadSettings, AChangedMusicLevelIsWrittenButNeverByAFixture) {
  const std::string path = write("[audio]\nmusic_mode = \"swap\"\n");
  LaunchArgs args;
  load_settings(args, path, config, settings);
  // The change is made before both saves, so they see the same Config and only their arguments
  // differ.
  config.set(*settings.music_mode, 2);

  LaunchArgs fixture = args;
  fixture.shot_overlay = (dir / "view").string();
  // The fixture save must come first: the ordinary save rewrites the file, and the original text
  // could no longer be compared.
  save_settings(fixture, config, path);
  EXPECT_EQ(test::read_text(path), "[audio]\nmusic_mode = \"swap\"\n")
      << "a fixture run wrote the file";

  save_settings(args, config, path);
  Config reread;
  Settings reread_settings;
  reread_settings.register_all(reread, false);
  ASSERT_TRUE(reread.load(path));
  EXPECT_EQ(reread_settings.music_mode->current(), 2) << "the music level read back (2: Enhanced)";
}

// Each side is limited by itself, so the shape is not kept: 224 × 100 = 22400 is cut to 16384,
// while 144 × 100 = 14400 is under the limit and stays.
TEST_F(LoadSettings, LargeScaleIsHeldAtTheWindowLimit) {
  LaunchArgs args;
  args.scale = 100;
  args.enhanced_graphics = true;
  load_settings(args, "", config, settings);
  EXPECT_EQ(settings.window_width->current(), 16384);  // 22,400 asked
  EXPECT_EQ(settings.window_height->current(), 14400);
  EXPECT_EQ(settings.graphics->current(), 2);
  EXPECT_EQ(settings.music_mode->current(), settings.music_mode->default_value);
  EXPECT_FALSE(settings.renderer->session_override);
}

TEST_F(LoadSettings, AResizeUnderAOneRunSizeNeverReachesTheFile) {
  const std::string path = write("[video]\nwindow_width = 672\nwindow_height = 432\n");
  LaunchArgs args;
  args.scale = 100;
  load_settings(args, path, config, settings);
  config.dirty = false;
  // The window manager fits the oversized window to the screen.
  follow_window_resize(config, settings, 1920, 1053);
  // With an override present the resize replaces the override, here 16384 by 14400 from scale 100,
  // and leaves the stored value alone.
  EXPECT_EQ(settings.window_width->current(), 1920);
  EXPECT_EQ(settings.window_height->current(), 1053);
  EXPECT_EQ(settings.window_width->value, 672) << "the saved width followed a --scale window";
  EXPECT_EQ(settings.window_height->value, 432);

  // Without an override the player's resize is the new saved size.
  Config plain;
  // A second pair is needed because the fixture's own settings still carry the --scale override.
  Settings plain_settings;
  plain_settings.register_all(plain, false);
  follow_window_resize(plain, plain_settings, 900, 580);
  EXPECT_EQ(plain_settings.window_width->value, 900);
  EXPECT_EQ(plain_settings.window_height->value, 580);
  EXPECT_TRUE(plain.dirty);
}

// A settings file that does not exist is no cause for a warning, even when the command line named
// it, so its name must not turn up in the log.
TEST_F(LoadSettings, MissingFileKeepsDefaultsQuietly) {
  TempDir logs;
  ASSERT_TRUE(debug_log::start(logs.path(), log_product(), {0x40000, 0}));
  const std::string log_file = debug_log::current_file();
  LaunchArgs args;
  args.config = (dir / "absent.toml").string();
  load_settings(args, args.config, config, settings);
  debug_log::stop();
  EXPECT_EQ(settings.window_width->current(), settings.window_width->default_value);
  EXPECT_EQ(test::read_text(log_file).find("absent.toml"), std::string::npos)
      << test::read_text(log_file);
}

TEST_F(LoadSettings, UnusableLinesBecomeConfigWarningsNamingTheFile) {
  const std::string path = write("[video]\nwindow_width = wide\nfullscreen = true\n");
  TempDir logs;
  ASSERT_TRUE(debug_log::start(logs.path(), log_product(), {0x40000, 0}));
  const std::string log_file = debug_log::current_file();
  load_settings(LaunchArgs{}, path, config, settings);
  debug_log::stop();
  EXPECT_EQ(settings.window_width->current(), settings.window_width->default_value);
  EXPECT_EQ(settings.fullscreen->current(), 1);
  const std::string log = test::read_text(log_file);
  EXPECT_NE(log.find("WARNING config: " + path + ": line 2"), std::string::npos) << log;
}

// The soundfont over starts that share one settings file: each start loads the file, finds the
// soundfont and saves the file again, as the program does.
TEST_F(LoadSettings, AStoredEmptySoundfontPathFollowsTheDefaultOnLaterStarts) {
  const std::string file = (dir / "tamrok.toml").string();
  const std::string base = "/opt/tamrok/";
  // Each call uses a new Config, as a new process would, so only the file carries anything from
  // one start to the next. The result of load is not checked because the first start has no file
  // yet.
  const auto start = [&](const std::string& fallback) {
    Config started;
    Settings started_settings;
    started_settings.register_all(started, false);
    started.load(file);
    const std::string path = soundfont_path(started, base, fallback);
    EXPECT_TRUE(started.save(file));
    return path;
  };
  const struct {
    const char* installed;  // what the default soundfont search finds at this start
    const char* loads;
  } kStarts[] = {
      {"", ""},  // no soundfont installed: the empty path is stored
      {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"},
      {"/opt/tamrok/soundfonts/GeneralUser-GS.sf2", "/opt/tamrok/soundfonts/GeneralUser-GS.sf2"},
  };
  // The order of the rows matters. The first stores an empty path; the second must then load the
  // default found, and the third a different default, which fails if the second start had stored
  // its find as a choice.
  for (const auto& s : kStarts) {
    EXPECT_EQ(start(s.installed), s.loads) << "installed: \"" << s.installed << "\"\n"
                                           << test::read_text(file);
  }

  // A path the player chose stays, relative ones taken from the program's folder.
  for (const auto& [chosen, loads] : {std::pair{"mine/gm.sf2", "/opt/tamrok/mine/gm.sf2"},
                                      std::pair{"/srv/gm.sf2", "/srv/gm.sf2"},
                                      std::pair{"\"/srv/gm.sf2\"", "/srv/gm.sf2"}}) {
    // The text goes in unquoted except for the last pair, which brings its own quotes, so both
    // spellings are covered.
    test::write_bytes(file, std::string("[audio]\nsoundfont = ") + chosen + "\n");
    EXPECT_EQ(start("/usr/share/sounds/sf2/default-GM.sf2"), loads);
    EXPECT_NE(test::read_text(file).find(chosen), std::string::npos) << test::read_text(file);
  }
}

// Thousands of unusable lines (a 1 MB file of them) are one terminal line with their count;
// the log has each.
TEST_F(LoadSettings, ManyUnusableLinesAreOneTerminalLine) {
  std::string text = "[video]\n";
  for (int i = 0; i < 500; ++i) text += "window_width = wide\n";
  const std::string path = write(text);
  TempDir logs;
  ASSERT_TRUE(debug_log::start(logs.path(), log_product(), {0x40000, 0}));
  const std::string log_file = debug_log::current_file();
  testing::internal::CaptureStderr();
  load_settings(LaunchArgs{}, path, config, settings);
  const std::string said = testing::internal::GetCapturedStderr();
  debug_log::stop();
  // The failure message is cut to 400 characters, or a failure would print hundreds of warnings.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said.substr(0, 400);
  EXPECT_NE(said.find(path + ": 500 warnings, the first: line 2"), std::string::npos) << said;
  EXPECT_NE(test::read_text(log_file).find(path + ": line 501"), std::string::npos);
}

// The window asked for is scaled down as a whole to the display's usable area, never below the
// smallest window; an unknown area bounds nothing.
TEST_F(LoadSettings, TheWindowFitsTheUsableArea) {
  // One factor serves both sides: 16384 by 14400 in 1920 by 1053 is bound by height, 1053 / 14400
  // = 0.073125, and 16384 times that is 1198. For 1120 by 720 in 300 by 200 the result would be
  // about 300 by 193, below the minimum, so 448 by 288 is used although it does not fit. An exact
  // fit is not cut, and a zero area leaves the size alone.
  const struct {
    int width, height, area_width, area_height;
    WindowFit fit;
  } cases[] = {
      {1120, 720, 1280, 800, {1120, 720, false}},
      {1280, 800, 1280, 800, {1280, 800, false}},
      {16384, 16384, 1280, 800, {800, 800, true}},
      {16384, 14400, 1920, 1053, {1198, 1053, true}},
      {2240, 1440, 1920, 1053, {1638, 1053, true}},
      {1120, 720, 300, 200, {448, 288, true}},
      {16384, 16384, 0, 0, {16384, 16384, false}},
  };
  for (const auto& c : cases) {
    const WindowFit fit = fit_window(c.width, c.height, c.area_width, c.area_height);
    EXPECT_EQ(fit.width, c.fit.width) << c.width << "x" << c.height << " in " << c.area_width;
    EXPECT_EQ(fit.height, c.fit.height) << c.width << "x" << c.height << " in " << c.area_width;
    EXPECT_EQ(fit.cut, c.fit.cut) << c.width << "x" << c.height << " in " << c.area_width;
  }
}

}  // namespace
}  // namespace tamrok::app
