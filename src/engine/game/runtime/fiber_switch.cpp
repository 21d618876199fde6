// The register switch of the fibers: x86-64 (System V) and arm64 (AAPCS64, Linux and Apple).
//
// A saved context is its stack pointer; the registers sit on its stack:
//   x86-64: MXCSR and the x87 control word (8 bytes), r15, r14, r13, r12, rbx, rbp, return address
//   arm64:  x19-x28, x29, x30, d8-d15, FPCR (176 bytes)
// A new context holds the same frame with the return address (x30) pointing at
// `tamrok_fiber_start`, which calls entry(argument) from r12/r13 (x19/x20).

#include "game/runtime/fiber_switch.h"

#ifdef TAMROK_FIBER_REGISTER_SWITCH

#include <cstdint>

#if defined(__APPLE__)
#define TAMROK_SYMBOL(name) "_" #name
#else
#define TAMROK_SYMBOL(name) #name
#endif

extern "C" void tamrok_fiber_start();

#if defined(__x86_64__)

asm(R"(
  .text
  .globl )" TAMROK_SYMBOL(tamrok_fiber_switch) R"(
  .p2align 4
)" TAMROK_SYMBOL(tamrok_fiber_switch) R"(:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret

  .globl )" TAMROK_SYMBOL(tamrok_fiber_start) R"(
  .p2align 4
)" TAMROK_SYMBOL(tamrok_fiber_start) R"(:
  .cfi_startproc
  .cfi_undefined rip
  movq %r12, %rdi
  callq *%r13
  ud2
  .cfi_endproc
)");

namespace tamrok::game::detail {

void* prepare_context(void* bottom, std::size_t size, void (*entry)(void*), void* argument) {
  auto top = reinterpret_cast<std::uintptr_t>(bottom) + size;
  top &= ~std::uintptr_t{15};
  auto* slot = reinterpret_cast<std::uint64_t*>(top);
  *--slot = reinterpret_cast<std::uint64_t>(&tamrok_fiber_start);  // popped by ret: top aligned
  *--slot = 0;                                                     // rbp
  *--slot = 0;                                                     // rbx
  *--slot = reinterpret_cast<std::uint64_t>(argument);             // r12
  *--slot = reinterpret_cast<std::uint64_t>(entry);                // r13
  *--slot = 0;                                                     // r14
  *--slot = 0;                                                     // r15
  *--slot = 0x037F'00001F80ull;  // MXCSR and x87 control word as at process start
  return slot;
}

}  // namespace tamrok::game::detail

#elif defined(__aarch64__)

asm(R"(
  .text
  .globl )" TAMROK_SYMBOL(tamrok_fiber_switch) R"(
  .p2align 2
)" TAMROK_SYMBOL(tamrok_fiber_switch) R"(:
  sub sp, sp, #176
  stp x19, x20, [sp, #0]
  stp x21, x22, [sp, #16]
  stp x23, x24, [sp, #32]
  stp x25, x26, [sp, #48]
  stp x27, x28, [sp, #64]
  stp x29, x30, [sp, #80]
  stp d8, d9, [sp, #96]
  stp d10, d11, [sp, #112]
  stp d12, d13, [sp, #128]
  stp d14, d15, [sp, #144]
  mrs x9, fpcr
  str x9, [sp, #160]
  mov x9, sp
  str x9, [x0]
  mov sp, x1
  ldr x9, [sp, #160]
  msr fpcr, x9
  ldp x19, x20, [sp, #0]
  ldp x21, x22, [sp, #16]
  ldp x23, x24, [sp, #32]
  ldp x25, x26, [sp, #48]
  ldp x27, x28, [sp, #64]
  ldp x29, x30, [sp, #80]
  ldp d8, d9, [sp, #96]
  ldp d10, d11, [sp, #112]
  ldp d12, d13, [sp, #128]
  ldp d14, d15, [sp, #144]
  add sp, sp, #176
  ret

  .globl )" TAMROK_SYMBOL(tamrok_fiber_start) R"(
  .p2align 2
)" TAMROK_SYMBOL(tamrok_fiber_start) R"(:
  .cfi_startproc
  .cfi_undefined x30
  mov x0, x19
  blr x20
  brk #0
  .cfi_endproc
)");

namespace tamrok::game::detail {

void* prepare_context(void* bottom, std::size_t size, void (*entry)(void*), void* argument) {
  auto top = reinterpret_cast<std::uintptr_t>(bottom) + size;
  top &= ~std::uintptr_t{15};
  auto* frame = reinterpret_cast<std::uint64_t*>(top - 176);
  for (int i = 0; i < 22; ++i) frame[i] = 0;
  frame[0] = reinterpret_cast<std::uint64_t>(argument);              // x19
  frame[1] = reinterpret_cast<std::uint64_t>(entry);                 // x20
  frame[11] = reinterpret_cast<std::uint64_t>(&tamrok_fiber_start);  // x30
  return frame;  // FPCR 0: round to nearest, no traps, as at process start
}

}  // namespace tamrok::game::detail

#endif

#endif  // TAMROK_FIBER_REGISTER_SWITCH
