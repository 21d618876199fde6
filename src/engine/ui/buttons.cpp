#include "ui/buttons.h"

#include <array>

namespace tamrok::ui {
namespace {

struct ButtonInfo {
  const char* id;
  const char* label;
  const char* help;
  std::uint16_t key_bit;
};

constexpr std::array<ButtonInfo, kWscButtonCount> kButtons = {{
    {"x1", "X1", "X pad up", 0x0010},
    {"x2", "X2", "X pad right", 0x0020},
    {"x3", "X3", "X pad down", 0x0040},
    {"x4", "X4", "X pad left", 0x0080},
    {"y1", "Y1", "Y pad up", 0x0100},
    {"y2", "Y2", "Y pad right", 0x0200},
    {"y3", "Y3", "Y pad down", 0x0400},
    {"y4", "Y4", "Y pad left", 0x0800},
    {"a", "A", "A button", 0x0004},
    {"b", "B", "B button", 0x0008},
    {"start", "Start", "Start", 0x0002},
    {"options", "Options", "Options menu", 0},
    {"fast_forward", "Fast Forward", "Speed up", 0},
    {"encounters", "Encounters On/Off", "Encounters", 0},
    {"fidelity_down", "Mode Down", "Fidelity down", 0},
    {"fidelity_up", "Mode Up", "Fidelity up", 0},
    {"minimap", "Toggle Minimap", "Minimap size", 0},
}};

// What a number outside the table names: no id, no key bit. Button numbers come from stored
// bindings and options rows as well as from code, so a bad one must not read past the table.
constexpr ButtonInfo kNoButton = {"", "?", "", 0};

const ButtonInfo& info(WscButton button) {
  const int index = index_of(button);
  if (index < 0 || index >= kWscButtonCount) return kNoButton;
  return kButtons[static_cast<std::size_t>(index)];
}

}  // namespace

std::uint16_t wsc_key_bit(WscButton button) {
  return info(button).key_bit;
}
const char* wsc_button_id(WscButton button) {
  return info(button).id;
}
const char* wsc_button_label(WscButton button) {
  return info(button).label;
}
const char* wsc_button_help(WscButton button) {
  return info(button).help;
}

}  // namespace tamrok::ui
