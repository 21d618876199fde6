#pragma once

// The layout of tests/cartridges/game_rig.asm. `game_rig_rom` checks these against the table the
// cartridge carries at ROM 0x3E0000, so the two cannot drift apart silently.

#include <cstdint>

namespace tamrok::test::rig {

// ROM routines in bank 0x34 (code segment 0x4000).
inline constexpr std::uint32_t kWaitFlag = 0x340009;         // VBlank flag = 0, HLT until the
                                                             // VBlank handler counts it; retf
inline constexpr std::uint32_t kReadKeypad = 0x34005C;       // inc word [kRomKeypadCalls]; retf
inline constexpr std::uint32_t kFarAdd = 0x340100;           // AX += BX; CX = 0x1111; STC; retf
inline constexpr std::uint32_t kNearSub = 0x340180;          // AX -= BX; ret
inline constexpr std::uint32_t kRoutineCallout = 0x340300;   // far call kFarAdd, near call
                                                             // kNearSub, INC AX, retf
inline constexpr std::uint32_t kRomCallsRoutine = 0x340500;  // far call kRoutineCallout,
                                                             // ADD AX, 0x100, retf
inline constexpr std::uint32_t kRandomByte = 0x3401BD;       // the game's random draw (keeps
                                                             // FLAGS; AX = the byte drawn)
inline constexpr std::uint32_t kRandomTable = 0x340BD7;      // its 256-byte table
inline constexpr std::uint32_t kIrqCountVblank = 0x340600;   // VBlank handler: flag + 1,
                                                             // acknowledge, iret
inline constexpr std::uint32_t kBankEnd = 0x34FFFF;          // INC AX, under the return trap
inline constexpr std::uint16_t kBankSegment = 0x4000;

// Scenario entries in the code bank (CS = 0xF000). Each sets DS = ES = SS = 0, SP = 0x2000 with
// interrupts off; the scenarios store their results and halt.
inline constexpr std::uint16_t kCodeSegment = 0xF000;
inline constexpr std::uint16_t kStart = 0x0000;            // loop: far call kReadKeypad,
                                                           // inc word [kLoopCount]
inline constexpr std::uint16_t kScenarioCallout = 0x0100;  // AX = 5, BX = 7, call kRoutineCallout
inline constexpr std::uint16_t kScenarioNested = 0x0200;   // AX = 5, BX = 7, call kRomCallsRoutine
inline constexpr std::uint16_t kStackTop = 0x2000;

// RAM the scenarios write.
inline constexpr std::uint16_t kResultAx = 0x0200;
inline constexpr std::uint16_t kLoopCount = 0x0202;
inline constexpr std::uint16_t kRomKeypadCalls = 0x0204;
inline constexpr std::uint16_t kResultCx = 0x0206;
inline constexpr std::uint16_t kResultFlags = 0x0208;
inline constexpr std::uint16_t kDone = 0x020A;
// The game's random counter (one step per draw) and the VBlank counter added to it.
inline constexpr std::uint16_t kRandomCounter = 0xC80A;
inline constexpr std::uint16_t kVblankCounter = 0xC80C;
inline constexpr std::uint16_t kVblankFlag = 0xC80E;

}  // namespace tamrok::test::rig
