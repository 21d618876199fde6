/*
 * Turns one frame's inputs into a single minimap draw record and draws nothing itself. The fade is
 * stepped first and written back to the caller's MinimapFade even when the record comes back
 * empty, so the next step measures time from this call. Size, position and pulse are worked out
 * only once something is to show.
 */
#include "present/world/world_minimap.h"

#include <algorithm>
#include <cmath>

namespace tamrok {
namespace {

constexpr std::uint64_t kFadeNs = 200'000'000;
constexpr std::uint64_t kPulsePeriodNs = 2'500'000'000;
constexpr std::uint64_t kPulseNs = 700'000'000;
constexpr float kTwoPi = 6.2831853f;

// Byte 0 is the least significant one, and any nonzero value counts as on.
bool byte_on(std::uint64_t word, int byte) {
  return ((word >> (8 * byte)) & 0xFF) != 0;
}

// Bytes 0-2 set and 3-7 clear: the tilted world map with nothing over it.
bool visible(std::uint64_t word) {
  for (int byte = 0; byte < 3; ++byte) {
    if (!byte_on(word, byte)) return false;
  }
  for (int byte = 3; byte < 8; ++byte) {
    if (byte_on(word, byte)) return false;
  }
  return true;
}

// The world's index (its map's height in cells is 64 - 2 x index) and whether it is the narrow
// one; -1 for maps without a minimap.
int world_index(int map) {
  if (map == 199) map = 122;
  if (map == 24) map = 136;
  switch (map) {
    case 88:
      return 0;
    case 102:
      return 1;
    case 122:
      return 2;
    case 136:
      return 0;
    default:
      return -1;
  }
}

int round_int(float v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

MinimapDraw lay_out_minimap(const MinimapInputs& in, MinimapFade& fade, const SDL_FRect& rect,
                            float scale) {
  const bool shown = in.shown && visible(in.screen_state);
  const float goal = shown ? 1.0f : 0.0f;
  // Bytes 6 and 7 also hide the map but are left out here, so on their own they fade it instead of
  // cutting it.
  const bool jump = in.still_shot || byte_on(in.screen_state, 3) || byte_on(in.screen_state, 4) ||
                    byte_on(in.screen_state, 5);
  if (jump) {
    fade.value = goal;
  } else {
    if (!fade.valid) fade.value = 0;
    // The first call, or a clock that has not advanced, steps by 0, which also keeps the unsigned
    // difference from wrapping. 50 ms gives 0.25.
    const float step = fade.valid && in.now > fade.time
                           ? static_cast<float>(in.now - fade.time) / static_cast<float>(kFadeNs)
                           : 0.0f;
    fade.value =
        goal > fade.value ? std::min(goal, fade.value + step) : std::max(goal, fade.value - step);
  }
  fade.valid = true;
  fade.time = in.now;
  if (shown) fade.mode = in.large ? 2 : 1;

  MinimapDraw out;
  const float strength = fade.value * std::min(in.world_amount, in.enhanced_weight);
  const int index = world_index(in.map);
  if (strength <= 0 || !in.world_drawn || in.flat_zoom != 0 || index < 0) return out;
  const bool narrow = in.map == 122 || in.map == 199;
  // At a rectangle height of 1024 a cell is 4 pixels, or 6 when large; map 122 then measures 248 x
  // 240 small.
  const int unit = std::max(1, round_int(rect.h * 0.25f / 64));
  const int large = std::max(unit + 1, round_int(1.5f * static_cast<float>(unit)));
  const int w = fade.mode == 1 ? unit : fade.mode == 2 ? large : 0;
  const int width = w * (narrow ? 62 : 64);
  const int height = w * (64 - 2 * index);
  out.rect = {static_cast<float>(round_int(rect.x + rect.w) - round_int(4 * scale) - width),
              static_cast<float>(round_int(rect.y + rect.h) - round_int(4 * scale) - height),
              static_cast<float>(width), static_cast<float>(height)};
  // Offset 0 gives cell 7 across and 4 down; flooring before the clamp sends slightly negative
  // sums to -1, then 0.
  const auto cell = [](float offset, float pivot) {
    return std::clamp(static_cast<int>(std::floor((offset + pivot) / 16)), 0, 63);
  };
  out.position = {cell(in.offset[0], 112), cell(in.offset[1], 79)};
  float pulse = 0.8f;
  if (!in.still_shot) {
    const std::uint64_t t = in.now % kPulsePeriodNs;
    if (t < kPulseNs) {
      // The grey dips from 0.8 to 0.3 at 350 ms and is back at 700 ms, so it joins the steady part
      // without a jump.
      pulse = 0.8f -
              0.25f * (1 - std::cos(kTwoPi * static_cast<float>(t) / static_cast<float>(kPulseNs)));
    }
  }
  out.draw = true;
  out.cell = w;
  out.crop_y = index;
  out.crop_x = narrow ? 1 : 0;
  out.marker = std::max(w, round_int(scale));
  out.alpha = 0.9f * strength;
  out.brightness = 0.8f;
  out.marker_grey = pulse;
  out.marker_alpha = strength;
  return out;
}

}  // namespace tamrok
