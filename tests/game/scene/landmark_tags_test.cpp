// The landmark table: the built-in defaults and their file, the digest and the refresh rule,
// the reader's accepted and refused rows with every message, its row limit, and generation.

#include "game/scene/landmark_tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comma_locale.h"

namespace tamrok::game {
namespace {

// Ends in a line feed, so tests can append data rows to it directly. A row must fill the same 13
// columns, and the reader's messages name a faulty column by its position here, as in "column 5
// (tileset)".
const std::string kHeader =
    "record,id,kind,map,tileset,base_row,extra_shaft_rows,shaft_row,enabled,x,y,metatile,mirror\n";

// The pieces carry no line feed, and a text that ends in one yields no empty piece at the end, so
// the size of the result equals the number of line feeds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(LandmarkHash, FnvOneAAgainstPublishedVectors) {
  // The published results hold only for this start value, so it is passed explicitly; the digest
  // uses the same function with another one.
  constexpr std::uint64_t kBasis = 0xcbf29ce484222325ull;
  EXPECT_EQ(fnv1a_64("", kBasis), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_64("a", kBasis), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("foobar", kBasis), 0x85944171f73967e8ull);
  // With a start value of its own, the digest line does not equal the plain FNV-1a hash of the
  // same bytes.
  EXPECT_NE(LandmarkTags::kDigestStart, kBasis);
}

TEST(LandmarkDefaults, CountsAndEnabledLandmarks) {
  const LandmarkTags tags;
  // A new table starts at generation 1, and the load tests below count on from there.
  EXPECT_EQ(tags.generation, 1u);
  EXPECT_EQ(tags.landmarks.size(), 196u);
  EXPECT_EQ(tags.ground.size(), 26u);
  std::size_t cells = 0;
  std::size_t cutouts = 0;
  std::size_t enabled = 0;
  std::vector<int> per_map;
  for (const Landmark& landmark : tags.landmarks) {
    cells += landmark.cells.size();
    cutouts += landmark.cutouts.size();
    enabled += landmark.enabled;
    EXPECT_EQ(landmark.extra_shaft_rows, 0) << landmark.id;
    // The part of an id before its first hyphen is the map number: "122-the-tower" must lie on map
    // 122.
    EXPECT_EQ(landmark.id.substr(0, landmark.id.find('-')), std::to_string(landmark.map));
    if (landmark.id.find("ruined-block") != std::string::npos) {
      EXPECT_FALSE(landmark.enabled) << landmark.id;
    }
    per_map.push_back(landmark.map);
  }
  EXPECT_EQ(cells, 2073u);
  EXPECT_EQ(cutouts, 2u);
  EXPECT_EQ(enabled, 30u);
  // The six counts add up to 196, the size of the whole table, so no default landmark lies on any
  // other map.
  const std::pair<int, int> maps[] = {{88, 7}, {102, 15}, {122, 4}, {136, 83}, {199, 4}, {24, 83}};
  for (const auto& [map, count] : maps) {
    EXPECT_EQ(std::count(per_map.begin(), per_map.end(), map), count) << "map " << map;
  }
  // These checks fix positions as well as membership. Other tests reach landmarks by index, so
  // inserting or moving an entry shifts what they look at.
  EXPECT_EQ(tags.landmarks[20].id, "122-the-tower");
  EXPECT_EQ(tags.landmarks[25].id, "136-ruined-block-27-3");
  EXPECT_EQ(tags.landmarks[108].id, "102-bush-52-10");
  EXPECT_EQ(tags.landmarks[110].id, "199-forest-town");
  EXPECT_EQ(tags.landmarks[195].id, "24-ruined-block-41-59");

  const Landmark& block = tags.landmarks[25 + 24];  // 136-ruined-block-19-25: x 22 misses y 31-33
  EXPECT_EQ(block.id, "136-ruined-block-19-25");
  // Columns 19 to 22 and rows 25 to 33 make a box of 4 by 9, that is 36 cells, and the three
  // missing ones leave 33. The base row 34 is the one just below the lowest cell row, 33.
  EXPECT_EQ(block.cells.size(), 4u * 9 - 3);
  EXPECT_EQ(block.base_row, 34);
}

TEST(LandmarkDefaults, PlainGround) {
  const LandmarkTags tags;
  // The arguments are map, tileset and metatile, the three columns that a ground row fills. This
  // one is the first ground row of the default file.
  EXPECT_TRUE(tags.plain(88, 15, 36));
  EXPECT_TRUE(tags.plain(199, 30, 4));
  EXPECT_TRUE(tags.plain(24, 36, 71));
  // This and the next check each change one part of the first key, the metatile and then the
  // tileset, to show that a match needs both.
  EXPECT_FALSE(tags.plain(88, 15, 37));
  EXPECT_FALSE(tags.plain(88, 22, 36));
  EXPECT_FALSE(tags.plain(199, 36, 48));  // 136's ground does not serve the other world
}

TEST(LandmarkDefaults, FileLines) {
  const std::string text = LandmarkTags().csv();
  const std::vector<std::string> lines = lines_of(text);
  // One digest line, one header, 26 ground rows, 2073 cells and 2 cutouts make 2103. A change to
  // the default table has to change this sum along with the counts in the test above.
  ASSERT_EQ(lines.size(), 2103u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2103);
  EXPECT_EQ(text.back(), '\n');
  // Line ends matter beyond looks: the refresh rule treats a file with a CR after the digest as
  // edited.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The digest's start value is fixed for good: a new one would make every untouched file
  // count as edited.
  EXPECT_EQ(lines[0], "# tamrok-landmarks-defaults=2819874064271937450");
  EXPECT_EQ(lines[1] + "\n", kHeader);
  // The ground rows come first and take indices 2 to 27, 26 in all, which is why the cells start
  // at index 28.
  EXPECT_EQ(lines[2], "ground,,,88,15,,,,,,,36,");
  EXPECT_EQ(lines[27], "ground,,,24,36,,,,,,,71,");
  // The tower's three cells share column 12 and run from y 10 to 12, so its base row is 13. Each
  // row repeats the landmark's shared values, and the extra shaft rows are written with six
  // decimals even when zero.
  EXPECT_EQ(lines[28], "cell,88-the-tower,tower,88,15,13,0.000000,1,1,12,10,49,0");
  EXPECT_EQ(lines[29], "cell,88-the-tower,tower,88,15,13,0.000000,1,1,12,11,50,0");
  EXPECT_EQ(lines[30], "cell,88-the-tower,tower,88,15,13,0.000000,1,1,12,12,54,0");
  EXPECT_EQ(lines[31], "cell,88-blue-castle,castle,88,15,15,0.000000,0,1,44,13,59,0");

  std::vector<std::size_t> cutouts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (lines[i].rfind("cutout,", 0) == 0) cutouts.push_back(i);
  }
  ASSERT_EQ(cutouts.size(), 2u);
  // A cutout row leaves x, y and mirror empty and carries only a metatile. It stands directly
  // before the first cell of its landmark.
  EXPECT_EQ(lines[cutouts[0]], "cutout,122-the-tower,tower,122,30,56,0.000000,1,1,,,13,");
  EXPECT_EQ(lines[cutouts[0] + 1], "cell,122-the-tower,tower,122,30,56,0.000000,1,1,53,53,17,0");
  EXPECT_EQ(lines[cutouts[1]], "cutout,199-the-tower,tower,199,30,56,0.000000,1,1,,,13,");
  EXPECT_EQ(lines[cutouts[1] + 1], "cell,199-the-tower,tower,199,30,56,0.000000,1,1,53,53,17,0");
}

