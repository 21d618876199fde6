#pragma once

// Battle message templates. A battle message of the game is a sequence of parts: fixed texts of
// the key table and words the battle routines put into RAM (actor, target, item, amount). So that
// a translation can reorder the parts, every such message has a row here that lists its parts in
// the game's order and gives the message a key in the translation file. A translated template is
// the message's text with placeholders ("{actor}" or "{1}") for the RAM parts.
//
// Template words, as the loaded table keeps them: 2 x b for game byte b of a Japanese literal,
// 0x8000 + i for host string i of the table's string list (English literal runs, and the tokens
// "{n}" and "{lf}" in both languages), 0x7F00 + p for placeholder p (1-9).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

struct TextMessage {
  // The parts, joined by "+": "R:" and four hex digits is a word read from that RAM address;
  // anything else is the name of a text key whose text the routine shows.
  const char* join_template;
  const char* routine;      // the battle routine whose message it is
  const char* key;          // the message key of the translation file
  std::int32_t line_break;  // when not 0: the part (from 0) before which the text breaks a line
};

inline constexpr std::size_t kTextMessageCount = 107;
extern const std::array<TextMessage, kTextMessageCount> kTextMessages;

inline constexpr std::uint16_t kTemplateHostString = 0x8000;
inline constexpr std::uint16_t kTemplatePlaceholder = 0x7F00;
inline constexpr std::string_view kJoinKeyPrefix = "msg:";

// "msg:" and a join template finds the row of that template; any other key the row of that
// message key. Null when none matches.
const TextMessage* text_message(std::string_view key);

// The names of a message's placeholders, one per RAM part in order ("actor", "target", "item",
// "count", ...). A translated template may use a name or the placeholder's number.
std::vector<std::string> message_tokens(const TextMessage& message);

}  // namespace tamrok::game
