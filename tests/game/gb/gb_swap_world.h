#pragma once

// A handheld laid out for the graphics swap's drawing passes: a 4 MiB cartridge image, battery
// RAM for the field's metatile definitions, and helpers that write as the game writes (through
// the bus, so the second picture's shadow follows every byte it does not own) and read back
// what the shadow shows and owns.

#include <gtest/gtest.h>

#include <cstdint>

#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {

class GbSwapWorld : public ::testing::Test {
 protected:
  static constexpr std::size_t kCartridge = 0x400000;

  GbSwapWorld() : wsc_(test::CartridgeImage(kCartridge).bytes(), 0x10000) {
    Session::of(wsc_);
    wsc_.out8(0xC1, 0);
    wsc_.out8(0x60, 0x80);  // colour mode: all 64 KiB of RAM
    swap_.serve(wsc_);
    swap_.install_hooks();
  }

  void poke(std::uint16_t address, std::uint8_t value) { wsc_.write8(address, value); }
  void poke16(std::uint16_t address, std::uint16_t word) {
    poke(address, static_cast<std::uint8_t>(word));
    poke(static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(word >> 8));
  }
  // Metatile j's definition word q (0 top-left … 3 bottom-right) in battery RAM.
  void define(int j, int q, std::uint16_t word) {
    const std::size_t at =
        0x1900 + 8 * static_cast<std::size_t>(j) + 2 * static_cast<std::size_t>(q);
    wsc_.sram[at] = static_cast<std::uint8_t>(word);
    wsc_.sram[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  std::uint16_t game_word(std::uint16_t address) const {
    return static_cast<std::uint16_t>(wsc_.ram[address] |
                                      wsc_.ram[static_cast<std::uint16_t>(address + 1)] << 8);
  }
  std::uint16_t shown(std::uint16_t address) const {
    const std::uint8_t* shadow = wsc_.second_ram.get();
    return static_cast<std::uint16_t>(shadow[address] |
                                      shadow[static_cast<std::uint16_t>(address + 1)] << 8);
  }
  bool owned(std::uint16_t address) const {
    return wsc_.second_ram[emu::Wsc::kSecondOwner + address] != 0;
  }
  // How many bytes of [from, from + count) the shadow owns.
  int owned_in(std::uint32_t from, std::uint32_t count) const {
    int n = 0;
    for (std::uint32_t a = from; a < from + count; ++a) n += owned(static_cast<std::uint16_t>(a));
    return n;
  }
  int owned_anywhere() const { return owned_in(0, 0x10000); }
  Machine machine() { return Machine::of(wsc_); }

  emu::Wsc wsc_;
  GfxSwap swap_;
};

}  // namespace tamrok::game
