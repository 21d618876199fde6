#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tamrok {

// The one folder where the program keeps what it writes between runs: settings, the stored ROM
// copy, archives, caches, saves, logs. An explicit TAMROK_HOME wins; then a portable install
// (the program's own folder, when it is not inside a package, not a build folder and
// writable); otherwise SDL's per-user preference folder.

// The file CMake writes at the top of its build folder: a program started from there is a
// developer's build, whose folder is no home for user data.
inline constexpr const char* kBuildTreeMarker = "CMakeCache.txt";

// The facts the choice rests on, gathered by data_dir_inputs.
struct DataDirInputs {
  std::string home;         // TAMROK_HOME; empty when unset
  std::string base;         // the program's folder; empty when unknown
  std::string pref;         // per-user folder; only queried when base will not be used
  bool packaged = false;    // APPIMAGE or FLATPAK_ID set, or base inside ".app/Contents/"
  bool build_tree = false;  // base holds kBuildTreeMarker
  bool writable = false;    // the write probe in base succeeded
};

// Where data_dir_inputs asks its questions. data_dir uses SDL's answers (SDL_getenv,
// SDL_GetBasePath, SDL_GetPrefPath("tamrok", "tamrok")); tests put in their own.
struct DataDirHost {
  std::function<std::optional<std::string>(const char* name)> env;  // nullopt: unset
  std::string base;                                                 // empty: not available
  std::function<std::string()> pref;                                // empty text: not available
};
DataDirHost sdl_data_dir_host();

DataDirInputs data_dir_inputs(const DataDirHost& host);
DataDirInputs data_dir_inputs();

// Pure: home, else a usable base, else pref; a non-empty result always ends with a separator.
std::string choose_data_dir(const DataDirInputs& inputs);

// Empty when the folder TAMROK_HOME names (home; empty when unset) can hold the data, else the
// line the program prints before it exits: "TAMROK_HOME <home> is not a folder" when it names
// something else (a regular file), since every later save would fail there one by one.
std::string data_home_problem(const std::string& home);

// Empty when files can be made in the data folder `dir` (or there is none), else why not, as
// FolderWriteProblem says it ("the data folder <dir> is read-only", say): the run then keeps nothing
// there, and says so once.
std::string data_dir_write_problem(const std::string& dir);

// The chosen folder, computed and created on the first call (safe from any thread), constant
// afterwards. Empty when no folder could be determined: nothing can be stored then.
const std::string& data_dir();

}  // namespace tamrok
