// Host texts: the table (every row in both languages, tokens from the closed list, the options
// rows taken from the options overlay's table) and `host_text` in each language, with loaded
// texts and the one value filled in.

#include "game/text/host_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "game/rig/game_rig.h"
#include "game/text/charset.h"
#include "game/text/host_font.h"
#include "game/text/options_text.h"
#include "game/text/reads/host_text.h"
#include "game/text/text_token.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// Every "{...}" of a text, in order.
std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> tokens;
  // In "Floor {floor}" the brace is at 6 and its partner at 12, so the token is the 7 characters
  // from 6; the search goes on at 13.
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at)) {
    const std::size_t close = text.find('}', at);
    // A brace that never closes is returned with the rest of the text, so the caller's token check
    // gets to see it instead of it being lost.
    if (close == std::string_view::npos) {
      tokens.emplace_back(text.substr(at));
      break;
    }
    tokens.emplace_back(text.substr(at, close + 1 - at));
    at = close + 1;
  }
  return tokens;
}

bool allowed_token(const std::string& token) {
  // Placeholder names that are not buttons or icons. A host text with a new placeholder needs its
  // name added here, or the row check fails.
  static const std::set<std::string> kNamed = {
      "{n}",     "{Options}", "{Del}",        "{Fullscreen}", "{ModeDown}", "{ModeUp}",
      "{item}",  "{gold}",    "{floor}",      "{topfloor}",   "{amount}",   "{monster}",
      "{count}", "{page}",    "{generation}", "{actor}",      "{ability}",  "{new_ability}",
  };
  if (kNamed.contains(token)) return true;
  TextToken parsed;
  return text_token_at(std::string_view(token), &parsed);  // the 13 buttons and {icon:...}
}

// The options overlay's id rule: the English text in lower case, each run of other characters
// one "_", none at either end.
std::string options_id(std::string_view english) {
  std::string id = "ui_options_";
  // The underscore is put off until the next letter or digit, so trailing punctuation leaves none.
  // The prefix already ends in one, which the back() test uses to avoid a second. "Press {A} again
  // to confirm" gives "ui_options_press_a_again_to_confirm".
  bool gap = false;
  for (const char c : english) {
    // The cast matters for UTF-8 bytes: passing a negative char to std::tolower is undefined
    // behaviour.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      if (gap && id.back() != '_') id += '_';
      id += lower;
      gap = false;
    } else {
      gap = true;
    }
  }
  return id;
}

TEST(HostTextsTest, EveryRowHasBothTextsWithTheSameKnownTokens) {
  std::set<std::string> keys;
  for (const HostTextRow& row : kHostText) {
    // insert reports false in second when the key is already present, which catches a row entered
    // twice.
    EXPECT_TRUE(keys.insert(row.key).second) << "key twice: " << row.key;
    EXPECT_NE(std::string_view(row.japanese), "") << row.key;
    EXPECT_NE(std::string_view(row.english), "") << row.key;
    EXPECT_NE(std::string_view(row.note), "") << row.key;
    std::vector<std::string> japanese = tokens_of(row.japanese);
    std::vector<std::string> english = tokens_of(row.english);
    for (const std::string& token : english) {
      EXPECT_TRUE(allowed_token(token)) << row.key << " holds " << token;
    }
    // Word order differs between the languages, so the tokens are compared sorted. Repeats still
    // count: a token used twice in one language must be used twice in the other.
    std::sort(japanese.begin(), japanese.end());
    std::sort(english.begin(), english.end());
    EXPECT_EQ(japanese, english) << row.key << ": both languages need the same tokens";
    // host_param names the one value a caller can pass for a key and is empty for rows without
    // one. A named value must have its token in the text, or it would have nowhere to go.
    const std::string_view param = host_param(row.key);
    if (!param.empty()) {
      const std::string token = "{" + std::string(param) + "}";
      EXPECT_NE(std::string_view(row.english).find(token), std::string_view::npos) << row.key;
    }
    // Compares addresses: the lookup must return this row of the table, not an equal one
    // elsewhere.
    EXPECT_EQ(host_text_info(row.key), &row);
  }
  EXPECT_EQ(host_text_info("ui_no_such_text"), nullptr);
  // This row has tokens but no single value, so host_text leaves them in the text.
  EXPECT_EQ(host_param("ui_battle_esper_change"), "");
}

