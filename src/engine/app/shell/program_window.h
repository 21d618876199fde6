#pragma once

// The program's window and the presentation's textures, as start-up creates them and shutdown
// releases them.

#include <string>

#include "present/battle_wipe.h"
#include "present/ordinary_picture.h"
#include "present/scalers.h"

struct SDL_Texture;
struct SDL_Window;

namespace tamrok {
struct Config;
struct Settings;
class PresentationRenderer;
}  // namespace tamrok

namespace tamrok::app {

struct LaunchArgs;

inline constexpr int kMinWindowWidth = 448;
inline constexpr int kMinWindowHeight = 288;
inline constexpr float kWindowAspect = 1.5555556f;  // 224:144

class ProgramWindow {
 public:
  ProgramWindow() = default;
  ~ProgramWindow() { destroy(); }
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  // Creates the window "Tamrok" at the stored size (fullscreen unless a screenshot fixture
  // runs, borderless as set), locked to the picture's aspect and at least 448x288. Returns 0,
  // or 1 after a CRITICAL report.
  int create(const LaunchArgs& args, const Settings& settings);
  SDL_Window* get() const { return window_; }
  void destroy();

 private:
  SDL_Window* window_ = nullptr;
};

// The renderer state of the run: vertical sync, the native picture, the options backdrop
// texture, the zoom backdrop and the battle wipe's snapshot.
struct PresentTargets {
  OrdinaryPicture picture;
  SDL_Texture* backdrop = nullptr;  // 224x144, linear: the options menu's blurred backdrop
  ZoomBackdrop zoom;
  BattleWipe wipe;

  ~PresentTargets() { release(); }
  // False with SDL's error set when a texture cannot be made.
  bool create(PresentationRenderer& presenter);
  void release();
};

// Writes the settings file when the settings changed, unless a fixture runs; a failure is an
// ERROR "config" with the writer's message.
void save_settings(const LaunchArgs& args, Config& config, const std::string& path);

}  // namespace tamrok::app
