// The combined routine list and the install entry points over it.

#include "game/routines/registry.h"

#include <vector>

namespace tamrok::game {

namespace {

// Joins the eight tables by copying their rows, so the records handed out here are separate from
// the tables' own.
const std::vector<Routine>& combined() {
  // Thread-safe one-time construction; read-only afterwards.
  static const std::vector<Routine> list = [] {
    std::vector<Routine> all;
    // This order is the list's order; a row given by two tables would be kept twice.
    for (const auto accessor :
         {routines_shared, routines_bank34, routines_bank35, routines_bank36, routines_bank36x,
          routines_bank37, routines_bank3c, routines_system}) {
      std::size_t count = 0;
      const Routine* first = accessor(&count);
      all.insert(all.end(), first, first + count);
    }
    return all;
  }();
  return list;
}

}  // namespace

const Routine* routines(std::size_t* count) {
  const std::vector<Routine>& list = combined();
  *count = list.size();
  // The pointer stays good because the static vector is never changed after it is built.
  return list.data();
}

std::span<const Routine> all_routines() {
  return combined();
}

void install(emu::Wsc& wsc, const char* only) {
  // Three arguments select the table form of install, so this does not call itself.
  install(wsc, all_routines(), only);
}

void reset_natives(emu::Wsc& wsc, const char* only) {
  reset_natives(wsc, all_routines(), only);
}

}  // namespace tamrok::game
