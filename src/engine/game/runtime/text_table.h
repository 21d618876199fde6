#pragma once

// stand-in: the text subsystem replaces this file with the full text table (translation CSV,
// character set, English mark). What is here is what the machine view and the session read:
// the host text blob, the two record maps and the host-features flag.

#include <cstdint>
#include <map>
#include <vector>

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

class TextTable {
 public:
  // The game reads its text records at 0x9000:0x53E0, 256 records of 27 bytes.
  static constexpr std::uint16_t kRecordsStart = 0x53E0;
  static constexpr int kRecordSize = 27;
  static constexpr int kRecordCount = 256;

  // Translated strings, names and dialogue; segment 0x0FFF reads byte i of it.
  std::vector<std::uint8_t> blob;
  // Record index -> offset in `blob`: the translated records and the game's own.
  std::map<int, std::uint32_t> records;
  std::map<int, std::uint32_t> original_records;
  // Set before anything is loaded, never cleared: proportional text and button tokens.
  bool host_features = false;

  // The byte the game reads at 0x9000:offset from a translated record, or -1 when the offset
  // lies outside the records or in one the table does not hold.
  int record_byte(std::uint16_t offset) const { return lookup(records, offset); }
  // The same over the game's own records.
  int original_record_byte(std::uint16_t offset) const { return lookup(original_records, offset); }
  // Empties the table so that the ROM's text is used.
  void clear() {
    blob.clear();
    records.clear();
    original_records.clear();
  }

 private:
  int lookup(const std::map<int, std::uint32_t>& map, std::uint16_t offset) const {
    if (offset < kRecordsStart || offset >= kRecordsStart + kRecordSize * kRecordCount) return -1;
    const int index = (offset - kRecordsStart) / kRecordSize;
    const auto found = map.find(index);
    if (found == map.end()) return -1;
    const std::uint64_t at = std::uint64_t{found->second} + (offset - kRecordsStart) % kRecordSize;
    return at < blob.size() ? blob[at] : -1;
  }
};

// The text table of the machine's session, or null when it has none (never makes a session).
TextTable* text_table(emu::Wsc& wsc);

}  // namespace tamrok::game
