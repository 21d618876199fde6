#pragma once

// The routine registry: every translated routine of the game and the ROM address it replaces,
// in eight tables by group of ROM banks (tables/), each joined from the rows of the parts of the
// game it covers (<part>/rows.cpp, declared in tables/table_parts.h), and the computed-handler
// targets.
//
// The tables grow routine by routine. A routine not in them runs on the interpreter, which is
// correct, only slower; see docs/TRANSLATING.md for how a routine is added.

#include <cstddef>
#include <cstdint>
#include <span>

#include "emu/wsc/wsc.h"
#include "game/runtime/computed_dispatch.h"
#include "game/runtime/install.h"
#include "game/runtime/machine.h"
#include "game/runtime/routine.h"

namespace tamrok::game {

// Each table's first record, with its row count stored in `count`.
const Routine* routines_bank34(std::size_t* count);   // kBank34: field menu, town, save, options
const Routine* routines_bank35(std::size_t* count);   // kBank35: field maps, scripts, animation
const Routine* routines_bank36(std::size_t* count);   // kBank36: battle engine and messages
const Routine* routines_bank36x(std::size_t* count);  // kBank36x: actions, screens, debug menus
const Routine* routines_bank37(std::size_t* count);   // kBank37: battle effect animations
const Routine* routines_bank3c(std::size_t* count);   // kBank3C: opening, title, story, ending
const Routine* routines_system(std::size_t* count);   // kSystem: entry points and interrupts
// kRoutines (the shared system routines of banks 0x34, 0x35 and 0x3D), for the combined list.
const Routine* routines_shared(std::size_t* count);

// All records: kRoutines, kBank34, kBank35, kBank36, kBank36x, kBank37, kBank3C, kSystem, each in
// its own order. Built once on first use and kept for the life of the process.
const Routine* routines(std::size_t* count);
std::span<const Routine> all_routines();

// Binds every routine of the registry (null `only`) or the one named `only`, and the return
// traps, in the machine. The caller skips this when no native routines are wanted.
void install(emu::Wsc& wsc, const char* only);
// A reset of the game from the host (see the table form in game/runtime/install.h).
void reset_natives(emu::Wsc& wsc, const char* only);

// The handlers of the game's indirect near calls, sorted by ROM address.
std::span<const ComputedTarget> computed_targets();
// CALL offset within the current code segment from translated code: the handler's body when it
// is translated, else the ROM code through `Machine::call_near` (so only on a fiber).
void dispatch_computed_handler_core(Machine& m, std::uint16_t offset);

}  // namespace tamrok::game
