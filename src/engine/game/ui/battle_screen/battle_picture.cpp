// The battle screen's picture: the game's battle scene without its windows, and over it the
// host's message window, command window, target plate, action preview, party cards and rising HP
// figures, in the game's window style. Everything is read from the screen's state, the battle RAM
// and the session at the moment the picture is asked for.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/wrap.h"
#include "game/ui/battle_screen/battle_layout.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace {

namespace ram = battle_ram;
using Ink = Chrome::Ink;
using Window = Chrome::Window;

// Longest name in bytes. battle_name steps through the cartridge tables one byte further per
// record (8 for items, 9 for monsters), and 0xFF ends a shorter name early.
constexpr int kItemNameBytes = 7;
constexpr int kMonsterNameBytes = 8;
// The game's name tables in the cartridge image (read by the game at 0x9000:0x4BE0 and
// 0x9000:0x6FE0).
constexpr std::uint32_t kRomItemNames = 0x394BE0;
constexpr std::uint32_t kRomMonsterNames = 0x396FE0;
// Rows are drawn from x = 5, so a full row ends at 221, inside the 224-pixel window.
constexpr int kLogWidth = 216;
constexpr int kLogFramesPerLine = 30;
constexpr char32_t kPointer = U'\u25B8';
constexpr std::uint16_t kSpriteTable = 0xC02C;  // four {tile word, y, x} per member, 16 bytes
// Eight {item id, uses} pairs per member, 32 bytes from one member to the next: member 1, slot 3
// is at 0xD728 + 32 + 6 = 0xD74E. Uses of 0xFF mark an empty slot and 254 an item shown with the
// no-uses word.
constexpr std::uint16_t kItemPairs = 0xD728;

void trim_spaces(std::u32string& text) {
  while (!text.empty() && (text.back() == U' ' || text.back() == U'\u3000')) text.pop_back();
}

// Base pointer for the tile words and sprite entries that portrait reads. The Game Boy look has
// its own copy inside the second RAM; without that RAM the main one serves. Callers index it with
// 16-bit addresses.
const std::uint8_t* tile_memory(const emu::Wsc& wsc, bool gb) {
  return gb && wsc.second_ram != nullptr ? wsc.second_ram.get() + emu::Display::kSecondShadow
                                         : wsc.ram.data();
}

// Little-endian read. Each byte's address is masked separately, so a word at 0xFFFF takes its high
// byte from address 0.
std::uint16_t word_at(const std::uint8_t* memory, int address) {
  return static_cast<std::uint16_t>(memory[address & 0xFFFF] | memory[(address + 1) & 0xFFFF] << 8);
}

}  // namespace

// Both arguments are clamped, so a count of 0 is placed like 1 and a group past the third like the
// third. Two groups stand at 72 and 152; the zeros fill places that a valid g < n does not reach.
int battle_plate_centre(int n, int g) {
  static constexpr int kCentres[3][3] = {{112, 0, 0}, {72, 152, 0}, {48, 112, 176}};
  return kCentres[std::clamp(n, 1, 3) - 1][std::clamp(g, 0, 2)];
}

