#pragma once

// The edits made to the game's data tables: whole rows of the fixed tables and whole records of
// the two pointer tables, keyed by `Table` and row. The session owns one; it is filled at
// start-up from the "tables/" CSV files (and by the map-bank packer) and then only read, by the
// game-side table reads and the map code.
//
// A pointer table's records are held all at once: its first edit copies every record from the
// ROM, and `offsets` re-packs them back to back from the table's `data_offset`, so the game
// follows the re-packed pointers to records that may have grown or shrunk.
//
// The CSV readers raise nothing: a file they cannot use answers false with `error`; a row they
// reject adds one "line N: ..." warning and is skipped; earlier rows stay stored.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/table_layout.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

// A cell as an unsigned number: spaces (0x20 only) trimmed at both ends, then one or more decimal
// digits that fit 64 bits; anything else (empty, a sign, a point, hex, an overflow) is nothing.
std::optional<std::uint64_t> parse_uint(std::string_view cell);

class DataTables {
 public:
  // Per table: a fixed table's edited rows by row number (an empty entry: row not edited), or
  // a pointer table's complete records (none, or every row).
  std::array<std::vector<std::vector<std::uint8_t>>, kTableCount> records;
  // Per pointer table with records: N + 1 offsets in its segment, record i at offsets[i], the
  // last the end of the packed data (never past 0x10000).
  std::array<std::vector<std::uint32_t>, kTableCount> offsets;

  // Stores an edited fixed row. Ignored for a pointer table, a row at or past the capacity or a
  // row not exactly `record_size` long.
  void set_row(Table t, std::uint32_t row, std::vector<std::uint8_t> bytes);
  // Stores an edited pointer-table record; false, changing nothing, for a fixed table, a row past
  // the capacity, a record whose length disagrees with its count byte, or one that would carry
  // the packed data past offset 0xFFFF of the table's segment.
  bool set_record(Table t, std::uint32_t row, std::vector<std::uint8_t> record,
                  std::span<const std::uint8_t> rom);
  bool set_record(Table t, std::uint32_t row, std::vector<std::uint8_t> record,
                  const emu::Wsc& wsc);
  // Recomputes `offsets`[t] from `records`[t].
  void pack(Table t);
  // The byte of the re-packed pointer table or record data at `offset` of the table's segment,
  // or -1 when nothing is stored or `offset` lies outside both.
  std::int32_t pointer_table_byte(Table t, std::uint16_t offset) const;

  void clear();
  bool empty() const;

  // Reads the CSV text of the table called `name` ("monsters" and "formations" go to
  // `load_pointer_csv`). False, with "empty file" or "no id column" in `error`, when the file as
  // a whole cannot be used; `loaded` receives the rows stored. Each out-argument may be null.
  // `rom` is the cartridge image the rows not yet edited start from (the machine's, `wsc.rom`).
  bool load_csv(std::string_view name, std::string_view text, std::span<const std::uint8_t> rom,
                std::string* error, std::vector<std::string>* warnings, std::size_t* loaded);
  bool load_csv(std::string_view name, std::string_view text, const emu::Wsc& wsc,
                std::string* error, std::vector<std::string>* warnings, std::size_t* loaded);
  bool load_pointer_csv(Table t, std::string_view text, std::span<const std::uint8_t> rom,
                        std::string* error, std::vector<std::string>* warnings,
                        std::size_t* loaded);

  // The stored rows and records; with `differences`, one line for each that is not the ROM's.
  std::size_t compare_rom(const emu::Wsc& wsc, std::vector<std::string>* differences) const;
};

// `compare_rom`'s part for one pointer table: every stored record counts; a record differs when
// its bytes or its re-packed pointer are not the ROM's.
std::size_t compare_pointer_table(const DataTables& tables, Table t, const emu::Wsc& wsc,
                                  std::vector<std::string>* differences);

}  // namespace tamrok::game
