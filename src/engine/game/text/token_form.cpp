/*
 * Turns a game text into token text: the text is cut into cells, rule tables swap blank slots for
 * tokens in braces, and button names in full-width letters become button tokens. In text_tokens
 * some keys leave early with fixed or untouched text; the rest pass the value rules, the layout
 * rules and button_tokens before the cells are joined again. A list of origins runs beside the
 * cells, so that recorded columns refer to the game's text even after a rule has changed the
 * length.
 */
#include "game/text/token_form.h"

#include <algorithm>
#include <array>

#include "game/text/text_table.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

constexpr std::string_view kBlank = "\xE3\x80\x80";     // U+3000, the game's blank
// A full-width zero in a pattern is a slot like the blank: in ０あがりました the token {amount} takes its
// place.
constexpr std::string_view kZeroSlot = "\xEF\xBC\x90";  // U+FF10 "０"

// In the rule tables below "_" stands for the blank U+3000, so that the slots can be counted.
constexpr std::array<Rule, 12> kValueRules = {{
    {"ＨＰ___／____", "ＨＰ{hp}／{maxhp}"},
    {"^ＨＰ___$", "ＨＰ{hp}"},
    {"^___／____$", "{hp}／{maxhp}"},
    {"[D1]×_", "[D1]×{hearts}"},
    {"それなら______ケロだ！", "それなら{gold}ケロだ！"},
    {"^______ケロ$", "{gold}ケロ"},
    {"とうの__かい", "とうの{floor}かい"},
    {"^__かいまで", "{topfloor}かいまで"},
    {"^‥__$", "‥{value}"},
    {"^_を_かった！", "{item}を_かった！"},
    {"^_を_てにいれた$", "{item}を_てにいれた"},
    {"０あがりました", "{amount}あがりました"},
}};

// The order matters: text_tokens picks entry 2, the ステレオ rule, by its index for keys that start
// with "L_", so a rule inserted before it would change what those keys get.
constexpr std::array<Rule, 6> kLayoutRules = {{
    {"ＯＮ__／__ＯＦＦ", "ＯＮ__／{cursor}ＯＦＦ"},
    {"はやい_／__おそい", "はやい_／{cursor}おそい"},
    {"ステレオ／__モノラル", "ステレオ／{cursor}モノラル"},
    {"のうりょく__けいれき", "のうりょく{tab}けいれき"},
    {"ステータス___のうりょく", "ステータス{tab}のうりょく"},
    {"^_ＯＮ$", "ＯＮ"},
}};

// Keys whose game text is wider than what shows: visible cells and the token text to use.
struct Visible {
  std::string_view key;
  int cells;
  std::string_view text;  // empty: none
};
constexpr std::array<Visible, 4> kVisible = {{
    {"draw_save_slot_summary_6", 5, ""},
    {"draw_creation_type_detail_screen_5", 2, "ＨＰ{hp}"},
    {"draw_creation_selected_preview_1", 2, "ＨＰ{hp}"},
    {"draw_creation_type_preview_1", 2, "ＨＰ{hp}"},
}};

// Keys whose value comes before the game's text: a fixed token text and its cells.
struct Leading {
  std::string_view key;
  std::string_view text;
  int cells;
};
// The game's own text is not used here, so the width is given by hand: の_へんかけいれき takes 9 of the 15
// cells and leaves 6 for {name}.
constexpr std::array<Leading, 2> kLeading = {{
    {"draw_monster_history_screen_2", "{name}の_へんかけいれき", 15},
    {"draw_monster_history_screen_1", "{generation}だいめ", 9},
}};

std::string blanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '_') {
      out += kBlank;
    } else {
      out += c;
    }
  }
  return out;
}

bool is_token(std::string_view cell) {
  return cell.size() >= 2 && cell.front() == '{' && cell.back() == '}';
}

// The replacement as cells, a token ("{" to the next "}") being one cell.
std::vector<std::string> replacement_cells(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '{') {
      const std::size_t close = text.find('}', at);
      if (close != std::string_view::npos) {
        out.emplace_back(text.substr(at, close - at + 1));
        at = close + 1;
        continue;
      }
    }
    // Only the first cell of the rest is used. Going through cells_of keeps "[D1]" one cell, as in
    // the patterns, and an unclosed "{" becomes a plain cell.
    std::vector<std::string> one = cells_of(text.substr(at));
    at += one.front().size();
    out.push_back(std::move(one.front()));
  }
  return out;
}

