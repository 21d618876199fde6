// Breaking box texts into rows: Latin attach rules, balancing, the em dash and joiners,
// sentence mode, Japanese kinsoku, preferred breaks, no-break spans, and seal carry-over.

#include "game/text/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/text/text_measure.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// Runs wrap_text over tables of texts and compares its rows with rows written by hand. A Case goes
// through check, which measures the fit text with text_width, so no table names a width as a
// number, and joined flattens both row lists into strings for the comparison. Tests that need
// source indices, overflow reports or folding flags call wrap_text themselves. The tests share no
// state, so their order does not matter.
struct Case {
  std::u32string text;
  std::u32string fit;  // the width is this text's width
  std::vector<std::u32string> rows;
  bool sentence = false;
};

// The brackets keep row boundaries and empty rows apart: {"aa", ""} becomes [aa][], while {"aa"}
// becomes [aa].
std::string joined(const std::vector<std::u32string>& rows) {
  std::string out;
  for (const auto& row : rows) out += "[" + name_utf8(row) + "]";
  return out;
}

// A mismatch does not stop the loop, so the message has to name the case by its text and fit. The
// fourth argument is fixed to false here; a case that needs true must call wrap_text directly.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const WrapResult result = wrap_text(c.text, text_width(c.fit), c.sentence, false);
    std::vector<std::u32string> rows;
    for (const WrapLine& row : result.rows) rows.push_back(row.text);
    EXPECT_EQ(joined(rows), joined(c.rows))
        << "\"" << name_utf8(c.text) << "\" in the width of \"" << name_utf8(c.fit) << "\"";
  }
}

TEST(WrapTest, LatinRows) {
  check({
      {U"", U"x", {U""}},
      {U"   ", U"x", {U""}},
      {U"aa{n}", U"aa", {U"aa", U""}},
      {U"{n}aa", U"aa", {U"", U"aa"}},
      {U"aa aa aa", U"aa aa", {U"aa", U"aa aa"}},  // no lone word on the last row
      {U"aa aa , aa", U"aa aa", {U"aa", U"aa ,", U"aa"}},
      {U"aa ( aa", U"aa (", {U"aa", U"( aa"}},
      {U"aa\u2014bb", U"aa\u2014", {U"aa\u2014", U"bb"}},
      {U"aa\u2014bb", U"aa\u2014bb", {U"aa\u2014bb"}},
      {U"aa~bb aa\u00A0bb", U"aa bb", {U"aa bb", U"aa bb"}},
      {U"aa\nbb", U"aa bb", {U"aa bb"}},
      {U"aa{wait}bb{pause:30} cc", U"aabb cc", {U"aabb cc"}},
      {U"aa{gold}", U"aa", {U"aa{gold}"}},
  });
}

TEST(WrapTest, LatinIndicesFlagsAndOverflows) {
  const WrapResult empty = wrap_text(U"", 100, false, false);
  ASSERT_EQ(empty.rows.size(), 1u);
  EXPECT_EQ(empty.rows[0].first, 0u);
  EXPECT_EQ(empty.rows[0].end, 0u);

  const WrapResult folded = wrap_text(U"aa\r\nbb", 200, false, false);
  EXPECT_TRUE(folded.line_breaks_folded);
  ASSERT_EQ(folded.rows.size(), 1u);
  // The end index is exclusive and counts source characters, not drawn ones: 2 letters, \r, \n and
  // 2 letters make 6.
  EXPECT_EQ(folded.rows[0].end, 6u);

  // The word is wider than the row, yet it is moved down whole and reported instead of cut. It
  // starts at index 2, after "a" and the blank, and its 11 letters end at 13.
  const WrapResult wide = wrap_text(U"a wonderfully", text_width(U"wonder"), false, false);
  ASSERT_EQ(wide.overflows.size(), 1u);
  EXPECT_EQ(wide.overflows[0].text, U"wonderfully");
  EXPECT_EQ(wide.overflows[0].excess, text_width(U"wonderfully") - text_width(U"wonder"));
  ASSERT_EQ(wide.rows.size(), 2u);
  EXPECT_EQ(wide.rows[1].first, 2u);
  EXPECT_EQ(wide.rows[1].end, 13u);
}

