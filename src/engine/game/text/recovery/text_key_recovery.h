#pragma once

// Text-key recovery. Most keys' text addresses exist only in the cartridge, but the key table
// pins them down: a key is named after the routine that loads its text, numbered in ascending
// order of the loading instructions' addresses, and its row fixes the segment it is read through
// and its kind. So each text-loading routine's code is walked from its entry (branches followed
// inside it, calls stepped over, stopping at its returns), and every instruction that loads a
// 16-bit immediate (MOV r16, MOV r/m16, PUSH) which, read as an offset in the keys' segment,
// points at a well-formed text of the keys' kind is a candidate. A routine's result is taken
// only when its candidates are exactly as many as its running numbers, assigned in address
// order; anything else leaves the routine's keys unknown, whole: the recovery never guesses.
// The table texts come from the word tables the game indexes.
//
// The result must agree with every address the key table gives; one disagreement discards the
// whole recovery (the cartridge is not the one the table describes, or the walk went wrong).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/text/recovery/text_routines.h"
#include "game/text/text_key_places.h"

namespace tamrok::game {

// At most this many characters stand before a recovered text's end mark.
inline constexpr int kMaxRecoveredChars = 1024;

struct TextKeyRecovery {
  TextKeyPlaces places;  // the given places and, unless discarded, every recovered one
  int recovered = 0;     // keys that got an address from the cartridge
  // Routines and tables whose candidates did not match their keys: "name (candidates/keys)".
  std::vector<std::string> unmatched;
  bool discarded = false;
  std::string disagreement;  // when discarded: the key, its given and its recovered address
};

// Recovers from a cartridge image (any power-of-two size; addresses wrap at the image's size).
TextKeyRecovery recover_text_keys(std::span<const std::uint8_t> rom);
// The same over chosen routines and tables (tests build cartridges with a few of them).
TextKeyRecovery recover_text_keys(std::span<const std::uint8_t> rom,
                                  std::span<const TextRoutine> routines,
                                  std::span<const TextPointerTable> tables);

// The ROM address of offset `offset` in segment `segment` with the game's bank layout: the
// linear banks 0x4-0xF are ROM banks 0x34-0x3F.
inline constexpr std::uint32_t text_rom_address(std::uint16_t segment, std::uint16_t offset) {
  return 0x300000u + std::uint32_t{segment} * 16 + offset;
}

// Logs a recovery once: how many keys it found and the routines that did not match, or, when it
// was discarded, one WARNING in "text".
void log_text_key_recovery(const TextKeyRecovery& recovery);

}  // namespace tamrok::game
