// The GPU timestamp slots of the Vulkan driver patch, run over a fake Vulkan: recorded command
// buffer writes, fences that signal on request and query results that may stay unavailable.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "sdl_ext/driver/tamrok_timing_slots.h"
}

namespace {

// Holds both what the slots did to the fake, as recorded writes and fence references, and what the
// fake will answer, as signals and query values. Tests change the answers between polls to play
// the progress of the GPU.
struct FakeGpu {
  std::vector<std::string> recorded;                       // command buffer writes, in order
  std::map<void*, bool> signalled;                         // fence -> signalled
  std::map<void*, int> references;                         // fence -> references held by the slots
  std::map<Uint32, std::pair<Uint64, Uint64>> timestamps;  // query pair start -> (start, end)
  std::map<Uint32, bool> unavailable;                      // query pair start -> never available
  int acquired = 0;
  int released = 0;

  // The lambdas capture nothing, so they convert to the C function pointers and find their object
  // through `user`. The table keeps the address of this object, which must therefore neither move
  // nor die while the table is in use.
  TamrokTimingOps ops() {
    TamrokTimingOps o{};
    o.user = this;
    o.write_start = [](void* user, void* cb, Uint32 first) {
      static_cast<FakeGpu*>(user)->recorded.push_back(
          "start cb" + std::to_string(reinterpret_cast<std::uintptr_t>(cb)) + " q" +
          std::to_string(first));
    };
    o.write_end = [](void* user, void* cb, Uint32 query) {
      static_cast<FakeGpu*>(user)->recorded.push_back(
          "end cb" + std::to_string(reinterpret_cast<std::uintptr_t>(cb)) + " q" +
          std::to_string(query));
    };
    o.fence_signalled = [](void* user, void* fence) {
      // Looking up an unknown fence inserts false, so a fence counts as not signalled until a test
      // sets it.
      return static_cast<FakeGpu*>(user)->signalled[fence];
    };
    o.read = [](void* user, Uint32 first, Uint64 out[4]) {
      auto* gpu = static_cast<FakeGpu*>(user);
      const auto it = gpu->timestamps.find(first);
      // A query pair that was given no values answers like one that is not ready, so a forgotten
      // timestamp shows up as a missing result and not as a time of zero.
      if (gpu->unavailable[first] || it == gpu->timestamps.end()) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return false;  // VK_NOT_READY
      }
      out[0] = it->second.first;
      // Each timestamp is followed by its own availability word: start, available, end, available.
      out[1] = 1;
      out[2] = it->second.second;
      out[3] = 1;
      return true;
    };
    o.fence_acquire = [](void* user, void* fence) {
      auto* gpu = static_cast<FakeGpu*>(user);
      ++gpu->references[fence];
      // The total only grows, unlike the count per fence above, so a test can check that as many
      // references were released as were taken.
      ++gpu->acquired;
    };
    o.fence_release = [](void* user, void* fence) {
      auto* gpu = static_cast<FakeGpu*>(user);
      --gpu->references[fence];
      ++gpu->released;
    };
    return o;
  }
};

// Turns a small number into an opaque handle. The fake uses such pointers as map keys or prints
// their number, and does not follow them.
void* handle(std::uintptr_t n) {
  return reinterpret_cast<void*>(n);
}

class TimingSlots : public ::testing::Test {
 protected:
  TimingSlots() {
    slots.valid_bits = 64;
    slots.period_ns = 2.0;  // 2 ns per tick
  }

  // Starts a timing on command buffer `cb`, submits it with fence `fence` and gives the fence's
  // query pair the tick values.
  void run(std::uintptr_t cb, std::uintptr_t fence, Uint64 id, Uint64 start, Uint64 end) {
    // A failed ASSERT in a helper leaves the helper alone; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(cb), id));
    submit(cb, fence);
    for (Uint32 i = 0; i < TAMROK_TIMING_SLOT_COUNT; ++i) {
      if (slots.slot[i].command_buffer == handle(cb) &&
          slots.slot[i].state == TAMROK_TIMING_SUBMITTED) {
        // Slot i owns the queries 2i and 2i + 1, and the map is keyed by the first: slot 3 finds
        // its values under 6. The state test passes over slots of the same command buffer that are
        // not submitted.
        gpu.timestamps[2 * i] = {start, end};
      }
    }
  }
  // Plays one submission in its two halves: the end timestamp has to be recorded while the command
  // buffer is still open, and the fence is known only once the queue has taken it.
  void submit(std::uintptr_t cb, std::uintptr_t fence) {
    TamrokTimingBeforeSubmit(&slots, &ops, handle(cb));
    TamrokTimingAfterSubmit(&slots, &ops, handle(cb), handle(fence));
  }
  // Polls until the first false, which may mean that no timing is left or that an unfinished one
  // holds back those behind it.
  std::vector<Uint64> drain() {
    std::vector<Uint64> ids;
    Uint64 id = 0;
    double ms = 0;
    while (TamrokTimingPoll(&slots, &ops, &id, &ms)) ids.push_back(id);
    return ids;
  }

