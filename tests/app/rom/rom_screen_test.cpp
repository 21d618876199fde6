/*
 * Drives the ROM set-up screen with SDL events made by hand, then runs it whole in a real window.
 * In the windowless cases make() builds a screen on temporary folders, handle_event() feeds it
 * input, and update() stands for one frame, which takes in dialog answers and the worker's
 * outcome. state().mode tells the phases apart: 0 asks for a file, 1 offers one found beside the
 * program, 2 is building or has failed. The build runs on a worker thread, and FakeBuild replaces
 * it so that a test can stop it half way; hold() must come before the event or frame that starts
 * it.
 */
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/rom/pixel_font.h"
#include "app/rom/rom_screen.h"
#include "app/rom/rom_screen_controller.h"
#include "app/rom/rom_test_fixtures.h"
#include "support/temp_home.h"

// The window cases start and quit SDL's video, whose system threads (X11, D-Bus, Mesa) can still
// be ending when the process exits: the leak check's stop-the-world tracer crashed there on a
// loaded two-core machine after every case had passed. This binary skips the check at exit, as
// the other windowed programs do (the screen's picture and font are leak-checked by their own
// tests).
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace tamrok::app {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The archive build as the screen's worker sees it: records what it was given, reports a
// progress value, and finishes when released (at once unless told to wait).
class FakeBuild {
 public:
  // The returned function captures this, so the FakeBuild has to outlive the screen whose worker
  // calls it. The lock is held from the first line, and progress(0.5f) runs before started_ is
  // set: once wait_started() returns, the half-way value has already been reported.
  RomScreenBuild function() {
    return [this](const std::vector<std::uint8_t>& rom, const std::string& sha1,
                  const std::function<void(float)>& progress, std::string* error) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++calls_;
      rom_ = rom;
      sha1_ = sha1;
      progress(0.5f);
      started_ = true;
      changed_.notify_all();
      // Waiting gives up the mutex, so calls(), rom() and release() can be used from the test
      // while the build is stopped here. When released_ is already true the wait ends at once.
      changed_.wait(lock, [this] { return released_; });
      if (!fail_with_.has_value()) return true;
      *error = *fail_with_;
      return false;
    };
  }

  void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = false;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  void fail_with(std::string error) {
    std::lock_guard<std::mutex> lock(mutex_);
    fail_with_ = std::move(error);
  }
  // started_ is never reset, so this can only tell the first build of a test from none. A failed
  // ASSERT_TRUE returns from this helper alone; the calling test goes on with the failure
  // recorded.
  void wait_started() {
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [this] { return started_; }))
        << "the worker never called the build";
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  Bytes rom() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rom_;
  }
  std::string sha1() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sha1_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = true;
  bool started_ = false;
  int calls_ = 0;
  Bytes rom_;
  std::string sha1_;
  std::optional<std::string> fail_with_;
};

SDL_Event key(SDL_Keycode code) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = code;
  e.key.down = true;
  return e;
}

