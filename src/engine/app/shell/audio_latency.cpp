/*
 * Turns the wanted music level into fade weights and an output delay, one call a frame,
 * remembering the delay between calls.
 */
#include "app/shell/audio_latency.h"

namespace tamrok::app {

AudioLatency::Result AudioLatency::frame(int level, bool available, std::uint64_t now,
                                         bool enhanced_mode, std::uint64_t generation) {
  constexpr int kEnhanced = static_cast<int>(FidelityMode::kEnhanced);
  constexpr int kWsc = static_cast<int>(FidelityMode::kWsc);
  constexpr int kFrames = 8;
  if (level > kEnhanced) level = kEnhanced;
  if (level == kEnhanced && !available) level = kWsc;
  if (initialized == 0) {
    initialized = 1;
    // The first call starts settled on its level, with no fade into it.
    fidelity = Fidelity(FidelityMode::kWsc, static_cast<FidelityMode>(level));
  }
  if (fidelity.music_level != level) fidelity.blend_to(kWsc, level, now);
  Result result;
  result.weights = fidelity.music_weights(now);
  if (generation != last_generation && !enhanced_mode && result.weights[kEnhanced] == 0) {
    latency = 0;
  }
  last_generation = generation;
  if (available && enhanced_mode) latency = kFrames;
  // The stored delay survives a spell without the soundfont: 0 is reported meanwhile, then 8 again
  // unless a new song cleared it.
  result.latency = available ? latency : 0;
  return result;
}

}  // namespace tamrok::app
