/*
 * Sets up what a test needs from the machine and puts it back: each class acquires in its
 * constructor and releases in its destructor. A folder or log that cannot be made is recorded as a
 * test failure, not thrown, so the test body still runs.
 */
#include "support/temp_home.h"

#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/debug_log.h"

namespace tamrok::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tamrok-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so on success pattern holds the real
  // folder.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

SessionLog::SessionLog() {
  if (!debug_log::start(dir_.path(), "test")) ADD_FAILURE() << "no log in " << dir_.str();
}

SessionLog::~SessionLog() {
  debug_log::stop();
}

std::string SessionLog::text() {
  // Ends the log, so call this after the last line the test expects.
  debug_log::stop();
  return read_text(debug_log::current_file());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // A variable that was unset leaves old_ empty, and the destructor then removes it instead of
  // setting it to an empty string.
  if (const char* old = std::getenv(name)) old_ = old;
  set(value);
}

// SDL keeps its own copy of the environment once it has read it; the program reads some
// variables through SDL, so both copies change together.
void ScopedEnv::set(const char* value) {
  SDL_Environment* sdl_env = SDL_GetEnvironment();
  if (value) {
    setenv(name_.c_str(), value, 1);
    if (sdl_env) SDL_SetEnvironmentVariable(sdl_env, name_.c_str(), value, true);
  } else {
    unsetenv(name_.c_str());
    if (sdl_env) SDL_UnsetEnvironmentVariable(sdl_env, name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write fixture " << path;
}

}  // namespace tamrok::test
