// The CSV reader against its rules (including where it departs from RFC 4180 on purpose),
// python3's csv module as a second reader where the two agree, cell quoting and round trips,
// and merging translation files by key.

#include "game/text/csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/text/translation_merge.h"
#include "support/temp_home.h"

namespace tamrok::game {
namespace {

using Rows = std::vector<CsvRow>;

// One input shared by two tests: the parser is checked against rows for each case, and against
// python3 for the cases marked as agreeing.
struct CsvCase {
  const char* what;
  std::string text;
  Rows rows;
  bool python_agrees;  // python3's csv reader gives the same rows
};

// The list is a function-local static, so both tests walk the same cases in the same order and the
// returned reference stays valid between calls.
const std::vector<CsvCase>& csv_cases() {
  static const std::vector<CsvCase> cases = {
      {"empty text", "", {}, true},
      {"line ends only", "\r\n\n\r", {}, false},  // python: three empty rows
      {"CR LF is one row end", "a,b\r\nc", {{"a", "b"}, {"c"}}, true},
      {"the empty line between two CRs is dropped", "a\r\rb", {{"a"}, {"b"}}, false},
      {"a lone CR ends a row", "a\rb", {{"a"}, {"b"}}, true},
      {"a quoted LF stays in the cell", "\"x\ny\",z", {{"x\ny", "z"}}, true},
      {"a doubled quote is one quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}, true},
      {"an unterminated quote runs to the end", "\"open,cell", {{"open,cell"}}, true},
      {"a byte-order mark at the start is skipped",
       "\xEF\xBB\xBFkey,text",
       {{"key", "text"}},
       false},
      {"a byte-order mark past the start stays",
       "a\n\xEF\xBB\xBF"
       "b",
       {{"a"},
        {"\xEF\xBB\xBF"
         "b"}},
       true},
      {"a quote opens mid-cell and the parts join", "ab\"c,d\"e", {{"abc,de"}}, false},
      {"quoted and unquoted parts join", "\"a\"b,c", {{"ab", "c"}}, true},
      {"a trailing comma gives an empty cell", "a,b,", {{"a", "b", ""}}, true},
      {"two quotes give one empty cell", "\"\"", {{""}}, true},
      {"a lone comma gives two empty cells", ",", {{"", ""}}, true},
      {"spaces stay in the cells", " a , b ", {{" a ", " b "}}, true},
      {"a last row without a line end", "k,v\nx,y", {{"k", "v"}, {"x", "y"}}, true},
  };
  return cases;
}

TEST(CsvTest, SplitsRowsByItsRules) {
  for (const CsvCase& c : csv_cases()) {
    EXPECT_EQ(parse_csv(c.text), c.rows) << c.what;
  }
}

// python3's reader, run over the same texts (hex on one line each, rows printed as hex cells).
TEST(CsvTest, AgreesWithPythonsReaderWhereTheRulesMatch) {
  test::TempDir dir;
  // Hex keeps texts with line ends on one line of the case file and lets cells be compared byte
  // for byte. The loop variable is unsigned because a signed char of 0x80 or more would be
  // negative and b >> 4 would index before kDigits; 0xEF gives "ef".
  const auto hex = [](const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    return out;
  };
  {
    // The inner block closes the stream before python3 starts, so the file is complete on disk.
    // The empty text becomes an empty line, which the script turns back into an empty text and
    // answers with just "--".
    std::ofstream cases(dir / "cases.txt");
    for (const CsvCase& c : csv_cases()) {
      if (c.python_agrees) cases << hex(c.text) << "\n";
    }
  }
  // newline='' stops StringIO from translating line ends, which would change the CR cases. The "c"
  // before each cell makes an empty cell visible, and "--" closes each case so that rows can't
  // drift from one case into the next.
  const std::string script =
      "import csv,io,sys\n"
      "for line in open(sys.argv[1]):\n"
      "  text=bytes.fromhex(line.strip()).decode('utf-8')\n"
      "  for row in csv.reader(io.StringIO(text,newline='')):\n"
      "    print(' '.join('c'+c.encode('utf-8').hex() for c in row))\n"
      "  print('--')\n";
  { std::ofstream(dir / "reader.py") << script; }
  const std::string command =
      "python3 '" + (dir / "reader.py").string() + "' '" + (dir / "cases.txt").string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) GTEST_SKIP() << "python3 cannot be started";
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // popen starts a shell, which succeeds even where python3 is not installed; the missing program
  // then shows up as a non-zero exit status. That is why the test can skip here as well as on a
  // null pipe.
  if (pclose(pipe) != 0) GTEST_SKIP() << "python3 is not available";

  std::string expected;
  for (const CsvCase& c : csv_cases()) {
    // Must skip the same cases as the loop that wrote the file, or the two outputs would be out of
    // step from that case on.
    if (!c.python_agrees) continue;
    for (const CsvRow& row : parse_csv(c.text)) {
      std::string line;
      // The first cell gets no leading space, to match python's join. The row a, b and an empty
      // cell becomes "c61 c62 c".
      for (const std::string& cell : row) line += (line.empty() ? "c" : " c") + hex(cell);
      expected += line + "\n";
    }
    expected += "--\n";
  }
  EXPECT_EQ(output, expected);
}

TEST(CsvTest, QuotesOnlyCellsThatNeedIt) {
  // A comma, a quote, LF or CR forces quotes around the cell, and inner quotes are doubled. Tabs,
  // UTF-8 text and the empty string are written as they are.
  struct Case {
    std::string text, cell;
  } const cases[] = {
      {"plain words", "plain words"},
      {"", ""},
      {"tab\tand \xE3\x81\x82", "tab\tand \xE3\x81\x82"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_cell(c.text), c.cell) << c.text;
}

TEST(CsvTest, WrittenRowsReadBackTheSame) {
  // The cells hold what could break a round trip: a comma in a key, quotes next to a CR LF, an
  // empty first cell, outer spaces and a lone CR.
  const Rows rows = {
      {"key", "text"}, {"a,b", "\"quoted\"\r\nand more"}, {"", "empty first"}, {" spaced ", "\r"}};
  std::string file;
  for (const CsvRow& row : rows) {
    // The comma goes before each cell except the first, so a row of n cells gets n - 1 separators
    // and no empty cell is added at the end.
    for (std::size_t i = 0; i < row.size(); ++i) file += (i ? "," : "") + csv_cell(row[i]);
    file += "\r\n";
  }
  EXPECT_EQ(parse_csv(file), rows);
  // csv_cell writes an empty cell without quotes, so this row is just a line end and reads as a
  // blank line. The same row written as two quotes would be kept.
  EXPECT_TRUE(parse_csv(csv_cell("") + "\n").empty()) << "a row of one empty cell is dropped";
}

// Each row comes with the file line it starts on, past blank lines and line ends inside quotes,
// and what the reader met beyond the rows comes back as warnings with their lines.
TEST(CsvTest, RowsComeWithTheirFileLines) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> lines;
    std::vector<std::string> warnings;
  } const cases[] = {
      {"blank lines", "key,text\n\n\na,b\r\n\r\nc,d", {1, 4, 6}, {}},
      {"a quoted line end", "\"x\ny\r\nz\",1\nnext\rlast", {1, 4, 5}, {}},
      {"a quote that never closes",
       "key,text\na,\"open\nb,c\n",
       {1, 2},
       {"line 2: a quote opened here never closes; the rest of the file is one cell"}},
      {"a byte-order mark counts no line", "\xEF\xBB\xBF\nx", {2}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> lines;
    const CsvNotes notes =
        read_csv(c.text, [&lines](CsvRow&, std::size_t line) { lines.push_back(line); });
    EXPECT_EQ(lines, c.lines) << c.what;
    // The warning for an open quote names the line where the quote opens, not the end of the file
    // where the reader finds out that it never closed.
    EXPECT_EQ(csv_warnings(notes), c.warnings) << c.what;
  }
}

// A row of nothing but commas keeps kCsvMaxCells cells, not one per comma.
TEST(CsvTest, AWideRowKeepsAtMostTheCellCap) {
  // The middle row would have 3 * 4096 + 1 = 12289 cells without the cap. The short row after it
  // shows that the reader drops the surplus and picks up again at the next line.
  const std::string text = "a,b\n" + std::string(3 * kCsvMaxCells, ',') + "\nc,d\n";
  std::vector<std::size_t> sizes;
  const CsvNotes notes =
      read_csv(text, [&sizes](CsvRow& row, std::size_t) { sizes.push_back(row.size()); });
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, kCsvMaxCells, 2}));
  EXPECT_EQ(
      csv_warnings(notes),
      std::vector<std::string>{"line 2: more than 4096 cells; the rest of the row is ignored"});
}

