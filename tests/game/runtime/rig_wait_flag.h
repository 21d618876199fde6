// The rig cartridge's wait_flag (0x340009) written natively, for the harness's own tests: the
// flag cleared, then halted at the trap until the VBlank handler (interpreted on both sides) has
// counted it up.
#pragma once

#include <cstdint>

#include "game/rig/rig_cartridge.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::test {

inline void rig_wait_flag(game::Machine& m) {
  m.wr8(0, rig::kVblankFlag, 0);
  for (;;) {
    const std::uint8_t flag = m.rd8(0, rig::kVblankFlag);
    game::computed::test<std::uint8_t>(m, flag, 0xFF);
    if (flag != 0) break;
    m.wsc->cpu.halted = true;
    m.wait_at_trap();
  }
  game::computed::far_return(m);
}

}  // namespace tamrok::test
