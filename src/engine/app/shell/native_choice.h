#pragma once

// `--native NAME` names one translated routine to install alone. A name the registry does not
// hold would install nothing and run the whole game on the interpreter while looking like a run
// of that routine, so it is refused with the names nearest to it.

#include <span>
#include <string>
#include <string_view>

#include "app/shell/command_line.h"
#include "game/runtime/routine.h"

namespace tamrok::app {

// Up to `count` names of `table` nearest to `name` by edit distance, nearest first (ties in
// table order).
std::string nearest_routine_names(std::string_view name, std::span<const game::Routine> table,
                                  std::size_t count);

// Status 2 with the usage line when `--native` names no routine of `table`; "all" and none
// (the empty selection) always pass.
LaunchCheck check_native_name(const LaunchArgs& args, std::span<const game::Routine> table);
// The same against the game's registry.
LaunchCheck check_native_name(const LaunchArgs& args);

}  // namespace tamrok::app