bool full_width_letter(std::string_view cell) {
  if (cell.size() != 3) return false;
  const char32_t c = utf8_to_u32(cell)[0];
  return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

// Button names written in the game's full-width letters become button tokens.
void button_tokens(std::vector<std::string>& cells) {
  const auto letter_at = [&](std::size_t k) {
    return k < cells.size() && full_width_letter(cells[k]);
  };
  std::vector<std::string> out;
  for (std::size_t k = 0; k < cells.size();) {
    // A name counts only when no other full-width letter touches it, so ＡＢ stays text while a lone
    // Ａ becomes {A}.
    const bool after_letter = k > 0 && full_width_letter(cells[k - 1]);
    const std::string& cell = cells[k];
    if (!after_letter && k + 5 <= cells.size() && cell == "Ｓ" && cells[k + 1] == "Ｔ" &&
        cells[k + 2] == "Ａ" && cells[k + 3] == "Ｒ" && cells[k + 4] == "Ｔ" && !letter_at(k + 5)) {
      out.emplace_back("{Start}");
      k += 5;
      continue;
    }
    if (!after_letter && (cell == "Ａ" || cell == "Ｂ") && !letter_at(k + 1)) {
      out.emplace_back(cell == "Ａ" ? "{A}" : "{B}");
      ++k;
      continue;
    }
    if (!after_letter && (cell == "Ｘ" || cell == "Ｙ")) {
      const std::string pad = cell == "Ｘ" ? "X" : "Y";
      static constexpr std::array<std::string_view, 4> kDigits = {"１", "２", "３", "４"};
      int digit = -1;
      for (int d = 0; d < 4 && k + 1 < cells.size(); ++d) {
        if (cells[k + 1] == kDigits[d]) digit = d;
      }
      if (digit >= 0 && !letter_at(k + 2)) {
        out.push_back("{" + pad + std::to_string(digit + 1) + "}");
        k += 2;
        continue;
      }
      // Without a digit from １ to ４ the letter names the whole pad: Ｘ２ gives {X2}, but Ｘ５ gives
      // {X} followed by ５.
      if (digit < 0 && !letter_at(k + 1)) {
        out.push_back("{" + pad + "}");
        ++k;
        continue;
      }
    }
    out.push_back(cell);
    ++k;
  }
  cells = std::move(out);
}

std::string joined(const std::vector<std::string>& cells) {
  std::string out;
  for (const std::string& cell : cells) out += cell;
  return out;
}

// A rule as cells: its pattern (without the anchors) and its replacement, a token one cell.
struct CellRule {
  CellRule() = default;
  // The anchors come off before the split, so that the pattern's size is exactly the number of
  // cells a match replaces.
  explicit CellRule(const Rule& rule) {
    std::string_view text = rule.pattern;
    anchored = text.starts_with('^');
    if (anchored) text.remove_prefix(1);
    to_end = text.ends_with('$');
    if (to_end) text.remove_suffix(1);
    pattern = cells_of(blanks(text));
    replacement = replacement_cells(blanks(rule.replacement));
  }
  std::vector<std::string> pattern;
  std::vector<std::string> replacement;
  bool anchored = false;
  bool to_end = false;
};

void apply_cells(std::vector<std::string>& cells, const CellRule& rule, std::vector<int>& columns,
                 std::vector<int>& origin);

}  // namespace

std::vector<std::string> cells_of(std::string_view text) {
  std::vector<std::string> cells;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length;
    // A code of two bytes in square brackets, such as "[D1]", is one cell; elsewhere a cell is one
    // UTF-8 character.
    if (text[at] == '[' && at + 3 < text.size() && text[at + 3] == ']') {
      length = 4;
    } else {
      length = std::min(utf8_lead_length(static_cast<unsigned char>(text[at])), text.size() - at);
    }
    cells.emplace_back(text.substr(at, length));
    at += length;
  }
  return cells;
}

bool padding_key(std::string_view text) {
  const std::vector<std::string> cells = cells_of(text);
  if (cells.empty()) return false;
  for (const std::string& cell : cells) {
    if (cell != kBlank) return false;
  }
  return true;
}

// origin must be as long as cells, since both are edited at the same positions; columns only gains
// entries. The rule is split anew on each call, which the prepared tables avoid by going to
// apply_cells directly.
void apply(std::vector<std::string>& cells, const Rule& rule, std::vector<int>& columns,
           std::vector<int>& origin) {
  apply_cells(cells, CellRule(rule), columns, origin);
}

namespace {

void apply_cells(std::vector<std::string>& cells, const CellRule& rule, std::vector<int>& columns,
                 std::vector<int>& origin) {
  const std::vector<std::string>& pattern = rule.pattern;
  const std::vector<std::string>& replacement = rule.replacement;
  const bool anchored = rule.anchored;
  const bool to_end = rule.to_end;

  const auto matches_at = [&](std::size_t i) {
    if (i + pattern.size() > cells.size()) return false;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
      if (cells[i + p] != pattern[p]) return false;
    }
    // The end anchor lets more blanks follow: "^ＨＰ___$" also fits ＨＰ and five blanks. The two left
    // over stay behind the replacement until text_tokens trims them.
    if (to_end) {
      for (std::size_t k = i + pattern.size(); k < cells.size(); ++k) {
        if (cells[k] != kBlank) return false;
      }
    }
    return true;
  };
  std::size_t i = 0;
  // Only the leftmost match is replaced, and an anchored rule tries position 0 alone. Without a
  // match nothing changes.
  const std::size_t last = anchored ? 0 : cells.size();
  while (i <= last && !matches_at(i)) ++i;
  if (i > last) return;

