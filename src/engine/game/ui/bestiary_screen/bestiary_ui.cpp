// The host bestiary: its state from the progress-menu event, its two answers to the game, its
// views of game RAM and the monsters table, and its pictures.

#include "game/ui/bestiary_screen/bestiary_ui.h"

#include <algorithm>
#include <string>

#include "game/data/reads/table_reads.h"
#include "game/data/table_layout.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/text/host_font.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"
#include "game/ui/party_rows/party_rows.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

constexpr std::uint16_t kSeenFlags = 0xD0EC;
constexpr std::uint16_t kChoice = 0xD842;
constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kAbilityCursor = 0xD845;
constexpr std::uint16_t kHistoryMember = 0xD846;
constexpr std::uint16_t kHistoryCursor = 0xD847;
constexpr std::uint16_t kPage = 0xD852;
constexpr std::uint16_t kHistoryFirst = 0xD853;
// A linear address made from segment 0x4000 and offset 0xB92D: 0x40000 + 0xB92D = 0x4B92D. A table
// of two-byte record addresses starts here, one for each member.
constexpr std::uint32_t kHistoryRecords = 0x4000 * 16 + 0xB92D;
constexpr std::uint32_t kCatalogueSprites = 0x4000 * 16 + 0x5DD5;
constexpr std::uint16_t kArrowUp = 0x1FF0;
constexpr std::uint16_t kArrowDown = 0x9FF0;  // the same tile flipped upside down
// The fixed part of a monster record; the ability bytes follow it. Shorter records are treated as
// having no data.
constexpr int kRecordBase = 11;
// The last scroll position at which a full page of rows still lies inside the ring's entries.
constexpr int kLastTop = BestiaryUi::kRingSize - BestiaryUi::kHistoryRows;
constexpr int kShownNumber = 9999;
constexpr int kShownStat = 99;
// Ability bytes above this are not looked up in the items table.
constexpr int kLastItem = 251;
constexpr int kPages = 5;
constexpr std::uint8_t kEmpty = 0xFF;
constexpr std::array<std::uint16_t, 16> kGbSpriteColours = {0x000, 0xFFF, 0xAAA, 0x000};
// Offsets of a 16×16 sprite's four tiles: top left, top right, bottom left, bottom right.
constexpr std::array<std::array<int, 2>, 4> kQuarter = {{{0, 0}, {8, 0}, {0, 8}, {8, 8}}};
constexpr std::array<const char*, 5> kStatLabels = {"ui_bestiary_hp", "ui_party_str",
                                                    "ui_party_def", "ui_party_agi", "ui_party_mag"};

namespace keys {
constexpr std::uint16_t kB = 0x08;
constexpr std::uint16_t kUp = 0x10;
constexpr std::uint16_t kDown = 0x40;
// The complement of 0x08 | 0x10 | 0x40 = 0x58 in 16 bits, so the other keys pass through
// unchanged.
constexpr std::uint16_t kStopped = 0xFFA7;  // without up, down and B
}  // namespace keys

// The mask keeps the address within the 20-bit, 1 MiB address space.
std::uint8_t byte(emu::Wsc& wsc, std::uint32_t address) {
  return wsc.read8(address & 0xFFFFF);
}

// Little-endian. The second byte is read at the next linear address, without the 64 KiB wrap that
// ram16 applies.
int word(emu::Wsc& wsc, std::uint32_t address) {
  return byte(wsc, address) | byte(wsc, address + 1) << 8;
}

// A RAM word whose second byte wraps within the 64 KiB of RAM.
int ram16(emu::Wsc& wsc, int address) {
  return byte(wsc, static_cast<std::uint32_t>(address) & 0xFFFF) |
         byte(wsc, static_cast<std::uint32_t>(address + 1) & 0xFFFF) << 8;
}

