#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "app/shell/startup_runner.h"
#include "core/version.h"
#include "game/data/table_fixture.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

// Start-up failures end the program before SDL starts, with their message on standard error.
class StartupErrors : public testing::Test {
 protected:
  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
};

TEST_F(StartupErrors, AMissingRomIsNamedAndEndsWithStatusOne) {
  const std::string path = (scratch / "nowhere.wsc").string();
  const ProgramRun run = run_program({"--rom", path, "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: cannot use ROM " + path + "\n"), std::string::npos)
      << run.errors;
}

TEST_F(StartupErrors, AnUnreadableRomEndsWithStatusOne) {
  const std::string folder = (scratch / "a-folder.wsc").string();
  std::filesystem::create_directory(folder);
  const std::string tiny = (scratch / "tiny.wsc").string();
  write_bytes(tiny, std::string(100, '\x55'));
  const std::string folder_line = "tamrok: cannot use ROM " + folder + "\n";
  const std::string tiny_line =
      "tamrok: cannot use ROM " + tiny + ": 100 bytes, under the 65536 of the smallest cartridge\n";
  for (const auto& [path, line] : {std::pair{folder, folder_line}, std::pair{tiny, tiny_line}}) {
    const ProgramRun run = run_program({"--rom", path, "--frames", "1"}, scratch.str());
    EXPECT_EQ(run.status, 1) << path << ": " << run.errors;
    EXPECT_NE(run.errors.find(line), std::string::npos) << run.errors;
  }
}

TEST_F(StartupErrors, AnotherRomNeedsAnyRom) {
  const std::string demo = cartridge_path("demo");
  const ProgramRun run = run_program({"--rom", demo, "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: " + demo + " is not the supported ROM (SHA-1 "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("--any-rom to run it anyway\n"), std::string::npos) << run.errors;
}

TEST_F(StartupErrors, MalformedCommandLinesEndBeforeAnyRomIsLookedAt) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--live-picture-log", "x.csv"},
       2,
       "--live-picture-log requires --frames and --shot-display-hz, without --shot-overlay\n"},
      {{"--audio-review-song", "3"},
       1,
       "tamrok: --audio-review-* options require --audio-review DIR\n"},
      {{"--audio-review", "out", "--audio-review-start", "loud"},
       1,
       "tamrok: --audio-review-start requires gb, wsc or enhanced\n"},
      {{"--frame-timing-log", "/nonexistent/t.csv"},
       1,
       "tamrok: cannot open frame timing log /nonexistent/t.csv\n"},
      {{"--frame-picture-log", "/nonexistent/t.csv"},
       1,
       "tamrok: cannot open frame timing log /nonexistent/t.csv\n"},
      {{"--live-picture-log", "/nonexistent/l.csv", "--frames", "1", "--shot-display-hz", "60"},
       2,
       "/nonexistent/l.csv: No such file or directory\n"},
      // Words the program does not know, and values it cannot read, end it with the usage line
      // rather than start a run other than the one asked for.
      {{"--bogus"}, 2, "tamrok: unknown option --bogus\nusage: tamrok "},
      {{"--scale", "abc"}, 2, "tamrok: --scale takes a whole number, not \"abc\"\nusage: "},
      // A window nobody asked for: none below 1, none past the window limit.
      {{"--scale", "0"}, 2, "tamrok: --scale requires a whole number from 1 to 73\nusage: "},
      {{"--scale", "-3"}, 2, "tamrok: --scale requires a whole number from 1 to 73\nusage: "},
      {{"--scale", "1000"}, 2, "tamrok: --scale requires a whole number from 1 to 73\nusage: "},
      // One rule for every option value: a name no choice has, an empty file name and a
      // fixture value outside its range end the start the same way.
      {{"--renderer", "vulkan"},
       2,
       "tamrok: --renderer takes gpu or legacy, not \"vulkan\"\nusage: "},
      {{"--record", ""}, 2, "tamrok: --record takes a file name, not \"\"\nusage: "},
      {{"--shot-display-hz", "0"},
       2,
       "tamrok: --shot-display-hz takes a whole number from 1 to 1000, not \"0\"\nusage: "},
      {{"--native", "no_such_routine"},
       2,
       "tamrok: --native no_such_routine names no translated routine; nearest: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--rom", (scratch / "missing.wsc").string()});
    const ProgramRun run = run_program(args, scratch.str());
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("ROM"), std::string::npos) << run.errors;
  }
}

