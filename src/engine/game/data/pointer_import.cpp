// The CSV import of the two pointer tables: the monster records with their gear lists, the
// formation records with up to three groups. Each row rebuilds the whole record and stores it
// with `set_record`, which re-packs the table.

#include <array>
#include <optional>

#include "core/read_file.h"
#include "game/data/data_tables.h"
#include "game/data/table_import.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

struct Header {
  std::optional<std::size_t> id;
  std::optional<std::size_t> gear;
  // Per group 1-3: type, minimum and maximum columns.
  std::array<std::array<std::optional<std::size_t>, 3>, 3> group;
  std::vector<std::pair<std::size_t, const TableColumn*>> bindings;
};

// The header's columns; each cell that names none of them adds a warning.
Header read_header(Table t, const CsvRow& cells, std::vector<std::string>* warnings) {
  Header h;
  for (std::size_t p = 0; p < cells.size(); ++p) {
    const std::string& cell = cells[p];
    bool known = cell == "id";
    if (cell == "id") h.id = p;
    if (t == Table::monsters && cell == "gear") h.gear = p;
    known = known || (t == Table::monsters && cell == "gear");
    if (t == Table::formations) {
      for (int g = 0; g < 3; ++g) {
        const std::string stem = "group" + std::to_string(g + 1);
        for (int k = 0; k < 3; ++k) {
          static constexpr const char* kSuffix[] = {"_type", "_min", "_max"};
          if (cell == stem + kSuffix[k]) {
            h.group[g][k] = p;
            known = true;
          }
        }
      }
    }
    for (const TableColumn& column : record_columns()) {
      if (column.layout == static_cast<std::uint8_t>(t) && cell == column.column) {
        h.bindings.emplace_back(p, &column);
        known = true;
      }
    }
    if (!known && warnings != nullptr) {
      if (std::string w = unknown_column_warning(cell); !w.empty()) warnings->push_back(w);
    }
  }
  return h;
}

// The row's cell at a header position, or null when the row is too short or the cell is empty.
const std::string* given(const CsvRow& row, std::optional<std::size_t> position) {
  if (!position || *position >= row.size() || row[*position].empty()) return nullptr;
  return &row[*position];
}

// A monster record from the row's gear list; false with the warning when the row is rejected.
bool monster_record(const Header& h, const CsvRow& row, std::optional<std::uint64_t> declared,
                    std::vector<std::uint8_t>& work, std::string& warning) {
  std::vector<std::uint8_t> gear;
  if (work.size() > kMonsterFixedSize) gear.assign(work.begin() + kMonsterFixedSize, work.end());
  if (const std::string* cell = given(row, h.gear)) {
    gear.clear();
    for (const std::string_view piece : split_spaces(*cell)) {
      const std::optional<std::uint64_t> id = parse_uint(piece);
      if (!id || *id > 0xFF) {
        warning = "gear: bad value '" + quote_prefix(*cell) + "'";
        return false;
      }
      gear.push_back(static_cast<std::uint8_t>(*id));
    }
  }
  if (gear.size() > 0xFF || (declared && *declared != gear.size())) {
    warning = "gear_count is " + std::to_string(declared.value_or(0)) + " but gear has " +
              std::to_string(gear.size()) + " ids";
    return false;
  }
  work.resize(kMonsterFixedSize, 0);
  work[2] = static_cast<std::uint8_t>(gear.size());
  work.insert(work.end(), gear.begin(), gear.end());
  return true;
}

// A formation record from the row's groups; false with the warning when the row is rejected.
bool formation_record(const Header& h, const CsvRow& row, std::vector<std::uint8_t>& work,
                      std::string& warning) {
  struct Group {
    std::uint8_t type, range;
  };
  const std::size_t old_count = work.empty() ? 0 : (work[0] & 0x0F);
  std::vector<Group> old;
  for (std::size_t g = 0; g < old_count && 2 + 2 * g < work.size(); ++g) {
    old.push_back({work[1 + 2 * g], work[2 + 2 * g]});
  }
  std::vector<Group> groups;
  for (std::size_t g = 0; g < 3; ++g) {
    const bool existed = g < old.size();
    if (!h.group[g][0]) {
      if (existed) groups.push_back(old[g]);
      continue;
    }
    const std::string* type_cell = given(row, h.group[g][0]);
    if (!type_cell) continue;
    const std::string* min_cell = given(row, h.group[g][1]);
    const std::string* max_cell = given(row, h.group[g][2]);
    const std::optional<std::uint64_t> type = parse_uint(*type_cell);
    std::optional<std::uint64_t> min = min_cell  ? parse_uint(*min_cell)
                                       : existed ? std::optional<std::uint64_t>(old[g].range & 0x0F)
                                                 : std::nullopt;
    std::optional<std::uint64_t> max = max_cell  ? parse_uint(*max_cell)
                                       : existed ? std::optional<std::uint64_t>(old[g].range >> 4)
                                                 : std::nullopt;
    if (!type || *type > 0xFF || !min || *min > 15 || !max || *max > 15) {
      warning = "group" + std::to_string(g + 1) + ": type 0-255, min and max 0-15";
      return false;
    }
    groups.push_back(
        {static_cast<std::uint8_t>(*type), static_cast<std::uint8_t>(*min + 16 * *max)});
  }
  // tamrok: the groups past the third, which the CSV file cannot show, are kept after the row's
  // groups; dropping them would cut every such formation at each start, mods or not.
  for (std::size_t g = 3; g < old.size(); ++g) groups.push_back(old[g]);
  const std::uint8_t head = work.empty() ? 0 : work[0];
  work.assign(1, static_cast<std::uint8_t>((head & 0xF0) | (groups.size() & 0x0F)));
  for (const Group& group : groups) {
    work.push_back(group.type);
    work.push_back(group.range);
  }
  return true;
}

}  // namespace

