#pragma once

// Shared fixtures of the machine-core tests.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

// ROM offset the CPU starts at after reset (0xFFFF:0000, the footer's far jump).
inline std::uint32_t reset_offset(const CartridgeImage& image) {
  return static_cast<std::uint32_t>(image.size() - 16);
}

inline std::unique_ptr<emu::Wsc> make_wsc(const CartridgeImage& image = CartridgeImage(),
                                          std::uint64_t sram_size = 0) {
  return std::make_unique<emu::Wsc>(image.bytes(), sram_size);
}

// A machine whose CPU halts at once with interrupts disabled: a native at the reset address
// (1 cycle) sets HLT, so every later tick waits out the rest of a line. Frame timing is then
// exact to the cycle. A pending enabled cause wakes the CPU into the native, which halts again.
inline std::unique_ptr<emu::Wsc> make_halted_wsc() {
  CartridgeImage image;
  auto wsc = make_wsc(image);
  wsc->set_native(reset_offset(image), [](emu::Wsc& m) {
    m.cpu.halted = true;
    return 1;
  });
  return wsc;
}

}  // namespace tamrok::test