std::u32string decimal(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// Characters outside ASCII become '?', one for one, so the result keeps its length.
std::string ascii(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::u32string text(emu::Wsc& wsc, const char* key) {
  return host_text(wsc, key, U"");
}

std::u32string family(emu::Wsc& wsc, int f) {
  return host_text(wsc, "ui_bestiary_family_" + std::to_string(f), U"");
}

void draw(Chrome& chrome, std::u32string_view line, int x, int y, int limit, Ink ink = Ink::text,
          bool shadow = true) {
  chrome.text(line, x, y, ink, limit, Window::active, shadow);
}

// The flags run from the highest bit down: form 10 is in byte 0xD0ED, where 7 - 10 % 8 selects bit
// 5.
bool seen(emu::Wsc& wsc, int form) {
  return (byte(wsc, kSeenFlags + static_cast<std::uint32_t>(form / 8)) >> (7 - form % 8) & 1) != 0;
}

// One 16×16 catalogue sprite of form t: the Game Boy art, the catalogue row's tile words from
// the game's table, or the sprite tiles the game keeps for the detail page.
void catalog_sprite(Chrome& chrome, emu::Wsc& wsc, int t, int x, int y, bool gb, bool game_tiles,
                    int r) {
  if (gb) {
    GfxSwap::TileGroup tiles{};
    // Without Game Boy art for the form the place stays blank.
    if (!GfxSwap::type_sprite_tiles(t, tiles)) return;
    for (std::size_t k = 0; k < 4; ++k) {
      chrome.tile(std::span<const std::uint8_t, 32>(tiles.data() + 32 * k, 32), kGbSpriteColours,
                  15, x + kQuarter[k][0], y + kQuarter[k][1], false, false);
    }
    return;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    if (game_tiles) {
      // Each catalogue row has four tile words, 8 bytes in all: row 3, quarter 2 is read 28 bytes
      // in. The words depend on r alone, so t plays no part in this branch.
      const auto w = static_cast<std::uint16_t>(word(wsc, kCatalogueSprites +
                                                              8 * static_cast<std::uint32_t>(r) +
                                                              2 * static_cast<std::uint32_t>(k)));
      chrome.tile(w, x + kQuarter[k][0], y + kQuarter[k][1], false, false, true);
    } else {
      chrome.tile(static_cast<std::uint16_t>(0x3000 + k), x + kQuarter[k][0], y + kQuarter[k][1],
                  false, true, false);
    }
  }
}

// HP and the four statistics: catalogue form beside the picture, detail form under the sprite.
void catalog_stats(Chrome& chrome, emu::Wsc& wsc, const BestiaryUi::CatalogView& v, bool detail,
                   int panel_width) {
  // Values are right-aligned to `edge`, so numbers of different lengths line up. The detail layout
  // has a fixed edge and does not use panel_width.
  const int label_x = detail ? 5 : 54;
  const int edge = detail ? 54 : panel_width - 4;
  const int first = detail ? 60 : 36;
  for (std::size_t k = 0; k < kStatLabels.size(); ++k) {
    const int y = first + 12 * static_cast<int>(k);
    draw(chrome, text(wsc, kStatLabels[k]), label_x, y, 34);
    const std::u32string value = decimal(k == 0 ? v.hp : v.stats[k - 1]);
    const int w = Chrome::text_width(value);
    draw(chrome, value, edge - w, y, w);
  }
}

// The inked rows of a family label: [top, bottom) over its characters; game glyphs (U+E000 + n)
// ink where their tile at RAM 0x6000 + 32n holds colour 2.
std::array<int, 2> ink_rows(emu::Wsc& wsc, std::u32string_view label) {
  // These start values lie outside the glyph rows, so the first inked row replaces both; a bottom
  // still at -1 means no ink was found.
  int top = 99;
  int bottom = -1;
  for (char32_t c : label) {
    for (int r = 0; r < kGlyphRows; ++r) {
      bool inked = false;
      if (c >= 0xE000 && c <= 0xE0FF) {
        const std::uint32_t at = 0x6000 + 32 * (c - 0xE000) + 4 * static_cast<std::uint32_t>(r);
        // A game tile has 8 rows of 4 bytes, each byte holding two 4-bit pixels. The r < 8 test
        // keeps the read inside the tile whatever the host font's row count is.
        for (std::uint32_t i = 0; i < 4 && r < 8; ++i) {
          const std::uint8_t b = byte(wsc, at + i);
          if ((b >> 4) == 2 || (b & 15) == 2) inked = true;
        }
      } else {
        inked = font_glyph(c).rows[static_cast<std::size_t>(r)] != 0;
      }
      if (inked) {
        top = std::min(top, r);
        bottom = std::max(bottom, r + 1);
      }
    }
  }
  // A blank label still takes up seven rows, so grid_layout keeps its row spacing.
  if (bottom < 0) return {0, 7};
  return {top, bottom};
}

// The width of as many "8"s as n has digits.
int digits_width(int n) {
  // Measuring with one fixed digit makes the width depend on the number of digits and not on which
  // ones they are: 1234 measures as "8888".
  return Chrome::text_width(std::u32string(decimal(n).size(), U'8'));
}

}  // namespace

// Closes the screen and hooks it to the game in three places: the progress menu event sets the
// state, one answer decides whether the history may open, and the other filters the keys. The
// handlers keep `this` and the machine's address, so both must outlive the subscriptions.
void BestiaryUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  state = kClosed;
  top = 0;
  line.reset();
  Session& session = Session::of(wsc);
  generation = session.generation;
  session.player_names.in_use = 1;
  emu::Wsc* machine = &wsc;
  subscriptions.push_back(session.registry.subscribe(
      hooks::Event::progress_menu,
      [this, machine](Machine&, const hooks::Args& args) { on_event(*machine, args.a); }));
  subscriptions.push_back(session.registry.subscribe(
      hooks::VB::monster_history,
      [machine](Machine&, bool, const hooks::Args&) { return history_allowed(*machine); }));
  subscriptions.push_back(session.registry.subscribe(
      hooks::Value::bestiary_keys, [this, machine](Machine&, int value, const hooks::Args&) {
        return static_cast<int>(keys(*machine, static_cast<std::uint16_t>(value)));
      }));
}

