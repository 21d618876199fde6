#pragma once

// How translated routines read the game's data tables: byte by byte at the game's own
// segment:offset addresses, served from the session's edited records when the table has them and
// otherwise by the machine's ordinary read. Edits are never written into the ROM image or
// memory; only reads through these two functions see them.

#include <cstdint>

#include "game/data/table_layout.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// The byte the game reads at `segment`:`offset`, an address the caller knows lies in table `t`.
// Allocates nothing: a binary search over at most 257 offsets for a pointer table, one division
// for a fixed table.
std::uint8_t table_at(const Machine& m, Table t, std::uint16_t segment, std::uint16_t offset);

// Byte `byte` of row `row` of the fixed table `t`, for host screens that address by row.
std::uint8_t table_u8(const Machine& m, Table t, std::uint32_t row, std::uint32_t byte);

}  // namespace tamrok::game
