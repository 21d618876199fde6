#pragma once

// The music levels' cross-fade as the game step hears it, and the output delay the enhanced
// music asks for: a music-only twin of Fidelity. While the soundfont music is not available its
// level counts as the handheld's and no delay is asked; the eight frames of delay the renderer
// needs are asked while the enhanced mode is chosen, and given up only at a new song once
// nothing enhanced is heard, so the music never jumps in the middle of a song.

#include <cstdint>

#include "app/shell/fidelity.h"

namespace tamrok::app {

struct AudioLatency {
  struct Result {
    Fidelity::Weights weights{0, 0, 0};  // GB, WSC, Enhanced
    int latency = 0;                     // output delay in frames
  };

  // `level`: the effective music level; `available`: the enhanced music could load its
  // soundfont; `enhanced_mode`: `audio.music_mode` is "enhanced" or "swap"; `generation`: the
  // enhanced observer's song serial.
  Result frame(int level, bool available, std::uint64_t now, bool enhanced_mode,
               std::uint64_t generation);

  std::uint8_t initialized = 0;
  std::uint64_t last_generation = 0;
  Fidelity fidelity;  // graphics mode and level stay WSC
  int latency = 0;
};

}  // namespace tamrok::app
