#pragma once

// The title-menu and world-card letterings as the compositor holds them until their art lands:
// attached like the others, never active, drawing nothing. The compositor's order of asking
// (world card, title menu, ending notice, intro) is already in place around them.

#include <cstdint>
#include <vector>

#include "emu/display/display_types.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class WorldCardLettering {
 public:
  void attach(emu::Wsc&) {}
  bool active(const emu::Wsc&) const { return false; }
  void composite(emu::Wsc&, std::vector<std::uint32_t>&, bool) const {}
};

class TitleMenuLettering {
 public:
  // The button prompt the title menu letters beside its entries (filled by the button-prompt
  // set-up once the lettering draws).
  struct StepHint {};
  void attach(emu::Wsc&) {}
  bool active(const emu::Wsc&) const { return false; }
  void composite(emu::Wsc&, std::vector<std::uint32_t>&, emu::ColorMode, bool,
                 const StepHint&) const {}
};

}  // namespace tamrok::game