// A movie to replay that cannot be read, a movie to record that cannot be written, a
// battery-RAM file of another size and a mod that is not there end the start with status 1 and
// the reason: going on would report success for a run that did not do what it was asked. The
// --sram file is left as it is.
TEST_F(StartupErrors, MoviesAndBatteryRamThatCannotBeUsedEndTheStart) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string demo = cartridge_path("demo");
  const std::string missing = (scratch / "missing.movie").string();
  const std::string unwritable = (scratch / "no-folder" / "r.movie").string();
  const std::string sram = (scratch / "short.sav").string();
  write_bytes(sram, std::string(100, '\x5A'));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } kCases[] = {
      {{"--inputs", missing}, "tamrok: --inputs " + missing + " cannot be replayed; nothing was run\n"},
      {{"--record", unwritable}, "tamrok: cannot open " + unwritable + " for --record: "},
      {{"--sram", sram}, "tamrok: --sram " + sram + " is 100 bytes; this cartridge's battery RAM is "},
      {{"--mod", missing}, "tamrok: --mod " + missing + ": there is no such file or folder\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"--rom", demo, "--any-rom", "--native", "none", "--frames", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = run_program(args, scratch.str());
    EXPECT_EQ(run.status, 1) << c.message << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  EXPECT_EQ(read_text(sram), std::string(100, '\x5A')) << "the refused --sram file is unchanged";
  EXPECT_FALSE(std::filesystem::exists(scratch / "no-folder"));
}

// The recording --shot-audio writes at the end of a run goes only where a file of the program's
// may: anything the user put at that name stays as it was, and a place it cannot go is said,
// with why, before the run starts (here: before any ROM is looked at).
TEST_F(StartupErrors, AShotAudioPlaceThatCannotTakeTheRecordingEndsTheStart) {
  const std::filesystem::path user_file = scratch / "letter.txt";
  write_bytes(user_file, "dear player");
  const std::filesystem::path fifo = scratch / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/full", scratch / "full.wav");
  std::filesystem::create_symlink(user_file, scratch / "letter.wav");
  std::filesystem::create_directory(scratch / "folder.wav");
  std::filesystem::create_directory(scratch / "locked");
  std::filesystem::permissions(scratch / "locked", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
  const std::string at = scratch.str() + "/";
  const struct {
    std::string file;
    std::string reason;
  } kCases[] = {
      {at + "fifo.wav", at + "fifo.wav is not a regular file: not replaced"},
      {at + "full.wav", at + "full.wav is a symbolic link: not replaced"},
      {at + "letter.wav", at + "letter.wav is a symbolic link: not replaced"},
      {at + "folder.wav", at + "folder.wav is a folder"},
      {at + "no-folder/a.wav", "the folder " + at + "no-folder is missing"},
      {at + "locked/a.wav", "the folder " + at + "locked is read-only"},
  };
  for (const auto& c : kCases) {
    const ProgramRun run = run_program({"--rom", (scratch / "missing.wsc").string(),
                                        "--shot-overlay", at + "shot", "--shot-audio", c.file},
                                       scratch.str());
    EXPECT_EQ(run.status, 1) << c.file << ": " << run.errors;
    EXPECT_EQ(run.errors, "tamrok: cannot write --shot-audio " + c.reason + "\n") << c.file;
  }
  EXPECT_EQ(read_text(user_file), "dear player");
  EXPECT_TRUE(std::filesystem::is_symlink(scratch / "letter.wav"));
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
  EXPECT_EQ(std::filesystem::read_symlink(scratch / "full.wav"), "/dev/full");
  std::filesystem::permissions(scratch / "locked", std::filesystem::perms::owner_all);
}

// A data folder the program cannot write: one line says that this session keeps nothing, and
// nothing untrue follows (no archive built, or called unreadable, that is not there; no "saves
// in"; no failed writes). A cartridge without Game Boy art never hears of a gb.tmz it never had.
TEST_F(StartupErrors, AReadOnlyDataFolderIsSaidOnceAndKeepsNothing) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  ScopedEnv asan{"ASAN_OPTIONS", kWindowedRunAsanOptions};
  const std::vector<std::string> demo = {"--rom",    cartridge_path("demo"), "--any-rom",
                                         "--native", "none",                 "--frames", "3"};
  namespace fs = std::filesystem;
  fs::permissions(home.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec);
  // The sample's start also keeps its map banks and Game Boy field maps in caches there.
  const ProgramRun locked = run_program({"--rom", cartridge_path("game_sample"), "--any-rom",
                                         "--frames", "3"},
                                        scratch.str());
  fs::permissions(home.path(), fs::perms::owner_all);
  EXPECT_EQ(locked.status, 0) << locked.errors;
  const std::string said = "tamrok: the data folder " + home.str() +
                           " is read-only: nothing will be kept this session (saves, settings, "
                           "log, resource archives)\n";
  EXPECT_EQ(locked.errors.find(said), 0u) << "first, and once\n" << locked.errors;
  EXPECT_EQ(locked.errors.find(said, 1), std::string::npos) << locked.errors;
  for (const char* untrue : {".tmz", "saves in", "cannot create", "building the resource"}) {
    EXPECT_EQ(locked.errors.find(untrue), std::string::npos) << untrue << "\n" << locked.errors;
  }
  // The tables' summary goes to the terminal only when rows differ from the ROM's (a run of
  // frames keeps no log); it never names an archive this session could not write.
  EXPECT_EQ(locked.errors.find("data tables from " + home.str()), std::string::npos)
      << locked.errors;
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    ADD_FAILURE() << "written in the read-only folder: " << entry.path();
  }

  const ProgramRun kept = run_program(demo, scratch.str());
  EXPECT_EQ(kept.status, 0) << kept.errors;
  EXPECT_EQ(kept.errors.find("nothing will be kept"), std::string::npos) << kept.errors;
  EXPECT_TRUE(fs::exists(home.path() / "wsc.tmz")) << kept.errors;
  EXPECT_EQ(kept.errors.find("gb.tmz"), std::string::npos) << "the demo has no Game Boy art\n"
                                                           << kept.errors;
}

