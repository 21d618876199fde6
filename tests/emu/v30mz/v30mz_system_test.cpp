// The V30MZ's interrupt side: external interrupts, HLT, the one-instruction interrupt shadow,
// single-stepping, interrupted repeated strings, reset, and a step path that never allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"
#include "support/cartridge_image.h"

// Counts heap allocations while `g_count_allocations` is set (for the allocation test below).
namespace {
// Drives the CPU through short machine-code programs on a flat test bus and checks registers,
// pushed stack words and cycle counts after individual steps. The fixture places main code and
// interrupt handlers in separate segments and fills in the vector table, so a changed CS shows
// that an interrupt or trap was taken. External interrupts are injected by calling interrupt()
// between steps. A separate bus records whether each read was a code fetch. The replaced global
// operators new and delete serve the whole test program, but count only while the flag here is
// set.
std::atomic<bool> g_count_allocations{false};
// Atomic because the replaced operators can be called from any thread.
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that through inlining and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_count_allocations.load(std::memory_order_relaxed)) ++g_allocations;
  // malloc(0) may return null, which would look like a failed allocation, while operator new must
  // return a valid pointer even for size 0.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  // Forwarding to the scalar form means an array allocation is counted exactly once.
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  // The size is not needed, since free finds the block from its pointer.
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace tamrok::test {
namespace {

using emu::V30MZ;

// Code starts at linear 0x4000 and handlers at 0x5000, clear of the vector table at 0x0000-0x03FF
// and of the stack that grows down from 0x2000.
constexpr std::uint16_t kCodeSegment = 0x0400;
constexpr std::uint16_t kHandlerSegment = 0x0500;

class V30mzSystem : public ::testing::Test {
 protected:
  V30mzSystem() {
    cpu.bus = &bus;
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.ip = 0;
    cpu.sp = 0x2000;
  }

  void code(std::initializer_list<std::uint8_t> bytes) {
    bus.load(V30MZ::linear(kCodeSegment, 0), bytes);
  }
  // Points `vector` at kHandlerSegment:offset, where the handler's code is placed.
  void handler(std::uint8_t vector, std::uint16_t offset,
               std::initializer_list<std::uint8_t> bytes) {
    // A vector table entry is four bytes, offset first and then segment: vector 0x28 has its
    // offset at 0x00A0 and its segment at 0x00A2.
    bus.poke16(vector * 4u, offset);
    bus.poke16(vector * 4u + 2, kHandlerSegment);
    bus.load(V30MZ::linear(kHandlerSegment, offset), bytes);
  }
  // Counts words up from the top of the stack. Right after an interrupt, index 0 is the pushed IP,
  // 1 is CS and 2 is FLAGS. The cast makes the offset wrap within 64 KiB.
  std::uint16_t stack_word(int index) const {
    return bus.peek16(V30MZ::linear(cpu.ss, static_cast<std::uint16_t>(cpu.sp + 2 * index)));
  }

  V30MZTestBus bus;
  V30MZ cpu;
};

TEST_F(V30mzSystem, ResetState) {
  // Every field checked below, apart from CS, is first given a value that reset must replace, or
  // in the case of `cycles` must keep.
  cpu.ax = cpu.bx = cpu.ds = cpu.ip = 0x1234;
  cpu.flags = 0x0FD5;
  cpu.halted = true;
  cpu.repeat_resume = cpu.interrupt_inhibit = true;
  cpu.segment_override = 2;
  cpu.repeat_prefix = 0xF3;
  cpu.expected_fetch = 0x4000;
  cpu.queue_flushed = false;
  cpu.cycles = 777;
  cpu.reset();
  EXPECT_EQ(cpu.ax, 0);
  EXPECT_EQ(cpu.bx, 0);
  EXPECT_EQ(cpu.ds, 0);
  EXPECT_EQ(cpu.ip, 0);
  EXPECT_EQ(cpu.flags, 0);
  // FFFF:0000 is linear 0xFFFF0, the last 16 bytes of the address space, where execution starts
  // after reset.
  EXPECT_EQ(cpu.cs, 0xFFFF);
  EXPECT_FALSE(cpu.halted);
  EXPECT_FALSE(cpu.repeat_resume);
  EXPECT_FALSE(cpu.interrupt_inhibit);
  EXPECT_EQ(cpu.segment_override, -1);
  EXPECT_EQ(cpu.repeat_prefix, 0);
  EXPECT_EQ(cpu.expected_fetch, V30MZ::kNoFetch);
  EXPECT_TRUE(cpu.queue_flushed);
  EXPECT_EQ(cpu.cycles, 777u) << "reset keeps the cycle total";
}

TEST_F(V30mzSystem, RegisterBlockIsInInstructionOrder) {
  const emu::V30MZRegisters& regs = cpu.registers();
  // Reads the registers as 14 consecutive words, so reordering, widening or padding the fields of
  // the block breaks this test.
  const auto* words = reinterpret_cast<const std::uint16_t*>(&regs);
  cpu.ax = 1;
  cpu.cx = 2;
  cpu.dx = 3;
  cpu.bx = 4;
  cpu.sp = 5;
  cpu.bp = 6;
  cpu.si = 7;
  cpu.di = 8;
  cpu.es = 9;
  cpu.cs = 10;
  cpu.ss = 11;
  cpu.ds = 12;
  cpu.ip = 13;
  cpu.flags = 14;
  for (int i = 0; i < 14; ++i) EXPECT_EQ(words[i], i + 1) << "register block word " << i;
  EXPECT_EQ(static_cast<const void*>(&regs), static_cast<const void*>(&cpu));
  // Byte register numbers 0-3 name the low halves of AX, CX, DX and BX, and 4-7 the high halves,
  // so number 4 changes only the upper byte of AX.
  cpu.set_reg8(4, 0xAB);  // AH
  cpu.set_reg8(3, 0xCD);  // BL
  EXPECT_EQ(cpu.ax, 0xAB01);
  EXPECT_EQ(cpu.bx, 0x00CD);
  EXPECT_EQ(cpu.reg8(7), 0x00);  // BH
}

TEST_F(V30mzSystem, HaltWaitsOneCycleAStepUntilAnInterrupt) {
  code({0xF4, 0x90});
  handler(0x28, 0x0010, {0x90});
  cpu.flags = V30MZ::kIF | V30MZ::kCF;
  cpu.step();
  ASSERT_TRUE(cpu.halted);
  const std::uint64_t before = cpu.cycles;
  EXPECT_EQ(cpu.step(), 1);
  EXPECT_EQ(cpu.step(), 1);
  EXPECT_EQ(cpu.cycles, before + 2);
  EXPECT_EQ(cpu.ip, 1) << "a halted CPU stays after its HLT";

  // Set by hand to show that interrupt() enters the handler even during a shadow and clears it;
  // respecting the shadow is left to the caller.
  cpu.interrupt_inhibit = true;
  EXPECT_EQ(cpu.interrupt(0x28), V30MZ::kInterruptCycles);
  EXPECT_EQ(cpu.cycles, before + 2 + 33);
  EXPECT_FALSE(cpu.halted);
  EXPECT_FALSE(cpu.interrupt_inhibit);
  EXPECT_EQ(cpu.expected_fetch, V30MZ::kNoFetch);
  EXPECT_TRUE(cpu.queue_flushed);
  EXPECT_EQ(cpu.cs, kHandlerSegment);
  EXPECT_EQ(cpu.ip, 0x0010);
  EXPECT_EQ(cpu.flags, V30MZ::kCF) << "IF and TF are cleared on entry";
  EXPECT_EQ(stack_word(0), 1) << "pushed IP: the instruction after HLT";
  EXPECT_EQ(stack_word(1), kCodeSegment);
  // IF | CF is 0x0201; adding bit 1 and bits 12-15 gives 0xF203.
  EXPECT_EQ(stack_word(2), 0xF203) << "pushed FLAGS with bits 1 and 12-15 set";
  EXPECT_EQ(cpu.sp, 0x1FFA);
  EXPECT_EQ(cpu.step(), 2) << "the handler's first instruction starts with an empty queue";
}

TEST_F(V30mzSystem, InterruptShadow) {
  struct Row {
    const char* what;
    std::initializer_list<std::uint8_t> bytes;
    std::uint16_t flags;
    bool inhibits;
  };
  // Enabling interrupts starts a shadow only when IF goes from clear to set. In the second row the
  // modrm byte 0xF0 has 6 in its register field, and only its low two bits count, which gives 2,
  // SS. The POPF rows push 0x0200, the IF bit, first.
  const Row rows[] = {
      {"mov ss, ax", {0x8E, 0xD0}, 0, true},
      {"mov ss through segment field 6", {0x8E, 0xF0}, 0, true},
      {"mov ds, ax", {0x8E, 0xD8}, 0, false},
      {"pop ss", {0x17}, 0, true},
      {"pop ds", {0x1F}, 0, false},
      {"sti with IF clear", {0xFB}, 0, true},
      {"sti with IF set", {0xFB}, V30MZ::kIF, false},
      {"popf setting IF", {0x68, 0x00, 0x02, 0x9D}, 0, true},
      {"popf keeping IF", {0x68, 0x00, 0x02, 0x9D}, V30MZ::kIF, false},
      {"cli", {0xFA}, V30MZ::kIF, false},
  };
  for (const Row& row : rows) {
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.sp = 0x2000;
    cpu.flags = row.flags;
    bus.load(V30MZ::linear(kCodeSegment, 0), row.bytes);
    bus.load(V30MZ::linear(kCodeSegment, static_cast<std::uint16_t>(row.bytes.size())),
             {0x90, 0x90});
    // Length 4 identifies the PUSH and POPF rows, so another row of four bytes would also get this
    // extra step.
    if (row.bytes.size() == 4) cpu.step();  // the PUSH before POPF
    cpu.step();
    EXPECT_EQ(cpu.interrupt_inhibit, row.inhibits) << row.what;
    cpu.step();
    EXPECT_FALSE(cpu.interrupt_inhibit) << row.what << ": the shadow lasts one instruction";
  }
}

TEST_F(V30mzSystem, SingleStepTrapsAfterEachInstruction) {
  // pushf ; pop ax ; or ah, 1 ; push ax ; popf (sets TF) ; nop ; nop
  code({0x9C, 0x58, 0x80, 0xCC, 0x01, 0x50, 0x9D, 0x90, 0x90});
  handler(1, 0x0020, {0xCF});  // iret
  // Setting bit 0 of AH sets bit 8 of the pushed flags, which is TF. The five instructions take 7
  // bytes, so IP ends at 7.
  for (int i = 0; i < 5; ++i) cpu.step();
  EXPECT_EQ(cpu.cs, kCodeSegment) << "the POPF that sets TF does not trap itself";
  EXPECT_EQ(cpu.ip, 7);
  EXPECT_TRUE(cpu.flag(V30MZ::kTF));
  // One step covers both the instruction and the trap entry. The trap depends on TF as it was
  // before the instruction, which is why neither the POPF above nor the IRET below traps.
  cpu.step();  // nop, then the trap
  EXPECT_EQ(cpu.cs, kHandlerSegment);
  EXPECT_EQ(cpu.ip, 0x0020);
  EXPECT_FALSE(cpu.flag(V30MZ::kTF));
  EXPECT_EQ(stack_word(0), 8) << "the trap returns after the stepped instruction";
  EXPECT_EQ(stack_word(2) & V30MZ::kTF, V30MZ::kTF);
  cpu.step();  // iret restores TF; the IRET itself was run with TF clear
  EXPECT_EQ(cpu.cs, kCodeSegment);
  EXPECT_EQ(cpu.ip, 8);
  cpu.step();  // the second nop traps again
  EXPECT_EQ(cpu.cs, kHandlerSegment);
  EXPECT_EQ(stack_word(0), 9);
}

TEST_F(V30mzSystem, SingleStepInsideARepeatReturnsToThePrefix) {
  // rep stosb with CX = 2 and TF set; the trap handler starts with a string instruction that
  // must not inherit the interrupted REP prefix.
  code({0xF3, 0xAA, 0x90});
  handler(1, 0x0000, {0xAA, 0xCF});  // stosb ; iret
  cpu.flags = V30MZ::kTF;
  cpu.cx = 2;
  cpu.di = 0x0100;
  cpu.es = 0x0060;
  cpu.step();  // first element, then the trap
  EXPECT_EQ(cpu.cs, kHandlerSegment);
  EXPECT_FALSE(cpu.repeat_resume);
  EXPECT_EQ(stack_word(0), 0) << "the trap returns to the REP prefix";
  EXPECT_EQ(cpu.cx, 1);
  cpu.step();  // the handler's STOSB: one element, no repeat
  // CX stays 1 because a STOSB without a prefix does not count; had the REP carried over into the
  // handler, CX would drop to 0.
  EXPECT_EQ(cpu.cx, 1);
  EXPECT_EQ(cpu.ip, 1);
  EXPECT_EQ(cpu.repeat_prefix, 0);
}

TEST_F(V30mzSystem, InterruptedRepeatRestartsAtItsPrefixes) {
  // es: rep movsb with CX = 3 at offset 0x10: three steps; an interrupt after the second
  // returns to the first prefix byte with CX = 1.
  bus.load(V30MZ::linear(kCodeSegment, 0x10), {0x26, 0xF3, 0xA4, 0x90});
  handler(0x10, 0x0000, {0xCF});
  bus.load(0x0600, {'a', 'b', 'c'});
  cpu.ip = 0x10;
  // DS stays 0, so if the override were lost on the restart, the last element would be read from
  // linear 0x0002 and not from 0x0602, where 'c' is.
  cpu.es = 0x0060;  // source by override and destination both in ES
  cpu.si = 0x0000;
  cpu.di = 0x0100;
  cpu.cx = 3;
  cpu.step();
  EXPECT_TRUE(cpu.repeat_resume);
  EXPECT_EQ(cpu.ip, 0x12) << "a repeating element steps back onto the opcode";
  EXPECT_EQ(cpu.instruction_start, 0x10);
  cpu.step();
  EXPECT_EQ(cpu.cx, 1);
  EXPECT_TRUE(cpu.repeat_resume);

  // IF is clear here and the handler is entered all the same: interrupt() does not test IF itself.
  cpu.interrupt(0x10);
  EXPECT_FALSE(cpu.repeat_resume);
  EXPECT_EQ(stack_word(0), 0x10) << "pushed IP: the first prefix of the repeated instruction";
  cpu.step();  // iret
  EXPECT_EQ(cpu.ip, 0x10);
  cpu.step();  // the last element, with the override and prefix decoded afresh
  EXPECT_EQ(cpu.cx, 0);
  EXPECT_FALSE(cpu.repeat_resume);
  EXPECT_EQ(cpu.ip, 0x13);
  EXPECT_EQ(bus.peek(0x0700), 'a');
  EXPECT_EQ(bus.peek(0x0701), 'b');
  EXPECT_EQ(bus.peek(0x0702), 'c');
}

TEST_F(V30mzSystem, ExceptionsPushTheAddressAfterTheInstruction) {
  struct Row {
    const char* what;
    std::initializer_list<std::uint8_t> bytes;
    std::uint8_t vector;
    std::uint16_t flags;
  };
  const Row rows[] = {
      {"div bl by zero", {0xF6, 0xF3}, 0, 0},  {"aam 0", {0xD4, 0x00}, 0, 0},
      {"into with OF", {0xCE}, 4, V30MZ::kOF}, {"int3", {0xCC}, 3, 0},
      {"int 0x40", {0xCD, 0x40}, 0x40, 0},     {"bound outside", {0x62, 0x06, 0x00, 0x01}, 5, 0},
  };
  for (const Row& row : rows) {
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.sp = 0x2000;
    // TF is set to show that no single-step trap is added on top of the exception; IP would then
    // not be at the handler's first byte.
    cpu.flags = row.flags | V30MZ::kIF | V30MZ::kTF;
    cpu.ax = 0x0040;  // BOUND compares AX = 64 with [0x0100] = 0 .. [0x0102] = 16
    // These four bytes are also the table entry of vector 0x40 (0x40 * 4 = 0x0100). They must be
    // written before handler(), or the `int 0x40` row would jump through the bounds, and again for
    // each row, so that BOUND does not see that row's vector.
    bus.poke16(0x0100, 0);
    bus.poke16(0x0102, 16);
    bus.load(V30MZ::linear(kCodeSegment, 0), row.bytes);
    handler(row.vector, 0x0040, {0xF4});
    cpu.step();
    EXPECT_EQ(cpu.cs, kHandlerSegment) << row.what;
    EXPECT_EQ(cpu.ip, 0x0040) << row.what;
    // The bytes start at offset 0, so the address after the instruction equals its length, for
    // example 4 for BOUND. This holds for the divide error too, which does not return to the DIV
    // itself.
    EXPECT_EQ(stack_word(0), row.bytes.size()) << row.what;
    EXPECT_EQ(stack_word(1), kCodeSegment) << row.what;
    EXPECT_EQ(cpu.flags & (V30MZ::kIF | V30MZ::kTF), 0) << row.what;
    EXPECT_EQ(cpu.ax & 0xFF, 0x40) << row.what << ": AL is unchanged";
  }
}

TEST_F(V30mzSystem, IretKeepsOnlyFlagBits) {
  code({0xCF});
  // IRET pops IP, CS and FLAGS in this order, 6 bytes in all, which takes SP from 0x1FFA to
  // 0x2000.
  bus.poke16(0x1FFA, 0x0040);           // IP
  bus.poke16(0x1FFC, kHandlerSegment);  // CS
  bus.poke16(0x1FFE, 0xF02A);           // FLAGS: bits that hold no flag
  cpu.sp = 0x1FFA;
  cpu.step();
  EXPECT_EQ(cpu.flags, 0x0000) << "bits 1, 3, 5 and 12-15 are no flags";
  EXPECT_EQ(cpu.cs, kHandlerSegment);
  EXPECT_EQ(cpu.ip, 0x0040);
  EXPECT_EQ(cpu.sp, 0x2000);
}

// Tells the machine's bus trace code fetches ('F') from data reads ('R').
class FetchTracingBus final : public emu::Bus {
 public:
  explicit FetchTracingBus(const V30MZ& cpu) : cpu_(cpu) {}
  std::uint8_t read8(std::uint32_t address) override {
    // Samples the CPU's `fetching` flag during the read, so the CPU has to set it before it calls
    // the bus.
    trace.push_back({address, cpu_.fetching});
    return memory[address & 0xFFFF];
  }
  void write8(std::uint32_t address, std::uint8_t value) override {
    memory[address & 0xFFFF] = value;
  }
  std::uint8_t in8(std::uint16_t) override { return 0; }
  void out8(std::uint16_t, std::uint8_t) override {}

  struct Read {
    std::uint32_t address;
    bool fetching;
    bool operator==(const Read&) const = default;
  };
  std::vector<Read> trace;
  std::uint8_t memory[0x10000] = {};

 private:
  // Only a reference, so the CPU must outlive the bus; the test declares the CPU first.
  const V30MZ& cpu_;
};

TEST(V30mzFetching, CodeReadsAreMarkedAsFetches) {
  V30MZ cpu;
  FetchTracingBus tracing(cpu);
  cpu.bus = &tracing;
  cpu.reset();
  cpu.cs = 0x0100;
  cpu.ip = 0;
  // es: mov ax, [0x0200]
  for (const std::uint8_t b : {0x26, 0xA1, 0x00, 0x02}) tracing.memory[0x1000 + cpu.ip++] = b;
  cpu.ip = 0;
  cpu.step();
  // Four code bytes, prefix included, are followed by the two bytes of the data word, low byte
  // first. ES is 0 after reset, so the operand is at linear 0x0200.
  const std::vector<FetchTracingBus::Read> expected = {{0x1000, true},  {0x1001, true},
                                                       {0x1002, true},  {0x1003, true},
                                                       {0x0200, false}, {0x0201, false}};
  EXPECT_EQ(tracing.trace, expected);
  EXPECT_FALSE(cpu.fetching);
}

TEST_F(V30mzSystem, StepPathNeverAllocates) {
  const std::vector<std::uint8_t> image = load_cartridge("v30mz_bench_mix");
  ASSERT_FALSE(image.empty());
  bus.map_cartridge(image);
  // Recording would append to a vector on every port write, and its growth past the reserved 256
  // entries would be counted as an allocation.
  bus.record_ports = false;
  cpu.reset();
  cpu.cs = 0xFFFF;  // the cartridge's reset jump
  g_allocations = 0;
  g_count_allocations = true;
  ::operator delete(::operator new(16));  // the counter itself works (a call, never elided)
  EXPECT_EQ(g_allocations.load(), 1);
  // Discards the self-check's allocation, so the loop starts from zero.
  g_allocations = 0;
  for (int i = 0; i < 200000; ++i) {
    cpu.step();
    // Interrupts at i = 0 and then every 1024 steps, 196 times in all, so interrupt entry is
    // covered by the count as well.
    if ((i & 1023) == 0) cpu.interrupt(0x20);
  }
  // Counting stops before the final checks, so allocations made by the test framework are not
  // included.
  g_count_allocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_FALSE(cpu.halted) << "the mix runs forever";
}

}  // namespace
}  // namespace tamrok::test
