#pragma once

// How the host follows the game's sound driver and steers the handheld's sound unit. The driver
// keeps running in every music mode and the sound unit keeps producing the game's own music and
// effects; these functions read which channels the effects hold and which fade the driver
// applies to its songs (so a replacement music can follow it), keep the slow fade of the
// intro's end, set the sound unit's four channel gains, and tick the driver while the game is
// paused. Main thread only.

#include <array>
#include <cstdint>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

// The handheld channels (bits 0-3) that sound effects hold: for effect slots 0-3 in order, an
// active slot claims its channel unless an earlier one has; a claimed channel is left out when
// the claiming slot's bit is in `skip` (the slot plays a cue that replacement music replaces).
std::uint8_t effect_channels(const emu::Wsc& wsc, std::uint8_t skip);
std::uint8_t sfx_channels(const emu::Wsc& wsc, std::uint8_t skip);

// The slow fade of the intro's closing scene: the music stays for 216 frames, then falls by
// 25 dB over 373 frames and to silence over three more.
class SlowMusicFade {
 public:
  static constexpr std::uint32_t kHold = 216;
  static constexpr std::uint32_t kSilent = 593;
  struct Step {
    float start = 1.0f;
    float end = 1.0f;
    bool active = false;
  };
  static float gain(std::uint32_t frames);
  // One frame with the driver's fade byte (RAM 0x0624): any byte but 2 disarms the fade.
  Step frame(std::uint8_t fade_byte);

  std::uint32_t count = 0;  // frames since the fade began
  bool armed = false;
};

// The fade the driver applies to its music slots, per driver slot.
struct DriverFade {
  std::array<float, 8> gains{1, 1, 1, 1, 1, 1, 1, 1};
  std::array<std::uint8_t, 8> volumes{};  // two 4-bit volumes each
  bool active = false;                    // the driver's fade byte is 1 or 2
  float level = 1.0f;                     // the largest music-slot gain while active
};
DriverFade driver_music_fade(const emu::Wsc& wsc);

// The gain a music slot ends on: the ratio of its end volume when nothing but rests and
// parameter commands remain before its end, 1.0 while music is still to come.
float driver_terminal_music_gain(const emu::Wsc& wsc, int slot);

// Sets the four channel gains: `music` on channels not held by effects (effect slots in
// `replaced` do not hold theirs), `effect` on the others, × (1 − `cross_fade`) on those whose
// claiming slot is in `mapped`.
void apply_channel_gains(emu::Wsc& wsc, float music, float effect, std::uint8_t replaced,
                         std::uint8_t mapped, float cross_fade);
// Sets `gain` on the channels claimed by the slots in `slots`; the others keep theirs.
void apply_cue_gain(emu::Wsc& wsc, std::uint8_t slots, float gain);

// One tick of the game's sound driver and one frame of the sound unit while the game itself
// does not run (paused, or the options overlay open), leaving the CPU as it was.
void paused_tick(emu::Wsc& wsc);

}  // namespace tamrok::app