TEST(LandmarkFile, RoundTripsAndAdvancesGenerationOnSuccessOnly) {
  const LandmarkTags defaults;
  const std::string text = defaults.csv();
  LandmarkTags tags;
  std::string error;
  ASSERT_TRUE(tags.load(text, &error)) << error;
  // The defaults count as generation 1, so the first successful load gives 2, even though the
  // content is the same.
  EXPECT_EQ(tags.generation, 2u);
  EXPECT_EQ(tags.landmarks, defaults.landmarks);
  EXPECT_EQ(tags.ground, defaults.ground);
  EXPECT_EQ(tags.csv(), text);

  // The digest is not compared on load: an edited file loads as edited.
  std::string edited = text;
  // The first match is the first cell of 88-the-tower. Its metatile goes from 49 to 48 while the
  // digest line stays as it was, so the digest no longer fits the body.
  edited.replace(edited.find("12,10,49,0"), 10, "12,10,48,0");
  ASSERT_TRUE(tags.load(edited, &error)) << error;
  EXPECT_EQ(tags.generation, 3u);
  EXPECT_EQ(tags.landmarks[0].cells[0].metatile, 48);

  // A refused load must leave both the generation and the cells of the previous successful load in
  // place, which the checks below look at.
  EXPECT_FALSE(tags.load("nonsense", &error));
  EXPECT_EQ(error, "invalid landmark header/size at line 1");
  EXPECT_EQ(tags.generation, 3u);
  EXPECT_EQ(tags.landmarks[0].cells[0].metatile, 48);

  // An empty table writes the digest line and the header alone.
  ASSERT_TRUE(tags.load(kHeader, &error)) << error;
  EXPECT_TRUE(tags.landmarks.empty());
  EXPECT_TRUE(tags.ground.empty());
  const std::string empty = tags.csv();
  EXPECT_EQ(lines_of(empty).size(), 2u);
  EXPECT_EQ(empty.substr(empty.find('\n') + 1), kHeader);
}

