// The install adapters: how a registry record becomes a native of the machine.
//
// An adapter may outlive its own binding while it runs: a hook subscriber can reset the game
// (`reset_natives` empties the natives table) in the middle of a native. The adapters therefore
// copy what they captured into locals before running anything and never touch their captures
// afterwards.

#include "game/runtime/install.h"

#include <cstring>
#include <utility>

#include "game/runtime/machine.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

// What an adapter reports after its native ran: the native's cycles, or -1 when the native
// declined at entry, so that the interpreter runs the ROM routine from its first instruction.
int declined_or(emu::Wsc& wsc, int cycles) {
  Session* const session = Session::find(wsc);
  if (session == nullptr || !session->native_declined) return cycles;
  session->native_declined = false;
  ++session->natives_declined;
  return -1;
}

std::unique_ptr<Fiber> native_fiber(emu::Wsc& wsc, NativeFunction native,
                                    const char* name = nullptr) {
  auto fiber = std::make_unique<Fiber>(
      [wsc = &wsc, native] {
        Machine m = Machine::of(*wsc);
        native(m);
      },
      Fiber::kStackSize);
  if (name != nullptr) fiber->set_name(name);
  return fiber;
}

// The game's keypad routine runs at most once per completed frame: a second call within a frame
// waits at the bank's return trap, the CPU idling to the end of each line, until `run_frame` has
// counted a new frame.
std::unique_ptr<Fiber> keypad_fiber(emu::Wsc& wsc, NativeFunction native) {
  return std::make_unique<Fiber>(
      [wsc = &wsc, native] {
        Machine m = Machine::of(*wsc);
        while (wsc->keypad_read_frame == wsc->frame_counter) {
          wsc->idle_until_line_end = true;
          m.wait_at_trap();
        }
        wsc->keypad_read_frame = wsc->frame_counter;
        native(m);
      },
      Fiber::kStackSize);
}

emu::Wsc::Native direct_adapter(NativeFunction captured) {
  return [captured](emu::Wsc& wsc) {
    const NativeFunction native = captured;
    {
      const DeferredReset reset_after(wsc);
      Machine m = Machine::of(wsc);
      native(m);
    }
    return declined_or(wsc, kNativeCycles);
  };
}

emu::Wsc::Native fiber_adapter(NativeFunction captured, Session* captured_session,
                               const char* name) {
  return [captured, captured_session, name](emu::Wsc& wsc) {
    const NativeFunction native = captured;
    Session* const session = captured_session;
    return declined_or(wsc,
                       session->continue_fiber(native_fiber(wsc, native, name), kNativeCycles));
  };
}

emu::Wsc::Native main_adapter(NativeFunction captured, Session* captured_session) {
  return [captured, captured_session](emu::Wsc& wsc) {
    const NativeFunction native = captured;
    Session* const session = captured_session;
    // A restart of the game's main routine drops every parked fiber.
    session->new_generation();
    return session->continue_fiber(native_fiber(wsc, native), kNativeCycles);
  };
}

emu::Wsc::Native keypad_adapter(NativeFunction captured, Session* captured_session) {
  return [captured, captured_session](emu::Wsc& wsc) {
    const NativeFunction native = captured;
    Session* const session = captured_session;
    return session->continue_fiber(keypad_fiber(wsc, native), kNativeCycles);
  };
}

emu::Wsc::Native return_trap(Session* captured_session) {
  return [captured_session](emu::Wsc& wsc) {
    Session* const session = captured_session;
    std::unique_ptr<Fiber> fiber = session->take_returned(wsc.cpu.cs, wsc.cpu.sp);
    // Not ours: ROM code that really runs into the bank's last byte.
    if (fiber == nullptr) return -1;
    return session->continue_fiber(std::move(fiber), kNativeCycles);
  };
}

}  // namespace

void install(emu::Wsc& wsc, std::span<const Routine> table, const char* only) {
  Session& session = Session::of(wsc);
  session.new_generation();
  for (const Routine& routine : table) {
    if (only != nullptr && std::strcmp(only, routine.name) != 0) continue;
    if (routine.address == kMainAddress) {
      wsc.set_native(routine.address, main_adapter(routine.native, &session));
    } else if (routine.address == kReadKeypadAddress) {
      wsc.set_native(routine.address, keypad_adapter(routine.native, &session));
    } else if (routine.on_fiber == 1) {
      wsc.set_native(routine.address, fiber_adapter(routine.native, &session, routine.name));
    } else {
      wsc.set_native(routine.address, direct_adapter(routine.native));
    }
  }
  for (const std::uint32_t trap : kReturnTraps) wsc.set_native(trap, return_trap(&session));
}

void reset_natives(emu::Wsc& wsc, std::span<const Routine> table, const char* only) {
  wsc.held = false;
  Session::of(wsc).new_generation();
  wsc.natives.clear();
  install(wsc, table, only);
}

std::unique_ptr<Fiber> start_yielding(emu::Wsc& wsc, NativeFunction fn) {
  return native_fiber(wsc, fn);
}

}  // namespace tamrok::game
