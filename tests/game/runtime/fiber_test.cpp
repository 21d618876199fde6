// Fibers: the life of one fiber, cancellation and unwinding, exceptions, nesting, the stack
// pool and its guard page, and the per-thread current fiber.

#include "game/runtime/fiber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tamrok::game {
namespace {

// Sets a flag when destroyed: shows that a frame of the fiber's stack was unwound.
struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

TEST(Fiber, BodyThatReturnsAtOnceFinishesOnFirstResume) {
  Fiber* seen = nullptr;
  Fiber fiber([&] { seen = Fiber::current(); });
  EXPECT_FALSE(fiber.started());
  EXPECT_TRUE(fiber.resume());
  EXPECT_EQ(seen, &fiber) << "current() inside the body";
  EXPECT_TRUE(fiber.finished());
  EXPECT_EQ(Fiber::current(), nullptr) << "current() back on the main stack";
  EXPECT_TRUE(fiber.resume()) << "a finished fiber's resume";
}

TEST(Fiber, ResumeContinuesWhereTheBodyYielded) {
  std::vector<int> steps;
  Fiber fiber([&] {
    steps.push_back(1);
    Fiber::yield();
    steps.push_back(2);
    Fiber::yield();
    steps.push_back(3);
  });
  EXPECT_FALSE(fiber.resume());
  EXPECT_FALSE(fiber.resume());
  EXPECT_TRUE(fiber.resume());
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
}

TEST(Fiber, YieldOnTheMainStackReturnsAtOnce) {
  Fiber::yield();
  EXPECT_EQ(Fiber::current(), nullptr);
}

TEST(Fiber, CancelUnwindsASuspendedFiber) {
  bool unwound = false;
  bool ran_on = false;
  Fiber fiber([&] {
    Unwound guard{&unwound};
    Fiber::yield();
    ran_on = true;
  });
  ASSERT_FALSE(fiber.resume());
  fiber.cancel();
  EXPECT_TRUE(unwound) << "the destructor of the object live at the yield";
  EXPECT_TRUE(fiber.finished());
  EXPECT_TRUE(fiber.resume());
  EXPECT_FALSE(ran_on) << "the body went on after the yield";
  EXPECT_EQ(Fiber::current(), nullptr);
}

// A destructor that waits for a frame while its cancelled fiber unwinds: a throw from it would
// end the program with terminate. It is a fault of that code, reported with the routine's name.
struct WaitsWhenDestroyed {
  bool* returned;
  ~WaitsWhenDestroyed() {
    Fiber::yield();
    *returned = true;
  }
};

TEST(FiberDeathTest, AYieldWhileUnwindingNamesTheRoutine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    bool returned = false;
    Fiber fiber([&] {
      WaitsWhenDestroyed waits{&returned};
      Fiber::yield();
    });
    fiber.set_name("LoadTownScript");
    fiber.resume();
    fiber.cancel();
    return returned && fiber.finished();
  };
#ifdef NDEBUG
  EXPECT_TRUE(run()) << "the yield must return at once and the unwinding finish";
#else
  EXPECT_DEATH(run(), "Fiber::yield while the cancelled fiber unwinds");
#endif
}

TEST(Fiber, CancelBeforeStartNeverRunsTheBody) {
  bool ran = false;
  Fiber fiber([&] { ran = true; });
  fiber.cancel();
  EXPECT_TRUE(fiber.finished());
  EXPECT_TRUE(fiber.resume());
  EXPECT_FALSE(ran);
}

TEST(Fiber, DestroyingASuspendedFiberUnwindsIt) {
  bool unwound = false;
  {
    Fiber fiber([&] {
      Unwound guard{&unwound};
      Fiber::yield();
    });
    ASSERT_FALSE(fiber.resume());
  }
  EXPECT_TRUE(unwound);
}

TEST(Fiber, DestroyingASuspendedFiberFromAnotherFiberUnwindsIt) {
  bool unwound = false;
  auto inner = std::make_unique<Fiber>([&] {
    Unwound guard{&unwound};
    Fiber::yield();
  });
  ASSERT_FALSE(inner->resume());
  Fiber outer([&] { inner.reset(); });
  EXPECT_TRUE(outer.resume());
  EXPECT_TRUE(unwound) << "a started fiber freed without unwinding";
}