TEST(LandmarkFile, RefreshReplacesOnlyUntouchedDefaults) {
  const LandmarkTags tags;
  const std::string fresh = tags.csv();
  const std::size_t first_end = fresh.find('\n');
  // Replaces one byte without changing the length. A byte that is already '7' becomes '8', so the
  // result differs from the fresh text at any position.
  const auto changed = [&](std::size_t at) {
    std::string text = fresh;
    text[at] = text[at] == '7' ? '8' : '7';
    return text;
  };
  const std::string empty_digest = fresh.substr(0, first_end);  // stands for no body below
  // A second table with a matching digest of its own. Its file differs from the current defaults
  // but is untouched, so refresh must replace it: what counts is whether the digest fits the body,
  // not whether the text equals the fresh one.
  LandmarkTags empty;
  ASSERT_TRUE(empty.load(kHeader, nullptr));
  const std::string empty_text = empty.csv();
  const std::string empty_line = empty_text.substr(0, empty_text.find('\n'));
  // The first 28 characters are the fixed text up to and including the equals sign; the digits
  // after it are replaced by the digest of a body with no bytes. The 27-byte case below stops one
  // character short of that fixed text.
  const std::string empty_body_line =
      empty_line.substr(0, 28) + std::to_string(fnv1a_64("", LandmarkTags::kDigestStart));

  // A file is kept when its digest line is damaged or does not fit the bytes below it, and is
  // replaced otherwise.
  const struct {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"untouched", fresh, false},
      {"untouched file of another table", empty_text, false},
      {"a digest line of an empty body, no line feed", empty_body_line, false},
      {"one byte changed below the first line", changed(fresh.size() - 3), true},
      {"one byte of the header changed", changed(first_end + 5), true},
      {"one digit of the digest changed", changed(first_end - 1), true},
      {"27 bytes", fresh.substr(0, 27), true},
      {"the first line alone", empty_digest, true},
      {"CR before the line feed", fresh.substr(0, first_end) + "\r" + fresh.substr(first_end),
       true},
      {"a leading space", " " + fresh, true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as the opposite of the expected answer, so a refresh that never sets the flag fails
    // the check.
    bool kept = !c.kept;
    const std::string result = tags.refresh(c.text, &kept);
    EXPECT_EQ(kept, c.kept);
    // A kept file comes back byte for byte, while a replaced one becomes the current default text.
    EXPECT_EQ(result, c.kept ? c.text : fresh);
  }
}

// A tower on map 122 with one cell at (5, 1): base_row 2.
const std::string kTower = "cell,t,tower,122,30,2,0,0,1,5,1,7,0\n";