SDL_Event pointer(SDL_EventType type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, and motion and button events keep x and y in different members, so the
  // position has to go into the one that matches the type. Types other than motion are filled in
  // as a left-button event.
  if (type == SDL_EVENT_MOUSE_MOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event pad(SDL_GamepadButton button) {
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
  e.gbutton.button = static_cast<Uint8>(button);
  return e;
}

SDL_Event drop(SDL_EventType type, const char* data = nullptr) {
  SDL_Event e{};
  e.type = type;
  // Only the pointer is kept, so the string behind it must live until handle_event() has returned.
  e.drop.data = data;
  return e;
}

SDL_Event of_type(SDL_EventType type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// What a picked archive may unpack to here: three 64 KiB images.
constexpr std::uint64_t kArchiveBudget = 0x30000;

const char* message_name(const rom_text::Pair* message) {
  return message == nullptr ? "none" : message->en;
}

class RomScreenTest : public ::testing::Test {
 protected:
  RomScreenTest() {
    fs::create_directories(base_.path());
    gameboy_ = (files_ / "velk.gb").string();
    test::write_file(gameboy_, test::game_boy_image());
    other_ = (files_ / "modified.wsc").string();
    test::write_file(other_, test::other_dump());
    good_ = (files_ / "Ondrevast (J).wsc").string();
    test::write_file(good_, supported_.image());
  }

  std::string data_dir() const { return home_.str() + "/"; }
  fs::path store() const { return home_.path() / "rom"; }

  // Each call replaces screen_, so a reference from an earlier call dangles afterwards. build_,
  // dialogs_ and the folders carry over, which lets a test check counts over several screens.
  // start() settles the first mode, so files beside the program must be written before this call.
  RomScreen& make(const std::string& rebuild = "") {
    RomScreen::Hooks hooks;
    hooks.build = build_.function();
    hooks.open_dialog = [this](const std::shared_ptr<RomScreen::Picked>& picked) {
      ++dialogs_;
      // As the SDL dialog request does: a reference of its own.
      pending_.push_back(new std::shared_ptr<RomScreen::Picked>(picked));
    };
    hooks.open_gamepad = [this](SDL_JoystickID id) { opened_pads_.push_back(id); };
    hooks.archive_limits.total = kArchiveBudget;
    screen_ = std::make_unique<RomScreen>(data_dir(), base_.str(), rebuild, std::move(hooks));
    screen_->start();
    return *screen_;
  }

  // The dialog answering: a list of one file, an empty list (cancelled) or none (an error).
  void answer_dialog(const char* file, bool error = false) {
    ASSERT_FALSE(pending_.empty()) << "no dialog is open";
    void* request = pending_.front();
    pending_.erase(pending_.begin());
    const char* list[] = {file, nullptr};
    // With a file the list is {file, null}; for a cancel, list + 1 points at the closing null,
    // which is an empty list; for an error there is no list at all.
    RomScreen::picked(request, error ? nullptr : (file != nullptr ? list : list + 1), 0);
  }

  // Frames until the screen ends with a result (true) or the worker has finished (false).
  bool run_frames(RomScreen& screen) {
    // Up to 5000 rounds with a sleep of at least 1 ms each, so a stuck worker fails the test after
    // five seconds or more instead of hanging it.
    for (int i = 0; i < 5000; ++i) {
      if (screen.update()) return true;
      // A stopped worker with a message in mode 2 is a failed build. In mode 2 without a message
      // the loop goes on, because the result still has to be picked up by a later update().
      if (!screen.worker_running() && screen.state().mode == 2 && screen.state().message != nullptr)
        return false;
      if (!screen.worker_running() && screen.state().mode != 2) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the worker never finished";
    return false;
  }

  // The order matters: a worker stopped in a held build cannot end, so release() comes before the
  // screen is destroyed. Requests never answered then go to picked() with no list, in the same way
  // as a late answer from a dialog.
  void TearDown() override {
    build_.release();
    screen_.reset();
    for (auto* request : pending_) RomScreen::picked(request, nullptr, 0);
  }

  test::TempHome home_;
  test::TempDir base_;
  test::TempDir files_;
  test::SupportedRom supported_;
  FakeBuild build_;
  std::string gameboy_, other_, good_;
  std::unique_ptr<RomScreen> screen_;
  // Oldest request first. Each entry is a shared_ptr on the heap with a count of its own, so the
  // Picked it points to outlives the screen for as long as the request is open.
  std::vector<std::shared_ptr<RomScreen::Picked>*> pending_;
  int dialogs_ = 0;
  std::vector<SDL_JoystickID> opened_pads_;
};

TEST_F(RomScreenTest, OffersTheRomBesideTheProgramAndSetsItUp) {
  test::write_file(base_ / "ondrevast.zip",
                   test::zip_with_libarchive({{"game.wsc", supported_.image()}}));
  RomScreen& screen = make();
  EXPECT_EQ(screen.state().mode, 1);
  EXPECT_EQ(screen.offered(), (base_ / "ondrevast.zip").string());
  EXPECT_EQ(screen.state().choice, 0);

  // Choice 0 is Yes and is selected from the start, so Return alone accepts the offer.
  screen.handle_event(key(SDLK_RETURN));
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_FALSE(screen.state().rebuilding);
  ASSERT_TRUE(run_frames(screen));
  const std::string copy = (store() / "game.wsc").string();
  EXPECT_EQ(screen.result(), copy) << "the stored copy, named after the archive member";
  EXPECT_EQ(test::read_all(copy), supported_.image());
  EXPECT_EQ(build_.rom(), supported_.image());
  EXPECT_EQ(build_.sha1(), supported_.sha1());
  EXPECT_EQ(build_.calls(), 1);
}

// From Yes, both Left and Right lead to No; Escape and East decline even with Yes selected; a
// click counts by its own position, with no motion event before it. Declining is no refusal, so
// the screen falls back to mode 0 without a message, and no dialog opens by itself.
TEST_F(RomScreenTest, OfferDeclinedByKeyButtonOrPointerLeavesNoMessage) {
  test::write_file(base_ / "a.wsc", supported_.image());
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
  };
  const Case cases[] = {
      {"Right, Return", {key(SDLK_RIGHT), key(SDLK_RETURN)}},
      {"Left, Space", {key(SDLK_LEFT), key(SDLK_SPACE)}},
      {"Escape", {key(SDLK_ESCAPE)}},
      {"East", {pad(SDL_GAMEPAD_BUTTON_EAST)}},
      {"d-pad Right, South", {pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT), pad(SDL_GAMEPAD_BUTTON_SOUTH)}},
      {"click on No", {pointer(SDL_EVENT_MOUSE_BUTTON_UP, 250, 180)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomScreen& screen = make();
    ASSERT_EQ(screen.state().mode, 1);
    for (const SDL_Event& e : c.events) screen.handle_event(e);
    EXPECT_EQ(screen.state().mode, 0);
    EXPECT_EQ(screen.state().message, nullptr);
    EXPECT_FALSE(screen.update());
    EXPECT_EQ(build_.calls(), 0);
    EXPECT_EQ(dialogs_, 0);
  }
}

// Yes covers x 150 to 213 and y 166 to 199, which is 64 by 34 pixels with both edges counted. The
// choice follows the pointer onto a button and stays put when it leaves, so the keys still have a
// selection to act on.
TEST_F(RomScreenTest, PointerChoosesAndClicksTheOfferedRom) {
  test::write_file(base_ / "a.wsc", supported_.image());
  RomScreen& screen = make();
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 240, 170));  // over No
  EXPECT_EQ(screen.state().choice, 1);
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 20, 20));  // elsewhere: unchanged
  EXPECT_EQ(screen.state().choice, 1);
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 213, 199));  // Yes's last pixel
  EXPECT_EQ(screen.state().choice, 0);
  screen.handle_event(pointer(SDL_EVENT_MOUSE_BUTTON_UP, 150, 166));  // Yes's first pixel
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_TRUE(run_frames(screen));
  EXPECT_EQ(screen.result(), (store() / "a.wsc").string());
}

