// The ROM selection screen's state machine: which file is accepted, what a refusal says, and the
// worker thread that builds the archives.
#include "app/rom/rom_screen_controller.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mouse.h>

#include <utility>

#include "app/rom/rom_check.h"
#include "app/rom/rom_identity.h"
#include "app/rom/rom_store.h"

namespace tamrok::app {
namespace {

// Only the first 60 bytes of a build error fit under "Setup failed:".
constexpr std::size_t kDetailBytes = 60;

// What the screen says about a refused file, and whether it shows the digest it wants.
struct Refusal {
  const rom_text::Pair* message;
  bool show_expected;
};

// other_dump and invalid share one message and are the only kinds that show the digest. Whatever
// leaves the switch reads as unreadable; accept() rules out supported before calling.
Refusal refusal(RomKind kind) {
  switch (kind) {
    case RomKind::game_boy:
      return {&rom_text::kGameBoy, false};
    case RomKind::other_dump:
    case RomKind::invalid:
      return {&rom_text::kInvalid, true};
    case RomKind::no_rom_in_archive:
      return {&rom_text::kNoRomInArchive, false};
    case RomKind::too_large:
      return {&rom_text::kTooLarge, false};
    case RomKind::unreadable:
    case RomKind::supported:
      break;
  }
  return {&rom_text::kUnreadable, false};
}

}  // namespace

// Fills the shared record under its mutex and leaves every reaction to update(). The path is
// copied because SDL's list lasts only for this call, and the error is read here because SDL keeps
// its error text per thread.
void SDLCALL RomScreen::picked(void* userdata, const char* const* files, int /*filter*/) {
  auto* ref = static_cast<std::shared_ptr<Picked>*>(userdata);
  {
    std::lock_guard<std::mutex> lock((*ref)->mutex);
    (*ref)->done = true;
    (*ref)->path = files != nullptr && files[0] != nullptr ? files[0] : "";
    (*ref)->failed = files == nullptr;
    (*ref)->error = files == nullptr ? SDL_GetError() : "";
  }
  // Must come after the lock's scope has closed: this may be the last reference once the screen is
  // gone, and deleting it earlier would destroy a locked mutex.
  delete ref;
}

RomScreen::RomScreen(std::string data_dir, std::string base_dir, std::string rebuild_rom,
                     Hooks hooks)
    : data_dir_(std::move(data_dir)),
      base_dir_(std::move(base_dir)),
      rebuild_rom_(std::move(rebuild_rom)),
      hooks_(std::move(hooks)) {}

RomScreen::~RomScreen() {
  // Destroying a joinable std::thread ends the program, and the thread still uses the Worker.
  // Nothing cancels a build, so this waits until it returns.
  if (worker_running()) worker_->thread.join();
}

void RomScreen::start() {
  offered_ = detect_rom_beside(base_dir_, data_dir_);
  if (!offered_.empty()) state_.mode = 1;
  if (rebuild_rom_.empty()) return;
  // A ROM that is no longer the supported one (gone, replaced) leaves the first-run behaviour.
  RomCheck check = check_rom_selection(rebuild_rom_, hooks_.archive_limits);
  if (check.kind != RomKind::supported) return;
  result_path_ = rebuild_rom_;
  state_.mode = 2;
  state_.rebuilding = true;
  start_worker(std::move(check.rom), std::move(check.sha1), "rebuild");
}

// Check, store, then build, for a path from the dialog, a drop or the offer. The checked bytes
// themselves are stored and built from, so the source file is not read again.
void RomScreen::accept(const std::string& path) {
  RomCheck check = check_rom_selection(path, hooks_.archive_limits);
  if (check.kind != RomKind::supported) {
    const Refusal r = refusal(check.kind);
    state_.mode = 0;
    state_.message = r.message;
    // The picture draws hint and digest in the same rows; a hint left from a failed dialog would
    // otherwise appear under an unrelated refusal.
    state_.hint = nullptr;
    state_.expected_sha1 = r.show_expected ? supported_rom_sha1() : std::string();
    return;
  }
  std::string error;
  const std::string stored = store_rom(data_dir_, check.name, check.rom, &error);
  if (stored.empty()) {
    state_.mode = 0;
    state_.message = &rom_text::kCopyFailed;
    state_.expected_sha1.clear();
    state_.hint = nullptr;
    SDL_Log("ROM screen: %s", error.c_str());
    return;
  }
  result_path_ = stored;
  state_.mode = 2;
  // In mode 2 any message is drawn as a failure in place of the progress bar, so an old refusal
  // must be gone before the build starts.
  state_.message = nullptr;
  start_worker(std::move(check.rom), std::move(check.sha1), "setup");
}

void RomScreen::start_worker(std::vector<std::uint8_t> rom, std::string sha1,
                             const char* log_prefix) {
  if (worker_running()) worker_->thread.join();  // one worker at a time
  // Replacing the Worker destroys the old one, hence the join first. The new object starts with
  // finished false and an empty error, which update() relies on.
  worker_ = std::make_unique<Worker>();
  worker_->rom = std::move(rom);
  worker_->sha1 = std::move(sha1);
  state_.progress = 0.0f;
  Worker* w = worker_.get();
  // The thread holds its own copy of the build hook, but log_prefix is a bare pointer: callers
  // must pass text that outlives the thread, such as a literal.
  worker_->thread = std::thread([w, build = hooks_.build, log_prefix] {
    const auto progress = [w](float value) { w->progress.store(value); };
    if (!build(w->rom, w->sha1, progress, &w->error)) {
      // A failure without a message still has to show as one.
      if (w->error.empty()) w->error = "the resource archives could not be built";
      SDL_Log("%s: %s", log_prefix, w->error.c_str());
    }
    // Set last, so that once update() sees it the error text is complete and the join is short.
    w->finished.store(true);
  });
}

void RomScreen::open_dialog() {
  // Stays set until update() takes a result, so repeated presses open one dialog at a time.
  if (dialog_open_) return;
  dialog_open_ = true;
  if (hooks_.open_dialog) hooks_.open_dialog(picked_);
}

// Return, Space, keypad Enter and the South button.
void RomScreen::press_confirm() {
  if (state_.mode == 0) {
    open_dialog();
  } else if (state_.mode == 1) {
    if (state_.choice == 0) {
      accept(offered_);
    } else {
      leave_offer();
    }
  }
}

// No, Escape and East: the offered ROM is no longer shown, and the user can pick a file.
void RomScreen::leave_offer() {
  state_.mode = 0;
}

void RomScreen::pointer(float window_x, float window_y, bool released) {
  float cx = window_x, cy = window_y;
  if (hooks_.to_canvas) hooks_.to_canvas(window_x, window_y, &cx, &cy);
  // Truncated to whole canvas pixels: an x of 213.9 becomes 213, the last column of Yes (150 + 64
  // - 1), while 214.0 falls in the gap before No at 234.
  const int x = static_cast<int>(cx);
  const int y = static_cast<int>(cy);
  if (state_.mode == 0) {
    const bool over_box = rom_screen_box().contains(x, y);
    if (released) {
      if (over_box) open_dialog();
    } else {
      state_.box_focus = over_box;
    }
  } else if (state_.mode == 1) {
    const bool over_yes = rom_screen_yes().contains(x, y);
    const bool over_no = rom_screen_no().contains(x, y);
    if (released) {
      if (over_yes) accept(offered_);
      if (over_no) leave_offer();
    } else if (over_no) {
      state_.choice = 1;
    } else if (over_yes) {
      state_.choice = 0;
    }
  }
}

void RomScreen::handle_event(const SDL_Event& event) {
  if (quit_) return;
  const int mode = state_.mode;
  switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      quit_ = true;
      break;
    case SDL_EVENT_KEY_DOWN:
      switch (event.key.key) {
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
          press_confirm();
          break;
        case SDLK_LEFT:
        case SDLK_RIGHT:
          if (mode == 1) state_.choice = 1 - state_.choice;
          break;
        case SDLK_TAB:
          if (mode == 0) state_.box_focus = !state_.box_focus;
          break;
        case SDLK_ESCAPE:
          if (mode == 1) leave_offer();
          break;
        default:
          break;
      }
      break;
    case SDL_EVENT_MOUSE_MOTION:
      pointer(event.motion.x, event.motion.y, false);
      break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
      if (event.button.button == SDL_BUTTON_LEFT) pointer(event.button.x, event.button.y, true);
      break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
      switch (event.gbutton.button) {
        case SDL_GAMEPAD_BUTTON_SOUTH:
          press_confirm();
          break;
        case SDL_GAMEPAD_BUTTON_EAST:
          if (mode == 1) leave_offer();
          break;
        case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
        case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
          if (mode == 1) state_.choice = 1 - state_.choice;
          break;
        default:
          break;
      }
      break;
    case SDL_EVENT_GAMEPAD_ADDED:
      if (hooks_.open_gamepad) hooks_.open_gamepad(event.gdevice.which);
      break;
    case SDL_EVENT_DROP_BEGIN:
      state_.drop_hover = mode == 0;
      break;
    case SDL_EVENT_DROP_FILE:
      state_.drop_hover = false;
      // A drop may override the offer, but not mode 2, where accept() would block in
      // start_worker() until a running build ends. Of several dropped files, those after the first
      // accepted one are ignored here.
      if (mode != 2) accept(event.drop.data != nullptr ? event.drop.data : "");
      break;
    case SDL_EVENT_DROP_COMPLETE:
      state_.drop_hover = false;
      break;
    default:
      break;
  }
}

