#pragma once

// The dialogue runs of the game's script bank: stretches of text bytes that the script
// interpreter walks through segment 0x5000 (ROM bank 0x35). A translation replaces a run whole;
// the game's reading jumps into the text table's blob at the run's first byte and comes back at
// its end.
//
// Dialogue bytes: game byte b is stored as b + 0x20; the bytes below 0x20 are controls.

#include <array>
#include <cstdint>

namespace tamrok::game {

struct DialogueRun {
  std::uint32_t first;  // ROM address of the run's first byte
  std::uint32_t end;    // ROM address just past its last byte
};

inline constexpr std::size_t kDialogueRunCount = 298;
// In ascending order of `first`.
extern const std::array<DialogueRun, kDialogueRunCount> kDialogueRuns;

// The run that starts at a ROM address, or null.
const DialogueRun* dialogue_run_at(std::uint64_t first);

// Dialogue control bytes and their tokens in a translation file.
inline constexpr std::uint8_t kDialogueLineFeed = 0x0A;  // "{lf}"
inline constexpr std::uint8_t kDialogueNewBox = 0x0C;    // "{box}"
inline constexpr std::uint8_t kDialogueNewLine = 0x0D;   // "{n}"
inline constexpr std::uint8_t kDialogueClear = 0x0E;     // "{clear}"
inline constexpr std::uint8_t kDialogueWait = 0x13;      // "{wait}"
inline constexpr std::uint8_t kDialoguePause = 0x16;     // "{pause:N}", N in the next byte
inline constexpr std::uint8_t kDialogueName = 0x19;      // "{name:N}", N in the next byte
inline constexpr std::uint8_t kDialogueGlyphBase = 0x20;

}  // namespace tamrok::game