// Closes the screen and forgets its scroll when the session's generation has changed. The event,
// key, view and picture paths call it first, so none of them works with state from an earlier
// generation.
void BestiaryUi::renew(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (now == generation) return;
  state = kClosed;
  top = 0;
  generation = now;
  line.reset();
}

void BestiaryUi::frame(emu::Wsc& wsc) {
  renew(wsc);
}

void BestiaryUi::on_event(emu::Wsc& wsc, int a) {
  renew(wsc);
  const int s = std::clamp(a, 0, 6);
  // Only the history list keeps its scroll.
  if (a != kHistoryList) top = 0;
  // The comparison needs the old state, so it comes before the assignment. An event that repeats
  // the current state leaves the description line running.
  if (s != state) line.reset();
  state = s;
}

// True if at least one of the four party records has bit 0x40 set in byte 10.
bool BestiaryUi::history_allowed(emu::Wsc& wsc) {
  for (int m = 0; m < 4; ++m) {
    const std::uint8_t kind = byte(wsc, static_cast<std::uint32_t>(party_rows::record(m) + 10));
    // The empty mark 0xFF also has bit 0x40 set, so without the first test an empty slot would
    // allow the history.
    if (kind != kEmpty && (kind & 0x40) != 0) return true;
  }
  return false;
}

// Removes Down when the history list's selection is on its last entry, so the game's cursor cannot
// run past it. Words without Down, or with Up or B as well, pass unchanged. Calling view() here
// may also move the scroll position.
std::uint16_t BestiaryUi::keys(emu::Wsc& wsc, std::uint16_t w) {
  renew(wsc);
  if (state != kHistoryList || (w & keys::kDown) == 0 || (w & (keys::kUp | keys::kB)) != 0) {
    return w;
  }
  const View v = view(wsc);
  // With 5 entries, selection 4 is the last, and 4 + 1 >= 5 stops the key. An empty list stops it
  // too.
  if (v.selected + 1 >= v.count) return static_cast<std::uint16_t>(w & keys::kStopped);
  return w;
}

