// The machine loop's table of decoded instructions against the interpreter's own fetching: every
// opcode, with every modrm byte where it takes one, behind each kind of prefix, run from the same
// state once by `step_running` and once through the table, leaves the same CPU state, cycles and
// stores, also for the element of a repeated string instruction that follows. One table serves
// every case at the same address, so each case also finds the entry its predecessor left there,
// decoded from other bytes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_decoded.h"
#include "emu/v30mz/v30mz_decoded_step.h"
#include "emu/wsc/bus.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;

// 1 MiB of memory, read through direct pages as the machine's loop reads it, every store and
// port write recorded.
class FlatBus final : public emu::Bus {
 public:
  FlatBus() : memory(0x100000, 0) {
    for (std::size_t segment = 0; segment < pages.size(); ++segment) {
      pages[segment] = memory.data() + segment * 0x10000;
    }
  }
  std::uint8_t read8(std::uint32_t address) override { return memory[address & 0xFFFFF]; }
  void write8(std::uint32_t address, std::uint8_t value) override {
    writes.emplace_back(address & 0xFFFFF, value);
    memory[address & 0xFFFFF] = value;
  }
  std::uint8_t in8(std::uint16_t port) override { return static_cast<std::uint8_t>(port * 7); }
  void out8(std::uint16_t port, std::uint8_t value) override {
    writes.emplace_back(0x100000u | port, value);
  }
  // Back to all zeros, from the bytes a case placed and stored.
  void clear(std::uint32_t start, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) memory[(start + i) & 0xFFFFF] = 0;
    for (const auto& [address, value] : writes) {
      if (address < memory.size()) memory[address] = 0;
    }
    writes.clear();
  }

  std::vector<std::uint8_t> memory;
  emu::ReadPages pages{};
  std::vector<std::pair<std::uint32_t, std::uint8_t>> writes;
};

struct Outcome {
  std::array<std::uint16_t, 14> registers{};
  std::uint64_t cycles = 0;
  int returned = 0;
  // The decode and cycle state a later step, an interrupt or a snapshot reads (the modrm operand,
  // the opcode and the bytes fetched are each step's own).
  std::array<std::int32_t, 7> decode{};
  std::array<bool, 5> bits{};
  std::vector<std::pair<std::uint32_t, std::uint8_t>> writes;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome(const V30MZ& cpu, int returned, const FlatBus& bus) {
  Outcome o;
  std::memcpy(o.registers.data(), &cpu.registers(), sizeof o.registers);
  o.cycles = cpu.cycles;
  o.returned = returned;
  o.decode = {cpu.segment_override,
              cpu.repeat_prefix,
              cpu.instruction_start,
              static_cast<std::int32_t>(cpu.expected_fetch),
              static_cast<std::int32_t>(cpu.queue_fill),
              cpu.mem_cycles,
              cpu.misaligned};
  o.bits = {cpu.halted, cpu.repeat_resume, cpu.interrupt_inhibit, cpu.queue_flushed,
            cpu.mul_overflow};
  o.writes = bus.writes;
  return o;
}

struct Case {
  std::vector<std::uint8_t> bytes;
  std::uint16_t ip;
  int variant;  // picks flags, registers and the queue's state
  std::uint16_t cs = 0x4000;
};

class V30mzDecoded : public ::testing::Test {
 protected:
  // Runs `c` for two steps on a fresh CPU, by `step_running` or through the table.
  Outcome run(const Case& c, bool through_table) {
    FlatBus& bus = through_table ? table_bus_ : reference_bus_;
    const std::uint32_t start = V30MZ::linear(c.cs, c.ip);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      bus.memory[(start + i) & 0xFFFFF] = c.bytes[i];
    }
    V30MZ cpu;
    cpu.bus = &bus;
    cpu.reset();
    cpu.read_pages = &bus.pages;
    cpu.cs = c.cs;
    cpu.ip = c.ip;
    cpu.ss = 0x2000;
    cpu.ds = 0x3000;
    cpu.es = 0x5000;
    const int v = c.variant;
    cpu.ax = static_cast<std::uint16_t>(0x8181 + v * 0x1111);
    cpu.cx = 2;  // a repeated string instruction runs twice, a LOOP is taken
    cpu.dx = 0x00F0;
    cpu.bx = static_cast<std::uint16_t>(0xFFF0 + v);
    cpu.sp = 0x0100;
    cpu.bp = 0x7FFF;
    cpu.si = static_cast<std::uint16_t>(0x0011 * v);
    cpu.di = 0xFFFE;
    constexpr std::array<std::uint16_t, 4> kFlags = {0x0002, 0x0CD7, 0x0041, 0x0480};
    cpu.flags = kFlags[static_cast<std::size_t>(v % 4)];
    if (v % 3 == 0) {
      cpu.expected_fetch = start;  // the queue holds the instruction
      cpu.queue_fill = (start & ~1u) + 2 * static_cast<std::uint32_t>(v % 5);
      cpu.queue_flushed = false;
    }
    int returned = 0;
    for (int step = 0; step < 2; ++step) {
      returned +=
          through_table ? cpu.step_through(bus.pages, table_) : cpu.step_running<true>(&bus.pages);
    }
    Outcome result = outcome(cpu, returned, bus);
    bus.clear(start, c.bytes.size());
    return result;
  }

