/*
 * Reads key-item tokens in translated text and replaces them with item names. expand_key_items
 * walks the text once, has key_item_token test each "{", and passes the id and name to
 * marked_item_run, which adds the codes around the name. Names put in are not scanned again, so a
 * token inside one is not expanded.
 */
#include "game/text/key_items.h"

#include "game/text/host_codes.h"

namespace tamrok::game {
namespace {

constexpr std::u32string_view kPrefix = U"{key:item_";
constexpr int kItems = 256;

bool marked(int id) {
  return (id >= 17 && id <= 26) || id == 30 || id == 31;
}

}  // namespace

// The name handed out is a view into the caller's text and lives only as long as that text. Both
// out-arguments are cleared first, so a refused token leaves 0 and an empty name.
int key_item_token(std::u32string_view text, std::size_t* length, std::u32string_view* name) {
  if (length != nullptr) *length = 0;
  if (name != nullptr) *name = {};
  if (!text.starts_with(kPrefix) || text.size() <= kPrefix.size()) return -1;
  std::size_t at = kPrefix.size();
  int id = 0;
  const std::size_t digits_start = at;
  while (at < text.size() && text[at] >= U'0' && text[at] <= U'9') {
    id = id * 10 + static_cast<int>(text[at] - U'0');
    // Checked after each digit, so a long run of digits stops here before the id can overflow.
    if (id >= kItems) return -1;
    ++at;
  }
  const std::size_t digits = at - digits_start;
  // Refuses "{key:item_}", "{key:item_05}" and text that ends right after the digits; a lone "0"
  // is accepted.
  if (digits == 0 || (digits > 1 && text[digits_start] == U'0') || at >= text.size()) return -1;
  std::u32string_view given;
  if (text[at] == U':') {
    const std::size_t close = text.find(U'}', at + 1);
    if (close == std::u32string_view::npos || close == at + 1) return -1;
    given = text.substr(at + 1, close - at - 1);
    at = close;
  } else if (text[at] != U'}') {
    return -1;
  }
  // Counts the closing brace: "{key:item_20}" gives 13 and "{key:item_20:Gate}" gives 18.
  if (length != nullptr) *length = at + 1;
  if (name != nullptr) *name = given;
  return id;
}

std::u32string marked_item_run(int id, std::u32string_view name) {
  if (!marked(id)) return std::u32string(name);
  std::u32string run;
  run.reserve(name.size() + 2);
  run += kKeyItemMark + static_cast<char32_t>(id);
  run += name;
  run += kItemRunEnd;
  return run;
}

std::u32string expand_key_items(std::u32string_view text,
                                const std::function<std::u32string(int)>& name_of) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    std::u32string_view given;
    int id = text[i] == U'{' ? key_item_token(text.substr(i), &length, &given) : -1;
    if (id < 0) {
      // A "{" that opens no valid token is copied like any other character, and the scan goes on
      // right behind it.
      out += text[i++];
      continue;
    }
    std::u32string name;
    if (!given.empty()) {
      name = literal_text(std::u32string(given));
      // A renamed key takes the plain key shape: its own symbol belongs to its own name.
      if (id >= 17 && id <= 19) id = 20;
    } else {
      name = name_of(id);
    }
    out += marked_item_run(id, name);
    i += length;
  }
  return out;
}

}  // namespace tamrok::game
