// The settings registry: normalising, one-run overrides, the dirty flag, menu texts, raw
// entries and the string quoting they share with the settings file.

#include "core/config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamrok {
namespace {

// The default of 50 in a range from 0 to 100 is what the numbers in the override and reset tests
// build on.
CVar& add_percent(Config& config, const std::string& key = "test.level") {
  return config.add_int(key, "Test", "Level", "A level", 50, 0, 100, 10, "%");
}

TEST(Config, RegistrationFillsTheFieldsItNamesAndStoresTheDefault) {
  Config config;
  CVar& on_off = config.add_bool("video.fullscreen", "Video", "Fullscreen", "Fill", true);
  CVar& number = config.add_int("video.window_width", "Video", "", "", 1120, 448, 16384, 1, "px");
  CVar& choice = config.add_enum("video.pacing", "Video", "Performance", "",
                                 {"exact", "smooth", "lospec"}, {"Exact", "Smooth"}, 1);
  EXPECT_EQ(on_off.type, CVar::kOnOff);
  EXPECT_EQ(on_off.default_value, 1);
  EXPECT_EQ(on_off.value, 1);
  EXPECT_EQ(on_off.min, 0);
  EXPECT_EQ(on_off.max, 1);
  EXPECT_EQ(on_off.step, 1);
  EXPECT_EQ(number.type, CVar::kInteger);
  EXPECT_EQ(number.value, 1120);
  EXPECT_EQ(number.min, 448);
  EXPECT_EQ(number.max, 16384);
  EXPECT_EQ(number.suffix, "px");
  EXPECT_EQ(choice.type, CVar::kChoice);
  // The range of a choice follows the ids, not the labels: three ids give 0 to 2, although only
  // two labels were passed.
  EXPECT_EQ(choice.max, 2);
  EXPECT_EQ(choice.value, 1);
  EXPECT_EQ(choice.choice_labels.size(), 2u);
  // Registering settings is no change that needs saving.
  EXPECT_FALSE(config.dirty);

  // add() stores the default as the value, whatever value the prepared CVar held.
  CVar prepared;
  prepared.key = "x.y";
  prepared.default_value = 7;
  prepared.value = 99;
  // The prepared value 99 is dropped in favour of the default 7.
  EXPECT_EQ(config.add(prepared).value, 7);

  // Pointers taken at registration stay valid while more settings are appended.
  const CVar* first = &config.vars.front();
  for (int i = 0; i < 1000; ++i) config.add_bool("more.k" + std::to_string(i), "More", "", "", 0);
  // A container that moves its elements as it grows would make find return another address here,
  // and the references handed out by the add functions would dangle.
  EXPECT_EQ(first, config.find("video.fullscreen"));
}

TEST(Config, NormalizeClampsSnapsAndSwitches) {
  struct Case {
    const char* what;
    // A non-zero on_value turns the setting into a switch; otherwise a non-empty values list makes
    // the result snap to one of its entries.
    std::int32_t min, max, on_value;
    std::vector<std::int32_t> values;
    std::int64_t wanted;
    std::int32_t stored;
  };
  // The rows fix the order of the rules. The switch test precedes clamping, or -1 would become 0
  // and read as off, and it replaces snapping, or 13 would go to 0 as the nearer entry. Otherwise
  // the value is clamped first and snapped second: 1000 becomes 100, then 8. In the tie, 6 is 2
  // away from both 4 and 8. With min 10 and max 5 the lower bound is applied last, which turns 3
  // into 10.
  const Case cases[] = {
      {"tie between 4 and 8 goes to the earlier entry", 0, 100, 0, {0, 4, 8}, 6, 4},
      {"nearest entry above", 0, 100, 0, {0, 4, 8}, 7, 8},
      {"clamped before snapping", 0, 100, 0, {0, 4, 8}, 1000, 8},
      {"entry outside the range is still the result", 0, 5, 0, {0, 10}, 5, 0},
      {"switch: any non-zero is the on-value", 0, 40, 40, {40, 0}, 13, 40},
      {"switch: negative is on too", 0, 40, 40, {40, 0}, -1, 40},
      {"switch: zero stays zero", 0, 40, 40, {40, 0}, 0, 0},
      {"fixed range holds one value", 30, 30, 0, {}, -5, 30},
      {"fixed range from above", 30, 30, 0, {}, 99, 30},
      {"64-bit value below an int32", -10, 10, 0, {}, INT64_MIN, -10},
      {"64-bit value above an int32", -10, 10, 0, {}, INT64_MAX, 10},
      {"min wins when min > max", 10, 5, 0, {}, 3, 10},
  };
  for (const Case& c : cases) {
    CVar var;
    var.type = CVar::kInteger;
    var.min = c.min;
    var.max = c.max;
    var.on_value = c.on_value;
    var.values = c.values;
    // The clamp has to work on 64 bits. Cut to 32 bits first, INT64_MIN would become 0 and
    // INT64_MAX -1, both inside the range of -10 to 10.
    EXPECT_EQ(var.normalize(c.wanted), c.stored) << c.what << ": wanted " << c.wanted;
  }
}

TEST(Config, SetOverrideAndTheDirtyFlag) {
  Config config;
  CVar& level = add_percent(config);

  config.set(level, 50);  // already stored, no override: nothing happens
  EXPECT_FALSE(config.dirty);

  config.override_session(level, 123);  // normalised, one run only
  EXPECT_FALSE(config.dirty);
  EXPECT_TRUE(level.session_override);
  EXPECT_EQ(level.session_value, 100);
  EXPECT_EQ(level.value, 50);
  // current() prefers the override over the stored value, and display() shows the same number. The
  // stored 50 stays untouched, which is why the registry is not dirty.
  EXPECT_EQ(level.current(), 100);
  EXPECT_EQ(level.display(), "100%");

  config.set(level, 50);  // the stored value again, but it ends the override
  EXPECT_TRUE(config.dirty);
  EXPECT_FALSE(level.session_override);
  EXPECT_EQ(level.current(), 50);

  // Cleared by hand, so that the flag seen below can only come from the next set.
  config.dirty = false;
  config.override_session(level, 0);
  config.set(level, 70);  // a new value ends the override as well
  EXPECT_TRUE(config.dirty);
  EXPECT_FALSE(level.session_override);
  EXPECT_EQ(level.value, 70);

  CVar& bloom = config.add_int("enhanced.bloom", "Video", "Bloom", "", 40, 0, 40, 1, "");
  // From here on the setting holds just 0 or 40. set turns 13 into 40, and override_session
  // normalises in the same way, turning 3 into 40.
  bloom.on_value = 40;
  config.set(bloom, 13);
  EXPECT_EQ(bloom.value, 40);
  config.set(bloom, 0);
  EXPECT_EQ(bloom.value, 0);
  config.override_session(bloom, 3);
  EXPECT_EQ(bloom.session_value, 40);
}

TEST(Config, ResetToDefaultsSparesHiddenSettingsAndAlwaysMarksDirty) {
  Config config;
  CVar& shown = add_percent(config, "test.shown");
  CVar& hidden = add_percent(config, "test.hidden");
  hidden.hidden = true;
  config.reset_to_defaults();
  EXPECT_TRUE(config.dirty) << "a reset marks the registry even when nothing changed";

  config.set(shown, 10);
  config.set(hidden, 20);
  config.override_session(shown, 30);
  config.override_session(hidden, 40);
  // The two set calls have marked the registry, so the flag is cleared to show that the reset
  // marks it by itself.
  config.dirty = false;
  config.reset_to_defaults();
  EXPECT_TRUE(config.dirty);
  EXPECT_EQ(shown.value, 50);
  EXPECT_FALSE(shown.session_override);
  // A hidden setting keeps both its stored 20 and its override 40, while the visible one loses
  // both.
  EXPECT_EQ(hidden.value, 20);
  EXPECT_TRUE(hidden.session_override);
  EXPECT_EQ(hidden.current(), 40);
}

TEST(Config, DisplayTexts) {
  CVar on_off;
  on_off.type = CVar::kOnOff;
  // A value outside 0 to 1, to show that anything but zero reads as ON.
  on_off.value = 2;
  EXPECT_EQ(on_off.display(), "ON");
  on_off.value = 0;
  EXPECT_EQ(on_off.display(), "OFF");

  CVar choice;
  choice.type = CVar::kChoice;
  choice.choice_ids = {"x", "y", "z"};
  choice.choice_labels = {"X", "Y"};
  // The text comes from the label, then the id, then "?": 1 has a label, 2 has only the id "z",
  // and 3 and -1 lie outside the ids. The index must be checked at both ends before the lookup.
  const std::pair<std::int32_t, const char*> choices[] = {{1, "Y"}, {2, "z"}, {3, "?"}, {-1, "?"}};
  for (const auto& [value, text] : choices) {
    choice.value = value;
    EXPECT_EQ(choice.display(), text) << "choice value " << value;
  }

  CVar listed;
  listed.type = CVar::kInteger;
  listed.values = {0, 5, 10};
  // Labels belong to positions in values, not to the numbers themselves: 5 is found at index 1 and
  // reads "Five", while 10 at index 2 has no label.
  listed.choice_labels = {"Zero", "Five"};
  listed.suffix = "x";
  listed.value = 5;
  EXPECT_EQ(listed.display(), "Five");
  listed.value = 10;
  EXPECT_EQ(listed.display(), "10x") << "an entry without a label falls back to the number";

  CVar fixed;
  fixed.type = CVar::kInteger;
  // The integer is a fixed-point number: 15 with one decimal is 1.5. For -5 with two decimals the
  // whole part is 0 and carries no sign, so the minus must be written separately. INT32_MIN has no
  // positive counterpart in 32 bits, so its digits need a wider or unsigned type.
  const struct {
    std::int32_t value, decimals;
    const char* suffix;
    const char* text;
  } numbers[] = {{15, 1, "x", "1.5x"},
                 {-5, 2, "", "-0.05"},
                 {1000, 1, "", "100.0"},
                 {-7, 0, "%", "-7%"},
                 {INT32_MIN, 2, "", "-21474836.48"}};
  for (const auto& n : numbers) {
    fixed.value = n.value;
    fixed.decimals = n.decimals;
    fixed.suffix = n.suffix;
    EXPECT_EQ(fixed.display(), n.text) << n.value << " with " << n.decimals << " decimals";
  }

  CVar odd;
  // 7 is none of the three types used here, and the result is an empty text.
  odd.type = 7;
  EXPECT_EQ(odd.display(), "");
}

TEST(Config, LookupCategoriesAndLoadedKeys) {
  Config config;
  config.add_bool("a.one", "Video", "", "", false);
  config.add_bool("a.two", "Audio", "", "", false).hidden = true;
  config.add_bool("a.one", "Video", "", "", true);  // duplicate keys: find gives the first
  config.add_bool("a.three", "Video", "", "", false);
  config.add_bool("a.four", "Hidden Only", "", "", false).hidden = true;
  EXPECT_EQ(config.find("a.one"), &config.vars[0]);
  // Keys are compared with their case.
  EXPECT_EQ(config.find("A.one"), nullptr);
  const Config& constant = config;
  EXPECT_EQ(constant.find("a.three"), &config.vars[3]);
  // Each category appears once, in the order of its first registration. Categories that hold only
  // hidden settings are listed too.
  EXPECT_EQ(config.categories(), (std::vector<std::string>{"Video", "Audio", "Hidden Only"}));
  EXPECT_FALSE(config.loaded("a.one"));
  // Section and name join to the key "a.one". loaded() turns true through reading the text, not
  // through registration.
  config.from_toml("[a]\none = true\n");
  EXPECT_TRUE(config.loaded("a.one"));
}

TEST(Config, RawEntriesAndStrings) {
  Config config;
  // Raw entries are kept as the text of the settings file, here a list with one string, so quotes
  // and brackets are part of the value.
  config.set_raw("keyboard.a", "[\"X\"]");
  EXPECT_TRUE(config.dirty);
  config.dirty = false;
  config.set_raw("keyboard.a", "[\"X\"]");
  EXPECT_FALSE(config.dirty) << "storing the same text again is no change";
  EXPECT_EQ(config.raw("keyboard.a"), "[\"X\"]");
  EXPECT_EQ(config.raw("keyboard.b"), std::nullopt);
  // Erasing a key that isn't there reports false and leaves the registry unmarked.
  EXPECT_FALSE(config.erase_raw("keyboard.b"));
  EXPECT_FALSE(config.dirty);
  EXPECT_TRUE(config.erase_raw("keyboard.a"));
  EXPECT_TRUE(config.dirty);

  // The path holds two backslashes and two double quotes. Each gets a backslash in the stored
  // text, and reading it back must remove exactly those.
  const std::string path = "C:\\fonts\\\"GS\".sf2";
  config.set_string("audio.soundfont", path);
  EXPECT_EQ(config.raw("audio.soundfont"), "\"C:\\\\fonts\\\\\\\"GS\\\".sf2\"");
  EXPECT_EQ(config.string_value("audio.soundfont", "fallback"), path);
  // A bare number is not a quoted string, so string_value falls back just as it does for a missing
  // key.
  config.set_raw("audio.soundfont", "2");
  EXPECT_EQ(config.string_value("audio.soundfont", "fallback"), "fallback");
  EXPECT_EQ(config.string_value("audio.other", "fallback"), "fallback");
}

TEST(Config, QuotingKeepsEveryByteOnOneLine) {
  std::string every_byte;
  for (int i = 1; i < 256; ++i) every_byte += static_cast<char>(i);
  // The zero byte comes last, so quoting code that stops at a terminator would lose it and fail
  // the round trip below.
  every_byte += '\0';
  const std::string quoted = quote_setting_string(every_byte);
  for (const char c : quoted) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // the cast.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int(byte) << " left raw";
  }
  EXPECT_EQ(unquote_setting_string(quoted), every_byte);

