/*
 * Settles where persistent data goes in two steps: facts are gathered from the environment, SDL
 * and the file system, then a function that does no I/O chooses a folder from them. The
 * process-wide accessor runs both once, creates the folder and keeps the answer. Two separate
 * checks describe an unusable folder as text, with empty text meaning no problem.
 */
#include "core/data_dir.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"

namespace tamrok {
namespace {

constexpr const char* kWriteProbe = ".tamrok-write-probe";

std::string join(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

// A portable install must be able to write beside the program; a plain file write is the
// only reliable answer (permission bits say nothing about read-only mounts or ACLs).
bool probe_writable(const std::string& base) {
  const std::string probe = join(base, kWriteProbe);
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite("probe", 1, 5, file) == 5;
  // Closing flushes the buffered bytes, so a full disk may show only here; it is a statement of
  // its own so that the file is closed even after a failed write.
  const bool closed = std::fclose(file) == 0;
  std::remove(probe.c_str());
  return written && closed;
}

}  // namespace

DataDirHost sdl_data_dir_host() {
  DataDirHost host;
  // A variable set to empty text comes back as "", not nullopt: an empty APPIMAGE still counts as
  // set, while an empty TAMROK_HOME is treated as unset.
  host.env = [](const char* name) -> std::optional<std::string> {
    if (const char* value = SDL_getenv(name)) return std::string(value);
    return std::nullopt;
  };
  if (const char* base = SDL_GetBasePath()) host.base = base;
  host.pref = [] {
    std::string pref;
    if (char* path = SDL_GetPrefPath("tamrok", "tamrok")) {
      // SDL hands over ownership of the string, so it is copied before being freed.
      pref = path;
      SDL_free(path);
    }
    return pref;
  };
  return host;
}

DataDirInputs data_dir_inputs(const DataDirHost& host) {
  auto is_set = [&](const char* name) { return host.env && host.env(name).has_value(); };
  DataDirInputs inputs;
  if (host.env) inputs.home = host.env("TAMROK_HOME").value_or("");
  inputs.base = host.base;
  inputs.packaged = is_set("APPIMAGE") || is_set("FLATPAK_ID") ||
                    inputs.base.find(".app/Contents/") != std::string::npos;
  if (!inputs.base.empty()) {
    std::error_code ec;
    inputs.build_tree = std::filesystem::exists(
        std::filesystem::symlink_status(join(inputs.base, kBuildTreeMarker), ec));
  }
  if (!inputs.home.empty()) return inputs;  // nothing else matters: no probe, no pref folder
  // Packages and build folders skip the probe, so no file is written into them; writable then
  // stays false.
  if (!inputs.packaged && !inputs.build_tree && !inputs.base.empty()) {
    inputs.writable = probe_writable(inputs.base);
  }
  // Asked only when needed, since SDL creates the per-user folder as it answers.
  if (inputs.packaged || inputs.build_tree || !inputs.writable) {
    if (host.pref) inputs.pref = host.pref();
  }
  return inputs;
}

DataDirInputs data_dir_inputs() {
  return data_dir_inputs(sdl_data_dir_host());
}

std::string choose_data_dir(const DataDirInputs& inputs) {
  std::string folder;
  if (!inputs.home.empty()) {
    folder = inputs.home;
  } else if (!inputs.packaged && !inputs.build_tree && inputs.writable && !inputs.base.empty()) {
    folder = inputs.base;
  } else {
    folder = inputs.pref;
  }
  // "/opt/game" becomes "/opt/game/", but an empty result stays empty, since a lone "/" would name
  // the root.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string data_home_problem(const std::string& home) {
  if (home.empty()) return {};
  std::error_code ec;
  const auto status = std::filesystem::status(home, ec);  // follows a symlink to a folder
  // A path that does not exist yet passes, because data_dir creates it.
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return {};
  return "TAMROK_HOME " + home + " is not a folder";
}

std::string data_dir_write_problem(const std::string& dir) {
  if (dir.empty()) return {};
  std::string folder = dir;
  // "/data/" becomes "/data", while a lone "/" is kept.
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return FolderWriteProblem(folder, "the data folder");
}

const std::string& data_dir() {
  static const std::string folder = [] {
    std::string chosen = choose_data_dir(data_dir_inputs());
    if (!chosen.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(chosen, ec);
    }
    return chosen;
  }();
  return folder;
}

}  // namespace tamrok
