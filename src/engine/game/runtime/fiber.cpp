// Fibers, their pooled guarded stacks, and the AddressSanitizer hand-overs. Contexts are switched
// by the register switch of fiber_switch.cpp where it exists, by the operating system's user
// contexts (getcontext, makecontext, swapcontext) elsewhere.

#if defined(__APPLE__) && !defined(_XOPEN_SOURCE)
#define _XOPEN_SOURCE 600  // the ucontext functions are behind it on macOS
#endif

#include "game/runtime/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "core/debug_log.h"
#include "game/runtime/fiber_switch.h"

#ifndef TAMROK_FIBER_REGISTER_SWITCH
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TAMROK_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMROK_FIBER_ASAN 1
#endif
#endif

#ifdef TAMROK_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace tamrok::game {

namespace {

// The fiber whose body runs now on this thread. Other threads run machines of their own.
thread_local Fiber* t_current = nullptr;
thread_local void* t_local = nullptr;

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// One mapped stack: a guard page at the low end (stacks grow down), the usable bytes above.
struct Stack {
  void* region = nullptr;
  std::size_t region_size = 0;
  void* bottom = nullptr;
  std::size_t size = 0;
};

Stack map_stack(std::size_t size) {
  const std::size_t page = page_size();
  size = (size + page - 1) / page * page;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_STACK
  flags |= MAP_STACK;
#endif
  void* region = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  if (mprotect(region, page, PROT_NONE) != 0) {
    munmap(region, size + page);
    throw std::bad_alloc();
  }
  return Stack{region, size + page, static_cast<char*>(region) + page, size};
}

void unmap_stack(const Stack& stack) {
  if (stack.region == nullptr) return;
#ifdef TAMROK_FIBER_ASAN
  // The shadow outlives the mapping; leave it clean for whatever is mapped here next.
  __asan_unpoison_memory_region(stack.bottom, stack.size);
#endif
  munmap(stack.region, stack.region_size);
}

// Stacks of the standard size are kept for the next fiber: fiber-run natives make one fiber per
// call, and mapping 256 KiB each time would cost more than the routine.
class StackPool {
 public:
  static constexpr std::size_t kKept = 8;

  ~StackPool() {
    for (const Stack& stack : free_) unmap_stack(stack);
  }

  Stack take(std::size_t size) {
    Stack stack;
    if (size == Fiber::kStackSize && !free_.empty()) {
      stack = free_.back();
      free_.pop_back();
    } else {
      stack = map_stack(size);
    }
#ifdef TAMROK_FIBER_ASAN
    // A fiber ends by switching away from its base frame, whose redzones stay poisoned, and a
    // fresh mapping may lie where an earlier stack's shadow was left poisoned: the new fiber's
    // frames will lie there.
    __asan_unpoison_memory_region(stack.bottom, stack.size);
#endif
    return stack;
  }

  void give(const Stack& stack) {
    if (stack.size == Fiber::kStackSize && free_.size() < kKept) {
      free_.push_back(stack);
    } else {
      unmap_stack(stack);
    }
  }

 private:
  std::vector<Stack> free_;
};

// The pool lives until its thread ends; fibers destroyed after that (by objects that outlive the
// thread's own storage) unmap their stacks directly.
thread_local StackPool* t_pool = nullptr;

struct PoolOwner {
  ~PoolOwner() {
    delete t_pool;
    t_pool = nullptr;
  }
};
thread_local PoolOwner t_pool_owner;

Stack take_stack(std::size_t size) {
  if (t_pool == nullptr) {
    (void)&t_pool_owner;  // registers the owner's destructor for this thread
    t_pool = new StackPool();
  }
  return t_pool->take(size);
}

void give_stack(const Stack& stack) {
  if (t_pool != nullptr) {
    t_pool->give(stack);
  } else {
    unmap_stack(stack);
  }
}

#ifdef TAMROK_FIBER_REGISTER_SWITCH

// A saved context: its stack pointer, with the registers on its stack.
struct Context {
  void* sp = nullptr;
};

void start_fiber(void* fiber) {
  Fiber::entry(static_cast<Fiber*>(fiber));
}

#else

using Context = ucontext_t;

// A context's start function receives only int arguments: the fiber's address travels in two
// 32-bit halves.
void start_fiber(int low, int high) {
  const std::uint64_t address =
      (std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | static_cast<std::uint32_t>(low);
  Fiber::entry(reinterpret_cast<Fiber*>(static_cast<std::uintptr_t>(address)));
}

#endif

// Continues `load`, saving where we are into `save`.
void switch_context(Context& save, Context& load) {
#ifdef TAMROK_FIBER_REGISTER_SWITCH
  detail::tamrok_fiber_switch(&save.sp, load.sp);
#else
  swapcontext(&save, &load);
#endif
}

}  // namespace

struct Fiber::Impl {
  Context fiber_context{};
  Context caller_context{};
  Stack stack{};
  // AddressSanitizer's view of the switches: the fiber's fake stack while it is switched out,
  // and the stack it returns to.
  void* fake_stack = nullptr;
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;

