// Text values: the scopes that shadow and restore values (also across fiber switches), value
// token substitution, the decimal, name and RAM texts, and whether a key's text carries tokens.

#include "game/text/reads/text_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/runtime/fiber.h"
#include "game/text/charset.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// A lookup that finds nothing gives null, so it is turned into "(unset)" here; a missing value
// then shows as a readable mismatch and nothing dereferences the null pointer.
std::string utf8(const std::u32string* text) {
  return text == nullptr ? "(unset)" : name_utf8(*text);
}

TEST(TextValuesTest, ScopesShadowAndRestoreValues) {
  EXPECT_EQ(TextValues::find(U"gold"), nullptr) << "no scope is open";
  {
    TextValues outer;
    outer.set(U"gold", U"120");
    // This repeats a name already set in the same open scope. It changes nothing: the lookup below
    // still gives 120, not 999.
    outer.set(U"gold", U"999");
    EXPECT_EQ(utf8(TextValues::find(U"gold")), "120") << "the first value of a scope wins";
    {
      // The inner scope lives until the closing brace. Its gold of 5 hides the outer 120 without
      // overwriting it, so after the brace the same lookup gives 120 again and hp, set only in
      // here, is unset.
      TextValues inner;
      inner.set(U"gold", U"5");
      inner.set(U"hp", U"40");
      EXPECT_EQ(utf8(TextValues::find(U"gold")), "5");
      EXPECT_EQ(utf8(TextValues::find(U"hp")), "40");
    }
    EXPECT_EQ(utf8(TextValues::find(U"gold")), "120") << "the outer value is back";
    EXPECT_EQ(TextValues::find(U"hp"), nullptr) << "the inner scope's value left with it";
    // "gol" is the start of a name that is set, so a lookup that compared prefixes would find 120
    // here.
    EXPECT_EQ(TextValues::find(U"gol"), nullptr) << "names match whole";
  }
  EXPECT_EQ(TextValues::find(U"gold"), nullptr);
}

TEST(TextValuesTest, FillsValueTokensAndKeepsOtherBraces) {
  struct Case {
    std::u32string text;
    // False means that no scope is open at all while the text is filled, not that a scope is open
    // without gold.
    bool gold_set;
    std::string expected;
  };
  // A known name in braces is replaced, by nothing if it has no value: "{gold} G" gives "120 G" or
  // " G", and "{hp}/{maxhp}" leaves just the slash. Unknown names, names in another case and a
  // brace that is not closed stay as written. In "{{gold}}" the inner pair is the token and the
  // outer braces survive, giving "{120}".
  const std::vector<Case> cases = {
      {U"{gold} G", true, "120 G"},
      {U"{gold} G", false, " G"},
      {U"{Gold} {foo}", true, "{Gold} {foo}"},
      {U"{gold", true, "{gold"},
      {U"{{gold}}", true, "{120}"},
      {U"{hp}/{maxhp}", true, "/"},
  };
  for (const Case& c : cases) {
    // The optional opens the scope on demand yet keeps it alive to the end of the iteration. A
    // TextValues declared inside the if block would be gone before with_values runs.
    std::optional<TextValues> values;
    if (c.gold_set) {
      values.emplace();
      values->set(U"gold", U"120");
    }
    EXPECT_EQ(name_utf8(with_values(c.text)), c.expected)
        << name_utf8(c.text) << (c.gold_set ? " with gold 120" : " with nothing set");
  }
  // The size and both ends of the name list are pinned, so a name added or moved to either end
  // must be matched here.
  EXPECT_EQ(value_token_names().size(), 11u);
  EXPECT_EQ(value_token_names().front(), U"hp");
  EXPECT_EQ(value_token_names().back(), U"generation");
  EXPECT_TRUE(is_value_token(U"topfloor"));
  EXPECT_FALSE(is_value_token(U"HP"));
}

