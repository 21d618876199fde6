// Port writes (narrowing and restarts) and the computed port reads of the sound unit.

#include "emu/apu/apu.h"

namespace tamrok::emu {

void Apu::write(std::uint8_t port, std::uint8_t value) {
  switch (port) {
    case 0x81:
    case 0x83:
    case 0x85:
    case 0x87:
      // Frequency bits 8-10.
      ports[port] = value & 0x07;
      return;
    case kPortSweepTime:
      ports[port] = value & 0x1F;
      sweep_cycles = 0;
      sweep_steps = 0;
      return;
    case kPortNoise:
      // Bit 3 is a strobe: it clears the register and is not kept.
      ports[port] = value & 0x17;
      if (value & kNoiseReset) noise = 0;
      return;
    case kPortVoiceVolume:
      ports[port] = value & 0x0F;
      return;
    default:
      return;
  }
}

std::uint8_t Apu::read(std::uint8_t port) const {
  switch (port) {
    case 0x92:
      return static_cast<std::uint8_t>(noise);
    case 0x93:
      return static_cast<std::uint8_t>((noise >> 8) & 0x7F);
    case 0x96:
      return static_cast<std::uint8_t>(out_right);
    case 0x97:
      return static_cast<std::uint8_t>((out_right >> 8) & 0x03);
    case 0x98:
      return static_cast<std::uint8_t>(out_left);
    case 0x99:
      return static_cast<std::uint8_t>((out_left >> 8) & 0x03);
    case 0x9A:
      return static_cast<std::uint8_t>((out_left & 0xFF) + (out_right & 0xFF));
    case 0x9B:
      return static_cast<std::uint8_t>(((out_left + out_right) >> 8) & 0x07);
    default:
      return ports[port];
  }
}

}  // namespace tamrok::emu
