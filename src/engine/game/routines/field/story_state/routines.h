#pragma once

// Compact story state and item searches, bank 0x35: the sixteen 4-bit progress counters of
// `packed_progress` (0xD0A6), the bits of `bestiary_flags` (0xD0BB) that treasure markers show,
// and the search of the members' equipment, the inventory and the key items for an item.

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game {

// AL item: ZF set and SI at its record, or ZF clear; AX and CX kept.
void find_party_item_core(Machine& m);
void find_party_item(Machine& m);
// SI first record, CX count (0 = 65,536), AL item, AH second byte to pass over.
void scan_item_records_core(Machine& m);
void scan_item_records(Machine& m);
void read_bestiary_bit_call_core(Machine& m);  // AL bit: AX 0 or 1, ZF when clear
void read_bestiary_bit(Machine& m);
void read_packed_progress_core(Machine& m);  // AL counter: AX its value
void read_packed_progress(Machine& m);
void write_packed_progress_core(Machine& m);  // AL counter, DL value
void write_packed_progress(Machine& m);

// The value of progress counter `counter` (0-15), for bodies that take it as an argument.
std::uint8_t packed_progress_counter(const Machine& m, std::uint8_t counter);

}  // namespace tamrok::game