TEST(TextValuesTest, DecimalTextCapsAtTheDigits) {
  struct Case {
    unsigned value;
    unsigned digits;
    std::string expected;
  };
  // A value too large for its digits becomes all nines, not its last digits: 1234 in 3 digits is
  // 999, not 234. Zero digits still print "0", and a short value is not padded. With 10 or 12
  // digits the largest 32-bit value must come out whole, so the limit must not wrap round in 32
  // bits.
  const std::vector<Case> cases = {
      {1234, 3, "999"},
      {0, 2, "0"},
      {7, 0, "0"},
      {7, 1, "7"},
      {4294967295u, 9, "999999999"},
      {4294967295u, 10, "4294967295"},
      {4294967295u, 12, "4294967295"},
      {305, 4, "305"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_utf8(decimal_text(c.value, c.digits)), c.expected)
        << c.value << " in " << c.digits << " digits";
  }
}

// A routine that yields with a scope open: its values are not seen by the main stack or by
// another fiber, the main stack's scope is seen by a fiber it starts, and a cancelled fiber
// leaves the main stack's chain as it was.
TEST(TextValuesTest, ScopesFollowTheirFiber) {
  // Opened before either fiber is first resumed, so it is part of the chain they start from.
  TextValues main_values;
  main_values.set(U"gold", U"main");
  std::string seen_at_start;
  std::string seen_after_yield;
  // The routine writes to the two strings above by reference; they are declared first and so
  // outlive the fiber.
  Fiber typing([&] {
    seen_at_start = utf8(TextValues::find(U"gold"));
    TextValues values;
    values.set(U"gold", U"typing");
    // Yields while the scope on this fiber's own stack is open. The main stack must get its own
    // chain back here, and this fiber must get its chain back on the next resume.
    Fiber::yield();
    seen_after_yield = utf8(TextValues::find(U"gold"));
    Fiber::yield();
  });
  // This fiber runs between the two steps of the first one, with a scope of its own left open, so
  // that the chains would mix if they were shared.
  Fiber other([&] {
    TextValues values;
    values.set(U"item", U"herb");
    Fiber::yield();
  });
  // False is the answer while the routine stands at a yield and has not finished.
  EXPECT_FALSE(typing.resume());
  EXPECT_EQ(seen_at_start, "main") << "a new fiber starts from its resumer's chain";
  EXPECT_EQ(utf8(TextValues::find(U"gold")), "main") << "the fiber's open scope leaked out";
  EXPECT_FALSE(other.resume());
  EXPECT_EQ(TextValues::find(U"item"), nullptr);
  EXPECT_FALSE(typing.resume());
  EXPECT_EQ(seen_after_yield, "typing") << "the fiber's own scope is back after its yield";
  // Both fibers are stopped with a scope still open, the first at its second yield and the other
  // at its first, so cancelling has to deal with scopes that never reached the end of their block.
  typing.cancel();
  other.cancel();
  EXPECT_EQ(utf8(TextValues::find(U"gold")), "main") << "cancelling left the chain dangling";
  // A fresh scope is linked onto the chain after the cancels; gold is then found through it in the
  // main scope.
  TextValues after;
  after.set(U"hp", U"1");
  EXPECT_EQ(utf8(TextValues::find(U"gold")), "main");
}

class TextValuesMachineTest : public ::testing::Test {
 protected:
  TextValuesMachineTest() : rig_(test::game_image()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM
    rig_.wsc().ports[0xC0] = 0x03;
  }

  // A failed encoding is reported but does not end the test, which goes on with whatever bytes
  // were written.
  std::vector<std::uint8_t> game_bytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(system_charset().encode(text, bytes)) << text;
    return bytes;
  }

  void put_ram(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // The cast keeps the address within 16 bits, so a run past 0xFFFF would wrap to 0.
      rig_.wsc().write8(static_cast<std::uint16_t>(address + i), bytes[i]);
    }
  }

  test::GameRig rig_;
};

