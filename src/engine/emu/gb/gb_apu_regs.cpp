// The Game Boy sound unit's registers: what a write to 0xFF10-0xFF3F changes, what a read
// returns, triggers, and NR52's power switch.

#include "emu/gb/gb_apu.h"

namespace tamrok::emu {

namespace {

// Turns register writes into channel settings, and live channel state back into readable bytes. A
// write is stored in `registers_` and then decoded by channel and offset in `write_channel`; bit 7
// of a channel's last register runs `trigger`, which starts the channel from what earlier writes
// left behind. NR52 is handled ahead of the power check, since it must stay writable to switch the
// unit back on.
constexpr int kRegisterCount = 48;
constexpr int kNR52Index = GbApu::kNR52 - GbApu::kFirstRegister;
constexpr int kLastPoweredIndex = GbApu::kNR51 - GbApu::kFirstRegister;  // 0xFF25

}  // namespace

void GbApu::write(std::uint16_t address, std::uint8_t value) {
  if (address < kFirstRegister || address > kLastRegister) return;
  const int index = address - kFirstRegister;
  if (index == kNR52Index) {
    const bool on = (value & 0x80) != 0;
    if (!on && power_) power_off();
    if (on && !power_) {
      power_ = true;
      sequencer_step_ = 0;  // the countdown runs on
    }
    registers_[kNR52Index] = static_cast<std::uint8_t>(value & 0x80);
    return;
  }
  // With the power off, writes up to 0xFF25 are lost, while wave RAM still takes them.
  if (!power_ && index <= kLastPoweredIndex) return;
  registers_[static_cast<std::size_t>(index)] = value;
  if (index >= kNR52Index) return;  // 0xFF27-0xFF2F and wave RAM are only stored
  if (index == kNR50 - kFirstRegister || index == kNR51 - kFirstRegister) return;
  // Five addresses belong to each channel: 0xFF1A has index 10, which gives channel 2 at offset 0.
  // Indices 20 and 21 had to leave above, as 20 / 5 would name a fifth channel.
  const int c = index / 5;
  write_channel(c, index - kBase[static_cast<std::size_t>(c)], value);
}

void GbApu::write_channel(int index, int offset, std::uint8_t value) {
  Channel& c = ch(index);
  switch (offset) {
    case 0:
      if (index == 0) {
        c.sweep_period = (value >> 4) & 7;
        c.sweep_negate = (value & 0x08) != 0;
        // Leaving negate mode after a calculation has used it turns the channel off.
        if (!c.sweep_negate && c.sweep_negate_used) c.enabled = false;
        c.sweep_shift = value & 7;
      } else if (index == 2) {
        c.dac = (value & 0x80) != 0;
        if (!c.dac) c.enabled = false;
      }
      return;  // 0xFF15 and 0xFF1F are only stored
    case 1:
      if (index == 2) {
        c.length = 256 - value;
      } else {
        if (index != 3) c.duty = value >> 6;
        // The register counts upward and the counter downward: 0 gives 64 and 0x3F gives 1, so a
        // write never leaves an expired counter.
        c.length = 64 - (value & 0x3F);
      }
      return;
    case 2:
      if (index == 2) {
        c.wave_level = (value >> 5) & 3;
      } else {
        // Envelope settings are read from the stored byte at the next trigger.
        c.dac = value > 7;
        // Turning the DAC back on does not enable the channel; that takes a trigger.
        if (!c.dac) c.enabled = false;
      }
      return;
    case 3:
      if (index == 3) {
        c.noise_shift = value >> 4;
        c.noise_7bit = (value & 0x08) != 0;
        c.noise_divisor_code = value & 7;
      } else {
        c.frequency = (c.frequency & 0x700) | value;
      }
      return;
    default:
      // The high bits go in first, so that a trigger in the same write works from the full
      // frequency.
      if (index != 3) c.frequency = (c.frequency & 0xFF) | ((value & 7) << 8);
      c.length_enable = (value & 0x40) != 0;
      if (value & 0x80) trigger(index);
      return;
  }
}

void GbApu::trigger(int index) {
  Channel& c = ch(index);
  c.enabled = c.dac;
  // A counter with time left is kept; only one at 0 gets the full length.
  if (c.length == 0) c.length = index == 2 ? 256 : 64;
  c.timer = period(index);
  // The wave channel leaves here because its register at offset 2 holds an output level, not an
  // envelope.
  if (index == 2) {
    c.position = 0;
    return;
  }
  const std::uint8_t envelope =
      registers_[static_cast<std::size_t>(kBase[static_cast<std::size_t>(index)] + 2)];
  c.volume = envelope >> 4;
  c.envelope_increase = (envelope & 0x08) != 0;
  c.envelope_period = c.envelope_timer = envelope & 7;
  if (index == 0) {
    c.sweep_timer = c.sweep_period != 0 ? c.sweep_period : 8;
    c.sweep_shadow = c.frequency;
    c.sweep_negate_used = false;
    c.sweep_enabled = c.sweep_period != 0 || c.sweep_shift != 0;
    // This check can undo the enable made at the top: adding from 1536 with shift 1 gives 2304,
    // above 2047. It follows the clearing of `sweep_negate_used`, which a negate calculation sets
    // again.
    if (c.sweep_shift != 0) sweep_calc();
  }
  if (index == 3) c.noise_lfsr = 0x7FFF;
}

void GbApu::power_off() {
  power_ = false;
  // Wave RAM lies beyond this range and keeps its contents.
  for (int i = 0; i <= kLastPoweredIndex; ++i) registers_[static_cast<std::size_t>(i)] = 0;
  channels_.fill(Channel{});
}

std::uint8_t GbApu::read(std::uint16_t address) const {
  if (address < kFirstRegister || address > kLastRegister) return 0xFF;
  if (address >= kWaveRam) return reg(address);
  const int index = address - kFirstRegister;
  if (index == kNR52Index) {
    // Bits 4-6 read as 1 and the low four show the live channels: power on with channels 0 and 3
    // enabled reads 0xF9.
    std::uint8_t status = power_ ? 0xF0 : 0x70;
    for (int c = 0; c < kChannels; ++c) {
      if (channels_[static_cast<std::size_t>(c)].enabled)
        status |= static_cast<std::uint8_t>(1 << c);
    }
    return status;
  }
  if (index > kNR52Index) return 0xFF;
  return static_cast<std::uint8_t>(registers_[static_cast<std::size_t>(index)] |
                                   kOr[static_cast<std::size_t>(index)]);
}

static_assert(kRegisterCount == 0xFF3F - 0xFF10 + 1);

}  // namespace tamrok::emu
