// The session's battle message members: the parts of a message collected as the game appends
// them, the translated template written back over the game's word list, and the joined popups
// whose whole sentence is composed at the first popup.

#include "game/text/reads/battle_message.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "game/text/host_codes.h"
#include "game/text/text_key_places.h"
#include "game/text/text_messages.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kEnd = 0xFFFF;
constexpr std::uint16_t kContinue = 0x00FF;  // BX of an append that continues the message
constexpr std::uint16_t kHostReference = 0x8000;
constexpr std::uint16_t kJoinedMessageWord = kHostReference | kJoinedMessageRef;
constexpr std::uint16_t kPlayerNameWord = kHostReference | kPlayerNameRef;  // + member 0-3
constexpr std::uint16_t kGlyphWordLimit = 0x200;
constexpr std::uint8_t kDigitGlyph = 0xBB;
constexpr std::uint8_t kNameBlank = 0xD9;
constexpr std::uint8_t kNameEnd = 0xFF;
constexpr std::int32_t kRamPart = -1;
constexpr std::int32_t kOtherText = -2;
constexpr int kPartWordLimit = 255;
constexpr std::uint8_t kBattleTextBank = 0x36;
constexpr std::uint16_t kPartyNames = 0xD001;
constexpr std::uint16_t kPartyRecordSize = 31;
constexpr char32_t kNoBreakOpen = 0xF0000;
constexpr char32_t kNoBreakClose = 0xF0001;
// What the joined popups read to predict the amount of a message still to come.
constexpr std::uint16_t kTargetKind = 0xEC83;     // 0 one target, 1 a group, else all
constexpr std::uint16_t kDecreasedStat = 0xDC0A;  // 8: the defense
constexpr std::uint16_t kReplacedAbility = 0xDBFD;
constexpr std::uint16_t kActionAmounts = 0xD6D6;  // a byte every two, by the action at 0xDC00
constexpr std::uint16_t kActionIndex = 0xDC00;
constexpr std::uint16_t kDecreasedAmount = 0xDC0B;

std::int32_t name_key(NameTable table, std::uint8_t id) {
  return static_cast<std::int32_t>(table) * 256 + id;
}

std::uint16_t name_record_offset(NameTable table, std::uint8_t id) {
  return table == NameTable::items
             ? static_cast<std::uint16_t>(kItemNames + kItemNameSize * id)
             : static_cast<std::uint16_t>(kMonsterNames + kMonsterNameSize * id);
}

int name_record_size(NameTable table) {
  return table == NameTable::items ? kItemNameSize : kMonsterNameSize;
}

// Words from segment:offset until 0xFFFF, at most `limit`. The blob segment reads the table's
// blob directly, 0xFF past its end, as the machine's reads of it do.
std::vector<std::uint16_t> read_words(Machine& m, const TextTable& table, std::uint16_t segment,
                                      std::uint16_t offset, int limit) {
  std::vector<std::uint16_t> words;
  for (int i = 0; i < limit; ++i) {
    const auto at = static_cast<std::uint16_t>(offset + 2 * i);
    const std::uint16_t word =
        segment == kTextBlobSegment
            ? static_cast<std::uint16_t>(table.blob_byte(at) |
                                         table.blob_byte(static_cast<std::uint16_t>(at + 1)) << 8)
            : m.rd16(segment, at);
    if (word == kEnd) break;
    words.push_back(word);
  }
  return words;
}

std::vector<std::uint16_t> read_pointer_words(Machine& m, const TextTable& table,
                                              std::uint32_t pointer, int limit) {
  return read_words(m, table, pointer_segment(pointer), pointer_offset(pointer), limit);
}

// The far pointer of a key's translated text, else its ROM text; 0 when it has neither.
std::uint32_t translated_pointer(const TextTable& table, TextKey key) {
  if (key < table.key_offsets.size() && table.key_offsets[key] >= 0) {
    return far_pointer(kTextBlobSegment, static_cast<std::uint16_t>(table.key_offsets[key]));
  }
  return text_key_known(key) ? rom_text_pointer(key) : 0;
}

