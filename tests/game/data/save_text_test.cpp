// A save slot as text: every field round-trips, the text is TOML that other tools read with the
// same values, host names travel with it, and every reading error names the line or the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/data/save_fields.h"
#include "game/data/save_text.h"
#include "game/data/save_toml.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

// The tests turn a payload into text with save_to_text, often change one line of it, and read it
// back with save_from_text, then compare the bytes or the exact error message. busy_payload
// supplies varied bytes, so a field read from the wrong place shows up as a wrong value. with_line
// makes the edits and read_error collects the message of a text that must fail. Many expected
// messages hold line numbers worked out from the unedited text, so an edit that adds lines has to
// be counted in. Payload offsets written as numbers follow the save's layout, in which the four
// members come first at 31 bytes each.
std::vector<std::uint8_t> busy_payload() {
  std::vector<std::uint8_t> payload(kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    // 37 is odd, so 256 bytes in a row take 256 different values. The shifted part moves each
    // further block by one: byte 0 is 0 and byte 256 is 1, so a field read 256 bytes off doesn't
    // pass.
    payload[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
  }
  // Reading always puts these two bytes back, so the round trip only matches if the payload has
  // them from the start.
  payload[kSaveMarkerAt] = kSaveMarker0;
  payload[kSaveMarkerAt + 1] = kSaveMarker1;
  // Member 1's name: katakana ア, full-width Ａ, the blank, a byte without a character.
  payload[1] = 0x50;
  payload[2] = 0xA1;
  payload[3] = 0xD9;
  payload[4] = 0xD1;
  return payload;
}

// `text` with the first line starting with `from` replaced by `to` (whole line).
std::string repeated(const std::string& part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Works on its own copy of the text, so one base text serves many cases. An empty replacement
// leaves a blank line and later line numbers stay as they were; a replacement with a line break in
// it moves them down by one.
std::string with_line(std::string text, const std::string& from, const std::string& to,
                      std::size_t after = 0) {
  // The line break in front ties the match to the start of a line, so "name = " can't match inside
  // "host_name = ". It also means the very first line of the text can't be found.
  const std::size_t at = text.find("\n" + from, after);
  // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to
  // return a string.
  EXPECT_NE(at, std::string::npos) << from;
  const std::size_t end = text.find('\n', at + 1);
  // The length leaves out the line breaks at both ends, so the neighbouring lines stay whole.
  return text.replace(at + 1, end - at - 1, to);
}

// The payload goes in empty and must come out empty, so a reader that fills it before it meets the
// error is caught here for every case.
std::string read_error(const std::string& text) {
  std::vector<std::uint8_t> payload;
  std::string error;
  EXPECT_FALSE(save_from_text(text, payload, &error)) << text;
  EXPECT_TRUE(payload.empty()) << "nothing handed out on failure";
  return error;
}

TEST(SaveText, FieldTableCoversEveryPayloadByteOnce) {
  std::string error;
  // A byte in no field would be lost in a save, and a byte in two fields could be set twice with
  // different values.
  EXPECT_TRUE(save_fields_cover_payload(&error)) << error;
}

TEST(SaveText, EveryPayloadByteRoundTrips) {
  const std::vector<std::uint8_t> payload = busy_payload();
  const HostNames empty{};
  // A null pointer means no host names at all, while the empty set means names that are all blank.
  // The text differs, but the bytes must come back the same either way.
  for (const HostNames* names : {static_cast<const HostNames*>(nullptr), &empty}) {
    const std::string text = save_to_text(payload, names);
    std::vector<std::uint8_t> back;
    // Filled with "x" so that names the reader doesn't touch are told apart from names it clears.
    HostNames read{"x", "x", "x", "x"};
    std::string error;
    ASSERT_TRUE(save_from_text(text, back, &error, &read)) << error;
    for (std::size_t i = 0; i < payload.size(); ++i) {
      ASSERT_EQ(back[i], payload[i])
          << "payload byte " << i << " (RAM 0x" << std::hex << 0xD000 + i << ")";
    }
    if (names != nullptr) {
      EXPECT_EQ(read, empty) << "host_name = \"\" keeps the game's own four bytes";
      EXPECT_NE(text.find("host_name = \"\""), std::string::npos);
    } else {
      // The four bytes 0x50, 0xA1, 0xD9 and 0xD1 as text. The last has no character and is written
      // as U+E0D1, that is 0xE000 + 0xD1, so it can be turned back into the same byte.
      EXPECT_EQ(read[0], "アＡ\u3000\uE0D1") << "without names the game name stands as text";
    }
  }
  // A payload of the wrong length gives an empty text, not a partial save.
  EXPECT_EQ(save_to_text(std::vector<std::uint8_t>(1080), nullptr), "");
}

TEST(SaveText, MarkerIsAlwaysSetAndNotInTheText) {
  std::vector<std::uint8_t> payload = busy_payload();
  payload[kSaveMarkerAt] = 0;
  payload[kSaveMarkerAt + 1] = 0;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(save_from_text(save_to_text(payload, nullptr), back));
  // Written as numbers and not as the constants, so a changed constant fails here.
  EXPECT_EQ(back[kSaveMarkerAt], 0x1B);
  EXPECT_EQ(back[kSaveMarkerAt + 1], 0xE4);
}

TEST(SaveText, HostNamesReplaceTheGameNameAndRebuildItsBytes) {
  const std::vector<std::uint8_t> payload = busy_payload();
  // Member 1's name holds a quote and a backslash, which need escaping; member 3's has a character
  // the game can't show. The two empty names must come back empty.
  const HostNames names{"Ilsa\"\\", "", "ＡＢ€Ｂ", ""};
  const std::string text = save_to_text(payload, &names);
  // In the text the line reads name = "Ilsa\"\\", with a backslash before the quote and before the
  // backslash.
  EXPECT_NE(text.find("name = \"Ilsa\\\"\\\\\"\n"), std::string::npos) << text;
  std::vector<std::uint8_t> back;
  HostNames read;
  std::string error;
  ASSERT_TRUE(save_from_text(text, back, &error, &read)) << error;
  EXPECT_EQ(read, names);
  // I, l, s, a as the game's nearest capitals; a character without a glyph becomes the blank.
  std::vector<std::uint8_t> member3(back.begin() + 63, back.begin() + 67);
  // Member 3's name starts at 2 * 31 + 1 = 63. 0xA1 and 0xA2 are the full-width A and B, and the
  // euro sign turns into the blank, 0xD9.
  EXPECT_EQ(member3, (std::vector<std::uint8_t>{0xA1, 0xA2, 0xD9, 0xA2}));
  // The payload has katakana 0x50 here, so an unchanged byte would mean the host name was ignored.
  EXPECT_NE(back[1], payload[1]) << "member 1's bytes come from the host name, not the payload";
}

TEST(SaveText, IsTomlWithTheSameValues) {
  // The check needs an outside TOML reader, so without one it is skipped, not failed.
  if (std::system("python3 -c 'import tomllib' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 with tomllib is not available";
  }
  const std::vector<std::uint8_t> payload = busy_payload();
  // Quotes and backslashes inside a name show that the escapes mean the same to another TOML
  // reader.
  const HostNames names{"", "Mab \"the\" \\bold\\", "", ""};
  test::TempDir dir;
  test::write_bytes(dir / "slot.toml", save_to_text(payload, &names));
  // Prints one value of each kind on a single line with | between them. The order must match the
  // expected string built below.
  const std::string script =
      "import sys, tomllib\n"
      "d = tomllib.load(open(sys.argv[1], 'rb'))\n"
      "m = d['member']\n"
      "print(d['format'], d['party']['gold'], d['party']['inventory'][1],\n"
      "      d['location']['vehicles'][2], d['progress']['event_flags'][:6],\n"
      "      d['config']['field_options'], len(m), m[1]['name'], m[3]['hp_max'],\n"
      "      m[0]['equipment'][7], len(m[2]['queues']), sep='|')\n";
  test::write_bytes(dir / "read.py", script);
  const std::string out = (dir / "out.txt").string();
  // Errors go to the same file as the output, so a failing script's own message appears in the
  // test result.
  ASSERT_EQ(std::system(("python3 '" + (dir / "read.py").string() + "' '" +
                         (dir / "slot.toml").string() + "' > '" + out + "' 2>&1")
                            .c_str()),
            0)
      << test::read_text(out);
  // Numbers are stored low byte first, so the loop runs from the last byte down: 34 12 gives 0x12
  // and then 0x1234.
  const auto u32 = [&payload](std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | payload[at + i];
    return std::to_string(v);
  };
  // Written as Python prints a list, with a comma and a space, since the texts are compared whole.
  const auto list = [&payload](std::size_t at, std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(payload[at + i]);
    return s + "]";
  };
  // Three bytes make six digits, the part the script cuts from the flags, and the end mark makes
  // seven.
  char flags[8];
  std::snprintf(flags, sizeof flags, "%02x%02x%02x", payload[0xEC], payload[0xED], payload[0xEE]);
  // Each offset is a start plus index times size. The inventory follows the four members at 124
  // (0x7C), so pair 1 is at 0x7E; vehicle 2 is 8 bytes into lists of four; member 4's hp_max is at
  // 3 * 31 + 8 = 101; equipment pair 7 is 14 bytes past 15.
  const std::string expected = "2|" + u32(0xA2, 4) + "|" + list(0x7E, 2) + "|" + list(0xAF + 8, 4) +
                               "|" + flags + "|" + std::to_string(payload[0xE7]) + "|4|" +
                               names[1] + "|" + u32(3 * 31 + 8, 2) + "|" + list(15 + 14, 2) +
                               "|408\n";
  EXPECT_EQ(test::read_text(out), expected);
}

TEST(SaveText, NumbersTakeDecimalHexAndUnderscores) {
  const std::string text = save_to_text(busy_payload(), nullptr);
  // All five spell 31. TOML itself allows only a small x in the prefix; this reader takes both.
  for (const char* written : {"0x1F", "31", "3_1", "0X1f", "+31"}) {
    std::vector<std::uint8_t> back;
    std::string error;
    ASSERT_TRUE(
        save_from_text(with_line(text, "map = ", std::string("map = ") + written), back, &error))
        << written << ": " << error;
    EXPECT_EQ(back[0xDC], 31) << written;
  }
}

TEST(SaveText, ProblemsAreNamedByLineOrField) {
  const std::string text = save_to_text(busy_payload(), nullptr);
  // The start of the second member block. Searches for a member's field begin here, or they would
  // find member 1's line.
  const std::size_t member2 = text.find("[[member]]", text.find("[[member]]") + 1);
  struct Case {
    std::string text;
    std::string error;
  };
  // The line is blanked, not removed, so the lines after it keep their numbers.
  const std::string no_format = with_line(text, "format = ", "");
  // "line N: " of the line that starts with `key` (searched from `after`): a field's problem
  // names its line as well as the field, as docs/SAVES.md promises.
  const auto at = [&text](const std::string& key, std::size_t after = 0) {
    const std::size_t found = text.find("\n" + key, after);
    EXPECT_NE(found, std::string::npos) << key;
    return "line " + std::to_string(std::count(text.begin(), text.begin() + found, '\n') + 2) +
           ": ";
  };
  // Fixes the number that many cases below spell out. If a line is added to the text above map,
  // this fails first and explains the rest.
  EXPECT_EQ(at("map = "), "line 11: ");
  // Text that can't be parsed is reported by line alone; a value that parses but doesn't fit its
  // field is reported with the field's name too. That is why 256 is out of range for map, while a
  // number of twenty nines is not a number at all: it is past 64 bits. A wrong format or member
  // count has no line. Where an edit adds a line, substr(5) drops "line " from the message, stoi
  // reads up to the colon, and 1 is added.
  const Case cases[] = {
      {with_line(text, "map = ", "map = 0x"), "line 11: not a number: 0x"},
      {with_line(text, "map = ", "map = true"), "line 11: not a number: true"},
      {with_line(text, "map = ", "map = -1"),
       at("map = ") + "location.map: expected a number 0-255"},
      {with_line(text, "map = ", "map = 256"),
       at("map = ") + "location.map: expected a number 0-255"},
      {with_line(text, "map = ", "map = 99999999999999999999"),
       "line 11: not a number: 99999999999999999999"},
      // A number of three million digits is quoted by its first 64.
      {with_line(text, "map = ", "map = " + std::string(3'000'000, '9')),
       "line 11: not a number: " + std::string(64, '9') + "... (3000000 bytes)"},
      {with_line(text, "map = ", "map = 1\nmap = 2"), "line 12: location.map given twice"},
      {with_line(text, "map = ", "map = 1 2"), "line 11: unexpected text after the value"},
      {with_line(text, "map = ", "map = \"open"), "line 11: unterminated string"},
      {with_line(text, "map = ", "map ="), "line 11: expected a number, string or array"},
      {with_line(text, "map = ", "= 1"), "line 11: expected key = value"},
      {with_line(text, "map = ", "map = [1 2]"), "line 11: expected , or ] in an array"},
      {with_line(text, "map = ", "map = [[[[1]]]]"), "line 11: arrays nested too deeply"},
      {with_line(text, "map = ", "map = [" + repeated("1,", kSaveMaxValues) + "]"),
       "line 11: more than 8192 values: no save holds so many"},
      {"format = 2\n[party", "line 2: unterminated section header"},
      {with_line(text, "map = ", "[[party]]"), "line 11: unknown [[party]]"},
      {with_line(text, "map = ", "colour = 1"),
       at("map = ") + "unknown field location.colour (location.map is missing)"},
      {with_line(text, "map = ", "map = 1\ncolour = 1"), "line 12: unknown field location.colour"},
      {with_line(text, "format = ", "format = 3"), "format 3 (this build reads format 2)"},
      {no_format, "no format = ... line"},
      {with_line(no_format, "map = ", "map = 1\nformat = 2"), "no format = ... line"},
      {with_line(text, "[[member]]", "[[member]]\n[[member]]"),
       "needs exactly 4 [[member]] sections"},
      {with_line(text, "gold = ", "gold = 4294967296"),
       at("gold = ") + "party.gold: expected a number 0-4294967295"},
      {with_line(text, "inventory = ", "inventory = [[1, 2]]"),
       at("inventory = ") + "party.inventory: expected 8 lists of 2 numbers"},
      {with_line(text, "party_order = ", "party_order = [1, 2, 3, 300]"),
       at("party_order = ") + "dialogue.party_order: expected 4 numbers (0-255)"},
      {with_line(text, "vehicles = ", "vehicles = [[1,2,3,4],[1,2,3],[1,2,3,4]]"),
       at("vehicles = ") + "location.vehicles: expected 3 lists of 4 numbers (0-255)"},
      {with_line(text, "event_flags = ", "event_flags = \"" + std::string(37, '0') + "\""),
       at("event_flags = ") + "progress.event_flags: expected a string of 38 hex digits"},
      {with_line(text, "event_flags = ", "event_flags = \"zz" + std::string(36, '0') + "\""),
       at("event_flags = ") + "progress.event_flags: expected hex digits only"},
      {with_line(text, "hp = ", "hp = 65536", member2),
       at("hp = ", member2) + "member 2 hp: expected a number 0-65535"},
      {with_line(text, "name = ", "name = \"Ilsabetheon\"", member2),
       at("name = ", member2) + "member 2 name: expected at most 10 valid UTF-8 glyphs"},
      {with_line(text, "name = ", "name = \"a\\\tb\"", member2),
       at("name = ", member2) + "member 2 name: expected at most 10 valid UTF-8 glyphs"},
      {with_line(text, "hp = ", "mood = 1", member2),
       at("hp = ", member2) + "member 2: unknown field mood (hp is missing)"},
      {with_line(text, "hp = ", "hp = 1\nmood = 1", member2),
       "line " + std::to_string(std::stoi(at("hp = ", member2).substr(5)) + 1) +
           ": member 2: unknown field mood"},
      {with_line(text, "hp = ", "hp = 1\nhost_name = \"x\"", member2),
       "line " + std::to_string(std::stoi(at("hp = ", member2).substr(5)) + 1) +
           ": member 2 host_name: expected an empty string"},
  };
  // Messages are compared whole, so a changed wording needs its case changed as well.
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text), c.error);
}

// A misspelt field is both unknown and missing: it is named at its own line, where the player
// mends it, with the field it was most likely meant to be; a field that is simply missing is
// named with the section or block it belongs in.
TEST(SaveText, AMisspeltFieldIsNamedAtItsLineWithTheFieldMeant) {
  const std::string text = save_to_text(busy_payload(), nullptr);
  std::size_t member3 = text.find("[[member]]");
  // Two more searches from the first block reach the third. The + 1 keeps each from finding the
  // same header again.
  for (int i = 0; i < 2; ++i) member3 = text.find("[[member]]", member3 + 1);
  const auto line_of = [&text](const std::string& start, std::size_t after = 0) {
    const std::size_t found = text.find("\n" + start, after);
    EXPECT_NE(found, std::string::npos) << start;
    return std::to_string(std::count(text.begin(), text.begin() + found, '\n') + 2);
  };
  // Taken from the unedited text; it holds for the edited ones because those edits replace one
  // line with one line.
  const std::string flags = line_of("equipment_flags = ", member3);
  // The near misses are a lost letter, other capitals and two swapped letters. A line turned into
  // a comment or blanked has no place of its own to report, so the header's line is named. For
  // that, the search starts at member3 - 1, on the line break before the header; from member3
  // itself it would find member 4.
  struct Case {
    std::string text;
    std::string error;
  } const cases[] = {
      {with_line(text, "equipment_flags = ", "equipment_flag = 0x01", member3),
       "line " + flags +
           ": member 3: unknown field equipment_flag (did you mean equipment_flags?)"},
      {with_line(text, "equipment_flags = ", "Equipment_Flags = 0x01", member3),
       "line " + flags +
           ": member 3: unknown field Equipment_Flags (did you mean equipment_flags?)"},
      {with_line(text, "gold = ", "glod = 5"),
       "line " + line_of("gold = ") + ": unknown field party.glod (did you mean party.gold?)"},
      {with_line(text, "equipment_flags = ", "# left out", member3),
       "missing member 3 equipment_flags (no such line in the [[member]] at line " +
           line_of("[[member]]", member3 - 1) + ")"},
      {with_line(text, "map = ", ""),
       "missing location.map (no such line in [location] at line " + line_of("[location]") + ")"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text), c.error);
}

TEST(SaveText, LayoutFreedomsOfTheFormat) {
  const std::string text = save_to_text(busy_payload(), nullptr);
  std::vector<std::uint8_t> back;
  std::string error;
  // A header with its first key on the same line; the same name in two sections.
  std::string same_line = text;
  // The replaced part is 10 characters of header, the line break and 3 of "map", 14 in all, so
  // only the break turns into a space.
  same_line.replace(same_line.find("[location]\nmap"), 14, "[location] map");
  EXPECT_TRUE(save_from_text(same_line, back, &error)) << error;
  // An array over lines with comments; a later error counts those lines.
  const std::string spread =
      with_line(text, "party_order = ", "party_order = [  # first\n 1,\n # between\n 2, 3,\n 4, ]");
  ASSERT_TRUE(save_from_text(spread, back, &error)) << error;
  // Byte 0xEB is the fourth and last entry, so the comments between the numbers and the closing
  // comma added no values and moved none.
  EXPECT_EQ(back[0xE8 + 3], 4);
  const std::size_t line = std::count(text.begin(), text.begin() + text.find("\nbyte_db"), '\n');
  // 2 turns the count into a line number as before, and 4 is for the line breaks the spread array
  // adds above byte_db.
  EXPECT_EQ(read_error(with_line(spread, "byte_db = ", "byte_db = ?")),
            "line " + std::to_string(line + 2 + 4) + ": expected a number, string or array");
  // A backslash takes the next character as it is: \" a quote, \n the letter n.
  const std::size_t member1 = text.find("[[member]]");
  HostNames read;
  // The edited line reads name = "\"\n", with the backslash and the n as two separate characters
  // in the text.
  ASSERT_TRUE(save_from_text(with_line(text, "name = ", "name = \"\\\"\\n\"", member1), back,
                             &error, &read))
      << error;
  EXPECT_EQ(read[0], "\"n");
}

}  // namespace
}  // namespace tamrok::game
