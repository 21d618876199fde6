// The entry points of host text drawing for the translated routines: table texts at DS:SI,
// battle popup lines of glyph words, and the skip over the game text drawn instead.

#include <algorithm>
#include <optional>

#include "game/text/host_font.h"
#include "game/text/reads/cell_text.h"
#include "game/text/reads/text_values.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kPopupGlyphWords = 0x2080;  // DS: the popup's glyph word of each byte
constexpr int kMaxPopupWords = 64;

int hex_digit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// "[XX]" (capital hexadecimal digits only) becomes the game glyph of byte XX.
std::u32string with_byte_escapes(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'[' && i + 3 < text.size() && text[i + 3] == U']') {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char32_t>(0xE000 + high * 16 + low);
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A popup word that names a host string rather than a game glyph.
bool host_reference(const TextTable& table, std::uint16_t word) {
  if ((word & 0x8000) == 0) return false;
  if (table.translated == 1) return true;
  const std::uint16_t ref = word & 0x7FFF;
  if (ref == kJoinedMessageRef) return true;
  return ref >= kPlayerNameRef && ref < kPlayerNameRef + 4 &&
         !table.player_names[ref - kPlayerNameRef].empty();
}

void append_reference(const TextTable& table, std::uint16_t ref, std::u32string& text) {
  if (ref == kJoinedMessageRef) {
    text += table.joined_message;
  } else if (ref >= kPlayerNameRef && ref < kPlayerNameRef + 4) {
    text += table.player_names[ref & 3];
  } else if (ref < table.string_list.size()) {
    text += table.string_list[ref];
  }
}

}  // namespace

int draw_table_text(Machine& m, std::uint16_t cell_address, std::uint16_t attribute,
                    const std::u32string& text, int max_cells) {
  std::optional<TextLayout> layout;
  if (m.text != nullptr && m.regs->ds == kTextBlobSegment) {
    const auto found = m.text->layouts.find(m.regs->si);
    if (found != m.text->layouts.end()) {
      layout = found->second;
      if (max_cells >= 0) {
        layout->cells = std::min(layout->cells, static_cast<std::uint32_t>(max_cells));
      }
    }
  }
  const std::u32string drawn = with_wsc_glyphs(with_byte_escapes(with_values(text)));
  return draw_text_pixels(m, cell_address, attribute, drawn, -1, layout ? &*layout : nullptr);
}

int draw_popup_line(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint8_t screen,
                    std::uint16_t position, std::uint16_t attribute, int max_words) {
  if (m.text_mode == 1 || m.text == nullptr) return 0;
  const TextTable& table = *m.text;
  std::vector<std::uint16_t> words;
  // A negative limit is none: the instant line drawer passes -1 for the whole line.
  const int limit = max_words < 0 ? kMaxPopupWords : std::min(max_words, kMaxPopupWords);
  for (int i = 0; i < limit; ++i) {
    const std::uint16_t word = m.rd16(segment, static_cast<std::uint16_t>(offset + 2 * i));
    if (word == 0xFFFF) break;
    words.push_back(word);
  }
  if (std::none_of(words.begin(), words.end(),
                   [&](std::uint16_t w) { return host_reference(table, w); })) {
    return 0;
  }
  std::uint16_t address = screen_map_offset(screen, position);
  // tamrok: the game words after a host run stop at the row's last column, as the host text
  // does (an English run can use more cells than the game's line had).
  const std::uint16_t row_end = static_cast<std::uint16_t>((address & ~0x3F) + 64);
  for (std::size_t i = 0; i < words.size();) {
    if ((words[i] & 0x8000) != 0) {
      std::u32string text;
      for (; i < words.size() && (words[i] & 0x8000) != 0; ++i) {
        append_reference(table, words[i] & 0x7FFF, text);
      }
      if (address < row_end) {
        address += 2 * draw_text_pixels(m, address, attribute, text, -1, nullptr);
      }
      continue;
    }
    if (address < row_end) {
      const std::uint16_t glyph =
          m.rd16(m.regs->ds, static_cast<std::uint16_t>(kPopupGlyphWords + words[i]));
      m.wr16(0x0000, address, static_cast<std::uint16_t>(attribute + glyph));
    }
    address += 2;
    ++i;
  }
  return 1;
}

const std::u32string* proportional_text(Machine& m) {
  const TextTable* table = m.text;
  if (table == nullptr) return nullptr;
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t si = m.regs->si;
  if (ds == kTextBlobSegment && table->token_flag != 0) {
    const auto found = table->icon_strings.find(si);
    if (found != table->icon_strings.end()) return &found->second;
  }
  if (table->translated != 1) return nullptr;
  if (ds == kRecordSegment) return table->record_chars(si);
  if (ds == kTextBlobSegment) {
    const auto found = table->host_strings.find(si);
    if (found != table->host_strings.end()) return &found->second;
  }
  return nullptr;
}

void skip_text(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const bool blob = ds == kTextBlobSegment && m.text != nullptr && !m.text->blob.empty();
  // tamrok: a segment without an end byte stops after one lap instead of hanging the host.
  for (int lap = 0; lap < 0x10000; ++lap) {
    if (blob && m.regs->si >= m.text->blob.size()) return;
    if (m.rd8(ds, m.regs->si) == 0xFF) return;
    ++m.regs->si;
  }
}

}  // namespace tamrok::game