  void expect_same(const Case& c) {
    const Outcome reference = run(c, false);
    const Outcome table = run(c, true);
    if (!(reference == table)) {
      std::string bytes;
      for (const std::uint8_t b : c.bytes) bytes += " " + std::to_string(b);
      ADD_FAILURE() << "bytes" << bytes << " at " << c.cs << ":" << c.ip << " (variant "
                    << c.variant << "): cycles " << reference.cycles << " vs " << table.cycles
                    << ", IP " << reference.registers[12] << " vs " << table.registers[12];
    }
  }

  emu::V30MZDecodedTable table_;
  FlatBus reference_bus_;
  FlatBus table_bus_;
};

// Opcodes that take a modrm byte, by the interpreter's dispatch.
bool takes_modrm(int op) {
  return (op < 0x40 && (op & 4) == 0) || op == 0x62 || op == 0x69 || op == 0x6B ||
         (op >= 0x80 && op <= 0x8F) || op == 0xC0 || op == 0xC1 || op == 0xC4 || op == 0xC5 ||
         op == 0xC6 || op == 0xC7 || (op >= 0xD0 && op <= 0xD3) || (op >= 0xD8 && op <= 0xDF) ||
         op == 0xF6 || op == 0xF7 || op == 0xFE || op == 0xFF;
}

TEST_F(V30mzDecoded, EveryOpcodeAndOperandFormMatchesTheFetchingStep) {
  const std::vector<std::vector<std::uint8_t>> prefixes = {
      {}, {0x26}, {0x2E}, {0x36}, {0x3E}, {0xF3}, {0xF2}, {0xF0}, {0x26, 0xF3}, {0xF3, 0x2E, 0x36}};
  int variant = 0;
  for (int op = 0; op < 256; ++op) {
    if (op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 || op == 0xF2 ||
        op == 0xF3) {
      continue;
    }
    const bool modrm = takes_modrm(op);
    for (int m = 0; m < (modrm ? 256 : 1); ++m) {
      // Every modrm byte once without a prefix, a spread of them behind the others.
      for (std::size_t p = 0; p < prefixes.size(); ++p) {
        if (modrm && p != 0 && m % 23 != static_cast<int>(p)) continue;
        ++variant;
        std::vector<std::uint8_t> bytes = prefixes[p];
        bytes.push_back(static_cast<std::uint8_t>(op));
        if (modrm) bytes.push_back(static_cast<std::uint8_t>(m));
        // Displacements and immediates of either sign, different from case to case.
        for (int i = 0; i < 5; ++i)
          bytes.push_back(static_cast<std::uint8_t>(variant * 37 + i * 0x51));
        expect_same({bytes, 0x1000, variant});
      }
    }
  }
}

TEST_F(V30mzDecoded, InstructionsAtTheEndOfTheCodeWindowAndChangedBytesMatch) {
  // The last IP whose 8 bytes the table may read, the first ones it may not, and the same code with
  // one byte changed at a time (an immediate, a displacement, the opcode, a prefix).
  const std::vector<std::uint8_t> base = {0x2E, 0x81, 0x87, 0x34, 0x12, 0x78, 0x56, 0x90};
  for (const std::uint16_t ip :
       {std::uint16_t{0xFFF7}, std::uint16_t{0xFFF8}, std::uint16_t{0xFFF9}, std::uint16_t{0xFFFE},
        std::uint16_t{0x2000}}) {
    for (std::size_t changed = 0; changed <= base.size(); ++changed) {
      std::vector<std::uint8_t> bytes = base;
      if (changed < bytes.size()) bytes[changed] = static_cast<std::uint8_t>(bytes[changed] ^ 0x01);
      expect_same({bytes, ip, static_cast<int>(changed)});
    }
  }
  // An instruction of 8 bytes that ends where IP wraps, or where the 1 MiB of addresses does:
  // the next one is not the address after its last byte.
  const std::vector<std::uint8_t> eight = {0x2E, 0x2E, 0x81, 0x87, 0x34, 0x12, 0x78, 0x56};
  for (const auto& [cs, ip] : {std::pair<std::uint16_t, std::uint16_t>{0x4000, 0xFFF8},
                               {0xFFFF, 0x0008},
                               {0xF000, 0xFFF8},
                               {0xF000, 0xFFF7}}) {
    for (int variant = 0; variant < 3; ++variant) expect_same({eight, ip, variant, cs});
  }
}

}  // namespace
}  // namespace tamrok::test
