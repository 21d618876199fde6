#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

// Start-up failures end the program before SDL starts, with their message on standard error.
class StartupErrors : public testing::Test {
 protected:
  TempHome home;
  TempDir scratch;
  ScopedEnv audio{"SDL_AUDIO_DRIVER", "dummy"};
  ScopedEnv rom{"TAMROK_ROM", nullptr};
};

TEST_F(StartupErrors, AMissingRomIsNamedAndEndsWithStatusOne) {
  const std::string path = (scratch / "nowhere.wsc").string();
  const ProgramRun run = run_program({"--rom", path, "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: cannot use ROM " + path + "\n"), std::string::npos)
      << run.errors;
}

TEST_F(StartupErrors, AnUnreadableRomEndsWithStatusOne) {
  const std::string folder = (scratch / "a-folder.wsc").string();
  std::filesystem::create_directory(folder);
  const std::string tiny = (scratch / "tiny.wsc").string();
  write_bytes(tiny, std::string(100, '\x55'));
  for (const std::string& path : {folder, tiny}) {
    const ProgramRun run = run_program({"--rom", path, "--frames", "1"}, scratch.str());
    EXPECT_EQ(run.status, 1) << path << ": " << run.errors;
    EXPECT_NE(run.errors.find("tamrok: cannot use ROM " + path + "\n"), std::string::npos)
        << run.errors;
  }
}

TEST_F(StartupErrors, AnotherRomNeedsAnyRom) {
  const std::string demo = cartridge_path("demo");
  const ProgramRun run = run_program({"--rom", demo, "--frames", "1"}, scratch.str());
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("tamrok: " + demo + " is not the supported ROM (SHA-1 "),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("--any-rom to run it anyway\n"), std::string::npos) << run.errors;
}

TEST_F(StartupErrors, MalformedCommandLinesEndBeforeAnyRomIsLookedAt) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--live-picture-log", "x.csv"},
       2,
       "--live-picture-log requires --frames and --shot-display-hz, without --shot-overlay\n"},
      {{"--audio-review-song", "3"},
       1,
       "tamrok: --audio-review-* options require --audio-review DIR\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--rom", (scratch / "missing.wsc").string()});
    const ProgramRun run = run_program(args, scratch.str());
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("ROM"), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace tamrok::test
