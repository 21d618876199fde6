/*
 * Turns a cartridge image into one CSV string, section by section. Reads go through RomReader,
 * which folds an address into the image, and bytes become UTF-8 through the system character set.
 * The text keys have to come first: export_text keeps each decoded text by key name, and
 * exported_message_text then builds the message rows from those texts through a lookup callback. A
 * key without a place falls back to host_worded_text; if that is empty too, the key is reported as
 * skipped, and so is a message that uses it.
 */
#include "game/text/translation_export.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "game/text/charset.h"
#include "game/text/csv.h"
#include "game/text/dialogue_runs.h"
#include "game/text/host_texts.h"
#include "game/text/text_keys.h"
#include "game/text/text_messages.h"

namespace tamrok::game {
namespace {

// Bounds the scans for an end mark: reads wrap around the image, so a scan that meets no mark
// would otherwise go on without end.
constexpr std::size_t kMaxCharacters = 1024;
constexpr std::uint8_t kBlank = 0xD9;
constexpr std::uint8_t kEndMark = 0xFF;
constexpr std::uint16_t kWordEndMark = 0xFFFF;

// The mask in at() works as a modulo only when the image size is a power of two: in an image of
// 0x400000 bytes, address 0x400010 reads offset 0x10. An empty image reads as end marks, so a scan
// for a mark stops at its first character.
class RomReader {
 public:
  explicit RomReader(std::span<const std::uint8_t> rom) : rom_(rom) {}
  std::uint8_t at(std::uint64_t address) const {
    return rom_.empty() ? kEndMark : rom_[address & (rom_.size() - 1)];
  }

