#pragma once

// Field dialogue from the translation. The game's script interpreter walks dialogue scripts byte
// by byte through script frames that hold far pointers into the dialogue bank (segment 0x5000).
// At the first byte of a translated run the session swaps the frame's pointer to the run's
// translation in the text blob (segment 0x0FFF), and back to the bank where the translation
// ends, so the interpreter reads translated bytes with its own code. The session's dialogue
// members (game/runtime/session.h) keep that state; the host dialogue screen reads the text ahead
// through them, and the typed characters are drawn with the host font.
//
// Script bytes: 0x20-0xFF a character (game byte = script byte - 0x20), 0x0A and 0x0D a line
// break, 0x0C and 0x0E page controls, 0x13 a control, 0x16 a control and one argument byte, 0x19
// and a member byte a party member's name; any other byte below 0x20 ends the readable text.

#include <cstdint>

namespace tamrok::game {

inline constexpr std::uint16_t kDialogueSegment = 0x5000;
inline constexpr std::uint32_t kDialogueBank = 0x350000;
inline constexpr std::uint16_t kDialogueCell = 0xDD28;   // the dialogue window's next cell
inline constexpr std::uint16_t kDialogueOrder = 0xD0E3;  // the member the order option names

// The character of a game byte: its single decoded code point, else U+E000 + byte.
char32_t dialogue_native_character(std::uint8_t byte);

}  // namespace tamrok::game
