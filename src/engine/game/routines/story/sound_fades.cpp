// The sound driver's music fades and channel shutdown (bank 0x3D): fade set-up and its
// per-record step in the tick, silencing and deactivating a record's channel when its track
// ends, and muting the whole output.

#include "game/routines/story/sound_internal.h"

namespace tamrok::game {
namespace sound {
namespace {

std::uint16_t music_record(int k) {
  return static_cast<std::uint16_t>(kMusicRecords + k * kRecordSize);
}

// Stores a faded volume; a record faded to 0 falls silent at its next volume step.
void l3dccfe_store(Machine& m, std::uint8_t volume) {
  const std::uint16_t r = m.regs->si;
  set8(m, at(r, kVolume), volume);
  if (volume == 0) set16(m, at(r, kFrequency), 0);
  m.set_al(volume);
}

// Counts the fade period down; true when this frame takes a step.
bool fade_step_due(Machine& m, std::uint16_t r) {
  // A period of 0 wraps the word: one step in 65,536 counted frames, as the cartridge has it.
  const auto count = static_cast<std::uint16_t>(ram16(m, at(r, kFadeCount)) - 1);
  set16(m, at(r, kFadeCount), count);
  if (count != 0) return false;
  set16(m, at(r, kFadeCount), ram16(m, at(r, kFadePeriod)));
  return true;
}

}  // namespace

void sound_advance_shared_portamento_core(Machine& m) {
  const std::uint16_t r = m.regs->si;
  const std::uint8_t n = ram8(m, kRecordIndex);
  const std::uint8_t mode = ram8(m, kFadeMode);
  if (n < 4 || (mode != 1 && mode != 2)) {
    m.set_al(n);
    return;
  }
  const std::uint8_t volume = ram8(m, at(r, kVolume));
  const std::uint8_t step = ram8(m, at(r, kFadeStep));
  if (mode == 1) {
    m.set_al(ram8(m, kFadeDone) >> 4);
    if (m.al() == ram8(m, kSongRecords)) return;  // every record has arrived
    if (!fade_step_due(m, r)) return;
    auto b = static_cast<std::uint8_t>(step + volume);
    const std::uint8_t base = ram8(m, at(r, kBaseVolume));
    if (b >= base) {
      const auto done = static_cast<std::uint8_t>(ram8(m, kFadeDone) | (0x10 << (n - 4)));
      set8(m, kFadeDone, done);
      m.set_ch(done >> 4);
      m.set_cl(0);
      if ((done >> 4) == ram8(m, kSongRecords)) {
        m.regs->ax = 0;
        sound_channel_reset_al0(m);
        return;
      }
      b = base;
    }
    l3dccfe_store(m, b);
    return;
  }
  m.set_al(ram8(m, kFadeDone) & 0x0F);
  if (m.al() == ram8(m, kSongRecords)) return;
  if (!fade_step_due(m, r)) return;
  auto b = static_cast<std::uint8_t>(volume < step ? 0 : volume - step);
  const std::uint8_t target = ram8(m, at(r, kFadeTarget));
  if (target >= b) {
    const auto bit = static_cast<std::uint8_t>(1 << (n - 4));
    set8(m, kFadeDone, ram8(m, kFadeDone) | bit);
    m.set_ch(bit);
    m.set_cl(0);
    b = target;
  }
  l3dccfe_store(m, b);
}

void l3dcde3(Machine& m) {
  if (busy_bits(m) != 0) {  // a lower record holds the channel: leave it alone
    m.regs->ax = 0xCDE6;
    return;
  }
  const auto keep = static_cast<std::uint8_t>(~ram8(m, kChannelMask));
  auto control = static_cast<std::uint8_t>(m.in8(0x90) & (keep | 0xF0));
  if (ram8(m, kVoice) != 0) control |= 0x22;
  m.out8(0x90, control);
  set8(m, kKeyed, ram8(m, kKeyed) & keep);
  const auto port = static_cast<std::uint16_t>(0x88 + ram8(m, kChannel));
  m.out8(port, 0);
  m.set_al(0);
  m.set_ah(keep | 0xF0);
  m.regs->dx = port;
}

void l3dce19(Machine& m) {
  const std::uint8_t n = ram8(m, kRecordIndex);
  const auto keep = static_cast<std::uint8_t>(~(1u << (n & 7)));
  set8(m, kActive, ram8(m, kActive) & keep);
  m.set_al(keep);
  if (n == 3) l3dce3c(m);
}

void l3dce3c(Machine& m) {
  if ((ram8(m, kActive) & 0x80) == 0) return;
  const bool noise = ram8(m, at(music_record(3), kVoiceFlag)) != 0;
  m.out8(0x90, static_cast<std::uint8_t>((m.in8(0x90) & 0x7F) | (noise ? 0x80 : 0)));
}

}  // namespace sound

using namespace sound;

void sound_channel_reset_al0(Machine& m) {
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t r = music_record(k);
    for (std::uint16_t f = kFadeStep; f <= kFadeCount + 1; ++f) set8(m, at(r, f), 0);
    set8(m, at(r, kVolume), ram8(m, at(r, kBaseVolume)));
    set8(m, at(r, kFadeTarget), 0);
  }
  set8(m, kFadeMode, 0);
  set8(m, kFadeDone, 0);
  set_interrupt_flag(m);
}

void sound_channel_reset_entry_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.regs->ds = 0;
  const std::uint8_t mode = m.al();
  if (mode == 0) {
    sound_channel_reset_al0(m);
    m.regs->ds = ds;
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t r = music_record(k);
    set8(m, at(r, kFadeStep), m.cl());
    set16(m, at(r, kFadePeriod), m.ch());
    set16(m, at(r, kFadeCount), m.ch());
  }
  set8(m, kFadeMode, mode);
  set8(m, kFadeDone, 0);
  if (mode != 1) {
    const std::uint8_t depth = m.regs->ax >= 0x100 ? m.ah() : 15;
    for (int k = 0; k < 4; ++k) {
      const std::uint16_t r = music_record(k);
      const std::uint8_t volume = ram8(m, at(r, kVolume));
      set8(m, at(r, kBaseVolume), volume);
      set8(m, at(r, kFadeTarget), static_cast<std::uint8_t>(volume < depth ? 0 : volume - depth));
    }
  }
  set_interrupt_flag(m);
  m.regs->ds = ds;
}

}  // namespace tamrok::game
