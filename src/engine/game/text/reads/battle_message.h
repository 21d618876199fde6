#pragma once

// Battle messages from the translation. The game builds each battle message as a list of 16-bit
// words at RAM 0xD55A (at most 25, ended by 0xFFFF) by appending parts: fragments of text and
// the RAM buffers where the battle routines put a name or a number. Word order differs between
// languages, so the session (game/runtime/session.h) collects the parts of each message and
// replaces the whole message with the translated template chosen by the message's joined key,
// its placeholders standing for the RAM parts. A battle routine that shows one sentence over
// several popups opens a `JoinedBattlePopup` scope instead; its first popup composes the whole
// sentence, predicting the parts still to come from `kTextMessages`.
//
// Words: 2 x b for game byte b; 0x8000 + r a host string reference (0x7FF4 the joined message,
// 0x7FF0-0x7FF3 the player names, else string list entry r); 0x7F01-0x7F09 placeholders (in
// templates only); 0xFFFF ends a list. Digit d is the word 2 x (0xBB + d).

#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/session.h"

namespace tamrok::game {

inline constexpr std::uint16_t kMessageWords = 0xD55A;
inline constexpr int kMessageWordLimit = 25;
inline constexpr std::uint16_t kActorWords = 0xD60F;
inline constexpr std::uint16_t kTargetWords = 0xD62F;
inline constexpr std::uint16_t kItemWords = 0xD64F;
inline constexpr std::uint16_t kAmountWords = 0xD66F;

// The joined key of collected parts: each part's key name, or "R:" and the RAM address in four
// upper-case hex digits, joined with "+".
std::string joined_message_key(const std::vector<Session::MessagePart>& parts);

// Host text of one message word; appends nothing for a word that stands for no text.
void append_word_text(const TextTable& table, std::uint16_t word, std::u32string& text);

}  // namespace tamrok::game