TEST(WrapTest, SentenceModeFoldsBreaksInsideSentences) {
  // The fit is wider than every text here, so a second row can only come from a token or line
  // break that was kept, not from lack of room.
  check({
      {U"aa{n}bb", U"aa bb cc", {U"aa bb"}, true},
      {U"aa.{n}bb", U"aa bb cc", {U"aa.", U"bb"}, true},
      {U"aa.\nbb", U"aa bb cc", {U"aa.", U"bb"}, true},
      {U"aa{box}bb", U"aa bb cc", {U"aa", U"bb"}, true},
  });
  EXPECT_TRUE(wrap_text(U"aa{n}bb", 200, true, false).tokens_folded);
  EXPECT_FALSE(wrap_text(U"aa.{n}bb", 200, true, false).tokens_folded);
}

TEST(WrapTest, JapaneseRows) {
  // These cases pass the same flags as the Latin ones, so the Japanese rules are chosen from the
  // text itself.
  check({
      {U"あいうえ。", U"あいうえ", {U"あいう", U"え。"}},          // 。 never starts a row
      {U"あいうえっ", U"あいうえ", {U"あいう", U"えっ"}},          // nor a small kana
      {U"あい「うえ", U"あい「", {U"あい", U"「うえ"}},            // 「 never ends one
      {U"あいは うえお", U"あいは うえ", {U"あいは", U"うえお"}},  // after a particle and blank
      {U"あいう。えおか", U"あいう。えお", {U"あいう。", U"えおか"}},
      {U"あ abc def", U"あ abc d", {U"あ abc", U"def"}},  // Latin words stay whole
      {U"あ\n　　", U"あい", {U"あ"}},                    // a paragraph of blanks adds no row
      {U"あ{n}", U"あい", {U"あ", U""}},
  });
}

TEST(WrapTest, JapaneseNoBreakSpansAndOverflows) {
  const std::u32string name = U"\U000F0000Slimeking\U000F0001";
  const WrapResult spanned = wrap_text(U"あ" + name + U"は", text_width(U"あSlime"), false, false);
  int whole = 0;
  for (const WrapLine& row : spanned.rows) {
    // Counts the rows holding the full name: a split name would give 0, a repeated one 2.
    whole += row.text.find(U"Slimeking") != std::u32string::npos;
    EXPECT_EQ(row.text.find_first_of(U"\U000F0000\U000F0001"), std::u32string::npos)
        << "the span's marks are drawn: " << name_utf8(row.text);
  }
  EXPECT_EQ(whole, 1) << "the name was split over rows";

  const WrapResult run = wrap_text(U"ーーーーーー", text_width(U"ーー"), false, true);
  ASSERT_EQ(run.rows.size(), 1u) << "a run that cannot break stays on one row";
  ASSERT_EQ(run.overflows.size(), 1u);
  EXPECT_EQ(run.overflows[0].excess, text_width(U"ーーーーーー") - text_width(U"ーー"));
}

TEST(WrapTest, SealSpansCarryOverRows) {
  const std::u32string red = U"\U000F0313";
  // Rows after the first reopen the span with this mark instead of the opening one, and the end
  // mark comes only on the row where the span closes. After {clear} nothing is carried.
  const std::u32string carried = U"\U000F0323";
  const std::u32string end = U"\U000F0315";
  check({
      {U"{seal:red}aa bb cc{/seal}", U"aa", {red + U"aa", carried + U"bb", carried + U"cc" + end}},
      {U"{seal:red}aa{clear}bb", U"aa bb", {red + U"aa", U"bb"}},
      {U"aa bb", U"aa", {U"aa", U"bb"}},
  });
}

}  // namespace
}  // namespace tamrok::game
