#pragma once

// The text table: everything a loaded translation puts in front of the game's own text. The
// session owns one; it starts empty (the game reads its ROM text) and is filled when a language
// is set.
//
// The game reaches it through two reserved segments. Segment 0x0FFF is the string blob: a read
// of 0x0FFF:offset is byte `offset` of `blob`, 0xFF past its end (the end mark of every byte
// text). Segment 0x9000 is the game's own record segment; reads of the item descriptions there
// (0x53E0-0x6EDF, 256 records of 27 bytes) are answered from translated records.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/text/text_keys.h"

namespace tamrok::game {

class Charset;

// Where the game keeps its name and description records, in segment 0x9000.
enum class NameTable : std::uint8_t { items = 0, monsters = 1 };

inline constexpr std::uint16_t kTextBlobSegment = 0x0FFF;
inline constexpr std::uint16_t kRecordSegment = 0x9000;
inline constexpr std::uint16_t kItemNames = 0x4BE0;  // 256 records of 8 bytes (7 and 0xFF)
inline constexpr int kItemNameSize = 8;
inline constexpr std::uint16_t kMonsterNames = 0x6FE0;  // 200 records of 9 bytes (8 and 0xFF)
inline constexpr int kMonsterNameSize = 9;
inline constexpr std::uint16_t kDescriptions = 0x53E0;  // 256 records of 27 bytes (26 and 0xFF)
inline constexpr int kDescriptionSize = 27;
inline constexpr int kDescriptionCount = 256;
inline constexpr std::uint16_t kDescriptionsLast = kDescriptions + kDescriptionSize * 256 - 1;
// Warnings one text file load keeps one by one; the rest are counted.
inline constexpr std::size_t kTextTableWarnings = 100;
inline constexpr std::size_t kMaxBlob = 0x10000;

// Host string references (bit 15 set in glyph-word texts and templates): the low 15 bits.
inline constexpr std::uint16_t kJoinedMessageRef = 0x7FF4;
inline constexpr std::uint16_t kPlayerNameRef = 0x7FF0;  // + member 0-3

// The cells of a menu text in the game's layout and where each layout stop's text starts.
struct TextLayout {
  std::uint32_t cells = 0;
  std::vector<std::uint32_t> columns;
};

class TextTable {
 public:
  // Blob offset of each key's translated text, -1 for none; empty while nothing is loaded.
  std::vector<std::int32_t> key_offsets;
  // Every translated text, name, description and dialogue run (at most kMaxBlob bytes).
  std::vector<std::uint8_t> blob;
  // What the host draws in place of the game bytes starting at a blob offset.
  std::unordered_map<std::uint16_t, std::u32string> host_strings;
  // Host strings addressed by host string references.
  std::vector<std::u32string> string_list;
  // The joined battle message (written by the battle message joiner).
  std::u32string joined_message;
  // Targets of the references 0x7FF0-0x7FF3; neither loading nor clearing changes them.
  std::array<std::u32string, 4> player_names;
  // ROM address of a dialogue run's first byte -> blob offset of its translation.
  std::unordered_map<std::uint32_t, std::int32_t> dialogue_starts;
  // Blob offset where a dialogue translation ends -> the offset in segment 0x5000 where the
  // game's reading continues.
  std::unordered_map<std::uint16_t, std::uint16_t> dialogue_ends;
  // Name key (table x 256 + id) -> {blob offset of the name record, host string reference or -1}.
  std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> name_entries;
  // Item id -> blob offset of its translated 27-byte description record.
  std::unordered_map<std::uint8_t, std::int32_t> description_offsets;
  // Blob offset of a dialogue byte -> the character the host shows for it.
  std::unordered_map<std::uint16_t, char32_t> dialogue_glyphs;
  // The same three lookups for the original (Japanese) table.
  std::vector<std::int32_t> original_key_offsets;
  std::unordered_map<std::int32_t, std::int32_t> original_name_offsets;
  std::unordered_map<std::uint8_t, std::int32_t> original_description_offsets;
  // Battle message join template -> its template words.
  std::unordered_map<std::string, std::vector<std::uint16_t>> templates;
  // Host text key -> its loaded text.
  std::unordered_map<std::string, std::u32string> host_texts;
  // Key -> the raw text of a row that held key-item tokens.
  std::unordered_map<std::string, std::string> key_item_texts;
  // Blob offset of a menu text -> its layout.
  std::unordered_map<std::uint16_t, TextLayout> layouts;
  // Blob offset -> token-icon string.
  std::unordered_map<std::uint16_t, std::u32string> icon_strings;
  // 1 while the table holds an English load.
  std::uint8_t translated = 0;
  // Set each time a language is set, never cleared: host drawing uses token forms and icons.
  std::uint8_t token_flag = 0;

