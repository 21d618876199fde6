#pragma once

// The layout of one person's record (20 bytes from 0xD5AE + 20 × i) and of the palette slots,
// shared by the record keeping, the parked vehicles and the movement.

#include <cstdint>

namespace tamrok::game::npc {

inline constexpr std::uint16_t kRecords = 0xD5AE;
inline constexpr int kCount = 16;
inline constexpr std::uint16_t kSize = 20;
inline constexpr std::uint16_t kFound = 0xD5A1;     // the record of the last lookup, 0 for none
inline constexpr std::uint16_t kSlotSets = 0xD5A6;  // sprite set of palette slot n at + n
inline constexpr std::uint16_t kMap = 0xD0DC;
inline constexpr std::uint16_t kPlayerCell = 0xD0DD;
inline constexpr std::uint8_t kEmpty = 0xFF;

// Offsets within a record.
inline constexpr std::uint16_t kPose = 0;  // 0xFF empty; bit 7 walking; bit 6 animated
inline constexpr std::uint16_t kSet = 1;
inline constexpr std::uint16_t kCellX = 2, kCellY = 3;  // the destination while walking
inline constexpr std::uint16_t kFromX = 4, kFromY = 5;  // the cell being left while walking
inline constexpr std::uint16_t kX = 6, kY = 8;          // half-pixels, 32 per cell
inline constexpr std::uint16_t kVelocityX = 10, kVelocityY = 12;
inline constexpr std::uint16_t kCellsToGo = 14;
inline constexpr std::uint16_t kKind = 15;
inline constexpr std::uint16_t kArgument = 16;
inline constexpr std::uint16_t kFlags =
    17;  // bits 0-2 slot; 3 hidden; 4 whole; 5 blinking; 7 wanders
inline constexpr std::uint16_t kBumps = 18;

inline constexpr std::uint8_t kWalking = 0x80;
inline constexpr std::uint8_t kAnimated = 0x40;
inline constexpr std::uint8_t kHidden = 0x08;
inline constexpr std::uint8_t kDrawnWhole = 0x10;
inline constexpr std::uint8_t kBlinking = 0x20;
inline constexpr std::uint8_t kWanders = 0x80;

inline constexpr std::uint16_t record(int i) {
  return static_cast<std::uint16_t>(kRecords + kSize * i);
}

}  // namespace tamrok::game::npc
