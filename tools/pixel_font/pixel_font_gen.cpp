// Builds the ROM selection screen's pixel font (src/engine/app/rom/pixel_font.h) from GNU Unifont.
//
//   pixel_font_gen <unifont_jp.hex> <output.cpp>
//
// Unifont draws every glyph in a 16-pixel cell, 8 or 16 pixels wide. The screen's font is
// smaller: Latin capitals stand 9 pixels high with their tops 3 pixels below the line's top,
// and full-width glyphs (kana, ideographs) sit in a 12-pixel cell. So each glyph is reduced:
//
// - Half-width glyphs lose one row (rows 12 and 13, the foot of the capitals, are merged, so
//   every capital comes out 9 high on one baseline) and one column (one of the three column
//   pairs around the middle, the one whose merge changes the fewest pixels). The advance is
//   proportional: the glyph's left bearing, its width and one pixel of spacing.
// - Full-width glyphs lose four rows and four columns, one from each group of three adjacent
//   boundaries, again the one whose merge changes the fewest pixels; the advance is 12.
//
// Merging ORs the two rows (or columns), so thin strokes never vanish. Two glyphs whose exact
// pixels the screen's look depends on ("!" and "A") are hand-set below. The ideographs kept are
// those of JIS X 0208 (the common Japanese set), found through iconv's Shift_JIS table.
//
// The output is written to a temporary file and renamed, so a failed run leaves no half file.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/bitmap_reduce.h"

namespace {

using tamrok_tools::Bitmap;
using tamrok_tools::groups;
using tamrok_tools::MergeWindow;
using tamrok_tools::pick_boundaries;
using tamrok_tools::reduce;
using tamrok_tools::transpose;

constexpr int kCell = 16;  // Unifont's cell height, and the width of a full-width glyph

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "pixel_font_gen: %s\n", message.c_str());
  std::exit(1);
}

struct Glyph {
  std::uint32_t code_point = 0;
  int advance = 0;
  int x_offset = 0;
  int y_offset = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rows;
};

// Unifont's .hex format: "XXXX:" and 32 (8×16) or 64 (16×16) hex digits, top row first.
std::map<std::uint32_t, Bitmap> read_hex(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fail("cannot open " + path + " (" + std::strerror(errno) +
         "): install the Debian package unifont (tools/setup.sh does) or point "
         "TAMROK_UNIFONT_HEX at Unifont's unifont_jp.hex");
  }
  std::map<std::uint32_t, Bitmap> font;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    const std::string digits = colon == std::string::npos ? "" : line.substr(colon + 1);
    if (colon == std::string::npos || (digits.size() != 32 && digits.size() != 64)) {
      fail(path + " line " + std::to_string(line_number) + ": not a Unifont .hex glyph line");
    }
    const std::uint32_t cp =
        static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    const int width = digits.size() == 32 ? 8 : 16;
    const int digits_per_row = width / 4;
    Bitmap bitmap(kCell, std::vector<int>(width, 0));
    for (int y = 0; y < kCell; ++y) {
      const unsigned long row =
          std::stoul(digits.substr(y * digits_per_row, digits_per_row), nullptr, 16);
      for (int x = 0; x < width; ++x) bitmap[y][x] = (row >> (width - 1 - x)) & 1;
    }
    font[cp] = std::move(bitmap);
  }
  if (font.empty()) fail(path + " holds no glyphs");
  return font;
}