std::vector<std::uint16_t> key_words(Machine& m, const TextTable& table, TextKey key, int limit) {
  const std::uint32_t pointer = translated_pointer(table, key);
  return pointer == 0 ? std::vector<std::uint16_t>{} : read_pointer_words(m, table, pointer, limit);
}

std::vector<std::uint16_t> decimal_words(unsigned value) {
  char digits[8];
  const int n = std::snprintf(digits, sizeof digits, "%u", value);
  std::vector<std::uint16_t> words;
  for (int i = 0; i < n; ++i) {
    words.push_back(static_cast<std::uint16_t>(2 * (kDigitGlyph + (digits[i] - '0'))));
  }
  return words;
}

// Bytes of a name until 0xD9 or 0xFF, at most `limit`, read through the machine.
int name_length(Machine& m, std::uint16_t segment, std::uint16_t offset, int limit,
                bool blank_ends) {
  int n = 0;
  while (n < limit) {
    const std::uint8_t byte = m.rd8(segment, static_cast<std::uint16_t>(offset + n));
    if (byte == kNameEnd || (blank_ends && byte == kNameBlank)) break;
    ++n;
  }
  return n;
}

// The characters one word of a RAM part stands for, for the popup's timing.
int word_characters(Machine& m, const TextTable& table, std::uint16_t word) {
  if ((word & kHostReference) == 0) return 1;
  if (word >= kPlayerNameWord && word <= kPlayerNameWord + 3) {
    const int member = word - kPlayerNameWord;
    return name_length(m, 0, static_cast<std::uint16_t>(kPartyNames + kPartyRecordSize * member), 4,
                       false);
  }
  const std::int32_t reference = word & ~kHostReference;
  for (const auto& [key, entry] : table.name_entries) {
    if (entry.second != reference) continue;
    const auto name_table = static_cast<NameTable>(key / 256);
    const auto id = static_cast<std::uint8_t>(key % 256);
    return name_length(m, kRecordSegment, name_record_offset(name_table, id),
                       name_record_size(name_table), true);
  }
  return 1;
}

bool is_placeholder(std::uint16_t word) {
  return word > kTemplatePlaceholder && word <= kTemplatePlaceholder + 9;
}

// The words of the RAM parts (key -1), in order: placeholder p stands for entry p - 1.
std::vector<const Session::MessagePart*> ram_parts(const std::vector<Session::MessagePart>& parts) {
  std::vector<const Session::MessagePart*> found;
  for (const Session::MessagePart& part : parts) {
    if (part.key == kRamPart) found.push_back(&part);
  }
  return found;
}

void append_words_text(const TextTable& table, const std::vector<std::uint16_t>& words,
                       std::u32string& text) {
  for (const std::uint16_t word : words) append_word_text(table, word, text);
}

// A RAM part's text, kept on one line by Japanese wrapping.
void append_ram_text(const TextTable& table, const std::vector<std::uint16_t>& words,
                     std::u32string& text) {
  const bool span = table.translated != 1;
  if (span) text += kNoBreakOpen;
  append_words_text(table, words, text);
  if (span) text += kNoBreakClose;
}

// Template words (or, without a template, the parts' own words) with each placeholder replaced by
// its RAM part. Fills the word list and the host text.
void expand(const TextTable& table, const std::vector<std::uint16_t>* words,
            const std::vector<Session::MessagePart>& parts, std::vector<std::uint16_t>& out,
            std::u32string& text) {
  const std::vector<const Session::MessagePart*> ram = ram_parts(parts);
  const auto add = [&](std::uint16_t word) {
    if (!is_placeholder(word)) {
      out.push_back(word);
      append_word_text(table, word, text);
      return;
    }
    const std::size_t p = word - kTemplatePlaceholder;
    if (p > ram.size()) return;  // a placeholder beyond the message's RAM parts
    const std::vector<std::uint16_t>& part_words = ram[p - 1]->words;
    out.insert(out.end(), part_words.begin(), part_words.end());
    append_ram_text(table, part_words, text);
  };
  if (words != nullptr) {
    for (const std::uint16_t word : *words) add(word);
  } else {
    for (const Session::MessagePart& part : parts) {
      for (const std::uint16_t word : part.words) add(word);
    }
  }
}

