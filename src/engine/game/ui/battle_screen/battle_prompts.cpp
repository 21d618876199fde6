// The battle screen's layouts for the menus that take over the lower screen: the host's own
// esper-change prompt (held open by the session), the game's auto-target setting menu and the
// game's meat menu with its monster preview; and the prompts' line breaker.

#include <algorithm>
#include <string>

#include "game/data/reads/table_reads.h"
#include "game/runtime/session.h"
#include "game/text/host_font.h"
#include "game/text/wrap.h"
#include "game/ui/battle_screen/battle_layout.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace {

namespace ram = battle_ram;
using Ink = Chrome::Ink;
using Window = Chrome::Window;

// Drawn from x = 5, a full prompt row ends at 217.
constexpr int kPromptWidth = 212;
constexpr std::uint16_t kAutoTargetCursor = 0xD843;
constexpr std::uint16_t kEaterCursor = 0xD714;
constexpr std::uint16_t kEaterBecomes = 0xD715;
constexpr std::uint16_t kMeatMonster = 0xD719;
constexpr std::uint16_t kEaterKeepsForm = 0xEC82;
constexpr std::uint16_t kGameOptions = 0xD0E7;
constexpr std::uint8_t kMonsterPreviewOption = 0x08;
constexpr std::uint16_t kMeatPalette = 0xFF80;  // palette 12
constexpr std::uint16_t kMeatTiles = 0x18C0;    // tiles 0xC0-0xC3 in palette 12, bits 2-12
constexpr std::uint16_t kMonsterRecords = 0xD1FB;
constexpr std::uint16_t kMonsterSegment = 0x6000;

// Every `token` replaced by `value`, scanning left to right and going on after each insertion.
void replace_all(std::u32string& text, std::u32string_view token, std::u32string_view value) {
  for (std::size_t at = text.find(token); at != std::u32string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

// Puts the top rows of a stored picture over the live one. A backdrop that does not have the full
// picture size, such as one not yet filled, is skipped and the live rows stay.
void copy_rows(Chrome::Picture& picture, const Chrome::Picture& frozen, int rows) {
  if (frozen.size() != static_cast<std::size_t>(Chrome::kPixels)) return;
  std::copy_n(frozen.begin(), Chrome::kWidth * rows, picture.begin());
}

}  // namespace

// Text with ideographic spaces breaks only after a run of them, so the phrases between stay whole;
// text without any goes through wrap_text.
std::vector<std::u32string> prompt_lines(std::u32string_view text) {
  // The game's own ideographic space glyph counts as a space too.
  static const char32_t kGameSpace = [] {
    const std::u32string g = with_wsc_glyphs(U"\u3000");
    return g.empty() ? U'\u3000' : g.front();
  }();
  const auto is_space = [](char32_t c) { return c == U'\u3000' || c == kGameSpace; };
  const auto trimmed = [&](std::u32string s) {
    while (!s.empty() && is_space(s.back())) s.pop_back();
    return s;
  };
  std::vector<std::u32string> result;
  if (std::none_of(text.begin(), text.end(), is_space)) {
    for (WrapLine& row : wrap_text(text, kPromptWidth, false, false).rows) {
      result.push_back(std::move(row.text));
    }
    return result;
  }
  std::u32string line;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !is_space(text[end])) ++end;
    while (end < text.size() && is_space(text[end])) ++end;
    // A chunk is a phrase with the blanks after it, or just blanks at the start of the text, so
    // each pass moves forward by at least one character.
    const std::u32string_view chunk = text.substr(i, end - i);
    i = end;
    std::u32string candidate = line;
    candidate += chunk;
    // Trailing blanks are left out of the measure, so they cannot push a phrase down. A 150-pixel
    // row followed by a 70-pixel phrase breaks, as 220 exceeds 212. A phrase too wide by itself
    // still gets a row, because an empty line accepts anything.
    if (!line.empty() && Chrome::text_width(trimmed(candidate)) > kPromptWidth) {
      result.push_back(trimmed(std::move(line)));
      line = std::u32string(chunk);
    } else {
      line = std::move(candidate);
    }
  }
  line = trimmed(std::move(line));
  // Text made only of blanks still yields one empty row.
  if (!line.empty() || result.empty()) result.push_back(std::move(line));
  return result;
}