bool DataTables::load_pointer_csv(Table t, std::string_view text, std::span<const std::uint8_t> rom,
                                  std::string* error, std::vector<std::string>* warnings,
                                  std::size_t* loaded) {
  // The rows go in one at a time: a table file is never held whole as cells.
  std::optional<Header> h;
  const TableLayout& layout = table_layout(t);
  std::size_t count = 0;
  const CsvNotes notes = read_csv(text, [&](const CsvRow& row, std::size_t line) {
    if (!h) {
      h = read_header(t, row, warnings);
      return;
    }
    if (!h->id) return;
    if (row.size() == 1 && row[0].empty()) return;
    std::string warning;
    const std::optional<std::uint64_t> id =
        *h->id < row.size() ? parse_uint(row[*h->id]) : std::nullopt;
    std::vector<std::uint8_t> work;
    std::optional<std::uint64_t> declared;
    if (!id) {
      warning = "bad id";
    } else if (*id >= layout.capacity) {
      warning = "id " + std::to_string(*id) + " past the " + std::to_string(layout.capacity) +
                " rows of " + layout.name;
    } else {
      const auto& stored = records[static_cast<std::size_t>(t)];
      if (*id < stored.size()) {
        work = stored[*id];
      } else if (*id < layout.rows) {
        work = rom_record(t, static_cast<std::uint32_t>(*id), rom);
      } else {
        work.assign(layout.base_size, 0);
      }
      for (const auto& [position, column] : h->bindings) {
        const std::string* cell = given(row, position);
        if (!cell) continue;
        if (t == Table::monsters && column->offset == layout.count_index && !column->bit_field()) {
          declared = parse_uint(*cell);
          if (!declared || *declared > 0xFF) {
            warning = std::string(column->column) + ": bad value '" + quote_prefix(*cell) + "'";
            break;
          }
          continue;
        }
        if (work.size() < kMonsterFixedSize && t == Table::monsters) work.resize(kMonsterFixedSize);
        if (!write_number(*column, *cell, work)) {
          warning = std::string(column->column) + ": bad value '" + quote_prefix(*cell) + "'";
          break;
        }
      }
    }
    if (warning.empty()) {
      const bool built = t == Table::monsters ? monster_record(*h, row, declared, work, warning)
                                              : formation_record(*h, row, work, warning);
      // tamrok: a row that rebuilds the record already there is no edit and stores nothing. The
      // ROM's own records need not fit one after another in the segment (records shared by
      // several pointers, a cartridge whose table holds other data): re-packing them for a row
      // that changes nothing would refuse the archive's own export of that table, row by row,
      // and move every record the game reads.
      const auto& stored = records[static_cast<std::size_t>(t)];
      const bool unchanged =
          built && (stored.empty() ? work == rom_record(t, static_cast<std::uint32_t>(*id), rom)
                                   : *id < stored.size() && work == stored[*id]);
      if (unchanged) {
        ++count;
        return;
      }
      if (built && !set_record(t, static_cast<std::uint32_t>(*id), std::move(work), rom)) {
        warning =
            std::string("the ") + layout.name + " records would pass offset FFFFh of their segment";
      }
    }
    if (!warning.empty()) {
      if (warnings) warnings->push_back("line " + std::to_string(line) + ": " + warning);
      return;
    }
    ++count;
  });
  if (!h) {
    if (error) *error = "empty file";
    return false;
  }
  if (!h->id) {
    if (error) *error = "no id column";
    return false;
  }
  if (warnings) {
    for (std::string& warning : csv_warnings(notes)) warnings->push_back(std::move(warning));
  }
  if (loaded) *loaded = count;
  return true;
}

}  // namespace tamrok::game