  // Plain texts keep the plain form.
  EXPECT_EQ(quote_setting_string("soundfonts/GeneralUser-GS.sf2"),
            "\"soundfonts/GeneralUser-GS.sf2\"");
  EXPECT_EQ(quote_setting_string("a\nb\t\"c\"\\"), "\"a\\nb\\t\\\"c\\\"\\\\\"");
  EXPECT_EQ(quote_setting_string(std::string("\x01\x7F", 2)), "\"\\u0001\\u007F\"");
}

TEST(Config, UnquoteCases) {
  // nullopt means that the text is not enclosed in double quotes, which differs from the empty
  // string that a bare pair of quotes gives. Inside the quotes nothing is refused: an escape that
  // can't be read loses its backslash and the rest is copied.
  const struct {
    std::string text;
    std::optional<std::string> result;
  } cases[] = {
      {"\"\"", ""},
      {"\"", std::nullopt},
      {"x", std::nullopt},
      {"'a'", std::nullopt},
      {"\"a\" ", std::nullopt},
      {"\"a\\\\b\"", "a\\b"},
      {"\"a\\\"b\"", "a\"b"},
      {"\"a\\qb\"", "aqb"},         // an unknown escape gives the byte itself
      {"\"abc\\\"", "abc\\"},       // a backslash right before the closing quote stays
      {"\"a\"b\"", "a\"b"},         // an unescaped inner quote is copied
      {"\"\\u00e9\"", "\xC3\xA9"},  // TOML's escapes: é
      {"\"\\U0001F600\"", "\xF0\x9F\x98\x80"},
      {"\"\\u12\"", "u12"},      // too short for \u: the letter stands for itself
      {"\"\\uD800\"", "uD800"},  // a surrogate is no character
      {"\"a\\nb\\r\\t\\b\\f\"", "a\nb\r\t\b\f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unquote_setting_string(c.text), c.result) << "unquoting [" << c.text << "]";
  }
}

TEST(Config, OverlongHelpCountsPlaceholdersAsOneCharacter) {
  Config config;
  // 46 characters are the most that fit, so the texts here sit exactly at the limit or one above
  // it.
  const std::string fits(46, 'a');
  const std::string too_long(47, 'b');
  config.add_bool("t.fits", "T", "", fits, false);
  config.add_bool("t.long", "T", "", too_long, false);
  // "{Fullscreen}" counts as one character: with 45 more the text reaches 46 and fits, with 46
  // more it reaches 47. A brace that is not closed is an ordinary character, so "{" and 46 letters
  // are too long as well.
  config.add_bool("t.placeholder", "T", "", "{Fullscreen}" + std::string(45, 'c'), false);
  config.add_bool("t.placeholder_long", "T", "", "{Fullscreen}" + std::string(46, 'd'), false);
  config.add_bool("t.open_brace", "T", "", "{" + std::string(46, 'e'), false);
  // The help of each single choice is measured too and reported under the key of its setting.
  config.add_enum("t.choices", "T", "", "", {"a", "b"}, {}, 0).choice_help = {fits, too_long};
  // The report follows the order of registration and shows each text as written, with its
  // placeholder.
  EXPECT_EQ(config.overlong_help(),
            (std::vector<std::string>{
                "t.long: " + too_long, "t.placeholder_long: {Fullscreen}" + std::string(46, 'd'),
                "t.open_brace: {" + std::string(46, 'e'), "t.choices: " + too_long}));
}

}  // namespace
}  // namespace tamrok
