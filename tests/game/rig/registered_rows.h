#pragma once

// The registry's rows as the differential harness takes them. A comparison case runs the row the
// game installs (its native, its ROM address, its return kind), never one written in the test:
// a row deleted from the registry, or registered with the wrong return, then fails the case.

#include <cstdint>
#include <span>
#include <string>

#include "game/rig/differential.h"
#include "game/runtime/routine.h"

namespace tamrok::test {

// The registered row at `address` in `registry` (the game's when empty); adds a test failure
// and gives a row with no native when there is none.
game::Routine registered_row(std::uint32_t address, std::span<const game::Routine> registry = {});

// A case of the registered routine at `address`: its name, address, row, and the entry its
// return kind implies (near call, far call, or an interrupt entry).
DiffCase registered_case(std::uint32_t address);

// The entry a caller of `row` uses: the return it performs, read backwards.
Entry entry_of(const game::Routine& row);

// Why the case's rows are not the registry's (each native and callee row the registered one at
// its address, the first native at the case's address, entered as its return kind says), or an
// empty text.
std::string unregistered_rows(const DiffCase& c);

}  // namespace tamrok::test