// The ROM selection screen runs in a session with its log, as the game does: a screen that
// cannot open (no video driver here) is in the data folder's logs as on the terminal.
TEST_F(StartupErrors, TheRomScreenWritesTheSessionLog) {
  ScopedEnv video{"SDL_VIDEO_DRIVER", "no-such-video-driver"};
  ScopedEnv log{"TAMROK_DEBUG_LOG", nullptr};
  const ProgramRun run = run_program({}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  const std::string line = "the ROM selection screen cannot open: ";
  EXPECT_NE(run.errors.find("tamrok: " + line), std::string::npos) << run.errors;
  std::string logs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "logs", ec)) {
    logs += read_text(entry.path());
  }
  EXPECT_NE(logs.find(line), std::string::npos) << "the session log holds:\n" << logs;
}

// The scene audit and frame timing logs named by the environment are created at once; one that
// cannot be ends the run before any ROM is looked at.
TEST_F(StartupErrors, AnUnwritableDiagnosticLogEndsWithStatusOneBeforeAnyRom) {
  const std::string path = (scratch / "no-folder" / "log.csv").string();
  const struct {
    const char* variable;
    std::string message;
  } cases[] = {
      {"TAMROK_SCENE_AUDIT", "tamrok: cannot open scene audit log " + path + "\n"},
      {"TAMROK_FRAME_LOG", "tamrok: cannot open frame timing log " + path + "\n"},
  };
  for (const auto& c : cases) {
    ScopedEnv env{c.variable, path.c_str()};
    const ProgramRun run =
        run_program({"--rom", (scratch / "missing.wsc").string(), "--frames", "1"}, scratch.str());
    EXPECT_EQ(run.status, 1) << c.variable << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("ROM"), std::string::npos) << c.variable;
  }
}

