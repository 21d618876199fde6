// Battle messages from the translation: parts collected per message, templates written over the
// game's word list (the 25-word limit and the joined message past it), the popup's character
// count with its cap, names of the popup scopes, and joined popups composed once per scope.

#include "game/text/reads/battle_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rig/game_rig.h"
#include "game/runtime/fiber.h"
#include "game/text/charset.h"
#include "game/text/text_key_places.h"
#include "game/text/text_messages.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

using Words = std::vector<std::uint16_t>;

// The port value 0x03 set in the fixture maps segment 0x8000 to ROM bank 0x38, so 0x8000:0x4000 is
// ROM offset 0x380000 + 0x4000. This constant and the pointer in append_key_text have to change
// together.
constexpr std::uint32_t kKeyText = 0x384000;  // announce_battle_action_1's ROM text: 0x8000:0x4000
constexpr std::uint16_t kEnd = 0xFFFF;

test::CartridgeImage battle_cartridge() {
  test::CartridgeImage image = test::game_image();
  // Twelve glyph words and the end word.
  for (int i = 0; i < 13; ++i) {
    // A glyph word is twice its character code, so character 0x10 is stored as 0x20. The words go
    // in low byte first, as rd16 reads them back.
    const std::uint16_t word = i < 12 ? static_cast<std::uint16_t>(2 * (0x10 + i)) : kEnd;
    image.bytes()[kKeyText + 2 * i] = static_cast<std::uint8_t>(word);
    image.bytes()[kKeyText + 2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  // Item 3's name record: two characters, then the blank that ends it early.
  const std::vector<std::uint8_t> item = {0x21, 0x22, 0xD9, 0x23, 0xFF, 0xFF, 0xFF, 0xFF};
  // Name records are eight bytes each, so item 3 starts 24 bytes into the table. The character
  // 0x23 after the blank must not turn up in a result.
  std::copy(item.begin(), item.end(), image.bytes().begin() + 0x390000 + kItemNames + 8 * 3);
  return image;
}

// Fixture that plays the game's side: it puts word lists in RAM, reports them as message parts
// through registers, and reads back the list the session writes.
class BattleMessageTest : public ::testing::Test {
 protected:
  BattleMessageTest() : rig_(battle_cartridge()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode: all 64 KiB of RAM
    rig_.session();
    rig_.wsc().ports[0xC0] = 0x03;  // segments 0x4000-0xF000 read ROM banks 0x34-0x3F
    m_ = rig_.machine();
    TextKeyPlaces places{};
    // The second value is the ROM offset of the key's text, the same twelve words that
    // battle_cartridge wrote.
    places[text_keys::announce_battle_action_1] = {0x361000, kKeyText};
    install_text_key_places(places);
  }
  // The key places are installed through a free function and not through rig_, so they have to be
  // cleared here or they would still be set for the next test.
  ~BattleMessageTest() override { clear_recovered_text_keys(); }

  Session& s() { return rig_.session(); }
  void put_words(std::uint16_t address, const Words& words) {
    // The loop runs one step past the words to write the end word, so an empty list still writes
    // 0xFFFF and reads as empty text.
    for (std::size_t i = 0; i <= words.size(); ++i) {
      m_.wr16(0, static_cast<std::uint16_t>(address + 2 * i), i < words.size() ? words[i] : kEnd);
    }
  }
  Words ram_words(std::uint16_t address, int count) {
    Words words;
    // Reads a fixed count and does not stop at 0xFFFF. Callers ask for one word more than the text
    // to check the end word as well.
    for (int i = 0; i < count; ++i) words.push_back(m_.rd16(0, address + 2 * i));
    return words;
  }
  // The game appending AX words from DS:SI (BX 0x00FF continues the message).
  void append(std::uint16_t ds, std::uint16_t si, std::uint16_t ax, std::uint16_t bx) {
    m_.regs->ds = ds;
    m_.regs->si = si;
    m_.regs->ax = ax;
    m_.regs->bx = bx;
    // The registers are the only input. AX caps the words taken, and a BX of 0 drops the parts
    // collected so far and starts a new message.
    s().message_part(m_);
  }
  // The known text of announce_battle_action_1, as `text` hands it out.
  void append_key_text(std::uint16_t ax, std::uint16_t bx) {
    // The key counts only for the address it was handed out with, so the pointer set here must
    // equal the DS:SI passed to append.
    s().last_text_key = text_keys::announce_battle_action_1;
    s().last_text_pointer = far_pointer(0x8000, 0x4000);
    append(0x8000, 0x4000, ax, bx);
  }

  test::GameRig rig_;
  Machine m_{};
};

TEST_F(BattleMessageTest, PartsOfOneMessageUntilANewOneStarts) {
  put_words(kActorWords, {2, 4});
  append(0, kActorWords, 9, 0);
  append_key_text(20, 0x00FF);
  ASSERT_EQ(s().message_parts.size(), 2u);
  // Key -1 marks a part read from RAM. Such a part is named by its address in the joined key, here
  // R:D60F.
  EXPECT_EQ(s().message_parts[0].key, -1);
  EXPECT_EQ(s().message_parts[0].address, kActorWords);
  EXPECT_EQ(s().message_parts[0].words, (Words{2, 4}));
  EXPECT_EQ(s().message_parts[1].key, text_keys::announce_battle_action_1);
  // AX allowed 20 words, but the text stops at its end word, which is not stored in the part.
  EXPECT_EQ(s().message_parts[1].words.size(), 12u);
  EXPECT_EQ(joined_message_key(s().message_parts), "R:D60F+announce_battle_action_1");
  append(0, kActorWords, 1, 0);  // a new message, at most one word
  ASSERT_EQ(s().message_parts.size(), 1u);
  EXPECT_EQ(s().message_parts[0].words, (Words{2}));
  // Text from anywhere else leaves the game's list as it is.
  put_words(kMessageWords, {0x1234});
  append(0x2000, 0x0010, 3, 0x00FF);
  // Key -2 marks text that is neither in RAM nor a known key. One such part is enough for the
  // message to be left alone, yet its parts are still consumed.
  EXPECT_EQ(s().message_parts.back().key, -2);
  s().text_table.templates["R:D60F+R:0000"] = {0x0002};
  EXPECT_EQ(s().apply_message_template(m_), 0);
  EXPECT_EQ(ram_words(kMessageWords, 2), (Words{0x1234, kEnd}));
  EXPECT_TRUE(s().message_parts.empty());
}

TEST_F(BattleMessageTest, TemplatesFillPlaceholdersWithinTheGamesLimit) {
  s().text_table.translated = 1;
  s().text_table.string_list = {U"hits"};
  put_words(kActorWords, {2, 4});
  put_words(kTargetWords, {6});
  struct Case {
    const char* what;
    Words template_words;  // empty: no template
    Words list;            // expected at 0xD55A, before the end word
  };
  // Round brackets make 23 copies of 0x0010. With the actor's two words that is 2 + 23 = 25,
  // exactly the limit; the next list gives 2 + 24 = 26.
  Words words25(23, 0x0010);
  Words words26(24, 0x0010);
  const std::vector<Case> cases = {
      {"target, text, actor", {0x7F02, 0x8000, 0x7F01}, {6, 0x8000, 2, 4}},
      {"a third placeholder of two RAM parts", {0x7F03, 0x7F01}, {2, 4}},
      {"no template: the parts as the game built them", {}, {2, 4, 6}},
      {"exactly 25 words",
       [&] {
         Words w{0x7F01};
         w.insert(w.end(), words25.begin(), words25.end());
         return w;
       }(),
       [&] {
         Words w{2, 4};
         w.insert(w.end(), words25.begin(), words25.end());
         return w;
       }()},
      {"26 words: the joined message",
       [&] {
         Words w{0x7F01};
         w.insert(w.end(), words26.begin(), words26.end());
         return w;
       }(),
       {0xFFF4}},
  };
  for (const Case& c : cases) {
    s().text_table.templates.clear();
    // The key lists the parts in the order they were appended, actor then target, whatever order
    // the template puts them in.
    if (!c.template_words.empty()) s().text_table.templates["R:D60F+R:D62F"] = c.template_words;
    append(0, kActorWords, 9, 0);
    append(0, kTargetWords, 9, 0x00FF);
    s().apply_message_template(m_);
    Words expected = c.list;
    expected.push_back(kEnd);
    EXPECT_EQ(ram_words(kMessageWords, static_cast<int>(expected.size())), expected) << c.what;
  }
  // The joined message is the whole text: the actor's two characters and 24 of character 8.
  const std::u32string joined = std::u32string{0xE001, 0xE002} + std::u32string(24, 0xE008);
  // This reads what the last case left behind, so the 26-word case has to stay at the end of the
  // table. Word 0x0010 halves to character 8, shown as 0xE008.
  EXPECT_EQ(s().text_table.joined_message, joined);
}

TEST_F(BattleMessageTest, LoadedEnglishTemplateReordersTheParts) {
  std::string error;
  // The literal runs around {2} and {1} become entries of string_list. The template refers to them
  // by words with bit 15 set and the index in the low 15 bits.
  ASSERT_TRUE(s().text_table.load("key,text\nmsg:R:D60F+R:D62F,{2} hits {1}!\n", system_charset(),
                                  &error, nullptr, nullptr, true, false))
      << error;
  put_words(kActorWords, {2, 4});
  put_words(kTargetWords, {6});
  append(0, kActorWords, 9, 0);
  append(0, kTargetWords, 9, 0x00FF);
  s().apply_message_template(m_);
  // Six words are one for the target, one host string, two for the actor, one host string and the
  // end word.
  const Words list = ram_words(kMessageWords, 6);
  ASSERT_EQ(list[0], 6) << "the target first";
  ASSERT_NE(list[1] & 0x8000, 0) << "a host string between the names";
  // The index comes from the loader, so it is checked against the list size before it is used.
  ASSERT_LT(list[1] & 0x7FFFu, s().text_table.string_list.size());
  EXPECT_EQ(s().text_table.string_list[list[1] & 0x7FFF], U" hits ");
  EXPECT_EQ((Words{list[2], list[3]}), (Words{2, 4})) << "then the actor";
  ASSERT_NE(list[4] & 0x8000, 0);
  EXPECT_EQ(s().text_table.string_list[list[4] & 0x7FFF], U"!");
  EXPECT_EQ(list[5], kEnd);
}

TEST_F(BattleMessageTest, CharacterCountForThePopupTiming) {
  put_words(kActorWords, {2, 4, 6, 8, 10});  // a five-character name
  for (const std::uint8_t translated : {1, 0}) {
    s().text_table.translated = translated;
    append(0, kActorWords, 9, 0);
    append_key_text(20, 0x00FF);
    // Translated, the count is 5 name characters + 12 text words = 17. Untranslated, 0 leaves the
    // timing to the game.
    EXPECT_EQ(s().apply_message_template(m_), translated == 1 ? 17 : 0)
        << "translated " << +translated;
  }
  // The game caps the count so far at 25 before it adds the next part, never the total.
  s().text_table.translated = 1;
  Words long_name(20, 2);
  // Twenty words and the end word fill 42 bytes from 0xD60F, which runs over the target's list at
  // 0xD62F. The target can't be used together with this name.
  put_words(kActorWords, long_name);
  append(0, kActorWords, 30, 0);       // 20
  append(0, kActorWords, 10, 0x00FF);  // min(20, 25) + 10 = 30
  append_key_text(20, 0x00FF);         // min(30, 25) + 12 = 37
  EXPECT_EQ(s().apply_message_template(m_), 37);
  // Player name references count the member's name bytes; a text that names nobody counts 0.
  m_.wr8(0, 0xD001 + 31 * 2, 0x01);
  m_.wr8(0, 0xD002 + 31 * 2, 0xFF);
  // 0xFFF2 refers to member 2, whose name lies 2 * 31 bytes after the first one's. Its single byte
  // before 0xFF and the host word 0x8005 give 1 + 1 = 2.
  put_words(kActorWords, {0xFFF2, 0x8005});
  append(0, kActorWords, 9, 0);
  EXPECT_EQ(s().apply_message_template(m_), 2);
  put_words(kActorWords, {0xFFF4});
  append(0, kActorWords, 9, 0);
  EXPECT_EQ(s().apply_message_template(m_), 1) << "the joined message is no fifth member's name";
  put_words(0xD700, {2, 4});
  append(0, 0xD700, 9, 0);
  EXPECT_EQ(s().apply_message_template(m_), 0) << "no name part: the game's own timing";
}

TEST_F(BattleMessageTest, PopupNameWords) {
  TextTable& table = s().text_table;
  // Character codes are doubled into words: 0x21 and 0x22 become 0x42 and 0x44.
  EXPECT_EQ(s().popup_name_words(m_, NameTable::items, 3), (Words{0x42, 0x44}))
      << "the ROM record up to its blank";
  table.blob = {0x25, 0x26, 0x27};
  // The entry holds the blob offset 0 and the host string index 7. The blob has no end byte, so
  // its size is what stops the reading.
  table.name_entries[3] = {0, 7};
  EXPECT_EQ(s().popup_name_words(m_, NameTable::items, 3), (Words{0x4A, 0x4C, 0x4E}))
      << "Japanese: the blob record, cut at the blob's end";
  table.translated = 1;
  // The host string index 7 with bit 15 set gives 0x8007.
  EXPECT_EQ(s().popup_name_words(m_, NameTable::items, 3), (Words{0x8007}))
      << "English: the host string";
}

TEST_F(BattleMessageTest, JoinedPopupIsComposedOncePerScope) {
  TextTable& table = s().text_table;
  table.translated = 1;
  table.string_list = {U"G:", U"T:"};
  table.player_names[0] = U"Rin";
  const auto join_of = [](const char* key) { return text_message(key)->join_template; };
  // 0x7F04 yields the amount although only two parts get appended below, so a popup scope also
  // takes values from RAM.
  table.templates[join_of("msg_announce_battle_action_group")] = {0x8000, 0x7F01, 0x7F04};
  table.templates[join_of("msg_announce_battle_action_target")] = {0x8001, 0x7F01};
  // The byte at 0xDC00 selects a two-byte amount from 0xD6D6 on: index 2 lies at offset 4.
  m_.wr8(0, 0xDC00, 2);
  m_.wr8(0, 0xD6D6 + 4, 42);  // the action's amount
  put_words(kActorWords, {2});
  struct Case {
    std::uint8_t kind;  // RAM 0xEC83
    std::u32string text;
  };
  const std::vector<Case> cases = {
      {1, U"G:Rin" + std::u32string{0xE000 + 0xBB + 4, 0xE000 + 0xBB + 2}},
      {0, U"T:Rin"},
  };
  for (const Case& c : cases) {
    m_.wr8(0, 0xEC83, c.kind);
    JoinedBattlePopup scope(m_, "announce_battle_action");
    ASSERT_EQ(m_.text_mode, 1);
    // RAM holds word 2 for the actor, but the words recorded here take its place: 0xFFF0 resolves
    // to player_names[0], "Rin".
    s().record_popup_words(kActorWords, {0xFFF0});
    append(0, kActorWords, 9, 0);
    append_key_text(20, 0x00FF);
    ASSERT_TRUE(s().present_joined_battle_popup(m_)) << "kind " << +c.kind;
    EXPECT_EQ(scope.text, c.text) << "kind " << +c.kind;
    // The scope has already composed its text, so this popup changes nothing, but its parts must
    // still be consumed or they would leak into the next message.
    append(0, kActorWords, 9, 0);
    EXPECT_FALSE(s().present_joined_battle_popup(m_)) << "a second popup of the same scope";
    EXPECT_EQ(scope.text, c.text) << "kind " << +c.kind << " after the second popup";
    EXPECT_TRUE(s().message_parts.empty());
  }
  // Text mode is 1 only while a scope is open; its destructor puts it back.
  EXPECT_EQ(m_.text_mode, 0);
  EXPECT_FALSE(s().present_joined_battle_popup(m_)) << "outside any scope";
}

TEST_F(BattleMessageTest, JapanesePopupBreaksBeforeTheRowsBreakPart) {
  // No template and no translation: the parts themselves, RAM parts kept on one line, and a line
  // break before part 4 of the group row (its target).
  m_.wr8(0, 0xEC83, 1);
  m_.wr8(0, 0xDC00, 0);
  m_.wr8(0, 0xD6D6, 7);
  put_words(kActorWords, {2});
  put_words(kItemWords, {});
  put_words(kTargetWords, {4});
  JoinedBattlePopup scope(m_, "announce_battle_action");
  append(0, kActorWords, 9, 0);
  // AX 1 keeps just the first of the twelve words, hence the single U+E010 below.
  append_key_text(1, 0x00FF);
  ASSERT_TRUE(s().present_joined_battle_popup(m_));
  const std::u32string open(1, 0xF0000), close(1, 0xF0001);
  // Each RAM part sits between the two marks, even the empty item list. The item, target and
  // amount are never appended; they come from RAM through the row.
  EXPECT_EQ(scope.text, open + U"\uE001" + close + U"\uE010" + open + close + U"{n}" + open +
                            U"\uE002" + close + open + std::u32string(1, 0xE000 + 0xBB + 7) + close)
      << name_utf8(scope.text);
}

TEST_F(BattleMessageTest, CancelledFiberUnlinksItsPopupScope) {
  bool unwound = false;
  // The routine runs at once up to its yield and stays parked with the scope on its own stack.
  s().continue_fiber(std::make_unique<Fiber>([&] {
                       Machine m = Machine::of(rig_.wsc());
                       JoinedBattlePopup scope(m, "announce_battle_action");
                       struct Guard {
                         bool* flag;
                         ~Guard() { *flag = true; }
                       } guard{&unwound};
                       Machine::pending_callout() = {0x4000, 0x1F00};
                       Fiber::yield();
                     }),
                     16);
  ASSERT_NE(s().current_popup, nullptr) << "the parked routine's scope is open";
  // Dropping the fiber has to unwind its stack so that the scope's destructor runs. Otherwise
  // current_popup would point into a stack that is gone.
  s().new_generation();
  EXPECT_TRUE(unwound) << "the parked fiber was not unwound";
  EXPECT_EQ(s().current_popup, nullptr) << "a cancelled routine left its popup scope linked";
  EXPECT_EQ(s().joined_battle_popup_text(), nullptr);
}

}  // namespace
}  // namespace tamrok::game
