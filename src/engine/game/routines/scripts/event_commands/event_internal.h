#pragma once

// What the event commands share: the field's bank, the RAM they name more than once, and the
// near return of their natives, taken only while CS is still the field's bank.

#include <cstdint>

#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::game::event_commands {

inline constexpr std::uint16_t kFieldSegment = 0x5000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kSceneSegment = 0xC000;
inline constexpr std::uint16_t kSoundSegment = 0xD000;

inline constexpr std::uint16_t kEventCode = 0xC826;
inline constexpr std::uint16_t kEventArgument = 0xC827;
inline constexpr std::uint16_t kPlayerFacing = 0xC810;
inline constexpr std::uint16_t kWalkAnimation = 0xC811;
inline constexpr std::uint16_t kPendingStep = 0xD515;
inline constexpr std::uint16_t kPlayerPose = 0xD521;
inline constexpr std::uint16_t kWalkRate = 0xD528;
inline constexpr std::uint16_t kNpcRecords = 0xD5AE;
inline constexpr std::uint16_t kNpcRecordSize = 20;
inline constexpr std::uint8_t kEmptyRecord = 0xFF;

// The native's RET, unless the body left through another CS.
inline void return_to_field(Machine& m) {
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

}  // namespace tamrok::game::event_commands
