#pragma once

#include <array>
#include <cstdint>

namespace tamrok {

// A graphics or music level, and the value of the settings `video.graphics` and
// `audio.music_mode` (choice ids "gb", "wsc", "enhanced", "swap"). As a level only the first
// three occur; as a setting kFree means the player picks the level with Mode Down and Mode Up.
enum class FidelityMode : std::uint32_t {
  kGb = 0,
  kWsc = 1,
  kEnhanced = 2,
  kFree = 3,
};

// The current graphics and music levels, and the half-second cross-fade between levels. Every
// change of either level restarts both blends from where they are, so a second key press in
// the middle of a fade continues from the half-way mix instead of jumping.
struct Fidelity {
  using Weights = std::array<float, 3>;  // GB, WSC, Enhanced
  static constexpr std::uint64_t kBlendNs = 500'000'000;

  FidelityMode graphics_mode = FidelityMode::kWsc;
  FidelityMode music_mode = FidelityMode::kWsc;
  int graphics_level = 1;  // always the graphics mode, or the free level while the mode is kFree
  int music_level = 1;
  int free_graphics_level = 2;
  int free_music_level = 2;
  Weights graphics_start = {0, 1, 0};  // where the current blends began
  Weights music_start = {0, 1, 0};
  std::uint64_t changed_at = 0;  // 0: the blend at start-up is already complete

  Fidelity() = default;
  // The start-up state: levels from the two settings, weights already settled on them.
  Fidelity(FidelityMode graphics, FidelityMode music);

  // The current mixes at `now` (ns).
  Weights graphics_weights(std::uint64_t now) const;
  Weights music_weights(std::uint64_t now) const;

  // Follows the two settings; called every host frame.
  void settings(FidelityMode graphics, FidelityMode music, std::uint64_t now);
  // Mode Down (delta < 0) and Mode Up (delta > 0): moves the free levels, held at GB and Enhanced.
  void step(int delta, std::uint64_t now);
  // The touch controls' level button: advances the free levels, Enhanced wrapping to GB.
  void cycle(std::uint64_t now);

  // Moves to the given levels, starting both blends from the current mixes. Nothing happens
  // when both levels are already current.
  void blend_to(int graphics, int music, std::uint64_t now);
};

// "GB", "WSC" or "Enhanced".
const char* level_name(int level);

}  // namespace tamrok
