// The sound driver's start-up and frame tick (bank 0x3D): eight channel records advanced once
// per frame from the VBlank interrupt, with their vibrato, volume envelopes and note timing.

#include "game/routines/story/sound_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {
namespace sound {

// Drives the sound ports from track records kept in the machine's RAM. sound_init_body quiets the
// ports and marks the records idle, and has to run before the first sound_tick_body. A tick walks
// the records with SI on the current one and hands kRecordIndex, kChannel and kChannelMask to the
// helpers through RAM. An active record puts out pitch and volume first, then advances its timing,
// and reads further events once its note has run out. Ended notes gather in kNoteEnded, so that a
// pending tempo change is applied after the last record.
void load_waveform(Machine& m, std::uint8_t channel, std::uint8_t wave) {
  // Sixteen bytes per channel from 0x00C0 on: for waves below 16, channel 2 fills 0x00E0-0x00EF.
  const auto target =
      static_cast<std::uint16_t>(0x00C0 + (((channel & 0x0F) << 4) | ((wave * 16) & 0x0F00)));
  const auto source = static_cast<std::uint16_t>(kWaveTable + 16 * wave);
  for (std::uint16_t i = 0; i < 16; i += 2) {
    m.wr16(0, static_cast<std::uint16_t>(target + i),
           rom16(m, static_cast<std::uint16_t>(source + i)));
  }
}

void sound_reset_driver_state_core(Machine& m) {
  for (std::uint16_t a = 0x0600; a <= 0x062B; ++a) {
    if (a != 0x0626) set8(m, a, 0);
  }
  for (std::uint16_t a = 0x0978; a <= 0x097C; ++a) set8(m, a, 0);
  // These two lie inside the range cleared above, so they must be set after the loop.
  set8(m, 0x061F, 0xFF);
  set8(m, 0x0620, 0xFF);
  m.regs->ax = 0;
}

void sound_update_channel_vibrato_core(Machine& m) {
  const std::uint16_t r = m.regs->si;
  const std::uint8_t setting = ram8(m, at(r, kChannelByte)) >> 4;
  if (busy_bits(m) != 0 || ram8(m, at(r, kVibCount)) != 0 || setting == 0) {
    m.set_al(busy_bits(m));
    return;
  }
  // One row of 16 signed steps per setting, walked by the frame count: setting 3 at frame 0x25
  // reads entry 2 × 16 + 5 = 37.
  const auto offset = static_cast<std::uint16_t>(kVibratoTable + (setting - 1) * 16 +
                                                 (ram8(m, kFrameCount) & 0x0F));
  const auto delta = static_cast<std::int8_t>(rom8(m, offset));
  // The sum goes to the ports only. The record keeps its plain frequency, so the steps swing
  // around the note and don't add up from frame to frame.
  const auto value = static_cast<std::uint16_t>(ram16(m, at(r, kFrequency)) + delta);
  const std::uint8_t c = ram8(m, kChannel);
  const auto port = static_cast<std::uint16_t>(0x80 + 2 * c);
  m.out8(port, static_cast<std::uint8_t>(value));
  m.out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  m.regs->ax = value;
  m.regs->bx = offset;
  m.regs->dx = port;
  m.set_cl(static_cast<std::uint8_t>(2 * c));
}

namespace {

// The envelope step: the position within the envelope as four quotient bits shifted into DH,
// the envelope level, and the output volume it gives the record's volume.
void envelope_step(Machine& m) {
  const std::uint16_t r = m.regs->si;
  const unsigned p = ram8(m, at(r, kEnvPos));
  const unsigned n = ram8(m, at(r, kEnvLength));
  unsigned rest = p;
  unsigned q = 0;
  // Gives position × 16 / length, rounded down: position 3 of 8 runs through q = 0, 1, 3, 6. A
  // position equal to the length gives 15, so q fits four bits as long as the position doesn't
  // pass the length.
  for (int i = 0; i < 4; ++i) {  // restoring division, one subtraction per step at most
    rest <<= 1;
    q <<= 1;
    if (rest >= n) {
      rest -= n;
      q |= 1;
    }
  }
  // DH's old low nibble moves up into the high one, so it must be 0 on entry for q alone to pick
  // the step within the kEnvTable row.
  const auto dh = static_cast<std::uint8_t>((m.dh() << 4) | q);
  m.set_dh(dh);
  const std::uint8_t level =
      rom8(m, static_cast<std::uint16_t>(kEnvelopeTable + (dh | ram8(m, at(r, kEnvTable)))));
  const std::uint8_t output = rom8(
      m, static_cast<std::uint16_t>(kOutputVolume + ((level & 0xF0) | ram8(m, at(r, kVolume)))));
  set8(m, at(r, kLevel), ram16(m, at(r, kFrequency)) != 0 ? output : 0);
}

}  // namespace

void sound_update_channel_volume_core(Machine& m) {
  const std::uint16_t r = m.regs->si;
  if (busy_bits(m) != 0) return;
  if (ram16(m, at(r, kFrequency)) == 0) set8(m, at(r, kLevel), 0);
  if (ram8(m, at(r, kEnvTable)) != 0 && ram8(m, at(r, kEnvLength)) != 0) {
    envelope_step(m);
    m.regs->dx = static_cast<std::uint16_t>(m.dh() << 8);
  }
  const std::uint8_t c = ram8(m, kChannel);
  // The level above is still kept up to date; just the limit and the port write are left out.
  if (c == 1 && ram8(m, kVoice) != 0) return;  // channel 1 speaks: its volume is the voice's
  set8(m, at(r, kLimit), ram8(m, at(r, kTrackLimit)));
  const std::uint8_t a = ram8(m, at(r, kLevel));
  const std::uint8_t x = ram8(m, at(r, kLimit));
  // The level's high nibble serves both sides, each capped by its own nibble of the limit: level
  // 0xA0 under limit 0x6F goes out as 0x6A.
  const std::uint8_t left = std::min<std::uint8_t>(a, x & 0xF0);
  const std::uint8_t right = std::min<std::uint8_t>(a >> 4, x & 0x0F);
  m.regs->dx = static_cast<std::uint16_t>(0x88 + c);
  m.out8(m.regs->dx, static_cast<std::uint8_t>(left | right));
}

// Works out the level outside the frame update, without its busy and kEnvTable tests. The level is
// stored in the record and returned in AX, but no port is written.
void sound_compute_tied_note_volume_core(Machine& m) {
  const std::uint16_t r = m.regs->si;
  if (ram8(m, at(r, kEnvLength)) == 0) {
    m.regs->ax = 0;
    return;
  }
  envelope_step(m);
  m.regs->ax = ram8(m, at(r, kLevel));
  m.regs->cx = ram8(m, at(r, kEnvLength));
  m.regs->dx = static_cast<std::uint16_t>(m.dh() << 8);
}

void sound_mark_note_ended_core(Machine& m) {
  const std::uint8_t index = ram8(m, kRecordIndex);
  // An index of 8 or more has no bit in the byte and marks nothing.
  const auto bit = static_cast<std::uint8_t>(index < 8 ? 1u << index : 0u);
  set8(m, kNoteEnded, static_cast<std::uint8_t>(ram8(m, kNoteEnded) | bit));
  m.regs->ax = bit;
}

// A tempo change waits in kTempoMask until at least one of the records it names ends a note in
// this tick; then all the named records change together. Otherwise the mask stays for a later
// tick.
void sound_apply_pending_duty_overrides_core(Machine& m) {
  if ((ram8(m, kTempoMask) & ram8(m, kNoteEnded)) != 0) {
    const std::uint8_t nibble = ram8(m, kTempoNibble) & 0x0F;
    m.set_ah(nibble);
    std::uint8_t u = ram8(m, kTempoMask);
    for (std::uint16_t k = 0; u != 0; ++k) {
      set8(m, kNoteEnded, static_cast<std::uint8_t>(u >> 1));
      if ((u & 1) != 0) {
        const auto tempo = at(static_cast<std::uint16_t>(kRecords + k * kRecordSize), kTempo);
        // Only the low nibble, the one tick_record counts with, is replaced: 0x3A with nibble 5
        // becomes 0x35.
        set8(m, tempo, static_cast<std::uint8_t>(nibble | (ram8(m, tempo) & 0xF0)));
      }
      u >>= 1;
    }
    set8(m, kTempoMask, 0);
  }
  // Cleared on both paths, so an ended note counts for the tick it ended in and no other.
  set8(m, kNoteEnded, 0);
  m.set_al(0);
}

namespace {

// A record whose start is pending: its header sets tempo, waveform or sample, volume and the
// sweep or voice/noise flag, and the first event follows.
void start_track(Machine& m, std::uint16_t r, std::uint8_t c) {
  const std::uint16_t header = ram16(m, at(r, kHeader));
  const auto h = [&](int i) { return rom8(m, static_cast<std::uint16_t>(header + i)); };
  set8(m, at(r, kTempoAcc), 0);
  set8(m, at(r, kTempo), h(0));
  // Header byte 1 is a sample number on channel 3, and on channel 1 when byte 3 is 1; elsewhere it
  // is a waveform.
  if ((h(3) == 1 && c == 1) || c == 3) {
    set8(m, at(r, kSample), h(1));
  } else {
    set8(m, at(r, kWave), h(1));
    set8(m, static_cast<std::uint16_t>(kWaveLoaded + c), h(1));
  }
  load_waveform(m, c, h(1));
  if (ram8(m, kFadeMode) == 1) {  // fading in: the new track joins at volume 0
    set8(m, at(r, kVolume), 0);
    set16(m, at(r, kFrequency), 0);
  } else {
    set8(m, at(r, kVolume), h(2));
  }
  // Holds the header's volume even when a fade-in has just put kVolume at 0.
  set8(m, at(r, kBaseVolume), h(2));
  if (c == 1 || c == 3) {
    set8(m, at(r, kVoiceFlag), h(3));
    if (c == 3 && h(3) != 0) m.out8(0x90, m.in8(0x90) | 0x80);
  } else {
    set8(m, at(r, kSweep), h(3));
  }
  set8(m, at(r, kEnvTable), 0);
  set8(m, at(r, kLimit), 0xFF);
  set8(m, at(r, kTrackLimit), 0xFF);
  // A value other than 0 takes the record out of the pending state that tick_record tests for;
  // with 0 left here the track could start over.
  set16(m, at(r, kEvent), 2);
  set8(m, 0x061F, 0xFF);
  set8(m, 0x0620, 0xFF);
}

void next_event(Machine& m, std::uint16_t r) {
  // Holds the vibrato off until tick_record has counted the delay down to 0 again.
  set8(m, at(r, kVibCount), ram8(m, at(r, kVibDelay)));
  sound_decode_track_commands_core(m);
}

// One record's share of the tick. Returns with the record's timing advanced and, when its note
// ran out, the next events read.
void tick_record(Machine& m, std::uint16_t r) {
  const std::uint8_t index = ram8(m, kRecordIndex);
  set8(m, kActive, static_cast<std::uint8_t>(ram8(m, kActive) | (1u << (index & 7))));
  const std::uint8_t c = ram8(m, at(r, kChannelByte)) & 3;
  // The channel's bit in both nibbles: channel 2 gives 0x44.
  const auto mask = static_cast<std::uint8_t>(0x11 << c);
  // Must be set before the vibrato and volume updates, which choose their ports by kChannel.
  set8(m, kChannel, c);
  set8(m, kChannelMask, mask);
  m.set_cl(0);
  m.set_al(mask);
  if (ram16(m, at(r, kEvent)) == 0) {
    start_track(m, r, c);
    next_event(m, r);
    return;
  }
  sound_update_channel_vibrato_core(m);
  sound_update_channel_volume_core(m);
  const auto pos = static_cast<std::uint8_t>(ram8(m, at(r, kEnvPos)) + 1);
  // Stops at the length, which keeps envelope_step's quotient within 15 and holds the envelope on
  // its last step. This comes before the tempo test, so envelopes also move on skipped frames.
  set8(m, at(r, kEnvPos), std::min(pos, ram8(m, at(r, kEnvLength))));
  // The tempo's low nibble is the share of frames skipped, in sixteenths. With 4 the sum goes 4,
  // 8, 12, 16, so every fourth frame is skipped; with 0 none is.
  const unsigned t = ram8(m, at(r, kTempoAcc)) + (ram8(m, at(r, kTempo)) & 0x0F);
  if ((t & 0xFF) >= 16) {  // a skipped frame: no note timing
    set8(m, at(r, kTempoAcc), static_cast<std::uint8_t>(t - 16));
    return;
  }
  set8(m, at(r, kTempoAcc), static_cast<std::uint8_t>(t));
  sound_advance_shared_portamento_core(m);
  const std::uint8_t vib = ram8(m, at(r, kVibCount));
  if (vib != 0) set8(m, at(r, kVibCount), static_cast<std::uint8_t>(vib - 1));
  const std::uint8_t length = ram8(m, at(r, kLength));
  // A length of 0 wraps to 255, so such a note lasts 256 counted frames.
  set8(m, at(r, kLength), static_cast<std::uint8_t>(length - 1));
  if (length == 1) {
    sound_mark_note_ended_core(m);
    next_event(m, r);
  }
}

}  // namespace

void sound_tick_body(Machine& m) {
  const std::uint8_t v = m.in8(0x91);
  if (v != ram8(m, kOutputSeen)) {  // headphones plugged or pulled since the last tick
    set8(m, kOutputSeen, v);
    if ((v & 0x80) != 0) {
      set8(m, kOutputState, ram8(m, kOutputState) | 1);
      // Bit 3 on and bit 0 off here, the other way round below: 0x86 becomes 0x8E, and 0x0E
      // becomes 0x07.
      m.out8(0x91, static_cast<std::uint8_t>((v & ~1) | 8));
    } else {
      set8(m, kOutputState, ram8(m, kOutputState) & 0xFE);
      m.out8(0x91, static_cast<std::uint8_t>((v & 0x76) | 1));
    }
  }
  set8(m, kOutputState, ram8(m, kOutputState) & ~2 & 0xFF);
  set8(m, kRecordIndex, ram8(m, kFirstIndex));
  set8(m, kBusy, 0);
  set8(m, kFrameCount, static_cast<std::uint8_t>(ram8(m, kFrameCount) + 1));
  m.regs->si = kRecords;
  while (true) {
    const std::uint16_t r = m.regs->si;
    if (ram16(m, at(r, kEvent)) != kIdle) {
      tick_record(m, r);
      // Added after the record's own tick; earlier, the record would mark its channel as busy
      // before writing to it.
      set8(m, kBusy, ram8(m, kBusy) | ram8(m, kChannelMask));
      if (ram8(m, kChannel) == 2 && (m.in8(0x84) | m.in8(0x85) << 8) <= 149) {
        // With the frequency at 0, the volume update sets the record's level to 0.
        set16(m, at(r, kFrequency), 0);  // the sweep has run down
        m.out8(0x84, 0);
        m.out8(0x85, 0);
      }
    }
    m.regs->si = static_cast<std::uint16_t>(r + kRecordSize);
    // The index is both the loop's count and the record's bit number in kActive and kNoteEnded, so
    // it has to move in step with SI.
    const auto index = static_cast<std::uint8_t>(ram8(m, kRecordIndex) + 1);
    set8(m, kRecordIndex, index);
    if (index >= 8) break;
  }
  const std::uint8_t keyed = ram8(m, kKeyed) & 0x0F;
  // Bits are only added to the port's value here; a channel missing from kKeyed is not switched
  // off by this write.
  auto control = static_cast<std::uint8_t>(m.in8(0x90) | keyed);
  if (ram8(m, kVoice) != 0) control |= 0x22;
  m.out8(0x90, control);
  m.regs->ax = static_cast<std::uint16_t>(keyed << 8 | control);
  // Has to follow the loop, since it needs the ended notes of all records and then clears them.
  sound_apply_pending_duty_overrides_core(m);
}

void sound_init_body(Machine& m) {
  set8(m, kTempoMask, 0);
  set8(m, kTempoNibble, 0);
  set8(m, kNoteEnded, 0);
  m.out8(0x88, 0);
  m.out8(0x8A, 0);
  m.out8(0x8B, 0);
  for (std::uint16_t p = 0x80; p <= 0x87; ++p) m.out8(p, 0);
  m.out8(0x8C, 0);
  m.out8(0x8D, 0);
  if (ram8(m, kVoice) == 0) {
    m.out8(0x89, 0);
    m.out8(0x90, 0x40);
    m.out8(0x94, 0);
  } else {
    // With a voice playing, ports 0x89 and 0x94 are left alone, and 0x62 is the usual 0x40 plus
    // the 0x22 that the tick sets for the voice.
    m.out8(0x90, 0x62);
  }
  m.out8(0x91, 6);
  m.out8(0x8E, 0x18);
  // The wave RAM base in units of 64 bytes: 3 × 64 = 0x00C0, where load_waveform writes.
  m.out8(0x8F, 3);
  sound_reset_driver_state_core(m);
  for (std::uint16_t a = kRecords; a < kRecords + 8 * kRecordSize; ++a) set8(m, a, 0);
  // Must follow the clearing: a record left at zero would count as a pending start, and the next
  // tick would read a track header through a null pointer.
  for (std::uint16_t k = 0; k < 8; ++k) {
    set16(m, static_cast<std::uint16_t>(kRecords + k * kRecordSize), kIdle);
  }
  m.regs->bx = kRecords;
  m.regs->ax = 0xFFFF;
  m.regs->cx = 0;
  hooks::emit(hooks::Event::sound_driver_init, m, {0, 0, 0});
}

}  // namespace sound
}  // namespace tamrok::game
