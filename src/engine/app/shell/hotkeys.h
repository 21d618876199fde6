#pragma once

// The host actions the player has besides the handheld's buttons, read once per host frame:
// encounters off and back (with a 2 s notice), the minimap off → small → large, and Mode Down /
// Mode Up stepping the graphics level. Fast-forward is read where the speed is decided, and the
// options button by the options host (options_host.h).

#include <cstdint>
#include <functional>

namespace tamrok {
struct Config;
struct Fidelity;
struct Settings;
}  // namespace tamrok

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::ui {
class Input;
struct InputMap;
}  // namespace tamrok::ui

namespace tamrok::app {

// The screen state word: one byte per condition, each 0 or 1.
namespace screen_byte {
inline constexpr int kWorldMap = 0;     // a world map with its world model built
inline constexpr int kPerspective = 1;  // a field scene in perspective
inline constexpr int kWorldCamera = 2;  // the world camera pass drew, not zoomed flat
inline constexpr int kCovered = 3;      // the options overlay or a host screen covers the field
inline constexpr int kDialogue = 4;     // the host dialogue screen is up
inline constexpr int kBattleWindow = 5;
inline constexpr int kGameOverlay = 6;  // the game's own dialogue overlay (RAM 0xD52C or 0xD519)
inline constexpr int kFastForward = 7;
}  // namespace screen_byte

std::uint64_t screen_byte_set(std::uint64_t word, int byte, bool on);
bool screen_byte_on(std::uint64_t word, int byte);
// The minimap key acts only on the world map in the world view, with nothing over the field;
// fast-forward does not matter.
bool minimap_key_allowed(std::uint64_t screen_state);
// One press of the minimap key: off → small → large → off.
void step_minimap(Config& config, Settings& settings);

// What the host actions read this frame.
struct HotkeyInputs {
  bool encounters = false;  // held now
  bool minimap = false;
  bool mode_down = false;
  bool mode_up = false;
  bool overlay_open = false;
  bool has_machine = false;
  std::uint64_t now = 0;
  std::function<std::uint64_t()> screen_state;  // asked only for a minimap press
};

// The screen state word for what the program has: the options overlay covering the field, the
// game's own dialogue overlay and fast-forward. The world view, the host screens and the world
// camera are not part of the program yet, so their bytes stay 0 (and the minimap key, whose
// minimap they carry, does nothing).
std::uint64_t screen_state(const emu::Wsc* machine, bool covered, bool fast_forward);

// The held host-action keys and the screen state as the frame loop reads them.
HotkeyInputs read_hotkeys(const ui::Input& input, const ui::InputMap& bindings, bool overlay_open,
                          const emu::Wsc* machine, std::uint64_t now);

class Hotkeys {
 public:
  static constexpr std::uint64_t kEncountersNoticeNs = 2'000'000'000;
  static constexpr int kEncountersOff = 2;

  // Runs the encounters and minimap keys and the level steps; returns the level step taken
  // (+1 up, -1 down, 0 none) so the caller can break the picture's motion continuity.
  int run(const HotkeyInputs& in, Config& config, Settings& settings, Fidelity& fidelity);

  std::uint64_t encounters_notice_until = 0;  // the drawing shows the encounters notice
  int saved_encounters = 0;  // the encounters choice before the key switched them off

 private:
  bool encounters_ = false;
  bool minimap_ = false;
  bool mode_down_ = false;
  bool mode_up_ = false;
};

}  // namespace tamrok::app
