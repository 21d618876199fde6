/*
 * Keeps the values that running routines offer to translated texts and puts them where the texts
 * carry tokens. Scopes link themselves into a chain when built and unlink when destroyed; a lookup
 * walks from the innermost scope outwards, and the token filling asks it for one name at a time.
 * The remaining functions turn numbers, name records and raw game bytes into the UTF-32 strings
 * that a scope can hold.
 */
#include "game/text/reads/text_values.h"

#include <algorithm>
#include <cstdint>

#include "game/runtime/fiber.h"
#include "game/text/charset.h"
#include "game/text/host_font.h"
#include "game/text/reads/text_reads.h"
#include "game/text/text_token.h"
#include "game/text/utf.h"

namespace tamrok::game {
namespace {

// Returned by reference so that opening and closing a scope write straight into the slot. A null
// slot means no open scope, and it is what ends the walk in `find`.
TextValues*& head() {
  // The chain's head lives in the context's own slot, so that a fiber's scopes never show in
  // another routine's texts and a cancelled fiber leaves its resumer's chain as it was.
  return reinterpret_cast<TextValues*&>(Fiber::local());
}

// The name between a "{" at `open` and the next "}", when there is a "}".
bool braced_name(std::u32string_view text, std::size_t open, std::u32string_view* name,
                 std::size_t* close) {
  // The nearest "}" ends the name: in "{a{gold}" the first brace gives "a{gold", which is no
  // token, and the callers then try again from the second brace and find "gold".
  const std::size_t end = text.find(U'}', open + 1);
  if (end == std::u32string_view::npos) return false;
  *name = text.substr(open + 1, end - open - 1);
  *close = end;
  return true;
}

}  // namespace

TextValues::TextValues() : next_(head()) {
  head() = this;
}

TextValues::~TextValues() {
  // The head is set without checking that this scope is the innermost, so closing out of order
  // would leave the chain pointing at a destroyed scope.
  head() = next_;
}

void TextValues::set(std::u32string_view name, std::u32string value) {
  for (const auto& entry : entries_) {
    if (entry.first == name) return;
  }
  entries_.emplace_back(std::u32string(name), std::move(value));
}

// The pointer leads into the scope's own vector: use it before that scope closes or takes another
// value.
const std::u32string* TextValues::find(std::u32string_view name) {
  for (const TextValues* scope = head(); scope != nullptr; scope = scope->next_) {
    for (const auto& entry : scope->entries_) {
      if (entry.first == name) return &entry.second;
    }
  }
  return nullptr;
}

const std::array<std::u32string_view, 11>& value_token_names() {
  return kValueTokenNames;
}

bool is_value_token(std::u32string_view name) {
  const auto& names = value_token_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::u32string with_values(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::u32string_view name;
    std::size_t close = 0;
    if (text[i] == U'{' && braced_name(text, i, &name, &close) && is_value_token(name)) {
      // Only the inserted value goes through the glyph conversion, not the text around it. The
      // value is appended and not scanned again, so a token inside a value stays as written.
      if (const std::u32string* value = TextValues::find(name)) out += with_wsc_glyphs(*value);
      // Stops on the "}", and the loop's own increment steps past it.
      i = close;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool has_value_tokens(Machine& m, TextKey key) {
  const TextTable* table = m.text;
  // Without a table marked translated, or with a key beyond its offsets, the answer is false and
  // the routine draws the value itself.
  if (table == nullptr || table->translated != 1 || key >= table->key_offsets.size()) {
    return false;
  }
  const std::int32_t offset = table->key_offsets[key];
  if (offset < 0) return false;
  // Host strings are looked up by the text's 16-bit blob offset, not by the key.
  const auto found = table->host_strings.find(static_cast<std::uint16_t>(offset));
  if (found == table->host_strings.end()) return false;
  const std::u32string_view text = found->second;
  for (std::size_t open = text.find(U'{'); open != std::u32string_view::npos;
       open = text.find(U'{', open + 1)) {
    std::u32string_view name;
    std::size_t close = 0;
    if (braced_name(text, open, &name, &close) && is_value_token(name)) return true;
  }
  return false;
}

std::u32string decimal_text(unsigned value, unsigned digits) {
  if (digits == 0) return U"0";
  // 64-bit, and no cap from ten digits on: 10^10 - 1 does not fit 32 bits, and every unsigned
  // value has at most ten digits.
  std::uint64_t capped = value;
  // With 6 digits the cap is 1000000 - 1, so 1234567 gives "999999" while 42 stays "42".
  if (digits < 10) {
    std::uint64_t cap = 1;
    for (unsigned d = 0; d < digits; ++d) cap *= 10;
    capped = std::min<std::uint64_t>(capped, cap - 1);
  }
  std::u32string text;
  // The body runs once even for zero, which gives "0" and not an empty string.
  do {
    text.insert(text.begin(), static_cast<char32_t>(U'0' + capped % 10));
    capped /= 10;
  } while (capped != 0);
  return text;
}

std::u32string name_text(Machine& m, NameTable table, std::uint8_t id) {
  if (const TextTable* texts = m.text) {
    // Each table spans 256 lookup numbers, so id 5 of table 1 is entry 261.
    const auto found = texts->name_entries.find(static_cast<std::int32_t>(table) * 256 + id);
    if (found != texts->name_entries.end() && found->second.second >= 0) {
      const std::int32_t ref = found->second.second;
      if (ref == kJoinedMessageRef) return texts->joined_message;
      if (ref >= kPlayerNameRef && ref < kPlayerNameRef + 4) {
        const std::u32string& player = texts->player_names[ref - kPlayerNameRef];
        // An empty player name falls through to the game's own name bytes below.
        if (!player.empty()) return player;
      } else if (static_cast<std::size_t>(ref) < texts->string_list.size()) {
        return texts->string_list[ref];
      }
    }
  }
  const std::uint32_t record = name_record(m, table, id);
  return ram_text(m, pointer_segment(record), pointer_offset(record),
                  table == NameTable::monsters ? 8 : 7);
}

std::u32string ram_text(Machine& m, std::uint16_t segment, std::uint16_t offset, unsigned count) {
  const Charset& charset = system_charset();
  const bool from_blob = segment == kTextBlobSegment && m.text != nullptr && !m.text->blob.empty();
  std::u32string text;
  for (unsigned i = 0; i < count; ++i) {
    // The offset wraps within the segment at 16 bits, as a game pointer does.
    const auto at = static_cast<std::uint16_t>(offset + i);
    if (from_blob && at >= m.text->blob.size()) break;
    const std::uint8_t byte = m.rd8(segment, at);
    if (byte == 0xFF) break;
    for (char32_t c : utf8_to_u32(charset.decode(byte))) {
      if (c == U'\u3000') c = U' ';
      // Full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes U+0041, "A".
      if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
      text += c;
    }
  }
  const std::size_t first = text.find_first_not_of(U' ');
  if (first == std::u32string::npos) return {};
  const std::size_t last = text.find_last_not_of(U' ');
  return text.substr(first, last - first + 1);
}

}  // namespace tamrok::game
