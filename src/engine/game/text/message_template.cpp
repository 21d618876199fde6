/*
 * Turns a message template into 16-bit words. parse_template cuts the text at its braces, sends
 * the literal runs through append_literal and adds a word for each token. Words and strings are
 * only appended, and a word for a host string carries that string's index, so both vectors must be
 * kept together.
 */
#include "game/text/message_template.h"

#include <algorithm>
#include <limits>

#include "game/text/charset.h"
#include "game/text/text_messages.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr int kMaxPlaceholder = 9;

void set_error(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

bool append_literal(std::string_view literal, const Charset& charset, bool english,
                    std::vector<std::u32string>& strings, std::vector<std::uint16_t>& words,
                    std::string* error) {
  if (literal.empty()) return true;
  if (english) {
    // The index is the size before the push below; swapping the two lines would point one string
    // too far.
    words.push_back(static_cast<std::uint16_t>(kTemplateHostString + strings.size()));
    strings.push_back(utf8_to_u32(literal));
    return true;
  }
  std::vector<std::uint8_t> bytes;
  if (!charset.encode(literal, bytes, error)) return false;
  for (const std::uint8_t b : bytes) words.push_back(static_cast<std::uint16_t>(2 * b));
  return true;
}

}  // namespace

std::int64_t decimal_value(std::string_view digits) {
  if (digits.empty()) return -1;
  constexpr std::int64_t kCap = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    // Capping at each step keeps the next value * 10 far inside 64 bits, however many digits
    // follow.
    value = std::min(kCap, value * 10 + (c - '0'));
  }
  return value;
}

bool parse_template(std::string_view text, const Charset& charset, bool english,
                    std::vector<std::u32string>& strings, std::vector<std::uint16_t>& words,
                    std::string* error, const std::vector<std::string>& tokens) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) {
      set_error(error, "unclosed {");
      return false;
    }
    // The literal before the token goes out first, which keeps the words in reading order. Two
    // tokens side by side give an empty run, which adds nothing.
    if (!append_literal(text.substr(at, open - at), charset, english, strings, words, error)) {
      return false;
    }
    const std::string_view token = text.substr(open, close + 1 - open);
    const std::string_view name = token.substr(1, token.size() - 2);
    at = close + 1;
    if (name == "n" || name == "lf") {
      words.push_back(static_cast<std::uint16_t>(kTemplateHostString + strings.size()));
      strings.push_back(utf8_to_u32(token));
      continue;
    }
    // A number is tried before a name, so an all-digit token is never looked up in tokens. Names
    // count from 1: the first entry of tokens becomes placeholder 1.
    std::int64_t p = decimal_value(name);
    if (p < 0) {
      const auto named = std::find(tokens.begin(), tokens.end(), name);
      if (named != tokens.end()) p = named - tokens.begin() + 1;
    }
    // Also catches an unknown name, still -1 here, as well as "{0}" and "{10}".
    if (p < 1 || p > kMaxPlaceholder) {
      set_error(error, "bad placeholder " + std::string(token));
      return false;
    }
    words.push_back(static_cast<std::uint16_t>(kTemplatePlaceholder + p));
  }
  // Handles the text behind the last token, or the whole text when it has none.
  return append_literal(text.substr(at), charset, english, strings, words, error);
}

}  // namespace tamrok::game