std::u32string battle_decimal(long long value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// Tries three sources in order: the session's entry naming a host word, its entry giving an offset
// into the text blob, and the table in the cartridge image. A negative number in an entry means
// that source is not set. Without a session the cartridge is read directly, and without a
// cartridge either the name stays empty.
std::u32string battle_name(emu::Wsc& wsc, NameTable table, int id) {
  const bool items = table == NameTable::items;
  const int limit = items ? kItemNameBytes : kMonsterNameBytes;
  std::u32string name;
  const Session* session = Session::find(wsc);
  const TextTable* text = session != nullptr ? &session->text_table : nullptr;
  // Table number in the upper part, id in the low byte, so items and monsters with the same id get
  // different keys.
  const std::int32_t key = static_cast<std::int32_t>(table) * 256 + (id & 0xFF);
  // Without a text table the iterator is only a value-initialised placeholder; `mapped` tests the
  // pointer first, so it is neither compared nor dereferenced then.
  const auto found =
      text != nullptr ? text->name_entries.find(key) : decltype(text->name_entries.end()){};
  const bool mapped = text != nullptr && found != text->name_entries.end();
  if (mapped && found->second.second >= 0) {
    name = battle_host_word(wsc, static_cast<std::uint16_t>(found->second.second));
  } else if (mapped && found->second.first >= 0) {
    const auto start = static_cast<std::size_t>(found->second.first);
    for (std::size_t i = start;
         i < start + static_cast<std::size_t>(limit) && i < text->blob.size(); ++i) {
      if (text->blob[i] == 0xFF) break;
      name += battle_decode(text->blob[i]);
    }
  } else if (!wsc.rom.empty()) {
    // Item 5 starts at 0x394BE0 + 40 = 0x394C08, monster 5 at 0x396FE0 + 45 = 0x39700D.
    const std::uint32_t base = items
                                   ? kRomItemNames + 8u * static_cast<std::uint32_t>(id & 0xFF)
                                   : kRomMonsterNames + 9u * static_cast<std::uint32_t>(id & 0xFF);
    for (int i = 0; i < limit; ++i) {
      // The remainder keeps the index inside images smaller than the table address.
      const std::uint8_t byte = wsc.rom[(base + static_cast<std::uint32_t>(i)) % wsc.rom.size()];
      if (byte == 0xFF) break;
      name += battle_decode(byte);
    }
  }
  // Padding would otherwise count in the measured width that centres the target plate, and would
  // leave a gap before the group count.
  trim_spaces(name);
  return name;
}

// Picks the rows for a log that shows three. A longer message scrolls one row per step of `age`
// and stops on its last three: with five rows, age 0 gives rows 0-2, age 1 gives 1-3, and age 2 or
// more gives 2-4. A shorter one is topped up with a single row of the previous message.
std::vector<std::u32string> battle_log_rows(std::u32string_view current,
                                            std::u32string_view previous, unsigned age,
                                            bool english) {
  const auto lines = [english](std::u32string_view t) {
    std::vector<std::u32string> out;
    if (t.empty()) return out;
    // Binding the loop to the `rows` member keeps the whole temporary result alive until the loop
    // ends, so its texts can be moved out.
    for (WrapLine& row : wrap_text(t, kLogWidth, true, !english).rows) {
      out.push_back(std::move(row.text));
    }
    return out;
  };
  std::vector<std::u32string> c = lines(current);
  const std::size_t n = c.size();
  if (n >= 4) {
    const std::size_t first = std::min<std::size_t>(n - 3, age);
    return {c.begin() + static_cast<std::ptrdiff_t>(first),
            c.begin() + static_cast<std::ptrdiff_t>(first + 3)};
  }
  // Only messages of fewer than three rows get here with n != 3, so the added row makes at most
  // three. An empty current message leaves just the previous one's last row.
  if (n != 3 && !previous.empty()) {
    std::vector<std::u32string> p = lines(previous);
    if (!p.empty()) c.insert(c.begin(), p.back());
  }
  return c;
}

// ---- The layout's shared pieces ----

std::u32string BattleLayout::word(std::string_view key, std::u32string_view value) const {
  return host_text(wsc, key, value);
}

// Without a session this is false, and the log then wraps by the Japanese rules.
bool BattleLayout::english() const {
  const Session* session = Session::find(wsc);
  return session != nullptr && session->text_table.translated == 1;
}

// Sets chrome.name_mark for this one draw and puts back the value it found, so that other text
// drawn with the same Chrome keeps its setting.
void BattleLayout::named_text(std::u32string_view line, int x, int y, int width, Window window) {
  const std::uint8_t kept = chrome.name_mark;
  chrome.name_mark = 1;
  chrome.text(line, x, y, Ink::text, width, window, true);
  chrome.name_mark = kept;
}

void BattleLayout::arrow(int x, int y) {
  if (ui.arrow_glyph) {
    chrome.cursor(x, y, *ui.arrow_glyph, 7);
  } else {
    chrome.cursor(x, y, true, 7);
  }
}

// The message's age is counted in steps of 30 frames since the popup appeared, which is the pace
// at which battle_log_rows scrolls. Its three rows at most land at y = 81, 91 and 101. The caller
// draws the window first.
void BattleLayout::battle_log() {
  const unsigned age =
      static_cast<unsigned>((wsc.frame_counter - ui.popup_frame) / kLogFramesPerLine);
  const std::vector<std::u32string> rows =
      battle_log_rows(ui.popup_text, ui.previous_popup_text, age, english());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    text(rows[k], 5, 81 + 10 * static_cast<int>(k));
  }
}