// Reads a member's history from RAM and brings `top` into line with the game's cursor, so it
// changes state as well as reporting it. The record is a word with the total, a word with the
// ring's head, then the ring's bytes.
BestiaryUi::View BestiaryUi::view(emu::Wsc& wsc) {
  renew(wsc);
  View v;
  v.member = std::min<std::uint32_t>(byte(wsc, kHistoryMember), 3);
  const int member = static_cast<int>(v.member);
  const int record = word(wsc, kHistoryRecords + 2 * v.member);
  v.total = ram16(wsc, record);
  const int head = ram16(wsc, record + 2);
  std::array<std::uint8_t, kRingSize> entries{};
  int at = head;
  for (int i = 0; i < kRingSize; ++i) {
    // The walk begins at the slot after the head and wraps to 0 past the last one, so the head
    // itself comes last. A head beyond the ring also goes to slot 0.
    at = at <= kRingSize - 2 ? at + 1 : 0;
    entries[static_cast<std::size_t>(i)] =
        byte(wsc, static_cast<std::uint32_t>(record + 4 + at) & 0xFFFF);
    if (entries[static_cast<std::size_t>(i)] != kEmpty) ++v.count;
  }
  if (state == kHistoryList) {
    // The game keeps its own first row and a cursor within its page; their sum is the absolute
    // entry. The scroll moves only as far as needed to show it: from top 3, selecting entry 1 sets
    // top to 1.
    v.selected = ram16(wsc, kHistoryFirst) + byte(wsc, kHistoryCursor);
    if (v.selected < top) {
      top = v.selected;
    } else if (v.selected >= top + kHistoryRows) {
      top = v.selected - (kHistoryRows - 1);
    }
  }
  // This keeps top + j inside `entries` for the rows read below, whatever the selection in RAM
  // was.
  top = std::clamp(top, 0, kLastTop);
  v.top = top;
  Machine m = Machine::of(wsc);
  for (int j = 0; j < kHistoryRows; ++j) {
    const std::uint8_t e = entries[static_cast<std::size_t>(top + j)];
    if (e == kEmpty) continue;
    Row& row = v.rows[static_cast<std::size_t>(j)];
    row.name = type_name(m, e);
    // Numbers count down from the total: with 12 in all and top 0, the rows read 12, 11, 10. The
    // 16-bit cast keeps the result from going negative, which history_picture takes to mean an
    // empty row.
    row.number = std::min<int>(static_cast<std::uint16_t>(v.total - top - j), kShownNumber);
  }
  v.name = Session::of(wsc).player_names.rendered(v.member);
  // With no stored player name, the four character bytes at offset 1 of the party record are
  // decoded instead.
  if (v.name.empty()) {
    v.name = decoded_text(m, 0, static_cast<std::uint16_t>(party_rows::record(member) + 1), 4);
  }
  const std::uint8_t type = byte(wsc, static_cast<std::uint32_t>(party_rows::record(member) + 5));
  v.type_name = type_name(m, type);
  v.sprite = type_sprite(m, type);
  return v;
}

// Reads the catalogue's cursor bytes and the monster they point to. Each byte is capped to its
// range before use, so the form stays between 0 and 149 whatever RAM holds.
BestiaryUi::CatalogView BestiaryUi::catalog_view(emu::Wsc& wsc) {
  renew(wsc);
  CatalogView v;
  v.page = std::min<int>(byte(wsc, kPage), kPages - 1);
  v.row = std::min<int>(byte(wsc, kRow), 4);
  v.column = std::min<int>(byte(wsc, kColumn), 5);
  v.history = byte(wsc, kChoice) != 0;
  v.ability_cursor = std::min<int>(byte(wsc, kAbilityCursor), 7);
  // Five rows of six make a page of 30: page 2, row 1, column 3 is form 60 + 6 + 3 = 69, in family
  // 69 / 6 = 11.
  v.form = 30 * v.page + 6 * v.row + v.column;
  v.seen = seen(wsc, v.form);
  Machine m = Machine::of(wsc);
  v.name = type_name(m, static_cast<std::uint8_t>(v.form));
  v.family_name = family(wsc, v.form / 6);
  const std::vector<std::uint8_t> record =
      rom_record(Table::monsters, static_cast<std::uint32_t>(v.form), wsc);
  // The name, family and seen flag are already set here; the statistics and abilities keep their
  // defaults.
  if (record.size() < kRecordBase) return v;
  v.hp = std::min(record[3] | record[4] << 8, kShownNumber);
  for (std::size_t k = 0; k < 4; ++k) v.stats[k] = std::min<int>(record[5 + k], kShownStat);
  // The record's own count is held to the eight places on the page and to the bytes that follow
  // the fixed part: a record of 14 bytes yields at most 3 abilities.
  v.ability_count =
      std::min({static_cast<int>(record[2]), 8, static_cast<int>(record.size()) - kRecordBase});
  for (int i = 0; i < v.ability_count; ++i) {
    const std::uint8_t b = record[static_cast<std::size_t>(kRecordBase + i)];
    // A byte above kLastItem skips the table read and gets 255 uses.
    const std::uint8_t uses = b <= kLastItem ? table_u8(m, Table::items, b, 3) : std::uint8_t{255};
    v.abilities[static_cast<std::size_t>(i)] = item_row(wsc, b, uses, false);
  }
  return v;
}

