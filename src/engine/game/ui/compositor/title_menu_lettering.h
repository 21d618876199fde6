#pragma once

// The title menu at the Enhanced level, lettered in the host font and language: the entries the
// game shows (Event 37 reports how many, and whether it is fading the menu's palettes), the
// program's version, and a pulsing hint of the buttons that step the graphics level down or up.

#include <cstdint>
#include <string>
#include <vector>

#include "emu/display/display_types.h"
#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class TitleMenuLettering {
 public:
  // What the button prompts give for the hint. The level is 0 "GB", 1 "WSC", 2 "Enhanced";
  // 3 shows no hint.
  struct StepHint {
    std::int32_t level = 3;
    bool visible = false;
    std::string down_text;
    std::string up_text;
  };

  static constexpr int kMaxEntries = 3;

  void attach(emu::Wsc& wsc);
  bool active(const emu::Wsc& wsc) const;
  void composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, emu::ColorMode mode,
                 bool gb, const StepHint& hint) const;

  int entries() const { return entries_; }
  bool fading() const { return fading_; }

 private:
  int hint_strength(const emu::Wsc& wsc) const;

  hooks::Subscription subscription_;
  std::uint64_t generation_ = 0;
  std::int32_t entries_ = 0;
  bool fading_ = false;
  std::uint32_t shown_frame_ = 0;
};

}  // namespace tamrok::game
