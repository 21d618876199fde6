/*
 * Checks how the program picks the folder for its data, in three stages. The choice itself is
 * tested as a pure function over ready-made inputs; then data_dir_inputs gathers those inputs from
 * a fake host and real folders, and its result is fed to the same choice. The last test goes
 * through data_dir(), which hands one shared text to the whole process, so TAMROK_HOME has to be
 * set before its first call there.
 */
#include "core/data_dir.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "support/temp_home.h"

namespace tamrok {
namespace {

namespace fs = std::filesystem;

TEST(DataDir, ChoiceFollowsHomeThenPortableThenPreference) {
  struct Case {
    const char* name;
    DataDirInputs inputs;
    std::string expected;
  };
  // Each row lists home, base and preference folder, then the flags packaged, build_tree and
  // writable. The base is taken only if it is not empty, is writable and is neither packaged nor a
  // build folder. A missing final slash is added, but an empty result stays empty, since "/" would
  // mean the root folder.
  const Case cases[] = {
      {"home wins over everything",
       {"/data/t", "/opt/tamrok/", "/pref/", false, false, true},
       "/data/t/"},
      {"home with a slash stays", {"/data/t/", "", "", false, false, false}, "/data/t/"},
      {"home ending in a backslash", {"C:\\tamrok\\", "", "", false, false, false}, "C:\\tamrok\\"},
      {"writable plain base", {"", "/opt/tamrok", "", false, false, true}, "/opt/tamrok/"},
      {"packaged base", {"", "/opt/tamrok/", "/pref/", true, false, true}, "/pref/"},
      {"build folder", {"", "/src/build/", "/pref/", false, true, true}, "/pref/"},
      {"read-only base", {"", "/opt/tamrok/", "/pref", false, false, false}, "/pref/"},
      {"writable but empty base", {"", "", "/pref/", false, false, true}, "/pref/"},
      {"nothing known", {}, ""},
      {"no preference folder either", {"", "/opt/tamrok/", "", true, false, false}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_data_dir(c.inputs), c.expected) << c.name;
}

// A fake machine: an environment table, a base folder, and a preference folder that counts
// how often it was asked for (SDL creates that folder as it answers).
struct FakeHost {
  std::map<std::string, std::string> env;
  std::string base;
  int pref_calls = 0;

  // The callbacks capture this, so the FakeHost must outlive the host it returns. The base must be
  // set before the call.
  DataDirHost host() {
    DataDirHost h;
    h.env = [this](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      // An unset variable gives nullopt and an empty one gives an empty text. The AppImage row
      // depends on that difference, while for TAMROK_HOME both count as unset.
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    h.base = base;
    h.pref = [this] {
      ++pref_calls;
      return std::string("/home/user/.local/share/tamrok/tamrok/");
    };
    return h;
  }
};

// kMissing gives a path to a folder that does not exist, kNone gives no path at all.
enum class Base { kWritable, kAppBundle, kBuildFolder, kMissing, kNone };

TEST(DataDir, InputsFromEnvironmentAndBaseFolder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    Base base;
    // writable is the outcome of the probe, not a property of the folder. It stays false where the
    // folder is ruled out earlier, as in the AppImage row, although its base could be written.
    bool packaged, build_tree, writable, pref_asked;
    const char* chosen;  // "home", "base" or "pref"
  };
  const Case cases[] = {
      {"TAMROK_HOME set: no probe, no pref",
       {{"TAMROK_HOME", "/data/t"}},
       Base::kWritable,
       false,
       false,
       false,
       false,
       "home"},
      {"TAMROK_HOME empty counts as unset",
       {{"TAMROK_HOME", ""}},
       Base::kWritable,
       false,
       false,
       true,
       false,
       "base"},
      {"portable install", {}, Base::kWritable, false, false, true, false, "base"},
      {"AppImage, even empty",
       {{"APPIMAGE", ""}},
       Base::kWritable,
       true,
       false,
       false,
       true,
       "pref"},
      {"Flatpak",
       {{"FLATPAK_ID", "org.tamrok.Tamrok"}},
       Base::kWritable,
       true,
       false,
       false,
       true,
       "pref"},
      {"macOS bundle", {}, Base::kAppBundle, true, false, false, true, "pref"},
      {"build folder", {}, Base::kBuildFolder, false, true, false, true, "pref"},
      {"base folder missing", {}, Base::kMissing, false, false, false, true, "pref"},
      {"no base path", {}, Base::kNone, false, false, false, true, "pref"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    FakeHost fake;
    fake.env = c.env;
    switch (c.base) {
      case Base::kWritable:
        fake.base = dir.str() + "/";
        break;
      case Base::kAppBundle:
        fs::create_directories(dir / "Tamrok.app/Contents/MacOS");
        fake.base = (dir / "Tamrok.app/Contents/MacOS").string() + "/";
        break;
      case Base::kBuildFolder:
        // The marker is empty: its presence alone makes the folder a build folder.
        test::write_bytes(dir / kBuildTreeMarker, "");
        fake.base = dir.str() + "/";
        break;
      case Base::kMissing:
        fake.base = (dir / "gone").string() + "/";
        break;
      case Base::kNone:
        break;
    }

    const DataDirInputs inputs = data_dir_inputs(fake.host());
    EXPECT_EQ(inputs.home, c.env.count("TAMROK_HOME") ? c.env.at("TAMROK_HOME") : "");
    EXPECT_EQ(inputs.base, fake.base);
    EXPECT_EQ(inputs.packaged, c.packaged);
    EXPECT_EQ(inputs.build_tree, c.build_tree);
    EXPECT_EQ(inputs.writable, c.writable);
    // Asking creates the preference folder, so it must happen once when the folder is needed and
    // not at all for home or a portable base.
    EXPECT_EQ(fake.pref_calls, c.pref_asked ? 1 : 0);
    EXPECT_EQ(inputs.pref.empty(), !c.pref_asked);
    EXPECT_FALSE(fs::exists(dir / ".tamrok-write-probe")) << "the probe file must not stay";

    const std::string chosen = choose_data_dir(inputs);
    // For "pref" the expected text is taken from the inputs themselves, which is meaningful
    // because the check above has shown it to be filled.
    const std::string expected = std::string(c.chosen) == "home"   ? "/data/t/"
                                 : std::string(c.chosen) == "base" ? fake.base
                                                                   : inputs.pref;
    EXPECT_EQ(chosen, expected);
  }
}

TEST(DataDir, HomeThatIsNoFolderIsNamed) {
  test::TempDir dir;
  test::write_bytes(dir / "file", "x");
  std::filesystem::create_symlink(dir.path(), dir / "link");
  // The problem comes back as text for the user, and an empty text means there is none, which also
  // holds for a home that is not set.
  EXPECT_EQ(data_home_problem((dir / "file").string()),
            "TAMROK_HOME " + (dir / "file").string() + " is not a folder");
  EXPECT_EQ(data_home_problem(""), "");
  EXPECT_EQ(data_home_problem(dir.path().string()), "");
  EXPECT_EQ(data_home_problem((dir / "link").string()), "") << "a link to a folder is fine";
  EXPECT_EQ(data_home_problem((dir / "new").string()), "") << "a missing folder is made";
}

TEST(DataDir, ReadOnlyBaseFolderSelectsThePreferenceFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root from writing";
  test::TempDir dir;
  // 0555 takes the write bit from the owner too, so the probe file can't be created.
  ASSERT_EQ(chmod(dir.str().c_str(), 0555), 0);
  FakeHost fake;
  fake.base = dir.str() + "/";
  const DataDirInputs inputs = data_dir_inputs(fake.host());
  // The write bit goes back before the checks, because removing the folder's entries later would
  // need it.
  chmod(dir.str().c_str(), 0755);
  EXPECT_FALSE(inputs.writable);
  EXPECT_EQ(fake.pref_calls, 1);
  EXPECT_EQ(choose_data_dir(inputs), inputs.pref);
}

// What root cannot write either: procfs refuses new files whatever the caller's rights.
TEST(DataDir, FolderNobodyCanCreateFilesInIsNotWritable) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no procfs";
  FakeHost fake;
  fake.base = "/proc/self/";
  // Root passes ordinary permission checks, so only a real attempt to create a file can tell that
  // this folder is not writable.
  const DataDirInputs inputs = data_dir_inputs(fake.host());
  EXPECT_FALSE(inputs.writable);
  EXPECT_EQ(fake.pref_calls, 1);
}

TEST(DataDir, ChosenOnceCreatedAndSharedByConcurrentFirstCalls) {
  test::TempDir dir;
  // Neither "nested" nor "home" exists yet, so the first call has to create both levels.
  const std::string home = (dir / "nested" / "home").string();
  // SDL reads its own copy of the environment, taken when it was first asked.
  test::ScopedEnv env("TAMROK_HOME", home.c_str());
  // The last argument lets the new value replace one that SDL has already copied.
  SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "TAMROK_HOME", home.c_str(), true);

  // Threads SDL did not create release SDL's per-thread strings (SDL_getenv's answers)
  // themselves before they end.
  const std::string* seen[2] = {};
  auto first_call = [&](int i) {
    // Each thread fills its own element and the joins come before any read, so the array needs no
    // lock.
    seen[i] = &data_dir();
    SDL_CleanupTLS();
  };
  std::thread first(first_call, 0);
  std::thread second(first_call, 1);
  first.join();
  second.join();
  SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "TAMROK_HOME");
  SDL_Quit();  // releases SDL's copy of the environment and its cached base path

  EXPECT_EQ(seen[0], seen[1]) << "both first calls must get the one process-wide text";
  EXPECT_EQ(*seen[0], home + "/");
  EXPECT_TRUE(fs::is_directory(home)) << "the folder and its parents are created";
  // The same text must still be handed out after the variable is gone and SDL has shut down.
  EXPECT_EQ(&data_dir(), seen[0]);
}

}  // namespace
}  // namespace tamrok