// Fits the left panel to the widest statistic and gives what is left to the gaps between sprites.
// It measures every form and not just the page's own, so turning a page does not change the
// panel's width.
BestiaryUi::GridLayout BestiaryUi::grid_layout(emu::Wsc& wsc, int page) {
  int most_hp = 0;
  int most_stat = 0;
  for (int t = 0; t < kForms; ++t) {
    const std::vector<std::uint8_t> record =
        rom_record(Table::monsters, static_cast<std::uint32_t>(t), wsc);
    if (record.size() < kRecordBase) continue;
    most_hp = std::max(most_hp, std::min(record[3] | record[4] << 8, kShownNumber));
    for (std::size_t k = 0; k < 4; ++k) {
      most_stat = std::max(most_stat, std::min<int>(record[5 + k], kShownStat));
    }
  }
  int widest = Chrome::text_width(text(wsc, kStatLabels[0])) + digits_width(most_hp);
  for (std::size_t k = 1; k < kStatLabels.size(); ++k) {
    widest =
        std::max(widest, Chrome::text_width(text(wsc, kStatLabels[k])) + digits_width(most_stat));
  }
  GridLayout g;
  // Widths up to 38 give a gap of 3, 39 to 43 give 2, 44 to 48 give 1, and wider ones none.
  g.spacing = widest <= 38 ? 3 : widest < 44 ? 2 : widest < 49 ? 1 : 0;
  // Six sprites have five gaps, so each pixel of gap takes five from the panel. The last sprite's
  // x in catalogue_picture therefore comes to 204 at any spacing.
  g.panel_width = 111 - 5 * g.spacing;
  int y = 20;
  const int p = std::clamp(page, 0, kPages - 1);
  for (std::size_t r = 0; r < 5; ++r) {
    // Stacks each label's inked rows directly above its 16-pixel sprites. With y at 20 and ink in
    // rows 2 to 9, the label is drawn at 18, the sprites at 27, and the next label's ink begins at
    // 43.
    const auto [ink_top, ink_bottom] = ink_rows(wsc, family(wsc, 5 * p + static_cast<int>(r)));
    g.label_y[r] = y - ink_top;
    g.row_y[r] = y + (ink_bottom - ink_top);
    y = g.row_y[r] + 16;
  }
  return g;
}

// Starts from the game's frame and returns it unchanged while the screen is closed or the window
// art is not ready. The branches compare states by order, so they depend on how the state values
// are numbered.
HostScreen::Picture BestiaryUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  renew(wsc);
  Picture picture = wsc.framebuffer_rgb(mode, gb, false, false);
  if (state == kClosed) return picture;
  Chrome chrome(wsc, picture, mode, gb);
  if (!chrome.art_ready()) return picture;
  chrome.window(0, 0, Chrome::kWidth, Chrome::kHeight, Window::active);
  chrome.window(0, 0, 224, 16, Window::active);
  // In the catalogue states the title moves right to make room for the cursor that
  // catalogue_picture draws at x 6.
  if (state >= kCatalogueTop) {
    draw(chrome, text(wsc, "ui_bestiary_title"), 16, 5, 76);
  } else {
    draw(chrome, text(wsc, "ui_bestiary_title"), 5, 5, 120);
  }
  if (state == kNoHistory) {
    chrome.window(0, 96, 224, 48, Window::active);
    Machine m = Machine::of(wsc);
    // A notice whose text the cartridge did not reveal stays blank rather than reading nowhere.
    for (const TextKey key : {TextKey{165}, TextKey{166}}) {
      if (text_available(m, key)) draw(chrome, native_text(m, key), 5, key == 165 ? 102 : 114, 212);
    }
  } else if (state <= kHistoryList) {
    history_picture(chrome, wsc, gb);
  } else if (state == kDetail) {
    detail_picture(chrome, wsc, gb);
  } else {
    catalogue_picture(chrome, wsc, gb);
  }
  return picture;
}

