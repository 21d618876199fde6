// The name-entry half of the host creation screen: its pages built from the game's sheets, its
// cursor and key filter, the picked-value filter and the name-entry picture.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"
#include "game/text/utf.h"
#include "game/ui/creation_screen/creation_ui.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;
using Key = CreationUi::Key;
using Page = CreationUi::Page;

constexpr std::uint16_t kCount = 0xD855;
constexpr std::uint16_t kName = 0xD856;
constexpr int kNameBytes = 4;
constexpr int kSheetBytes = 90;
constexpr int kPageKeys = 50;
constexpr int kKanaColumns = 10;
constexpr int kLatinColumns = 13;
constexpr std::uint8_t kNoCharacter = 0xFF;
constexpr int kNoBlank = 0xD9;
constexpr std::uint16_t kPageMark = 0x4FEE;

namespace keys {
constexpr std::uint16_t kStart = 0x02;
constexpr std::uint16_t kA = 0x04;
constexpr std::uint16_t kB = 0x08;
constexpr std::uint16_t kUp = 0x10;
constexpr std::uint16_t kRight = 0x20;
constexpr std::uint16_t kDown = 0x40;
constexpr std::uint16_t kLeft = 0x80;
constexpr std::uint16_t kNextPage = 0x200;  // Y2
constexpr std::uint16_t kLastPage = 0x800;  // Y4
}  // namespace keys

constexpr std::array<std::u32string_view, 6> kLatinRows = {U"ABCDEFGHIJKLM", U"NOPQRSTUVWXYZ",
                                                           U"abcdefghijklm", U"nopqrstuvwxyz",
                                                           U"0123456789",    U".,!?'-:/()"};
constexpr std::array<std::uint8_t, 6> kLatinGlyphs = {0xC5, 0xCA, 0xCD, 0xCF, 0xD0, 0xD1};

using Sheet = std::array<std::uint8_t, kSheetBytes>;

// The game's name-entry sheet of a key, as the current text table gives it.
Sheet read_sheet(Machine& m, TextKey key) {
  // The pointer packs segment and offset. Only the offset advances, cut to 16 bits, so a sheet
  // near the end of a segment wraps within it.
  const std::uint32_t pointer = text_at(m, key);
  Sheet sheet{};
  for (int i = 0; i < kSheetBytes; ++i) {
    sheet[static_cast<std::size_t>(i)] =
        m.rd8(pointer_segment(pointer), static_cast<std::uint16_t>(pointer_offset(pointer) + i));
  }
  return sheet;
}

// The first byte of the sheets whose single character is `c` (full-width forms read as ASCII),
// or -1.
int byte_of(const std::array<Sheet, 3>& sheets, char32_t c) {
  const Charset& charset = system_charset();
  for (const Sheet& sheet : sheets) {
    for (std::uint8_t b : sheet) {
      if (b == kNoCharacter) continue;
      std::u32string decoded = utf8_to_u32(charset.decode(b));
      // A byte that decodes to several characters cannot stand for one key, so it is passed over.
      if (decoded.size() != 1) continue;
      char32_t d = decoded[0];
      // The full-width forms lie 0xFEE0 above their ASCII twins: 0xFF21 becomes 0x41, 'A'.
      if (d >= 0xFF01 && d <= 0xFF5E) d -= 0xFEE0;
      if (d == c) return b;
    }
  }
  return -1;
}

// The game character standing in for a Latin character the game has no byte for.
char32_t substitute(char32_t c) {
  switch (c) {
    case U')':
      return 0x300D;
    case U'(':
      return 0x300C;
    case U'-':
      return 0x30FC;
    case U'\'':
      return 0x3000;
    case U',':
      return 0x3001;
    case U'.':
      return 0x3002;
    default:
      break;
  }
  // A small letter falls back to its capital. Anything else without a case above, such as a digit,
  // falls back to the ideographic space.
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  return 0x3000;
}

