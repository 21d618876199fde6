// Draws the button icon sheet and writes it, with the index that names its cells, as embedded
// data (src/engine/ui/button_icon_sheet.h).
//
//   button_icons_gen <output.cpp> [<folder for button_icons.png and button_icons.csv>]
//
// The sheet is a 64×169 RGBA picture: black is ink, grey is ink without a shadow (the arcs of
// the stick icons), white and transparent are clear. Every icon is 9 pixels high (a few stick
// icons 10, so that their arc sits beside the 9-pixel disc), drawn with the 3×5 lettering that
// the "char" cells also hold: the loader cuts that lettering out of keycaps for keys without a
// cell of their own. Cells are packed onto shelves with a one-pixel gap; the index records where
// each landed, so the layout may change freely.
//
// Outputs are written to temporary files and renamed, so a failed run leaves no half file.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "common/png_writer.h"

namespace {

constexpr int kSheetWidth = 64;
constexpr int kSheetHeight = 169;
constexpr int kGap = 1;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "button_icons_gen: %s\n", message.c_str());
  std::exit(1);
}

// Pixel values while drawing: clear, ink, grey.
constexpr std::uint8_t kClear = 0;
constexpr std::uint8_t kInk = 1;
constexpr std::uint8_t kGrey = 2;

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> px;

  Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h, kClear) {}
  void set(int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      px[static_cast<std::size_t>(y) * width + x] = v;
  }
  std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
  // Stamps art rows ('#' set, anything else left alone) at (x, y) with value v.
  void stamp(int x, int y, const std::vector<std::string>& art, std::uint8_t v) {
    for (int r = 0; r < static_cast<int>(art.size()); ++r) {
      for (int c = 0; c < static_cast<int>(art[r].size()); ++c) {
        if (art[r][c] == '#') set(x + c, y + r, v);
      }
    }
  }
  void fill(int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) set(x, y, v);
    }
  }
};

// ---- the lettering: five rows, three columns (Z five) ----

struct Letter {
  char c;
  const char* rows[5];
};

