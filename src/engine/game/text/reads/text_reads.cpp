/*
 * Turns text keys and name ids into far pointers. An offset from the loaded table points into the
 * blob segment; without one the pointer goes to the text's ROM address or to the name record. Text
 * mode 1 chooses the original offsets over the current ones. Keys should pass `texts_or_decline`
 * before `text` is called, and `text_done` afterwards takes the segment registers out of the blob.
 */
#include "game/text/reads/text_reads.h"

#include <cassert>

#include "game/runtime/decline.h"
#include "game/runtime/session.h"
#include "game/text/text_key_places.h"

namespace tamrok::game {
namespace {

// Where a text with neither a translation nor a known ROM address reads: the last offset of the
// blob segment, which answers the end mark 0xFF while a table is loaded.
constexpr std::uint32_t kEmptyText = far_pointer(kTextBlobSegment, 0xFFFF);

// A key beyond the list, as with an empty table, counts as having no offset.
std::int32_t offset_in(const std::vector<std::int32_t>& offsets, TextKey key) {
  return key < offsets.size() ? offsets[key] : -1;
}

std::uint32_t rom_or_empty(TextKey key) {
  // The text-key recovery fills the unknown addresses from the cartridge; a routine asking for
  // one that is still unknown should have declined (`text_available`).
  const bool known = text_key_known(key);
  assert(known && "the ROM address of this text is not known");
  return known ? rom_text_pointer(key) : kEmptyText;
}

// The id fills the low eight bits, so ids of different tables cannot collide: id 5 of table value
// 1 is 261.
std::int32_t name_key(NameTable table, std::uint8_t id) {
  return static_cast<std::int32_t>(table) * 256 + id;
}

}  // namespace

// Ignores the text mode: it always asks for the current offsets, while `text` picks the list by
// mode.
std::uint32_t text_at(Machine& m, TextKey key) {
  assert(key < kTextKeyCount);
  const Session* session = Session::find(*m.wsc);
  if (session != nullptr) {
    const std::int32_t offset = offset_in(session->text_table.key_offsets, key);
    if (offset >= 0) return far_pointer(kTextBlobSegment, static_cast<std::uint16_t>(offset));
  }
  return rom_or_empty(key);
}

std::uint32_t text(Machine& m, TextKey key) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr) return text_at(m, key);
  std::uint32_t pointer;
  if (m.text_mode == 1) {
    const std::int32_t offset = offset_in(session->text_table.original_key_offsets, key);
    pointer = offset >= 0 ? far_pointer(kTextBlobSegment, static_cast<std::uint16_t>(offset))
                          : rom_or_empty(key);
  } else {
    pointer = text_at(m, key);
  }
  // Both are stored together, so the pointer last handed out can be matched to its key.
  session->last_text_key = key;
  session->last_text_pointer = pointer;
  return pointer;
}

// Only a register still on the blob segment is changed to the key's own segment; one that holds
// another value is left alone.
void text_done(Machine& m, TextKey key) {
  const std::uint16_t segment = kTextKeys[key].segment;
  if (m.regs->ds == kTextBlobSegment) m.regs->ds = segment;
  if (m.regs->es == kTextBlobSegment) m.regs->es = segment;
}

// A known ROM address is enough even without a session. Otherwise the answer depends on the same
// list `text` would use in this mode.
bool text_available(Machine& m, TextKey key) {
  if (text_key_known(key)) return true;
  const Session* session = Session::find(*m.wsc);
  if (session == nullptr) return false;
  const TextTable& table = session->text_table;
  return offset_in(m.text_mode == 1 ? table.original_key_offsets : table.key_offsets, key) >= 0;
}

bool texts_available(Machine& m, std::span<const TextKey> keys) {
  for (const TextKey key : keys) {
    if (!text_available(m, key)) return false;
  }
  return true;
}

bool texts_available(Machine& m, std::initializer_list<TextKey> keys) {
  return texts_available(m, std::span(keys.begin(), keys.size()));
}

// False means the decline has already been made, so the caller must not decline again.
bool texts_or_decline(Machine& m, std::span<const TextKey> keys) {
  if (texts_available(m, keys)) return true;
  decline_native(m);
  return false;
}

bool texts_or_decline(Machine& m, std::initializer_list<TextKey> keys) {
  return texts_or_decline(m, std::span(keys.begin(), keys.size()));
}

// An entry's first value is the blob offset, used here; its second is the run that `name_run`
// returns.
std::uint32_t name_record(Machine& m, NameTable table, std::uint8_t id) {
  if (m.text != nullptr) {
    std::int32_t offset = -1;
    if (m.text_mode == 1) {
      const auto found = m.text->original_name_offsets.find(name_key(table, id));
      if (found != m.text->original_name_offsets.end()) offset = found->second;
    } else {
      const auto found = m.text->name_entries.find(name_key(table, id));
      if (found != m.text->name_entries.end()) offset = found->second.first;
    }
    if (offset >= 0) return far_pointer(kTextBlobSegment, static_cast<std::uint16_t>(offset));
  }
  // Any table other than items is read as monster names.
  const std::uint16_t record =
      table == NameTable::items ? static_cast<std::uint16_t>(kItemNames + kItemNameSize * id)
                                : static_cast<std::uint16_t>(kMonsterNames + kMonsterNameSize * id);
  return far_pointer(kRecordSegment, record);
}

// -1 means there is no run to use: no table, an untranslated one, a mode with bit 0 set or an id
// without an entry.
std::int32_t name_run(Machine& m, NameTable table, std::uint8_t id) {
  if ((m.text_mode & 1) != 0 || m.text == nullptr || m.text->translated != 1) return -1;
  const auto found = m.text->name_entries.find(name_key(table, id));
  return found == m.text->name_entries.end() ? -1 : found->second.second;
}

}  // namespace tamrok::game
