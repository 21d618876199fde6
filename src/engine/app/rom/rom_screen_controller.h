#pragma once

// The ROM selection screen's behaviour without its window: the state record changed by SDL
// events, the open-file dialog's hand-over, the check and storage of an accepted file, and the
// one worker thread that builds the resource archives. The window, renderer and textures live in
// rom_screen.cpp, which feeds events in and draws state(); everything else the screen does to
// the outside world goes through RomScreenHooks, so tests drive it with synthetic events.

#include <SDL3/SDL_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/rom/rom_archive.h"
#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {

// Builds the resource archives for a ROM (its bytes and digest), reporting progress from 0 to 1;
// false with *error on failure. Runs on the worker thread.
using RomScreenBuild =
    std::function<bool(const std::vector<std::uint8_t>& rom, const std::string& sha1,
                       const std::function<void(float)>& progress, std::string* error)>;

class RomScreen {
 public:
  // The open-file dialog's result, shared by the screen and every open dialog request: the
  // dialog's callback may come on another thread, and may come after the screen has gone.
  struct Picked {
    std::mutex mutex;
    bool done = false;
    std::string path;
    bool failed = false;  // the dialog could not open (no file-dialog helper on the desktop)
    std::string error;    // SDL's reason when it failed
  };

  struct Hooks {
    RomScreenBuild build;  // required
    // Opens the dialog. The request must hold its own reference to `picked` and hand it to
    // RomScreen::picked.
    std::function<void(const std::shared_ptr<Picked>& picked)> open_dialog;
    // Window coordinates to canvas coordinates; empty: they are the same.
    std::function<void(float x, float y, float* canvas_x, float* canvas_y)> to_canvas;
    // A gamepad was attached; the screen keeps it open until it closes.
    std::function<void(SDL_JoystickID id)> open_gamepad;
    // What a picked or dropped archive may unpack to (tests make it small).
    ArchiveLimits archive_limits;
  };

  // The dialog callback (SDL_DialogFileCallback): `userdata` is a heap-allocated
  // std::shared_ptr<Picked>, which the callback deletes. A null list (an error) and an empty
  // list (cancelled) both hand over an empty path; the error is also marked with SDL's reason,
  // which the screen logs and answers with a message saying what to do instead.
  static void SDLCALL picked(void* userdata, const char* const* files, int filter);

  // data_dir: where the ROM is stored and the archives are built (also searched for a ROM, after
  // base_dir). rebuild_rom: empty for the first run, else the stored ROM to rebuild for.
  RomScreen(std::string data_dir, std::string base_dir, std::string rebuild_rom, Hooks hooks);
  ~RomScreen();  // waits for a running worker
  RomScreen(const RomScreen&) = delete;
  RomScreen& operator=(const RomScreen&) = delete;

  // Looks for a ROM beside the program (mode 1 when found) and, in rebuild mode, starts the
  // rebuild when the ROM is still the supported one.
  void start();
  // One event. After a quit request, events are no longer looked at.
  void handle_event(const SDL_Event& event);
  // Once a frame after the events: takes the dialog's result and follows the worker. True when
  // the screen is done with a ROM to load (then not drawn again).
  bool update();

  const RomScreenState& state() const { return state_; }
  const std::string& offered() const { return offered_; }
  bool dialog_open() const { return dialog_open_; }
  bool closing() const { return quit_; }  // the window was closed
  bool worker_running() const { return worker_ != nullptr && worker_->thread.joinable(); }
  // The ROM to load: the stored copy after a setup, the rebuild ROM after a rebuild; empty
  // until a build finished without error, and after the window was closed.
  std::string result() const { return finished_ && !quit_ ? result_path_ : std::string(); }

 private:
  // The worker's hand-over: the main thread leaves rom and sha1 alone while the thread runs and
  // reads error only after it joined the thread.
  struct Worker {
    std::vector<std::uint8_t> rom;
    std::string sha1;
    std::atomic<float> progress{0.0f};
    std::string error;
    std::atomic<bool> finished{false};
    std::thread thread;
  };

  void accept(const std::string& path);
  void start_worker(std::vector<std::uint8_t> rom, std::string sha1, const char* log_prefix);
  void open_dialog();
  void press_confirm();
  void leave_offer();
  void pointer(float window_x, float window_y, bool released);

  std::string data_dir_;
  std::string base_dir_;
  std::string rebuild_rom_;
  Hooks hooks_;
  RomScreenState state_;
  std::string offered_;
  std::string result_path_;
  std::shared_ptr<Picked> picked_ = std::make_shared<Picked>();
  bool dialog_open_ = false;
  bool quit_ = false;
  bool finished_ = false;
  std::unique_ptr<Worker> worker_;
};

}  // namespace tamrok::app