// One entry of the reader's table: the rows to load, and the start of the message expected when
// they are refused.
struct RowCase {
  const char* what;
  std::string rows;     // after the header
  std::string message;  // empty: accepted
};

// Most refused entries change one value of kTower, so its own values must stay valid: its cell at
// y 1 needs base row 2. Several entries sit at a limit: 4294967303 is 2^32 + 7 and would pass as
// metatile 7 if it wrapped, and extra rows accept -1 and 64 but refuse -0.5 and 64.5. Map 211
// fails as a number, while map 75 is a readable number that is no world map.
const std::vector<RowCase>& row_cases() {
  // Built on the first call and then shared by reference, so the strings are put together once.
  static const std::vector<RowCase> cases = {
      {"the header alone", "", ""},
      {"one tower", kTower, ""},
      {"CR LF line ends", "cell,t,tower,122,30,2,0,0,1,5,1,7,0\r\n", ""},
      {"a ground row with text in its ignored columns", "ground,foo,bar,122,30,x,y,z,w,v,u,4,t\n",
       ""},
      {"a quoted cell", "cell,\"t\",tower,122,30,2,0,0,1,5,1,7,0\n", ""},
      {"minus zero reads zero", "cell,t,tower,122,-0,2,0,0,1,5,1,7,0\n", ""},
      {"12 cells", "cell,t,tower,122,30,2,0,0,1,5,1,7\n", "landmark row needs 13 columns"},
      {"14 cells", "cell,t,tower,122,30,2,0,0,1,5,1,7,0,\n", "landmark row needs 13 columns"},
      {"a leading space", "cell,t,tower, 122,30,2,0,0,1,5,1,7,0\n",
       "invalid landmark number:  122"},
      {"a plus sign", "cell,t,tower,+122,30,2,0,0,1,5,1,7,0\n", "invalid landmark number: +122"},
      {"a decimal point", "cell,t,tower,122.0,30,2,0,0,1,5,1,7,0\n",
       "invalid landmark number: 122.0"},
      {"an empty number", "cell,t,tower,122,,2,0,0,1,5,1,7,0\n", "invalid landmark number: "},
      {"beyond 32 bits", "cell,t,tower,122,30,2,0,0,1,5,1,4294967303,0\n",
       "invalid landmark number: 4294967303"},
      {"map 75", "cell,t,tower,75,30,2,0,0,1,5,1,7,0\n", "landmarks require a world map"},
      {"map 211", "cell,t,tower,211,30,2,0,0,1,5,1,7,0\n", "invalid landmark number: 211"},
      {"tileset 64", "cell,t,tower,122,64,2,0,0,1,5,1,7,0\n", "invalid landmark number: 64"},
      {"metatile 128", "cell,t,tower,122,30,2,0,0,1,5,1,128,0\n", "invalid landmark number: 128"},
      {"a capital C", "Cell,t,tower,122,30,2,0,0,1,5,1,7,0\n", "invalid landmark record/id/kind"},
      {"a capital T", "cell,t,Tower,122,30,2,0,0,1,5,1,7,0\n", "invalid landmark record/id/kind"},
      {"an id with a space", "cell,a b,tower,122,30,2,0,0,1,5,1,7,0\n",
       "invalid landmark record/id/kind"},
      {"an id with a dot", "cell,a.b,tower,122,30,2,0,0,1,5,1,7,0\n",
       "invalid landmark record/id/kind"},
      {"an empty id", "cell,,tower,122,30,2,0,0,1,5,1,7,0\n", "invalid landmark record/id/kind"},
      {"base row 0", "cell,t,tower,122,30,0,0,0,1,5,1,7,0\n", "invalid landmark number: 0"},
      {"extra rows -1", "cell,t,tower,122,30,2,-1,0,1,5,1,7,0\n", ""},
      {"extra rows 64", "cell,t,tower,122,30,2,64,0,1,5,1,7,0\n", ""},
      {"extra rows 2.5", "cell,t,tower,122,30,2,2.5,0,1,5,1,7,0\n", ""},
      {"extra rows -0.5", "cell,t,tower,122,30,2,-0.5,0,1,5,1,7,0\n",
       "invalid extra shaft rows: -0.5"},
      {"extra rows 64.5", "cell,t,tower,122,30,2,64.5,0,1,5,1,7,0\n",
       "invalid extra shaft rows: 64.5"},
      {"extra rows empty", "cell,t,tower,122,30,2,,0,1,5,1,7,0\n", "invalid extra shaft rows: "},
      {"extra rows with a leading space", "cell,t,tower,122,30,2, 1,0,1,5,1,7,0\n",
       "invalid extra shaft rows:  1"},
      {"extra rows with a decimal comma", "cell,t,tower,122,30,2,\"1,5\",0,1,5,1,7,0\n",
       "invalid extra shaft rows: 1,5"},
      {"extra rows in hexadecimal", "cell,t,tower,122,30,2,0x10,0,1,5,1,7,0\n",
       "invalid extra shaft rows: 0x10"},
      {"extra rows infinite", "cell,t,tower,122,30,2,1e999,0,1,5,1,7,0\n",
       "invalid extra shaft rows: 1e999"},
      {"extra rows on a castle", "cell,t,castle,122,30,2,1,0,1,5,1,7,0\n",
       "invalid base/shaft row"},
      {"shaft row -1", "cell,t,tower,122,30,2,0,-1,1,5,1,7,0\n", "invalid landmark number: -1"},
      {"shaft row 64", "cell,t,tower,122,30,2,0,64,1,5,1,7,0\n", "invalid landmark number: 64"},
      {"shaft row as high as the landmark", "cell,t,tower,122,30,2,0,1,1,5,1,7,0\n",
       "invalid base/shaft row"},
      {"base row not below the lowest cell", "cell,t,tower,122,30,3,0,0,1,5,1,7,0\n",
       "invalid base/shaft row"},
      {"enabled 2", "cell,t,tower,122,30,2,0,0,2,5,1,7,0\n", "invalid landmark number: 2"},
      {"mirror 4", "cell,t,tower,122,30,2,0,0,1,5,1,7,4\n", "invalid landmark number: 4"},
      {"x 64", "cell,t,tower,122,30,2,0,0,1,64,1,7,0\n", "invalid landmark number: 64"},
      {"a cutout-only landmark", "cutout,t,tower,122,30,2,0,0,1,,,7,\n", "invalid base/shaft row"},
      {"a cutout with its cells", "cutout,t,tower,122,30,2,0,0,1,,,7,\n" + kTower, ""},
      {"a cutout twice",
       "cutout,t,tower,122,30,2,0,0,1,,,7,\ncutout,t,tower,122,30,2,0,0,1,,,7,\n" + kTower,
       "duplicate cutout ground"},
      {"rows differing in enabled", kTower + "cell,t,tower,122,30,2,0,0,0,6,1,7,0\n",
       "inconsistent footprint metadata"},
      {"rows differing in extra rows", kTower + "cell,t,tower,122,30,2,1,0,1,6,1,7,0\n",
       "inconsistent footprint metadata"},
      {"cells overlapping across landmarks", kTower + "cell,u,other,122,30,2,0,0,0,5,1,9,0\n",
       "overlapping landmark cells"},
      {"one cell on two maps of one world", kTower + "cell,u,other,199,30,2,0,0,0,5,1,9,0\n", ""},
      {"plain ground twice", "ground,,,122,30,,,,,,,4,\nground,,,122,30,,,,,,,4,\n",
       "duplicate plain ground"},
      {"plain ground on two maps", "ground,,,122,30,,,,,,,4,\nground,,,199,30,,,,,,,4,\n", ""},
  };
  return cases;
}

