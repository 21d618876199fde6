#pragma once

// How the music code reads the game's sound driver: its eight slot records in handheld RAM
// (slots 0-3 play effects and music cues, 4-7 songs), its fade byte, and bytes of its data bank
// (0xD0000 and up). Reads only: the host never writes the driver's memory. The layout is the
// driver's own (game/routines/story/sound_internal.h).

#include <cstdint>

#include "emu/wsc/wsc.h"
#include "game/routines/story/sound_internal.h"

namespace tamrok::app::driver {

namespace layout = game::sound;
inline constexpr int kSlots = 8;
inline constexpr int kEffectSlots = 4;  // slots 0-3; 4-7 are the music slots
inline constexpr std::uint32_t kBank = 0xD0000;
// What the slot records span in RAM: what a reader of them declares to the lazy sound unit.
inline constexpr std::uint32_t kRecordsSize = kSlots * layout::kRecordSize;

inline std::uint16_t slot_address(int slot, std::uint16_t field) {
  return static_cast<std::uint16_t>(layout::kRecords + slot * layout::kRecordSize + field);
}
inline std::uint8_t slot8(const emu::Wsc& wsc, int slot, std::uint16_t field) {
  return wsc.ram[slot_address(slot, field)];
}
inline std::uint16_t slot16(const emu::Wsc& wsc, int slot, std::uint16_t field) {
  const std::uint16_t a = slot_address(slot, field);
  return static_cast<std::uint16_t>(wsc.ram[a] | wsc.ram[static_cast<std::uint16_t>(a + 1)] << 8);
}
// The step counter (+0x00): track items read, 0xFFFF when the slot has ended or is idle.
inline std::uint16_t slot_step(const emu::Wsc& wsc, int slot) {
  return slot16(wsc, slot, layout::kEvent);
}
inline bool slot_active(const emu::Wsc& wsc, int slot) {
  return slot_step(wsc, slot) != layout::kIdle;
}
inline int slot_channel(const emu::Wsc& wsc, int slot) {
  return slot8(wsc, slot, layout::kChannelByte) & 3;
}
// A byte of the driver's bank, read as the handheld reads segment 0xD000.
inline std::uint8_t bank8(const emu::Wsc& wsc, std::uint16_t offset) {
  const std::uint32_t rom = wsc.rom_offset_of(kBank + offset);
  return rom < wsc.rom.size() ? wsc.rom[rom] : emu::Wsc::kOpenBus;
}

// For each handheld channel, the lowest active slot among `first`-`last` playing on it (the one
// that claims it), or -1.
struct Claims {
  std::int8_t slot[4] = {-1, -1, -1, -1};
};
inline Claims claims(const emu::Wsc& wsc, int first, int last) {
  Claims c;
  for (int s = first; s <= last; ++s) {
    if (!slot_active(wsc, s)) continue;
    std::int8_t& owner = c.slot[slot_channel(wsc, s)];
    if (owner < 0) owner = static_cast<std::int8_t>(s);
  }
  return c;
}

}  // namespace tamrok::app::driver
