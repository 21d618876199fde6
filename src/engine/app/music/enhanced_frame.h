#pragma once

// One submitted game frame as the enhanced music sees it: a snapshot of the game's sound driver
// (what each of its eight slots plays this frame), the frame's two handheld sample blocks and
// the gains the shell chose. The observer on the main thread builds it, the enhanced-audio
// thread receives it by value; nothing in it points back into the machine.

#include <array>
#include <cstdint>
#include <vector>

namespace tamrok::app {

struct EnhancedFrame {
  struct Slot {
    std::uint8_t valid = 1;  // 0: left out by the renderer's cue layer
    char kind = '-';         // new this frame: 'N' note, 'R' rest, 'T' explicit-frequency note,
                             // 'H' length command, 'E' end of track, '-' nothing
    std::uint16_t step = 0xFFFF;  // track items read; 0xFFFF idle or ended
    std::uint16_t track = 0;      // where the track data begins in the driver's bank
    std::uint16_t note_frequency = 0;
    std::uint16_t frequency = 0;  // 11 bits, what sounds for the slot
    std::uint32_t ticks = 0;      // driver ticks, shared within the slot's group
    std::uint8_t slot_volume = 0xFF;
    std::uint8_t tempo = 0;
    std::uint8_t tempo_phase = 0;
    std::uint8_t length = 0;  // frames left of the current note
    std::uint8_t volume = 0;  // two 4-bit volumes, as the channel volume port
    std::uint8_t instrument = 0;
    std::uint8_t channel = 0;
    std::uint16_t mode = 0;
    std::uint8_t operand = 0;  // the byte after the last item read
    float gain = 1.0f;         // the slot's fade gain
  };

  std::array<Slot, 8> slots{};  // driver slots 0-3 effects and cues, 4-7 music
  std::uint64_t song_serial = 0;
  std::uint64_t frame_index = 0;
  std::int32_t song = 0;  // sound key of the last music request
  std::int32_t cue = 0;   // sound key of the current music cue, 0 when none
  std::uint64_t cue_serial = 0;
  std::uint8_t cue_slots = 0;        // effect slots still owned by the cue
  std::uint8_t effect_channels = 0;  // handheld channels held by sound effects
  float music_gain = 0.0f;
  float cue_gain = 0.0f;
  float master_gain = 1.0f;
  float fade_end = 1.0f;
  float fade_start = 1.0f;
  bool slow_fade = false;
  std::int32_t speed = 1;                    // the fast-forward factor, 1 normally
  std::int32_t delay_frames = 8;             // output delay, 0-8
  std::vector<std::int16_t> samples;         // main block, interleaved stereo at 24,000 Hz
  std::vector<std::int16_t> effect_samples;  // effects block, same layout
};

}  // namespace tamrok::app
