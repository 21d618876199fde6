#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamrok::test {

// A fresh temporary folder, removed with everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // null value: unset
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value);

  std::string name_;
  std::optional<std::string> old_;
};

// A temporary data folder with TAMROK_HOME pointing at it.
class TempHome {
 public:
  TempHome() : env_("TAMROK_HOME", dir_.str().c_str()) {}
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// A session debug log in a temporary folder for the life of the object: what the code under test
// logs while it lives, read back by `text` (which ends the log).
class SessionLog {
 public:
  SessionLog();
  ~SessionLog();
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;
  std::string text();

 private:
  TempDir dir_;
};

// Whole-file helpers for fixtures.
std::string read_text(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

// Text and byte vectors, one as the other.
inline std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}
inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tamrok::test
