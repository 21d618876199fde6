#pragma once

// The dialogue's RAM and bank-0x35 tables shared by the interpreter, the drawer and the
// commands, and the warning every guard against a faulty translated script gives.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::dialogue {

inline constexpr std::uint16_t kDialogueSegment = 0x5000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kReadKeypad = 0x005C;
inline constexpr std::uint16_t kDepth = 0xC82A;
inline constexpr std::uint16_t kFastText = 0xC82B;
inline constexpr std::uint16_t kFrames = 0xC82C;
inline constexpr std::uint16_t kFrameSize = 8;
inline constexpr std::uint16_t kFrameMode = 4;
inline constexpr std::uint16_t kFrameMember = 5;
inline constexpr std::uint16_t kFrameCharacter = 6;
inline constexpr std::uint16_t kScriptIndex = 0x7B62;
inline constexpr std::uint16_t kCommandTable = 0x4836;
inline constexpr std::uint16_t kCursor = 0xDD28;
inline constexpr std::uint16_t kFirstCursor = 0x0386;  // row 14, column 3
inline constexpr std::uint16_t kWindowOpen = 0xD52B;
inline constexpr std::uint16_t kNewKeys = 0xC804;
inline constexpr std::uint16_t kKeyA = 0x0004;
inline constexpr std::uint16_t kScreen2 = 0x2000;
inline constexpr std::uint16_t kParty = 0xD000;
inline constexpr std::uint16_t kMemberSize = 31;

// "dialogue script at 5000:1234, depth 2": the top frame's next byte, for the warnings.
void warn_script(const Machine& m, const char* what);

}  // namespace tamrok::game::dialogue