// clang-format off
constexpr Letter kLetters[] = {
    {'\'', {".#.", ".#.", "...", "...", "..."}},
    {'*', {"...", "#.#", ".#.", "#.#", "..."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}},
    {',', {"...", "...", "...", ".#.", "#.."}},
    {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "##."}},
    {';', {"...", ".#.", "...", ".#.", "#.."}},
    {'=', {"...", "###", "...", "###", "..."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    // Five columns: the diagonal of a three-column Z is a single cell, which reads as the 2
    // beside it; Z is the keyboard's B.
    {'Z', {"#####", "...#.", "..#..", ".#...", "#####"}},
    {'[', {"##.", "#..", "#..", "#..", "##."}},
    {'\\', {"#..", "#..", ".#.", "..#", "..#"}},
    {']', {".##", "..#", "..#", "..#", ".##"}},
    {'`', {"#..", ".#.", "...", "...", "..."}},
};
// clang-format on

std::vector<std::string> letter(char c) {
  for (const Letter& l : kLetters) {
    if (l.c == c) return {l.rows, l.rows + 5};
  }
  fail(std::string("no letter for '") + c + "'");
}

int letter_width(char c) {
  return static_cast<int>(letter(c)[0].size());
}

// Stamps a word of the lettering, a clear column between letters, with value v.
void word(Canvas& canvas, int x, int y, const std::string& text, std::uint8_t v) {
  for (const char c : text) {
    canvas.stamp(x, y, letter(c), v);
    x += letter_width(c) + 1;
  }
}

int word_width(const std::string& text) {
  int width = -1;
  for (const char c : text) width += letter_width(c) + 1;
  return width;
}

// ---- shapes ----

const std::vector<std::string> kDisc = {
    "..#####..", ".#######.", "#########", "#########", "#########",
    "#########", "#########", ".#######.", "..#####..",
};

// A 9-wide disc at (x, y) with a centred word or symbol cut out of it.
void disc_with(Canvas& canvas, int x, int y, const std::vector<std::string>& symbol) {
  canvas.stamp(x, y, kDisc, kInk);
  const int w = static_cast<int>(symbol[0].size());
  const int h = static_cast<int>(symbol.size());
  canvas.stamp(x + (9 - w) / 2, y + (9 - h) / 2, symbol, kClear);
}

std::vector<std::string> word_art(const std::string& text) {
  std::vector<std::string> art(5, std::string(static_cast<std::size_t>(word_width(text)), '.'));
  std::size_t x = 0;
  for (const char c : text) {
    const std::vector<std::string> l = letter(c);
    for (int r = 0; r < 5; ++r) art[r].replace(x, l[r].size(), l[r]);
    x += l[0].size() + 1;
  }
  return art;
}

// A keycap as the loader builds them: ink with its four corners clear, letters cut out from
// column 2 and row 2, a clear column between them.
void keycap(Canvas& canvas, const std::string& text) {
  canvas.fill(0, 0, canvas.width, canvas.height, kInk);
  for (int cx : {0, canvas.width - 1}) {
    for (int cy : {0, canvas.height - 1}) canvas.set(cx, cy, kClear);
  }
  word(canvas, 2, 2, text, kClear);
}

// A rounded bar (two clear pixels at each corner) with a centred word cut out.
void rounded_bar(Canvas& canvas, const std::string& text, bool trigger) {
  canvas.fill(0, 0, canvas.width, canvas.height, kInk);
  const int w = canvas.width;
  const int h = canvas.height;
  for (int side : {0, 1}) {
    const int x = side == 0 ? 0 : w - 1;
    const int in = side == 0 ? 1 : w - 2;
    canvas.set(x, 0, kClear);
    canvas.set(x, h - 1, kClear);
    canvas.set(x, 1, kClear);
    canvas.set(x, h - 2, kClear);
    canvas.set(in, 0, kClear);
    canvas.set(in, h - 1, kClear);
    if (trigger) {  // triggers slope away at the top
      canvas.set(in, 1, kClear);
      canvas.set(x, 2, kClear);
      canvas.set(side == 0 ? 2 : w - 3, 0, kClear);
    }
  }
  word(canvas, (w - word_width(text)) / 2, 2, text, kClear);
}

// A pill (round ends) with a centred word cut out, as the handheld's own key caps look.
void pill(Canvas& canvas, const std::string& text) {
  const int w = canvas.width;
  canvas.fill(0, 0, w, 9, kInk);
  for (int y = 0; y < 9; ++y) {
    const int cut = (y == 0 || y == 8) ? 3 : (y == 1 || y == 7) ? 1 : (y == 2 || y == 6) ? 1 : 0;
    for (int i = 0; i < cut; ++i) {
      canvas.set(i, y, kClear);
      canvas.set(w - 1 - i, y, kClear);
    }
  }
  word(canvas, (w - word_width(text)) / 2, 2, text, kClear);
}

// The handheld's round key caps: a one-pixel ring with the letter inside in ink.
void ring_with(Canvas& canvas, char c) {
  const std::vector<std::string> ring = {
      "..#####..", ".#.....#.", "#.......#", "#.......#", "#.......#",
      "#.......#", "#.......#", ".#.....#.", "..#####..",
  };
  canvas.stamp(0, 0, ring, kInk);
  canvas.stamp(3, 2, letter(c), kInk);
}

// A d-pad cross: the pressed arm solid, the other arms hollow.
void dpad(Canvas& canvas, int dir) {  // 0 up, 1 down, 2 left, 3 right
  canvas.fill(3, 0, 6, 9, kInk);
  canvas.fill(0, 3, 9, 6, kInk);
  const int hollow[4][4] = {{4, 1, 5, 3}, {4, 6, 5, 8}, {1, 4, 3, 5}, {6, 4, 8, 5}};
  for (int arm = 0; arm < 4; ++arm) {
    if (arm != dir)
      canvas.fill(hollow[arm][0], hollow[arm][1], hollow[arm][2], hollow[arm][3], kClear);
  }
}

const std::vector<std::string> kArrowUp = {"..#..", ".###.", "#.#.#", "..#..", "..#.."};
const std::vector<std::string> kArrowDown = {"..#..", "..#..", "#.#.#", ".###.", "..#.."};
const std::vector<std::string> kArrowLeft = {"..#..", ".#...", "#####", ".#...", "..#.."};
const std::vector<std::string> kArrowRight = {"..#..", "...#.", "#####", "...#.", "..#.."};
const std::vector<std::string> kSmallUp = {".#.", "###", "#.#", ".#.", ".#."};
const std::vector<std::string> kSmallDown = {".#.", ".#.", "#.#", "###", ".#."};

// Stick icons: the disc with its letter and a grey arc on the side it is pushed to.
void stick(Canvas& canvas, char side, int dir) {  // dir: -1 none, 0 up, 1 down, 2 left, 3 right
  const int dx = dir == 2 ? 1 : 0;
  const int dy = dir == 0 ? 1 : 0;
  disc_with(canvas, dx, dy, letter(side));
  const std::vector<std::string> horizontal = {".#####."};
  const std::vector<std::string> vertical = {".", "#", "#", "#", "#", "#", "."};
  if (dir == 0) canvas.stamp(1, 0, horizontal, kGrey);
  if (dir == 1) canvas.stamp(1, 9, horizontal, kGrey);
  if (dir == 2) canvas.stamp(0, 1, vertical, kGrey);
  if (dir == 3) canvas.stamp(9, 1, vertical, kGrey);
}

// ---- the cells ----

struct Cell {
  std::string name;
  Canvas art;
  int dx = 0;
  int dy = 0;
  int x = 0;
  int y = 0;
};

std::vector<Cell> draw_cells() {
  std::vector<Cell> cells;
  auto add = [&](const std::string& name, int w, int h, int dx, int dy, auto&& paint) {
    Cell cell{name, Canvas(w, h), dx, dy};
    paint(cell.art);
    cells.push_back(std::move(cell));
  };
  auto disc_letter = [&](const std::string& name, const std::string& text) {
    add(name, 9, 9, 0, 0, [&](Canvas& c) { disc_with(c, 0, 0, word_art(text)); });
  };
  disc_letter("pad A", "A");
  disc_letter("pad B", "B");
  disc_letter("pad X", "X");
  disc_letter("pad Y", "Y");
  const std::vector<std::pair<std::string, std::vector<std::string>>> ps = {
      {"PS cross", {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
      {"PS circle", {".###.", "#...#", "#...#", "#...#", ".###."}},
      {"PS square", {"#####", "#...#", "#...#", "#...#", "#####"}},
      {"PS triangle", {"..#..", ".#.#.", ".#.#.", "#...#", "#####"}},
      {"Start", {"#..", "##.", "###", "##.", "#.."}},
      {"Select", {"#####", ".....", "#####", ".....", "#####"}},
      {"Switch -", {"#####"}},
      {"Switch +", {"..#..", "..#..", "#####", "..#..", "..#.."}},
  };
  for (const auto& entry : ps) {
    const auto& symbol = entry.second;
    add(entry.first, 9, 9, 0, 0, [&](Canvas& c) { disc_with(c, 0, 0, symbol); });
  }
  add("L stick", 9, 9, 0, 0, [](Canvas& c) { stick(c, 'L', -1); });
  disc_letter("L3", "L3");
  add("R stick", 9, 9, 0, 0, [](Canvas& c) { stick(c, 'R', -1); });
  disc_letter("R3", "R3");
  const char* const dpads[] = {"d-pad up", "d-pad down", "d-pad left", "d-pad right"};
  for (int d = 0; d < 4; ++d) add(dpads[d], 9, 9, 0, 0, [d](Canvas& c) { dpad(c, d); });
  add("Switch L", 9, 9, 0, 0, [](Canvas& c) { rounded_bar(c, "L", false); });
  add("Switch R", 9, 9, 0, 0, [](Canvas& c) { rounded_bar(c, "R", false); });
  add("WSC A", 9, 9, 0, 0, [](Canvas& c) { ring_with(c, 'A'); });
  add("WSC B", 9, 9, 0, 0, [](Canvas& c) { ring_with(c, 'B'); });
  add("key Left", 9, 9, 0, 0, [](Canvas& c) {
    keycap(c, "");
    c.stamp(2, 2, kArrowLeft, kClear);
  });
  add("key Right", 9, 9, 0, 0, [](Canvas& c) {
    keycap(c, "");
    c.stamp(2, 2, kArrowRight, kClear);
  });
  for (char side : {'L', 'R'}) {
    const std::string s = side == 'L' ? "L stick " : "R stick ";
    add(s + "up", 9, 10, 0, -1, [side](Canvas& c) { stick(c, side, 0); });
    add(s + "down", 9, 10, 0, 0, [side](Canvas& c) { stick(c, side, 1); });
    add(s + "left", 10, 9, -1, 0, [side](Canvas& c) { stick(c, side, 2); });
    add(s + "right", 10, 9, 0, 0, [side](Canvas& c) { stick(c, side, 3); });
  }
  for (const char* name : {"LB", "RB", "L1", "R1"}) {
    add(name, 13, 9, 0, 0, [name](Canvas& c) { rounded_bar(c, name, false); });
  }
  for (const char* name : {"LT", "RT", "L2", "R2", "ZL", "ZR"}) {
    add(name, 13, 9, 0, 0, [name](Canvas& c) { rounded_bar(c, name, true); });
  }
  for (char pad : {'X', 'Y'}) {
    for (char n = '1'; n <= '4'; ++n) {
      const std::string text{pad, n};
      add("WSC " + text, 15, 9, 0, 0, [text](Canvas& c) { pill(c, text); });
    }
  }
  add("key Esc", 15, 9, 0, 0, [](Canvas& c) { keycap(c, "ESC"); });
  add("key Tab", 15, 9, 0, 0, [](Canvas& c) { keycap(c, "TAB"); });
  add("WSC START", 27, 9, 0, 0, [](Canvas& c) { pill(c, "START"); });
  add("key Enter", 23, 9, 0, 0, [](Canvas& c) { keycap(c, "ENTER"); });
  add("key Shift", 23, 9, 0, 0, [](Canvas& c) { keycap(c, "SHIFT"); });
  add("key Space", 23, 9, 0, 0, [](Canvas& c) { keycap(c, "SPACE"); });
  add("key Z", word_width("Z") + 4, 9, 0, 0, [](Canvas& c) { keycap(c, "Z"); });
  add("key Up", 7, 9, 0, 0, [](Canvas& c) {
    keycap(c, "");
    c.stamp(2, 2, kSmallUp, kClear);
  });
  add("key Down", 7, 9, 0, 0, [](Canvas& c) {
    keycap(c, "");
    c.stamp(2, 2, kSmallDown, kClear);
  });
  for (const Letter& l : kLetters) {
    add(std::string("char ") + l.c, letter_width(l.c), 5, 0, 0, [&l](Canvas& c) {
      c.stamp(0, 0, {l.rows, l.rows + 5}, kInk);
    });
  }
  return cells;
}

// First-fit shelves, tallest cells first: the sheet has room to spare, so no cleverer packing
// is needed; a cell that does not fit stops the build.
void pack(std::vector<Cell>& cells) {
  std::vector<Cell*> order;
  for (Cell& c : cells) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](const Cell* a, const Cell* b) {
    if (a->art.height != b->art.height) return a->art.height > b->art.height;
    return a->art.width > b->art.width;
  });
  struct Shelf {
    int y, height, used;
  };
  std::vector<Shelf> shelves;
  int next_y = 0;
  for (Cell* cell : order) {
    const int w = cell->art.width;
    const int h = cell->art.height;
    Shelf* home = nullptr;
    for (Shelf& s : shelves) {
      if (s.height >= h && s.used + w <= kSheetWidth) {
        home = &s;
        break;
      }
    }
    if (home == nullptr) {
      if (next_y + h > kSheetHeight) fail("the sheet is too small for cell \"" + cell->name + "\"");
      shelves.push_back({next_y, h, 0});
      next_y += h + kGap;
      home = &shelves.back();
    }
    cell->x = home->used;
    cell->y = home->y;
    home->used += w + kGap;
  }
}

// ---- output ----

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, int width, int height) {
  auto png = tamrok_tools::encode_rgba_png(rgba, width, height);
  if (!png) fail("zlib could not compress the sheet");
  return *png;
}