// Each refusal, by its verdict, with its message and whether the expected digest is shown.
TEST_F(RomScreenTest, RefusedFilesExplainThemselves) {
  const std::string folder = (files_ / "folder").string();
  fs::create_directories(folder);
  const std::string readme = (files_ / "readme.zip").string();
  test::write_file(readme, test::zip_with_libarchive({{"readme.txt", test::filler(100, 3)}}));
  const std::string noise = (files_ / "noise.wsc").string();
  test::write_file(noise, test::filler(0x10000, 7));
  // Three images to look at before the supported one: more than the budget unpacks.
  const std::string heap = (files_ / "heap.zip").string();
  // Each image is 0x10000 bytes, so a, b and c use up the 0x30000 budget exactly and game.bin
  // would bring it to 0x40000. The answer is then "too large" and not "no ROM in the archive".
  test::write_file(heap, test::zip_with_libarchive({{"a.wsc", test::filler(0x10000, 1)},
                                                    {"b.wsc", test::filler(0x10000, 2)},
                                                    {"c.wsc", test::filler(0x10000, 3)},
                                                    {"game.bin", supported_.image()}}));
  // expected_shown goes with kInvalid alone: the file could be read but is not the supported
  // image, so the digest of the right one is shown. A Game Boy image has a message of its own and
  // shows none.
  struct Case {
    std::string path;
    const rom_text::Pair* message;
    bool expected_shown;
  };
  const Case cases[] = {
      {gameboy_, &rom_text::kGameBoy, false},
      {other_, &rom_text::kInvalid, true},
      {noise, &rom_text::kInvalid, true},
      {readme, &rom_text::kNoRomInArchive, false},
      {heap, &rom_text::kTooLarge, false},
      {(files_ / "missing.wsc").string(), &rom_text::kUnreadable, false},
      {folder, &rom_text::kUnreadable, false},
  };
  // One screen takes all the cases in turn, so each refusal also has to clear what the one before
  // it left: after noise.wsc the digest is shown, and readme.zip must blank it again.
  RomScreen& screen = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    screen.handle_event(key(SDLK_RETURN));
    answer_dialog(c.path.c_str());
    EXPECT_FALSE(screen.update());
    EXPECT_EQ(screen.state().mode, 0);
    EXPECT_STREQ(message_name(screen.state().message), message_name(c.message));
    EXPECT_EQ(screen.state().expected_sha1, c.expected_shown ? supported_.sha1() : "");
    EXPECT_FALSE(screen.dialog_open());
  }
  EXPECT_FALSE(fs::exists(store())) << "nothing refused is stored";
  EXPECT_EQ(build_.calls(), 0);
}

