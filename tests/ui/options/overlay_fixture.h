#pragma once

// An options overlay over the program's registered settings, default bindings and a scripted
// input state, drawn by a software renderer with a skin made from a synthetic ROM, with hooks
// that record what the overlay asks of the host.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../fake_devices.h"
#include "core/config.h"
#include "core/settings.h"
#include "ui/input_map.h"
#include "ui/input_state.h"
#include "ui/options/overlay.h"

namespace tamrok::test {

// Menu art: palette word i has blue i, green 15 - i and red 3i mod 16, so every skin colour
// differs; tile t's pixel (x, y) has colour index (t + x + 2y) mod 16.
std::vector<std::uint8_t> options_rom();

class OverlayTest : public ::testing::Test {
 protected:
  OverlayTest();
  ~OverlayTest() override;

  // Hooks as the tests want them; call before init_overlay().
  ui::Overlay::Hooks hooks();
  void init_overlay(ui::Overlay::Hooks with);
  void init_overlay() { init_overlay(hooks()); }

  // One menu frame with the named actions ("up", "down", "left", "right", "confirm", "back",
  // "prev", "next", "clear", "options"), dt 1/75 s.
  void press(const std::string& action, float seconds = 1.0f / 75.0f);
  void idle(float seconds) { overlay.frame({}, seconds); }
  CVar& cvar(const std::string& key) { return *config.find(key); }
  std::string page_name() {
    return overlay.model()[static_cast<std::size_t>(overlay.view().page)].name;
  }
  std::string row_label() {
    const auto v = overlay.view();
    return overlay.model()[static_cast<std::size_t>(v.page)]
        .rows[static_cast<std::size_t>(v.row)]
        .label;
  }

  Config config;
  Settings settings;
  ui::InputMap bindings = ui::InputMap::defaults();
  std::shared_ptr<FakeDevices::Shared> devices = std::make_shared<FakeDevices::Shared>();
  std::unique_ptr<ui::Input> input;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  ui::Overlay overlay;

  std::vector<std::string> changed;  // keys handed to setting_changed, in order
  int resets = 0;
  int quits = 0;
  int closes = 0;
  std::vector<int> warps;
};

}  // namespace tamrok::test