 private:
  std::span<const std::uint8_t> rom_;
};

// The kind goes out unescaped, so it must hold no comma, quote or line break; the callers pass
// plain words.
void add_row(std::string& out, std::string_view key, std::string_view text,
             std::string_view routine, std::string_view kind) {
  out += csv_cell(key);
  out += ',';
  out += csv_cell(text);
  out += ',';
  out += csv_cell(routine);
  out += ',';
  out += kind;
  out += '\n';
}

std::string key_text(const RomReader& rom, const TextKeyRow& row, std::uint32_t address) {
  const Charset& charset = system_charset();
  std::string text;
  // A fixed length wins over the row's kind and over end marks: each byte is decoded as a
  // character, 0xFF included.
  if (row.length > 0) {
    for (std::uint32_t i = 0; i < row.length; ++i) text += charset.decode(rom.at(address + i));
    return text;
  }
  for (std::size_t i = 0; i < kMaxCharacters; ++i) {
    std::uint8_t byte;
    if (row.kind == kGlyphWordText) {
      // Glyph words are little-endian and hold twice the character byte: bytes 34 01 form 0x0134,
      // which halves to 0x9A. The end test needs the whole word, before halving.
      const std::uint64_t at = std::uint64_t{address} + 2 * i;
      const std::uint16_t word = static_cast<std::uint16_t>(rom.at(at) | rom.at(at + 1) << 8);
      if (word == kWordEndMark) break;
      byte = static_cast<std::uint8_t>(word / 2);
    } else {
      byte = rom.at(std::uint64_t{address} + i);
      if (byte == kEndMark) break;
    }
    text += charset.decode(byte);
  }
  return text;
}

}  // namespace

std::string rom_key_text(std::span<const std::uint8_t> rom, const TextKeyRow& row) {
  return key_text(RomReader(rom), row, row.text);
}

std::string rom_key_text(std::span<const std::uint8_t> rom, const TextKeyRow& row,
                         std::uint32_t address) {
  return key_text(RomReader(rom), row, address);
}

std::string host_worded_text(std::span<const std::uint8_t> rom_image,
                             const TextKeyPlaces& places, TextKey key) {
  constexpr std::string_view kDigitThree = "\xEF\xBC\x93";  // "３", game byte 0xBE
  constexpr std::size_t kSheetLabel = 3;
  // The empty result makes export_text skip a key that has no place.
  if (!host_worded(key)) return {};
  if (key == text_keys::save_slot_label_3) return std::string(kDigitThree);
  const TextKeyRow& sheet = kTextKeys[text_keys::name_entry_sheet_2];
  const std::uint32_t address = places[text_keys::name_entry_sheet_2].text;
  if (address == kUnknownAddress) return {};
  const RomReader rom(rom_image);
  std::string label;
  // Counted apart from the label's size, because one decoded character can take several UTF-8
  // bytes.
  std::size_t characters = 0;
  for (std::uint32_t i = 0; i < sheet.length && characters < kSheetLabel; ++i) {
    const std::uint8_t byte = rom.at(std::uint64_t{address} + i);
    if (byte == kBlank) continue;
    label += system_charset().decode(byte);
    ++characters;
  }
  if (characters == 0) return std::string(kDigitThree);
  // The game draws a sheet's label over the last one without clearing it: the label is as long as
  // the longer of the first two, so that it covers either.
  std::size_t longest = 0;
  // A label whose place is unknown counts as length 0. With lengths 4 and 2 the longest is 4, so a
  // label of three characters gets one blank.
  for (const TextKey other :
       {text_keys::draw_name_entry_alphabet_1, text_keys::draw_name_entry_alphabet_2}) {
    const std::uint32_t at = places[other].text;
    std::size_t length = 0;
    while (at != kUnknownAddress && length < kMaxCharacters &&
           rom.at(std::uint64_t{at} + length) != kEndMark) {
      ++length;
    }
    longest = std::max(longest, length);
  }
  for (; characters < longest; ++characters) label += system_charset().decode(kBlank);
  return label;
}

// Appends to `text` without clearing it, and on false leaves the parts added so far in it, so a
// caller must discard the text then.
bool exported_message_text(const TextMessage& message,
                           const std::function<const std::string*(std::string_view)>& key_text,
                           std::string& text) {
  const std::vector<std::string> tokens = message_tokens(message);
  const std::string_view parts = message.join_template;
  std::size_t token = 0;
  int number = 0;
  // Parts are split at "+": "a+R:b+c" gives "a", "R:b" and "c" as numbers 0, 1 and 2. The test is
  // <= so that an empty part after a trailing "+" is still looked up; after the last part `at` is
  // size + 1, which ends the loop.
  for (std::size_t at = 0; at <= parts.size(); ++number) {
    std::size_t end = parts.find('+', at);
    if (end == std::string_view::npos) end = parts.size();
    const std::string_view part = parts.substr(at, end - at);
    at = end + 1;
    // The part number counts RAM parts too, while `token` counts RAM parts only. A line_break of 0
    // means no break, so a break before the first part cannot be expressed.
    if (message.line_break != 0 && number == message.line_break) text += "{n}";
    if (part.starts_with("R:")) {
      text += "{" + (token < tokens.size() ? tokens[token] : std::string("value")) + "}";
      ++token;
      continue;
    }
    const std::string* found = key_text(part);
    if (found == nullptr) return false;
    text += *found;
  }
  return true;
}

namespace {

std::string dialogue_text(const RomReader& rom, const DialogueRun& run, const Charset& charset) {
  std::string text;
  for (std::uint64_t at = run.first; at < run.end; ++at) {
    const std::uint8_t byte = rom.at(at);
    switch (byte) {
      case kDialogueLineFeed:
        text += "{lf}";
        break;
      case kDialogueNewBox:
        text += "{box}";
        break;
      case kDialogueNewLine:
        text += "{n}";
        break;
      case kDialogueClear:
        text += "{clear}";
        break;
      case kDialogueWait:
        text += "{wait}";
        break;
      case kDialoguePause:
      case kDialogueName:
        // The argument byte is read even when it lies past the run's end, as the game does.
        text += byte == kDialoguePause ? "{pause:" : "{name:";
        // The increment consumes the argument, so that it is not decoded as a character or control
        // of its own. It is written in decimal: 0x1E after a pause gives "{pause:30}".
        text += std::to_string(rom.at(++at));
        text += "}";
        break;
      default:
        if (byte < kDialogueGlyphBase) {
          constexpr char kHex[] = "0123456789ABCDEF";
          text += {'[', kHex[byte >> 4], kHex[byte & 0x0F], ']'};
        } else {
          text += charset.decode(static_cast<std::uint8_t>(byte - kDialogueGlyphBase));
        }
    }
  }
  return text;
}

}  // namespace

std::string export_text(std::span<const std::uint8_t> rom_image,
                        std::vector<std::string>* skipped) {
  return export_text(rom_image, text_key_places_in_force(), skipped);
}

std::string export_text(std::span<const std::uint8_t> rom_image, const TextKeyPlaces& places,
                        std::vector<std::string>* skipped) {
  const Charset& charset = system_charset();
  const RomReader rom(rom_image);
  std::string out = "key,text,routine,kind\n";
  out.reserve(256 * 1024);

  // The map's keys are views of the row names and not copies, so those names must outlive it.
  std::unordered_map<std::string_view, std::string> texts;
  for (TextKey key = 0; key < kTextKeyCount; ++key) {
    const TextKeyRow& row = kTextKeys[key];
    const std::uint32_t address = places[key].text;
    const std::string host_text =
        address == kUnknownAddress ? host_worded_text(rom_image, places, key) : std::string();
    if (address == kUnknownAddress && host_text.empty()) {
      if (skipped != nullptr) skipped->push_back(row.name);
      continue;
    }
    const std::string_view name = row.name;
    const std::string text = address == kUnknownAddress ? host_text : key_text(rom, row, address);
    // The routine hint is the name up to its last underscore, "a_b_2" giving "a_b"; a name without
    // one is used whole.
    add_row(out, name, text, name.substr(0, name.rfind('_')),
            row.kind == kGlyphWordText ? "glyphs" : "text");
    texts.emplace(name, text);
  }

  for (const TextMessage& message : kTextMessages) {
    std::string text;
    const auto known = [&texts](std::string_view key) -> const std::string* {
      const auto found = texts.find(key);
      return found == texts.end() ? nullptr : &found->second;
    };
    // A failed message may have left half a text, which goes away with this iteration's local
    // string.
    if (!exported_message_text(message, known, text)) {
      if (skipped != nullptr) skipped->push_back(message.key);
      continue;
    }
    add_row(out, message.key, text, message.routine, "message");
  }

  for (const HostTextRow& row : kHostText) add_row(out, row.key, row.japanese, row.note, "host");

  for (const RecordTable& table : kRecordTables) {
    const std::string prefix = std::string(table.prefix) + "_";
    const std::string routine = "tables/" + std::string(table.prefix) + "s";
    for (std::uint32_t n = 0; n < table.count; ++n) {
      const std::uint64_t start = table.rom_address + std::uint64_t{n} * table.record_size;
      // The last byte of a record is its end mark, so an item has up to 7 characters; item 2
      // starts at 0x394BE0 + 2 * 8 = 0x394BF0. Trailing blanks are padding and are cut, and a
      // record of blanks only still gets its row, with an empty text.
      std::uint32_t length = table.record_size - 1;
      while (length > 0 && rom.at(start + length - 1) == kBlank) --length;
      std::string text;
      for (std::uint32_t i = 0; i < length; ++i) text += charset.decode(rom.at(start + i));
      add_row(out, prefix + std::to_string(n), text, routine, "name");
    }
  }

  for (const DialogueRun& run : kDialogueRuns) {
    // Six digits at least, so 0x1234 gives "dlg_001234"; even eight digits need only 13 bytes with
    // the terminator.
    char key[16];
    std::snprintf(key, sizeof key, "dlg_%06X", run.first);
    add_row(out, key, dialogue_text(rom, run, charset), "dialogue", "dialogue");
  }
  return out;
}

}  // namespace tamrok::game