const std::vector<std::uint16_t>* popup_words_of(const JoinedBattlePopup* scope,
                                                 std::uint16_t offset) {
  if (scope == nullptr) return nullptr;
  for (const Session::MessagePart& entry : scope->parts) {
    if (entry.address == offset) return &entry.words;
  }
  return nullptr;
}

// The row of the joined popup's message: its routine, its join template starting with the parts
// shown so far, and for two routines the variant the battle state selects.
const TextMessage* popup_row(Machine& m, std::string_view routine, std::string_view joined) {
  for (const TextMessage& row : kTextMessages) {
    if (routine != row.routine) continue;
    const std::string_view join = row.join_template;
    // The shown parts are whole parts of the template: "a_1" does not begin "a_10".
    if (!join.starts_with(joined) ||
        (!joined.empty() && join.size() > joined.size() && join[joined.size()] != '+')) {
      continue;
    }
    const std::string_view key = row.key;
    if (routine == "announce_battle_action") {
      const std::uint8_t kind = m.rd8(0, kTargetKind);
      const std::string_view wanted = kind == 0 ? "_target" : kind == 1 ? "_group" : "_all";
      if (!key.ends_with(wanted)) continue;
    }
    if (routine == "show_target_magic_or_defense_decreased_message") {
      const bool defense = m.rd8(0, kDecreasedStat) == 8;
      if (key.starts_with("msg_target_defense_") != defense) continue;
    }
    return &row;
  }
  return nullptr;
}

std::vector<std::uint16_t> predicted_ram_words(Machine& m, const Session& session,
                                               const JoinedBattlePopup& scope,
                                               std::uint16_t address) {
  const std::string_view routine = scope.routine;
  if (address == kItemWords && routine == "show_ability_replaced_message") {
    return session.popup_name_words(m, NameTable::items, m.rd8(0, kReplacedAbility));
  }
  if (address == kAmountWords && routine == "announce_battle_action") {
    const auto at = static_cast<std::uint16_t>(kActionAmounts + 2 * m.rd8(0, kActionIndex));
    return decimal_words(m.rd8(0, at));
  }
  if (address == kAmountWords && routine.find("_decreased_message") != std::string_view::npos) {
    return decimal_words(m.rd16(0, kDecreasedAmount));
  }
  if (const std::vector<std::uint16_t>* recorded = popup_words_of(&scope, address)) {
    return *recorded;
  }
  return read_words(m, session.text_table, 0, address, kPartWordLimit);
}

// The address of a "R:" and four hex digits piece, else -1.
int ram_address(std::string_view piece) {
  if (piece.size() != 6 || !piece.starts_with("R:")) return -1;
  unsigned address = 0;
  const char* first = piece.data() + 2;
  const char* last = piece.data() + piece.size();
  const auto [end, error] = std::from_chars(first, last, address, 16);
  return error == std::errc{} && end == last ? static_cast<int>(address) : -1;
}

}  // namespace

std::string joined_message_key(const std::vector<Session::MessagePart>& parts) {
  std::string key;
  for (const Session::MessagePart& part : parts) {
    if (!key.empty()) key += '+';
    if (part.key >= 0 && static_cast<std::size_t>(part.key) < kTextKeyCount) {
      key += kTextKeys[static_cast<std::size_t>(part.key)].name;
    } else {
      char ram[8];
      std::snprintf(ram, sizeof ram, "R:%04X", part.address);
      key += ram;
    }
  }
  return key;
}

