// Key-item tokens: the grammar, marked runs and their expansion with given and own names.

#include "game/text/key_items.h"

#include <gtest/gtest.h>

#include "game/text/host_codes.h"
#include "game/text/seals.h"

namespace tamrok::game {
namespace {

// Checks two kinds of brace token in host text, key items and seals, from the reading of one token
// up to the expansion of a whole string. The readers return an id or kind and the number of
// characters taken; a refused token gives -1 and length 0. The expanders swap valid tokens for
// host codes and leave refused ones as written. Seal validation takes the seal open at the start
// and returns the one open at the end.
TEST(KeyItemTest, TokenGrammar) {
  struct Case {
    std::u32string text;
    int id;
    std::size_t length;
    std::u32string name;
  } const cases[] = {
      {U"{key:item_7}", 7, 12, U""},     {U"{key:item_7:Rope} x", 7, 17, U"Rope"},
      {U"{key:item_255}", 255, 14, U""}, {U"{key:item_0}", 0, 12, U""},
      {U"{key:item_07}", -1, 0, U""},    {U"{key:item_256}", -1, 0, U""},
      {U"{key:item_7:}", -1, 0, U""},    {U"{key:item_}", -1, 0, U""},
      {U"{key:item_", -1, 0, U""},       {U"{key:item_7", -1, 0, U""},
      {U"{key:item_7:Rope", -1, 0, U""}, {U"{key:item_7x}", -1, 0, U""},
  };
  for (const Case& c : cases) {
    // Both outputs start with values no case expects, so a refused token passes only if the reader
    // itself resets them to 0 and an empty name.
    std::size_t length = 99;
    std::u32string_view name = U"unset";
    EXPECT_EQ(key_item_token(c.text, &length, &name), c.id) << c.text.size();
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(name, c.name);
  }
}

TEST(KeyItemTest, MarkedRunsForKeyItemsOnly) {
  EXPECT_EQ(marked_item_run(40, U"Herb"), U"Herb");
  EXPECT_EQ(marked_item_run(16, U"Herb"), U"Herb");
  for (const int id : {17, 26, 30, 31}) {
    EXPECT_EQ(marked_item_run(id, U"Key"),
              (std::u32string{kKeyItemMark + static_cast<char32_t>(id)} + U"Key" + kItemRunEnd))
        << id;
  }
}

TEST(KeyItemTest, ExpansionUsesGivenOrOwnNames) {
  const auto name_of = [](int id) { return id == 18 ? std::u32string(U"{Gate}") : U"?"; };
  // The token ends at the first closing brace, so the given name is A{b and the ! follows as plain
  // text.
  EXPECT_EQ(expand_key_items(U"{key:item_18:A{b}!", name_of),
            (std::u32string{kKeyItemMark + 20, U'A', kEscapedBrace, U'b', kItemRunEnd, U'!'}))
      << "a given name is escaped and takes the key shape of id 20";
  EXPECT_EQ(expand_key_items(U"Use {key:item_18}.", name_of),
            (U"Use " + std::u32string{kKeyItemMark + 18} + U"{Gate}" + kItemRunEnd + U"."))
      << "an own name is kept as it is, with its own id";
  // Id 40 gets neither mark nor end code, but its given name is still escaped. The bracket typed
  // before the token stays raw.
  EXPECT_EQ(expand_key_items(U"[x {key:item_40:Map[1]}", name_of),
            (std::u32string{U'[', U'x', U' ', U'M', U'a', U'p', kEscapedBracket, U'1', U']'}));
  EXPECT_EQ(expand_key_items(U"{key:item_07}", name_of), U"{key:item_07}");
}

TEST(SealTest, TokensExpandAndValidate) {
  std::size_t length = 0;
  EXPECT_EQ(seal_token(U"{seal:fourfold}x", &length), 4);
  EXPECT_EQ(length, 15u);
  EXPECT_EQ(seal_token(U"{/seal}", &length), kSealClose);
  EXPECT_EQ(seal_token(U"{Seal:red}", &length), -1);
  EXPECT_EQ(length, 0u);
  // White is the third kind, counted from black at 0, hence kSealOrb + 2.
  EXPECT_EQ(expand_seals(U"a{seal:white}b{/seal}{seal:pink}"),
            (std::u32string{U'a', kSealOrb + 2, U'b', kSealEnd} + U"{seal:pink}"));

  struct Case {
    std::u32string text;
    int open, result;
    std::vector<std::string> messages;
  } const cases[] = {
      {U"{seal:red}x{/seal}", -1, -1, {}},
      {U"x{/seal}", 1, -1, {}},
      {U"{seal:red}", -1, 3, {}},
      {U"{/seal}", -1, -1, {"{/seal} with no open seal"}},
      {U"{seal:red}{seal:blue}", -1, 1, {"nested seal span"}},
      {U"{seal:green}",
       2,
       2,
       {"invalid seal token: expected black, blue, white, red or fourfold and closing }"}},
      {U"{key:item_3:{/seal}}", -1, -1, {}},
  };
  // With red as 3, {seal:red} turns -1 into 3. An invalid token leaves the open seal at 2, and a
  // nested one replaces it.
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    EXPECT_EQ(validate_seals(c.text, messages, c.open), c.result) << c.text.size();
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace tamrok::game