// A request stays open from the key press until the update() after its answer. Presses in between
// are dropped rather than queued: the three below give dialogs_ == 1.
TEST_F(RomScreenTest, DialogOpensOnceAtATimeAndCanBeCancelledOrFail) {
  RomScreen& screen = make();
  ASSERT_EQ(screen.state().mode, 0);
  screen.handle_event(key(SDLK_RETURN));
  screen.handle_event(key(SDLK_KP_ENTER));  // a second press while it is open
  screen.handle_event(pad(SDL_GAMEPAD_BUTTON_SOUTH));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(screen.dialog_open());

  answer_dialog(nullptr);  // cancelled
  EXPECT_TRUE(screen.dialog_open()) << "the result is taken at the next frame";
  EXPECT_FALSE(screen.update());
  EXPECT_FALSE(screen.dialog_open());
  EXPECT_EQ(screen.state().message, nullptr);

  screen.handle_event(pointer(SDL_EVENT_MOUSE_BUTTON_UP, 100, 130));  // a click on the box
  EXPECT_EQ(dialogs_, 2);
  // A dialog that cannot open (no helper on the desktop) is no cancel: the screen says so in
  // both languages with what to do instead, and SDL's reason goes to the log.
  SDL_SetError("no file dialog helper");
  answer_dialog(nullptr, /*error=*/true);
  std::vector<std::string> logged;
  // The log function is swapped only around the update() that reports the failure. The old one
  // goes back straight after, as SDL would otherwise keep a pointer to the local logged vector
  // beyond this test.
  SDL_LogOutputFunction old_output = nullptr;
  void* old_data = nullptr;
  SDL_GetLogOutputFunction(&old_output, &old_data);
  SDL_SetLogOutputFunction(
      [](void* lines, int, SDL_LogPriority, const char* text) {
        static_cast<std::vector<std::string>*>(lines)->push_back(text);
      },
      &logged);
  EXPECT_FALSE(screen.update());
  SDL_SetLogOutputFunction(old_output, old_data);
  EXPECT_EQ(screen.state().message, &rom_text::kNoDialog);
  EXPECT_EQ(screen.state().hint, &rom_text::kNoDialogHint);
  EXPECT_EQ(screen.state().mode, 0);
  EXPECT_EQ(logged, std::vector<std::string>{
                        "ROM screen: the open-file dialog failed: no file dialog helper"});
  // The lines fit the canvas, and every character of them has a glyph (one without would be
  // skipped, leaving a word with a letter missing).
  const auto glyphs = pixel_font::glyphs();
  for (const char* text : {rom_text::kNoDialog.en, rom_text::kNoDialog.ja,
                           rom_text::kNoDialogHint.en, rom_text::kNoDialogHint.ja}) {
    EXPECT_LE(silver_width(std::string("! ") + text), kRomScreenWidth) << text;
    for (const std::uint32_t cp : rom_screen_code_points(text)) {
      const bool found = std::any_of(glyphs.begin(), glyphs.end(),
                                     [cp](const auto& g) { return g.code_point == cp; });
      EXPECT_TRUE(found || cp == ' ') << text << ": no glyph for U+" << std::hex << cp;
    }
  }

  screen.handle_event(pointer(SDL_EVENT_MOUSE_BUTTON_UP, 90, 130));  // beside the box
  EXPECT_EQ(dialogs_, 2);
  screen.handle_event(pad(SDL_GAMEPAD_BUTTON_SOUTH));
  EXPECT_EQ(dialogs_, 3);
}