void append_word_text(const TextTable& table, std::uint16_t word, std::u32string& text) {
  if ((word & kHostReference) != 0) {
    const std::uint16_t reference = word & ~kHostReference;
    if (reference == kJoinedMessageRef) {
      text += table.joined_message;
    } else if (reference >= kPlayerNameRef && reference < kPlayerNameRef + 4) {
      text += table.player_names[reference - kPlayerNameRef];
    } else if (reference < table.string_list.size()) {
      text += table.string_list[reference];
    }
    return;
  }
  if (word < kGlyphWordLimit) text += kGameGlyph + word / 2;
}

std::vector<std::uint16_t> Session::popup_name_words(Machine& m, NameTable table,
                                                     std::uint8_t id) const {
  const auto entry = text_table.name_entries.find(name_key(table, id));
  const bool has_entry = entry != text_table.name_entries.end();
  if (text_table.translated == 1 && has_entry && entry->second.second >= 0) {
    return {static_cast<std::uint16_t>(kHostReference + entry->second.second)};
  }
  const int size = name_record_size(table);
  std::vector<std::uint16_t> words;
  for (int i = 0; i < size; ++i) {
    std::uint8_t byte;
    if (has_entry && entry->second.first >= 0) {
      const std::size_t at = static_cast<std::size_t>(entry->second.first) + i;
      if (at >= text_table.blob.size()) break;  // a record cut short by the blob's end
      byte = text_table.blob[at];
    } else {
      byte = m.rd8(kRecordSegment, static_cast<std::uint16_t>(name_record_offset(table, id) + i));
    }
    if (byte == kNameBlank || byte == kNameEnd) break;
    words.push_back(static_cast<std::uint16_t>(2 * byte));
  }
  return words;
}

void Session::record_popup_words(std::uint16_t offset, std::vector<std::uint16_t> words) {
  // Only battle routines inside an open scope record; without one there is nowhere to keep them.
  if (current_popup == nullptr) return;
  for (MessagePart& entry : current_popup->parts) {
    if (entry.address == offset) {
      entry.words = std::move(words);
      return;
    }
  }
  current_popup->parts.push_back(MessagePart{kRamPart, offset, 0, std::move(words)});
}

void Session::record_popup_name(Machine& m, std::uint16_t offset, NameTable table,
                                std::uint8_t id) {
  record_popup_words(offset, popup_name_words(m, table, id));
}

void Session::message_part(Machine& m) {
  const std::uint16_t count = m.regs->ax;
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t si = m.regs->si;
  if (m.regs->bx != kContinue) {
    message_parts.clear();
    message_characters = 0;
    message_name_flag = 0;
  }
  const bool known = ds != 0 && last_text_key >= 0 &&
                     static_cast<std::size_t>(last_text_key) < kTextKeyCount &&
                     far_pointer(ds, si) == last_text_pointer;
  const auto key = static_cast<TextKey>(known ? last_text_key : 0);
  const int limit = std::min<int>(count, 0xFFFF);

  if (text_table.translated == 1 && m.text_mode != 1) {
    const bool name_buffer =
        ds == 0 && (si == kActorWords || si == kTargetWords || si == kItemWords);
    const std::uint32_t site = known ? text_key_site(key) : kUnknownAddress;
    const bool name_text = site != kUnknownAddress && (site >> 16 & 0xFF) == kBattleTextBank;
    if (name_buffer || name_text) message_name_flag = 1;
    std::vector<std::uint16_t> source;
    if (known) {
      if (text_key_known(key))
        source = read_pointer_words(m, text_table, rom_text_pointer(key), limit);
    } else {
      source = read_words(m, text_table, ds, si, limit);
    }
    int characters = 0;
    for (const std::uint16_t word : source) {
      characters += ds == 0 ? word_characters(m, text_table, word) : 1;
    }
    // The game's own quirk: the count so far is capped before the part is added, not after.
    message_characters =
        static_cast<std::uint16_t>(std::min<std::uint16_t>(message_characters, kMessageWordLimit) +
                                   std::min<int>(characters, count));
  }

  MessagePart part;
  part.key = known ? last_text_key : ds == 0 ? kRamPart : kOtherText;
  part.address = ds == 0 ? si : 0;
  part.count = count;
  const std::vector<std::uint16_t>* recorded =
      m.text_mode == 1 && ds == 0 ? popup_words_of(current_popup, si) : nullptr;
  if (recorded != nullptr) {
    part.words = *recorded;
  } else if (m.text_mode == 1 && known) {
    part.words = key_words(m, text_table, key, limit);
  } else {
    part.words = read_words(m, text_table, ds, si, limit);
  }
  message_parts.push_back(std::move(part));
}

