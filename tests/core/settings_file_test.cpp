// The settings file: the writer's exact layout, the reader's grammar and warnings, round trips
// of every setting and of awkward strings and keys, and a check by Python's TOML reader.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/settings.h"
#include "support/temp_home.h"

namespace tamrok {
namespace {

constexpr const char* kHeader =
    "# Tamrok settings (docs/CONFIG.md), written by the options menu. Values edited here are kept\n"
    "# (comments are rewritten). A missing key means its registered default.\n";

// The registry most reader cases run against.
struct Fixture {
  // Must stay the first member: the references below are initialised in declaration order by calls
  // on it. They are kept while more settings are added, so later additions must not move the
  // earlier ones.
  Config config;
  CVar& fullscreen = config.add_bool("video.fullscreen", "Video", "Fullscreen", "", false);
  CVar& pacing = config.add_enum("video.pacing", "Video", "Performance", "",
                                 {"exact", "smooth", "lospec"}, {}, 1);
  CVar& width = config.add_int("video.window_width", "Video", "", "", 1120, 448, 16384, 1, "");
  CVar& eleven = config.add_int("test.eleven", "Test", "", "", 3, 1, 11, 1, "");
  CVar& on_switch = make_switch();
  CVar& listed = make_listed();

  CVar& make_switch() {
    CVar& var = config.add_int("test.switch", "Test", "", "", 40, 0, 40, 1, "");
    // A switch knows two states, 0 and this value. Any number that does not round to 0 is stored
    // as 40, so 7 gives 40 and 0.4 gives 0.
    var.on_value = 40;
    var.values = {40, 0};
    return var;
  }
  CVar& make_listed() {
    CVar& var = config.add_int("test.listed", "Test", "", "", 0, 0, 10, 1, "");
    // Only these values can be stored, and a number between them goes to the nearest: 5 is 2 away
    // from 3 and 3 away from 8, so it gives 3, while 6 gives 8.
    var.values = {0, 3, 8};
    return var;
  }
};

TEST(SettingsFile, WorkedExampleIsWrittenExactly) {
  Config config;
  config.add_bool("video.fullscreen", "Video", "Fullscreen", "Fill the display ({Fullscreen})",
                  false);
  // Writes to the setting just added, without going through set(). The comment in the file must
  // still name the default, false, while the line holds the new value.
  config.vars.back().value = 1;
  config.add_enum("video.pacing", "Video", "Performance", "", {"exact", "smooth", "lospec"}, {}, 1);
  config.add_int("audio.master_volume", "Audio", "Master Volume", "Overall volume", 100, 0, 100, 10,
                 "");
  config.vars.back().value = 75;
  // This key is not registered. It is written without a comment, after the registered keys of its
  // section.
  config.set_string("audio.soundfont", "soundfonts/GeneralUser-GS.sf2");
  EXPECT_EQ(config.to_toml(),
            std::string(kHeader) +
                "\n"
                "[video]\n"
                "# Fullscreen: Fill the display ({Fullscreen}) (default false)\n"
                "fullscreen = true\n"
                "# Performance (\"exact\" | \"smooth\" | \"lospec\"; default \"smooth\")\n"
                "pacing = \"smooth\"\n"
                "\n"
                "[audio]\n"
                "# Master Volume: Overall volume (0-100, default 100)\n"
                "master_volume = 75\n"
                "soundfont = \"soundfonts/GeneralUser-GS.sf2\"\n");

  EXPECT_EQ(Config().to_toml(), kHeader) << "an empty registry gives just the header";

  // Covers the comment line when parts of it are empty: without label and help only the
  // parenthesis remains, and with one of them no stray colon or space appears. A negative minimum
  // is printed as it is, giving -10-10.
  Config comments;
  comments.add_bool("a.plain", "A", "", "", true);
  comments.add_bool("a.help_only", "A", "", "Help", false);
  comments.add_int("a.range", "A", "Label", "", -3, -10, 10, 1, "");
  // The default, 4, is beyond the single choice, so there is no id to write, and both the comment
  // and the value show an empty string instead of reading past the list.
  comments.add_enum("a.no_id", "A", "", "", {"x"}, {}, 4);
  EXPECT_EQ(comments.to_toml(), std::string(kHeader) +
                                    "\n[a]\n"
                                    "# (default true)\n"
                                    "plain = true\n"
                                    "# Help (default false)\n"
                                    "help_only = false\n"
                                    "# Label (-10-10, default -3)\n"
                                    "range = -3\n"
                                    "# (\"x\"; default \"\")\n"
                                    "no_id = \"\"\n");
}

// Each text is read into a fresh registry and checked three ways: the stored value, the exact
// warnings with their line numbers, and the dirty mark. A value of the wrong kind keeps the
// default and warns, while a number out of range is clamped without a warning.
TEST(SettingsFile, ValueTextsAndTheirWarnings) {
  // Lies far outside the range of any setting used here, so it cannot be mistaken for an expected
  // value.
  constexpr std::int64_t kUnchanged = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string text;
    const char* key;
    std::int64_t stored;  // kUnchanged: the registered default stays
    std::vector<std::string> warnings;
  };
  const std::string width = "[video]\nwindow_width = ";
  // Numbers are rounded to the nearest integer and then clamped: 2_000.5 gives 2001, and 12.5 ends
  // at the minimum 448. Numbers too large for an integer or a double go to the limit on their
  // side. An exponent needs a decimal point before it, so 1.5e3 is read and 1e3 is refused. A bare
  // .5 is read, but -.5 is not. A malformed header leaves the section before it in force, while [
  // ] is accepted and leaves the section, so the key after it no longer belongs to video.
  const Case cases[] = {
      {"[video]\npacing = lospec",
       "video.pacing",
       kUnchanged,
       {"line 2: video.pacing: unknown choice lospec"}},
      {"[video]\npacing = \"fast\"",
       "video.pacing",
       kUnchanged,
       {"line 2: video.pacing: unknown choice \"fast\""}},
      {"[video]\npacing = \"Exact\"",
       "video.pacing",
       kUnchanged,
       {"line 2: video.pacing: unknown choice \"Exact\""}},
      {"[video]\npacing = \"lospec\" # comment", "video.pacing", 2, {}},
      {"[video]\n\nfullscreen = True",
       "video.fullscreen",
       kUnchanged,
       {"line 3: video.fullscreen: expected true or false"}},
      {"[video]\nfullscreen = \"true\"",
       "video.fullscreen",
       kUnchanged,
       {"line 2: video.fullscreen: expected true or false"}},
      {"[video]\nfullscreen = true", "video.fullscreen", 1, {}},
      {width + "1_000", "video.window_width", 1000, {}},
      {width + "2_000.5", "video.window_width", 2001, {}},
      {width + "12.5", "video.window_width", 448, {}},
      {width + "99999999999", "video.window_width", 16384, {}},
      {width + "99999999999999999999999", "video.window_width", 16384, {}},
      {width + "-99999999999999999999999", "video.window_width", 448, {}},
      {width + "+800", "video.window_width", 800, {}},
      {width + "1.5e3", "video.window_width", 1500, {}},
      {width + "1.0e30", "video.window_width", 16384, {}},
      {width + "-1.0e30", "video.window_width", 448, {}},
      {width + "1.0e999", "video.window_width", 16384, {}},
      {width + "1000.", "video.window_width", 1000, {}},
      {width + "0x20",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width + "1e3",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width + "\"800\"",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width, "video.window_width", kUnchanged, {"line 2: video.window_width: expected a number"}},
      {width + "-.5",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width + "1.5e",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width + "nan",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {width + "12 px",
       "video.window_width",
       kUnchanged,
       {"line 2: video.window_width: expected a number"}},
      {"[test]\neleven = 5.5", "test.eleven", 6, {}},
      {"[test]\neleven = 1.49999", "test.eleven", 1, {}},
      {"[test]\neleven = -0.5", "test.eleven", 1, {}},
      {"[test]\neleven = .5", "test.eleven", 1, {}},
      {"[test]\nswitch = 7", "test.switch", 40, {}},
      {"[test]\nswitch = 0", "test.switch", 0, {}},
      {"[test]\nswitch = 0.4", "test.switch", 0, {}},
      {"[test]\nswitch = 1.0e30", "test.switch", 40, {}},
      {"[test]\nlisted = 5", "test.listed", 3, {}},
      {"[test]\nlisted = 6", "test.listed", 8, {}},
      {"[video]\nfullscreen true",
       "video.fullscreen",
       kUnchanged,
       {"line 2: expected key = value"}},
      // Headers: spaces inside the brackets are trimmed; malformed ones keep the section.
      {"[ video ]\nfullscreen = true", "video.fullscreen", 1, {}},
      {"[video]\n[]\nfullscreen = true", "video.fullscreen", 1, {"line 2: bad section header"}},
      {"[video]\n[audio\nfullscreen = true", "video.fullscreen", 1, {"line 2: bad section header"}},
      {"[video]\n[audio] x\nfullscreen = true",
       "video.fullscreen",
       1,
       {"line 2: bad section header"}},
      {"[video]\n[ ]\nfullscreen = true", "video.fullscreen", kUnchanged, {}},
      {"[video]\n\"fullscreen\" = true", "video.fullscreen", 1, {}},
      {"[\"video\"]\nfullscreen = true", "video.fullscreen", 1, {}},
      {"video.fullscreen = true", "video.fullscreen", 1, {}},
      // CR LF line ends, and later lines win.
      {"[video]\r\nfullscreen = true\r\nfullscreen = false\r\nfullscreen = yes\r\n",
       "video.fullscreen",
       0,
       {"line 4: video.fullscreen: expected true or false"}},
      {"# only comments\n\n   \t\n[video] # trailing\nwindow_width = 900 # px\n",
       "video.window_width",
       900,
       {}},
  };
  for (const Case& c : cases) {
    // A new registry for each case, so that no value or loaded key carries over from the one
    // before.
    Fixture f;
    std::vector<std::string> warnings;
    f.config.from_toml(c.text, &warnings);
    const CVar* var = f.config.find(c.key);
    ASSERT_NE(var, nullptr);
    // The default is taken from the registry, so the table does not have to repeat it for each
    // refused value.
    const std::int64_t expected = c.stored == kUnchanged ? var->default_value : c.stored;
    EXPECT_EQ(var->value, expected) << "reading [" << c.text << "]";
    EXPECT_EQ(warnings, c.warnings) << "reading [" << c.text << "]";
    EXPECT_FALSE(f.config.dirty) << "reading never marks the registry";
  }
}

TEST(SettingsFile, KeyLinesAreRecordedEvenWhenRejected) {
  Fixture f;
  // The first key is registered but has a bad value, and the second is not registered at all. Both
  // must count as loaded, because that records the presence of the line and not its success.
  f.config.from_toml("[video]\nfullscreen = maybe\n[test]\nunknown = 1\n");
  EXPECT_TRUE(f.config.loaded("video.fullscreen"));
  EXPECT_TRUE(f.config.loaded("test.unknown"));
  EXPECT_FALSE(f.config.loaded("video.pacing"));
  // Loaded keys add up over several reads, so the registry cannot tell from them which file a key
  // came from.
  f.config.from_toml("[test]\nother = 2\n");
  EXPECT_TRUE(f.config.loaded("video.fullscreen")) << "a second read adds, never forgets";
}

// An unregistered value is kept as text, quotes included, once its comment and outer spaces are
// cut. A # inside double quotes is part of the value, and an escaped quote does not end the
// string. The line is split at the first equals sign, so the value of math keeps the second one.
TEST(SettingsFile, CommentsAndStringsInRawEntries) {
  Fixture f;
  f.config.from_toml(
      "[test]\n"
      "hash = \"a#b\" # comment\n"
      "single = 'a#b' # comment\n"
      "escaped = \"a\\\"#b\" # comment\n"
      "list = [\"x\", \"y\"]\n"
      "math = 1 = 2\n");
  EXPECT_EQ(f.config.raw("test.hash"), "\"a#b\"");
  EXPECT_EQ(f.config.raw("test.single"), "'a") << "single quotes do not protect a #";
  EXPECT_EQ(f.config.raw("test.escaped"), "\"a\\\"#b\"");
  EXPECT_EQ(f.config.raw("test.list"), "[\"x\", \"y\"]");
  EXPECT_EQ(f.config.raw("test.math"), "1 = 2");
  EXPECT_FALSE(f.config.dirty);
}

// The part of a key before its first dot names its section. Registered sections come first in the
// order of registration, here video and audio, and the others follow by name, whatever their order
// in the file read.
TEST(SettingsFile, RawEntriesGoToTheirSections) {
  Config config;
  config.add_bool("video.fullscreen", "Video", "", "", false);
  config.add_bool("audio.mute", "Audio", "", "", false);
  // The first line stands before any header, so its key is plain fullscreen, a different one from
  // the registered video.fullscreen, which must keep its default.
  config.from_toml(
      "fullscreen = true\n"
      "[keyboard]\na = [\"X\"]\n"
      "[gamepad]\na = [\"south\"]\n"
      "[video]\nextra = 1\n"
      "[a]\nb.c = 2\n");
  EXPECT_EQ(config.raw("fullscreen"), "true");
  EXPECT_EQ(config.raw("a.b.c"), "2");
  const std::string text = config.to_toml();
  // Keys outside any section come first: after a header they would change their key.
  EXPECT_EQ(text, std::string(kHeader) +
                      "\nfullscreen = true\n"
                      "\n[video]\n# (default false)\nfullscreen = false\nextra = 1\n"
                      "\n[audio]\n# (default false)\nmute = false\n"
                      "\n[a]\nb.c = 2\n"
                      "\n[gamepad]\na = [\"south\"]\n"
                      "\n[keyboard]\na = [\"X\"]\n");
  // Reading the written text into an equal registry must give the same entries and, written once
  // more, the same bytes.
  Config again;
  again.add_bool("video.fullscreen", "Video", "", "", false);
  again.add_bool("audio.mute", "Audio", "", "", false);
  again.from_toml(text);
  EXPECT_EQ(again.raw_entries, config.raw_entries);
  // Had the line without a section been written below the video header, it would now have set this
  // to 1.
  EXPECT_EQ(again.find("video.fullscreen")->value, 0);
  EXPECT_EQ(again.to_toml(), text);
}

// A hidden setting is saved like any other. The override for one run, 2000, must not reach the
// file, or it would turn into the stored value at the next start.
TEST(SettingsFile, StoredValuesAreWrittenNeverOneRunValues) {
  Config config;
  CVar& hidden = config.add_int("video.window_width", "Video", "", "", 1120, 448, 16384, 1, "");
  hidden.hidden = true;
  config.set(hidden, 900);
  config.override_session(hidden, 2000);
  const std::string text = config.to_toml();
  EXPECT_NE(text.find("window_width = 900\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("2000\n"), std::string::npos) << text;

  // The setting is hidden in this registry as well, which shows that the reader does not pass over
  // hidden settings.
  Config fresh;
  fresh.add_int("video.window_width", "Video", "", "", 1120, 448, 16384, 1, "").hidden = true;
  fresh.from_toml(text);
  EXPECT_EQ(fresh.find("video.window_width")->value, 900);
}

// A registry holding every setting at a value other than its default (where it has another).
void change_every_setting(Config& config) {
  // The kinds are tested in a fixed order, because a switch may have a list of values too, as
  // test.switch does. Whatever is picked must be a value that the setting can hold, or set() could
  // not store it unchanged and the round trip would prove less.
  for (CVar& var : config.vars) {
    std::int32_t other = var.default_value;
    if (var.type == CVar::kChoice) {
      // Takes the next choice and wraps at the end: with three choices, default 2 becomes 0. A
      // setting with a single choice stays at its default.
      other = (var.default_value + 1) % static_cast<std::int32_t>(var.choice_ids.size());
    } else if (var.on_value != 0) {
      // A switch goes to its other state: 0 becomes the on value, and anything else becomes 0.
      other = var.default_value == 0 ? var.on_value : 0;
    } else if (!var.values.empty()) {
      // Takes the first listed value that is not the default. With 0, 3 and 8 and the default 0
      // this is 3.
      for (const std::int32_t v : var.values) {
        if (v != var.default_value) {
          other = v;
          break;
        }
      }
    } else {
      // Goes to the maximum, or to the minimum when the default is already the maximum. If both
      // limits are equal, the value does not change.
      other = var.default_value == var.max ? var.min : var.max;
    }
    config.set(var, other);
  }
}

TEST(SettingsFile, EverySettingSurvivesTheFile) {
  const test::TempHome home;
  const std::string path = (home.path() / "tamrok.toml").string();
  // The first pass saves the defaults and the second the changed values. A reader that ignored the
  // file would pass the first, and only the second would catch it.
  for (const bool changed : {false, true}) {
    Config written;
    Settings().register_all(written, false);
    if (changed) change_every_setting(written);
    // Two unregistered entries travel with the settings, one a list kept as raw text and one a
    // string that has to be quoted.
    written.set_raw("keyboard.a", "[\"X\", \"Return\"]");
    written.set_string("audio.soundfont", "soundfonts/GeneralUser-GS.sf2");
    std::string error;
    ASSERT_TRUE(written.save(path, &error)) << error;
    EXPECT_FALSE(written.dirty);

    Config read;
    Settings().register_all(read, false);
    std::vector<std::string> warnings;
    ASSERT_TRUE(read.load(path, &warnings));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(read.dirty);
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(read.vars.size(), written.vars.size());
    int differing = 0;
    for (std::size_t i = 0; i < read.vars.size(); ++i) {
      EXPECT_EQ(read.vars[i].value, written.vars[i].value) << read.vars[i].key;
      // A setting at its default is written too, so each key must be found in the file in both
      // passes.
      EXPECT_TRUE(read.loaded(read.vars[i].key)) << read.vars[i].key;
      differing += read.vars[i].value != read.vars[i].default_value;
    }
    if (changed) {
      // The number must be changed when a setting is added or removed. It guards against
      // change_every_setting leaving settings at their defaults without anyone noticing.
      EXPECT_EQ(differing, 55) << "every setting but the fixed battle transparency moved";
    }
    EXPECT_EQ(read.raw_entries, written.raw_entries);
    EXPECT_EQ(read.to_toml(), test::read_text(path)) << "a second write is byte-identical";
  }
}

TEST(SettingsFile, AwkwardStringsAndKeysSurviveTheFile) {
  Config written;
  // The ids hold a quote, a line break and a comment sign. Choice 1, the one with the line break,
  // is selected, so it must be written escaped on one line and still be matched with its id on
  // reading.
  CVar& choice = written.add_enum("t.choice", "T", "", "", {"a\"b", "x\ny", "#"}, {}, 0);
  written.set(choice, 1);
  // These keys can only be written in quotes or lie at the edge of the section rule: no dot, a
  // leading dot, nothing after the dot, or two dots in a row. In the first value, the space after
  // \x7F ends the hex escape, which would otherwise take in the e of the next word.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"audio.soundfont", "/home/u/My \"Fonts\"\\GS\n#2\r\n\t\x01\x7F end é"},
      {"weird key.with = and #.x", "equals"},
      {"[bracket.key", "bracket"},
      {"top", "top level"},
      {".dot", "leading dot"},
      {"sec.\"quoted\"", "quoted name"},
      {"sec.", "empty name"},
      {"sec..x", "empty part"},
      {"a\nb.c\nd", "line breaks in keys"},
      {"sec.#", "hash key"},
      {"sec. padded ", "spaces around"},
  };
  for (const auto& [key, text] : strings) written.set_string(key, text);
  // A raw text is stored as given, but it may not add lines to the file.
  written.set_raw("keyboard.inject", "1\n[video]\nfullscreen = true");
  // The line break is inside a quoted string here, so it is written as the escape \n and the
  // meaning stays. In the entry above, it is outside quotes and becomes a space.
  written.set_raw("keyboard.list", "[\"a\nb\"]");

  const std::string text = written.to_toml();
  Config read;
  read.add_enum("t.choice", "T", "", "", {"a\"b", "x\ny", "#"}, {}, 0);
  std::vector<std::string> warnings;
  read.from_toml(text, &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front() << "\n" << text;
  EXPECT_EQ(read.find("t.choice")->value, 1) << text;
  // Two comparisons per key: the raw text must be the same as before the save, and unquoting it
  // must give the original string.
  for (const auto& [key, value] : strings) {
    EXPECT_EQ(read.raw(key), written.raw(key)) << "key [" << key << "] in\n" << text;
    EXPECT_EQ(read.string_value(key, "?"), value) << "key [" << key << "] in\n" << text;
  }
  EXPECT_EQ(read.raw("keyboard.inject"), "1 [video] fullscreen = true");
  EXPECT_EQ(read.raw("video.fullscreen"), std::nullopt) << "no key was smuggled in";
  EXPECT_EQ(read.string_value("keyboard.list", ""), "") << "a list does not unquote";
  EXPECT_EQ(read.raw("keyboard.list"), "[\"a\\nb\"]");
  // The two added are the keyboard entries. The registered t.choice is not a raw entry, so any
  // other number means that a key was lost, split or invented.
  EXPECT_EQ(read.raw_entries.size(), strings.size() + 2);
  // Writing the same registry twice must give the same text, so writing may not change what it
  // writes.
  EXPECT_EQ(read.to_toml(), read.to_toml());
  // Goes through the file form a second time, which would show an escape that is added again on
  // every save.
  Config again;
  again.add_enum("t.choice", "T", "", "", {"a\"b", "x\ny", "#"}, {}, 0);
  again.from_toml(read.to_toml());
  EXPECT_EQ(again.to_toml(), read.to_toml()) << "the written form is stable";
}

TEST(SettingsFile, LoadAndSave) {
  const test::TempHome home;
  Fixture f;
  // A missing file gives false and leaves no key marked as loaded, so the defaults stay in force.
  EXPECT_FALSE(f.config.load((home.path() / "missing.toml").string()));
  EXPECT_TRUE(f.config.loaded_keys.empty());

  // A file larger than one read block.
  std::string big(10000, '#');
  // The setting stands behind 10000 bytes of comment on one line. It is read correctly only if the
  // blocks are joined before the text is split into lines.
  big += "\n[video]\nwindow_width = 1234\n";
  test::write_bytes(home.path() / "big.toml", big);
  std::vector<std::string> warnings;
  EXPECT_TRUE(f.config.load((home.path() / "big.toml").string(), &warnings));
  EXPECT_EQ(f.width.value, 1234);
  EXPECT_TRUE(warnings.empty());

  // set() marks the registry as changed. The failed save below can show that it keeps the mark
  // only if the mark is there first.
  f.config.set(f.fullscreen, 1);
  ASSERT_TRUE(f.config.dirty);
  std::string error;
  const std::string nowhere = (home.path() / "no-such-folder" / "tamrok.toml").string();
  EXPECT_FALSE(f.config.save(nowhere, &error));
  EXPECT_TRUE(f.config.dirty) << "a failed save leaves the registry marked";
  // Named by the path the user knows and the missing folder, not by the temporary file.
  EXPECT_EQ(error, "cannot write " + nowhere + ": the folder " +
                       (home.path() / "no-such-folder").string() + " is missing");

  const std::string path = (home.path() / "tamrok.toml").string();
  // The path already holds other text, so the save must replace it completely and not add to it.
  test::write_bytes(path, "previous");
  // The error text is optional, and passing null must not disturb a successful save.
  EXPECT_TRUE(f.config.save(path, nullptr));
  EXPECT_FALSE(f.config.dirty);
  EXPECT_EQ(test::read_text(path), f.config.to_toml());
}

TEST(SettingsFile, ReadOnlyFileIsLeftAloneWithOneWarning) {
  const test::TempHome home;
  Fixture f;
  const std::string path = (home.path() / "tamrok.toml").string();
  test::write_bytes(path, "# mine\n");
  // On POSIX, renaming a new file over this one needs write permission on the folder only. Mode
  // 0444 alone would therefore not stop a writer that works through a temporary file, and the save
  // has to look at the file itself.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  f.config.set(f.fullscreen, 1);
  std::string error;
  EXPECT_FALSE(f.config.save(path, &error));
  EXPECT_TRUE(f.config.file_read_only);
  EXPECT_EQ(error, path + " is read-only");
  // A second try must fail as well and leave the content as it was, even though the registry still
  // has a change to store.
  EXPECT_FALSE(f.config.save(path, &error));
  EXPECT_EQ(test::read_text(path), "# mine\n");
  EXPECT_EQ(f.fullscreen.current(), 1) << "the setting stays for the run";
}

// The three bytes before the bracket are the UTF-8 byte order mark. If they were kept, the first
// line would not begin with a bracket, and fullscreen would be read without its section and end up
// among the raw entries.
TEST(SettingsFile, ByteOrderMarkIsSkipped) {
  Fixture f;
  std::vector<std::string> warnings;
  f.config.from_toml("\xEF\xBB\xBF[video]\nfullscreen = true\n", &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(f.fullscreen.value, 1);
  EXPECT_TRUE(f.config.raw_entries.empty()) << f.config.raw_entries.begin()->first;
}

// The key splitter and the comment cutter agree on what is quoted, so each raw line read from
// a file comes back the same after a save and a load.
TEST(SettingsFile, RawLinesWithQuotesInKeysSurviveTheFile) {
  // The key and value are what the reader should hold after parsing: the key without its quotes,
  // and the value as raw text with them.
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
  // A quote inside an unquoted key is an ordinary character, so in the first line the # after the
  // equals sign starts a comment and the value is empty. A key that begins with a quote protects
  // its #. A lone CR does not end a line, and a string that is never closed keeps the rest of the
  // line, # included.
  const Case cases[] = {
      {"x\"=#\"", "x\"", ""},
      {"x\" = \"a#b\" # note", "x\"", "\"a#b\""},
      {"\"q#\" = 1 # note", "q#", "1"},
      {"k = a\rb", "k", "a\rb"},
      {"k = \"open # no close", "k", "\"open # no close"},
  };
  for (const Case& c : cases) {
    Config first;
    first.from_toml(c.line);
    // Comparing with an optional tells an entry with an empty value, as in the first case, from a
    // key that was not stored.
    EXPECT_EQ(first.raw(c.key), std::optional<std::string>(c.value)) << c.line;
    Config second;
    second.from_toml(first.to_toml());
    EXPECT_EQ(second.raw_entries, first.raw_entries) << c.line << "\nwritten:\n" << first.to_toml();
  }
  // A quoted key that is never closed swallows the equals sign, so the line has no key at all. It
  // gives one warning and nothing is stored.
  Config unclosed;
  std::vector<std::string> warnings;
  unclosed.from_toml("\"open = 1 # x", &warnings);
  EXPECT_TRUE(unclosed.raw_entries.empty());
  EXPECT_EQ(warnings.size(), 1u);
}

// Python's TOML reader is the independent judge of what the writer produces.
std::string json_string(const std::string& text) {
  // Must escape just as json.dumps does with ensure_ascii off, because the two texts are compared
  // byte by byte. Bytes from 0x20 up, including 0x7F and the UTF-8 bytes of é, pass through
  // unchanged.
  std::string out = "\"";
  for (const char c : text) {
    // char may be signed, and then the bytes of é would be negative and be taken for control
    // characters by the comparison with 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Returns the command's standard output. If the shell cannot be started, the result is empty, and
// the comparison in the caller then fails.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    // A failed command leaves a mark in the text, so it cannot pass as a result even when all the
    // expected lines were printed.
    if (pclose(pipe) != 0) out += "\n(exit status not zero)";
  }
  return out;
}

TEST(SettingsFile, PythonTomlReaderAgrees) {
  // tomllib is part of Python's standard library only from version 3.11 on, so an older python3
  // leads to a skip and not to a failure.
  if (std::system("python3 -c 'import tomllib' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 with tomllib is not available";
  }
  const test::TempDir dir;
  Config config;
  Settings().register_all(config, true);
  change_every_setting(config);
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"audio.soundfont", "C:\\fonts\\\"GS\".sf2\n#x\t\x01\x7F é"},
      {"gamepad.my key", "spaced key"},
      {"keyboard.a=b", "equals in a key"},
  };
  for (const auto& [key, text] : strings) config.set_string(key, text);
  // The # is inside a string of the list, so an independent reader must not see a comment there.
  // The text has the spacing that json.dumps gives a list, which allows the same text to be
  // expected below.
  config.set_raw("keyboard.x1", "[\"Z\", \"Keypad #\"]");
  const std::string file = (dir.path() / "tamrok.toml").string();
  ASSERT_TRUE(config.save(file));

  // Builds the lines the script should print, one key=value for each entry: true or false for a
  // switch, plain digits for an integer, and the quoted id, not its index, for a choice.
  std::string expected;
  for (const CVar& var : config.vars) {
    std::string value;
    if (var.type == CVar::kOnOff) {
      value = var.value ? "true" : "false";
    } else if (var.type == CVar::kInteger) {
      value = std::to_string(var.value);
    } else {
      value = json_string(var.choice_ids[static_cast<std::size_t>(var.value)]);
    }
    expected += var.key + "=" + value + "\n";
  }
  for (const auto& [key, text] : strings) expected += key + "=" + json_string(text) + "\n";
  expected += "keyboard.x1=[\"Z\", \"Keypad #\"]\n";

  const std::string script = (dir.path() / "flatten.py").string();
  // The script walks the nested tables and joins their names with dots, which gives back the
  // registry's full keys. Each value is printed as JSON on one line, so line breaks inside strings
  // cannot split an entry.
  test::write_bytes(
      script,
      "import json, sys, tomllib\n"
      "with open(sys.argv[1], 'rb') as f:\n"
      "    data = tomllib.load(f)\n"
      "def walk(prefix, table):\n"
      "    for key, value in table.items():\n"
      "        if isinstance(value, dict):\n"
      "            walk(prefix + key + '.', value)\n"
      "        else:\n"
      "            print(prefix + key + '=' + json.dumps(value, ensure_ascii=False))\n"
      "walk('', data)\n");
  // The encoding is set so that é is printed as UTF-8 whatever the locale. Standard error is
  // joined to the output, so a parse error from Python appears in the failure message.
  const std::string seen =
      run("PYTHONIOENCODING=utf-8 python3 '" + script + "' '" + file + "' 2>&1");
  // Python lists keys in file order, as the registry writes them; compare as sets of lines.
  auto lines = [](const std::string& text) {
    // Sorting keeps repeated lines, so an entry that is printed twice still makes the two sides
    // differ.
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find('\n', pos);
      // For a last line without a line break, end is npos, and the large count that results makes
      // substr take the rest of the text.
      out.push_back(text.substr(pos, end - pos));
      pos = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(lines(seen), lines(expected)) << "python3 read:\n"
                                          << seen << "\nfrom:\n"
                                          << test::read_text(file);
}

}  // namespace
}  // namespace tamrok
