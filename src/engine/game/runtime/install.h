#pragma once

// Binding translated routines to their ROM addresses in a handheld. Each record's native is
// wrapped in an adapter that `Wsc::tick` calls when execution reaches the address: it builds a
// `Machine`, runs the native directly or on a fiber, and reports a flat 16 cycles. Twelve return
// traps at the last byte of banks 0x34-0x3F hand control back to parked fibers when the ROM code
// they called returns there.
//
// Adapters, chosen in this order: the game's `main` (0x340EE0) starts a new session generation
// and runs on a fiber; `read_keypad` (0x34005C) runs on a fiber that lets the body run at most
// once per completed frame; a record with `on_fiber` runs on a fiber; any other runs directly.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "emu/wsc/wsc.h"
#include "game/runtime/fiber.h"
#include "game/runtime/routine.h"

namespace tamrok::game {

inline constexpr std::uint32_t kMainAddress = 0x340EE0;
inline constexpr std::uint32_t kReadKeypadAddress = 0x34005C;
// Cycles every native is charged, whatever it did.
inline constexpr int kNativeCycles = 16;
// The return traps, in binding order.
inline constexpr std::array<std::uint32_t, 12> kReturnTraps = {
    0x34FFFF, 0x35FFFF, 0x36FFFF, 0x37FFFF, 0x38FFFF, 0x39FFFF,
    0x3AFFFF, 0x3BFFFF, 0x3CFFFF, 0x3DFFFF, 0x3EFFFF, 0x3FFFFF};

// Starts a new session generation (cancelling the fibers of an earlier installation), binds
// every record of `table` (or only the one named `only`, compared byte-wise) and the twelve
// return traps. A later binding of an address replaces an earlier one.
void install(emu::Wsc& wsc, std::span<const Routine> table, const char* only);

// A reset of the game from the host: releases the machine from a host prompt, starts a new
// generation, drops every bound native, and installs again.
void reset_natives(emu::Wsc& wsc, std::span<const Routine> table, const char* only);

// An unstarted fiber (0x40000-byte stack) whose body builds a `Machine` and calls `fn`.
std::unique_ptr<Fiber> start_yielding(emu::Wsc& wsc, NativeFunction fn);

}  // namespace tamrok::game
