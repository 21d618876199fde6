/*
 * Turns held host-action keys into single setting changes and graphics level steps. The held keys
 * are gathered into a plain record, and the run compares them with those it remembered from the
 * call before, so a key acts when it goes down and not again while it stays held. The minimap key
 * also asks a packed word of screen conditions whether it may act. Skipping a call can hide a
 * release, and with it the next press.
 */
#include "app/shell/hotkeys.h"

#include "app/shell/fidelity.h"
#include "core/config.h"
#include "core/settings.h"
#include "emu/wsc/wsc.h"
#include "ui/input_state.h"

namespace tamrok::app {

// Switching off clears the whole byte, while switching on only sets its lowest bit: byte 3 gives 1
// << 24, or 0x1000000. `byte` must be 0 to 7, as a shift of 64 or more is undefined.
std::uint64_t screen_byte_set(std::uint64_t word, int byte, bool on) {
  const std::uint64_t bit = std::uint64_t{1} << (8 * byte);
  return on ? word | bit : word & ~(std::uint64_t{0xFF} << (8 * byte));
}

bool screen_byte_on(std::uint64_t word, int byte) {
  return ((word >> (8 * byte)) & 0xFF) != 0;
}

bool minimap_key_allowed(std::uint64_t screen_state) {
  using namespace screen_byte;
  for (const int byte : {kWorldMap, kPerspective, kWorldCamera}) {
    if (!screen_byte_on(screen_state, byte)) return false;
  }
  for (const int byte : {kCovered, kDialogue, kBattleWindow, kGameOverlay}) {
    if (screen_byte_on(screen_state, byte)) return false;
  }
  return true;
}

void step_minimap(Config& config, Settings& settings) {
  if (settings.minimap == nullptr || settings.minimap_size == nullptr) return;
  // Both values are read before either is set. From off with size 1, a press sets shown 1 and size
  // 0, the next sets 1 and 1, and the third sets shown 0 and keeps size 1.
  const bool shown = settings.minimap->current() != 0;
  const bool large = settings.minimap_size->current() == 1;
  config.set(*settings.minimap, !shown || !large ? 1 : 0);
  config.set(*settings.minimap_size, shown ? 1 : 0);
}

std::uint64_t screen_state(const emu::Wsc* machine, bool covered, bool fast_forward) {
  constexpr std::uint16_t kRamDialogueOverlay = 0xD52C;
  constexpr std::uint16_t kRamDialogueOverlayAlt = 0xD519;
  std::uint64_t word = 0;
  word = screen_byte_set(word, screen_byte::kCovered, covered);
  if (machine != nullptr) {
    const bool overlay =
        machine->ram[kRamDialogueOverlay] != 0 || machine->ram[kRamDialogueOverlayAlt] != 0;
    word = screen_byte_set(word, screen_byte::kGameOverlay, overlay);
  }
  return screen_byte_set(word, screen_byte::kFastForward, fast_forward);
}

HotkeyInputs read_hotkeys(const ui::Input& input, const ui::InputMap& bindings, bool overlay_open,
                          const emu::Wsc* machine, std::uint64_t now) {
  using ui::WscButton;
  HotkeyInputs in;
  in.encounters = input.button_held(bindings, WscButton::encounters);
  in.minimap = input.button_held(bindings, WscButton::minimap);
  in.mode_down = input.button_held(bindings, WscButton::fidelity_down);
  in.mode_up = input.button_held(bindings, WscButton::fidelity_up);
  in.overlay_open = overlay_open;
  in.has_machine = machine != nullptr;
  in.now = now;
  // The lambda holds `input` and `bindings` by reference, so the record must not outlive them.
  in.screen_state = [&input, &bindings, overlay_open, machine] {
    return screen_state(machine, overlay_open,
                        input.button_held(bindings, WscButton::fast_forward));
  };
  return in;
}

int Hotkeys::run(const HotkeyInputs& in, Config& config, Settings& settings, Fidelity& fidelity) {
  if (in.overlay_open) {
    // Forgetting the keys makes one still held when the overlay closes act once then.
    encounters_ = false;
    minimap_ = false;
  } else {
    const bool encounters_pressed = in.encounters && !encounters_;
    const bool minimap_pressed = in.minimap && !minimap_;
    encounters_ = in.encounters;
    minimap_ = in.minimap;
    if (encounters_pressed && in.has_machine && settings.encounters != nullptr) {
      CVar& encounters = *settings.encounters;
      if (encounters.current() == kEncountersOff) {
        config.set(encounters, saved_encounters);
      } else {
        // Kept before the switch: a choice of 1 is saved here, 2 is set, and the next press puts 1
        // back.
        saved_encounters = encounters.current();
        config.set(encounters, kEncountersOff);
      }
      encounters_notice_until = in.now + kEncountersNoticeNs;
    }
    if (minimap_pressed && in.has_machine && in.screen_state &&
        minimap_key_allowed(in.screen_state())) {
      step_minimap(config, settings);
    }
  }
  // Unlike the two keys above, these are remembered with the overlay open too, so one held while
  // it closes does not step the level. Both pressed in one frame cancel to 0.
  const bool up = in.mode_up && !mode_up_;
  const bool down = in.mode_down && !mode_down_;
  mode_up_ = in.mode_up;
  mode_down_ = in.mode_down;
  const int step = in.overlay_open ? 0 : static_cast<int>(up) - static_cast<int>(down);
  if (step != 0) fidelity.step(step, in.now);
  return step;
}

}  // namespace tamrok::app
