/*
 * Checks the routine name given on the command line against a table before anything uses it. An
 * empty name or "all" passes, and so does an exact match, found by a linear scan. Anything else is
 * scored by edit distance, and the closest names go into an error result that carries status 2.
 */
#include "app/shell/native_choice.h"

#include <algorithm>
#include <vector>

#include "core/debug_log.h"
#include "core/edit_distance.h"
#include "core/read_file.h"
#include "game/routines/registry.h"

namespace tamrok::app {

std::string nearest_routine_names(std::string_view name, std::span<const game::Routine> table,
                                  std::size_t count) {
  struct Scored {
    std::size_t distance;
    std::size_t index;
  };
  std::vector<Scored> scored;
  scored.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    scored.push_back({edit_distance(name, table[i].name), i});
  }
  // partial_sort needs its middle inside the range, so a table of two names turns a count of three
  // into two.
  count = std::min(count, scored.size());
  std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(count),
                    scored.end(), [](const Scored& x, const Scored& y) {
                      // partial_sort is not stable, so the index decides between equal distances
                      // and keeps table order.
                      return x.distance != y.distance ? x.distance < y.distance : x.index < y.index;
                    });
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (!out.empty()) out += ", ";
    out += table[scored[i].index].name;
  }
  return out;
}

LaunchCheck check_native_name(const LaunchArgs& args, std::span<const game::Routine> table) {
  if (args.native.empty() || args.native == "all") return {};
  for (const game::Routine& routine : table) {
    if (args.native == routine.name) return {};
  }
  constexpr std::size_t kSuggestions = 3;
  // The cut-down quote keeps an overlong argument from filling the message.
  std::string message = "--native " + quote_prefix(args.native) + " names no translated routine";
  // Routine names are short: a name typed past the quoted prefix is no nearer to any of them,
  // and its distance to 1,309 names would cost a moment per byte.
  if (!table.empty()) {
    const std::string_view typed = std::string_view(args.native).substr(0, kQuotedValueLimit);
    message += "; nearest: " + nearest_routine_names(typed, table, kSuggestions);
  }
  return {2, debug_log::terminal_line(message) + usage_line()};
}

LaunchCheck check_native_name(const LaunchArgs& args) {
  return check_native_name(args, game::all_routines());
}

}  // namespace tamrok::app