bool latin(const Page& p) {
  return p.kind == CreationUi::kLatin;
}

int key_x(const Page& p, int r, int c) {
  // Kana columns are 18 pixels apart. Latin ones are 16 apart, except in row 6, the row of game
  // glyphs, where they are 32: column 3 lies at 62 in the upper rows and at 110 there.
  if (!latin(p)) return 22 + 18 * c;
  return 14 + (r == 6 ? 32 : 16) * c;
}

int key_y(const Page& p, int r) {
  // Kana rows start 20 pixels lower because those pages carry a title line at y = 34.
  return latin(p) ? 34 + 12 * r : 54 + 12 * r;
}

int row_length(const Page& p, int r) {
  return static_cast<int>(p.rows[static_cast<std::size_t>(r)].size());
}

// The button under a character at x: the nearer of Space and Delete (Space on a tie), Done
// when it is strictly nearer still.
int nearest_button(int x) {
  const auto& bx = CreationUi::kButtonX;
  // The strict comparisons settle ties toward the left. At x = 53 Space and Delete are both 36
  // away and Space wins; at x = 127 Delete and Done are both 38 away and Delete wins.
  const int near = std::abs(x - bx[1]) < std::abs(x - bx[0]) ? 1 : 0;
  return std::abs(x - bx[2]) < std::abs(x - bx[static_cast<std::size_t>(near)]) ? 2 : near;
}

std::u32string decimal(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

}  // namespace

// Opening rebuilds the pages, so they match the current text table, and puts the cursor on the
// first key. Closing falls back to the type choice if that is still flagged as shown, and sets the
// flag that lets on_creation() keep its panel.
void CreationUi::on_name_entry(emu::Wsc& wsc, int shown) {
  renew(wsc);
  name_entry_shown = shown != 0;
  name_entry_just_closed = shown == 0;
  pending = -1;
  if (shown != 0) {
    build_pages(wsc);
    page = row = column = button = 0;
    mode = kNaming;
  } else {
    mode = creation_shown ? kTypes : kInactive;
  }
}

void CreationUi::build_pages(emu::Wsc& wsc) {
  Machine m = Machine::of(wsc);
  page_list.clear();
  english = Session::of(wsc).text_table.translated == 1;
  const std::array<Sheet, 3> sheets = {read_sheet(m, text_keys::name_entry_sheet_0),
                                       read_sheet(m, text_keys::name_entry_sheet_1),
                                       read_sheet(m, text_keys::name_entry_sheet_2)};
  // The blank byte is settled before any key is made, because the kana pages leave it out (the
  // Space button supplies it) and the Latin page uses it as the last resort.
  const int blank = byte_of(sheets, 0x3000);
  blank_byte = blank >= 0 ? blank : kNoBlank;
  if (!english) {
    for (int kind : {kHiragana, kKatakana}) {
      std::vector<Key> keys;
      // The kind doubles as the sheet index, so kHiragana and kKatakana must stay 1 and 2 in step
      // with the array above.
      for (std::uint8_t b : sheets[static_cast<std::size_t>(kind)]) {
        if (b == kNoCharacter || b == blank_byte) continue;
        keys.push_back({static_cast<char32_t>(0xE000 + b), b, 0});
      }
      const int n = static_cast<int>(keys.size());
      // Rounds up: 60 keys give (60 + 49) / 50 = 2 pages. At least one page is made even without
      // keys; it has no rows, and the cursor then rests on the buttons.
      const int count = std::max(1, (n + kPageKeys - 1) / kPageKeys);
      for (int p = 0; p < count; ++p) {
        Page kana{kind, p, count, kKanaColumns, {}};
        for (int i = kPageKeys * p; i < std::min(n, kPageKeys * (p + 1)); ++i) {
          if ((i - kPageKeys * p) % kKanaColumns == 0) kana.rows.emplace_back();
          kana.rows.back().push_back(keys[static_cast<std::size_t>(i)]);
        }
        page_list.push_back(std::move(kana));
      }
    }
  }
  Page letters{kLatin, 0, 1, kLatinColumns, {}};
  for (std::u32string_view characters : kLatinRows) {
    std::vector<Key>& keys = letters.rows.emplace_back();
    for (char32_t c : characters) {
      const int own = byte_of(sheets, c);
      // A character the game can write itself needs no host copy, so its host field is 0.
      if (own >= 0) {
        keys.push_back({c, static_cast<std::uint8_t>(own), 0});
        continue;
      }
      // If the game has no byte for 'g', the key carries the byte of 'G' with 'g' as its host
      // character. If the substitute has no byte either, the blank byte is sent.
      const int stand_in = byte_of(sheets, substitute(c));
      keys.push_back({c, static_cast<std::uint8_t>(stand_in >= 0 ? stand_in : blank_byte), c});
    }
  }
  // This becomes row 6, the index that key_x(), name_keys() and name_picture() treat specially;
  // adding a Latin row above it means changing them too.
  std::vector<Key>& glyphs = letters.rows.emplace_back();
  for (std::uint8_t b : kLatinGlyphs) glyphs.push_back({static_cast<char32_t>(0xE000 + b), b, 0});
  page_list.push_back(std::move(letters));
}

