#pragma once

// Coroutines with stacks of their own, for translated routines that wait for frames or call ROM
// code that has no native. A fiber runs on the thread that resumes it; `yield` hands control
// back to whoever resumed it, and the next `resume` continues exactly where it stopped.
//
// Contexts are switched by a register switch on x86-64 and arm64 (fiber_switch.h: no system call
// per switch) and by the operating system's user contexts (getcontext, makecontext, swapcontext)
// elsewhere. Stacks come from a per-thread pool and sit above an inaccessible guard page, so an
// overflow faults at once instead of corrupting the heap. Under AddressSanitizer every switch is
// announced to it.
//
// Unwinding: a cancelled fiber unwinds by `FiberCancelled`, thrown from its pending `yield`.
// Code that can run on a fiber lets that exception pass (it may run destructors; it never
// catches it or every exception). Any other exception that leaves a fiber's body is caught at
// the fiber's base and rethrown by `resume` on the resumer's stack.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace tamrok::game {

// Thrown inside a fiber to unwind it.
struct FiberCancelled {};

class Fiber {
 public:
  // The stack every fiber of the game gets.
  static constexpr std::size_t kStackSize = 0x40000;

  // The body does not run until the first `resume`.
  explicit Fiber(std::function<void()> body, std::size_t stack_size = kStackSize);
  // A started, unfinished fiber is unwound first (as `cancel` does), so that the objects on its
  // stack run their destructors.
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Starts or continues the body until it yields or ends. True when the fiber has finished.
  // An exception other than `FiberCancelled` that ended the body is rethrown here.
  bool resume();
  // Gives control back to the resumer. On the main stack (no fiber current) it returns at once.
  // Throws `FiberCancelled` when the fiber was cancelled, before switching away or on return.
  // Called by a destructor while the cancelled fiber unwinds, it is a fault of that code (a
  // throw from there would end the program): it asserts, naming the routine, and in a build
  // without asserts logs the fault and returns at once.
  static void yield();
  // Ends the fiber: a new one never runs; a suspended one is unwound to its base now; one that
  // is running (current, or resuming a fiber that is) is asked to unwind at its next `yield`
  // or hook return, since its stack is in use.
  void cancel();
  // The fiber whose body is running on this thread, or null on the main stack.
  static Fiber* current();
  // Asks the fiber running now, and the fibers that resumed it, to unwind at their next `yield`
  // or hook return. A new game generation uses it for a routine caught mid-run.
  static void cancel_running();
  // A pointer that follows the running context: a fiber starts with its first resumer's value,
  // keeps its own while it is switched out, and the resumer's value is back after every switch
  // out (yield, end or cancellation). The text-value scopes keep their chain here, since
  // routines yield with scopes open.
  static void*& local();

  // The routine the fiber runs, for reports ("a routine" unless set); the text must outlive it.
  void set_name(const char* name) { name_ = name; }
  const char* name() const { return name_; }

  bool started() const { return started_; }
  bool finished() const { return finished_; }
  bool cancel_requested() const { return cancel_requested_; }

  // The base of every fiber's stack (the contexts start here); public for the context code.
  static void entry(Fiber* fiber);

 private:
  struct Impl;

  void switch_in();
  void switch_out();

  std::unique_ptr<Impl> impl_;
  std::function<void()> body_;
  bool started_ = false;
  bool finished_ = false;
  bool cancel_requested_ = false;
  const char* name_ = "a routine";
  bool running_ = false;      // inside `resume` or `cancel`: its stack is in use
  Fiber* resumer_ = nullptr;  // the fiber current when this one was last switched in
  void* local_ = nullptr;     // this fiber's `local` while it is switched out
  bool local_taken_ = false;  // `local_` was taken from the first resumer
  std::exception_ptr error_;  // what ended the body, to be rethrown by `resume`
};

}  // namespace tamrok::game
