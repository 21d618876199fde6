/*
 * Turns the graphics and music modes into levels, and level changes into weights that mix the
 * three levels over time. Settings, key steps and button cycles all end in blend_to, which stores
 * the current mixes as new starting points. The weight getters change nothing and compute the mix
 * from those starts and the one time stamp both blends share.
 */
#include "app/shell/fidelity.h"

#include <algorithm>

namespace tamrok {
namespace {

// The level a mode asks for: the mode itself, or the free level while the player picks.
int target_level(FidelityMode mode, int free_level) {
  const auto value = static_cast<std::uint32_t>(mode);
  // The unsigned value sends kFree and any out-of-range setting, negatives included, to the free
  // level.
  return value <= 2 ? static_cast<int>(value) : free_level;
}

Fidelity::Weights one_hot(int level) {
  Fidelity::Weights w = {0, 0, 0};
  w[static_cast<std::size_t>(std::clamp(level, 0, 2))] = 1;
  return w;
}

// start + (one-hot(level) - start) x progress, progress running from 0 to 1 over the blend.
Fidelity::Weights blend(const Fidelity::Weights& start, int level, std::uint64_t changed_at,
                        std::uint64_t now) {
  // A `now` before the change counts as no progress; the unsigned subtraction would otherwise wrap
  // and end the blend at once.
  const std::uint64_t elapsed = now > changed_at ? now - changed_at : 0;
  const float x = static_cast<float>(std::min(elapsed, Fidelity::kBlendNs)) /
                  static_cast<float>(Fidelity::kBlendNs);
  const Fidelity::Weights end = one_hot(level);
  Fidelity::Weights out;
  // From {0, 1, 0} towards level 2, 250 ms gives x = 0.5 and {0, 0.5, 0.5}.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = start[i] + (end[i] - start[i]) * x;
  return out;
}

}  // namespace

// The literal 2 matches the free levels' default, as those members are initialized only after the
// levels.
Fidelity::Fidelity(FidelityMode graphics, FidelityMode music)
    : graphics_mode(graphics),
      music_mode(music),
      graphics_level(target_level(graphics, 2)),
      music_level(target_level(music, 2)),
      graphics_start(one_hot(graphics_level)),
      music_start(one_hot(music_level)) {}

Fidelity::Weights Fidelity::graphics_weights(std::uint64_t now) const {
  return blend(graphics_start, graphics_level, changed_at, now);
}

Fidelity::Weights Fidelity::music_weights(std::uint64_t now) const {
  return blend(music_start, music_level, changed_at, now);
}

void Fidelity::blend_to(int graphics, int music, std::uint64_t now) {
  // Settings arrive every frame; without this return each call would restart the blend and it
  // would never finish.
  if (graphics == graphics_level && music == music_level) return;
  // Both blends restart from their current mixes, computed with the old levels.
  graphics_start = graphics_weights(now);
  music_start = music_weights(now);
  graphics_level = graphics;
  music_level = music;
  // Set last, because both mixes above are measured from the old time.
  changed_at = now;
}

void Fidelity::settings(FidelityMode graphics, FidelityMode music, std::uint64_t now) {
  graphics_mode = graphics;
  music_mode = music;
  blend_to(target_level(graphics_mode, free_graphics_level),
           target_level(music_mode, free_music_level), now);
}

void Fidelity::step(int delta, std::uint64_t now) {
  // Only the sign counts: a delta of -5 moves one level down.
  const int d = (delta > 0) - (delta < 0);
  if (graphics_mode == FidelityMode::kFree) {
    free_graphics_level = std::clamp(free_graphics_level + d, 0, 2);
  }
  if (music_mode == FidelityMode::kFree) free_music_level = std::clamp(free_music_level + d, 0, 2);
  settings(graphics_mode, music_mode, now);
}

void Fidelity::cycle(std::uint64_t now) {
  // Free levels advance separately, so graphics 2 and music 0 become 0 and 1.
  if (graphics_mode == FidelityMode::kFree) free_graphics_level = (free_graphics_level + 1) % 3;
  if (music_mode == FidelityMode::kFree) free_music_level = (free_music_level + 1) % 3;
  settings(graphics_mode, music_mode, now);
}

const char* level_name(int level) {
  switch (level) {
    case 0:
      return "GB";
    case 1:
      return "WSC";
    case 2:
      return "Enhanced";
    default:
      return "?";
  }
}

}  // namespace tamrok