const std::vector<CreationUi::Page>& CreationUi::pages(emu::Wsc& wsc) {
  if (page_list.empty()) build_pages(wsc);
  return page_list;
}

// Row may equal the number of rows, which means the button row. Column is not clamped here, as its
// limit depends on the row; the code that uses it applies that limit.
void CreationUi::clamp_cursor() {
  const int n = static_cast<int>(page_list.size());
  page = n == 0 ? 0 : std::clamp(page, 0, n - 1);
  const int rows =
      n == 0 ? 0 : static_cast<int>(page_list[static_cast<std::size_t>(page)].rows.size());
  row = std::clamp(row, 0, rows);
  button = std::clamp(button, 0, 2);
}

// Gives null on the button row or an empty page. The pointer leads into page_list and is valid
// only until the pages are rebuilt.
const CreationUi::Key* CreationUi::key_at() const {
  if (page < 0 || page >= static_cast<int>(page_list.size())) return nullptr;
  const Page& p = page_list[static_cast<std::size_t>(page)];
  if (row < 0 || row >= static_cast<int>(p.rows.size())) return nullptr;
  const std::vector<Key>& keys = p.rows[static_cast<std::size_t>(row)];
  if (keys.empty()) return nullptr;
  return &keys[static_cast<std::size_t>(std::clamp(column, 0, static_cast<int>(keys.size()) - 1))];
}