TEST_F(RomScreenTest, APickedFileIsCheckedStoredAndBuilt) {
  RomScreen& screen = make();
  screen.handle_event(key(SDLK_SPACE));
  answer_dialog(gameboy_.c_str());
  screen.update();
  ASSERT_EQ(screen.state().message, &rom_text::kGameBoy);

  screen.handle_event(key(SDLK_SPACE));
  answer_dialog(good_.c_str());
  // Held before update(), because update() takes the answer and starts the worker; a hold
  // afterwards might come too late to stop the build at 0.5.
  build_.hold();
  EXPECT_FALSE(screen.update());
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_EQ(screen.state().message, nullptr) << "the earlier refusal is gone";
  // Without this wait the next update() could run before the worker has reported anything, and the
  // progress would still be at its starting value.
  build_.wait_started();
  EXPECT_FALSE(screen.update());
  EXPECT_FLOAT_EQ(screen.state().progress, 0.5f) << "the worker's progress reaches the bar";
  build_.release();
  ASSERT_TRUE(run_frames(screen));
  EXPECT_EQ(screen.result(), (store() / "Ondrevast (J).wsc").string());
}

TEST_F(RomScreenTest, DroppedFilesAndDropHover) {
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_BEGIN));
  EXPECT_TRUE(screen.state().drop_hover);
  screen.handle_event(drop(SDL_EVENT_DROP_COMPLETE));
  EXPECT_FALSE(screen.state().drop_hover);

  screen.handle_event(drop(SDL_EVENT_DROP_BEGIN));
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, nullptr));  // no file name: counts as empty
  EXPECT_FALSE(screen.state().drop_hover);
  EXPECT_EQ(screen.state().message, &rom_text::kUnreadable);

  // A dropped file is checked inside handle_event(), so mode 2 is reached without an update(). The
  // hold keeps the screen there while the second drop arrives.
  build_.hold();
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_EQ(screen.state().mode, 2);
  build_.wait_started();
  // Mode 2 ignores further drops (and begins no hover).
  screen.handle_event(drop(SDL_EVENT_DROP_BEGIN));
  EXPECT_FALSE(screen.state().drop_hover);
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, gameboy_.c_str()));
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_EQ(screen.state().message, nullptr);
  build_.release();
  ASSERT_TRUE(run_frames(screen));
  EXPECT_EQ(build_.calls(), 1);
  EXPECT_EQ(screen.result(), (store() / "Ondrevast (J).wsc").string());
}

// A drop answers the offer in place of Yes or No. As the dropped file is refused, the screen ends
// up in mode 0 with the message, not back at the offer of a.wsc.
TEST_F(RomScreenTest, DropInTheOfferModeIsAcceptedWithoutHover) {
  test::write_file(base_ / "a.wsc", supported_.image());
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_BEGIN));
  EXPECT_FALSE(screen.state().drop_hover);
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, other_.c_str()));
  EXPECT_EQ(screen.state().mode, 0);
  EXPECT_EQ(screen.state().message, &rom_text::kInvalid);
}

