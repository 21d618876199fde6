#pragma once

// Runs the instruction cases of a NASM test cartridge on the interpreter and compares the
// outcome with a table of expectations.
//
// A cartridge case is a record followed by its code (see the CASE macro of the v30mz_*.asm
// cartridges): the bytes "TCAS", the case name with a terminating 0, the offset of the code
// under test (`mark`) and the offset of the resume point (`resume`, by default the case's final
// HLT). The case's code starts right after the record, at CS = 0xF000 with every register 0
// except SP = 0x2000, and ends when the CPU halts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"
#include "support/cartridge_image.h"

namespace tamrok::test {

enum class Reg { AX, CX, DX, BX, SP, BP, SI, DI, ES, CS, SS, DS, IP, FLAGS };

inline const char* reg_name(Reg r) {
  static constexpr const char* kNames[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI",
                                           "DI", "ES", "CS", "SS", "DS", "IP", "FLAGS"};
  return kNames[static_cast<int>(r)];
}

inline std::uint16_t& reg_ref(emu::V30MZRegisters& regs, Reg r) {
  std::uint16_t emu::V30MZRegisters::*const kMembers[] = {
      &emu::V30MZRegisters::ax, &emu::V30MZRegisters::cx,   &emu::V30MZRegisters::dx,
      &emu::V30MZRegisters::bx, &emu::V30MZRegisters::sp,   &emu::V30MZRegisters::bp,
      &emu::V30MZRegisters::si, &emu::V30MZRegisters::di,   &emu::V30MZRegisters::es,
      &emu::V30MZRegisters::cs, &emu::V30MZRegisters::ss,   &emu::V30MZRegisters::ds,
      &emu::V30MZRegisters::ip, &emu::V30MZRegisters::flags};
  return regs.*kMembers[static_cast<int>(r)];
}

// FLAGS as text: "0x0895 [OF SF AF PF CF]".
inline std::string flags_text(std::uint16_t f) {
  static constexpr struct {
    std::uint16_t bit;
    const char* name;
  } kBits[] = {{0x0800, "OF"}, {0x0400, "DF"}, {0x0200, "IF"}, {0x0100, "TF"}, {0x0080, "SF"},
               {0x0040, "ZF"}, {0x0010, "AF"}, {0x0004, "PF"}, {0x0001, "CF"}};
  char head[16];
  std::snprintf(head, sizeof head, "0x%04X [", f);
  std::string text = head;
  bool first = true;
  for (const auto& b : kBits) {
    if (!(f & b.bit)) continue;
    if (!first) text += ' ';
    text += b.name;
    first = false;
  }
  return text + "]";
}

inline std::string hex16(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// One expectation of a case.
struct Check {
  enum Kind { kReg, kMem8, kMem16, kPort } kind;
  std::uint32_t where;  // register index, linear address or port
  std::uint32_t value;
  bool from_resume = false;  // value is an addend to the case's resume offset
};

inline Check reg(Reg r, std::uint16_t v) {
  return {Check::kReg, static_cast<std::uint32_t>(r), v};
}
inline Check fl(std::uint16_t v) {
  return reg(Reg::FLAGS, v);
}
inline Check m8(std::uint32_t address, std::uint8_t v) {
  return {Check::kMem8, address, v};
}
inline Check m16(std::uint32_t address, std::uint16_t v) {
  return {Check::kMem16, address, v};
}
// A word that holds the case's resume offset (a pushed return address).
inline Check m16_resume(std::uint32_t address) {
  return {Check::kMem16, address, 0, true};
}
inline Check port(std::uint16_t p, std::uint8_t v) {
  return {Check::kPort, p, v};
}

struct Case {
  const char* name;
  std::vector<Check> checks;
  int cycles = -1;  // cycles from the mark to the final HLT (exclusive); -1: not checked
};

struct CaseRecord {
  std::uint16_t entry = 0;
  std::uint16_t mark = 0;
  std::uint16_t resume = 0;
};

// The case records of the cartridge's last 64 KiB bank, by name.
inline std::map<std::string, CaseRecord> scan_cases(const std::vector<std::uint8_t>& image) {
  std::map<std::string, CaseRecord> cases;
  if (image.size() < 0x10000) return cases;
  const std::size_t base = image.size() - 0x10000;
  for (std::size_t i = base; i + 4 < image.size(); ++i) {
    if (image[i] != 'T' || image[i + 1] != 'C' || image[i + 2] != 'A' || image[i + 3] != 'S') {
      continue;
    }
    std::size_t p = i + 4;
    std::string name;
    while (p < image.size() && image[p] != 0) name += static_cast<char>(image[p++]);
    ++p;
    if (p + 4 > image.size()) break;
    CaseRecord rec;
    rec.mark = static_cast<std::uint16_t>(image[p] | (image[p + 1] << 8));
    rec.resume = static_cast<std::uint16_t>(image[p + 2] | (image[p + 3] << 8));
    rec.entry = static_cast<std::uint16_t>(p + 4 - base);
    cases[name] = rec;
    i = p + 3;
  }
  return cases;
}

struct CaseOutcome {
  emu::V30MZRegisters regs;
  int cycles = 0;
  bool halted = false;
};

inline constexpr std::uint16_t kCaseCodeSegment = 0xF000;
inline constexpr std::uint16_t kCaseStack = 0x2000;

// Runs one case on a fresh CPU over `bus` (the cartridge already mapped).
inline CaseOutcome run_case(V30MZTestBus& bus, const CaseRecord& rec) {
  emu::V30MZ cpu;
  cpu.bus = &bus;
  cpu.reset();
  cpu.cs = kCaseCodeSegment;
  cpu.ip = rec.entry;
  cpu.sp = kCaseStack;
  CaseOutcome out;
  bool marked = false;
  for (int i = 0; i < 100000 && !cpu.halted; ++i) {
    if (!marked && cpu.cs == kCaseCodeSegment && cpu.ip == rec.mark) marked = true;
    const int cost = cpu.step();
    if (marked && !cpu.halted) out.cycles += cost;
  }
  out.halted = cpu.halted;
  out.regs = cpu.registers();
  return out;
}

// Runs every case of `table` from the cartridge `cartridge` and reports each mismatch.
inline void run_case_table(const std::string& cartridge, const std::vector<Case>& table) {
  const std::vector<std::uint8_t> image = load_cartridge(cartridge);
  ASSERT_FALSE(image.empty());
  const auto records = scan_cases(image);
  EXPECT_EQ(records.size(), table.size()) << "cases in " << cartridge << " vs the C++ table";
  std::map<std::string, int> seen;
  for (const Case& c : table) {
    SCOPED_TRACE(std::string("case '") + c.name + "'");
    ++seen[c.name];
    EXPECT_EQ(seen[c.name], 1) << "listed twice";
    const auto it = records.find(c.name);
    if (it == records.end()) {
      ADD_FAILURE() << "no such case in " << cartridge;
      continue;
    }
    V30MZTestBus bus;
    bus.map_cartridge(image);
    const CaseOutcome out = run_case(bus, it->second);
    EXPECT_TRUE(out.halted) << "did not reach HLT";

    emu::V30MZRegisters expected;
    expected.sp = kCaseStack;
    expected.cs = kCaseCodeSegment;
    bool ip_listed = false;
    for (const Check& k : c.checks) {
      const std::uint32_t value = k.from_resume ? it->second.resume + k.value : k.value;
      switch (k.kind) {
        case Check::kReg:
          reg_ref(expected, static_cast<Reg>(k.where)) = static_cast<std::uint16_t>(value);
          ip_listed |= static_cast<Reg>(k.where) == Reg::IP;
          break;
        case Check::kMem8:
          EXPECT_EQ(bus.peek(k.where), value)
              << "byte at " << hex16(k.where) << ": expected " << hex16(value) << ", saw "
              << hex16(bus.peek(k.where));
          break;
        case Check::kMem16:
          EXPECT_EQ(bus.peek16(k.where), value)
              << "word at " << hex16(k.where) << ": expected " << hex16(value) << ", saw "
              << hex16(bus.peek16(k.where));
          break;
        case Check::kPort:
          EXPECT_EQ(bus.ports[k.where], value)
              << "port " << hex16(k.where) << ": expected " << hex16(value) << ", saw "
              << hex16(bus.ports[k.where]);
          break;
      }
    }
    emu::V30MZRegisters seen_regs = out.regs;
    for (int r = 0; r <= static_cast<int>(Reg::FLAGS); ++r) {
      const Reg reg_id = static_cast<Reg>(r);
      if (reg_id == Reg::IP && !ip_listed) continue;
      const std::uint16_t want = reg_ref(expected, reg_id);
      const std::uint16_t got = reg_ref(seen_regs, reg_id);
      if (reg_id == Reg::FLAGS) {
        EXPECT_EQ(got, want) << "FLAGS: expected " << flags_text(want) << ", saw "
                             << flags_text(got);
      } else {
        EXPECT_EQ(got, want) << reg_name(reg_id) << ": expected " << hex16(want) << ", saw "
                             << hex16(got);
      }
    }
    if (c.cycles >= 0) {
      EXPECT_EQ(out.cycles, c.cycles) << "cycles from the mark to HLT";
    }
  }
}

}  // namespace tamrok::test