std::vector<std::uint8_t> sheet_rgba(const std::vector<Cell>& cells) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSheetWidth) * kSheetHeight * 4, 0);
  for (const Cell& cell : cells) {
    for (int y = 0; y < cell.art.height; ++y) {
      for (int x = 0; x < cell.art.width; ++x) {
        const std::uint8_t v = cell.art.at(x, y);
        if (v == kClear) continue;
        std::uint8_t* p =
            &rgba[(static_cast<std::size_t>(cell.y + y) * kSheetWidth + cell.x + x) * 4];
        const std::uint8_t level = v == kInk ? 0x00 : 0x80;
        p[0] = p[1] = p[2] = level;
        p[3] = 0xFF;
      }
    }
  }
  return rgba;
}

std::string quoted(const std::string& field) {
  if (field.find_first_of(",\"") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string index_text(const std::vector<Cell>& cells) {
  std::ostringstream out;
  out << "# Button icon sheet index (generated by tools/button_icons).\n"
         "# Black is ink (one drawing style adds the font's one-pixel shadow down and right),\n"
         "# grey is ink without shadow (the arcs of the stick icons, drawn against their disc),\n"
         "# transparent is clear. The \"char\" cells are a lettering of five rows (three columns,\n"
         "# Z five) that is cut out of keycaps for keys without an icon of their own.\n"
         "name,x,y,w,h,dx,dy\n";
  for (const Cell& c : cells) {
    out << quoted(c.name) << ',' << c.x << ',' << c.y << ',' << c.art.width << ',' << c.art.height
        << ',' << c.dx << ',' << c.dy << '\n';
  }
  return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  if (const std::string error = tamrok_tools::replace_file(path, bytes); !error.empty()) {
    fail(error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) fail("usage: button_icons_gen <output.cpp> [<folder>]");
  std::vector<Cell> cells = draw_cells();
  pack(cells);
  const std::vector<std::uint8_t> png = encode_png(sheet_rgba(cells), kSheetWidth, kSheetHeight);
  const std::string index = index_text(cells);
  if (argc == 3) {
    const std::string folder = argv[2];
    write_file(folder + "/button_icons.png", std::string(png.begin(), png.end()));
    write_file(folder + "/button_icons.csv", index);
  }
  std::ostringstream out;
  out << "// Generated by tools/button_icons/button_icons_gen.cpp; do not edit.\n"
         "#include \"ui/button_icon_sheet.h\"\n\n"
         "namespace tamrok::ui {\nnamespace {\n\nconst std::uint8_t kSheetPng[] = {";
  for (std::size_t i = 0; i < png.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>(png[i]) << ",";
  }
  out << "\n};\n\nconstexpr char kIndex[] = R\"index(" << index << ")index\";\n\n"
      << "}  // namespace\n\n"
         "std::span<const std::uint8_t> button_icon_sheet_png() {\n  return kSheetPng;\n}\n\n"
         "std::string_view button_icon_sheet_index() {\n  return kIndex;\n}\n\n"
         "}  // namespace tamrok::ui\n";
  write_file(argv[1], out.str());
  std::printf("button_icons_gen: %zu cells, %zu bytes of PNG\n", cells.size(), png.size());
  return 0;
}