// Draws the member's 16 by 16 picture in one of two ways: from the four sprites, in alternate
// half-second-like spells of 30 frames while the member is marked, or from the four background
// tiles of the game's own card.
void BattleLayout::portrait(int k, int x0) {
  const int e = gb ? 3 : 2;
  const std::uint8_t* memory = tile_memory(wsc, gb);
  const std::uint8_t status = ram(ram::actor(k, ram::kActorStatus));
  bool marked = (status & ~0x03) != 0;
  // Bytes 7-9 of the battle record are compared with bytes 11-13 of the party record, capped at
  // 99: a party value of 120 compares as 99, so a battle value of 99 does not mark the member.
  for (int b = 0; b < 3; ++b) {
    const int own = ram(ram::actor(k, 7 + b));
    const int base = std::min<int>(ram(ram::kParty + ram::kPartySize * k + 11 + b), 99);
    marked = marked || own != base;
  }
  const int sprites = kSpriteTable + 16 * k;
  // The first sprite's y must lie within the 144 screen lines; otherwise, and throughout the meat
  // menu, the background tiles are used.
  if (ui.transform_stage == 0 && marked && ram(sprites + 2) <= 143 &&
      (wsc.frame_counter / 30) % 2 == 1) {
    // The sprites' smallest x and y become the card's corner, which keeps their arrangement
    // wherever the game has placed them: y values 100, 100, 108, 108 are drawn at 125, 125, 133,
    // 133.
    int min_x = 255;
    int min_y = 255;
    for (int j = 0; j < 4; ++j) {
      min_y = std::min<int>(min_y, memory[(sprites + 4 * j + 2) & 0xFFFF]);
      min_x = std::min<int>(min_x, memory[(sprites + 4 * j + 3) & 0xFFFF]);
    }
    for (int j = 0; j < 4; ++j) {
      const std::uint16_t word = word_at(memory, sprites + 4 * j);
      const int y = memory[(sprites + 4 * j + 2) & 0xFFFF];
      const int x = memory[(sprites + 4 * j + 3) & 0xFFFF];
      chrome.tile(word, x0 + e + x - min_x, 125 + y - min_y, false, true, false);
    }
    return;
  }
  // The high nibble of port 0x07 selects the second screen's map. 0x402 is row 16, column 1 at 64
  // bytes a row, and 14 bytes are seven columns, the 56 pixels of a card. The offsets below take
  // the next column (+2) and the next row (+64).
  const int base = (wsc.ports[0x07] >> 4) * 0x800 + 0x402 + 14 * k;
  static constexpr int kOffsets[4][3] = {{0, 0, 0}, {2, 8, 0}, {64, 0, 8}, {66, 8, 8}};
  for (const auto& [offset, dx, dy] : kOffsets) {
    chrome.tile(word_at(memory, base + offset), x0 + e + dx, 125 + dy, false, false, false);
  }
}

// Draws the four cards side by side; a highlight of -1 matches none. An empty place gets only its
// window and a word, since its record has no name, portrait or HP to show.
void BattleLayout::party_cards(int highlight) {
  for (int k = 0; k < 4; ++k) {
    const int x0 = 56 * k;
    const Window style = k == highlight ? Window::active : Window::inactive;
    chrome.window(x0, 112, 56, 32, style, 0);
    if (ram(ram::actor(k, ram::kActorStatus)) == ram::kEmptyActor) {
      text(word("ui_battle_empty_member"), x0 + 5, 116, Ink::dim, 48, style);
      continue;
    }
    // In stage 3 of the meat menu the arrow stands before the highlighted name, which moves 11
    // pixels right and loses 11 of width, so its right limit stays at x0 + 53.
    int d = 0;
    if (k == highlight && ui.transform_stage == 3) {
      d = 11;
      arrow(x0 + 4, 116);
    }
    portrait(k, x0);
    named_text(ui.party_name(wsc, k), x0 + 4 + d, 116, 49 - d, style);
    const int hp = ram::ram16(wsc, ram::actor(k, ram::kActorHp));
    const int max = ram::ram16(wsc, ram::actor(k, ram::kActorMaxHp));
    chrome.bar(x0 + 20, 132, 32, 8, hp, max, std::to_string(hp) + "/" + std::to_string(max),
               Chrome::kPartyHp);
  }
}

