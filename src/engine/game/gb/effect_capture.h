#pragma once

// The Game Boy look's battle effects, captured by running the handheld game's own effect player
// of its RIVIRUDOZ mode on a private machine. Before each effect the battle background is a
// pattern of tiles whose every pixel tells where it came from; each frame the effect shows is
// recorded as its sprite pixels (an image) and, per line, how the background was moved and
// recoloured. The files:
//   "gb/effect_actions.csv"  action,effect,flags: the 256 action records
//   "gb/effect_<e>.png"      the frames of effect e, 8 frames of 224 × 64 a sheet row
//   "gb/effect_rows.csv"     effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3: runs of equal lines

#include <array>
#include <cstdint>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/gb/gb_art.h"

namespace tamrok::game {

// Throws GbExtractError when an effect shows a colour that is not one of the four greys or has
// not returned after gb::kEffectFrameBound frames.
GbFiles extract_gb_battle_effects(const std::vector<std::uint8_t>& rom, const GbProgress& progress);

namespace gb {

inline constexpr std::size_t kEffectFrameBound = 2048;
inline constexpr int kEffectLines = 64;

struct EffectLine {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t fill = -1;  // the grey of a line that shows no pattern pixel, else -1
  std::array<std::uint8_t, 4> c = {0, 1, 2, 3};  // the grey pattern colour k is drawn in

  bool operator==(const EffectLine&) const = default;
};

struct EffectFrame {
  std::array<EffectLine, kEffectLines> lines;
  // 224 × 64 sprite pixels: 0 none, 1-4 white to black.
  std::array<std::uint8_t, 224 * kEffectLines> image{};
};

// The record of the frame `wsc` has just drawn with layer capture on (slot 0), into `frame`
// (filled in place: a record is 15 KiB and an effect keeps hundreds).
void effect_frame(const emu::Wsc& wsc, EffectFrame& frame);

}  // namespace gb
}  // namespace tamrok::game
