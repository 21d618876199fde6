#pragma once

// The FLAGS bits each translated routine leaves undefined to its callers, routine by routine:
// those whose descriptions give registers and RAM at the exit but no FLAGS, and whose stand-in
// (the only code here to compare with) ends on flags of its own instructions. Every other
// routine has all its flags compared. A routine joins the table only when its description says
// nothing of its flags at the exit (or says they are undefined), never because its native is
// wrong; with the game's cartridge at hand the entries are to be checked against its code.

#include <cstdint>

namespace tamrok::test {

// The bits the routine at `address` leaves undefined (0 for every routine not in the table).
std::uint16_t routine_undefined_flags(std::uint32_t address);

}  // namespace tamrok::test
