#pragma once

// The opening's story captions and prologue in the host font. The game reports each caption
// (Event 33, kind 3, with CS:BP on the caption's record) and how far it has revealed it
// (Event 34); the lettering keeps up to eight pages, reveals each from the left as the game
// does, and letters the prologue following the second screen layer's scroll and window.

#include <array>
#include <cstdint>
#include <vector>

#include "emu/display/display_types.h"
#include "game/runtime/hooks.h"
#include "game/text/wrap.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

struct IntroPage {
  WrapResult lines;
  int progress = 0;
  int duration = 0;
  bool empty() const { return lines.rows.empty(); }
};

class IntroLettering {
 public:
  static constexpr int kPages = 8;

  void attach(emu::Wsc& wsc);
  bool active(const emu::Wsc& wsc) const;
  void composite(emu::Wsc& wsc, std::vector<std::uint32_t>& picture, emu::ColorMode mode) const;

  bool prologue() const { return prologue_; }
  const IntroPage& page(int index) const { return pages_[static_cast<std::size_t>(index)]; }

 private:
  void on_caption(emu::Wsc& wsc, int kind, int page, std::uint16_t cs, std::uint16_t bp);
  void clear();
  bool shown() const;

  hooks::Subscription caption_;
  hooks::Subscription progress_;
  std::uint64_t generation_ = 0;
  bool prologue_ = false;
  std::array<IntroPage, kPages> pages_;
};

}  // namespace tamrok::game
