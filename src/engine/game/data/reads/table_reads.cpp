/*
 * Both functions turn a request into a record index and a byte within that record. They return the
 * session's byte only when each check on the index passes. A missing session, a row past the
 * records or an empty record ends in `rd8` at the game's own address, so that byte reads as the
 * machine has it.
 */
#include "game/data/reads/table_reads.h"

#include "game/runtime/session.h"

namespace tamrok::game {

std::uint8_t table_at(const Machine& m, Table t, std::uint16_t segment, std::uint16_t offset) {
  const TableLayout& layout = table_layout(t);
  const Session* session = Session::find(*m.wsc);
  if (segment != layout.segment || session == nullptr) return m.rd8(segment, offset);
  const auto i = static_cast<std::size_t>(t);
  const auto& records = session->tables.records[i];
  const std::size_t n = records.size();
  if (n == 0) return m.rd8(segment, offset);
  if (layout.pointer_table()) {
    const std::int32_t byte = session->tables.pointer_table_byte(t, offset);
    return byte >= 0 ? static_cast<std::uint8_t>(byte) : m.rd8(segment, offset);
  }
  // The 16-bit cast wraps an offset just below the table's start to a distance near 0xFFFF. With
  // 12-byte records, d = 30 is row 2, byte 6.
  const std::uint32_t d = static_cast<std::uint16_t>(offset - layout.offset);
  const std::uint32_t r = d / layout.record_size;
  if (r < n && !records[r].empty() && d < std::uint32_t{layout.capacity} * layout.record_size) {
    return records[r][d - r * layout.record_size];
  }
  return m.rd8(segment, offset);
}

std::uint8_t table_u8(const Machine& m, Table t, std::uint32_t row, std::uint32_t byte) {
  const TableLayout& layout = table_layout(t);
  if (const Session* session = Session::find(*m.wsc)) {
    const auto& records = session->tables.records[static_cast<std::size_t>(t)];
    if (byte < layout.record_size && row < records.size() && !records[row].empty()) {
      return records[row][byte];
    }
  }
  // Cut to 16 bits, so a large row wraps within the segment.
  const auto at = static_cast<std::uint16_t>(layout.offset + layout.record_size * row + byte);
  return m.rd8(layout.segment, at);
}

}  // namespace tamrok::game