// Party figures start over their cards. Monster figures start over their group, found by comparing
// the actor's monster id with those of the groups; an id that matches neither the second nor the
// third uses the first group's place.
void BattleLayout::hp_figures() {
  const std::uint64_t now = wsc.frame_counter;
  const int n = ram::group_count(wsc);
  for (const HpChange& change : ui.hp_changes) {
    // tamrok: a change the meter announced for an actor outside the 31 records stays in the
    // history but has no place on the screen.
    if (change.actor < 0 || change.actor >= ram::kActorCount) continue;
    int centre = 112;
    int base = 25;
    if (change.actor <= 3) {
      centre = 56 * change.actor + 10;
      base = 108;
    } else if (n != 0) {
      const int id = ram(ram::actor(change.actor, ram::kActorMonster));
      int g = 0;
      if (n >= 2 && id == ram::group_monster(wsc, 1)) g = 1;
      if (n >= 3 && id == ram::group_monster(wsc, 2)) g = 2;
      centre = battle_plate_centre(std::min(n, 3), g);
    }
    const std::u32string figure = battle_decimal(std::llabs(static_cast<long long>(change.amount)));
    const int x = std::max(0, centre - Chrome::text_width(figure) / 2);
    // One pixel up every five frames: a monster's figure 15 frames old stands at 25 - 3 = 22.
    const int y = base - static_cast<int>((now - change.frame) / 5);
    // Zero and negative amounts are drawn as healing; the sign shows only in the ink because the
    // figure is the absolute value.
    text(figure, x, y, change.amount < 1 ? Ink::heal : Ink::text);
  }
}

// ---- The turn and command layouts ----

void BattleLayout::turn_layout() {
  // The window reaches down to y = 117 and the cards begin at 112, so the cards must come last to
  // cover its lower edge.
  chrome.window(0, 77, 224, 40);
  battle_log();
  party_cards(-1);
}

// Draws nothing when the cursor points past the shown groups or at a group with no members left.
void BattleLayout::target_plate() {
  const int n = std::min(ram::group_count(wsc), 3);
  const int g = ram(ram::kTargetCursor + member);
  if (g >= n) return;
  const int count = ram::group_size(wsc, g);
  if (count == 0) return;
  std::u32string name = battle_name(wsc, NameTable::monsters, ram::group_monster(wsc, g));
  if (count != 1) name += word("ui_battle_group_count", battle_decimal(count));
  const int w = std::min(Chrome::text_width(name), 208);
  const int plate = w + 12;
  // With the name capped at 208 the upper bound is at least 2, as std::clamp requires, and the
  // plate's right edge stays at 222 or less.
  const int x = std::clamp(battle_plate_centre(n, g) - plate / 2, 2, 210 - w);
  const int t = gb ? ui.transparency : static_cast<int>(std::lround(ui.enhanced_share * 60.0f));
  chrome.window(x, 62, plate, 16, Window::active, t);
  chrome.text(name, x + 5, 66, Ink::highlight, w + 3, Window::active, true);
}

void BattleLayout::command_list() {
  const int r = ram(ram::kCommandCursor) == 2 ? 1 : 0;
  chrome.cursor(6, 84 + 9 * r, true, 7);
  text(word("ui_battle_fight"), 17, 84, r == 0 ? Ink::text : Ink::dim);
  text(word("ui_battle_run"), 17, 93, r == 1 ? Ink::text : Ink::dim);
}

// Shows three of the member's eight slots, starting at the stored top. An empty slot passes item
// -1 and shares the no-uses word with a count of 254.
void BattleLayout::item_list() {
  const int r = std::min<int>(ram(ram::kItemCursor + member), 2);
  const int top = ram(ram::kItemTop + member);
  chrome.cursor(6, 84 + 9 * r, true, 8);
  for (int k = 0; k < 3; ++k) {
    const int y = 84 + 9 * k;
    const int s = std::min(top + k, 7);
    const int pair = kItemPairs + 32 * member + 2 * s;
    const std::uint8_t id = ram(pair);
    const std::uint8_t uses = ram(pair + 1);
    const bool empty = uses == 0xFF;
    const std::u32string name =
        empty ? word("ui_battle_empty_slot") : battle_name(wsc, NameTable::items, id);
    chrome.item(empty ? -1 : id, name, 17, y, k == r ? Ink::text : Ink::dim, 170, Window::active);
    const std::u32string left = uses >= 254 ? word("ui_battle_no_uses") : battle_decimal(uses);
    text(left, 206 - Chrome::text_width(left), y, k == r ? Ink::highlight : Ink::dim);
  }
  if (top != 0) chrome.more_above(212, 83);
  // At top 4 the rows are slots 4-6 and slot 7 is still below; from 5 on the last slot is in view.
  if (top <= 4) chrome.more_below(212, 104);
}