// Fills the host's sentence from the session's three prompt values: the member, the present
// ability and the new one. The answers stay on a fixed row at y = 101 and the sentence is stacked
// above them.
void BattleLayout::esper_prompt() {
  const Session& session = Session::of(wsc);
  const int who = session.prompt_values[0];
  std::u32string line = word("ui_battle_esper_change");
  replace_all(line, U"{actor}", ui.party_name(wsc, who));
  replace_all(line, U"{ability}",
              item_name(wsc, static_cast<std::uint8_t>(session.prompt_values[1])));
  replace_all(line, U"{new_ability}",
              item_name(wsc, static_cast<std::uint8_t>(session.prompt_values[2])));
  const std::vector<std::u32string> lines = prompt_lines(line);
  const int n = std::max(static_cast<int>(lines.size()), 2);
  // The window grows upward while its bottom stays at 117: two rows give top 77 and height 40,
  // three give 67 and 50. A one-row sentence still reserves two.
  chrome.window(0, 97 - 10 * n, 224, 10 * n + 20);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text(lines[i], 5, 101 - 10 * n + 10 * static_cast<int>(i), Ink::text, kPromptWidth);
  }
  text(word("ui_battle_esper_allow"), 5, 101, Ink::text, 110);
  text(word("ui_battle_esper_yes"), 131, 101, Ink::text, 31);
  text(word("ui_battle_esper_no"), 185, 101, Ink::text, 31);
  // The cursor appears only once the session's delay has run down to zero, at 120 for choice 1 and
  // at 174 otherwise.
  if (session.prompt_active == 1 && session.prompt_delay == 0) {
    chrome.cursor(session.prompt_choice == 1 ? 120 : 174, 101, true, 7);
  }
  party_cards(who);
}

void BattleLayout::strategy_menu() {
  // The 77 rows above the menu window come from the frozen scene of the same look and colour mode.
  copy_rows(picture, ui.strategy_backdrop[frozen_index()], 77);
  chrome.window(0, 77, 224, 40);
  text(key_text(wsc, text_keys::draw_options_screen_4), 5, 81, Ink::text, kPromptWidth);
  text(key_text(wsc, text_keys::draw_option_values_1), 17, 101, Ink::text, 65);
  std::u32string second = key_text(wsc, text_keys::draw_option_values_5);
  // The value text may carry leading blanks, which would shift it from its fixed column at 113. A
  // text of blanks alone is erased completely.
  const auto first = second.find_first_not_of(U" \u3000");
  second.erase(0, first == std::u32string::npos ? second.size() : first);
  text(second, 113, 101, Ink::text, 65);
  // Either position is 11 pixels left of its option's text, at 17 or 113.
  chrome.cursor(ram(kAutoTargetCursor) == 0 ? 6 : 102, 101, true, 7);
  party_cards(-1);
}

// Redraws the meat from the second screen's map after transform_menu has painted the backdrop over
// the upper screen in the Game Boy look. Every map cell is checked, since the meat is recognised
// by its tiles and palette and not by a position.
void BattleLayout::meat_tiles() {
  std::array<std::uint16_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int at = kMeatPalette + 2 * static_cast<int>(i);
    // Colours are 12-bit words, low byte first, with the top four bits dropped: bytes 0x34 and
    // 0xF2 give 0x234.
    colours[i] = static_cast<std::uint16_t>(ram(at) | (ram(at + 1) & 0x0F) << 8);
  }
  const int base = (wsc.ports[0x07] >> 4) * 0x800;
  chrome.clip(0, 0, 224, 80, [&] {
    for (int n = 0; n < 1024; ++n) {
      const int entry = ram::ram16(wsc, base + 2 * n);
      if ((entry & 0x1FFC) != kMeatTiles) continue;
      // The scroll ports are subtracted and the result wraps at the map's 256 pixels: column 1
      // with a scroll of 240 is 8 - 240, which becomes 24.
      const int x = (8 * (n % 32) - wsc.ports[0x12]) & 0xFF;
      const int y = (8 * (n / 32) - wsc.ports[0x13]) & 0xFF;
      if (x > 223 || y > 79) continue;
      // Bit 13 chooses the tile bank, and a tile takes 32 bytes: entry 0x18C2 is tile 0xC2, at
      // 0x4000 + 0x1840 = 0x5840.
      const int tile = ((entry & 0x2000) != 0 ? 0x8000 : 0x4000) + 32 * (entry & 0x1FF);
      chrome.tile(std::span<const std::uint8_t, 32>(wsc.ram.data() + tile, 32), colours, 12, x, y,
                  (entry & 0x4000) != 0, (entry & 0x8000) != 0);
    }
  });
}