TEST_F(TextValuesMachineTest, RamTextDecodesToAsciiAndTrims) {
  rig_.session();
  Machine m = rig_.machine();
  std::vector<std::uint8_t> bytes = game_bytes("　ＧＯＬＤ　");
  // The end mark is followed by one more G, which must not show in the result although the limit
  // of 16 reaches past it.
  bytes.push_back(0xFF);
  bytes.push_back(bytes[1]);
  put_ram(0x2400, bytes);
  EXPECT_EQ(name_utf8(ram_text(m, 0x0000, 0x2400, 16)), "GOLD");
  // The three bytes are a blank, G and O; the blank counts towards the limit before it is trimmed.
  EXPECT_EQ(name_utf8(ram_text(m, 0x0000, 0x2400, 3)), "GO") << "three bytes, no end mark";
  put_ram(0x2500, game_bytes("　　"));
  // The limit ends right after the two blanks, where no end mark was written.
  EXPECT_EQ(name_utf8(ram_text(m, 0x0000, 0x2500, 2)), "");
}

TEST_F(TextValuesMachineTest, NameTextPrefersTheTranslatedName) {
  TextTable& table = rig_.session().text_table;
  Machine m = rig_.machine();
  // This is the stored name that is used where an entry leads to no translated one.
  table.blob = game_bytes("ＩＲＯＮＷＯＲＭ");  // a monster name's whole eight
  table.blob.push_back(0xFF);
  table.string_list = {U"Slime", U"Golem"};
  table.player_names[1] = U"Rin";
  table.joined_message = U"joined";
  // Entries are indexed by table times 256 plus id, with monsters as table 1. The first number is
  // 0, where the one name in the blob starts. The second picks the translation: 1 is
  // string_list[1], "Golem", while -1 means none.
  table.name_entries[1 * 256 + 3] = {0, 1};
  table.name_entries[1 * 256 + 4] = {0, -1};
  // Numbers from 0x7FF0 up stand apart from the string list: 0x7FF1 leads to player_names[1], and
  // 0x7FF4 to the joined message.
  table.name_entries[1 * 256 + 5] = {0, 0x7FF1};
  table.name_entries[1 * 256 + 6] = {0, 0x7FF2};  // an empty player name
  table.name_entries[1 * 256 + 7] = {0, 0x7FF4};
  table.name_entries[1 * 256 + 8] = {0, 40};  // past the string list
  m = rig_.machine();
  struct Case {
    std::uint8_t id;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{3, "Golem"},
                                         {4, "IRONWORM"},
                                         {5, "Rin"},
                                         {6, "IRONWORM"},
                                         {7, "joined"},
                                         {8, "IRONWORM"}}) {
    EXPECT_EQ(name_utf8(name_text(m, NameTable::monsters, c.id)), c.expected)
        << "monster " << int(c.id);
  }
}

TEST_F(TextValuesMachineTest, HasValueTokensOnlyForEnglishTokenTexts) {
  TextTable& table = rig_.session().text_table;
  // Three one-byte texts, each with its end mark, which start at offsets 0, 2 and 4.
  table.blob = {0x00, 0xFF, 0x01, 0xFF, 0x02, 0xFF};
  // An offset of -1 marks a key without a translation; the three keys below get real ones.
  table.key_offsets.assign(kTextKeyCount, -1);
  table.key_offsets[text_keys::draw_item_count_1] = 0;
  table.key_offsets[text_keys::draw_key_items_1] = 2;
  table.key_offsets[text_keys::name_entry_sheet_1] = 4;
  // Host strings are found by the blob offset of their key, so 0 belongs to the first key and 2 to
  // the second; offset 4 gets none.
  table.host_strings[0] = U"You have {gold} G";
  // Nothing here is a whole token with a known name, so braces alone must not count.
  table.host_strings[2] = U"{Gold} {foo} {gold";
  Machine m = rig_.machine();
  EXPECT_FALSE(has_value_tokens(m, text_keys::draw_item_count_1))
      << "the Japanese table never carries value tokens";
  // The machine was taken before this change and still sees it, so the flag is read from the table
  // at the time of the call.
  table.translated = 1;
  EXPECT_TRUE(has_value_tokens(m, text_keys::draw_item_count_1));
  EXPECT_FALSE(has_value_tokens(m, text_keys::draw_key_items_1));
  EXPECT_FALSE(has_value_tokens(m, text_keys::name_entry_sheet_1)) << "no host string";
  EXPECT_FALSE(has_value_tokens(m, text_keys::item_obtained_suffix)) << "no translation";
}

}  // namespace
}  // namespace tamrok::game
