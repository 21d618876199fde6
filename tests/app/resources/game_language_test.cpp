// The game's language: the text table loaded from the two translation files, the English
// graphics pack written into the ROM and restored to the exact earlier bytes, the digit glyph
// overrides, and the run-time switch that waits for a translated dialogue.
#include "app/resources/game_language.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/game_resources.h"
#include "core/debug_log.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRomSize = 0x400000;  // holds the game font
// Both files give the same single key, so its text tells which language is loaded.
const std::string kJapanese = "key,text\nui_status_stone,せきか\n";
const std::string kEnglish = "key,text\nui_status_stone,Petrified\n";

// A pack of (offset, bytes) entries, held by its own byte buffer as a loaded pack is.
AssetArchive pack_of(const std::vector<std::pair<std::uint32_t, Bytes>>& entries) {
  // The buffer is filled completely before any view into it is made. Growing it later could move
  // the bytes and leave the earlier spans dangling.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  for (const auto& entry : entries)
    bytes->insert(bytes->end(), entry.second.begin(), entry.second.end());
  AssetArchive pack;
  // The pack shares ownership of the buffer, so the spans stay valid after this function returns.
  pack.bytes = bytes;
  std::size_t at = 0;
  for (const auto& [offset, data] : entries) {
    // Views follow one another in the buffer: entries of 3 and 2 bytes start at 0 and 3.
    pack.entries.push_back({"entry", offset, std::span(bytes->data() + at, data.size())});
    at += data.size();
  }
  return pack;
}

// A ROM whose every byte differs from its neighbours, so a misplaced restore shows.
std::unique_ptr<emu::Wsc> machine() {
  test::CartridgeImage rom(kRomSize);
  // Neighbours differ by 7 modulo 256, and the pattern repeats every 256 bytes. The last 16 bytes,
  // where a WonderSwan cartridge has its footer, stay as `CartridgeImage` made them.
  for (std::size_t i = 0; i < kRomSize - 16; ++i)
    rom.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return std::make_unique<emu::Wsc>(rom.bytes(), 0);
}

game::TextTable& table(emu::Wsc& wsc) {
  return game::Session::of(wsc).text_table;
}

// A graphics swap without a Game Boy font that notes the glyphs it is asked for: the digit
// overrides ask for them only while they are being built.
class RecordingFont : public GbArtTarget {
 public:
  bool load_field_maps_cached(const TmzContent&, const std::string&,
                              std::vector<std::string>*) override {
    return false;
  }
  bool add_sprites(const Bytes&, const std::string&, std::string*) override { return true; }
  void import_field_sprites(const emu::Wsc&) override {}
  bool add_corpse(const Bytes&, std::string*) override { return true; }
  bool add_hand(Bytes, std::string*) override { return true; }
  bool add_objects(const Bytes&, const std::string&, std::string*) override { return true; }
  bool add_font(const Bytes&, std::string*) override { return true; }
  bool add_monsters(const Bytes&, const std::string&, const std::string&, std::string*) override {
    return true;
  }
  void preload_battle_effects(TmzContent, std::map<std::string, std::string>) override {}
  bool add_title(const Bytes&, std::string*) override { return true; }
  // Null means that the font has no glyph for the code. The request is noted all the same, which
  // is what the tests look at.
  const game::TileBytes* font_glyph(int code) const override {
    asked.push_back(code);
    return nullptr;
  }
  // Mutable because `font_glyph` is const and still has to note its calls.
  mutable std::vector<int> asked;
};

TEST(GameLanguage, EnglishIsLaidOverJapaneseAndJapaneseComesBack) {
  auto wsc = machine();
  GameLanguage language;
  // `apply` and `set_text` may empty the texts they are given, so each test hands over its own
  // copies and not the constants.
  std::string japanese = kJapanese;
  std::string english = kEnglish;
  RecordingFont font;
  language.apply(*wsc, true, japanese, english, nullptr, &font);
  EXPECT_EQ(table(*wsc).translated, 1) << "English text is in force";
  ASSERT_NE(table(*wsc).host("ui_status_stone"), nullptr);
  EXPECT_EQ(*table(*wsc).host("ui_status_stone"), U"Petrified");
  EXPECT_FALSE(font.asked.empty()) << "English draws the digits in the host font";
  // 0xDF is 223, so a request for code 224 would already fail.
  for (const int code : font.asked) EXPECT_LE(code, 0xDF) << "only game-font codes are asked";

  // Forgets the requests of the English run, so that the check below sees only those of the
  // Japanese one.
  font.asked.clear();
  language.apply(*wsc, false, japanese, english, nullptr, &font);
  EXPECT_EQ(table(*wsc).translated, 0);
  EXPECT_EQ(table(*wsc).token_flag, 1);
  EXPECT_TRUE(font.asked.empty()) << "Japanese builds no digit overrides";
}

