// Computed-handler dispatch: a binary search over constant targets, no table built at run time.

#include "game/runtime/computed_dispatch.h"

#include <algorithm>

namespace tamrok::game {

void dispatch_computed(Machine& m, std::uint16_t offset, std::span<const ComputedTarget> targets) {
  const std::uint32_t key = computed_key(m.regs->cs, offset);
  const auto found = std::lower_bound(
      targets.begin(), targets.end(), key,
      [](const ComputedTarget& target, std::uint32_t address) { return target.address < address; });
  if (found != targets.end() && found->address == key && found->core != nullptr) {
    // A direct call: the body leaves the registers as the near call and the handler's own near
    // return would, so nothing is pushed.
    found->core(m);
    return;
  }
  m.call_near(offset);
}

}  // namespace tamrok::game
