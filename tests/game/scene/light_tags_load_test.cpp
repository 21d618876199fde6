// The tag-file reader: one table of texts with the message each must give (every message the
// reader has, and the accepted edge forms), the decoded strings and derived fields of accepted
// files, and that a refused file changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scene/light_tags.h"

namespace tamrok::game {
namespace {

// Builds tag-file texts from small string pieces and checks what LightTags::load returns, reports
// and leaves behind. Light and water members are wrapped into entries by light_entry and
// water_entry, and file_with puts entries into a complete file. Many refused texts are a valid
// file with one spot changed by replaced, so that a single fault is under test. The table in
// load_cases gives message prefixes, and a separate test checks the full message with its place.
// file_with writes the tileset as a literal 11, which has to stay equal to kTileset or the valid
// texts would be refused.
constexpr int kTileset = 11;

// The argument is pasted raw into the array. An empty string gives a valid file with no entries,
// and several entries need their own commas between them.
std::string file_with(const std::string& metatiles) {
  return "{\"version\": 4, \"tileset\": 11, \"metatiles\": [" + metatiles + "]}";
}

// An entry holding one light whose object has the given members.
std::string light_entry(const std::string& light, int metatile = 5, int mirror = -1) {
  // Confidence and evidence sit beside the light object, not inside it, so a fault in them is
  // reported at metatiles[0] and not at metatiles[0].light.
  return "{\"metatile\": " + std::to_string(metatile) + ", \"mirror\": " + std::to_string(mirror) +
         ", \"light\": {" + light + "}, \"confidence\": 0.5, \"evidence\": \"e\"}";
}

// Anchor, direction and offset are left out on purpose: the reader fills them in, and a test can
// append them without repeating a key.
const std::string kFlame =
    "\"enabled\": true, \"type\": \"flame\", \"color\": \"#FF1A10\", \"radius\": 24, "
    "\"intensity\": 0.5";

// The extra text lands inside the light object after its last member, so it must be empty or begin
// with a comma, as in ", \"anchor\": 7".
std::string light_file(const std::string& extra) {
  return file_with(light_entry(kFlame + extra));
}

// Only the type differs from kFlame, so a refusal comes from the type or from the extra members,
// such as a beam's missing direction.
std::string light_of_type(const std::string& type, const std::string& extra) {
  return file_with(light_entry("\"enabled\": true, \"type\": \"" + type +
                               "\", \"color\": \"#FF1A10\", \"radius\": 24, \"intensity\": 0.5" +
                               extra));
}

// Gives the quoted rows without the array's brackets, so a caller can add a differing row before
// or after them: mask_rows(15) + ", 0" makes a sixteenth row that is a number.
std::string mask_rows(int rows, const std::string& row = "0000000000000000") {
  std::string text;
  for (int i = 0; i < rows; ++i) text += (i ? ", \"" : "\"") + row + "\"";
  return text;
}

// An entry holding one water; `mask` is the inside of the mask array.
std::string water_entry(const std::string& water, int metatile = 5, int mirror = -1) {
  // Unlike a light, a water carries its confidence and evidence inside its own object, so the
  // caller has to supply them within `water`.
  return "{\"metatile\": " + std::to_string(metatile) + ", \"mirror\": " + std::to_string(mirror) +
         ", \"water\": {" + water + "}}";
}

// The enabled and kind arguments are raw JSON, so a kind brings its own quotes. This lets a case
// pass 1 for a boolean or null for a string.
std::string water_file(const std::string& enabled, const std::string& kind,
                       const std::string& mask) {
  return file_with(water_entry("\"enabled\": " + enabled + ", \"kind\": " + kind + ", \"mask\": [" +
                               mask +
                               "], \"confidence\": 0.5, "
                               "\"evidence\": \"w\""));
}

// A complete water that the reader accepts, with confidence at 0, the low end. It shares metatile
// 5 and mirror -1 with the default light entry, which is how the tests show that a light and a
// water may use the same key.
const std::string kWater = water_entry("\"enabled\": true, \"kind\": \"still\", \"mask\": [" +
                                       mask_rows(16) + "], \"confidence\": 0, \"evidence\": \"w\"");

// The text with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // If `from` is absent, find gives npos and replace throws std::out_of_range. A mistyped pattern
  // therefore fails the test instead of quietly loading the unchanged text.
  return text.replace(text.find(from), from.size(), to);
}

// The flame light with its evidence written as the given literal.
std::string with_string(const std::string& literal) {
  // The pattern includes both quotes, so it skips keys that merely start with e, such as
  // \"enabled\", and hits the evidence value. The literal must bring its own quotes unless the
  // case wants a value that is no string, such as 7.
  return replaced(light_file(""), "\"e\"", literal);
}

// Only the first match changes, so the pattern must be specific enough. Both intensity and
// confidence are 0.5, and \"0.5}\" picks the intensity because it is the last member of the light
// object, while the confidence is followed by a comma.
std::string flame_with(const std::string& from, const std::string& to) {
  return replaced(light_file(""), from, to);
}

// A tag file whose root holds `extra` further members k0, k1, ..., then a repeat of `repeat`.
std::string large_root(int extra, const std::string& repeat) {
  // With extra = 40 the root has 43 members, the three of the header and k0 to k39. Repeating k3,
  // k39 or version then tests duplicate detection against keys at different positions in a long
  // object. Without a repeat the file is accepted, so unknown root members are ignored.
  std::string text = "{\"version\": 4, \"tileset\": 11, \"metatiles\": []";
  for (int i = 0; i < extra; ++i) text += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
  if (!repeat.empty()) text += ", \"" + repeat + "\": null";
  return text + "}";
}

// nested(3) is [[[]]]. The limit lies between 33 and 34: the text with 33 levels parses and fails
// only later for want of a version, while 34 levels are refused as too deep.
std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// One text and its expected outcome. `what` goes into the failure trace, and `message` is the
// fault alone, without the place that follows it in the real error.
struct LoadCase {
  const char* what;
  std::string text;
  std::string message;  // empty: accepted
};

// Built once, on the first call, when kFlame and kWater already hold their texts.
const std::vector<LoadCase>& load_cases() {
  // The messages also fix the order of the checks. An element with neither a light nor a water is
  // passed over before its numbers are examined, so metatile 999 alone is accepted, while metatile
  // 128 with a light is out of range. A colour given as the number 16718352, which equals
  // 0xFF1A10, is still refused because the reader wants a string. A radius of 1e400 is valid JSON
  // syntax but overflows a double, so it counts as not finite rather than out of range.
  static const std::vector<LoadCase> cases = {
      // The reader's own faults.
      {"empty text", "", "expected JSON value"},
      {"33 nested arrays are read", nested(33), "missing version"},
      {"34 nested arrays", nested(34), "metadata nesting too deep"},
      {"a point without digits", "1.", "bad fraction"},
      {"an exponent without digits", "1e", "bad exponent"},
      {"a signed exponent without digits", "1e+", "bad exponent"},
      {"a minus alone", "-", "expected JSON value"},
      {"a plus sign", "+1", "expected JSON value"},
      {"a leading point", ".5", "expected JSON value"},
      {"a leading zero leaves the rest unread", "01", "trailing JSON content"},
      {"a leading zero inside an object", "{\"version\": 04}", "expected ,"},
      {"a trailing comma in an array", "[1,]", "expected JSON value"},
      {"a trailing comma in an object", "{\"version\": 4,}", "expected \""},
      {"a missing colon", "{\"version\" 4}", "expected :"},
      {"a repeated key", "{\"version\": 4, \"version\": 4}", "duplicate field version"},
      {"a large object", large_root(40, ""), ""},
      {"a key repeated in a large object", large_root(40, "k3"), "duplicate field k3"},
      {"a key repeated late in a large object", large_root(40, "k39"), "duplicate field k39"},
      {"the first key repeated in a large object", large_root(40, "version"),
       "duplicate field version"},
      {"text ends in a string", "{\"versi", "unterminated string"},
      {"text ends after a backslash", "{\"a\\", "unterminated string"},
      {"a raw tab in a string", "{\"a\": \"x\ty\"}", "control character in string"},
      {"an unknown escape", "{\"a\": \"\\x\"}", "bad string escape"},
      {"text ends in a code unit", "{\"a\": \"\\u00", "short Unicode escape"},
      {"a code unit with no hex digit", "{\"a\": \"\\u00g0\"}", "bad Unicode escape"},
      {"a low surrogate alone", "{\"a\": \"\\ude00\"}", "unpaired surrogate"},
      {"a high surrogate alone", "{\"a\": \"\\ud83d\"}", "missing low surrogate"},
      {"a high surrogate before no low one", "{\"a\": \"\\ud83d\\u0041\"}", "bad low surrogate"},
      {"a byte after the root", file_with("") + "x", "trailing JSON content"},
      {"a line break after the root", file_with("") + "\n", ""},
      {"a byte-order mark is no white space", "\xEF\xBB\xBF" + file_with(""),
       "expected JSON value"},

      // The file's header.
      {"version 4.0", "{\"version\": 4.0, \"tileset\": 11, \"metatiles\": []}", ""},
      {"version 4e0", "{\"version\": 4e0, \"tileset\": 11, \"metatiles\": []}", ""},
      {"version 5", "{\"version\": 5, \"tileset\": 11, \"metatiles\": []}", "integer out of range"},
      {"version 4.5", "{\"version\": 4.5, \"tileset\": 11, \"metatiles\": []}",
       "integer out of range"},
      {"version as a string", "{\"version\": \"4\", \"tileset\": 11, \"metatiles\": []}",
       "expected finite number"},
      {"no version", "{\"tileset\": 11, \"metatiles\": []}", "missing version"},
      {"a root array", "[]", "missing version"},
      {"another tileset", "{\"version\": 4, \"tileset\": 12, \"metatiles\": []}",
       "wrong tileset/version"},
      {"tileset 64", "{\"version\": 4, \"tileset\": 64, \"metatiles\": []}",
       "integer out of range"},
      {"metatiles an object", "{\"version\": 4, \"tileset\": 11, \"metatiles\": {}}",
       "metatiles must be an array"},
      {"no metatiles", "{\"version\": 4, \"tileset\": 11}", "missing metatiles"},

      // Entries that add nothing are not examined.
      {"skipped elements", file_with("3, \"x\", [], {\"metatile\": 999}, {\"light\": null}"), ""},
      {"metatile 128", file_with(light_entry(kFlame, 128)), "integer out of range"},
      {"mirror 4", file_with(light_entry(kFlame, 5, 4)), "integer out of range"},
      {"no mirror", file_with("{\"metatile\": 5, \"light\": {" + kFlame + "}}"), "missing mirror"},

      // Lights.
      {"a light of a number", file_with("{\"metatile\": 5, \"mirror\": -1, \"light\": 3}"),
       "missing enabled"},
      {"keys are case-sensitive",
       file_with(light_entry("\"enabled\": true, \"type\": \"flame\", \"color\": \"#FF1A10\", "
                             "\"Radius\": 24, \"intensity\": 0.5")),
       "missing radius"},
      {"enabled as a number", flame_with("\"enabled\": true", "\"enabled\": 1"),
       "enabled must be boolean"},
      {"an unknown type", light_of_type("Flame", ""), "unknown light type"},
      {"a type that is no string", file_with(light_entry("\"enabled\": false, \"type\": 3")),
       "expected string"},
      {"a beam without a direction", light_of_type("beam", ""), "beam requires a direction"},
      {"a beam pointing nowhere", light_of_type("beam", ", \"direction\": 5"),
       "beam requires a direction"},
      {"a beam pointing right", light_of_type("beam", ", \"direction\": 6"), ""},
      {"anchor 10", light_file(", \"anchor\": 10"), "integer out of range"},
      {"direction 0", light_file(", \"direction\": 0"), "integer out of range"},
      {"a lower-case colour", flame_with("FF1A10", "ff1a10"), ""},
      {"a short colour", flame_with("FF1A10", "FF1A1"), "color must be #RRGGBB"},
      {"a colour without hash", flame_with("#FF1A10", "FF1A10"), "color must be #RRGGBB"},
      {"a colour with no hex digit", flame_with("FF1A10", "GG0000"), "color must be #RRGGBB"},
      {"a colour that is no string", flame_with("\"#FF1A10\"", "16718352"), "expected string"},
      {"radius 96 and intensity 1", flame_with("24, \"intensity\": 0.5", "96, \"intensity\": 1"),
       ""},
      {"radius 0.5", flame_with("24,", "0.5,"), "number out of range"},
      {"radius too large for a double", flame_with("24,", "1e400,"), "expected finite number"},
      {"intensity 1.01", flame_with("0.5}", "1.01}"), "number out of range"},
      {"offset at the corner", light_file(", \"offset\": [0, 16]"), ""},
      {"offset past the edge", light_file(", \"offset\": [16.5, 0]"), "number out of range"},
      {"one coordinate", light_file(", \"offset\": [1]"), "offset must have two coordinates"},
      {"an offset object", light_file(", \"offset\": {}"), "offset must have two coordinates"},
      {"a coordinate string", light_file(", \"offset\": [\"1\", 2]"), "expected finite number"},
      {"confidence above 1", flame_with("\"confidence\": 0.5", "\"confidence\": 2"),
       "number out of range"},
      {"no evidence", flame_with(", \"evidence\": \"e\"", ""), "missing evidence"},
      {"evidence a number", with_string("7"), "expected string"},
      {"two lights on one key", file_with(light_entry(kFlame) + ", " + light_entry(kFlame)),
       "duplicate metatile/mirror"},
      {"lights on two mirrors", file_with(light_entry(kFlame) + ", " + light_entry(kFlame, 5, 0)),
       ""},
      {"a light and a water on one key", file_with(light_entry(kFlame) + ", " + kWater), ""},

      // Waters.
      {"two waters on one key", file_with(kWater + ", " + kWater),
       "duplicate water metatile/mirror"},
      {"water enabled as a number", water_file("1", "\"still\"", mask_rows(16)),
       "water enabled must be boolean"},
      {"an unknown water kind", water_file("true", "\"frozen\"", mask_rows(16)),
       "unknown water kind"},
      {"a water kind that is no string", water_file("true", "null", mask_rows(16)),
       "expected string"},
      {"15 mask rows", water_file("true", "\"flowing\"", mask_rows(15)),
       "water mask requires 16 rows"},
      {"a row of 15 pixels", water_file("true", "\"flowing\"", mask_rows(16, "000000000000000")),
       "water mask row requires sixteen 0/1 pixels"},
      {"a row of 17 pixels", water_file("true", "\"flowing\"", mask_rows(16, "00000000000000000")),
       "water mask row requires sixteen 0/1 pixels"},
      {"a row holding 2", water_file("true", "\"flowing\"", mask_rows(16, "0000000200000000")),
       "water mask row requires sixteen 0/1 pixels"},
      {"a row that is no string", water_file("true", "\"flowing\"", mask_rows(15) + ", 0"),
       "expected string"},
      {"a water of a string", file_with("{\"metatile\": 5, \"mirror\": -1, \"water\": \"x\"}"),
       "missing enabled"},
  };
  return cases;
}

TEST(LightTagReader, AcceptsOrRefusesEachTextWithItsMessage) {
  // Two tilesets with content: a refused file must leave both exactly as they were.
  LightTags tags;
  // Holds both a light and a water, so damage to either list would change the text saved below.
  ASSERT_TRUE(tags.load(kTileset, file_with(light_entry(kFlame) + ", " + kWater), nullptr));
  ASSERT_TRUE(tags.load(12, "{\"version\": 4, \"tileset\": 12, \"metatiles\": []}", nullptr));
  // Gives tileset 12 a lookup, to show that a refused load of tileset 11 leaves another tileset's
  // lookup in place.
  tags.lookup[12].fill(3);
  const std::string before_11 = tags.json(kTileset);
  const std::string before_12 = tags.json(12);

  for (const LoadCase& c : load_cases()) {
    SCOPED_TRACE(c.what);
    // A marker that an accepted load must leave untouched; it shows that the error is written on
    // refusal only.
    std::string error = "previous";
    // Each case works on its own copy, so an accepted text that replaces tileset 11 cannot disturb
    // the cases after it.
    LightTags copy = tags;
    const bool loaded = copy.load(kTileset, c.text, &error);
    if (c.message.empty()) {
      EXPECT_TRUE(loaded) << error << "\n" << c.text;
      EXPECT_EQ(error, "previous");
      continue;
    }
    EXPECT_FALSE(loaded) << c.text;
    // The message starts with the fault; where it lies follows (the next test).
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error << "\n" << c.text;
    // The place must begin exactly where the listed message ends, so the table cannot pass with a
    // shortened message. \"number out of range\" has 19 characters, and \" at \" must stand at
    // index 19.
    EXPECT_EQ(error.find(" at ", c.message.size()), c.message.size()) << error;
    EXPECT_FALSE(copy.load(kTileset, c.text, nullptr));  // a null error is allowed
    // Written text stands for the whole content here: lights and waters of both tilesets must read
    // as before, after two refused loads in a row.
    EXPECT_EQ(copy.json(kTileset), before_11);
    EXPECT_EQ(copy.json(12), before_12);
    // A refused load must not drop a tileset or add one.
    EXPECT_EQ(copy.tilesets(), (std::vector<int>{kTileset, 12}));
    EXPECT_EQ(copy.lookup.count(12), 1u);
  }
}

// A refusal names where a modder must look: the JSON path of the entry, or the line and column
// (in bytes) where the text stops being JSON.
TEST(LightTagReader, ARefusalNamesTheEntryOrThePlaceInTheText) {
  const struct {
    std::string text;
    std::string message;
  } kCases[] = {
      {file_with(light_entry(kFlame) + ", " + light_entry(kFlame, 6) + ", " +
                 replaced(light_entry(kFlame, 7), "24", "0.5")),
       "number out of range at metatiles[2].light.radius"},
      {file_with(kWater + ", " +
                 replaced(replaced(kWater, "\"metatile\": 5", "\"metatile\": 6"),
                          "\"0000000000000000\"]", "\"00\"]")),
       "water mask row requires sixteen 0/1 pixels at metatiles[1].water.mask[15]"},
      {light_file(", \"offset\": [1, 17]"), "number out of range at metatiles[0].light.offset[1]"},
      {file_with(light_entry(kFlame) + ", " + light_entry(kFlame)),
       "duplicate metatile/mirror at metatiles[1]"},
      {flame_with("\"confidence\": 0.5, ", ""), "missing confidence at metatiles[0]"},
      {"{\"version\": 4, \"tileset\": 12, \"metatiles\": []}", "wrong tileset/version at tileset"},
      {"[]", "missing version at the top level"},
      {"{\"version\": 4,\n  \"tileset\": 11\n  \"metatiles\": []}",
       "expected , at line 3, column 3"},
      {file_with("") + "\n}", "trailing JSON content at line 2, column 1"},
  };
  for (const auto& c : kCases) {
    LightTags tags;
    std::string error;
    EXPECT_FALSE(tags.load(kTileset, c.text, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(LightTagReader, DecodesStringEscapes) {
  const struct {
    const char* literal;
    std::string bytes;
  } cases[] = {
      {"\"\\u00e9\"", "\xC3\xA9"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\u20AC\"", "\xE2\x82\xAC"},
      {"\"a\\u0000b\"", std::string("a\0b", 3)},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
      {"\"\xC3\xA9\x7F\"", "\xC3\xA9\x7F"},  // taken as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    LightTags tags;
    std::string error;
    ASSERT_TRUE(tags.load(kTileset, with_string(c.literal), &error)) << error;
    // The evidence is compared as a std::string, so a value cut short at the embedded zero byte
    // would be noticed.
    EXPECT_EQ(tags.lights[kTileset].at(0).evidence, c.bytes);
  }
}

TEST(LightTagReader, FillsFieldsTheFileLeavesOut) {
  // Without an offset the anchor decides it, laid out like a numeric keypad over the 16 x 16
  // metatile with y growing downwards: 7 is the top left (0, 0), 5 the centre (8, 8), 1 the bottom
  // left (0, 16) and 3 the bottom right (16, 16). An offset in the file wins, so anchor 9 keeps
  // 2.5 and 3. A missing anchor or direction becomes 5.
  const struct {
    std::string extra;
    int anchor, direction;
    float x, y;
  } cases[] = {
      {"", 5, 5, 8, 8},
      {", \"anchor\": 7", 7, 5, 0, 0},
      {", \"anchor\": 3, \"direction\": 2", 3, 2, 16, 16},
      {", \"anchor\": 1", 1, 5, 0, 16},
      {", \"anchor\": 9, \"offset\": [2.5, 3]", 9, 5, 2.5f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    LightTags tags;
    std::string error;
    ASSERT_TRUE(tags.load(kTileset, light_file(c.extra), &error)) << error;
    const LightTag& light = tags.lights[kTileset].at(0);
    EXPECT_EQ(light.anchor, c.anchor);
    EXPECT_EQ(light.direction, c.direction);
    // Exact comparison is sound because 0, 2.5, 3, 8 and 16 are all exact in a float.
    EXPECT_EQ(light.offset_x, c.x);
    EXPECT_EQ(light.offset_y, c.y);
    EXPECT_EQ(light.color, 0xFF1A10u);
    EXPECT_EQ(light.confidence, 0.5f);
  }
}

TEST(LightTagReader, ReplacesOneTilesetAndDropsItsLookup) {
  LightTags tags;
  // Starts with one light and one water, so the empty file loaded later has something to remove
  // from both lists.
  ASSERT_TRUE(tags.load(kTileset, file_with(light_entry(kFlame) + ", " + kWater), nullptr));
  ASSERT_EQ(tags.lights[kTileset].size(), 1u);
  ASSERT_EQ(tags.waters[kTileset].size(), 1u);
  EXPECT_EQ(tags.waters[kTileset][0].kind, "still");
  // Tileset 12 is a bystander set up by hand with a light and a lookup; loading tileset 11 must
  // leave both alone.
  tags.lights[12].push_back(LightTag{});
  tags.lookup[kTileset].fill(0);
  tags.lookup[12].fill(0);

  std::string error;
  ASSERT_TRUE(tags.load(kTileset, file_with(""), &error)) << error;
  // at() throws on a missing key, so these lines also require that an empty file leaves empty
  // lists behind rather than no entry. That keeps tileset 11 in tilesets().
  EXPECT_TRUE(tags.lights.at(kTileset).empty());
  EXPECT_TRUE(tags.waters.at(kTileset).empty());
  EXPECT_EQ(tags.tilesets(), (std::vector<int>{kTileset, 12}));
  EXPECT_EQ(tags.lookup.count(kTileset), 0u);
  EXPECT_EQ(tags.lookup.count(12), 1u);
  EXPECT_EQ(tags.lights.at(12).size(), 1u);

  // A water's mask bits: bit x of row y is pixel (x, y).
  const std::string mask = "\"1000000000000001\", " + mask_rows(14) + ", \"0100000000000000\"";
  ASSERT_TRUE(tags.load(kTileset, water_file("false", "\"flowing\"", mask), &error)) << error;
  const WaterTag& water = tags.waters.at(kTileset).at(0);
  EXPECT_EQ(water.mask[0], 0x8001);
  EXPECT_EQ(water.mask[15], 0x0002);
  // A disabled water is still loaded and kept with its mask; the flag does not make the reader
  // skip it.
  EXPECT_FALSE(water.enabled);
  EXPECT_EQ(water.evidence, "w");
}

}  // namespace
}  // namespace tamrok::game
