#pragma once

// What the battle screens' routines share, and what the battle engine's messages use of them:
// the battle RAM map beyond the records of battle_state.h, the message window's RAM, and the
// steps every battle message is made of (start a line with a text key or a name buffer, append
// one, open the popup).

#include <cstdint>

#include "game/routines/battle/battle_state.h"
#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::battle_screens {

inline constexpr std::uint16_t kBattleScreensSegment = 0x6000;
inline constexpr std::uint16_t kLibrarySegment = 0x4000;
inline constexpr std::uint16_t kGlyphSegment = 0x9000;  // the glyph table's and item data's

// The 31 actor records end at 0xDAFA. Battle setup clears one record more, up to 0xDB19, and the
// party sort uses the 32 bytes at 0xDAFA as scratch.
inline constexpr std::uint16_t kBattleActorsEnd =
    static_cast<std::uint16_t>(kBattleActors + kBattleActorSize * kBattleActorCount);
inline constexpr std::uint16_t kBattleScratchRecordEnd = 0xDB19;

// Fields of an actor record the helpers read, beyond battle_state.h's.
inline constexpr std::uint16_t kActorStrength = 7;
inline constexpr std::uint16_t kActorDefense = 8;
inline constexpr std::uint16_t kActorAgility = 9;
inline constexpr std::uint16_t kActorPassive = 11;
inline constexpr std::uint8_t kStatusWeakened = 0x04;  // halves strength and defense
inline constexpr std::uint8_t kStatusQuick = 0x08;     // keeps agility whole

// Member records (the saved party): 31 bytes from 0xD000; name at +1, stats from +11.
inline constexpr std::uint16_t kMembers = 0xD000;
inline constexpr std::uint16_t kMemberSize = 31;
inline constexpr std::uint16_t kMemberName = 1;
inline constexpr std::uint16_t kMemberStats = 11;
inline constexpr int kMemberNameLength = 4;

// Item records reached through their pointer words (segment 0x9000).
inline constexpr std::uint16_t kItemPointers = 0x41E0;
inline constexpr std::uint16_t kItemFlags = 0;
inline constexpr std::uint16_t kItemTarget = 1;
inline constexpr std::uint8_t kNoItem = 0xFF;

// The order list and the rest of the battle's bytes.
inline constexpr std::uint16_t kOrderList = 0xDB76;
inline constexpr std::uint16_t kTargetsDone = 0xDBF4;  // targets of the action dealt with
inline constexpr std::uint16_t kAiFlags[] = {0xDBF3, 0xDBF6, 0xDBF7, 0xDBF2, 0xDBF9};
inline constexpr std::uint16_t kActionAmount = 0xDC0B;  // word
inline constexpr std::uint16_t kEnemyCount = 0xD6D1;
inline constexpr std::uint16_t kMenuState = 0xD6E2;
inline constexpr std::uint16_t kMenuBackStack = 0xD6E3;
inline constexpr std::uint16_t kMenuBackDepth = 0xD70B;
inline constexpr std::uint16_t kSurpriseState = 0xEC7D;  // 2: the enemies are surprised
inline constexpr std::uint16_t kOrderFlags = 0xDD66;     // + member; 0xFF: entry left as it is
inline constexpr std::uint16_t kDigitScratch = 0xDC7B;   // five digits, ten-thousands first

// The message window.
inline constexpr std::uint16_t kPreviousLine = 0xD596;
inline constexpr std::uint16_t kPopupCounter = 0xD60E;
inline constexpr std::uint16_t kMessageSpeed = 0xD0E6;
inline constexpr std::uint16_t kTextColourFlag = 0xDD77;
inline constexpr std::uint16_t kWordEnd = 0xFFFF;
inline constexpr std::uint16_t kAppendContinues = 0x00FF;  // BX of an append that continues
inline constexpr std::uint16_t kHostPlayerName = 0xFFF0;   // + member 0-3
inline constexpr std::uint16_t kHostReference = 0x8000;

// Runs `body` with every register kept around it (the cartridge's PUSHA ... POPA and segment
// pushes) but FLAGS, which stay as the body leaves them, and CS, which a body that restarted the
// game has moved.
template <class Body>
void keeping_registers(Machine& m, Body&& body) {
  const emu::V30MZRegisters around = *m.regs;
  body();
  const std::uint16_t flags = m.regs->flags;
  const std::uint16_t cs = m.regs->cs;
  *m.regs = around;
  m.regs->flags = flags;
  m.regs->cs = cs;
}

// --- The steps of a battle message ---

// Starts the message word list with the words of text key `key` (AX = 255, BX = 0).
void start_line(Machine& m, TextKey key);
// Appends the words of text key `key` (BX = 0x00FF).
void append_line(Machine& m, TextKey key);
// Starts the list with, or appends, the name buffer at 0000:`buffer`.
void start_line_buffer(Machine& m, std::uint16_t buffer);
void append_line_buffer(Machine& m, std::uint16_t buffer);
// Opens the status popup on the list (AX = 0, ES:SI = 0000:D55A, CS = 0x4000 around the call).
// False when the game was restarted meanwhile: the caller returns at once.
[[nodiscard]] bool open_message_popup(Machine& m);

}  // namespace tamrok::game::battle_screens