void BestiaryUi::history_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const View v = view(wsc);
  const std::u32string generation_text =
      host_text(wsc, "ui_bestiary_generation", decimal(std::min(v.total, kShownNumber)));
  draw(chrome, generation_text, 218 - Chrome::text_width(generation_text), 5, 100);
  chrome.window(0, 16, 224, 24, Window::active);
  draw_type_sprite(chrome, v.sprite, 5, 20, gb, 0);
  draw(chrome, v.name, 25, 22, 68);
  draw(chrome, v.type_name, 112, 22, 102);
  chrome.window(0, 40, 224, 104, Window::active);
  for (int j = 0; j < kHistoryRows; ++j) {
    const Row& row = v.rows[static_cast<std::size_t>(j)];
    // view() left this row unfilled because its ring entry is empty.
    if (row.number < 0) continue;
    draw(chrome, row.name, 17, 46 + 12 * j, 163);
    const std::string number = std::to_string(row.number);
    chrome.numerals(number, 206 - Chrome::numerals_width(number), 47 + 12 * j, Ink::text);
  }
  if (v.top > 0) chrome.tile(kArrowUp, 212, 42, false, false, false);
  if (v.top + kHistoryRows < v.count) chrome.tile(kArrowDown, 212, 134, false, false, false);
  if (state == kHistoryList && v.count >= 1) {
    // The selection is absolute, so the scroll position view() settled is subtracted to get the
    // row on screen.
    chrome.cursor(6, 46 + 12 * (v.selected - v.top), true, 7);
  }
}

void BestiaryUi::catalogue_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const CatalogView v = catalog_view(wsc);
  const std::u32string page_label = decimal(v.page + 1) + U"/5";
  const int page_width = Chrome::text_width(page_label);
  draw(chrome, page_label, 128 - page_width, 5, page_width);
  draw(chrome, text(wsc, "ui_bestiary_history"), 159, 5, 59, Ink::dim);
  // While the top line has the focus, the cursor stands at the history entry or at the title, as
  // the choice byte says.
  if (state == kCatalogueTop) chrome.cursor(v.history ? 149 : 6, 5, true, 7);
  const GridLayout g = grid_layout(wsc, v.page);
  const int w = g.panel_width;
  chrome.window(0, 16, w, 112, Window::active);
  chrome.window(w, 16, 224 - w, 128, Window::active);

  // An unseen form gives only a placeholder name; its picture, statistics and family are left out
  // below.
  draw(chrome, v.seen ? v.name : text(wsc, "ui_bestiary_unseen"), 5, 22, w - 9);
  if (v.seen) {
    Machine m = Machine::of(wsc);
    const MonsterPicture art = monster_picture(m, static_cast<std::uint8_t>(v.form), gb);
    if (gb) {
      // Centres the art in a 48×48 box: a picture 40 pixels wide starts at x 5 + 4 = 9.
      draw_monster_picture(chrome, art, 5 + (48 - art.width) / 2, 36 + (48 - art.height) / 2);
    } else {
      // The x of 13 centres art 32 pixels wide in the same 48-pixel box.
      draw_monster_picture(chrome, art, art.width == 48 ? 5 : 13, 36);
    }
    catalog_stats(chrome, wsc, v, false, w);
    draw(chrome, text(wsc, "ui_bestiary_family"), 5, 98, w - 9);
    draw(chrome, v.family_name, 5, 110, w - 9);
  }
  chrome.window(0, 128, w, 16, Window::active);
  draw(chrome, text(wsc, v.seen ? "ui_bestiary_hint" : "ui_bestiary_back"), 5, 132, w - 9);

  for (int r = 0; r < 5; ++r) {
    const auto ri = static_cast<std::size_t>(r);
    draw(chrome, family(wsc, 5 * v.page + r), w + 5, g.label_y[ri], 102, Ink::text, false);
    for (int c = 0; c < 6; ++c) {
      // The same numbering as in catalog_view, so the cell under the cursor is the form described
      // in the panel.
      const int t = 30 * v.page + 6 * r + c;
      const int x = w + 13 + (g.spacing + 16) * c;
      if (seen(wsc, t)) {
        catalog_sprite(chrome, wsc, t, x, g.row_y[ri], gb, true, r);
      } else {
        draw(chrome, U"?", x + 4, g.row_y[ri] + 4, 8, Ink::dim);
      }
    }
  }
  if (v.page > 0) chrome.more_above(212, 19);
  if (v.page < kPages - 1) chrome.more_below(212, 135);
  if (state == kCatalogue) {
    const int x = w + 13 + (g.spacing + 16) * v.column;
    const int y = g.row_y[static_cast<std::size_t>(v.row)];
    // A sprite fills its 16-pixel cell, so the cursor stands left of it at full height. The "?" is
    // inset by 4 both ways, and the smaller cursor moves in with it.
    if (v.seen) {
      chrome.cursor(x - 9, y, true, 16);
    } else {
      chrome.cursor(x - 4, y + 4, true, 7);
    }
  }
}