bool RomScreen::update() {
  std::string path;
  bool done = false;
  bool failed = false;
  std::string error;
  {
    // Copying the result and clearing done under one lock means each result is handled once, and
    // accept() later runs without the mutex.
    std::lock_guard<std::mutex> lock(picked_->mutex);
    path = picked_->path;
    done = picked_->done;
    failed = picked_->failed;
    error = picked_->error;
    picked_->done = false;
  }
  if (done) {
    dialog_open_ = false;
    // The mode may have moved on while the dialog was open, for example through a dropped file;
    // the picked path is then ignored.
    if (!path.empty() && state_.mode == 0) accept(path);
    // A dialog that cannot open is no cancel: the player is told what works instead (a file
    // dropped on the window, or --rom), and the log keeps SDL's reason.
    if (failed) {
      SDL_Log("ROM screen: the open-file dialog failed: %s",
              error.empty() ? "(SDL gave no reason)" : error.c_str());
      // In mode 2 this message would be drawn as a setup failure.
      if (state_.mode == 0) {
        state_.message = &rom_text::kNoDialog;
        state_.expected_sha1.clear();
        state_.hint = &rom_text::kNoDialogHint;
      }
    }
  }
  if (state_.mode != 2 || worker_ == nullptr) return false;
  state_.progress = worker_->progress.load();
  // Not joinable means the outcome was already handled: a failed build keeps its message on later
  // frames, and a finished one returns true at most once.
  if (!worker_->finished.load() || !worker_->thread.joinable()) return false;
  worker_->thread.join();
  if (!worker_->error.empty()) {
    state_.message = &rom_text::kSetupFailed;
    // The cut may fall inside a UTF-8 character; rom_screen_code_points() accepts such an
    // unfinished end.
    state_.detail = worker_->error.substr(0, kDetailBytes);
    return false;
  }
  finished_ = true;
  return !quit_;
}

}  // namespace tamrok::app