// An accepted entry must also survive being written and read again; a refused one must leave the
// table as it was.
TEST(LandmarkFile, AcceptsOrRefusesEachRowWithItsMessage) {
  for (const RowCase& c : row_cases()) {
    SCOPED_TRACE(c.what);
    LandmarkTags tags;
    const std::string before = tags.csv();
    // Old text that a refusal has to overwrite; if it stayed, the comparison with the expected
    // message would fail.
    std::string error = "previous";
    const bool loaded = tags.load(kHeader + c.rows, &error);
    if (c.message.empty()) {
      ASSERT_TRUE(loaded) << error;
      // Each entry gets a new table, so one successful load always gives 2 here.
      EXPECT_EQ(tags.generation, 2u);
      // What loads writes a text that loads to the same table again.
      LandmarkTags again;
      ASSERT_TRUE(again.load(tags.csv(), &error)) << error;
      EXPECT_EQ(again.landmarks, tags.landmarks);
      EXPECT_EQ(again.ground, tags.ground);
      continue;
    }
    EXPECT_FALSE(loaded);
    // The message starts with the fault; where it lies follows (the next test).
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    // The place must follow directly after the expected text: a line for a fault in a row, or a
    // landmark for a fault in a whole footprint. This also stops a shortened number from passing,
    // since "122" does not begin with "12" followed by a place.
    EXPECT_TRUE(error.find(" at line ", c.message.size()) == c.message.size() ||
                error.find(": landmark ", c.message.size()) == c.message.size())
        << error;
    // The error pointer may be null; the refusal is the same, only without a message.
    EXPECT_FALSE(tags.load(kHeader + c.rows, nullptr));
    EXPECT_EQ(tags.generation, 1u);
    // Comparing the written text covers landmarks and ground at once.
    EXPECT_EQ(tags.csv(), before);
  }
}