// Crops a reduced bitmap to its ink. (origin_x, origin_y) is the reduced bitmap's position
// relative to the pen and the line's top.
Glyph crop(std::uint32_t cp, const Bitmap& b, int origin_x, int origin_y, bool full_width) {
  Glyph g;
  g.code_point = cp;
  int top = -1, bottom = -1, left = 1 << 20, right = -1;
  for (int y = 0; y < static_cast<int>(b.size()); ++y) {
    for (int x = 0; x < static_cast<int>(b[y].size()); ++x) {
      if (!b[y][x]) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (top < 0) {  // a blank glyph: only an advance
    g.advance = full_width ? 12 : 5;
    return g;
  }
  g.x_offset = left + origin_x;
  g.y_offset = top + origin_y;
  g.width = right - left + 1;
  g.height = bottom - top + 1;
  g.advance = full_width ? 12 : g.x_offset + g.width + 1;
  for (int y = top; y <= bottom; ++y) {
    std::uint32_t mask = 0;
    for (int x = left; x <= right; ++x) {
      if (b[y][x]) mask |= 0x80000000u >> (x - left);
    }
    g.rows.push_back(mask);
  }
  return g;
}

Glyph reduce_glyph(std::uint32_t cp, const Bitmap& b) {
  if (b[0].size() == 8) {
    // Rows 12 and 13 merged; Unifont's row 1 becomes the line's top, its column 1 the pen.
    const auto rows = groups(kCell, {12});
    const auto columns = groups(8, pick_boundaries(transpose(b), {{{2, 3, 4}, 6}}));
    return crop(cp, reduce(b, rows, columns), -1, -1, false);
  }
  const std::vector<MergeWindow> row_windows = {
      {{0, 1, 2}, 2}, {{4, 5, 6}, 10}, {{8, 9, 10}, 18}, {{12, 13, 14}, 26}};
  // The last column window leaves column 15 alone: it becomes the cell's right margin.
  const std::vector<MergeWindow> column_windows = {
      {{0, 1, 2}, 2}, {{4, 5, 6}, 10}, {{8, 9, 10}, 18}, {{12, 13}, 25}};
  const auto rows = groups(kCell, pick_boundaries(b, row_windows));
  const auto columns = groups(kCell, pick_boundaries(transpose(b), column_windows));
  return crop(cp, reduce(b, rows, columns), 0, 0, true);
}

// Glyphs set by hand: text rows of '#' and '.', with their metrics.
Glyph hand_set(std::uint32_t cp, int advance, int x_offset, int y_offset,
               const std::vector<const char*>& rows) {
  Glyph g;
  g.code_point = cp;
  g.advance = advance;
  g.x_offset = x_offset;
  g.y_offset = y_offset;
  g.width = static_cast<int>(std::strlen(rows[0]));
  g.height = static_cast<int>(rows.size());
  for (const char* row : rows) {
    std::uint32_t mask = 0;
    for (int x = 0; row[x] != 0; ++x) {
      if (row[x] == '#') mask |= 0x80000000u >> x;
    }
    g.rows.push_back(mask);
  }
  return g;
}

// Code points kept (inclusive ranges). Unifont draws format and space characters of U+2000 to
// U+200F, U+2028 to U+202F and U+205F to U+206F as labelled boxes, and combining marks outside
// their cell (they overlay the previous glyph), so those are left out.
constexpr std::pair<std::uint32_t, std::uint32_t> kRanges[] = {
    {0x0020, 0x007E},                    // ASCII
    {0x00A0, 0x00FF},                    // Latin-1
    {0x0100, 0x024F},                    // Latin Extended-A and -B
    {0x0370, 0x03FF},                    // Greek
    {0x0400, 0x045F},                    // Cyrillic
    {0x1E00, 0x1EFF},                    // Latin Extended Additional
    {0x2010, 0x2027},                    // punctuation
    {0x2030, 0x205E}, {0x2070, 0x209F},  // super- and subscripts
    {0x20A0, 0x20C0},                    // currency
    {0x2100, 0x218B},                    // letterlike symbols, number forms
    {0x2190, 0x21FF},                    // arrows
    {0x2200, 0x22FF},                    // mathematical operators
    {0x2460, 0x24FF},                    // enclosed alphanumerics
    {0x2500, 0x25FF},                    // box drawing, blocks, geometric shapes
    {0x2600, 0x26FF},                    // miscellaneous symbols
    {0x2700, 0x27BF},                    // dingbats
    {0x3000, 0x3029},  // CJK symbols and punctuation (without the combining tone marks)
    {0x3030, 0x303F}, {0x3040, 0x3098},  // hiragana (without the combining sound marks)
    {0x309B, 0x309F}, {0x30A0, 0x30FF},  // katakana
    {0x31F0, 0x31FF},                    // katakana phonetic extensions
    {0x4E00, 0x9FFF},                    // CJK ideographs (JIS X 0208 only, below)
    {0xFF01, 0xFF60},                    // full-width forms
    {0xFF61, 0xFF9F},                    // half-width katakana
    {0xFFE0, 0xFFE6},                    // full-width signs
    {0xFFFD, 0xFFFD},                    // replacement character
};

// Whether an ideograph is in JIS X 0208, by whether iconv can write it in Shift_JIS.
class JisSet {
 public:
  JisSet() {
    cd_ = iconv_open("SHIFT_JIS", "UTF-32LE");
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      fail(std::string("iconv cannot convert to Shift_JIS (") + std::strerror(errno) + ")");
    }
  }
  ~JisSet() { iconv_close(cd_); }
  bool contains(std::uint32_t cp) {
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                  static_cast<char>((cp >> 16) & 0xFF), static_cast<char>(cp >> 24)};
    char out[8];
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = sizeof in, out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    return r != static_cast<std::size_t>(-1) && in_left == 0 && out_ptr - out == 2;
  }

 private:
  iconv_t cd_;
};

