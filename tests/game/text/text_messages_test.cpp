// Battle message templates: finding a message by key or join template, the names of its
// placeholders, and parsing translated templates into template words.

#include "game/text/text_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/text/charset.h"
#include "game/text/message_template.h"
#include "game/text/text_keys.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

using Words = std::vector<std::uint16_t>;
using Names = std::vector<std::string>;

// Checks the battle message table from lookup to parsed words. A row is found by its key or by its
// join template after the prefix msg:, and both must return the address of the row itself, so the
// loop takes rows by reference. The placeholder names read from a row are the kind of list the
// template parser takes, where a name's position, counted from 1, is its number.
TEST(TextMessagesTest, EveryRowHasAUniqueKeyAndPartsOfTheKeyTable) {
  std::set<std::string> keys;
  for (const TextMessage& message : kTextMessages) {
    EXPECT_TRUE(keys.insert(message.key).second) << "message key twice: " << message.key;
    EXPECT_EQ(text_message(message.key), &message) << message.key;
    EXPECT_EQ(text_message(std::string("msg:") + message.join_template), &message) << message.key;
    const std::string parts = message.join_template;
    // Splits the template at each plus sign. The last part ends at the string's end, which moves
    // the position to size + 1 and stops the loop; an empty part is still looked up and fails.
    // Parts starting with R: are not text keys and are skipped.
    for (std::size_t at = 0; at <= parts.size();) {
      const std::size_t end = std::min(parts.find('+', at), parts.size());
      const std::string part = parts.substr(at, end - at);
      at = end + 1;
      if (!part.starts_with("R:")) {
        EXPECT_GE(text_key_named(part), 0) << message.key << " names no key \"" << part << "\"";
      }
    }
  }
  EXPECT_EQ(text_message("msg_no_such_message"), nullptr);
  EXPECT_EQ(text_message("msg:R:D60F"), nullptr);
}

TEST(TextMessagesTest, PlaceholdersAreNamedAfterTheRamParts) {
  struct Case {
    const char* key;
    Names tokens;
  } const cases[] = {
      {"msg_damage", {"target", "count"}},
      {"msg_gold_stolen", {"gold"}},
      {"msg_ability_replaced", {"actor", "ability", "new_ability"}},
      {"msg_announce_battle_action_group", {"actor", "item", "target", "count"}},
      {"msg_party_victory", {"leader"}},
      {"msg_transformation_item_prompt", {"monster"}},
      {"msg_transformation_result", {"actor", "monster"}},
      {"msg_status_bit0_1", {"target", "index"}},
      {"msg_open_party_member_popup_1", {"target", "index", "amount"}},
      {"msg_gold_reward", {"gold"}},
      {"msg_announce_innate_battle_attack", {"actor", "ability"}},
      {"msg_attack_missed", {}},
  };
  for (const Case& c : cases) {
    const TextMessage* message = text_message(c.key);
    // ASSERT ends the test here, because the next line dereferences the row.
    ASSERT_NE(message, nullptr) << c.key;
    EXPECT_EQ(message_tokens(*message), c.tokens) << c.key;
  }
}

TEST(TextMessagesTest, TemplatesParseIntoWords) {
  const Charset& set = system_charset();
  // These names make {actor} the same as {1} and {target} the same as {2}. A plain number from 1
  // to 9 is accepted even beyond the list, as {9} shows.
  const Names tokens = {"actor", "target"};
  struct Case {
    const char* text;
    bool english;
    Words words;        // on success
    Names strings;      // host strings appended, as UTF-8
    const char* error;  // null: success
  } const cases[] = {
      {"{2}", false, {0x7F02}, {}, nullptr},
      {"{actor}", true, {0x7F01}, {}, nullptr},
      {"{target}{9}", false, {0x7F02, 0x7F09}, {}, nullptr},
      {"あい", false, {0x0000, 0x0002}, {}, nullptr},
      {"あい", true, {0x8005}, {"あい"}, nullptr},
      {"{n}", false, {0x8005}, {"{n}"}, nullptr},
      {"Hi {actor}{lf}", true, {0x8005, 0x7F01, 0x8006}, {"Hi ", "{lf}"}, nullptr},
      {"", true, {}, {}, nullptr},
      {"{x}", false, {}, {}, "bad placeholder {x}"},
      {"{0}", true, {}, {}, "bad placeholder {0}"},
      {"{10}", true, {}, {}, "bad placeholder {10}"},
      {"{18446744073709551617}", true, {}, {}, "bad placeholder {18446744073709551617}"},
      {"{}", true, {}, {}, "bad placeholder {}"},
      {"a {actor", true, {}, {}, "unclosed {"},
      {"\u263A", false, {}, {}, "no glyph for \"\u263A\""},
  };
  // A placeholder becomes 0x7F00 plus its number and a host string 0x8000 plus its index. The long
  // number among the cases is 2^64 + 1, which would wrap to 1 in 64 bits and pass as {1} without
  // an overflow check.
  for (const Case& c : cases) {
    // Five strings are already present, so the first one appended has index 5 and its word is
    // 0x8005. This shows that the parser appends and does not count from zero.
    std::vector<std::u32string> strings(5, U"earlier");
    Words words;
    std::string error;
    const bool ok = parse_template(c.text, set, c.english, strings, words, &error, tokens);
    if (c.error != nullptr) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(error, c.error) << c.text;
      // After a refusal only the result and the message are checked; the contents of words and
      // strings are not.
      continue;
    }
    ASSERT_TRUE(ok) << c.text << ": " << error;
    EXPECT_EQ(words, c.words) << c.text;
    // The size must match before the loop indexes past the five earlier strings.
    ASSERT_EQ(strings.size(), 5 + c.strings.size()) << c.text;
    for (std::size_t i = 0; i < c.strings.size(); ++i) {
      EXPECT_EQ(name_utf8(strings[5 + i]), c.strings[i]) << c.text << ", host string " << i;
    }
  }
}

}  // namespace
}  // namespace tamrok::game