  ~Impl() {
    if (stack.region != nullptr) give_stack(stack);
  }
};

Fiber::Fiber(std::function<void()> body, std::size_t stack_size)
    : impl_(std::make_unique<Impl>()), body_(std::move(body)) {
  assert(body_ && "a fiber needs a body");
  impl_->stack = take_stack(stack_size);
#ifdef TAMROK_FIBER_REGISTER_SWITCH
  impl_->fiber_context.sp =
      detail::prepare_context(impl_->stack.bottom, impl_->stack.size, &start_fiber, this);
#else
  ucontext_t& context = impl_->fiber_context;
  if (getcontext(&context) != 0) {
    throw std::system_error(errno, std::generic_category(), "getcontext");
  }
  context.uc_stack.ss_sp = impl_->stack.bottom;
  context.uc_stack.ss_size = impl_->stack.size;
  context.uc_link = nullptr;
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  makecontext(&context, reinterpret_cast<void (*)()>(&start_fiber), 2,
              static_cast<int>(static_cast<std::uint32_t>(address)),
              static_cast<int>(static_cast<std::uint32_t>(address >> 32)));
#endif
}

Fiber::~Fiber() {
  if (started_ && !finished_) {
    if (running_) {
      // Its stack is the one executing (or holds the frames that will return to it).
      std::fprintf(stderr, "tamrok: a running fiber was destroyed\n");
      std::abort();
    }
    cancel();
  }
}

Fiber* Fiber::current() {
  return t_current;
}

void*& Fiber::local() {
  return t_local;
}

void Fiber::switch_in() {
  resumer_ = t_current;
  t_current = this;
  running_ = true;
  void* const resumer_local = t_local;
  if (!local_taken_) {
    local_ = t_local;
    local_taken_ = true;
  }
  t_local = local_;
#ifdef TAMROK_FIBER_ASAN
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, impl_->stack.bottom, impl_->stack.size);
#endif
  switch_context(impl_->caller_context, impl_->fiber_context);
#ifdef TAMROK_FIBER_ASAN
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  running_ = false;
  t_current = resumer_;
  local_ = t_local;
  t_local = resumer_local;
}

void Fiber::switch_out() {
#ifdef TAMROK_FIBER_ASAN
  __sanitizer_start_switch_fiber(&impl_->fake_stack, impl_->caller_bottom, impl_->caller_size);
#endif
  switch_context(impl_->fiber_context, impl_->caller_context);
#ifdef TAMROK_FIBER_ASAN
  __sanitizer_finish_switch_fiber(impl_->fake_stack, &impl_->caller_bottom, &impl_->caller_size);
#endif
}

void Fiber::entry(Fiber* fiber) {
#ifdef TAMROK_FIBER_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &fiber->impl_->caller_bottom,
                                  &fiber->impl_->caller_size);
#endif
  if (!fiber->cancel_requested_) {
    try {
      fiber->body_();
    } catch (const FiberCancelled&) {
      // The unwinding a cancellation asked for is complete.
    } catch (...) {
      // Nothing above this frame could catch it: hand it to the resumer.
      fiber->error_ = std::current_exception();
    }
  }
  fiber->finished_ = true;
  Impl& impl = *fiber->impl_;
#ifdef TAMROK_FIBER_ASAN
  // Null: this stack's fake frames die with the fiber.
  __sanitizer_start_switch_fiber(nullptr, impl.caller_bottom, impl.caller_size);
#endif
  // This stack is never switched back to: its context is saved nowhere that matters.
  Context abandoned{};
  switch_context(abandoned, impl.caller_context);
  std::abort();  // unreachable
}

bool Fiber::resume() {
  if (finished_) return true;
  assert(!running_ && "a fiber cannot resume itself or a fiber that resumed it");
  started_ = true;
  switch_in();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return finished_;
}

void Fiber::yield() {
  Fiber* self = t_current;
  if (self == nullptr) return;
  // Cancelled while running: unwind now rather than be parked by a generation that no longer
  // wants it.
  if (self->cancel_requested_) {
    if (std::uncaught_exceptions() > 0) {
      // A destructor run by the unwinding wants to wait: throwing from it would terminate, and
      // switching away would park a stack nobody resumes.
      debug_log::errorf("game", "%s waited for a frame while its fiber was being cancelled",
                        self->name_);
      assert(false && "Fiber::yield while the cancelled fiber unwinds (see the session log)");
      return;
    }
    throw FiberCancelled{};
  }
  self->switch_out();
  if (self->cancel_requested_) throw FiberCancelled{};
}

void Fiber::cancel() {
  if (finished_) return;
  if (!started_) {
    started_ = true;
    finished_ = true;
    return;
  }
  cancel_requested_ = true;
  if (running_) return;  // its stack is in use; it unwinds at its next yield or hook return
  // One switch in: the pending yield throws and the body unwinds to its base. Code run by the
  // unwinding may not yield (Fiber::yield asserts, naming the routine), so the loop ends after
  // one round; it stays a loop so that a release build can never leave the fiber half unwound.
  while (!finished_) switch_in();
  if (error_) {
    try {
      std::rethrow_exception(std::exchange(error_, nullptr));
    } catch (const std::exception& e) {
      debug_log::errorf("game", "a cancelled routine ended with an exception: %s", e.what());
    } catch (...) {
      debug_log::errorf("game", "a cancelled routine ended with an exception");
    }
  }
}

void Fiber::cancel_running() {
  for (Fiber* fiber = t_current; fiber != nullptr; fiber = fiber->resumer_) {
    fiber->cancel_requested_ = true;
  }
}

}  // namespace tamrok::game