// Draws one monster's name, picture and five stats, and returns the stats so that a second card
// can be compared with the first.
std::array<int, 5> BattleLayout::monster_card(int x, int monster,
                                              const std::array<int, 5>* compare) {
  Machine m = Machine::of(wsc);
  const auto byte = [&m](int offset) {
    return static_cast<int>(
        table_at(m, Table::monsters, kMonsterSegment, static_cast<std::uint16_t>(offset)));
  };
  // The table holds a two-byte offset per monster, low byte first, leading to a record in the same
  // segment. HP is the word at +3; the other four stats are single bytes from +5.
  const int p = byte(kMonsterRecords + 2 * monster) | byte(kMonsterRecords + 1 + 2 * monster) << 8;
  const std::array<int, 5> stats = {byte(p + 3) | byte(p + 4) << 8, byte(p + 5), byte(p + 6),
                                    byte(p + 7), byte(p + 8)};
  chrome.window(x, 0, 82, 112);
  const std::u32string name = monster_name(wsc, static_cast<std::uint8_t>(monster));
  const int w = std::min(Chrome::text_width(name), 73);
  text(name, x + (82 - w) / 2, 4, Ink::text, 73);
  const MonsterPicture art = monster_picture(m, static_cast<std::uint8_t>(monster), gb);
  // The picture is centred on the card and stands on y = 63; the clip cuts off whatever rises
  // above 15.
  chrome.clip(x, 15, 82, 48,
              [&] { draw_monster_picture(chrome, art, x + 41 - art.width / 2, 63 - art.height); });
  static constexpr std::string_view kLabels[5] = {"ui_battle_hp", "ui_party_str", "ui_party_def",
                                                  "ui_party_agi", "ui_party_mag"};
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const int y = 66 + 9 * static_cast<int>(i);
    text(word(kLabels[i]), x + 5, y, Ink::text, 41);
    const int v = stats[i];
    // With nothing to compare, a stat is measured against itself, which gives plain ink and no
    // trend mark.
    const int o = compare != nullptr ? (*compare)[i] : v;
    const std::string figure = std::to_string(v);
    chrome.numerals(figure, x + 67 - Chrome::numerals_width(figure), y + 1,
                    v == o ? Ink::text : (v > o ? Ink::better : Ink::worse));
    if (v != o) chrome.trend_mark(x + 69, y + 2, v > o);
  }
  return stats;
}

// Lays out the meat menu by stage: 1 and 4 show the battle log, 2 asks whether to eat, and 3
// chooses the eater, with the two monster cards or with a one-line prompt.
void BattleLayout::transform_menu() {
  const int stage = ui.transform_stage;
  if (stage == 2 || stage == 3) copy_rows(picture, ui.transform_backdrop[frozen_index()], 80);
  // This must follow copy_rows: the backdrop replaces the frozen rows too, and meat_tiles then
  // draws the meat on top.
  if (gb) {
    chrome.backdrop(0, 0, 224, 80);
    meat_tiles();
  }
  const std::u32string monster = monster_name(wsc, ram(kMeatMonster));
  const std::u32string meat = word("ui_battle_meat", monster);
  const std::u32string eat = word("ui_battle_meat_eat");
  const std::u32string dont = word("ui_battle_meat_dont");
  // Clamped so that the record addresses stay within the four party members.
  const int s = std::min<int>(ram(ram::kEater), 3);
  const int c = ram(kEaterCursor);
  if (stage == 4) {
    chrome.window(0, 77, 224, 40);
    battle_log();
    party_cards(-1);
    return;
  }
  // The cards need both the player's option bit and bit 0x40 in byte 10 of the eater's party
  // record; failing either, stage 3 falls through to the prompt below.
  if (stage == 3 && (ram(kGameOptions) & kMonsterPreviewOption) != 0 &&
      (ram(ram::kParty + 10 + ram::kPartySize * s) & 0x40) != 0) {
    const int current = ram(ram::actor(s, ram::kActorMonster));
    // When the eater keeps its form, both cards show the same monster and no stat is marked as
    // changed.
    const int next = ram(kEaterKeepsForm) == 1 ? current : ram(kEaterBecomes);
    const std::array<int, 5> stats = monster_card(0, current, nullptr);
    monster_card(142, next, &stats);
    chrome.window(82, 80, 60, 32);
    arrow(86, c == 0 ? 87 : 97);
    text(eat, 96, 87, Ink::text, 42);
    text(dont, 96, 97, Ink::text, 42);
    party_cards(s);
    return;
  }
  chrome.window(0, 77, 224, 40);
  if (stage == 1) {
    battle_log();
    chrome.tile(0x1FF0, 194, 102, false, false, false);
    party_cards(-1);
  } else if (stage == 2) {
    // Stored here for stage 3, where arrow() uses it beside the choices and on the eater's card.
    if (!gb) ui.arrow_glyph = chrome.arrow();
    text(meat, 5, 81, Ink::text, 130);
    chrome.cursor(141, c == 0 ? 81 : 93, true, 7);
    text(eat, 152, 81, Ink::text, 65);
    text(dont, 152, 93, Ink::text, 65);
    party_cards(-1);
  } else {
    const bool refused = ui.refused_slot >= 0 && ui.refused_slot == ram(ram::kEater);
    const std::u32string line =
        word(refused ? "ui_battle_meat_refused" : "ui_battle_meat_prompt", monster);
    const std::vector<std::u32string> lines = prompt_lines(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text(lines[i], 5, 81 + 10 * static_cast<int>(i), Ink::text, kPromptWidth);
    }
    party_cards(s);
  }
}

}  // namespace tamrok::game
