#pragma once

// The translation file: the one editable form of all the game text the host can replace. The
// export writes it from the cartridge ROM (the resource build stores it as "text/ja.csv", which
// the language switch loads as the Japanese table); translators copy rows and replace the text.
//
// Columns "key,text,routine,kind": the key (the forms the text-table load reads), the text in
// UTF-8 (game bytes through the character set, "[XX]" for a byte without a character, dialogue
// controls as tokens), a hint naming the routine or table the text belongs to, and its kind
// ("text", "glyphs", "message", "host", "name" or "dialogue"). The loader reads only the first
// two. Rows: the text keys, the battle message templates, the host texts, the item, monster and
// description records, and the dialogue runs, in that order.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/text_key_places.h"

namespace tamrok::game {

struct RecordTable {
  std::uint32_t rom_address;
  std::uint32_t record_size;  // the characters and the end mark
  std::uint32_t count;
  const char* prefix;  // the key is prefix + "_" + the record number
};

// Item names, monster names, item descriptions.
inline constexpr std::array<RecordTable, 3> kRecordTables = {{
    {0x394BE0, 8, 256, "item"},
    {0x396FE0, 9, 200, "monster"},
    {0x3953E0, 27, 256, "itemdesc"},
}};

struct TextKeyRow;
struct TextMessage;

// The text of one text key as the export writes it: its bytes from the ROM at `address` (a fixed
// length, or up to its end mark: 0xFF, or the word 0xFFFF for glyph-word texts, at most 1,024
// characters), decoded with the system character set. Without an address, the row's own.
std::string rom_key_text(std::span<const std::uint8_t> rom, const TextKeyRow& row);
std::string rom_key_text(std::span<const std::uint8_t> rom, const TextKeyRow& row,
                         std::uint32_t address);

// The host's own text for a key that no cartridge place gives (host_worded), "" for any other:
// the save and load lists' third row label is the digit 3, as the host numbers the rows of its
// longer list; the name entry's third sheet is labelled by its first three characters (blanks
// passed over; the digit 3 for a sheet of blanks only), read from the sheet's place in `places`,
// and blanks after them up to the length of the longer of the first two sheets' labels where
// `places` knows them.
std::string host_worded_text(std::span<const std::uint8_t> rom, const TextKeyPlaces& places,
                             TextKey key);

// A message's exported text: its parts in order, each RAM part as its value token ("{actor}"),
// each fixed part as `key_text` gives it, "{n}" before the part the row breaks at. False when
// `key_text` has no text for one of its parts (it returns null).
bool exported_message_text(const TextMessage& message,
                           const std::function<const std::string*(std::string_view)>& key_text,
                           std::string& text);

// The translation file of a cartridge image (addresses wrap at its size, a power of two), with the
// text keys' addresses of `places` (the archive build passes its own recovery, which is not in
// force yet). Text keys whose ROM address is not known, and the messages built from them, have
// no row; their keys are appended to `skipped`. Never fails.
std::string export_text(std::span<const std::uint8_t> rom, const TextKeyPlaces& places,
                        std::vector<std::string>* skipped = nullptr);
// The same with the places in force (text_key_places.h).
std::string export_text(std::span<const std::uint8_t> rom,
                        std::vector<std::string>* skipped = nullptr);

}  // namespace tamrok::game