  const auto origin_at = [&](std::size_t k) { return i + k < origin.size() ? origin[i + k] : -1; };
  std::vector<std::string> new_cells;
  std::vector<int> new_origin;
  // j walks the pattern beside the replacement: a plain cell moves it by one, a token skips the
  // slot it fills. With ＯＮ__／__ＯＦＦ at the start of a text, j is 5 at {cursor}, skips two blanks to
  // 7, and column 7, where ＯＦＦ begins, is recorded.
  std::size_t j = 0;
  for (const std::string& cell : replacement) {
    if (is_token(cell)) {
      while (j < pattern.size() && (pattern[j] == kBlank || pattern[j] == kZeroSlot)) ++j;
      if (cell == "{cursor}" || cell == "{tab}") columns.push_back(origin_at(j));
      new_cells.push_back(cell);
      new_origin.push_back(-1);
      continue;
    }
    new_cells.push_back(cell);
    new_origin.push_back(j < pattern.size() ? origin_at(j) : -1);
    ++j;
  }
  // Both lists get the same cut and the same insertion, because the next rule relies on their
  // equal length.
  cells.erase(cells.begin() + i, cells.begin() + i + pattern.size());
  cells.insert(cells.begin() + i, new_cells.begin(), new_cells.end());
  origin.erase(origin.begin() + i, origin.begin() + i + pattern.size());
  origin.insert(origin.begin() + i, new_origin.begin(), new_origin.end());
}

// The rule tables as cells, made once: the loader runs the rules over every menu text.
const std::array<CellRule, kValueRules.size()>& value_rules() {
  static const std::array<CellRule, kValueRules.size()> rules = [] {
    std::array<CellRule, kValueRules.size()> out;
    for (std::size_t r = 0; r < out.size(); ++r) out[r] = CellRule(kValueRules[r]);
    return out;
  }();
  return rules;
}
const std::array<CellRule, kLayoutRules.size()>& layout_rules() {
  static const std::array<CellRule, kLayoutRules.size()> rules = [] {
    std::array<CellRule, kLayoutRules.size()> out;
    for (std::size_t r = 0; r < out.size(); ++r) out[r] = CellRule(kLayoutRules[r]);
    return out;
  }();
  return rules;
}

}  // namespace

TokenForm text_tokens(std::string_view key, std::string_view text, bool keep) {
  TokenForm form;
  std::vector<std::string> cells = cells_of(text);
  // Counted before the rules run and not lowered by them: ＨＰ___／____ keeps a width of 10 although
  // its token form has 5 cells.
  form.cells = static_cast<int>(cells.size());
  if (key.starts_with("name_entry_sheet_")) {
    form.text = text;
    return form;
  }
  for (const Visible& visible : kVisible) {
    if (visible.key != key || form.cells <= visible.cells) continue;
    cells.resize(visible.cells);
    form.cells = visible.cells;
    // With keep the cut to the visible cells stands, but the text is not replaced.
    if (!keep && !visible.text.empty()) {
      form.text = blanks(visible.text);
      return form;
    }
  }
  if (!keep) {
    for (const Leading& leading : kLeading) {
      if (leading.key != key) continue;
      form.text = blanks(leading.text);
      form.cells = leading.cells;
      return form;
    }
  }
  // Blanks alone give a form with a width and no text.
  if (!cells.empty() && padding_key(joined(cells))) return form;

  std::vector<int> origin(cells.size());
  for (std::size_t k = 0; k < origin.size(); ++k) origin[k] = static_cast<int>(k);
  // These keys get a single layout rule, no value rules and no button tokens; their trailing
  // blanks are still trimmed when keep is false.
  const bool outside_routines = key.starts_with("L_");
  if (!keep) {
    if (outside_routines) {
      apply_cells(cells, layout_rules()[2], form.columns, origin);
    } else {
      // Each rule works on the cells the one before it left, so current positions may have
      // shifted; columns are therefore read from origin.
      for (const CellRule& rule : value_rules()) apply_cells(cells, rule, form.columns, origin);
      for (const CellRule& rule : layout_rules()) apply_cells(cells, rule, form.columns, origin);
    }
    while (!cells.empty() && cells.back() == kBlank) cells.pop_back();
  }
  // The columns are already recorded, so shrinking ＳＴＡＲＴ from five cells to one does not move
  // them.
  if (!outside_routines) button_tokens(cells);
  form.text = joined(cells);
  return form;
}

// keep is true here, so neither rule table runs and blanks at the end of a button text survive;
// the cuts in kVisible still apply. When token_flag is 0 the text comes back as a plain copy.
std::u32string with_button_tokens(const TextTable& table, TextKey key, std::u32string_view text) {
  if (table.token_flag == 0) return std::u32string(text);
  return utf8_to_u32(text_tokens(kTextKeys[key].name, name_utf8(text), true).text);
}

}  // namespace tamrok::game
