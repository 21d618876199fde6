// The options overlay in a whole run of the program: the Options key opens it over the game,
// the menu keys change the graphics level, and closing it writes the settings file. The program
// runs in this process so the test can hand it key presses through SDL's event queue.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/program.h"
#include "app/shell/startup_runner.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

// SDL unloads the system libraries it opened (X11, Mesa) in SDL_Quit, so their leaks can no
// longer be told from the program's: this binary skips the leak check at exit (the overlay's
// own code is leak-checked by the ui tests).
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace tamrok::test {
namespace {

using namespace std::chrono_literals;

void push_key(SDL_Scancode scancode) {
  for (const bool down : {true, false}) {
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.scancode = scancode;
    event.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
    event.key.down = down;
    SDL_PushEvent(&event);
    std::this_thread::sleep_for(200ms);
  }
  std::this_thread::sleep_for(400ms);
}

// A ROM big enough to hold the menu art the options skin reads: the demo cartridge at the top
// of 4 MiB (the handheld boots from the last bank), zeros below it.
std::string padded_demo(const TempDir& dir) {
  std::vector<std::uint8_t> demo = load_cartridge("demo");
  std::string rom(0x400000 - demo.size(), '\0');
  rom.append(demo.begin(), demo.end());
  const std::string path = (dir / "demo4m.wsc").string();
  write_bytes(path, rom);
  return path;
}

// Runs the program on `rom` with the settings file `config` while another thread, once the
// window exists, plays `keys` (which may wait on `done`, set when the program has returned) and
// then asks the program to quit. Returns the program's status.
int run_with_keys(const std::string& rom, const std::string& config,
                  const std::function<void(const std::atomic<bool>& done)>& keys) {
  std::atomic<bool> done{false};
  std::thread player([&] {
    // Start-up is over once the window exists.
    for (int i = 0; i < 600 && !done; ++i) {
      int count = 0;
      SDL_Window** windows = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetWindows(&count) : nullptr;
      SDL_free(windows);
      if (count > 0) break;
      std::this_thread::sleep_for(100ms);
    }
    keys(done);
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
  });
  std::vector<std::string> args = {"tamrok",   "--rom", rom,        "--any-rom",
                                   "--frames", "20000", "--config", config};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const int status = app::run_program(static_cast<int>(argv.size()), argv.data());
  done = true;
  player.join();
  return status;
}

// What the settings file held once the overlay was closed, in a run on the padded demo whose
// keys (after start-up) are `keys` and then Escape, which closes the overlay and writes the file.
// The frame loop takes the keys when it next polls, which on a loaded machine may be seconds
// away: the run waits for `written` to appear rather than for a fixed time (an unwritten file
// still fails).
struct OverlayRun {
  int status = -1;
  std::string saved;
};
OverlayRun close_overlay_after(const std::vector<SDL_Scancode>& keys, const std::string& written) {
  TempHome home;
  TempDir scratch;
  ScopedEnv audio("SDL_AUDIO_DRIVER", "dummy");
  ScopedEnv rom_env("TAMROK_ROM", nullptr);
  const std::string config = (scratch / "settings.toml").string();
  write_bytes(config, "[video]\nrenderer = \"legacy\"\npacing = \"exact\"\n");
  const std::string rom = padded_demo(scratch);
  OverlayRun run;
  run.status = run_with_keys(rom, config, [&](const std::atomic<bool>& done) {
    std::this_thread::sleep_for(3000ms);
    for (const SDL_Scancode key : keys) push_key(key);
    push_key(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 300 && !done; ++i) {
      run.saved = read_text(config);
      if (run.saved.find(written) != std::string::npos) break;
      std::this_thread::sleep_for(100ms);
    }
  });
  return run;
}

TEST(OptionsRun, TheOptionsKeyOpensTheOverlayAndItsChangesAreSaved) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  const OverlayRun run = close_overlay_after(
      {
          SDL_SCANCODE_ESCAPE,  // Options: the overlay opens on the Video page list
          SDL_SCANCODE_RIGHT,   // into the rows: Graphics, now "Swap"
          SDL_SCANCODE_LEFT,    // "Enhanced" pending
          SDL_SCANCODE_X,       // applied
      },
      "graphics = \"enhanced\"");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.saved.find("graphics = \"enhanced\""), std::string::npos)
      << "closing the overlay did not write the new graphics level:\n"
      << run.saved;
}

// The fast-forward look's setting is an ordinary row of the Gameplay page: the menu keys turn it
// off and closing the overlay writes that, as for any built feature.
TEST(OptionsRun, TheFastForwardLookIsTurnedOffInTheOverlay) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  std::vector<SDL_Scancode> keys = {SDL_SCANCODE_ESCAPE};  // Options: the page list, on Video
  keys.insert(keys.end(), 4, SDL_SCANCODE_DOWN);           // Gameplay
  keys.push_back(SDL_SCANCODE_RIGHT);                      // into the rows: Skip Intro
  keys.insert(keys.end(), 4, SDL_SCANCODE_DOWN);           // Fast-Forward VFX
  keys.insert(keys.end(), {SDL_SCANCODE_RIGHT,             // "Off" pending
                           SDL_SCANCODE_X,                 // applied
                           SDL_SCANCODE_ESCAPE});          // back to the page list
  const OverlayRun run = close_overlay_after(keys, "fast_forward_vfx = false");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.saved.find("fast_forward_vfx = false"), std::string::npos)
      << "the overlay did not turn the fast-forward look off:\n"
      << run.saved;
}

// On a ROM too small for the options menu's skin the options key ends the program as the title
// screen's Options would, and the log says why, once, however often the key is pressed.
TEST(OptionsRun, AKeyThatCannotOpenTheOverlaySaysWhy) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  TempHome home;
  TempDir scratch;
  ScopedEnv audio("SDL_AUDIO_DRIVER", "dummy");
  ScopedEnv rom_env("TAMROK_ROM", nullptr);
  ScopedEnv log("TAMROK_DEBUG_LOG", "1");  // a run with --frames keeps no log otherwise
  const std::string log_dir = (scratch / "logs").string();
  ScopedEnv log_folder("TAMROK_DEBUG_LOG_DIR", log_dir.c_str());
  const std::string config = (scratch / "settings.toml").string();
  write_bytes(config,
              settings_without_soundfont("[video]\nrenderer = \"legacy\"\npacing = \"exact\"\n"));
  const std::vector<std::uint8_t> demo = load_cartridge("demo");
  const std::string rom = (scratch / "demo.wsc").string();
  write_bytes(rom, std::string(demo.begin(), demo.end()));

  const int status = run_with_keys(rom, config, [](const std::atomic<bool>&) {
    std::this_thread::sleep_for(1000ms);
    push_key(SDL_SCANCODE_ESCAPE);
    push_key(SDL_SCANCODE_ESCAPE);
  });
  EXPECT_EQ(status, 0);

  std::string logs;
  for (const auto& entry : std::filesystem::directory_iterator(log_dir)) {
    if (entry.path().extension() == ".log") logs += read_text(entry.path());
  }
  const std::string line =
      "the options key cannot open the options menu: its font could not be built: the ROM (65536 "
      "bytes) is too small to hold the menu's skin (3743872 bytes)";
  const std::size_t first = logs.find(line);
  ASSERT_NE(first, std::string::npos) << logs;
  EXPECT_EQ(logs.find(line, first + 1), std::string::npos) << "said more than once:\n" << logs;
}

}  // namespace
}  // namespace tamrok::test