TEST(HostTextsTest, TheOptionsRowsAreTheOverlaysTexts) {
  // Ids that do not follow from their English text. They are exempt from the id rule, but their
  // rows must still match the overlay's table.
  const std::set<std::string> kRoleIds = {
      "ui_options_matches_your_screens_refresh_rate_max_fps", "ui_options_music_volume_help",
      "ui_options_gold", "ui_options_fast_forward_binding", "ui_options_swap_ab",
      "ui_options_exchange_gamepad_ab", "ui_options_keep_menu_buttons", "ui_options_menu_buttons",
      "ui_options_show_touch_controls",
      // keeps its id while its English says what Quit does
      "ui_options_save_the_battery_ram_and_quit_the_game"};
  std::set<std::string> english;
  // The options rows come first in kHostText and in the overlay's order, so one index serves both
  // tables. Inserting a row among them in just one table shifts the rest and fails here.
  for (std::size_t i = 0; i < ui::kOptionsText.size(); ++i) {
    const ui::OptionsText& option = ui::kOptionsText[i];
    const HostTextRow& row = kHostText[i];
    EXPECT_STREQ(row.key, option.id);
    EXPECT_STREQ(row.japanese, option.japanese);
    EXPECT_STREQ(row.english, option.english);
    EXPECT_TRUE(english.insert(option.english).second) << "English twice: " << option.english;
    if (!kRoleIds.contains(option.id)) EXPECT_EQ(option.id, options_id(option.english));
  }
  // kOptionsHostTexts is the index of the first row after the options block; together with the
  // last key this pins both ends of the remaining rows.
  EXPECT_STREQ(kHostText[kOptionsHostTexts].key, "title_new_game");
  EXPECT_STREQ(kHostText[kHostTextCount - 1].key, "ui_bestiary_generation");
  EXPECT_STREQ(host_text_info("ui_options_press_a_again_to_confirm")->note,
               "Options: Press {A} again to confirm");
}

class HostTextTest : public ::testing::Test {
 protected:
  HostTextTest() : rig_(test::game_image()) {}

  std::u32string shown(std::string_view key, std::u32string_view value = U"") {
    return host_text(rig_.wsc(), key, value);
  }
  // host_text returns its text already rewritten to game glyphs, so expected texts go through the
  // same step. In "12かい" the digits stay and the kana become game-byte code points.
  static std::u32string drawn(std::u32string_view text) { return with_wsc_glyphs(text); }

  test::GameRig rig_;
};

TEST_F(HostTextTest, GivesTheTableLanguageWithItsValue) {
  // Comes before this test first calls rig_.session(), since it checks the case without one.
  EXPECT_EQ(shown("ui_item_floor", U"12"), drawn(U"12かい")) << "no session: Japanese";
  TextTable& table = rig_.session().text_table;
  EXPECT_EQ(shown("ui_item_floor", U"12"), drawn(U"12かい"));
  table.translated = 1;
  // The value replaces just the row's own token. A row without one ignores it, as "New Game" does
  // with 7; an empty value leaves the words around it, trailing space included; and a value that
  // looks like a token, "{page}", is put in as it stands.
  struct Case {
    const char* key;
    std::u32string value;
    std::u32string text;
  } const cases[] = {
      {"ui_item_floor", U"12", U"Floor 12"},
      {"ui_battle_group_count", U"3", U" x3"},
      {"ui_name_entry_hiragana", U"{page}", U"Hiragana {page}"},
      {"ui_party_highest_floor", U"", U"Highest Floor "},
      {"ui_battle_esper_change", U"7", U"{actor}'s {ability} is changing to {new_ability}."},
      {"title_new_game", U"7", U"New Game"},
      {"ui_no_such_text", U"7", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.key, c.value), drawn(c.text)) << c.key;
}

TEST_F(HostTextTest, LoadedTextsWinOverBothColumns) {
  TextTable& table = rig_.session().text_table;
  // The three rows cover a text with a token, an empty text and a key the table does not have. The
  // translated flag is not set by hand here, so a key missing from the load still falls back to
  // Japanese.
  ASSERT_TRUE(table.load("key,text\nui_item_floor,{floor}F\nui_status_dead,\nui_made_up,x\n",
                         system_charset(), nullptr, nullptr, nullptr, false, false));
  EXPECT_EQ(shown("ui_item_floor", U"3"), drawn(U"3F"));
  EXPECT_EQ(shown("ui_status_dead"), U"") << "an empty loaded text still wins";
  EXPECT_EQ(shown("ui_made_up"), U"") << "only keys of the table are host texts";
  EXPECT_EQ(shown("ui_status_stone"), drawn(U"せきか"));

  // An English load starts without host texts: keys it lacks show the English column.
  ASSERT_TRUE(table.load("key,text\nui_status_stone,Petrified\n", system_charset(), nullptr,
                         nullptr, nullptr, true, true));
  EXPECT_EQ(shown("ui_status_stone"), U"Petrified");
  // The first load gave this key "{floor}F"; seeing the English column again shows that the second
  // load dropped the earlier texts instead of adding to them.
  EXPECT_EQ(shown("ui_item_floor", U"3"), U"Floor 3");
  EXPECT_NE(table.host("ui_status_stone"), nullptr);
  // host() looks at loaded texts alone and gives null for a missing key, which is how an absent
  // text differs from one loaded as empty.
  EXPECT_EQ(table.host("ui_item_floor"), nullptr);
}

}  // namespace
}  // namespace tamrok::game
