#pragma once

// Renders one Game Boy song to samples without the game, with a record of the four sound
// channels per frame and the song's loop, found as the first repeat of the driver's state at a
// tick. For listening to and measuring the Game Boy edition's songs; the running game never
// calls it.

#include <array>
#include <cstdint>
#include <vector>

#include "emu/gb/gb_sound_host.h"

namespace tamrok::emu {

struct GbSongRender {
  // One sound-unit channel at the end of a frame.
  struct ChannelFrame {
    std::uint16_t channel_frequency = 0;  // the 11-bit frequency value; 0 for noise
    std::uint8_t channel_level = 0;
    bool channel_on = false;
    bool triggered = false;  // the channel was triggered during the frame
  };

  std::vector<std::int16_t> pcm;  // interleaved left, right at 48,000 Hz
  std::int32_t loop_start_tick = -1;
  std::int32_t loop_ticks = 0;
  std::int32_t loop_speed = 0;
  std::int32_t loop_start_frame = -1;
  double loop_frames = 0.0;
  std::uint64_t loop_start_sample = ~std::uint64_t{0};
  std::uint64_t loop_samples = 0;
  std::vector<std::array<ChannelFrame, GbApu::kChannels>> channel_frames;
  std::vector<std::int32_t> frame_ticks;  // tick count at the end of each frame
};

// At the driver's own tempo, one Game Boy frame (70,224 cycles) a step, until `max_frames` or,
// once the loop is found, until `loops` passes of it have played.
GbSongRender render_gb_song(const std::vector<std::uint8_t>& program, const GbSoundDriver& driver,
                            std::uint8_t song, std::int32_t loops, std::int32_t max_frames);

// One `frame_locked` of `cycles` cycles per entry of `ticks_per_frame`.
GbSongRender render_gb_song_locked(const std::vector<std::uint8_t>& program,
                                   const GbSoundDriver& driver, std::uint8_t song,
                                   const std::vector<std::uint8_t>& ticks_per_frame, double cycles);

}  // namespace tamrok::emu