void BestiaryUi::detail_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const CatalogView v = catalog_view(wsc);
  const std::u32string page_label = decimal(v.page + 1) + U"/5";
  const int page_width = Chrome::text_width(page_label);
  draw(chrome, page_label, 218 - page_width, 5, page_width);
  draw(chrome, text(wsc, "ui_bestiary_abilities"), 133, 5, 64);
  chrome.window(0, 16, 224, 16, Window::active);
  draw(chrome, v.name, 5, 20, 102);
  draw(chrome, text(wsc, "ui_bestiary_family") + U" " + v.family_name, 112, 20, 107);
  chrome.window(0, 32, 60, 112, Window::active);
  chrome.window(60, 32, 164, 95, Window::active);
  catalog_sprite(chrome, wsc, v.form, 21, 38, gb, false, 0);
  catalog_stats(chrome, wsc, v, true, 0);
  draw(chrome, text(wsc, "ui_bestiary_back"), 5, 132, 50);
  const std::u32string no_uses = text(wsc, "ui_battle_no_uses");
  for (int i = 0; i < 8; ++i) {
    const int y = 36 + 11 * i;
    // Drawn before the check for a missing ability, so the cursor also shows on an empty place.
    if (i == v.ability_cursor) chrome.cursor(66, y, true, 8);
    if (i >= v.ability_count) continue;
    const ItemRow& ability = v.abilities[static_cast<std::size_t>(i)];
    // Uses given as the "no uses" text are drawn in the text font; other values go through the
    // numerals, which take a narrow string.
    const bool words = ability.uses == no_uses;
    const std::string digits = ascii(ability.uses);
    const int w = words ? Chrome::text_width(ability.uses) : Chrome::numerals_width(digits);
    // The room for the name shrinks with the width of the uses: it ends at 213 - w, three pixels
    // before they start.
    chrome.item(ability.id, ability.name, 77, y, Ink::dim, 136 - w, Window::active);
    if (words) {
      draw(chrome, ability.uses, 216 - w, y, w, Ink::dim);
    } else {
      chrome.numerals(digits, 216 - w, y + 1, Ink::dim);
    }
  }
  // Stands in when the cursor is past the last ability and gives the line a default row's
  // description. It is a named object because `under` refers to it until the line is updated.
  const ItemRow none;
  const ItemRow& under = v.ability_cursor < v.ability_count
                             ? v.abilities[static_cast<std::size_t>(v.ability_cursor)]
                             : none;
  // The cursor is at most 7, so this key differs for each pair of form and ability: form 12 with
  // cursor 3 gives 99.
  line.update(wsc.frame_counter, v.ability_cursor + 8 * v.form, under.description, U"", 152);
  line.draw(chrome, 127, 60, 164);
}

}  // namespace tamrok::game