TEST_F(RomScreenTest, AFolderThatCannotBeWrittenRefusesTheCopyUntilItCan) {
  // A file where the store folder should be: even root cannot make the folder.
  test::write_file(store(), {1, 2, 3});
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_EQ(screen.state().mode, 0);
  EXPECT_EQ(screen.state().message, &rom_text::kCopyFailed);
  EXPECT_EQ(screen.state().expected_sha1, "");
  EXPECT_EQ(build_.calls(), 0);

  fs::remove(store());
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_EQ(screen.state().mode, 2);
  ASSERT_TRUE(run_frames(screen));
  EXPECT_EQ(screen.result(), (store() / "Ondrevast (J).wsc").string());
}

TEST_F(RomScreenTest, ABuildErrorShowsItsFirst60BytesUntilClosed) {
  std::string error;
  // A piece such as "error text 0; " is 14 bytes, so the first 60 bytes hold pieces 0 to 3 (56
  // bytes) and then "erro". The counter keeps the text from repeating, so a cut taken from another
  // place would not match.
  for (int i = 0; error.size() < 200; ++i) error += "error text " + std::to_string(i) + "; ";
  error.resize(200);
  build_.fail_with(error);
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_FALSE(run_frames(screen));
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_EQ(screen.state().message, &rom_text::kSetupFailed);
  EXPECT_EQ(screen.state().detail, error.substr(0, 60));
  EXPECT_EQ(screen.result(), "");
  EXPECT_TRUE(fs::exists(store() / "Ondrevast (J).wsc")) << "the stored copy stays";
  // Nothing but closing the window leaves this state.
  screen.handle_event(key(SDLK_RETURN));
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_FALSE(screen.update());
  EXPECT_EQ(dialogs_, 0);
  screen.handle_event(of_type(SDL_EVENT_WINDOW_CLOSE_REQUESTED));
  EXPECT_TRUE(screen.closing());
  EXPECT_EQ(screen.result(), "");
}

// A build that fails without saying why must not pass for a finished one.
TEST_F(RomScreenTest, ABuildFailingWithoutMessageStillFails) {
  build_.fail_with("");
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  EXPECT_FALSE(run_frames(screen));
  EXPECT_EQ(screen.state().message, &rom_text::kSetupFailed);
  EXPECT_FALSE(screen.state().detail.empty());
  EXPECT_EQ(screen.result(), "");
}

