// Reading the handheld sound driver's tracks into notes for the Game Boy converters.

#include <algorithm>
#include <map>

#include "app/music/gb/gb_cues.h"

namespace tamrok::app {
namespace {

// The handheld sound bank (64 KiB) and its tables.
constexpr std::size_t kSoundBank = 0x3D0000;
constexpr std::size_t kBankBytes = 0x10000;
constexpr std::size_t kSoundRecords = kSoundBank + 0x02E0;   // 3 bytes per sound key
constexpr std::size_t kEffectRecords = kSoundBank + 0x0316;  // 3 bytes per effect
constexpr std::size_t kTrackRecords = kSoundBank + 0x0500;   // 6 bytes per track
constexpr std::uint32_t kMaxFirstTrack = 0x200;
constexpr std::uint32_t kMaxTrackOffset = 0xFFFC;
constexpr int kMaxEvents = 2048;

struct SoundRecord {
  std::uint32_t first_track = 0;
  std::uint32_t track_count = 0;
};

std::uint32_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

SoundRecord record_at(std::span<const std::uint8_t> cartridge, std::size_t at) {
  return {word_at(cartridge, at), cartridge[at + 2]};
}

std::uint32_t track_offset(std::span<const std::uint8_t> cartridge, std::uint32_t track) {
  return word_at(cartridge, kTrackRecords + 6 * std::size_t{track} + 4);
}

int larger_nibble(std::uint8_t d) {
  return std::max(d >> 4, d & 0x0F);
}

// One track from its data offset inside the sound bank: notes under `max_pitch`, ending at
// 0xFF (plays once) or at a 0xB0 jump back to a label (loops). Commands the Game Boy format has
// no room for make the track unusable rather than play differently.
std::optional<GbCueVoice> read_voice(std::span<const std::uint8_t> cartridge, std::uint32_t offset,
                                     int max_pitch) {
  if (offset >= 0xFFF8) return std::nullopt;
  const std::size_t header = kSoundBank + offset;
  if (cartridge[header + 3] != 0) return std::nullopt;
  bool octave_flag = (cartridge[header] & 0x10) != 0;
  std::uint8_t voice_param = cartridge[header + 1];
  int volume = cartridge[header + 2] & 0x0F;
  int cap = 15;
  std::map<int, std::int32_t> labels;
  GbCueVoice voice;

  std::size_t at = header + 4;
  for (int events = 0; events < kMaxEvents && at + 1 < kSoundBank + kBankBytes; ++events, at += 2) {
    const std::uint8_t c = cartridge[at];
    const std::uint8_t d = cartridge[at + 1];
    const auto note_count = static_cast<std::int32_t>(voice.cue_notes.size());
    if (c < 0xA0) {
      if (c == 0x7F || d < 2) return std::nullopt;
      const int semitone = c & 0x0F;
      const int pitch = (c >> 4) * 12 + semitone + (octave_flag ? 24 : 36);
      if (semitone >= 12 || pitch < 36 || pitch >= max_pitch) return std::nullopt;
      voice.cue_notes.push_back(
          {pitch, d, voice_param, static_cast<std::uint8_t>(std::min(volume, cap))});
      continue;
    }
    switch (c) {
      case 0xFD:
        labels[d & 0x0F] = note_count;
        break;
      case 0xB0: {
        const auto label = labels.find(d & 0x0F);
        if (d < 0xF0 || label == labels.end() || label->second == note_count) return std::nullopt;
        voice.loop_index = label->second;
        return voice;
      }
      case 0xFF:
        return voice;
      case 0xA0:
        volume = larger_nibble(d);
        break;
      case 0xA2:
        voice_param = d;
        break;
      case 0xA5:
        cap = larger_nibble(d);
        break;
      case 0xAE:
        octave_flag = (d & 0x10) != 0;
        break;
      case 0xA1:
      case 0xA4:
        if (d != 0) return std::nullopt;
        break;
      case 0xA3:
      case 0xA6:
        break;
      default:
        if (c < 0xC0 || c > 0xCF) return std::nullopt;
        break;
    }
  }
  return std::nullopt;  // ran out of events without an end
}

}  // namespace

std::optional<GbCue> gb_read_cue(std::span<const std::uint8_t> cartridge, int cue) {
  // The handheld track that feeds Game Boy channel 1, 2 and 3, counted from the cue's first.
  static constexpr std::array<std::array<std::uint32_t, 3>, 3> kLanes = {
      {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}}};
  if (cue < 135 || cue > 137 || cartridge.size() < kGbCueCartridgeBytes) return std::nullopt;
  const SoundRecord sound = record_at(cartridge, kSoundRecords + 3 * std::size_t(cue));
  if (sound.track_count != 4 || sound.first_track > kMaxFirstTrack) return std::nullopt;
  GbCue result;
  result.song_number = static_cast<std::uint8_t>(cue - 117);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    const std::uint32_t offset =
        track_offset(cartridge, sound.first_track + kLanes[cue - 135][channel]);
    if (offset >= kMaxTrackOffset) return std::nullopt;
    auto voice = read_voice(cartridge, offset, 96);
    if (!voice || voice->cue_notes.empty()) return std::nullopt;
    result.cue_voices[channel] = std::move(*voice);
  }
  return result;
}

std::optional<GbEffectTrack> gb_read_effect(std::span<const std::uint8_t> cartridge, int effect) {
  if (effect < 0 || effect > 0xFF || cartridge.size() < kGbCueCartridgeBytes) return std::nullopt;
  const SoundRecord sound = record_at(cartridge, kEffectRecords + 3 * std::size_t(effect));
  if (sound.track_count != 1 || sound.first_track > kMaxFirstTrack) return std::nullopt;
  const std::uint32_t offset = track_offset(cartridge, sound.first_track);
  if (offset >= kMaxTrackOffset) return std::nullopt;
  auto voice = read_voice(cartridge, offset, 128);
  if (!voice || voice->loop_index >= 0) return std::nullopt;
  return GbEffectTrack{std::move(*voice), cartridge[kSoundBank + offset] & 0x0F};
}

}  // namespace tamrok::app