TEST_F(StartupErrors, AHomeThatIsAFileIsNamedAtOnce) {
  const std::string file = (scratch / "home-file").string();
  write_bytes(file, "not a folder");
  ScopedEnv home_env{"TAMROK_HOME", file.c_str()};
  const ProgramRun run =
      run_program({"--rom", (scratch / "missing.wsc").string(), "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: TAMROK_HOME " + file + " is not a folder\n"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("ROM"), std::string::npos) << "said before any ROM is looked at";
}

TEST_F(StartupErrors, VersionAndHelpAnswerAtOnce) {
  const ProgramRun version = run_program({"--version"}, scratch.str());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("tamrok ") + tamrok::version() + "\n");
  const ProgramRun help = run_program({"-h"}, scratch.str());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: tamrok", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("--shot-poke ADDR=VAL@FRAME"), std::string::npos) << help.output;
  // A --help given as the value of --config is a file name: the run goes on (to the missing ROM).
  const ProgramRun value =
      run_program({"--config", "--help", "--rom", (scratch / "none.wsc").string(), "--frames", "1"},
                  scratch.str());
  EXPECT_EQ(value.status, 1) << value.output;
  EXPECT_EQ(value.output.find("usage:"), std::string::npos);
}

TEST_F(StartupErrors, AnUnwritablePresentationTraceEndsWithStatusTwoBeforeAnyRom) {
  const std::string trace = (scratch / "no-folder" / "trace.csv").string();
  ScopedEnv trace_env{"TAMROK_PRESENTATION_TRACE", trace.c_str()};
  const ProgramRun run =
      run_program({"--rom", (scratch / "missing.wsc").string(), "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: cannot open presentation trace " + trace +
                            ": No such file or directory\n"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("ROM"), std::string::npos) << "said before any ROM is looked at";
}

// A mod given with --mod, folder or zip, is laid over the game's data as the data folder's
// own are: its shops row replaces the cartridge's in the tables the game reads, which the
// start-up comparison with the ROM counts. The cartridge is the demo at the top of a 4 MiB
// image whose lower banks hold the data tables.
class ModRun : public StartupErrors {
 protected:
  ScopedEnv no_leak_check{"ASAN_OPTIONS", kWindowedRunAsanOptions};
};

TEST_F(ModRun, ModsOnTheCommandLineChangeTheTablesTheGameReads) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  test::CartridgeImage image = game::testing::table_image(0x400000);
  const std::vector<std::uint8_t> demo = load_cartridge("demo");
  image.put(image.bytes().size() - demo.size(), demo);
  const std::string rom = (scratch / "tables4m.wsc").string();
  write_bytes(rom, std::string(image.bytes().begin(), image.bytes().end()));
  const std::filesystem::path mod = scratch / "cheap-shops";
  std::filesystem::create_directories(mod / "tables");
  write_bytes(mod / "tables" / "shops.csv", "id,items\n0,5\n");

  const struct {
    std::vector<std::string> mods;
    std::string mod_line;
    std::string differ;  // on the terminal; empty: no table line there
  } kCases[] = {
      {{}, "", ""},
      {{"--mod", mod.string()},
       "tamrok: mod \"cheap-shops\" (" + mod.string() + "): 1 files\n",
       "1 differ from the ROM"},
  };
  // The tables are the question, not the picture: the software renderer starts in a third of
  // the GPU renderer's time.
  const std::string config = (scratch / "settings.toml").string();
  write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\n"));
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"--rom", rom, "--any-rom", "--frames", "1", "--config", config};
    args.insert(args.end(), c.mods.begin(), c.mods.end());
    const ProgramRun run = run_program(args, scratch.str());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("is not available yet"), std::string::npos) << run.errors;
    if (!c.mod_line.empty()) {
      EXPECT_NE(run.errors.find(c.mod_line), std::string::npos) << run.errors;
    } else {
      EXPECT_EQ(run.errors.find("tamrok: mod "), std::string::npos) << run.errors;
    }
    if (!c.differ.empty()) {
      EXPECT_NE(run.errors.find(c.differ), std::string::npos) << run.errors;
    } else {
      // A start whose tables are the cartridge's has nothing to say of them.
      EXPECT_EQ(run.errors.find("differ from the ROM"), std::string::npos) << run.errors;
    }
  }
}