void BattleLayout::draw_preview(const BattleActionPreview& p) {
  chrome.item(p.item, p.item_name, 17, 84, Ink::text, 170, Window::active);
  text(p.uses, 216 - Chrome::text_width(p.uses), 84, Ink::highlight);
  named_text(p.actor, 27, 93, 66, Window::active);
  // The pointer follows the actor's name, which starts at 27 and is cut at 66, after a gap of 4: a
  // 40-pixel name puts it at 71. The target gets whatever width is left up to x = 216.
  const int a = std::min(Chrome::text_width(p.actor), 66) + 31;
  const std::u32string pointer(1, kPointer);
  const int t = Chrome::text_width(pointer);
  text(pointer, a, 93);
  text(p.target, a + t + 3, 93, Ink::text, 213 - a - t);
  text(p.details, 27, 102, Ink::muted, 189);
}

void BattleLayout::command_layout() {
  const bool popup = !ui.popup_text.empty();
  chrome.window(0, command_visible ? 80 : (popup ? 77 : 80), 224, 40);
  if (state == 2 && command_visible && ram::group_count(wsc) != 0) target_plate();
  if (command_visible && state == 0) {
    command_list();
  } else if (command_visible && state == 1) {
    // The preview takes precedence over the log, which appears only when there is no action to
    // preview and the command window is gone.
    item_list();
  } else if (const std::optional<BattleActionPreview> p = ui.action_preview(wsc); p.has_value()) {
    draw_preview(*p);
  } else if (!command_visible && popup) {
    battle_log();
  }
  int highlight = -1;
  // In menu state 4 the target cursor selects a party card instead of a monster group, so that
  // card is lit rather than the one of the member giving commands.
  if (command_visible) highlight = state == 4 ? ram(ram::kTargetCursor + member) : member;
  party_cards(highlight);
  hp_figures();
}

// ---- The screen's entry points ----

std::optional<BattleActionPreview> BattleUi::action_preview(emu::Wsc& wsc) const {
  // Gives the action under the cursors only while a target is being chosen. It reads the cursors,
  // group and item pair afresh, and any value without a real target or item ends in nullopt, so
  // callers need no checks of their own.
  if (!in_battle || !commanding || transform_stage != 0 || turn_started || round_running ||
      wsc.ram[ram::kMenuState] != 2) {
    return std::nullopt;
  }
  const int m = std::min<int>(wsc.ram[ram::kMember], 3);
  const int g = wsc.ram[ram::kTargetCursor + m];
  if (g >= std::min(ram::group_count(wsc), 3)) return std::nullopt;
  const int count = ram::group_size(wsc, g);
  if (count == 0) return std::nullopt;
  const int s = wsc.ram[ram::kItemCursor + m] + wsc.ram[ram::kItemTop + m];
  if (s >= 8) return std::nullopt;
  const std::uint8_t id = wsc.ram[kItemPairs + 32 * m + 2 * s];
  const std::uint8_t uses = wsc.ram[kItemPairs + 32 * m + 2 * s + 1];
  if (uses == 0xFF || id >= 252) return std::nullopt;
  BattleActionPreview p;
  p.target = battle_name(wsc, NameTable::monsters, ram::group_monster(wsc, g));
  if (count != 1) p.target += host_text(wsc, "ui_battle_group_count", battle_decimal(count));
  p.item = id;
  p.item_name = battle_name(wsc, NameTable::items, id);
  p.uses = uses == 254 ? host_text(wsc, "ui_battle_no_uses", U"") : battle_decimal(uses);
  p.actor = party_name(wsc, m);
  p.details = battle_item_details(wsc, id);
  return p;
}

// Runs frame() before asking whether the screen is shown, then builds a layout for this one call.
// The layout holds references to the local picture and Chrome, so it must not outlive the call.
BattleUi::Picture BattleUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  frame(wsc);
  if (!shown()) return wsc.framebuffer_rgb(mode, gb, false, false);
  Picture picture = wsc.framebuffer_rgb(mode, gb, true, false);
  Chrome chrome(wsc, picture, mode, gb);
  const int m = std::min<int>(wsc.ram[ram::kMember], 3);
  const int state = wsc.ram[ram::kMenuState];
  const bool visible = transform_stage == 0 &&
                       (state == 0 || state == 1 || state == 2 || state == 4) && !round_running;
  BattleLayout layout{*this, wsc, chrome, picture, mode, gb, m, state, visible};
  const Session* session = Session::find(wsc);
  // The order sets precedence: the session's prompt covers every menu, and the setting and meat
  // menus come before the turn and command layouts.
  if (session != nullptr && session->prompt_active == 1) {
    layout.esper_prompt();
  } else if (strategy_open) {
    layout.strategy_menu();
  } else if (transform_stage != 0) {
    layout.transform_menu();
  } else if (turn_started) {
    layout.turn_layout();
  } else {
    layout.command_layout();
  }
  return picture;
}

}  // namespace tamrok::game
