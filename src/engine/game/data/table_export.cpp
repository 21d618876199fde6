/*
 * Writes one ROM table as CSV, with header and rows both driven by the column descriptions from
 * table_layout. export_csv() handles records of fixed size and may join several layouts into one
 * row. It hands "monsters" and "formations" to export_pointer_csv(), whose records are found
 * through pointers and end in a list of varying length. The header and the rows are built by
 * separate loops, so a cell added to one needs its match in the other.
 */
#include "game/data/table_export.h"

#include <vector>

#include "game/data/table_layout.h"
#include "game/text/csv.h"
#include "game/text/text_table.h"

namespace tamrok::game {
namespace {

std::string item_name(const emu::Wsc& wsc, std::uint32_t id) {
  return fixed_name(wsc, table_rom_address(kRecordSegment, kItemNames), kItemNameSize, id);
}

std::string monster_name(const emu::Wsc& wsc, std::uint32_t id) {
  return fixed_name(wsc, table_rom_address(kRecordSegment, kMonsterNames), kMonsterNameSize, id);
}

// ",ids,names" of a list of item ids.
void append_ids(std::string& out, const emu::Wsc& wsc, const std::vector<std::uint8_t>& ids) {
  std::string numbers;
  std::string names;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) {
      numbers += ' ';
      names += " / ";
    }
    numbers += std::to_string(ids[i]);
    names += item_name(wsc, ids[i]);
  }
  // An empty list still writes both commas, so the cells after it stay under their headers.
  out += ',' + numbers + ',' + csv_cell(names);
}

}  // namespace

std::string export_csv(std::string_view name, const emu::Wsc& wsc) {
  if (name == "monsters" || name == "formations") return export_pointer_csv(name, wsc);
  std::vector<const TableColumn*> columns;
  std::uint32_t rows = 0;
  for (const TableColumn& column : table_columns()) {
    if (name != column.table) continue;
    columns.push_back(&column);
    // One table can draw on several layouts, as "items" does with its price in a second one. The
    // longest of them sets the number of rows.
    rows = std::max<std::uint32_t>(rows, table_layout(static_cast<Table>(column.layout)).rows);
  }
  if (columns.empty()) return {};
  const bool items = name == "items";
  const bool monster_types = name == "monster_types";
  std::string out = "id";
  if (items || monster_types) out += ",name";
  for (const TableColumn* column : columns) {
    out += ',';
    out += column->column;
    if (column->list) out += ",items_names";
  }
  out += '\n';
  for (std::uint32_t i = 0; i < rows; ++i) {
    out += std::to_string(i);
    if (items) out += ',' + csv_cell(item_name(wsc, i));
    if (monster_types) out += ',' + csv_cell(monster_name(wsc, i));
    for (const TableColumn* column : columns) {
      const TableLayout& layout = table_layout(static_cast<Table>(column->layout));
      // For the price of item 2 this is 0x34C127 + 2 * 4 + 0 = 0x34C12F.
      const std::uint32_t at = layout.rom_address + i * layout.record_size + column->offset;
      std::vector<std::uint8_t> bytes(column->bytes);
      for (std::uint32_t k = 0; k < column->bytes; ++k) bytes[k] = rom_byte(wsc, at + k);
      if (column->list) {
        std::vector<std::uint8_t> ids;
        for (const std::uint8_t id : bytes) {
          // The first 0xFF ends the list, and the bytes after it are not exported.
          if (id == 0xFF) break;
          ids.push_back(id);
        }
        append_ids(out, wsc, ids);
        continue;
      }
      TableColumn here = *column;
      // `bytes` holds this column's bytes alone, so the value starts at index 0. With the record
      // offset kept, a column at offset 7 would be read past the end of a one-byte vector.
      here.offset = 0;
      out += ',' + std::to_string(column_value(here, bytes));
    }
    out += '\n';
  }
  return out;
}

std::string export_pointer_csv(std::string_view name, const emu::Wsc& wsc) {
  const Table t = name == "monsters" ? Table::monsters : Table::formations;
  const bool monsters = t == Table::monsters;
  std::vector<const TableColumn*> columns;
  for (const TableColumn& column : record_columns()) {
    if (column.layout == static_cast<std::uint8_t>(t)) columns.push_back(&column);
  }
  std::string out = monsters ? "id,name" : "id";
  for (const TableColumn* column : columns) out += std::string(",") + column->column;
  if (monsters) {
    out += ",gear,gear_names";
  } else {
    for (int g = 1; g <= 3; ++g) {
      const std::string stem = ",group" + std::to_string(g);
      out += stem + "_type" + stem + "_name" + stem + "_min" + stem + "_max";
    }
  }
  out += '\n';
  const TableLayout& layout = table_layout(t);
  for (std::uint32_t i = 0; i < layout.rows; ++i) {
    const std::vector<std::uint8_t> record = rom_record(t, i, wsc);
    out += std::to_string(i);
    if (monsters) out += ',' + csv_cell(monster_name(wsc, i));
    for (const TableColumn* column : columns) {
      out += ',' + std::to_string(column_value(*column, record));
    }
    if (monsters) {
      // rom_record() has already sized the record by its count byte, so everything behind the
      // fixed part is gear.
      append_ids(out, wsc, {record.begin() + kMonsterFixedSize, record.end()});
    } else {
      const std::size_t count = record[0] & 0x0F;
      for (std::size_t g = 0; g < 3; ++g) {
        // A group the record does not have becomes four empty cells, which keeps the rows equally
        // wide. It also keeps the reads below inside the record, which holds only `count` groups.
        if (g >= count) {
          out += ",,,,";
          continue;
        }
        // Groups are pairs of bytes after the first byte, so the second group is at 3 and 4. A
        // range byte of 0x31 means a minimum of 1 and a maximum of 3.
        const std::uint8_t type = record[1 + 2 * g];
        const std::uint8_t range = record[2 + 2 * g];
        out += ',' + std::to_string(type) + ',' + csv_cell(monster_name(wsc, type)) + ',' +
               std::to_string(range & 0x0F) + ',' + std::to_string(range >> 4);
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace tamrok::game