// Moves the host cursor and returns the keys for the game. Groups are tested in a fixed order
// (Start and B, A, up and down, left and right, page keys) and the first match decides, so a held
// A blocks movement. Most presses pass through; only the Delete and Done buttons change them.
std::uint16_t CreationUi::name_keys(emu::Wsc& wsc, std::uint16_t k) {
  if (renew(wsc)) return k;
  // A pick counts only for the key poll that made it, so an unused one cannot replace a later
  // value in glyph().
  pending = -1;
  if (!steering || mode != kNaming || page_list.empty()) return k;
  clamp_cursor();
  const Page& p = page_list[static_cast<std::size_t>(page)];
  const int rows = static_cast<int>(p.rows.size());
  const bool on_buttons = row == rows;
  if ((k & (keys::kStart | keys::kB)) != 0) return k;
  if ((k & keys::kA) != 0) {
    if (!on_buttons) {
      // Packs the byte in the low eight bits and the host character above it: byte 0xC5 with host
      // 'g' (0x67) would give 0x67C5.
      if (const Key* key = key_at()) pending = key->byte + 256 * static_cast<int>(key->host);
      return k;
    }
    if (button == kSpace) {
      // In a translated session 0x2000 puts an ordinary space, U+0020, in the host part; otherwise
      // only the game's blank byte is sent.
      pending = blank_byte + (english ? 0x2000 : 0);
      return k;
    }
    if (button == kDelete) {
      // With no characters entered, the press is swallowed, so the game never sees a B on an empty
      // name.
      if (wsc.read8(kCount) == 0) return 0;
      // The mask clears Start, A and B before B is set, so the game does not also read the A that
      // pressed the button.
      return static_cast<std::uint16_t>((k & 0xFFF1) | keys::kB);
    }
    return static_cast<std::uint16_t>((k & 0xFFF3) | keys::kStart);
  }
  if ((k & (keys::kUp | keys::kDown)) != 0) {
    const bool up = (k & keys::kUp) != 0;
    if (on_buttons) {
      if (rows == 0) return k;
      // Row changes first because the column step below depends on the row being entered.
      row = up ? rows - 1 : 0;
      const double step = !latin(p) ? 18.0 : row == 6 ? 32.0 : 16.0;
      const int left = latin(p) ? 14 : 22;
      // Picks the column nearest the button. From Delete at 89, Latin row 0 gives (89 - 14) / 16 =
      // 4.69, so column 5, while row 6 gives 75 / 32 = 2.34, so column 2.
      const double at =
          std::round(static_cast<double>(kButtonX[static_cast<std::size_t>(button)] - left) / step);
      column = std::clamp(static_cast<int>(at), 0, p.columns - 1);
    } else if ((up && row == 0) || (!up && row == rows - 1)) {
      // The button is chosen from the key's position before row is overwritten, since key_x()
      // needs the old row.
      const int c = std::min(column, row_length(p, row) - 1);
      button = nearest_button(key_x(p, row, std::max(c, 0)));
      row = rows;
    } else {
      row += up ? -1 : 1;
    }
    return k;
  }
  if ((k & (keys::kLeft | keys::kRight)) != 0) {
    const int step = (k & keys::kLeft) != 0 ? -1 : 1;
    if (on_buttons) {
      button = (button + step + 3) % 3;
    } else {
      const int n = row_length(p, row);
      // Wraps within the row: in a row of 13, left from column 0 gives (0 - 1 + 13) % 13 = 12. The
      // min handles a column kept from a longer row.
      if (n > 0) column = (std::min(column, n - 1) + step + n) % n;
    }
    return k;
  }
  if ((k & (keys::kNextPage | keys::kLastPage)) != 0) {
    const int n = static_cast<int>(page_list.size());
    page = (page + ((k & keys::kNextPage) != 0 ? 1 : n - 1)) % n;
    const int new_rows = static_cast<int>(page_list[static_cast<std::size_t>(page)].rows.size());
    // The button row stays the button row whatever the new page's height. Otherwise the row is
    // capped: from Latin row 6 to a page of five rows the cursor lands on row 4.
    row = on_buttons ? new_rows : std::max(0, std::min(row, new_rows - 1));
    return k;
  }
  return k;
}

// Replaces the game's picked value with the one name_keys() stored and uses it up, so a second
// call without a new pick returns the game's value unchanged.
int CreationUi::glyph(int value) {
  if (mode != kNaming || pending < 0) return value;
  const int chosen = pending;
  pending = -1;
  return chosen;
}

