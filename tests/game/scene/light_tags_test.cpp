// The tag-file writer: the exact text of a tileset, entry order, string escapes and number
// forms, and round trips through the reader, also under a comma-decimal locale.

#include "game/scene/light_tags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comma_locale.h"

namespace tamrok::game {
namespace {

// Builds tags in memory, turns them into text with json() and checks that text, either against
// literals or by loading it back. beacon_109 and pool supply the sample records, and varied_tags
// combines them into one tileset that is hard to carry over. expect_round_trip writes, loads and
// writes again, and the last two tests run it under the default and under a comma-decimal locale.
// Records are often added out of order on purpose, because sorting is the writer's task.
LightTag beacon_109() {
  LightTag light;
  light.metatile = 109;
  light.mirror = -1;
  light.type = "beacon";
  light.evidence = "Reviewed light";
  light.anchor = 8;
  light.direction = 5;
  light.color = 0xFF1A10;
  light.radius = 20;
  light.intensity = 1;
  light.confidence = 1;
  light.offset_x = 8;
  light.offset_y = 0;
  light.enabled = true;
  return light;
}

// The two corner pixels show any flip of the mask: in the file row 0 must begin with 1 and row 15
// must end with 1. The confidence 0.75 is exact in a float.
WaterTag pool(int metatile, int mirror) {
  WaterTag water;
  water.metatile = metatile;
  water.mirror = mirror;
  water.kind = "still";
  water.evidence = "pool";
  water.confidence = 0.75f;
  water.enabled = true;
  water.mask[0] = 0x0001;   // top-left pixel
  water.mask[15] = 0x8000;  // bottom-right pixel
  return water;
}

// Everything a round trip has to carry: both records on one key, mirror codes, odd floats,
// every light type and anchor, strings that need escapes, and a water-only entry.
LightTags varied_tags(int tileset) {
  LightTags tags;
  std::vector<LightTag>& lights = tags.lights[tileset];
  // Added first although 109 is the highest light metatile here, so it must come back as the last
  // light once the writer has sorted the entries.
  lights.push_back(beacon_109());
  const char* types[] = {"flame", "soft_glow", "harsh_electric", "pulse", "beam", "beacon"};
  for (int i = 0; i < 6; ++i) {
    LightTag light;
    light.metatile = 10 + i;
    // For i from 0 to 5 this gives -1, 0, 1, 2, 3, -1, which covers each mirror code the reader
    // accepts.
    light.mirror = i % 5 - 1;
    light.type = types[i];
    // Index 4 is the beam, which the reader refuses with direction 5; the other types may keep 5.
    light.direction = i == 4 ? 2 : 5;
    light.anchor = 1 + i;
    light.evidence =
        std::string("line\nbreak \"quoted\" back\\slash \xC3\xA9 \x7F /") + std::to_string(i);
    // The factor is at most 5, so no colour channel carries into the next: i = 5 gives 0x050A0F.
    light.color = 0x010203u * static_cast<unsigned>(i);
    // Runs from 1 to about 67.85, inside the range that the reader allows.
    light.radius = 1 + 13.37f * static_cast<float>(i);
    light.intensity = 0.15f + 0.0001234f * static_cast<float>(i);
    light.confidence = 0.4f;
    // One third of 16 has no finite decimal form and 1e-5 is very small, so both strain the number
    // writer.
    light.offset_x = 16.0f / 3;
    light.offset_y = 1e-5f;
    light.enabled = i % 2 == 0;
    lights.push_back(light);
  }
  // Shares its key with the first flame, metatile 10 and mirror -1, so both must end up in one
  // entry. The next one has no light and uses the highest metatile and mirror.
  tags.waters[tileset].push_back(pool(10, -1));
  tags.waters[tileset].push_back(pool(127, 3));
  return tags;
}

TEST(LightTagFile, TheBeaconOfTileset36ByteForByte) {
  LightTags tags;
  tags.lights[36].push_back(beacon_109());
  EXPECT_EQ(tags.json(36),
            "{\n"
            "  \"version\": 4,\n"
            "  \"tileset\": 36,\n"
            "  \"metatiles\": [\n"
            "    {\"metatile\": 109, \"mirror\": -1, \"light\": {\"enabled\": true, \"type\": "
            "\"beacon\", \"color\": \"#FF1A10\", \"anchor\": 8, \"direction\": 5, \"radius\": 20, "
            "\"intensity\": 1, \"offset\": [8, 0]}, \"confidence\": 1, \"evidence\": \"Reviewed "
            "light\"}\n"
            "  ]\n"
            "}\n");
}

TEST(LightTagFile, NamesAndTheFileOfATilesetWithoutTags) {
  // Const, so file() and json() must cope with a tileset that has no entry without adding one.
  const LightTags tags;
  EXPECT_EQ(tags.file(7), "materials/tileset-07.json");
  EXPECT_EQ(tags.file(63), "materials/tileset-63.json");
  EXPECT_EQ(tags.file(0), "materials/tileset-00.json");
  EXPECT_TRUE(tags.tilesets().empty());
  EXPECT_EQ(tags.json(5), "{\n  \"version\": 4,\n  \"tileset\": 5,\n  \"metatiles\": [\n  ]\n}\n");
}

TEST(LightTagFile, EntriesByMetatileThenMirrorWithTheLightFirst) {
  LightTags tags;
  LightTag mirrored = beacon_109();
  mirrored.metatile = 3;
  mirrored.mirror = 0;
  LightTag any = mirrored;
  any.mirror = -1;
  LightTag later = mirrored;
  later.metatile = 2;
  // The keys go in as (3, 0), (3, -1), (2, 0) and, for waters, (3, 0), (1, 2). The file must list
  // (1, 2), (2, 0), (3, -1), (3, 0).
  tags.lights[4] = {mirrored, any, later};
  tags.waters[4] = {pool(3, 0), pool(1, 2)};
  // A tileset with waters alone is not listed.
  tags.waters[9] = {pool(1, 2)};
  EXPECT_EQ(tags.tilesets(), std::vector<int>{4});

  const std::string text = tags.json(4);
  // Uses EXPECT because an ASSERT cannot return from a lambda that yields a value. A missing text
  // is reported, and npos is handed on.
  const auto at = [&](const std::string& wanted) {
    const std::size_t found = text.find(wanted);
    EXPECT_NE(found, std::string::npos) << wanted;
    return found;
  };
  const std::size_t water_only = at("{\"metatile\": 1, \"mirror\": 2, \"water\": ");
  const std::size_t second = at("{\"metatile\": 2, \"mirror\": 0, \"light\": ");
  const std::size_t any_mirror = at("{\"metatile\": 3, \"mirror\": -1, \"light\": ");
  const std::size_t both = at("{\"metatile\": 3, \"mirror\": 0, \"light\": ");
  EXPECT_LT(water_only, second);
  EXPECT_LT(second, any_mirror);
  EXPECT_LT(any_mirror, both);
  const std::string water_line = text.substr(water_only, text.find('\n', water_only) - water_only);
  // An entry without a light leaves the key out altogether instead of writing null. One entry
  // takes one line, so cutting at the line break isolates it.
  EXPECT_EQ(water_line.find("light"), std::string::npos) << water_line;
  EXPECT_GT(text.find("\"water\"", both), text.find("\"light\"", both));
  EXPECT_NE(text.find(", \"mask\": [\"1000000000000000\", \"0000000000000000\""),
            std::string::npos);
  // The two closing braces show that confidence and evidence belong to the water object: the first
  // ends the water, the second the entry.
  EXPECT_NE(text.find("\"0000000000000001\"], \"confidence\": 0.75, \"evidence\": \"pool\"}}"),
            std::string::npos);
}

TEST(LightTagFile, StringEscapesAndNumberForms) {
  LightTags tags;
  LightTag light = beacon_109();
  light.evidence = "a\nb\"c\\d/\xC3\xA9\x7F\x01";
  light.color = 0;
  light.radius = 32;
  // Must be written as 0.15, not with the digits of the nearest float, 0.150000006.
  light.intensity = 0.15f;
  light.offset_x = 0.1f;
  light.offset_y = 16;
  tags.lights[1] = {light};
  const std::string text = tags.json(1);
  EXPECT_NE(text.find("\"evidence\": \"a\\u000ab\\\"c\\\\d/\xC3\xA9\x7F\\u0001\"}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"color\": \"#000000\""), std::string::npos);
  EXPECT_NE(text.find("\"radius\": 32, \"intensity\": 0.15, \"offset\": [0.1, 16]"),
            std::string::npos);
  EXPECT_NE(text.find("\"mirror\": -1"), std::string::npos);
}

void expect_round_trip() {
  const LightTags original = varied_tags(20);
  const std::string text = original.json(20);
  LightTags copy;
  std::string error;
  ASSERT_TRUE(copy.load(20, text, &error)) << error << "\n" << text;
  // Equal text after a second writing shows that no number drifts when it is read and written
  // again.
  EXPECT_EQ(copy.json(20), text);
  // Back in ascending (metatile, mirror) order; the beacon's values are exact.
  ASSERT_EQ(copy.lights[20].size(), 7u);
  EXPECT_EQ(copy.lights[20].back(), beacon_109());
  // The waters can be compared as whole lists because varied_tags adds them in key order; the
  // lights cannot, since the beacon went in first.
  EXPECT_EQ(copy.waters[20], original.waters.at(20));
}

TEST(LightTagFile, RoundTripsThroughTheReader) {
  expect_round_trip();
}

TEST(LightTagFile, RoundTripsUnderACommaDecimalLocale) {
  // A named object, so that it lives until the end of the test; a temporary would be gone before
  // the round trip starts.
  const CommaLocale comma;
  expect_round_trip();
  // A system without such a C locale gets a note and not a failure, since the round trip has still
  // run.
  if (!comma.c_library()) std::printf("no comma-decimal C locale here: C++ locale only\n");
}

}  // namespace
}  // namespace tamrok::game