  // The byte the game reads at 0x9000:offset from a translated description, or -1 when the
  // table does not answer (outside the descriptions, a record it lacks, or past the blob).
  std::int32_t record_byte(std::uint16_t offset) const {
    return record_byte_in(description_offsets, offset);
  }
  // The same from the original descriptions (original-text mode).
  std::int32_t original_record_byte(std::uint16_t offset) const {
    return record_byte_in(original_description_offsets, offset);
  }
  // The host string of a translated description whose first byte is at 0x9000:offset; null
  // unless the offset starts a record and an English load gave it a host string.
  const std::u32string* record_chars(std::uint16_t offset) const;

  // The byte the game reads at 0x0FFF:offset while the blob is not empty.
  std::uint8_t blob_byte(std::uint16_t offset) const {
    return offset < blob.size() ? blob[offset] : std::uint8_t{0xFF};
  }

  // Empties everything a load fills; keeps `player_names` and `token_flag`.
  void clear();

  // Loads a translation file (CSV with a "key" and a "text" column) into the table: fresh
  // (`overlay` false: everything the table held is dropped) or over what it holds. A Japanese
  // load (`english` false) encodes every text into game bytes, and a fresh one also becomes the
  // original table that original-text mode reads; an English load stores placeholders of the
  // right size with host strings that the host draws. A file that cannot be used at all (no
  // rows, missing columns) leaves the table exactly as it was and gives false with the reason in
  // `error`. Rows that cannot be used are skipped with a message each in `warnings` ("line 7: no
  // name \"item_300\" (skipped)"), among them a row that would take the strings past 64 KiB or
  // the host strings past their count (the rows after it still go in), and every row of a key
  // given again but the last. An English row that is not UTF-8 is taken and named. Only the
  // first kTextTableWarnings are kept (a file of millions of unknown keys would otherwise fill
  // memory and the terminal); the count of the rest goes to `unlisted`, or without it one more
  // line says it. `count` receives the rows taken.
  bool load(std::string_view csv, const Charset& charset, std::string* error,
            std::vector<std::string>* warnings, int* count, bool english, bool overlay,
            std::size_t* unlisted = nullptr);

  // The loaded host text of a key (host_texts.h), or null when the loaded files have none.
  const std::u32string* host(std::string_view key) const {
    const auto found = host_texts.find(std::string(key));
    return found == host_texts.end() ? nullptr : &found->second;
  }

 private:
  std::int32_t record_byte_in(const std::unordered_map<std::uint8_t, std::int32_t>& offsets,
                              std::uint16_t offset) const {
    if (offset < kDescriptions || offset > kDescriptionsLast) return -1;
    const int relative = offset - kDescriptions;
    const auto found = offsets.find(static_cast<std::uint8_t>(relative / kDescriptionSize));
    if (found == offsets.end() || found->second < 0) return -1;
    // A record that runs past the blob (a damaged load) answers nothing rather than reading
    // outside it.
    const std::size_t at = static_cast<std::size_t>(found->second) + relative % kDescriptionSize;
    return at < blob.size() ? blob[at] : -1;
  }
};

}  // namespace tamrok::game