// A refusal names the line (counted with the digest line) and the column a modder must fix.
TEST(LandmarkFile, ARefusalNamesItsLineAndColumn) {
  // The value 1 does not have to fit the body, since loading ignores it; the line is here only to
  // move the others down by one.
  const std::string digest = "# tamrok-landmarks-defaults=1\n";
  const struct {
    std::string text;
    std::string message;
  } kCases[] = {
      {kHeader + kTower + "cell,t,tower,122,30,2,0,0,1,5,1,7\n",
       "landmark row needs 13 columns at line 3"},
      {digest + kHeader + kTower + "cell,t,tower,122,64,2,0,0,1,6,1,7,0\n",
       "invalid landmark number: 64 at line 4, column 5 (tileset)"},
      // A cell of ten million bytes is quoted by its first 64.
      {kHeader + kTower + "cell,t,tower,122," + std::string(10'000'000, '7') + ",2,0,0,1,6,1,7,0\n",
       "invalid landmark number: " + std::string(64, '7') +
           "... (10000000 bytes) at line 3, column 5 (tileset)"},
      {kHeader + "\n" + kTower + "cell,t,tower,122,30,2,0,0,1,6,1,7,9\n",
       "invalid landmark number: 9 at line 4, column 13 (mirror)"},
      {kHeader + "cell,t,tower,75,30,2,0,0,1,5,1,7,0\n",
       "landmarks require a world map at line 2, column 4 (map)"},
      {kHeader + "cell,t,Tower,122,30,2,0,0,1,5,1,7,0\n",
       "invalid landmark record/id/kind at line 2, column 3 (kind)"},
      {kHeader + "cell,\"a\nb\",tower,122,30,2,0,0,1,5,1,7,0\n" + kTower,
       "invalid landmark record/id/kind at line 2, column 2 (id)"},
      {kHeader + kTower + "cell,t,tower,122,30,2,-0.5,0,1,6,1,7,0\n",
       "invalid extra shaft rows: -0.5 at line 3, column 7 (extra_shaft_rows)"},
      {kHeader + kTower + kTower, "overlapping landmark cells at line 3"},
      {kHeader + kTower + "cell,u,castle,122,30,3,0,0,1,6,1,7,0\n",
       "invalid base/shaft row: landmark u, first at line 3"},
  };
  for (const auto& c : kCases) {
    LandmarkTags tags;
    std::string error;
    EXPECT_FALSE(tags.load(c.text, &error)) << c.text;
    // Unlike the table above, this compares the whole message, including the place.
    EXPECT_EQ(error, c.message) << c.text;
  }
}

