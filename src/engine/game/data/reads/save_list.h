#pragma once

// What the game's translated save and load routines ask of the host's save slots: whether the
// save list is extended past the game's three rows, whether the host store answers at all, the
// slot behind a row, the list's reset before it is drawn, and the scrolling cursor. Each finds
// the slots through the session of the routine's machine; without one they answer null, the row
// itself, or do nothing.

#include <cstdint>

#include "game/data/save_slots.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// RAM offset (in SS) of the game's menu row byte, the save list's cursor.
inline constexpr std::uint16_t kRamMenuRow = 0xD842;

// The slots when the open list has more than three entries, else null.
SaveSlots* extended_save_slots(const Machine& m);
// The slots when the list is extended or the host store is active, else null: the host
// slots, or the battery RAM for every slot.
SaveSlots* save_store(const Machine& m);
// The slot shown in screen row `row` (0-2).
std::uint8_t save_slot_for_row(const Machine& m, std::uint8_t row);
// Opens the list before the game draws it (SaveSlots::apply); the slots, or null.
SaveSlots* begin_save_list(const Machine& m);
// Moves the game's cursor byte one entry; true when the list scrolled and the rows must be
// redrawn. The byte is written back in every case.
bool scroll_save_list(const Machine& m, SaveSlots& slots, bool down);

}  // namespace tamrok::game