TEST(Fiber, AnExceptionLeavingTheBodyIsRethrownByResume) {
  Fiber fiber([] {
    Fiber::yield();
    throw std::runtime_error("table row 7: bad value");
  });
  ASSERT_FALSE(fiber.resume());
  try {
    fiber.resume();
    ADD_FAILURE() << "resume returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "table row 7: bad value");
  }
  EXPECT_TRUE(fiber.finished());
  EXPECT_EQ(Fiber::current(), nullptr);

  Fiber out_of_memory([] { throw std::bad_alloc(); });
  EXPECT_THROW(out_of_memory.resume(), std::bad_alloc);
}

TEST(Fiber, ResumingFromAFiberRestoresTheResumerAsCurrent) {
  Fiber* in_inner = nullptr;
  Fiber* after_inner = nullptr;
  Fiber inner([&] {
    in_inner = Fiber::current();
    Fiber::yield();
  });
  Fiber outer([&] {
    EXPECT_FALSE(inner.resume());
    after_inner = Fiber::current();
    Fiber::yield();
    EXPECT_TRUE(inner.resume());
  });
  EXPECT_FALSE(outer.resume());
  EXPECT_EQ(in_inner, &inner);
  EXPECT_EQ(after_inner, &outer);
  EXPECT_EQ(Fiber::current(), nullptr);
  EXPECT_TRUE(outer.resume());
  EXPECT_TRUE(inner.finished());
}

TEST(Fiber, CancelRunningUnwindsAtTheNextYieldWithoutSuspending) {
  bool unwound = false;
  Fiber fiber([&] {
    Unwound guard{&unwound};
    Fiber::cancel_running();
    Fiber::yield();
    ADD_FAILURE() << "the body went on past the yield";
  });
  EXPECT_TRUE(fiber.resume()) << "the fiber suspended instead of unwinding";
  EXPECT_TRUE(unwound);
}

TEST(Fiber, CancelOfARunningFiberWaitsForItsNextYield) {
  bool reached_yield = false;
  Fiber* self = nullptr;
  Fiber fiber([&] {
    self = Fiber::current();
    self->cancel();  // its own stack is in use: nothing can unwind it yet
    reached_yield = true;
    Fiber::yield();
  });
  EXPECT_TRUE(fiber.resume());
  EXPECT_TRUE(reached_yield);
  EXPECT_TRUE(fiber.cancel_requested());
}

// Stacks come back from the pool with frames of earlier fibers in them; a stack-hungry body run
// many times checks under AddressSanitizer that nothing of them is still poisoned.
TEST(Fiber, PooledStacksServeManyFibers) {
  int finished = 0;
  for (int i = 0; i < 300; ++i) {
    Fiber fiber([&, i] {
      volatile char scratch[8192];
      std::memset(const_cast<char*>(scratch), i & 0xFF, sizeof scratch);
      Fiber::yield();
      if (scratch[i % sizeof scratch] == static_cast<char>(i & 0xFF)) ++finished;
    });
    fiber.resume();
    if (i % 3 != 0) fiber.resume();  // every third one is unwound by its destructor
  }
  EXPECT_EQ(finished, 200);
}

int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  // Far deeper than any stack: the guard page stops it long before.
  if (depth > (1 << 30)) return frame[0];
  return recurse(depth + 1) + frame[0];
}

TEST(FiberDeathTest, AStackOverflowFaultsAtTheGuardPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Fiber fiber([] { recurse(0); }, 0x10000);
        fiber.resume();
      },
      "");
}

TEST(Fiber, EachThreadHasItsOwnCurrentFiber) {
  Fiber* seen_on_thread = reinterpret_cast<Fiber*>(1);
  bool thread_fiber_ran = false;
  Fiber fiber([&] {
    std::thread other([&] {
      seen_on_thread = Fiber::current();
      Fiber own([&] { thread_fiber_ran = Fiber::current() != nullptr; });
      own.resume();
    });
    other.join();
  });
  EXPECT_TRUE(fiber.resume());
  EXPECT_EQ(seen_on_thread, nullptr) << "another thread saw this thread's fiber as current";
  EXPECT_TRUE(thread_fiber_ran);
}

}  // namespace
}  // namespace tamrok::game
