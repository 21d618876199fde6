// The I/O ports. Every port is a stored byte that reads back what was written, except those
// below, which the hardware computes, narrows or acts on. Ports from 0x100 up do not exist.

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

constexpr std::uint16_t kPortCount = 0x100;

// Number of the highest set bit, 0 when none is set.
int highest_bit(std::uint8_t value) {
  int n = 0;
  for (int bit = 7; bit > 0; --bit) {
    if (value & (1u << bit)) {
      n = bit;
      break;
    }
  }
  return n;
}

}  // namespace

// The keypad is a 3x4 matrix: the game selects rows with port 0xB5 bits 4-6 and reads the
// pressed columns of every selected row ORed into the low nibble.
std::uint8_t Wsc::keypad_read() const {
  const std::uint8_t select = ports[0xB5] & 0x70;
  unsigned nibble = 0;
  if (select & 0x10) nibble |= (keys >> 8) & 0x0F;  // Y1-Y4
  if (select & 0x20) nibble |= (keys >> 4) & 0x0F;  // X1-X4
  if (select & 0x40) nibble |= keys & 0x0F;         // START, A, B
  return static_cast<std::uint8_t>(select | nibble);
}

std::uint8_t Wsc::in8(std::uint16_t port) {
  if (bus_trace) [[unlikely]] {
    trace('I', port);
  }
  if (port >= kPortCount) return kOpenBus;
  switch (port) {
    case 0x02:
      return static_cast<std::uint8_t>(line);
    case 0x92:
    case 0x93:
    case 0x96:
    case 0x97:
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0x9B:
      apu.catch_up();
      return apu.read(static_cast<std::uint8_t>(port));
    case 0xA8:
      return static_cast<std::uint8_t>(hblank_timer);
    case 0xA9:
      return static_cast<std::uint8_t>(hblank_timer >> 8);
    case 0xAA:
      return static_cast<std::uint8_t>(vblank_timer);
    case 0xAB:
      return static_cast<std::uint8_t>(vblank_timer >> 8);
    case 0xB0:
      // The vector of the highest pending cause, whether or not it is enabled.
      return static_cast<std::uint8_t>((ports[0xB0] & 0xF8) | highest_bit(ports[0xB4]));
    case 0xB5:
      return keypad_read();
    default:
      // The sweep rewrites ports 0x84 and 0x85.
      if (port >= 0x80 && port <= 0x9F) apu.catch_up();
      return ports[port];
  }
}

void Wsc::out8(std::uint16_t port, std::uint8_t value) {
  if (bus_trace) [[unlikely]] {
    trace('O', port);
  }
  if (port >= kPortCount) return;
  port_written_ = true;
  switch (port) {
    case 0x02:  // the line counter is read-only
    case 0xB4:  // pending causes change only by the hardware and by acknowledging
      return;
    case 0x48:
      ports[port] = value;
      if (value & 0x80) run_gdma();
      return;
    case 0x91:
      // Output control: bit 7 (headphones present) is wired high.
      ports[port] = static_cast<std::uint8_t>((value & 0x0F) | 0x80);
      return;
    case 0xA0:
      // System control: colour model and 16-bit cartridge bus always read set; bit 0 (boot ROM
      // locked out) cannot be cleared once set.
      ports[port] = static_cast<std::uint8_t>((value & 0x0F) | 0x82 | (ports[port] & 0x01));
      return;
    case 0x60:
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
      // The memory map changes: the CPU's direct read pages and RAM stores follow at once.
      ports[port] = value;
      rebuild_read_pages();
      if (port == 0x60) rebuild_ram_stores();
      return;
    case 0xA4:
    case 0xA5:
      ports[port] = value;
      hblank_timer = static_cast<std::uint16_t>(ports[0xA4] | ports[0xA5] << 8);
      return;
    case 0xA6:
    case 0xA7:
      ports[port] = value;
      vblank_timer = static_cast<std::uint16_t>(ports[0xA6] | ports[0xA7] << 8);
      return;
    case 0xB5:
      ports[port] = value & 0x70;
      return;
    case 0xB6:
      ports[0xB4] = static_cast<std::uint8_t>(ports[0xB4] & ~value);
      return;
    default:
      if (port >= 0x80 && port <= 0x9F) {
        // What the unit owes was spent under the old value.
        apu.catch_up();
        ports[port] = value;
        apu.write(static_cast<std::uint8_t>(port), value);
        if (port == Apu::kPortWaveBase) rebuild_ram_stores();  // the wave tables moved
        return;
      }
      ports[port] = value;
      return;
  }
}

}  // namespace tamrok::emu
