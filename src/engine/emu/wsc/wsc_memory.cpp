// Memory map of the handheld (20-bit addresses, segment = bits 16-19):
//   0x00000-0x03FFF  internal RAM
//   0x04000-0x0FFFF  internal RAM in colour mode (port 0x60 bit 7), absent otherwise
//   0x10000-0x1FFFF  battery RAM, bank port 0xC1
//   0x20000-0x2FFFF  ROM, bank port 0xC2
//   0x30000-0x3FFFF  ROM, bank port 0xC3
//   0x40000-0xFFFFF  ROM, port 0xC0 selects the 1 MiB window the segments 4-15 look into
// Battery RAM wraps by modulo (its size need not be a power of two); ROM wraps by mask.

#include <algorithm>

#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

constexpr std::uint32_t kAddressMask = 0xFFFFF;
constexpr std::uint32_t kMonoRamEnd = 0x4000;

}  // namespace

// Kept out of line so the per-byte paths stay free of the call's register saves.
[[gnu::noinline, gnu::cold]] void Wsc::trace(char kind, std::uint32_t address) {
  bus_trace(kind, address);
}

std::uint8_t Wsc::map_read(std::uint32_t address) const {
  const std::uint32_t offset = address & 0xFFFF;
  switch (address >> 16) {
    case 0:
      return (offset < kMonoRamEnd || colour_mode()) ? ram[offset] : kOpenBus;
    case 1:
      if (sram.empty()) return kOpenBus;
      return sram[((std::uint64_t{ports[0xC1]} << 16) | offset) % sram.size()];
    case 2:
      return rom[((std::uint32_t{ports[0xC2]} << 16) | offset) & rom_mask_];
    case 3:
      return rom[((std::uint32_t{ports[0xC3]} << 16) | offset) & rom_mask_];
    default:
      return rom[((std::uint32_t{ports[0xC0]} << 20) | address) & rom_mask_];
  }
}

void Wsc::rebuild_read_pages() {
  std::memcpy(&pages_banks_, &ports[0xC0], sizeof pages_banks_);
  pages_mode_ = ports[0x60] & 0x80;
  pages_rom_ = rom.data();
  // Mono mode leaves RAM above 0x3FFF absent, and battery RAM wraps by modulo: both keep the
  // full map. A ROM smaller than a segment wraps inside it and keeps the full map too.
  read_pages_.fill(nullptr);
  if (colour_mode()) read_pages_[0] = ram.data();
  if (rom.size() < 0x10000) return;
  read_pages_[2] = &rom[(std::uint32_t{ports[0xC2]} << 16) & rom_mask_];
  read_pages_[3] = &rom[(std::uint32_t{ports[0xC3]} << 16) & rom_mask_];
  for (std::uint32_t segment = 4; segment < 16; ++segment) {
    read_pages_[segment] = &rom[((std::uint32_t{ports[0xC0]} << 20) | segment << 16) & rom_mask_];
  }
}

void Wsc::rebuild_ram_stores() {
  stores_mode_ = ports[0x60] & 0x80;
  stores_wave_ = ports[Apu::kPortWaveBase];
  stores_mask_version_ = apu.mask_reads_version();
  ram_stores_.ram = ram.data();
  auto& watched = ram_stores_.watched;
  watched.fill(0);
  const auto watch = [&](std::uint32_t first, std::uint32_t last) {  // offsets, inclusive
    std::fill(&watched[first / 64], &watched[last / 64] + 1, std::uint8_t{1});
  };
  if (!colour_mode()) watch(kMonoRamEnd, 0xFFFF);
  // The wave tables: 64 bytes from port 0x8F x 64, a block of their own.
  watch(stores_wave_ * 64u, stores_wave_ * 64u + 63);
  for (const auto& [first, count] : apu.mask_reads()) {
    if (count == 0 || first > 0xFFFF) continue;
    watch(first, static_cast<std::uint32_t>(
                     std::min<std::uint64_t>(std::uint64_t{first} + count - 1, 0xFFFF)));
  }
}

std::uint8_t Wsc::read8(std::uint32_t address) {
  address &= kAddressMask;
  if (bus_trace) [[unlikely]] {
    trace(cpu.fetching ? 'F' : 'R', address);
  }
  return map_read(address);
}

void Wsc::write8(std::uint32_t address, std::uint8_t value) {
  address &= kAddressMask;
  if (bus_trace) [[unlikely]] {
    trace('W', address);
  }
  const std::uint32_t offset = address & 0xFFFF;
  switch (address >> 16) {
    case 0:
      if (offset < kMonoRamEnd || colour_mode()) {
        if (apu.reads_ram(offset)) [[unlikely]] {
          apu.catch_up();
        }
        ram[offset] = value;
        display_ram_written(static_cast<std::uint16_t>(offset));
      }
      return;
    case 1:
      if (!sram.empty()) sram[((std::uint64_t{ports[0xC1]} << 16) | offset) % sram.size()] = value;
      return;
    default:
      return;  // ROM
  }
}

std::uint8_t Wsc::host_read8_mapped(std::uint32_t address) {
  refresh_read_pages();
  return read8(address);
}

std::uint16_t Wsc::host_read16_mapped(std::uint32_t address) {
  refresh_read_pages();
  const std::uint8_t low = read8(address);
  return static_cast<std::uint16_t>(low | read8(address + 1) << 8);
}

void Wsc::host_write8_mapped(std::uint32_t address, std::uint8_t value) {
  usable_ram_stores();
  write8(address, value);
}

void Wsc::host_write16_mapped(std::uint32_t address, std::uint16_t value) {
  usable_ram_stores();
  write8(address, static_cast<std::uint8_t>(value));
  write8(address + 1, static_cast<std::uint8_t>(value >> 8));
}

std::uint32_t Wsc::rom_offset_of(std::uint32_t address) const {
  address &= kAddressMask;
  const std::uint32_t offset = address & 0xFFFF;
  switch (address >> 16) {
    case 0:
    case 1:
      return kNoRomOffset;
    case 2:
      return ((std::uint32_t{ports[0xC2]} << 16) | offset) & rom_mask_;
    case 3:
      return ((std::uint32_t{ports[0xC3]} << 16) | offset) & rom_mask_;
    default:
      return ((std::uint32_t{ports[0xC0]} << 20) | address) & rom_mask_;
  }
}

}  // namespace tamrok::emu
