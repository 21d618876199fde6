// SDL's own log lines once the program routes them: the start-up lines of the SDL build (the
// Vulkan pipeline cache) follow the start-up timings, in the log and on the terminal only with
// --verbose; every other line still reaches the terminal.
#include "app/shell/sdl_log_route.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <string>

#include "core/debug_log.h"
#include "core/startup_timing.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

TEST(SdlLogRoute, StartupLinesReachTheTerminalOnlyWhenVerbose) {
  test::TempDir dir;
  ASSERT_TRUE(debug_log::start(dir.path(), "test"));
  const std::string log_path = debug_log::current_file();
  route_sdl_log();
  const struct {
    bool verbose;
    const char* line;
    bool on_terminal;
  } kCases[] = {
      {false, "startup: Vulkan pipeline cache hit (12 bytes)", false},
      {true, "startup: Vulkan pipeline cache miss (0 bytes)", true},
      {false, "GPU presentation failed: no device; using legacy renderer", true},
  };
  for (const auto& c : kCases) {
    startup::set_verbose(c.verbose);
    ::testing::internal::CaptureStderr();
    SDL_Log("%s", c.line);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal.find(c.line) != std::string::npos, c.on_terminal)
        << c.line << (c.verbose ? " (verbose)" : "") << "; the terminal showed:\n"
        << terminal;
  }
  startup::set_verbose(false);
  SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
  debug_log::stop();
  const std::string log = test::read_text(log_path);
  for (const char* line : {kCases[0].line, kCases[1].line}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " in the log:\n" << log;
  }
}

}  // namespace
}  // namespace tamrok::app