// A reader of a fixed-size file keeps at most the rows it can use and learns how many there were.
TEST(CsvTest, ABoundedReadKeepsItsRowsAndCountsTheRest) {
  const std::string text = "h\n1\n\n2\n3\n";
  struct Case {
    std::size_t max_rows;
    std::vector<CsvRow> kept;
  } const cases[] = {
      {0, {}},
      {2, {{"h"}, {"1"}}},
      {9, {{"h"}, {"1"}, {"2"}, {"3"}}},
  };
  for (const Case& c : cases) {
    // Starts at a value that is not the answer, so the check passes only if parse_csv writes the
    // total itself, including when max_rows is 0.
    std::size_t total = 99;
    // The total counts rows and not lines: the text has five lines, one of them blank, so it is 4
    // for each limit. The header row "h" counts like the others.
    EXPECT_EQ(parse_csv(text, c.max_rows, &total), c.kept) << c.max_rows;
    EXPECT_EQ(total, 4u) << c.max_rows;
  }
}

TEST(MergeTextTest, OverlayRowsReplaceByKeyAndKeepTheBaseOrder) {
  const std::string base = "key,text,note\na,one,x\nb,two,y\n";
  // Columns are found by header name, so text may come before key. The empty text for a replaces
  // "one", c is new and goes to the end, and the row with an empty key is dropped.
  const std::string overlay = "text,key\n\"deux, 2\",b\n,a\nthree,c\nlost,\n";
  EXPECT_EQ(merge_text(base, overlay), "key,text\na,\nb,\"deux, 2\"\nc,three\n");
}

TEST(MergeTextTest, UnusableFilesAddNothing) {
  const std::string rows = "key,text\nk,v\n";
  // A file that lacks a needed column, or has no usable row, counts as empty instead of failing
  // the merge. The result has its header even when neither file gives a row.
  struct Case {
    const char* what;
    std::string base, overlay, merged;
  } const cases[] = {
      {"no text column in the base", "key,words\nx,y\n", rows, "key,text\nk,v\n"},
      {"a header without data rows", "key,text\n", rows, "key,text\nk,v\n"},
      {"both unusable", "", "nothing", "key,text\n"},
      {"a row too short for the text column", "text,key\nonly\n", rows, "key,text\nk,v\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(merge_text(c.base, c.overlay), c.merged) << c.what;
}

TEST(MergeTextTest, AByteOrderMarkHidesNoHeader) {
  // If the mark stayed attached to the first name, "key" in the base and "text" in the overlay
  // would not match and both files would lose their rows.
  EXPECT_EQ(merge_text("\xEF\xBB\xBFkey,text\nk,v\n", "\xEF\xBB\xBFtext,key\nr,q\n"),
            "key,text\nk,v\nq,r\n");
}

}  // namespace
}  // namespace tamrok::game
