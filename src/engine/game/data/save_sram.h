#pragma once

// The cartridge's own saves in its battery RAM, which the game sees at segment 0x1000: three
// slots, each kept twice (a primary and a backup copy) as a save record (the 1,081-byte payload
// and its byte sum), and a byte with the last slot used. The save area runs from 0x3300 up to,
// not including, 0x4C63:
//
//   0x3300  last slot used, 0-2
//   0x3301  slot 0, 1, 2 primary records, 0x43B bytes apart
//   0x3FB2  slot 0, 1, 2 backup records, 0x43B bytes apart

#include <cstdint>
#include <span>

#include "game/data/save_slots.h"

namespace tamrok::game {

inline constexpr std::uint16_t kSramSegment = 0x1000;
inline constexpr std::uint16_t kSramLastSlot = 0x3300;
inline constexpr std::uint16_t kSramPrimary = 0x3301;
inline constexpr std::uint16_t kSramBackup = 0x3FB2;
inline constexpr std::uint16_t kSramRecordStride = 0x43B;
inline constexpr std::uint16_t kSramSaveEnd = 0x4C63;
inline constexpr int kSramSlots = 3;

// Takes the cartridge saves of a battery-RAM image into host slots 0-2 (each from its primary
// copy, else its valid backup; with four empty names) and, when the image's last slot holds a
// save now, makes it the last slot. Slots 0-2 take saves only while the host store is active.
// Returns how many slots were imported.
unsigned import_wsc_sram(std::span<const std::uint8_t> image, SaveSlots& slots);

}  // namespace tamrok::game