TEST(GameLanguage, EnglishWithoutEnglishTextLoadsJapaneseAndLeavesTheRomAlone) {
  auto wsc = machine();
  const Bytes before = wsc->rom;
  const AssetArchive pack = pack_of({{0x100, {1, 2, 3}}});
  GameLanguage language;
  std::string japanese = kJapanese;
  std::string english;
  RecordingFont font;
  // English is asked for and a pack is at hand, but the English text is empty. That alone must
  // keep the pack out of the ROM.
  language.apply(*wsc, true, japanese, english, &pack, &font);
  EXPECT_EQ(wsc->rom, before) << "the graphics pack goes with English text only";
  EXPECT_EQ(table(*wsc).translated, 0);
  EXPECT_TRUE(font.asked.empty()) << "no digit overrides without English text";
  // A text that loads is left in place; only one that fails is emptied.
  EXPECT_EQ(japanese, kJapanese);
}

// English then Japanese (and English twice) restores every byte the pack changed, whether the
// entries overlap or not; entries that pass the end of the image are skipped.
TEST(GameLanguage, SwitchingBackRestoresTheExactRomBytes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, Bytes>> entries;
    std::size_t written;  // records the pack leaves
  };
  // The first offset outside the image, 0x400000.
  const std::uint32_t end = kRomSize;
  // In the overlapping case 0x0FF to 0x104 end up as 7 7 2 9 9 9. If each record holds what was
  // there just before its own write, the records have to be put back last first: the second would
  // hold the first entry's 3 and 4, and restoring it last would leave them in the ROM. At the end
  // of the image, `end - 2` fills the last two bytes, while `end - 1` would need a byte at
  // 0x400000 and leaves no record.
  const Case cases[] = {
      {"apart", {{0x100, {1, 2, 3}}, {0x200, {4, 5}}}, 2},
      {"overlapping", {{0x100, {1, 2, 3, 4}}, {0x102, {9, 9, 9}}, {0x0FF, {7, 7}}}, 3},
      {"ending at the image's end", {{end - 2, {1, 2}}}, 1},
      {"one byte past the end", {{end - 1, {1, 2}}}, 0},
      {"offset that wraps in 32 bits", {{0xFFFFFFFF, {1, 2}}}, 0},
      {"empty entry", {{0x300, {}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so bytes left behind by one cannot affect the next.
    auto wsc = machine();
    const Bytes before = wsc->rom;
    const AssetArchive pack = pack_of(c.entries);
    GameLanguage language;
    std::string japanese = kJapanese;
    std::string english = kEnglish;
    language.set_text(*wsc, true, japanese, english, &pack);
    EXPECT_EQ(language.saved().size(), c.written);
    for (const auto& [offset, data] : c.entries) {
      // Only the last entry is sure to be seen whole, since a later one may cover part of an
      // earlier one. Cases that write nothing are passed over, as their offsets may lie outside
      // the image.
      if (c.written != 0 && !data.empty() && offset == c.entries.back().first) {
        EXPECT_TRUE(std::equal(data.begin(), data.end(), wsc->rom.begin() + offset))
            << "the last entry's bytes are in the ROM at " << offset;
      }
    }
    // The image is already patched here. Records taken afresh in place of the first ones would
    // hold the pack's bytes as the originals, and the comparison with `before` would fail.
    language.set_text(*wsc, true, japanese, english, &pack);
    EXPECT_EQ(language.saved().size(), c.written) << "a second English switch saves ROM bytes";
    language.set_text(*wsc, false, japanese, english, &pack);
    EXPECT_TRUE(language.saved().empty());
    EXPECT_EQ(wsc->rom, before) << "Japanese brings back the ROM's own bytes";
  }
}

TEST(GameLanguage, AFailedLoadIsDroppedAndTheGraphicsGoAtOnce) {
  auto wsc = machine();
  const Bytes before = wsc->rom;
  const AssetArchive pack = pack_of({{0x100, {1, 2, 3}}});
  GameLanguage language;
  std::string japanese = kJapanese;
  // It lacks the `key,text` header line that the other texts begin with.
  std::string english = "not a translation file";
  RecordingFont font;
  ::testing::internal::CaptureStderr();
  language.apply(*wsc, true, japanese, english, &pack, &font);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("English text: "), std::string::npos) << err;
  EXPECT_NE(err.find("(the game runs in Japanese)"), std::string::npos) << err;
  EXPECT_TRUE(english.empty()) << "a failed English text is not tried again";
  EXPECT_EQ(wsc->rom, before) << "no English graphics stay with Japanese text";
  EXPECT_TRUE(font.asked.empty()) << "no digit overrides after a failed English load";
  EXPECT_EQ(*table(*wsc).host("ui_status_stone"), U"せきか") << "Japanese stays loaded";

  // Now the Japanese text fails as well, and with the English one emptied above no table is left,
  // so the lookup gives null.
  japanese = "broken";
  ::testing::internal::CaptureStderr();
  language.apply(*wsc, false, japanese, english, &pack, nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("text/ja.csv: "), std::string::npos);
  EXPECT_TRUE(japanese.empty());
  EXPECT_EQ(table(*wsc).host("ui_status_stone"), nullptr) << "the ROM's text shows";
}

// The English reader keeps the first of its warnings and counts the rest: the terminal gives
// the true count and never claims that every one is in the log.
TEST(GameLanguage, TheEnglishWarningCountIsTrueAndTheLogIsNotOverclaimed) {
  auto wsc = machine();
  std::string english = "key,text\n";
  for (int i = 0; i < 600; ++i) english += "k" + std::to_string(i) + ",x\n";
  std::string japanese = kJapanese;
  test::TempDir logs;
  // The log has to be running before the text is loaded, and it is stopped before its file is
  // read.
  ASSERT_TRUE(debug_log::start(logs.path(), "test"));
  GameLanguage language;
  ::testing::internal::CaptureStderr();
  language.set_text(*wsc, true, japanese, english, nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  debug_log::stop();
  // The whole output is compared, so any further line on the terminal fails the test too.
  EXPECT_EQ(said,
            "tamrok: English text: 600 warnings, the first: line 2: no key \"k0\" (skipped) (the "
            "first " +
                std::to_string(game::kTextTableWarnings) + " are in the log, the rest counted)\n");
  const std::string log = test::read_text(debug_log::current_file());
  // 600 warnings less the 100 listed. The 500 is written out here while the message above uses
  // `kTextTableWarnings`, so a change of that limit has to be made here as well.
  EXPECT_NE(log.find("English text: 500 more warnings, counted but not listed"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("not shown"), std::string::npos) << log;
}

TEST(LanguageSwitch, AChangeWaitsForTranslatedDialogue) {
  auto wsc = machine();
  LanguageSwitch language(kJapanese, kEnglish, nullptr, nullptr);
  // Starts in Japanese, so the first `step` below asks for what is already in force.
  language.start(*wsc, false);
  EXPECT_EQ(table(*wsc).translated, 0);
  EXPECT_FALSE(language.step(*wsc, false)) << "no change, nothing to do";

  // Set by hand to stand for a translated dialogue on screen.
  game::Session::of(*wsc).dialogue.in_translation = 1;
  // False means that nothing was switched in this step, although another language was asked for;
  // `pending` tells the two cases apart.
  EXPECT_FALSE(language.step(*wsc, true));
  EXPECT_TRUE(language.pending());
  EXPECT_EQ(table(*wsc).translated, 0) << "the dialogue on screen keeps its text";

  game::Session::of(*wsc).dialogue.in_translation = 0;
  // The waiting change is carried out by the next `step` after the dialogue ends, so the caller
  // has to go on calling it. It returns true for the step that makes the switch.
  EXPECT_TRUE(language.step(*wsc, true));
  EXPECT_FALSE(language.pending());
  EXPECT_EQ(table(*wsc).translated, 1);
}

}  // namespace
}  // namespace tamrok::app
