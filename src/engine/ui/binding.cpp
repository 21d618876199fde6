#include "ui/binding.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_scancode.h>

#include <array>
#include <cctype>
#include <string>

namespace tamrok::ui {
namespace {

constexpr std::array<const char*, kPadButtonCount> kPadButtonIds = {
    "south",      "east",   "west",    "north",   "back",    "guide",     "start",
    "lstick",     "rstick", "lb",      "rb",      "dpad_up", "dpad_down", "dpad_left",
    "dpad_right", "misc1",  "paddle1", "paddle2", "paddle3", "paddle4",   "touchpad",
    "misc2",      "misc3",  "misc4",   "misc5",   "misc6"};

struct AxisId {
  const char* id;
  int axis;
  int dir;
};

// The triggers rest at 0 and only travel positive, so they have no negative half.
constexpr std::array<AxisId, 10> kAxisIds = {{
    {"lstick_left", 0, -1},
    {"lstick_right", 0, +1},
    {"lstick_up", 1, -1},
    {"lstick_down", 1, +1},
    {"rstick_left", 2, -1},
    {"rstick_right", 2, +1},
    {"rstick_up", 3, -1},
    {"rstick_down", 3, +1},
    {"lt", 4, +1},
    {"rt", 5, +1},
}};

constexpr std::string_view kScancodePrefix = "scancode_";
constexpr int kScancodeLimit = 512;  // SDL_SCANCODE_COUNT

// Reads a decimal number the way atoi does (leading blanks, a sign, then digits up to the first
// other character), saturating instead of overflowing.
long read_leading_number(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (value < 1'000'000'000L) value = value * 10 + (text[pos] - '0');
  }
  return negative ? -value : value;
}

// Which scancodes are written by name: those SDL names and whose name reads back as the same
// scancode. SDL calls both Return (40) and the rare Return2 (158) "Return", so by name the second
// would come back from the settings file as the first; it is written by number instead.
const std::array<bool, kScancodeLimit>& key_names() {
  static const std::array<bool, kScancodeLimit> names = [] {
    std::array<bool, kScancodeLimit> table{};
    for (int code = 1; code < kScancodeLimit; ++code) {
      const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
      table[static_cast<std::size_t>(code)] =
          name != nullptr && name[0] != '\0' && SDL_GetScancodeFromName(name) == code;
    }
    return table;
  }();
  return names;
}

}  // namespace

bool menu_capable(const Binding& binding) {
  if (binding.kind != Binding::kPadButton) return false;
  const int code = binding.code;
  return code != kPadGuide && (code < kPadDpadUp || code > kPadDpadRight);
}

const char* pad_button_id(int pad_button) {
  if (pad_button < 0 || pad_button >= kPadButtonCount) return "";
  return kPadButtonIds[static_cast<std::size_t>(pad_button)];
}

std::string binding_id(const Binding& binding) {
  switch (binding.kind) {
    case Binding::kKey: {
      if (binding.code >= 0 && binding.code < kScancodeLimit &&
          key_names()[static_cast<std::size_t>(binding.code)]) {
        return SDL_GetScancodeName(static_cast<SDL_Scancode>(binding.code));
      }
      return std::string(kScancodePrefix) + std::to_string(binding.code);
    }
    case Binding::kPadButton:
      return pad_button_id(binding.code);
    case Binding::kPadAxis:
      for (const AxisId& axis : kAxisIds) {
        if (axis.axis == binding.code && axis.dir == binding.dir) return axis.id;
      }
      return {};
    default:
      return {};
  }
}

std::optional<Binding> binding_from_id(std::string_view id, bool pad) {
  if (id.empty()) return Binding::none();
  if (pad) {
    for (int b = 0; b < kPadButtonCount; ++b) {
      if (id == kPadButtonIds[static_cast<std::size_t>(b)]) return Binding::button(b);
    }
    for (const AxisId& axis : kAxisIds) {
      if (id == axis.id) return Binding::axis(axis.axis, axis.dir);
    }
    return std::nullopt;
  }
  if (id.substr(0, kScancodePrefix.size()) == kScancodePrefix) {
    const long code = read_leading_number(id.substr(kScancodePrefix.size()));
    if (code >= 1 && code < kScancodeLimit) return Binding::key(static_cast<int>(code));
    return std::nullopt;
  }
  const std::string name(id);  // SDL wants a terminated string
  const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
  if (code == SDL_SCANCODE_UNKNOWN) return std::nullopt;
  return Binding::key(code);
}

}  // namespace tamrok::ui
