// Joining the parts' rows into one bank table.

#include <algorithm>

#include "game/routines/tables/table_parts.h"

namespace tamrok::game::rows {

std::vector<Routine> join(std::initializer_list<std::span<const Routine>> parts) {
  std::vector<Routine> table;
  for (const std::span<const Routine> part : parts)
    table.insert(table.end(), part.begin(), part.end());
  std::stable_sort(table.begin(), table.end(),
                   [](const Routine& a, const Routine& b) { return a.address < b.address; });
  return table;
}

}  // namespace tamrok::game::rows