  FakeGpu gpu;
  // Keeps a pointer to `gpu`, so that member is declared first.
  TamrokTimingOps ops = gpu.ops();
  TamrokTimingSlots slots{};
};

TEST_F(TimingSlots, ATimingCoversItsCommandBufferFromStartToSubmission) {
  run(7, 70, 42, 1000, 1000 + 500000);
  EXPECT_EQ(gpu.recorded, (std::vector<std::string>{"start cb7 q0", "end cb7 q1"}));
  Uint64 id = 0;
  double ms = 0;
  EXPECT_FALSE(TamrokTimingPoll(&slots, &ops, &id, &ms)) << "the fence has not signalled yet";
  gpu.signalled[handle(70)] = true;
  ASSERT_TRUE(TamrokTimingPoll(&slots, &ops, &id, &ms));
  EXPECT_EQ(id, 42u);
  EXPECT_DOUBLE_EQ(ms, 1.0) << "500,000 ticks of 2 ns";
  EXPECT_EQ(gpu.references[handle(70)], 0) << "the slot's fence reference is dropped";
  EXPECT_EQ(slots.slot[0].state, static_cast<Uint32>(TAMROK_TIMING_FREE));
}

TEST_F(TimingSlots, ValidBitsMaskATimestampThatWrapped) {
  slots.valid_bits = 36;
  const Uint64 top = (Uint64{1} << 36) - 10;
  run(1, 10, 5, top, 90);  // the counter passed 2^36 during the work: 100 ticks
  gpu.signalled[handle(10)] = true;
  Uint64 id = 0;
  double ms = 0;
  ASSERT_TRUE(TamrokTimingPoll(&slots, &ops, &id, &ms));
  // Subtracting the 64-bit numbers directly would give a value close to 2^64. Kept to 36 bits, 90
  // - (2^36 - 10) is 100 ticks, or 200 ns.
  EXPECT_DOUBLE_EQ(ms, 100 * 2.0 / 1e6);
}

TEST_F(TimingSlots, OneTimingAtATimePerCommandBuffer) {
  ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(3), 1));
  EXPECT_TRUE(TamrokTimingStart(&slots, &ops, handle(3), 2)) << "a second start succeeds";
  EXPECT_EQ(gpu.recorded.size(), 1u) << "but records nothing";
  submit(3, 30);
  // The first timing took slot 0, so its queries start at 0; the second start took no slot.
  gpu.timestamps[0] = {0, 10};
  gpu.signalled[handle(30)] = true;
  EXPECT_EQ(drain(), (std::vector<Uint64>{1})) << "only the first identifier is ever reported";
}

TEST_F(TimingSlots, SeventeenthUnpolledTimingIsRefused) {
  for (std::uintptr_t i = 1; i <= TAMROK_TIMING_SLOT_COUNT; ++i) {
    ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(i), i)) << "timing " << i;
  }
  // With nothing polled no slot comes free, so one start beyond the slot count has to fail, and it
  // must not record a write for a timing it cannot keep.
  EXPECT_FALSE(TamrokTimingStart(&slots, &ops, handle(99), 99));
  EXPECT_EQ(gpu.recorded.size(), static_cast<std::size_t>(TAMROK_TIMING_SLOT_COUNT));
}

