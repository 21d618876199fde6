#pragma once

// Shared set-up of the system library's tests: the stand-in cartridge (or the game's own with
// TAMROK_TEST_ROM), a differential case with the game's usual machine state, and a rig running
// one body directly.

#include <cstdint>
#include <vector>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/runtime/routine.h"

namespace tamrok::test::library {

// RAM the stand-in cartridge's helpers write.
inline constexpr std::uint16_t kSoundCount = 0x0300;  // ids sent to the sound driver
inline constexpr std::uint16_t kSoundLog = 0x0301;
inline constexpr std::uint16_t kRestarted = 0x0310;  // the main routine ran
inline constexpr std::uint32_t kIrqVblank = 0x340F00;

// The stand-in cartridge (tests/cartridges/routines/menus/library_standins.asm).
std::vector<std::uint8_t> standin_rom();

// The registry row of the routine at `address`.
game::Routine row_at(std::uint32_t address);

// A far-call case of the routine at `address` against its stand-in: colour mode on (work RAM
// above 0x4000), DS = ES = SS = 0, SP = 0x3800, then `setup`.
DiffCase library_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup = {});

// The VBlank interrupt enabled with its vector at the stand-in handler, interrupts on.
void enable_vblank_interrupt(emu::Wsc& wsc);

// FLAGS bits a routine's description leaves open (the arithmetic flags).
inline constexpr std::uint16_t kArithmeticFlags = 0x08D5;

}  // namespace tamrok::test::library
