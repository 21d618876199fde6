#pragma once

// The host's notice after the ending: from the game's report of the ending (Event 35) until the
// player opens the field menu or the load screen (Events 17, 31), the middle band of the picture
// (rows 16-121) becomes the translated notice, in the two colours the game's own screen shows
// there, so that it reads as part of the game's picture in every variant.

#include <cstdint>
#include <vector>

#include "emu/display/display_types.h"
#include "game/runtime/hooks.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class EndingNoticeLettering {
 public:
  static constexpr int kBandTop = 16;
  static constexpr int kBandBottom = 121;  // inclusive

  void attach(emu::Wsc& wsc);
  bool active(const emu::Wsc& wsc) const;
  void composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, emu::ColorMode mode,
                 bool gb) const;

  bool shown() const { return shown_; }

 private:
  std::vector<hooks::Subscription> subscriptions_;
  std::uint64_t generation_ = 0;
  bool shown_ = false;
};

}  // namespace tamrok::game
