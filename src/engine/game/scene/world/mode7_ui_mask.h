#pragma once

// Which pixels of the handheld's 224 x 144 picture belong to the game's interface (windows,
// text, menus, cursors, status icons) or to the host's drawing, and so stay flat and readable
// over the tilted or zoomed world, and which belong to the world and are redrawn in perspective.
// Read from the machine's per-pixel layer capture, its host-pixel mask and the actor ownership
// of the presented sprites.

#include <cstdint>
#include <span>
#include <vector>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

inline constexpr std::uint32_t kUiPixel = 0x00FF0000;

// 224 x 144 values row by row: kUiPixel for the interface, 0 for the world. `menu`: rows
// 80-143 are interface and sprites are judged by table entry rather than by owner; `slot`
// reads the underlay capture instead of the picture's; `marks_only`: only the host's marks
// count; `all_actors`: every sprite pixel counts as an actor's.
std::vector<std::uint32_t> mode7_ui_mask(emu::Wsc& wsc, bool menu, bool slot, bool marks_only,
                                         bool all_actors);

class Mode7UiMask {
 public:
  // Computes the mask, keeps it and counts it.
  std::span<const std::uint32_t> get(emu::Wsc& wsc, bool menu, bool slot, bool marks_only,
                                     bool all_actors);

  std::uint64_t count = 0;
  std::vector<std::uint32_t> mask;
};

}  // namespace tamrok::game
