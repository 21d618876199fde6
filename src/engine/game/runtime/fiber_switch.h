#pragma once

// The register switch under the fibers on x86-64 and arm64. A fiber never changes the signal
// mask, so saving and restoring it on every switch, as swapcontext does (one system call each
// time), is pure cost; this switch keeps only what the calling convention asks a callee to
// preserve. Other platforms use the operating system's user contexts (fiber.cpp).

// TAMROK_FIBER_USE_UCONTEXT forces the user contexts (to test that path on these platforms).
#if (defined(__x86_64__) || defined(__aarch64__)) && (defined(__linux__) || defined(__APPLE__)) && \
    !defined(TAMROK_FIBER_USE_UCONTEXT)
#define TAMROK_FIBER_REGISTER_SWITCH 1
#endif

#ifdef TAMROK_FIBER_REGISTER_SWITCH

#include <cstddef>

namespace tamrok::game::detail {

// Saves the callee-saved registers on the current stack, stores its stack pointer in `*save`,
// and continues the context whose stack pointer is `load`.
extern "C" void tamrok_fiber_switch(void** save, void* load);

// Lays out a new context at the top of [bottom, bottom + size) whose first switch-in calls
// `entry(argument)` (which must never return). Returns its stack pointer.
void* prepare_context(void* bottom, std::size_t size, void (*entry)(void*), void* argument);

}  // namespace tamrok::game::detail

#endif
