#pragma once

// What the targets that read through files share: a check that stops the run with its reason,
// and a scratch path of this process's own in the temporary folder, which each run overwrites.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tamrok::fuzz {

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// <temporary folder>/tamrok-<target>-<pid>/<name>, the folder made on the first call.
inline std::filesystem::path scratch_path(const char* target, const char* name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tamrok-" + std::string(target) + "-" +
                                     std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Writes the run's bytes to `path`, replacing what the previous run left.
inline void write_scratch(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr, "cannot write the scratch file");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace tamrok::fuzz