TEST_F(RomScreenTest, ClosingDuringTheBuildWaitsForItAndReturnsNothing) {
  build_.hold();
  RomScreen& screen = make();
  screen.handle_event(drop(SDL_EVENT_DROP_FILE, good_.c_str()));
  build_.wait_started();
  screen.handle_event(of_type(SDL_EVENT_QUIT));
  EXPECT_TRUE(screen.closing());
  EXPECT_FALSE(screen.update());
  EXPECT_TRUE(screen.worker_running()) << "the window stays until the build ended";
  screen.handle_event(key(SDLK_RETURN));  // events after the quit are not looked at
  EXPECT_EQ(dialogs_, 0);
  build_.release();
  for (int i = 0; i < 5000 && screen.worker_running(); ++i) {
    EXPECT_FALSE(screen.update()) << "a build that ends after a close gives no result";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(screen.worker_running());
  EXPECT_EQ(screen.result(), "");
  EXPECT_TRUE(fs::exists(store() / "Ondrevast (J).wsc"));
}

// A path given as the rebuild argument skips the question: start() goes straight to mode 2 and the
// build gets the image read from that path. The result is the path itself, since the ROM is
// already in the store.
TEST_F(RomScreenTest, RebuildModeBuildsForTheStoredRom) {
  fs::create_directories(store());
  const std::string stored = (store() / "game.wsc").string();
  test::write_file(stored, supported_.image());
  RomScreen& screen = make(stored);
  EXPECT_EQ(screen.state().mode, 2);
  EXPECT_TRUE(screen.state().rebuilding);
  ASSERT_TRUE(run_frames(screen));
  EXPECT_EQ(screen.result(), stored);
  EXPECT_EQ(build_.rom(), supported_.image());
  EXPECT_EQ(build_.sha1(), supported_.sha1());
}

// Neither a missing file nor an unsupported dump can be built for, so the screen asks for a ROM
// just as if none had been stored. Nothing lies beside the program here, which makes that mode 0
// rather than mode 1.
TEST_F(RomScreenTest, RebuildModeWithAnUnusableRomFallsBackToTheFirstRun) {
  for (const std::string& rebuild : {(files_ / "gone.wsc").string(), other_}) {
    SCOPED_TRACE(rebuild);
    RomScreen& screen = make(rebuild);
    EXPECT_EQ(screen.state().mode, 0);
    EXPECT_FALSE(screen.state().rebuilding);
    EXPECT_FALSE(screen.worker_running());
  }
}

TEST_F(RomScreenTest, KeysPointerAndPadsInTheChooseMode) {
  RomScreen& screen = make();
  screen.handle_event(key(SDLK_TAB));
  EXPECT_TRUE(screen.state().box_focus);
  screen.handle_event(key(SDLK_TAB));
  EXPECT_FALSE(screen.state().box_focus);
  // x = 96 counts as inside the box and x = 352 as outside, which fits a half-open span of 256
  // pixels from 96.
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 96, 121));
  EXPECT_TRUE(screen.state().box_focus);
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 352, 121));
  EXPECT_FALSE(screen.state().box_focus);
  screen.handle_event(key(SDLK_LEFT));
  screen.handle_event(pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT));
  screen.handle_event(key(SDLK_ESCAPE));
  EXPECT_EQ(screen.state().choice, 0) << "mode 0 has no buttons to choose";
  EXPECT_EQ(screen.state().mode, 0);

  SDL_Event added{};
  added.type = SDL_EVENT_GAMEPAD_ADDED;
  // SDL delivers a gamepad's buttons only once it has been opened, so the screen must pass on the
  // instance id that comes with the event.
  added.gdevice.which = 42;
  screen.handle_event(added);
  EXPECT_EQ(opened_pads_, (std::vector<SDL_JoystickID>{42}));
}

TEST_F(RomScreenTest, PointerPositionsGoThroughTheCanvasConversion) {
  // Built by hand because make() sets no to_canvas. The dialog and gamepad hooks stay unset, so
  // this test sends nothing that would need them.
  RomScreen::Hooks hooks;
  hooks.build = build_.function();
  hooks.to_canvas = [](float x, float y, float* cx, float* cy) {
    *cx = x / 2;
    *cy = y / 2;
  };
  RomScreen screen(data_dir(), base_.str(), "", std::move(hooks));
  screen.start();
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 193.9f, 243.9f));  // canvas (96.95, 121.95)
  EXPECT_TRUE(screen.state().box_focus);
  // Rounding 95.95 up to 96 would put the pointer inside, so the position may not be rounded to
  // the nearest pixel before the box is tested.
  screen.handle_event(pointer(SDL_EVENT_MOUSE_MOTION, 191.9f, 243.9f));  // canvas 95.95: outside
  EXPECT_FALSE(screen.state().box_focus);
}

// A dialog answering after the screen has gone touches only its own reference.
TEST_F(RomScreenTest, ALateDialogAnswerIsHarmless) {
  RomScreen& screen = make();
  screen.handle_event(key(SDLK_RETURN));
  screen_.reset();
  // A supported file is answered on purpose: if anything still acted on it, the store folder would
  // appear.
  answer_dialog(good_.c_str());
  EXPECT_FALSE(fs::exists(store()));
}