std::uint16_t Session::apply_message_template(Machine& m) {
  const std::uint16_t result =
      message_name_flag == 1 && text_table.translated == 1 && m.text_mode != 1 ? message_characters
                                                                               : 0;
  message_characters = 0;
  message_name_flag = 0;
  const std::vector<MessagePart> parts = std::move(message_parts);
  message_parts.clear();
  const bool foreign =
      std::ranges::any_of(parts, [](const MessagePart& part) { return part.key == kOtherText; });
  if (parts.empty() || foreign) return result;

  const auto found = text_table.templates.find(joined_message_key(parts));
  std::vector<std::uint16_t> out;
  std::u32string text;
  expand(text_table, found != text_table.templates.end() ? &found->second : nullptr, parts, out,
         text);
  if (out.size() > static_cast<std::size_t>(kMessageWordLimit)) {
    // Too long for the game's list: the popup draws the joined message as host text.
    text_table.joined_message = std::move(text);
    out.assign(1, kJoinedMessageWord);
  }
  std::uint16_t at = kMessageWords;
  for (const std::uint16_t word : out) {
    m.wr16(0, at, word);
    at = static_cast<std::uint16_t>(at + 2);
  }
  m.wr16(0, at, kEnd);
  return result;
}

bool Session::present_joined_battle_popup(Machine& m) {
  JoinedBattlePopup* scope = current_popup;
  // tamrok: called outside a scope there is no sentence to present; the game's popup stays.
  if (scope == nullptr || scope->flag == 1) {
    message_parts.clear();
    return false;
  }
  scope->flag = 1;
  std::vector<MessagePart> parts = std::move(message_parts);
  message_parts.clear();

  const std::string joined = joined_message_key(parts);
  const TextMessage* row = popup_row(m, scope->routine, joined);
  if (row == nullptr) return true;

  std::string_view rest = std::string_view(row->join_template).substr(joined.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  while (!rest.empty()) {
    const std::size_t plus = rest.find('+');
    const std::string_view piece = rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
    MessagePart part;
    if (const int key = text_key_named(piece); key >= 0) {
      part.key = key;
      part.words = key_words(m, text_table, static_cast<TextKey>(key), kPartWordLimit);
    } else if (const int address = ram_address(piece); address >= 0) {
      part.address = static_cast<std::uint16_t>(address);
      part.words = predicted_ram_words(m, *this, *scope, part.address);
    }
    parts.push_back(std::move(part));
  }

  const auto found = text_table.templates.find(row->join_template);
  std::u32string& text = scope->text;
  if (found == text_table.templates.end() && text_table.translated != 1) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (row->line_break != 0 && static_cast<std::int64_t>(i) == row->line_break) text += U"{n}";
      if (parts[i].key == kRamPart) {
        append_ram_text(text_table, parts[i].words, text);
      } else {
        append_words_text(text_table, parts[i].words, text);
      }
    }
  } else {
    std::vector<std::uint16_t> unused;
    expand(text_table, found != text_table.templates.end() ? &found->second : nullptr, parts,
           unused, text);
  }
  return true;
}

}  // namespace tamrok::game
