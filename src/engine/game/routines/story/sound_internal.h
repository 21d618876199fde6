#pragma once

// What the sound driver's files share: the layout of its RAM (addressed through DS, which every
// entry expects or sets to 0), of the eight channel records and of its tables in bank 0x3D, and
// the bodies one file calls in another. Every address is a cartridge value handed to the bus,
// which wraps it as the handheld does; nothing here indexes a host array.

#include <cstdint>

#include "game/routines/story/sound_driver.h"
#include "game/runtime/machine.h"

namespace tamrok::game::sound {

inline constexpr std::uint16_t kTableSegment = 0xD000;  // bank 0x3D

// Driver RAM.
inline constexpr std::uint16_t kBusy = 0x0600;          // channels written this tick
inline constexpr std::uint16_t kKeyed = 0x0601;         // channels keyed (low nibble)
inline constexpr std::uint16_t kChannel = 0x0602;       // hardware channel of the record
inline constexpr std::uint16_t kChannelMask = 0x0603;   // 0x11 << channel
inline constexpr std::uint16_t kFrameCount = 0x0604;    // vibrato phase
inline constexpr std::uint16_t kRecordIndex = 0x0605;   // record being processed
inline constexpr std::uint16_t kInstallTrack = 0x0606;  // word
inline constexpr std::uint16_t kTempoMask = 0x0608;
inline constexpr std::uint16_t kTempoNibble = 0x0609;
inline constexpr std::uint16_t kNoteEnded = 0x060A;
inline constexpr std::uint16_t kFirstIndex = 0x060B;
inline constexpr std::uint16_t kOutputSeen = 0x060D;
inline constexpr std::uint16_t kSongRecords = 0x060E;
inline constexpr std::uint16_t kVoice = 0x060F;
inline constexpr std::uint16_t kActive = 0x0619;
inline constexpr std::uint16_t kWaveLoaded = 0x061A;  // + channel
inline constexpr std::uint16_t kMutedControl = 0x061E;
inline constexpr std::uint16_t kFadeMode = 0x0624;
inline constexpr std::uint16_t kFadeDone = 0x0625;
inline constexpr std::uint16_t kInstallingEffect = 0x0627;
inline constexpr std::uint16_t kOutputState = 0x0978;

// Channel records.
inline constexpr std::uint16_t kRecords = 0x062C;
inline constexpr std::uint16_t kRecordSize = 50;
inline constexpr std::uint16_t kMusicRecords = kRecords + 4 * kRecordSize;  // records 4-7
inline constexpr std::uint16_t kIdle = 0xFFFF;
enum Field : std::uint16_t {
  kEvent = 0,        // word: 0xFFFF idle, 0 start pending, else the next event
  kChannelByte = 2,  // bits 0-1 channel, bits 4-7 vibrato setting
  kHeader = 3,       // word
  kTempo = 6,        // low nibble skip rate, bit 4 second semitone table
  kTempoAcc = 7,
  kVolume = 8,
  kLength = 9,
  kSweep = 10,
  kVoiceFlag = 11,
  kSample = 12,
  kEnvTable = 13,
  kEnvLength = 14,
  kEnvPos = 15,
  kFrequency = 16,  // word
  kLimit = 18,
  kVibDelay = 19,
  kVibCount = 20,
  kTrackLimit = 21,
  kLoops = 22,  // 3 bytes per slot: counter, saved event word
  kFadeStep = 34,
  kFadePeriod = 35,  // word
  kFadeCount = 37,   // word
  kWave = 39,
  kLevel = 40,
  kExplicit = 42,  // word
  kBaseVolume = 44,
  kFadeTarget = 45,
};

// Tables in bank 0x3D.
inline constexpr std::uint16_t kVibratoTable = 0x0000;
inline constexpr std::uint16_t kWaveTable = 0x00F0;
inline constexpr std::uint16_t kEnvelopeTable = 0x01E0;
inline constexpr std::uint16_t kMusicTable = 0x02E0;
inline constexpr std::uint16_t kEffectTable = 0x0316;
inline constexpr std::uint16_t kTrackTable = 0x0500;
inline constexpr std::uint16_t kSemitones = 0xCF06;
inline constexpr std::uint16_t kOutputVolume = 0xCF36;
inline constexpr std::uint16_t kSweepValues = 0xD035;

// Driver RAM through DS, offsets wrapping within the segment as the code's do.
inline std::uint8_t ram8(const Machine& m, std::uint16_t a) {
  return m.rd8(m.regs->ds, a);
}
inline std::uint16_t ram16(const Machine& m, std::uint16_t a) {
  return m.rd16(m.regs->ds, a);
}
inline void set8(const Machine& m, std::uint16_t a, std::uint8_t v) {
  m.wr8(m.regs->ds, a, v);
}
inline void set16(const Machine& m, std::uint16_t a, std::uint16_t v) {
  m.wr16(m.regs->ds, a, v);
}
inline std::uint16_t at(std::uint16_t record, std::uint16_t field) {
  return static_cast<std::uint16_t>(record + field);
}
inline std::uint8_t rom8(const Machine& m, std::uint16_t a) {
  return m.rd8(kTableSegment, a);
}
inline std::uint16_t rom16(const Machine& m, std::uint16_t a) {
  return m.rd16(kTableSegment, a);
}
// The record being processed is free when no lower record has written its channel this tick.
inline std::uint8_t busy_bits(const Machine& m) {
  return static_cast<std::uint8_t>(ram8(m, kBusy) & ram8(m, kChannelMask));
}
inline void set_interrupt_flag(const Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kIF);
}

// Copies waveform `wave` of the table into the wave memory of `channel` (port 0x8F = 3: RAM
// 0x00C0). A waveform of 16 or more moves the target by (w × 16) & 0x0F00, as the code computes.
void load_waveform(Machine& m, std::uint8_t channel, std::uint8_t wave);

// The start-up (DS = 0) and the frame tick (AX = DX = 0, DS = 0), whose bodies are inline in
// their natives in the cartridge.
void sound_init_body(Machine& m);
void sound_tick_body(Machine& m);

// Bodies shared between the driver's files (the record at DS:SI, bytes 0x0602-0x0605 set).
void sound_reset_driver_state_core(Machine& m);
void sound_update_channel_vibrato_core(Machine& m);
void sound_update_channel_volume_core(Machine& m);
void sound_compute_tied_note_volume_core(Machine& m);
void sound_mark_note_ended_core(Machine& m);
void sound_apply_pending_duty_overrides_core(Machine& m);
void sound_decode_track_commands_core(Machine& m);
void sound_advance_shared_portamento_core(Machine& m);
void sound_dispatch_record_core(Machine& m);
void sound_reserve_channels_core(Machine& m, std::uint8_t count, std::uint8_t mask);
void l3dcde3(Machine& m);  // silence the record's channel
void l3dce19(Machine& m);  // deactivate the record
void l3dce3c(Machine& m);  // restore the noise bit from record 7

}  // namespace tamrok::game::sound