// The bounds the font's format promises its readers.
void check_bounds(const Glyph& g) {
  if (g.advance < 0 || g.advance > 20 || g.x_offset < -8 || g.x_offset > 8 || g.y_offset < -3 ||
      g.y_offset > 14 || g.width < 0 || g.width > 18 || g.height < 0 || g.height > 19) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "U+%04X falls outside the font's bounds: advance %d, offset (%d, %d), %d x %d",
                  g.code_point, g.advance, g.x_offset, g.y_offset, g.width, g.height);
    fail(buffer);
  }
}

void expect(const Glyph& g, int advance, int x_offset, int y_offset, int width, int height) {
  if (g.advance != advance || g.x_offset != x_offset || g.y_offset != y_offset ||
      g.width != width || g.height != height) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer,
                  "U+%04X came out as advance %d, offset (%d, %d), %d x %d; the screen's "
                  "layout needs %d, (%d, %d), %d x %d",
                  g.code_point, g.advance, g.x_offset, g.y_offset, g.width, g.height, advance,
                  x_offset, y_offset, width, height);
    fail(buffer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: pixel_font_gen <unifont_jp.hex> <output.cpp>");
  const std::string hex_path = argv[1];
  const std::string out_path = argv[2];
  const auto font = read_hex(hex_path);

  // The screen's telling glyphs: "!" and "A" exactly as its layout was drawn around them.
  std::map<std::uint32_t, Glyph> hand = {
      {0x21, hand_set(0x21, 4, 2, 3, {"#", "#", "#", "#", "#", "#", ".", ".", "#"})},
      {0x41,
       hand_set(0x41, 6, 0, 3,
                {"..#..", "..#..", ".#.#.", ".#.#.", ".#.#.", "#####", "#...#", "#...#", "#...#"})},
  };

  JisSet jis;
  std::vector<Glyph> glyphs;
  for (const auto& [first, last] : kRanges) {
    for (std::uint32_t cp = first; cp <= last; ++cp) {
      if (cp >= 0x4E00 && cp <= 0x9FFF && !jis.contains(cp)) continue;
      if (auto it = hand.find(cp); it != hand.end()) {
        glyphs.push_back(it->second);
        continue;
      }
      auto it = font.find(cp);
      if (it == font.end()) continue;
      glyphs.push_back(reduce_glyph(cp, it->second));
    }
  }
  for (const Glyph& g : glyphs) check_bounds(g);

  auto find = [&](std::uint32_t cp) -> const Glyph& {
    for (const Glyph& g : glyphs) {
      if (g.code_point == cp) return g;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "U+%04X is missing from the font", cp);
    fail(buffer);
  };
  expect(find(0x20), 5, 0, 0, 0, 0);
  expect(find(0x3042), 12, 1, 1, 10, 11);

  std::ostringstream out;
  out << "// generated by tools/pixel_font/pixel_font_gen from GNU Unifont; do not edit.\n"
      << "#include \"app/rom/pixel_font.h\"\n\n"
      << "namespace tamrok::app::pixel_font {\n\n"
      << "const PixelGlyph kGlyphs[] = {\n";
  std::size_t first_row = 0;
  for (const Glyph& g : glyphs) {
    out << "    {0x" << std::hex << g.code_point << std::dec << ", " << g.advance << ", "
        << g.x_offset << ", " << g.y_offset << ", " << g.width << ", " << g.height << ", "
        << first_row << "},\n";
    first_row += g.rows.size();
  }
  out << "};\nconst std::size_t kGlyphCount = " << glyphs.size() << ";\n\n"
      << "const std::uint32_t kRows[] = {\n";
  std::size_t column = 0;
  char word[16];
  for (const Glyph& g : glyphs) {
    for (std::uint32_t row : g.rows) {
      std::snprintf(word, sizeof word, "0x%08Xu,", row);
      out << (column == 0 ? "    " : " ") << word;
      if (++column == 8) {
        out << "\n";
        column = 0;
      }
    }
  }
  if (column != 0) out << "\n";
  out << "};\nconst std::size_t kRowCount = " << first_row << ";\n\n"
      << "}  // namespace tamrok::app::pixel_font\n";

  const std::string temp_path = out_path + ".tmp";
  {
    std::ofstream file(temp_path, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) fail("cannot write " + temp_path);
  }
  if (std::rename(temp_path.c_str(), out_path.c_str()) != 0) {
    fail("cannot rename " + temp_path + " to " + out_path + ": " + std::strerror(errno));
  }
  std::printf("pixel_font_gen: %zu glyphs, %zu rows\n", glyphs.size(), first_row);
  return 0;
}