TEST_F(TimingSlots, ResultsComeOutInIdentifierOrder) {
  // Slots 0, 1 and 2 hold the identifiers 8, 3 and 5, so neither the order of the slots nor that
  // of the submissions gives the expected result.
  run(1, 10, 8, 0, 10);
  run(2, 20, 3, 0, 10);
  run(3, 30, 5, 0, 10);
  gpu.signalled[handle(10)] = true;
  gpu.signalled[handle(30)] = true;
  EXPECT_EQ(drain(), std::vector<Uint64>{}) << "identifier 3 is not finished; 5 and 8 wait";
  gpu.signalled[handle(20)] = true;
  EXPECT_EQ(drain(), (std::vector<Uint64>{3, 5, 8}));
  EXPECT_EQ(gpu.acquired, gpu.released) << "every fence reference came back";
}

TEST_F(TimingSlots, EqualIdentifiersComeOutLowerSlotFirst) {
  // Both timings carry identifier 4; their lengths of 10 and 30 ticks show which slot was
  // reported.
  run(1, 10, 4, 0, 10);
  run(2, 20, 4, 0, 30);
  gpu.signalled[handle(10)] = true;
  gpu.signalled[handle(20)] = true;
  Uint64 id = 0;
  double ms = 0;
  ASSERT_TRUE(TamrokTimingPoll(&slots, &ops, &id, &ms));
  EXPECT_DOUBLE_EQ(ms, 10 * 2.0 / 1e6) << "slot 0's timing first";
}

TEST_F(TimingSlots, ANeverAvailableQueryIsGivenUpAndTheRingMovesOn) {
  run(1, 10, 1, 0, 10);
  run(2, 20, 2, 0, 10);
  gpu.unavailable[0] = true;  // identifier 1's results never arrive
  gpu.signalled[handle(10)] = true;
  gpu.signalled[handle(20)] = true;
  // A drain that delivers nothing makes a single poll, so each pass adds one miss to identifier 1.
  // The loop stops one miss short of the limit, and the drain after it makes the last.
  for (int poll = 1; poll < TAMROK_TIMING_MAX_MISSES; ++poll) {
    EXPECT_EQ(drain(), std::vector<Uint64>{}) << "poll " << poll << " still waits for 1";
  }
  EXPECT_EQ(drain(), (std::vector<Uint64>{2})) << "1 is given up, 2 is delivered";
  EXPECT_EQ(gpu.references[handle(10)], 0);
  for (const TamrokTimingSlot& s : slots.slot) {
    EXPECT_EQ(s.state, static_cast<Uint32>(TAMROK_TIMING_FREE));
  }
}

TEST_F(TimingSlots, ACancelledOrRecycledCommandBufferFreesItsOpenTiming) {
  for (std::uintptr_t i = 1; i <= TAMROK_TIMING_SLOT_COUNT; ++i) {
    ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(i), i));
  }
  TamrokTimingForget(&slots, &ops, handle(4));
  EXPECT_TRUE(TamrokTimingStart(&slots, &ops, handle(50), 50)) << "the cancelled slot is free";
  submit(4, 40);  // the cancelled command buffer's later use does not revive identifier 4
  // Command buffer 4 was started fourth and so had slot 3, whose queries start at 6. Even with
  // values and a signalled fence in place, nothing may be reported, since the other timings are
  // still open.
  gpu.timestamps[6] = {0, 10};
  gpu.signalled[handle(40)] = true;
  EXPECT_EQ(drain(), std::vector<Uint64>{});
}

TEST_F(TimingSlots, AFailedSubmissionLeavesTheTimingOpen) {
  ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(1), 1));
  TamrokTimingBeforeSubmit(&slots, &ops, handle(1));  // the queue refused: no AfterSubmit
  // Only the second half of a submission moves a slot on to submitted. Without it the slot has no
  // fence to wait for, and polling passes it by.
  EXPECT_EQ(slots.slot[0].state, static_cast<Uint32>(TAMROK_TIMING_OPEN));
  EXPECT_EQ(drain(), std::vector<Uint64>{});
}

TEST_F(TimingSlots, ReleasingDropsEveryFenceReference) {
  run(1, 10, 1, 0, 10);
  run(2, 10, 2, 0, 10);
  ASSERT_TRUE(TamrokTimingStart(&slots, &ops, handle(3), 3));
  // Both submitted timings share fence 10 and hold a reference of their own. The third is still
  // open and holds none, so the count is 2.
  EXPECT_EQ(gpu.references[handle(10)], 2);
  TamrokTimingReleaseAll(&slots, &ops);
  EXPECT_EQ(gpu.references[handle(10)], 0);
  EXPECT_EQ(drain(), std::vector<Uint64>{});
}

}  // namespace