CreationUi::NameView CreationUi::name(emu::Wsc& wsc) {
  // Must come first: it builds the pages if there are none, and the index into page_list below
  // relies on that.
  pages(wsc);
  clamp_cursor();
  NameView v;
  const Page& p = page_list[static_cast<std::size_t>(page)];
  v.page = page;
  v.page_count = static_cast<int>(page_list.size());
  v.row = row;
  v.button = button;
  v.on_buttons = row == static_cast<int>(p.rows.size());
  if (!v.on_buttons) {
    // The limit is written back to the cursor, so after a short row has been shown the former
    // column is not restored on a longer one.
    column = std::min(column, row_length(p, row) - 1);
    v.column = column;
  }
  const Session& session = Session::of(wsc);
  if (session.player_names.in_use != 0) {
    v.text = session.player_names.draft_text();
    v.length = static_cast<int>(session.player_names.pending.size());
  } else {
    // Without the session draft the name comes from the game's buffer, and the count is capped at
    // its 4 bytes so that nothing past them is decoded.
    v.length = std::min<int>(wsc.read8(kCount), kNameBytes);
    Machine m = Machine::of(wsc);
    v.text = decoded_text(m, 0, kName, v.length);
  }
  return v;
}

void CreationUi::name_picture(Chrome& chrome, emu::Wsc& wsc) {
  const NameView v = name(wsc);
  const Page& p = page_list[static_cast<std::size_t>(v.page)];
  chrome.window(0, 0, 80, 28, Window::active);
  chrome.text(host_text(wsc, "ui_name_entry_label", U""), 5, 5, Ink::text, 68, Window::active,
              true);
  chrome.window(80, 0, 144, 28, Window::active);
  chrome.text(v.text, 85, 5, Ink::text, 132, Window::active, true);
  const std::u32string count = decimal(v.length) + U"/8";
  chrome.text(count, 217 - Chrome::text_width(count), 17, Ink::text, Chrome::kWidth, Window::active,
              true);

  chrome.window(0, 28, 224, 100, Window::active);
  if (!latin(p)) {
    const std::u32string title =
        host_text(wsc, p.kind == kHiragana ? "ui_name_entry_hiragana" : "ui_name_entry_katakana",
                  decimal(p.number + 1) + U"/" + decimal(p.count));
    // Width is capped at the 180 pixels the text may fill, so a long title still starts at (224 -
    // 180) / 2 = 22.
    const int w = std::min(Chrome::text_width(title), 180);
    chrome.text(title, (224 - w) / 2, 34, Ink::text, 180, Window::active, true);
    chrome.tile(kPageMark, 6, 36, false, true, false);
    chrome.cursor(208, 36, false, 8);
  }
  for (int r = 0; r < static_cast<int>(p.rows.size()); ++r) {
    for (int c = 0; c < row_length(p, r); ++c) {
      const char32_t shown = p.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].shown;
      chrome.text(std::u32string(1, shown), key_x(p, r, c), key_y(p, r), Ink::text, 12,
                  Window::active, true);
    }
  }
  chrome.window(0, 128, 224, 16, Window::active);
  chrome.text(host_text(wsc, "ui_name_entry_space", U""), 17, 132, Ink::text, 56, Window::active,
              true);
  chrome.text(host_text(wsc, "ui_name_entry_delete", U""), 89, 132, Ink::text, 56, Window::active,
              true);
  chrome.text(host_text(wsc, "ui_name_entry_done", U""), 165, 132, Ink::text, 50, Window::active,
              true);
  if (v.on_buttons) {
    chrome.cursor(kButtonX[static_cast<std::size_t>(v.button)] - 12, 132, true, 7);
    return;
  }
  // name() has already limited row and column, so both index the page directly here. The cursor
  // sits 8 pixels left of its key.
  int x = key_x(p, v.row, v.column) - 8;
  // Row 6 is left out because its keys stand 32 pixels apart, and column 0 because it has no left
  // neighbour.
  if (latin(p) && v.row < 6 && v.column > 0) {
    const char32_t left =
        p.rows[static_cast<std::size_t>(v.row)][static_cast<std::size_t>(v.column - 1)].shown;
    // A wide letter to the left (M, W) reaches under the cursor: it steps one pixel aside.
    if (Chrome::text_width(std::u32string(1, left)) - 2 > 8) x += 1;
  }
  chrome.cursor(x, key_y(p, v.row), true, 7);
}

}  // namespace tamrok::game
