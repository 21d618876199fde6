#include "app/shell/startup_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/sha1.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The files a run leaves in its data folder that hold what it extracted from the cartridge.
bool extracted_file(const std::string& name) {
  return name == "wsc.tmz" || name == "wsc.tmz.verified" || name == "gb.tmz" ||
         name == "gb.tmz.verified" || name == "map-banks.cache" || name == "gb-field-maps.cache";
}

// A digest of the authored Game Boy field maps in the "gb_maps" folder beside the program (the
// Game Boy archive is built from them as well as from the cartridge), "none" without any.
std::string field_maps_digest(const std::filesystem::path& program_dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(program_dir / "gb_maps", error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  if (files.empty()) return "none";
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& file : files)
    all += file.filename().string() + '\n' + read_text(file.string()) + '\n';
  return to_hex(sha1(all)).substr(0, 12);
}

// The kept copies: a folder per cartridge digest and program file, beside the program in the
// build tree, so that every test program and every CTest entry (a process each) shares them. The
// program file's size and time are part of the name: a rebuilt program, whose build stamp the
// archives no longer carry, starts a folder of its own; so is the field maps' digest: a map
// written anew is not served from an archive built before it.
std::filesystem::path kept_folder(const std::string& cartridge) {
  namespace fs = std::filesystem;
  const fs::path program(TAMROK_BINARY);
  std::error_code error;
  const auto size = fs::file_size(program, error);
  const auto time = fs::last_write_time(program, error).time_since_epoch().count();
  return program.parent_path() / "kept-archives" /
         (cartridge + "-" + std::to_string(size) + "-" + std::to_string(time) + "-" +
          field_maps_digest(program.parent_path()));
}

// Copies the extracted files in `from` into `to`; false when one could not be copied.
bool copy_extracted(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
    if (!entry.is_regular_file(error) || !extracted_file(entry.path().filename().string())) {
      continue;
    }
    std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  return !error;
}

}  // namespace

ProgramRun run_program_reusing_archives(const std::vector<std::string>& args,
                                        const std::string& scratch_dir,
                                        const std::filesystem::path& home, const std::string& rom) {
  namespace fs = std::filesystem;
  const fs::path kept = kept_folder(to_hex(sha1(read_text(rom))));
  std::error_code error;
  const bool found = fs::is_directory(kept, error);
  if (found && !fs::exists(home / "wsc.tmz", error)) copy_extracted(kept, home);
  ProgramRun run = run_program(args, scratch_dir);
  if (!found && run.status == 0 && fs::exists(home / "wsc.tmz", error)) {
    // Filled under a name of this process's own and renamed whole: entries run side by side,
    // and none may copy from a folder another is still filling. When two fill it at once, the
    // first rename stands and the other's copy is dropped.
    const fs::path filling = kept.parent_path() / (kept.filename().string() + ".filling-" +
                                                   std::to_string(::getpid()));
    // The copies of earlier program files are never read again: they go, so that a build tree
    // rebuilt many times keeps one set.
    const std::string program_suffix = kept.filename().string().substr(40);
    for (const auto& entry : fs::directory_iterator(kept.parent_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".filling-") == std::string::npos && name.size() > 40 &&
          name.substr(40) != program_suffix) {
        fs::remove_all(entry.path(), error);
      }
    }
    fs::remove_all(filling, error);
    if (fs::create_directories(filling, error) && copy_extracted(home, filling)) {
      fs::rename(filling, kept, error);
    }
    fs::remove_all(filling, error);
  }
  return run;
}

ProgramRun run_program(const std::vector<std::string>& args, const std::string& scratch_dir) {
  const std::string errors = scratch_dir + "/stderr.txt";
  const std::string output = scratch_dir + "/stdout.txt";
  std::string command = quoted(TAMROK_BINARY);
  for (const std::string& arg : args) command += " " + quoted(arg);
  command += " </dev/null >" + quoted(output) + " 2>" + quoted(errors);
  const int raw = std::system(command.c_str());
  ProgramRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.errors = read_text(errors);
  run.output = read_text(output);
  return run;
}

}  // namespace tamrok::test
