#include "game/rig/undefined_flags.h"

#include <algorithm>
#include <iterator>

namespace tamrok::test {

namespace {

struct Declaration {
  std::uint32_t address;
  std::uint16_t flags;
};

// Sorted by address: the routine, and the bits its description leaves open. Found by running every
// case with TAMROK_DIFF_ALL_FLAGS=1 and reading each failing routine's description: none of these
// gives the flags at the exit, so the arithmetic flags are open, CF kept compared unless the
// stand-in's differs too (CF is where these routines put a result when they have one).
constexpr Declaration kDeclarations[] = {
#include "undefined_flags.inc"
};

}  // namespace

std::uint16_t routine_undefined_flags(std::uint32_t address) {
  const auto at =
      std::lower_bound(std::begin(kDeclarations), std::end(kDeclarations), address,
                       [](const Declaration& d, std::uint32_t a) { return d.address < a; });
  return at != std::end(kDeclarations) && at->address == address ? at->flags : 0;
}

}  // namespace tamrok::test
