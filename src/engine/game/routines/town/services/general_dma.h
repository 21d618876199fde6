#pragma once

// The town services' general-DMA copies within segment 0 (ports 0x40-0x48).

#include <cstdint>

#include "game/runtime/machine.h"

namespace tamrok::game::town {

// One copy as the services load it: the source's bank bytes (0x42, 0x43) first, then source,
// destination and length, and the start bit last. AX keeps the start byte over the length's high
// byte, as the last loads leave it; FLAGS are untouched (MOV, OUT). The copy completes at once on
// the handheld model.
inline void dma_copy(Machine& m, std::uint16_t source, std::uint16_t destination,
                     std::uint16_t length) {
  const auto out_word = [&m](std::uint8_t port, std::uint16_t value) {
    m.regs->ax = value;
    m.out8(port, static_cast<std::uint8_t>(value));
    m.out8(static_cast<std::uint8_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
  };
  out_word(0x42, 0);
  out_word(0x40, source);
  out_word(0x44, destination);
  out_word(0x46, length);
  m.set_al(0x80);
  m.out8(0x48, 0x80);
}

}  // namespace tamrok::game::town