// A start says what the player must know and no more: the save store is not announced before a
// save makes it, and the notes on how the start went (the renderer, the stage timings) are in the
// log, on the terminal only with --verbose. (The resource archives' announcement is
// ArchiveCurrency's: this run may be the first to build the demo's.) The software renderer
// starts in a third of the GPU renderer's time; the GPU's own notes take the same path
// (SdlLogRoute, and the end-to-end runs with --verbose).
TEST_F(ModRun, AStartSaysOnlyWhatThePlayerMustKnow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  ScopedEnv log{"TAMROK_DEBUG_LOG", "1"};
  const std::string config = (scratch / "settings.toml").string();
  write_bytes(config, settings_without_soundfont("[video]\nrenderer = \"legacy\"\n"));
  const std::string demo = cartridge_path("demo");
  const ProgramRun run = run_program_reusing_archives(
      {"--rom", demo, "--any-rom", "--native", "none", "--frames", "3", "--config", config},
      scratch.str(), home.path(), demo);
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const char* quiet :
       {"new save store", "Presentation renderer: ", "startup: "}) {
    EXPECT_EQ(run.errors.find(quiet), std::string::npos) << quiet << " on the terminal:\n"
                                                         << run.errors;
  }
  std::string logs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "logs", ec)) {
    logs += read_text(entry.path());
  }
  for (const char* logged : {"Presentation renderer: ", "startup: "}) {
    EXPECT_NE(logs.find(logged), std::string::npos) << logged << " in the log:\n" << logs;
  }
}

// The whole program where the player's files are replaced by things that are no files: a folder
// (it once crashed every start), a FIFO (it once hung the start) or a link to /dev/zero (it once
// ate memory). Each run starts, plays its frames and ends with status 0, names each refused file,
// and leaves every entry of the data folder as it was; only a movie to replay ends the start
// (status 1), naming it. The test's own timeout bounds a hang.
TEST_F(ModRun, HostileFilesWhereThePlayersFilesLiveLeaveTheRunWhole) {
  namespace fs = std::filesystem;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::vector<std::uint8_t> demo = load_cartridge("demo");
  const std::string rom = (scratch / "demo.wsc").string();
  write_bytes(rom, std::string(demo.begin(), demo.end()));
  // The settings file is one of the hostile files, so the runs start from the defaults; the
  // renderer and the music are not the question. The software renderer starts in a third of the
  // GPU renderer's time, and with no General MIDI soundfont where the defaults look for one the
  // run skips a second of loading it (the handheld's music plays without one).
  const std::string no_soundfonts = (scratch / "no-data").string();
  ScopedEnv data_dirs{"XDG_DATA_DIRS", no_soundfonts.c_str()};

  enum class Placement { kFolder, kFifo, kDevZero };
  const struct {
    const char* name;
    Placement placement;
  } kPlacements[] = {{"a folder", Placement::kFolder},
                     {"a FIFO", Placement::kFifo},
                     {"a link to /dev/zero", Placement::kDevZero}};
  const char* const kFiles[] = {"tamrok.toml", "saves/store.toml", "saves/slot1.toml",
                                "movie.txt"};
  for (const auto& c : kPlacements) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home.path());
    fs::create_directories(home.path() / "saves");
    for (const char* file : kFiles) {
      const fs::path at = home.path() / file;
      switch (c.placement) {
        case Placement::kFolder:
          fs::create_directory(at);
          break;
        case Placement::kFifo:
          ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
          break;
        case Placement::kDevZero:
          fs::create_symlink("/dev/zero", at);
          break;
      }
    }
    std::map<std::string, fs::file_type> before;
    for (const char* file : kFiles) before[file] = fs::symlink_status(home.path() / file).type();

    const ProgramRun run =
        run_program({"--rom", rom, "--any-rom", "--frames", "3", "--renderer", "legacy"},
                    scratch.str());
    EXPECT_EQ(run.status, 0) << run.errors;
    // A movie asked for and not to be had ends the start instead: a replay that replays
    // nothing must not pass for one that did.
    const std::string movie = (home.path() / "movie.txt").string();
    const ProgramRun replay =
        run_program({"--rom", rom, "--any-rom", "--frames", "3", "--inputs", movie}, scratch.str());
    EXPECT_EQ(replay.status, 1) << replay.errors;
    EXPECT_NE(replay.errors.find("tamrok: --inputs " + movie + " cannot be replayed"),
              std::string::npos)
        << replay.errors;
    for (const char* file : kFiles) {
      const fs::path at = home.path() / file;
      EXPECT_EQ(fs::symlink_status(at).type(), before[file]) << file << " left as it was";
      const std::string& said = std::string_view(file) == "movie.txt" ? replay.errors : run.errors;
      EXPECT_NE(said.find(at.string()), std::string::npos) << file << "\n" << said;
    }
  }
}

}  // namespace
}  // namespace tamrok::test
