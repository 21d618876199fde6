#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamrok::test {

// The result of one run of the built program.
struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string errors;  // everything it wrote to standard error
  std::string output;  // everything it wrote to standard output
};

// `lines` of a settings file, followed by a soundfont path where no file is: runs that are not
// about the Enhanced music would each spend about a second of processor time loading the
// system's General MIDI soundfont, and the program plays the handheld's music without one. (An
// empty path would not do: it means the default soundfont.)
inline std::string settings_without_soundfont(const std::string& lines) {
  return lines + "[audio]\nsoundfont = /nonexistent/no-soundfont.sf2\n";
}

// ASAN_OPTIONS for a run of the program that opens a window: SDL unloads the system libraries it
// opened before the leak check at exit, so their leaks cannot be told from the program's, and the
// run skips that check. The quarantine and stack depth are tools/test.sh's.
inline constexpr const char* kWindowedRunAsanOptions =
    "detect_leaks=0:quarantine_size_mb=16:malloc_context_size=10";

// Runs the tamrok binary with `args` (and the calling process's environment), capturing its
// standard output and error in `scratch_dir`.
ProgramRun run_program(const std::vector<std::string>& args, const std::string& scratch_dir);

// run_program for fixtures whose runs are not about extracting the game's resources. A run in a
// fresh data folder first builds the resource archives and caches of its cartridge (wsc.tmz,
// gb.tmz, their verification records, the map-bank and Game Boy field-map caches), as a player's
// first start does: about two seconds of processor time under the sanitizers for a 4 MiB image,
// spent again by every test's fresh folder. The first run of each cartridge (by content) under a
// given program file still builds them; its files are kept in the build tree for every later
// test process, and `home`, when it holds no archive yet, gets a copy of them before later runs.
// The program checks a copy against the cartridge's digest and its own build before using it,
// and rebuilds it otherwise.
ProgramRun run_program_reusing_archives(const std::vector<std::string>& args,
                                        const std::string& scratch_dir,
                                        const std::filesystem::path& home, const std::string& rom);

}  // namespace tamrok::test