TEST(LandmarkFile, ReadsFieldsAsWritten) {
  LandmarkTags tags;
  std::string error;
  // The header must be the first row.
  EXPECT_FALSE(tags.load(kTower + kHeader, &error));
  EXPECT_EQ(error, "invalid landmark header/size at line 1");

  // The cutout and the cell must agree in all their shared values, or the load would be refused as
  // inconsistent. Mirror 3 is the highest value accepted, as 4 is refused above.
  ASSERT_TRUE(tags.load("# tamrok-landmarks-defaults=1\n" + kHeader +
                            "cutout,t,tower,122,-0,2,2.5,0,1,,,7,\n"
                            "cell,t,tower,122,-0,2,2.5,0,1,5,1,7,3\n",
                        &error))
      << error;
  // Both rows carry the id t, so they join into one landmark, with the cutout's metatile and the
  // cell in separate lists.
  ASSERT_EQ(tags.landmarks.size(), 1u);
  const Landmark& tower = tags.landmarks[0];
  EXPECT_EQ(tower.tileset, 0);
  // 2.5 has an exact float value, so plain equality is enough here.
  EXPECT_EQ(tower.extra_shaft_rows, 2.5f);
  EXPECT_EQ(tower.cutouts, std::vector<std::int32_t>{7});
  EXPECT_EQ(tower.cells, (std::vector<LandmarkCell>{{5, 1, 7, 3}}));
  EXPECT_NE(tags.csv().find(",2.500000,"), std::string::npos);

  // A digest line alone is refused, as the header is still required after it.
  EXPECT_FALSE(tags.load("# tamrok-landmarks-defaults=1", &error));
  EXPECT_EQ(error, "invalid landmark header/size at line 1");
}

TEST(LandmarkFile, RoundTripsUnderACommaDecimalLocale) {
  // Must be alive before the first load and until the last check; its destructor puts the global
  // C++ locale back at the end of the test.
  const CommaLocale comma;
  LandmarkTags tags;
  std::string error;
  ASSERT_TRUE(tags.load(kHeader + "cell,t,tower,122,30,2,2.5,0,1,5,1,7,0\n", &error)) << error;
  const std::string text = tags.csv();
  // With a comma as the decimal point, the value would read 2,500000 and split into two cells,
  // giving the row 14 columns instead of 13.
  EXPECT_NE(text.find(",2.500000,"), std::string::npos);
  LandmarkTags again;
  ASSERT_TRUE(again.load(text, &error)) << error;
  EXPECT_EQ(again.landmarks.at(0).extra_shaft_rows, 2.5f);
  EXPECT_EQ(again.csv(), text);
}

TEST(LandmarkFile, HoldsAtMost16384DataRows) {
  // Distinct ground entries: by map, tileset and metatile.
  std::string text = kHeader;
  // One map has room for 64 * 128 = 8192 distinct entries, so the first two maps already fill the
  // limit of 16384. The row count in the inner loop conditions then keeps the remaining maps from
  // adding anything.
  const int maps[] = {24, 74, 88, 102, 122, 136, 199};
  int rows = 0;
  for (const int map : maps) {
    for (int tileset = 0; tileset < 64 && rows < 16384; ++tileset) {
      for (int metatile = 0; metatile < 128 && rows < 16384; ++metatile, ++rows) {
        // Seven commas after the tileset skip the six columns from base_row to y and lead to the
        // metatile in column 12; the last comma leaves mirror empty.
        text += "ground,,," + std::to_string(map) + "," + std::to_string(tileset) + ",,,,,,," +
                std::to_string(metatile) + ",\n";
      }
    }
  }
  LandmarkTags tags;
  std::string error;
  // Exactly 16384 data rows are accepted, so the header does not count towards the limit.
  ASSERT_TRUE(tags.load(text, &error)) << error;
  EXPECT_EQ(tags.ground.size(), 16384u);
  // No entry was generated for map 199, so this row is no duplicate and only the number of rows
  // can cause the refusal.
  EXPECT_FALSE(tags.load(text + "ground,,,199,63,,,,,,,127,\n", &error));
  EXPECT_EQ(error, "invalid landmark header/size: 16385 rows, at most 16384");
  // The table loaded before is still complete after the refusal.
  EXPECT_EQ(tags.ground.size(), 16384u);
}

}  // namespace
}  // namespace tamrok::game
