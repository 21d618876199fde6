#include "app/shell/startup_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <system_error>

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

// The kept copies: a folder per cartridge digest, under one folder removed at exit.
struct KeptArchives {
  TempDir root;
  std::map<std::string, std::filesystem::path> by_cartridge;
};

KeptArchives& kept_archives() {
  static const std::unique_ptr<KeptArchives> kept = std::make_unique<KeptArchives>();
  return *kept;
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
  KeptArchives& kept = kept_archives();
  const std::string cartridge = to_hex(sha1(read_text(rom)));
  const auto found = kept.by_cartridge.find(cartridge);
  std::error_code error;
  if (found != kept.by_cartridge.end() && !fs::exists(home / "wsc.tmz", error)) {
    copy_extracted(found->second, home);
  }
  ProgramRun run = run_program(args, scratch_dir);
  if (found == kept.by_cartridge.end() && run.status == 0 && fs::exists(home / "wsc.tmz", error)) {
    const fs::path folder = kept.root.path() / cartridge;
    if (fs::create_directories(folder, error) && copy_extracted(home, folder)) {
      kept.by_cartridge.emplace(cartridge, folder);
    }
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
