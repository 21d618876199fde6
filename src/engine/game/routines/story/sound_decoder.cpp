// The sound driver's track decoder (bank 0x3D, ROM 0x3DCA75): reads a record's 2-byte events
// until one fills its next frames (note, rest, hold) or the track ends, applying volume,
// waveform, vibrato, envelope, tempo, loop and fade-speed commands on the way.

#include "core/debug_log.h"
#include "game/routines/story/sound_internal.h"

namespace tamrok::game {
namespace sound {
namespace {

// tamrok: the cartridge reads events until one stops it; a track whose loop holds no note, rest,
// hold or end would keep the VBlank interrupt reading for ever. Past this many events in one
// call the record ends as at its end event, and the host says which track did it.
constexpr int kMaxEventsPerCall = 256;

std::uint16_t slot_word(std::uint16_t r, std::uint8_t slot) {
  return at(r, static_cast<std::uint16_t>(kLoops + 1 + 3 * slot));
}

void key_channel(Machine& m) {
  const std::uint8_t mask = ram8(m, kChannelMask);
  set8(m, kKeyed, ram8(m, kKeyed) | mask);
  m.set_al(mask);
  m.set_ah(static_cast<std::uint8_t>(~mask));
}

void end_track(Machine& m, std::uint16_t r) {
  for (std::uint16_t i = 0; i < kRecordSize; ++i) set8(m, at(r, i), 0);
  set16(m, at(r, kEvent), kIdle);
  l3dcde3(m);
  l3dce19(m);
}

// A note or rest event at BX (b0 already read). Returns with the decoder stopped.
void play_note(Machine& m, std::uint16_t r, std::uint8_t b0, std::uint16_t bx) {
  const std::uint8_t b1 = m.rd8(kTableSegment, bx);
  m.set_dl(b0);
  set8(m, at(r, kLength), b1);
  m.set_ah(b1);
  const std::uint8_t c = ram8(m, kChannel);
  if (ram8(m, at(r, kVoiceFlag)) != 0 && c == 1) {  // the voice plays it: nothing is keyed
    m.regs->cx = b0;
    m.regs->ax = ram8(m, at(r, kSample));
    return;
  }
  std::uint16_t f = 0;
  const std::uint8_t semitone = b0 & 0x0F;
  if (b0 == 0x7F) {  // explicit frequency, high byte first
    set16(m, at(r, kEvent), static_cast<std::uint16_t>(ram16(m, at(r, kEvent)) + 1));
    set8(m, at(r, kExplicit + 1), m.rd8(kTableSegment, static_cast<std::uint16_t>(bx + 1)));
    set8(m, at(r, kExplicit), m.rd8(kTableSegment, static_cast<std::uint16_t>(bx + 2)));
    f = ram16(m, at(r, kExplicit));
  } else if (semitone >= 12) {  // rest
    set16(m, at(r, kFrequency), 0);
    if (busy_bits(m) == 0) set8(m, at(r, kLevel), 0);
    m.set_al(busy_bits(m));
    return;
  } else {
    auto table = static_cast<std::uint16_t>(kSemitones + 2 * semitone);
    if ((ram8(m, at(r, kTempo)) & 0x10) != 0) table = static_cast<std::uint16_t>(table + 24);
    const std::uint16_t period = rom16(m, table) >> (b0 >> 4);
    m.set_ah(0);
    f = static_cast<std::uint16_t>(2048 - period);
  }
  set8(m, at(r, kEnvPos), 0);
  if (busy_bits(m) != 0) {  // a lower record holds the channel: keep time, write nothing
    m.regs->bx = f;
    m.set_al(busy_bits(m));
    return;
  }
  const std::uint8_t wave = ram8(m, at(r, kWave));
  set8(m, static_cast<std::uint16_t>(kWaveLoaded + c), wave);
  load_waveform(m, c, wave);
  const std::uint8_t volume = ram8(m, at(r, kVolume));
  set8(m, at(r, kLevel), static_cast<std::uint8_t>(volume << 4 | volume >> 4));
  if (c == 3 && ram8(m, at(r, kVoiceFlag)) != 0) m.out8(0x8E, ram8(m, at(r, kSample)) | 0x18);
  const auto port = static_cast<std::uint16_t>(0x80 + 2 * c);
  m.out8(port, static_cast<std::uint8_t>(f));
  m.out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(f >> 8));
  m.regs->dx = port;
  set16(m, at(r, kFrequency), f);
  m.regs->bx = f;
  if (c == 2) {
    const std::uint8_t s = ram8(m, at(r, kSweep));
    if (s != 0) {
      m.out8(0x8D, s >> 4);
      const std::uint8_t value = rom8(m, static_cast<std::uint16_t>(kSweepValues + (s & 0x0F)));
      m.out8(0x8C, value);
    } else {
      m.out8(0x8C, 0);
    }
  }
  key_channel(m);
}

}  // namespace

void sound_decode_track_commands_core(Machine& m) {
  const std::uint16_t r = m.regs->si;
  m.regs->es = kTableSegment;
  for (int events = 0;; ++events) {
    if (events == kMaxEventsPerCall) {
      debug_log::warnf("audio",
                       "track at bank 0x3D offset 0x%04X reads %d events without a note "
                       "or an end; its channel record stops",
                       ram16(m, at(r, kHeader)), kMaxEventsPerCall);
      end_track(m, r);
      return;
    }
    const std::uint16_t index = ram16(m, at(r, kEvent));
    const auto bx = static_cast<std::uint16_t>(ram16(m, at(r, kHeader)) + 2 * index);
    set16(m, at(r, kEvent), static_cast<std::uint16_t>(index + 1));
    const std::uint8_t b0 = m.rd8(kTableSegment, bx);
    m.regs->ax = b0;
    const auto operand = static_cast<std::uint16_t>(bx + 1);
    m.regs->bx = static_cast<std::uint16_t>(bx + 2);
    if (b0 <= 0x9F) {
      play_note(m, r, b0, operand);
      return;
    }
    const std::uint8_t b1 = m.rd8(kTableSegment, operand);
    const std::uint8_t c = ram8(m, kChannel);
    if (b0 >= 0xB1 && b0 <= 0xBF) {  // loop end: back to the slot's start n times
      const std::uint8_t slot = b1 & 0x0F;
      const auto counter = at(r, static_cast<std::uint16_t>(kLoops + 3 * slot));
      const std::uint8_t k = ram8(m, counter);
      if (k == 0) {
        set8(m, counter, b0 & 0x0F);
        set16(m, at(r, kEvent), ram16(m, slot_word(r, slot)));
      } else {
        set8(m, counter, static_cast<std::uint8_t>(k - 1));
        if (k - 1 != 0) set16(m, at(r, kEvent), ram16(m, slot_word(r, slot)));
      }
      continue;
    }
    if (b0 >= 0xC0 && b0 <= 0xCF) {  // envelope
      set8(m, at(r, kEnvLength), b1);
      set8(m, at(r, kEnvTable), static_cast<std::uint8_t>((b0 & 0x0F) << 4));
      continue;
    }
    if (b0 >= 0xD0 && b0 <= 0xEF) {  // fade speed into the step, period and countdown
      const std::uint8_t n = b0 & 0x0F;
      const auto v = static_cast<std::uint8_t>(b0 <= 0xDF ? n : -n);
      set8(m, at(r, kFadeStep), v);
      set8(m, at(r, kFadePeriod), v);
      set8(m, at(r, kFadeCount), v);
      continue;
    }
    switch (b0) {
      case 0xA0:
        if (ram8(m, kRecordIndex) >= 4 && ram8(m, kFadeMode) != 0) {
          set8(m, at(r, kBaseVolume), b1);  // a fading song keeps it as its base volume
        } else {
          set8(m, at(r, kVolume), b1);
          if (busy_bits(m) == 0) set8(m, at(r, kLevel), 0);
          set8(m, at(r, kBaseVolume), busy_bits(m));  // the game's quirk: the busy bits
        }
        break;
      case 0xA1:
        set8(m, at(r, kSweep), b1);
        if (b1 == 0) m.out8(0x8C, 0);
        break;
      case 0xA2:
        set8(m, at(r, ram8(m, at(r, kVoiceFlag)) != 0 && c != 0 ? kSample : kWave), b1);
        break;
      case 0xA3:
        if (b1 < 0xF0) {
          const auto delay = static_cast<std::uint8_t>((b1 & 0x0F) * 2);
          set8(m, at(r, kVibDelay), delay);
          set8(m, at(r, kVibCount), delay);
          const std::uint8_t channel_byte = ram8(m, at(r, kChannelByte));
          set8(m, at(r, kChannelByte),
               static_cast<std::uint8_t>(((b1 & 0xF0) | (channel_byte & 0x0F)) + 0x10));
        } else {
          set8(m, at(r, kChannelByte), ram8(m, at(r, kChannelByte)) & 0x0F);
        }
        break;
      case 0xA4:
        set8(m, at(r, kVoiceFlag), b1);
        if (c == 3) m.out8(0x90, static_cast<std::uint8_t>((m.in8(0x90) & 0x7F) | (b1 ? 0x80 : 0)));
        break;
      case 0xA5:
        set8(m, at(r, kLimit), b1);
        set8(m, at(r, kTrackLimit), b1);
        break;
      case 0xA7:  // hold: the note goes on, keyed
        set8(m, at(r, kLength), b1);
        key_channel(m);
        return;
      case 0xAE:
        set8(m, at(r, kTempo),
             static_cast<std::uint8_t>((ram8(m, at(r, kTempo)) & 0xEF) | (b1 & 0x10)));
        break;
      case 0xAF:
        set8(m, at(r, kTempoAcc), b1 & 0x0F);
        set8(m, at(r, kTempo),
             static_cast<std::uint8_t>((b1 & 0x0F) | (ram8(m, at(r, kTempo)) & 0xF0)));
        break;
      case 0xB0:
        if (b1 >= 0xF0) {
          set16(m, at(r, kEvent), ram16(m, slot_word(r, b1 & 0x0F)));
        } else {
          const auto offset = static_cast<std::uint8_t>(b1 + ((b1 >> 3) & 0x1E));
          set8(m, at(r, static_cast<std::uint16_t>(kLoops + offset)), b1 & 0x0F);
          m.set_cl(b1 & 0x0F);
        }
        break;
      case 0xFD:  // loop start: the slot keeps the next event
        set16(m, slot_word(r, b1 & 0x0F), ram16(m, at(r, kEvent)));
        break;
      case 0xFF:
        end_track(m, r);
        return;
      default:  // no function: passed over as a 2-byte event
        break;
    }
  }
}

}  // namespace sound
}  // namespace tamrok::game
