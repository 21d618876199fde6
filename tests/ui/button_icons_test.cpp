/*
 * Checks the pixel icons for buttons and keys from their source picture up to the tokens that show
 * them in text. The sheet tests decode the picture and hold it against its index, then feed the
 * index parser good and bad lines. The icon tests look up sheet cells, build keycaps from the
 * small lettering and apply the colour styles, comparing results as rows of text. The token test
 * installs an icon callback that stays in force between calls, so it clears the callback before
 * and after use.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/png.h"
#include "ui/button_icon_sheet.h"
#include "ui/button_icons.h"

namespace tamrok {
namespace {

// An icon as rows of text: '.' clear, '#' ink, '~' grey, 'o' inside.
std::vector<std::string> art(const ButtonIcon& icon) {
  // Pixels are stored row by row, so (x, y) is at y * width + x. The mask keeps the index within
  // the four characters, and a pixel of 3 prints as 'o'.
  std::vector<std::string> rows;
  for (int y = 0; y < icon.height; ++y) {
    std::string row;
    for (int x = 0; x < icon.width; ++x) row += ".#~o"[icon.pixels[y * icon.width + x] & 3];
    rows.push_back(row);
  }
  return rows;
}

// The defaulted comparison lets one EXPECT_EQ check the size and both offsets together.
struct Size {
  int w, h, dx, dy;
  friend bool operator==(const Size&, const Size&) = default;
};

// The cells every icon sheet must name, with their sizes and offsets.
std::map<std::string, Size> expected_cells() {
  std::map<std::string, Size> cells;
  for (const char* n :
       {"pad A",       "pad B", "pad X",    "pad Y",      "PS cross",   "PS circle",   "PS square",
        "PS triangle", "Start", "Select",   "Switch -",   "Switch +",   "L stick",     "L3",
        "R stick",     "R3",    "d-pad up", "d-pad down", "d-pad left", "d-pad right", "Switch L",
        "Switch R",    "WSC A", "WSC B",    "key Left",   "key Right"}) {
    cells[n] = {9, 9, 0, 0};
  }
  for (const char* side : {"L", "R"}) {
    const std::string s = std::string(side) + " stick ";
    // A stick pushed one way has an extra row or column for its arc beside the 9 by 9 disc. Where
    // that comes before the disc, up or left, the offset is -1, so the disc keeps the place it has
    // in the plain stick icon.
    cells[s + "up"] = {9, 10, 0, -1};
    cells[s + "down"] = {9, 10, 0, 0};
    cells[s + "left"] = {10, 9, -1, 0};
    cells[s + "right"] = {10, 9, 0, 0};
  }
  for (const char* n : {"LB", "RB", "LT", "RT", "L1", "R1", "L2", "R2", "ZL", "ZR"}) {
    cells[n] = {13, 9, 0, 0};
  }
  for (const char* n : {"WSC X1", "WSC X2", "WSC X3", "WSC X4", "WSC Y1", "WSC Y2", "WSC Y3",
                        "WSC Y4", "key Esc", "key Tab"}) {
    cells[n] = {15, 9, 0, 0};
  }
  cells["WSC START"] = {27, 9, 0, 0};
  for (const char* n : {"key Enter", "key Shift", "key Space"}) cells[n] = {23, 9, 0, 0};
  for (const char* n : {"key Up", "key Down"}) cells[n] = {7, 9, 0, 0};
  cells["key Z"] = {9, 9, 0, 0};
  // Lettering is three columns by five rows. Z is left out of this string because its cell is five
  // columns wide and is added below.
  for (char c : std::string("'*+,-./0123456789;=ABCDEFGHIJKLMNOPQRSTUVWXY[\\]`")) {
    cells[std::string("char ") + c] = {3, 5, 0, 0};
  }
  cells["char Z"] = {5, 5, 0, 0};
  return cells;
}

// Picture and index must agree in both directions: each indexed cell is expected, has the right
// size, holds ink and overlaps no other, and no ink lies outside the cells.
TEST(IconSheet, IndexNamesEveryCellOfThePicture) {
  IndexedImage sheet;
  std::string error;
  // The colours are listed in the order of the pixel values tested below: 0 is clear, 1 is black
  // ink and 2 is grey.
  ASSERT_TRUE(decode_indexed_png(ui::button_icon_sheet_png(), {0xFFFFFF, 0x000000, 0x808080},
                                 &sheet, ui::kIconSheetWidth * ui::kIconSheetHeight, &error, 0))
      << error;
  ASSERT_EQ(sheet.width, ui::kIconSheetWidth);
  ASSERT_EQ(sheet.height, ui::kIconSheetHeight);

  const std::vector<ui::IconCell> cells =
      ui::parse_icon_index(ui::button_icon_sheet_index(), sheet.width, sheet.height);
  const std::map<std::string, Size> expected = expected_cells();
  // A repeated name would silently merge in the map, so the literal count guards the expected
  // table itself. A new icon needs both an entry above and a new number here.
  ASSERT_EQ(expected.size(), 110u);
  // Together with the name lookup in the loop, equal counts show that no expected cell is missing
  // from the index, as the parser keeps one cell per name.
  EXPECT_EQ(cells.size(), expected.size()) << "lines of the index that count";

  // Holds for each pixel the index of the cell that claimed it, or -1 while it is unclaimed.
  std::vector<int> owner(sheet.pixels.size(), -1);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ui::IconCell& c = cells[i];
    const auto want = expected.find(c.name);
    ASSERT_NE(want, expected.end()) << "unexpected cell \"" << c.name << "\"";
    EXPECT_EQ((Size{c.w, c.h, c.dx, c.dy}), want->second) << c.name;
    int ink = 0;
    for (int y = c.y; y < c.y + c.h; ++y) {
      for (int x = c.x; x < c.x + c.w; ++x) {
        int& o = owner[y * sheet.width + x];
        // The message is evaluated only on failure, when o is the index of the earlier cell. While
        // o is -1, cells[o] is never reached.
        EXPECT_EQ(o, -1) << c.name << " overlaps " << cells[o].name << " at " << x << "," << y;
        o = static_cast<int>(i);
        ink += sheet.pixels[y * sheet.width + x] != 0;
      }
    }
    EXPECT_GT(ink, 0) << c.name << " is blank";
  }
  // Pixels that no cell claimed must be clear. Ink found here means a cell in the index is too
  // small or misplaced, or that a drawing has no line.
  for (std::size_t p = 0; p < owner.size(); ++p) {
    if (owner[p] < 0) {
      EXPECT_EQ(sheet.pixels[p], 0)
          << "stray ink outside every cell at " << p % sheet.width << "," << p / sheet.width;
    }
  }
  // Grey (ink without shadow) is kept for the arcs of the stick icons.
  for (const ui::IconCell& c : cells) {
    bool grey = false;
    for (int y = c.y; y < c.y + c.h; ++y) {
      for (int x = c.x; x < c.x + c.w; ++x) grey = grey || sheet.pixels[y * sheet.width + x] == 2;
    }
    // The trailing space matters: "L stick up" matches and must have grey, while the plain "L
    // stick" does not match and must have none.
    const bool arc = c.name.find("stick ") != std::string::npos;
    EXPECT_EQ(grey, arc) << c.name;
  }
}

// A bad line is dropped without disturbing the ones after it. Of the sixteen lines five are valid,
// and two of those share the name "ok", which leaves four cells.
TEST(IconSheet, IndexLinesAreReadStrictly) {
  const std::string text =
      "# comment\r\n"
      "name,x,y,w,h,dx,dy\n"
      "\n"
      "ok,1,2,3,4,-1,0\r\n"
      "\"char ,\",0,0,3,5,0,0\n"
      "\"say \"\"hi\"\"\",0,0,1,1,0,0\n"
      "six,0,0,1,1,0\n"
      "eight,0,0,1,1,0,0,0\n"
      "hex,0x1,0,1,1,0,0\n"
      "empty,,0,1,1,0,0\n"
      "zero,0,0,0,1,0,0\n"
      "negative,-1,0,1,1,0,0\n"
      "wide,60,0,5,1,0,0\n"
      "tall,0,160,1,10,0,0\n"
      "edge,63,168,1,1,0,0\n"
      "ok,5,6,7,8,0,1\n";
  // The sheet is 64 by 169. "wide" ends at 60 + 5 = 65 and "tall" at 160 + 10 = 170, each one too
  // far, while "edge" ends exactly at 64 and 169 and is kept.
  const std::vector<ui::IconCell> cells = ui::parse_icon_index(text, 64, 169);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].name, "ok");  // replaced by the later line, in the first one's place
  EXPECT_EQ(
      (std::vector<int>{cells[0].x, cells[0].y, cells[0].w, cells[0].h, cells[0].dx, cells[0].dy}),
      (std::vector<int>{5, 6, 7, 8, 0, 1}));
  EXPECT_EQ(cells[1].name, "char ,");
  EXPECT_EQ(cells[2].name, "say \"hi\"");
  EXPECT_EQ(cells[3].name, "edge");
}

// Sheet icons separate clear pixels outside the shape from those enclosed by it, so that a style's
// fill can colour the letter without touching the background.
TEST(ButtonIcons, SheetIconsKeepInkAndMarkTheirInside) {
  const ButtonIcon* a = button_icon("pad A");
  ASSERT_NE(a, nullptr);
  const std::vector<std::string> rows = art(*a);
  // The letter left clear in the disc is inside; the corners outside the disc stay clear.
  EXPECT_EQ(rows[0][0], '.');
  // Row 4 is the middle of the nine, where the disc reaches the left edge and the letter cuts
  // through it.
  EXPECT_NE(rows[4].find('o'), std::string::npos) << rows[4];
  EXPECT_EQ(rows[4].front(), '#');
  EXPECT_FALSE(a->ink || a->fill || a->shadow || a->grey) << "sheet icons carry no colours";

  const ButtonIcon* letter = button_icon("char A");
  ASSERT_NE(letter, nullptr);
  // The gap in the second row is closed in by ink, yet it must stay '.', unlike the same kind of
  // gap in a pad button.
  EXPECT_EQ(art(*letter), (std::vector<std::string>{".#.", "#.#", "###", "#.#", "#.#"}))
      << "the lettering is never marked inside";

  const ButtonIcon* up = button_icon("L stick up");
  ASSERT_NE(up, nullptr);
  // The arc takes row 0, so the icon starts one row higher and the disc stays level with the plain
  // stick's.
  EXPECT_EQ(up->dy, -1);
  EXPECT_NE(art(*up)[0].find('~'), std::string::npos) << "the arc above the disc is grey";
  EXPECT_EQ(button_icon("pad Z"), nullptr);
}

TEST(ButtonIcons, KeycapsCutTheLetteringOut) {
  // Z, the keyboard's B, has a diagonal across five columns: in three it would be a single cell,
  // one cell short of the 2's shape, and the B's icon would read as the 2 key.
  const ButtonIcon z = keycap_icon("z");
  // The cap adds two rows or columns on each side of the lettering and clears the corners: 5 + 4 =
  // 9 both ways for Z. Lower case draws the same glyph.
  EXPECT_EQ(art(z), (std::vector<std::string>{
                        ".#######.",
                        "#########",
                        "##.....##",
                        "#####.###",
                        "####.####",
                        "###.#####",
                        "##.....##",
                        "#########",
                        ".#######.",
                    }));
  // A three-column glyph gives 3 + 4 = 7 columns.
  EXPECT_EQ(art(keycap_icon("2")), (std::vector<std::string>{
                                       ".#####.",
                                       "#######",
                                       "##..###",
                                       "####.##",
                                       "###.###",
                                       "##.####",
                                       "##...##",
                                       "#######",
                                       ".#####.",
                                   }));
  struct Case {
    const char* text;
    int width;  // 0: the empty icon
  };
  // Width is the glyphs plus one column between them plus four for the cap: "WASD" is 12 + 3 + 4 =
  // 19 and "ZX" is 5 + 1 + 3 + 4 = 13. The space in "A B" adds nothing, 3 + 1 + 3 + 4 = 11. One
  // character without a glyph, as in "A!", empties the whole icon, and so does text with nothing
  // to draw.
  const Case cases[] = {
      {"ESC", 15}, {"esc", 15}, {"WASD", 19}, {"A B", 11}, {"ZX", 13}, {"!", 0}, {"A!", 0},
      {"", 0},     {"  ", 0},
  };
  for (const Case& c : cases) {
    const ButtonIcon cap = keycap_icon(c.text);
    EXPECT_EQ(cap.has_pixels() ? cap.width : 0, c.width) << "keycap \"" << c.text << "\"";
  }
  // After the "key:" prefix the rest of the name is keycap lettering, again in either case.
  EXPECT_EQ(named_icon("key:esc").pixels, keycap_icon("ESC").pixels);
  EXPECT_EQ(named_icon("key:ESC").width, 15);
  // The sheet's own keycaps match the ones built from the lettering.
  EXPECT_EQ(button_icon("key Esc")->pixels.size(), keycap_icon("ESC").pixels.size());
  // Both are 9 by 9, or 81 pixels, since the sheet's Z key has the five-column letter too.
  EXPECT_EQ(button_icon("key Z")->pixels.size(), keycap_icon("Z").pixels.size());
}

// The prefix picks the style. "p:" leaves ink and shadow unset and "x:" and "n:" set all four
// colours, while a plain sheet name sets none. The fill can depend on the button: "x:pad B" has
// its own, and "x:LB" shares the one that "n:pad B" gets.
TEST(ButtonIcons, StylePrefixesChooseColours) {
  struct Case {
    const char* name;
    // An optional tells a colour the style leaves open from one it sets, even to black, which is
    // 0.
    std::optional<std::uint32_t> ink, shadow, fill, grey;
  };
  const std::optional<std::uint32_t> unset;
  const Case cases[] = {
      {"p:PS cross", unset, unset, 0x7B9FE0, 0xF0901E},
      {"p:L1", unset, unset, unset, 0xF0901E},
      {"x:pad B", 0x141418, 0x3C3C46, 0xE84040, 0xF0901E},
      {"x:LB", 0x141418, 0x3C3C46, 0xDDDDDD, 0xF0901E},
      {"n:pad B", 0x2C2C34, 0x54545F, 0xDDDDDD, 0xF0901E},
      {"pad B", unset, unset, unset, unset},
  };
  for (const Case& c : cases) {
    const ButtonIcon icon = named_icon(c.name);
    // Without this check an icon that was not found would pass the last row, because its colours
    // are unset as well.
    ASSERT_TRUE(icon.has_pixels()) << c.name;
    EXPECT_EQ(icon.ink, c.ink) << c.name;
    EXPECT_EQ(icon.shadow, c.shadow) << c.name;
    EXPECT_EQ(icon.fill, c.fill) << c.name;
    EXPECT_EQ(icon.grey, c.grey) << c.name;
  }
  // A style changes colours only, never the drawing.
  EXPECT_EQ(named_icon("p:PS cross").pixels, button_icon("PS cross")->pixels);
  // An unknown prefix, an empty name or a name not on the sheet gives an empty icon here, where
  // button_icon returns null.
  for (const char* unknown : {"q:pad A", "x:", "x:nothing", "nothing", ""}) {
    EXPECT_FALSE(named_icon(unknown).has_pixels()) << unknown;
  }
}

// The first argument picks the Y group and the second the keyboard. The X group is a cross on both
// devices, while the Y group is WASD on the keyboard and the right stick on a pad.
TEST(ButtonIcons, PadGroupIcons) {
  EXPECT_EQ(art(pad_group_icon(false, true)), (std::vector<std::string>{
                                                  "...###...",
                                                  "...###...",
                                                  "...###...",
                                                  "#########",
                                                  "####o####",
                                                  "#########",
                                                  "...###...",
                                                  "...###...",
                                                  "...###...",
                                              }));
  EXPECT_EQ(pad_group_icon(false, false).pixels, pad_group_icon(false, true).pixels);
  EXPECT_EQ(pad_group_icon(true, true).pixels, keycap_icon("WASD").pixels);
  const ButtonIcon stick = pad_group_icon(true, false);
  EXPECT_EQ(stick.pixels, button_icon("R stick")->pixels);
  EXPECT_FALSE(stick.fill.has_value()) << "the Y pad's stick has no style";
}

// A token is either a button number from 0 to 12 or, with -1, an icon name. Numbers outside the
// range give an empty string, not a null pointer.
TEST(ButtonIcons, TokensTheirNamesIconsAndText) {
  EXPECT_STREQ(button_token_name(0), "X1");
  EXPECT_STREQ(button_token_name(10), "Start");
  EXPECT_STREQ(button_token_name(12), "Y");
  EXPECT_STREQ(button_token_name(13), "");
  EXPECT_STREQ(button_token_name(-1), "");

  struct Case {
    TextToken token;
    const char* text;
  };
  // A numbered token reads as its button's name. A named one loses everything up to the colon, and
  // a name without a colon, such as "x", is kept whole.
  const Case cases[] = {
      {{8, "", 3}, "A"},
      {{10, "", 7}, "Start"},
      {{-1, "key:ESC", 13}, "ESC"},
      {{-1, "x:pad A", 13}, "pad A"},
      {{-1, "pad A", 11}, "pad A"},
      {{-1, "x", 6}, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_token_text(c.token), c.text) << c.token.name;

  // Start with no callback, so that one left by an earlier test cannot supply the icon.
  set_button_token_icons({});
  EXPECT_FALSE(button_token_icon(8).has_pixels()) << "nothing installed";
  // The callback draws the number itself, so the width shows what it was asked for: "8" gives 7
  // columns and "12" gives 3 + 1 + 3 + 4 = 11. It would draw 13 too, so the empty icon below comes
  // from the range check.
  set_button_token_icons([](int token) { return keycap_icon(std::to_string(token)); });
  EXPECT_EQ(button_token_icon(8).width, 7);
  EXPECT_EQ(button_token_icon(12).width, 11);
  EXPECT_FALSE(button_token_icon(13).has_pixels()) << "numbers past 12 name no button";
  // Numbered tokens go to the callback, and named ones are drawn from their name without asking
  // it.
  EXPECT_EQ(text_token_icon({9, "", 3}).pixels, keycap_icon("9").pixels);
  EXPECT_EQ(text_token_icon({-1, "key:Z", 9}).pixels, keycap_icon("Z").pixels);
  // Clear the callback again, since it would otherwise outlive this test.
  set_button_token_icons({});
}

}  // namespace
}  // namespace tamrok
