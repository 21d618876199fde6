#include "texts.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string_view>

#include "game/text/charset.h"
#include "game/text/recovery/text_routines.h"
#include "game/text/text_keys.h"
#include "image.h"

namespace tamrok::cartgen {
namespace {

constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kBlank = 0xD9;

// The texts that the sample's runs show; every other key gets a short label from its name.
const std::map<std::string_view, std::string_view>& chosen_texts() {
  static const std::map<std::string_view, std::string_view> texts = {
      {"draw_creation_type_screen_1", "NEW HERO"},
      {"draw_creation_type_screen_2", "CHOOSE A TYPE"},
      {"draw_creation_type_preview_1", "HP"},
      {"draw_creation_type_preview_2", "STR"},
      {"draw_creation_type_preview_3", ":"},
      {"draw_creation_type_preview_4", "DEF"},
      {"draw_creation_type_preview_5", ":"},
      {"draw_creation_type_preview_6", "AGI"},
      {"draw_creation_type_preview_7", ":"},
      {"draw_creation_type_preview_8", "MAG"},
      {"draw_creation_type_preview_9", ":"},
      // The name entry's legend of its keys, in the strip left of the sheet: five cells from
      // column 2 (or four from column 3, three from column 4), rows 5 to 13.
      {"draw_name_entry_screen_1", "NAME"},
      {"draw_name_entry_screen_2", "A:"},
      {"draw_name_entry_screen_3", "TYPE"},
      {"draw_name_entry_screen_4", "B:"},
      {"draw_name_entry_screen_5", " UNDO"},
      {"draw_name_entry_screen_6", "START"},
      {"draw_name_entry_screen_7", "DONE"},
      {"draw_name_entry_screen_8", "Y:"},
      {"draw_name_entry_screen_9", "SET"},
      // The shown sheet's name, below the legend. The game draws each over the last without
      // clearing it, so the names are of one length (the host words the third sheet's as long).
      {"draw_name_entry_alphabet_1", "ABC "},
      {"draw_name_entry_alphabet_2", "KANA"},
      {"draw_inn_screen_1", "INN"},
      {"draw_shop_main_screen_1", "SHOP"},
      // The battle's messages, as the battle joins them with the names and numbers between.
      {"draw_battle_skill_list_1", " "},  // an empty member slot's box
      // The item list: a member with nothing to use, a slot's uses (one digit after a blank,
      // unlimited, none), an empty slot's name and description, an item without an icon.
      {"draw_actor_item_list_1", "NOTHING"},
      {"draw_actor_item_list_2", "TO USE."},
      {"draw_actor_item_list_4", " "},
      {"draw_actor_item_list_5", "--"},
      {"draw_actor_item_list_6", "--------"},
      {"draw_actor_item_list_7", "  "},
      {"selected_equipment_name_or_placeholder_1", "AN EMPTY SLOT."},
      {"draw_class_icon_or_label_1", " "},
      {"announce_battle_action_1", " USES "},
      {"announce_battle_action_2", " ON "},
      {"announce_battle_action_3", " "},
      {"announce_battle_action_4", " "},
      {"announce_battle_action_5", "ALL FOES"},
      {"announce_battle_action_6", "."},
      {"announce_used_battle_item_1", " USES "},
      {"announce_used_battle_item_2", "."},
      {"show_damage_message_1", " TAKES "},
      {"show_damage_message_2", " DAMAGE."},
      // What a target takes, after its name: "SPROUT TAKES 12 DAMAGE.", "ACE TAKES NO DAMAGE.";
      // one of several enemies is counted ("SPROUT 2 TAKES ...").
      {"queue_item_count_footer_1", " "},
      {"queue_item_count_footer_2", " TAKES"},
      {"queue_item_count_footer_3", " "},
      {"queue_item_count_footer_4", " TAKES "},
      {"open_party_member_popup_1", " DAMAGE."},
      {"show_attack_missed_message_1", "MISSED!"},
      {"show_no_damage_message_1", "NO DAMAGE."},
      // A status message's target, counted among several enemies the same way ("WISP 2: ...").
      {"append_target_group_suffix_1", " "},
      {"append_target_group_suffix_2", ":"},
      {"append_target_group_suffix_3", " "},
      {"show_element_resistance_message_1", " RESISTS "},
      {"show_element_resistance_message_2", " "},
      {"show_element_resistance_message_3", "."},
      {"show_target_hp_recovery_message_1", " RECOVERS "},
      {"show_target_hp_recovery_message_2", " HP"},
      {"show_target_hp_recovery_message_3", "."},
      {"show_target_hp_recovery_message_4", " "},
      {"show_target_knocked_out_message_1", " FALLS."},
      {"show_target_group_defeated_message_1", " IS DEFEATED."},
      {"show_enemies_eliminated_message_1", "ALL FOES ARE DOWN."},
      {"show_enemy_defeat_count_message_1", "FOES DEFEATED"},
      {"show_enemy_defeat_count_message_2", "."},
      {"show_party_victory_message_1", " WINS THE BATTLE!"},
      {"show_gold_reward_message_1", " GOLD FOUND."},
  };
  return texts;
}

// A short label for a key without a chosen text: the words of its routine's name after the verb,
// in capitals, at most eight characters ("draw_inn_member_summary_2" gives "INN MEMB").
std::string label_of(std::string_view name) {
  std::string_view base = name.substr(0, name.rfind('_'));
  for (std::string_view verb : {"draw_", "wait_", "show_", "run_", "announce_", "confirm_"}) {
    if (base.starts_with(verb)) {
      base.remove_prefix(verb.size());
      break;
    }
  }
  if (base.starts_with("L_")) return "TEXT";
  std::string label;
  for (const char c : base) {
    if (label.size() == 8) break;
    label.push_back(c == '_' ? ' ' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label.empty() ? "TEXT" : label;
}

// The bytes of a key's text in its kind, end mark included (or exactly `length` bytes).
std::vector<std::uint8_t> encoded(const game::TextKeyRow& row, const std::string& text) {
  std::vector<std::uint8_t> bytes = game_bytes(text);
  if (row.length != 0) {
    bytes.resize(row.length, kBlank);
    return bytes;
  }
  if (row.kind == game::kGlyphWordText) {
    std::vector<std::uint8_t> words;
    for (const std::uint8_t b : bytes) {
      const std::uint16_t word = static_cast<std::uint16_t>(b * 2);
      words.push_back(static_cast<std::uint8_t>(word));
      words.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    words.push_back(0xFF);
    words.push_back(0xFF);
    return words;
  }
  bytes.push_back(kEnd);
  return bytes;
}

// The name entry's three sheets of 9 x 10 characters: capitals and digits, hiragana, katakana.
std::vector<std::uint8_t> name_sheet(int sheet) {
  std::vector<std::uint8_t> cells(90, kBlank);
  if (sheet == 0) {
    for (int i = 0; i < 26; ++i) cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA1 + i);
    for (int i = 0; i < 10; ++i) cells[static_cast<std::size_t>(30 + i)] = static_cast<std::uint8_t>(0xBB + i);
    const std::uint8_t marks[] = {0xCB, 0xCC, 0xD3, 0xD2, 0xC8, 0xC9};
    for (std::size_t i = 0; i < sizeof marks; ++i) cells[40 + i] = marks[i];
  } else {
    const int first = sheet == 1 ? 0x00 : 0x50;
    for (int i = 0; i < 80; ++i) cells[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i);
  }
  return cells;
}

// Byte ranges written so far: a second writer of a byte is a layout mistake.
class Claims {
 public:
  void claim(std::uint32_t at, std::size_t size, std::string_view what) {
    const std::uint32_t end = at + static_cast<std::uint32_t>(size);
    for (const auto& [b, e] : ranges_) {
      if (at < e && b < end) {
        throw std::logic_error("the text layout overlaps itself at " + std::to_string(at) + " (" +
                               std::string(what) + ")");
      }
    }
    ranges_.emplace_back(at, end);
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
};

class Pool {
 public:
  Pool(std::uint32_t begin) : next_(begin), end_(begin + kTextPoolSize) {}
  std::uint32_t take(std::size_t size) {
    if (size > end_ - next_) throw std::length_error("a text pool is full");
    const std::uint32_t at = next_;
    next_ += static_cast<std::uint32_t>(size);
    return at;
  }

 private:
  std::uint32_t next_;
  std::uint32_t end_;
};

std::uint32_t bank_of_segment(std::uint16_t segment) { return 0x300000u + segment * 16u; }

}  // namespace

std::vector<std::uint8_t> game_bytes(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string error;
  if (!game::system_charset().encode(text, out, &error)) throw std::invalid_argument(error);
  return out;
}

std::size_t write_texts(std::span<std::uint8_t> rom) {
  Claims claims;
  Pool pools[3] = {Pool(kMenuTextPool), Pool(kFieldTextPool), Pool(kBattleTextPool)};
  const auto pool_of = [&](std::uint16_t segment) -> Pool& {
    return pools[segment == 0x4000 ? 0 : segment == 0x5000 ? 1 : 2];
  };
  std::map<std::uint32_t, std::uint32_t> written;  // fixed text places already filled
  std::vector<std::uint32_t> place(game::kTextKeyCount, game::kUnknownAddress);
  std::size_t placed = 0;

  // Texts first: at the game's place when it has one (keys may share it), else in the pool.
  for (std::size_t key = 0; key < game::kTextKeyCount; ++key) {
    const game::TextKeyRow& row = game::kTextKeys[key];
    const std::string_view name = row.name;
    std::vector<std::uint8_t> bytes;
    if (name.starts_with("name_entry_sheet_")) {
      bytes = name_sheet(name.back() - '0');
    } else {
      const auto chosen = chosen_texts().find(name);
      bytes = encoded(row, chosen != chosen_texts().end() ? std::string(chosen->second)
                                                          : label_of(name));
    }
    std::uint32_t at = 0;
    if (row.text_known) {
      at = row.text;
      if (written.contains(at)) {
        place[key] = at;
        continue;
      }
      if (row.length == 0 && name.starts_with("creation_race_label_")) bytes.resize(std::min<std::size_t>(bytes.size(), 8));
      claims.claim(at, bytes.size(), name);
      written[at] = at;
    } else if (row.site_known && row.site == 0 && !name.starts_with("field_menu_label") &&
               !name.starts_with("party_menu_category") && !name.starts_with("menu_error")) {
      continue;  // a table text the game finds through no table of ours
    } else {
      at = pool_of(row.segment).take(bytes.size());
    }
    if (!bytes.empty() && row.length == 0 && bytes.back() != kEnd && row.kind == game::kByteText) {
      bytes.back() = kEnd;
    }
    put(rom, at, bytes);
    place[key] = at;
    ++placed;
  }

  // The word tables of the table texts.
  for (const game::TextPointerTable& table : game::text_pointer_tables()) {
    claims.claim(table.table, 2u * table.count, table.name);
    for (std::uint16_t i = 0; i < table.count; ++i) {
      put16(rom, table.table + 2u * i, static_cast<std::uint16_t>(place[table.first + i]));
    }
  }

  // The loading stubs: at each routine's entry one MOV SI, offset per running number (a number
  // the table skips loads a text of its own), each at the game's site where the table gives one,
  // then RET.
  for (const game::TextRoutine& routine : game::text_routines()) {
    std::map<int, std::size_t> numbered;
    for (std::size_t key = 0; key < game::kTextKeyCount; ++key) {
      const std::string_view name = game::kTextKeys[key].name;
      const std::size_t cut = name.rfind('_');
      if (cut == std::string_view::npos || name.substr(0, cut) != routine.name) continue;
      int number = 0;
      const std::string_view digits = name.substr(cut + 1);
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      if (error == std::errc() && end == digits.data() + digits.size() && number >= 1) {
        numbered[number] = key;
      }
    }
    if (numbered.empty()) continue;
    const game::TextKeyRow& first = game::kTextKeys[numbered.begin()->second];
    std::vector<std::uint8_t> code;
    std::uint32_t ip = routine.entry;
    const int last = numbered.rbegin()->first;
    for (int number = 1; number <= last; ++number) {
      std::uint32_t text = 0;
      const auto found = numbered.find(number);
      if (found != numbered.end()) {
        const game::TextKeyRow& row = game::kTextKeys[found->second];
        if (row.site_known && row.site != 0) {
          if (row.site < ip) throw std::logic_error(std::string("a text site lies before its stub: ") + row.name);
          while (ip < row.site) {
            code.push_back(0x90);  // NOP up to the game's own site
            ++ip;
          }
        }
        text = place[found->second];
      } else {
        const std::vector<std::uint8_t> filler = encoded(first, "TEXT");
        text = pool_of(first.segment).take(filler.size());
        put(rom, text, filler);
      }
      const std::uint16_t offset = static_cast<std::uint16_t>(text - bank_of_segment(first.segment));
      code.insert(code.end(), {0xBE, static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)});
      ip += 3;
    }
    code.push_back(0xC3);
    claims.claim(routine.entry, code.size(), routine.name);
    put(rom, routine.entry, code);
  }
  return placed;
}

}  // namespace tamrok::cartgen