// No display at all: the caller is told the window could not be made, not that the user closed
// it, so that the program can end with an error instead of status 0.
TEST(RomScreenWithoutDisplay, SaysNoWindowCouldBeMade) {
  test::TempHome home;
  // The hint is read when video is initialised, and an unknown driver makes that fail even where a
  // display exists. This case stands before the window cases, which leave video initialised, as
  // SDL would then not choose a driver again.
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "no-such-video-driver");
  std::string failure = "untouched";
  const std::string result = run_rom_screen(
      home.str() + "/", home.str(), "",
      [](const std::vector<std::uint8_t>&, const std::string&, const std::function<void(float)>&,
         std::string*) { return true; },
      &failure);
  SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
  EXPECT_EQ(result, "");
  EXPECT_EQ(failure.rfind("no window could be made: ", 0), 0u) << failure;
}

// ---- the real window, under a display (CI runs the tests under Xvfb) ----

class RomScreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    // Holds the event queue across the screen's own initialisation, so that events pushed
    // before it runs reach its first frame. Video stays initialised for the rest of the process:
    // shutting it down unloads X11 and Mesa, whose own allocations LeakSanitizer could then no
    // longer attribute (or suppress).
    static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_TRUE(video) << "SDL_InitSubSystem(SDL_INIT_VIDEO): " << SDL_GetError();
    // The queue lives on from case to case with the video, so events left by an earlier one, such
    // as a quit, must not reach the next screen.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
  }

  // SDL queues a copy of the event but not of the text, so path must stay alive until
  // run_rom_screen() has handled the drop, as the tests' locals do.
  void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_EVENT_DROP_FILE;
    e.drop.data = path.c_str();
    ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
  }

  std::string data_dir() const { return home_.str() + "/"; }

  test::TempHome home_;
  test::TempDir base_;
  test::TempDir files_;
  test::SupportedRom supported_;
};

TEST_F(RomScreenWindow, ADroppedRomIsStoredAndBuiltThenReturned) {
  const std::string dropped = (files_ / "dropped.wsc").string();
  test::write_file(dropped, supported_.image());
  push_drop(dropped);
  int builds = 0;
  const std::string result =
      run_rom_screen(data_dir(), base_.str(), "",
                     [&](const std::vector<std::uint8_t>& rom, const std::string& sha1,
                         const std::function<void(float)>& progress, std::string*) {
                       ++builds;
                       EXPECT_EQ(rom, supported_.image());
                       EXPECT_EQ(sha1, supported_.sha1());
                       for (float p : {0.01f, 0.06f, 0.5f, 0.98f, 1.0f}) {
                         progress(p);
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                       }
                       return true;
                     });
  EXPECT_EQ(result, (home_.path() / "rom" / "dropped.wsc").string());
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(test::read_all(result), supported_.image());
}

TEST_F(RomScreenWindow, ClosedDuringTheBuildReturnsNothingAfterTheBuild) {
  const std::string dropped = (files_ / "dropped.wsc").string();
  test::write_file(dropped, supported_.image());
  push_drop(dropped);
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  // Events are taken in the order they were pushed: the drop starts the build, and the quit finds
  // it running. In the other order the screen would close with nothing stored.
  ASSERT_TRUE(SDL_PushEvent(&quit));
  bool build_ended = false;
  const std::string result =
      run_rom_screen(data_dir(), base_.str(), "",
                     [&](const std::vector<std::uint8_t>&, const std::string&,
                         const std::function<void(float)>&, std::string*) {
                       std::this_thread::sleep_for(std::chrono::milliseconds(200));
                       build_ended = true;
                       return true;
                     });
  EXPECT_EQ(result, "");
  EXPECT_TRUE(build_ended) << "the screen returned before its worker ended";
  std::string failure = "untouched";
  // This run gets only the quit. failure has to be emptied, not left as "untouched", because a
  // text in it is how the caller learns that no window could be made.
  SDL_PushEvent(&quit);
  run_rom_screen(
      data_dir(), base_.str(), "",
      [](const std::vector<std::uint8_t>&, const std::string&, const std::function<void(float)>&,
         std::string*) { return true; },
      &failure);
  EXPECT_EQ(failure, "") << "a screen closed by the user is no failure";
  EXPECT_TRUE(fs::exists(home_.path() / "rom" / "dropped.wsc"));
}

}  // namespace
}  // namespace tamrok::app
