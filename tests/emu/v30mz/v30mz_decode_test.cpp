// The instruction decoder against the interpreter: for every opcode, with every modrm byte where
// the opcode takes one, the decoded length equals the bytes the interpreter fetched when it ran
// the instruction, and a near jump or call goes where the decoder said.

#include "emu/v30mz/decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_test_bus.h"

namespace tamrok::test {
namespace {

using emu::decode_v30mz;
using emu::V30MZ;
using emu::V30MZFlow;
using emu::V30MZInstruction;

constexpr std::uint16_t kCodeSegment = 0x4000;
constexpr std::uint16_t kStart = 0x1000;
// What follows the opcode and modrm: displacements and immediates (a relative jump of 0x22 or
// 0x2211 forward, far pointers that land in RAM).
constexpr std::array<std::uint8_t, 6> kTail = {0x22, 0x11, 0x00, 0x03, 0x44, 0x55};

struct Ran {
  int fetched;
  std::uint16_t ip;
  std::uint16_t cs;
};

class V30mzDecode : public ::testing::Test {
 protected:
  V30mzDecode() : segment(0x10000, 0) { bus.record_ports = false; }

  // Places `bytes` at kCodeSegment:kStart, in the segment image and on the bus.
  void place(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) segment[kStart + i] = bytes[i];
    bus.load(V30MZ::linear(kCodeSegment, kStart), bytes);
  }

  Ran run(const std::vector<std::uint8_t>& bytes) {
    place(bytes);
    V30MZ cpu;
    cpu.bus = &bus;
    cpu.reset();
    cpu.cs = kCodeSegment;
    cpu.ip = kStart;
    cpu.ss = 0x0000;
    cpu.sp = 0x3000;
    cpu.ds = cpu.es = 0x1000;
    cpu.bx = cpu.si = cpu.di = cpu.bp = 0x0100;
    cpu.cx = 2;  // a LOOP is taken, a repeated string instruction runs twice
    cpu.ax = 0x0101;
    cpu.dx = 0;
    cpu.step();
    return {cpu.fetched, cpu.ip, cpu.cs};
  }

  V30MZInstruction decode() const { return decode_v30mz(segment, kStart); }

  static std::vector<std::uint8_t> with_tail(std::vector<std::uint8_t> head) {
    head.insert(head.end(), kTail.begin(), kTail.end());
    return head;
  }

  V30MZTestBus bus;
  std::vector<std::uint8_t> segment;
};

bool is_prefix(int op) {
  return op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 || op == 0xF2 ||
         op == 0xF3;
}

TEST_F(V30mzDecode, LengthOfEveryOpcodeAndModrmMatchesTheInterpreter) {
  int mismatches = 0;
  for (int op = 0; op < 256; ++op) {
    if (is_prefix(op)) continue;
    for (int modrm = 0; modrm < 256; ++modrm) {
      const auto bytes =
          with_tail({static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(modrm)});
      const Ran ran = run(bytes);
      const V30MZInstruction in = decode();
      if (in.length != ran.fetched && ++mismatches <= 10) {
        ADD_FAILURE() << "opcode 0x" << std::hex << op << " modrm 0x" << modrm << ": decoded "
                      << std::dec << int{in.length} << " bytes, the interpreter "
                      << "fetched " << ran.fetched;
      }
      // An opcode without a modrm byte gives the same answer for every second byte.
      if (!in.has_modrm) break;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(V30mzDecode, PrefixesCountTowardsTheLength) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {0x26, 0x8B, 0x07},                          // ES: MOV AX,[BX]
      {0x2E, 0x3E, 0x8B, 0x47, 0x05},              // CS: DS: MOV AX,[BX+5]
      {0xF3, 0xA4},                                // REP MOVSB
      {0xF0, 0x26, 0xF2, 0xAE},                    // LOCK ES: REPNE SCASB
      {0x36, 0xC7, 0x06, 0x10, 0x00, 0x34, 0x12},  // SS: MOV WORD [0x10],0x1234
  };
  for (const auto& bytes : cases) {
    const Ran ran = run(with_tail(bytes));
    const V30MZInstruction in = decode();
    EXPECT_EQ(in.length, bytes.size()) << "prefixed opcode 0x" << std::hex << int{in.opcode};
    EXPECT_EQ(in.length, ran.fetched) << "prefixed opcode 0x" << std::hex << int{in.opcode};
  }
}

TEST_F(V30mzDecode, NearJumpsAndCallsGoWhereTheDecoderSays) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    V30MZFlow flow;
  };
  const std::vector<Case> cases = {
      {{0xEB, 0x10}, V30MZFlow::jump},                   // JMP short +0x10
      {{0xEB, 0xF0}, V30MZFlow::jump},                   // JMP short backwards
      {{0xE9, 0x00, 0x02}, V30MZFlow::jump},             // JMP near +0x200
      {{0xE8, 0xFE, 0xFF}, V30MZFlow::call},             // CALL near -2
      {{0x75, 0x20}, V30MZFlow::branch},                 // JNZ (ZF clear after reset: taken)
      {{0xE2, 0x08}, V30MZFlow::branch},                 // LOOP (CX 2: taken)
      {{0xC3}, V30MZFlow::leave},                        // RET
      {{0xCB}, V30MZFlow::leave},                        // RETF
      {{0xFF, 0xE0}, V30MZFlow::leave},                  // JMP AX
      {{0xFF, 0xD0}, V30MZFlow::far},                    // CALL AX (returns to the next one)
      {{0x9A, 0x00, 0x01, 0x00, 0x02}, V30MZFlow::far},  // CALL FAR 0x0200:0x0100
      {{0xB8, 0x34, 0x12}, V30MZFlow::next},
  };
  for (const Case& c : cases) {
    const Ran ran = run(with_tail(c.bytes));
    const V30MZInstruction in = decode();
    EXPECT_EQ(in.flow, c.flow) << "opcode 0x" << std::hex << int{c.bytes[0]};
    if (c.flow == V30MZFlow::jump || c.flow == V30MZFlow::call || c.flow == V30MZFlow::branch) {
      EXPECT_EQ(in.target, ran.ip) << "opcode 0x" << std::hex << int{c.bytes[0]}
                                   << ": the interpreter went to IP 0x" << ran.ip;
      EXPECT_EQ(ran.cs, kCodeSegment);
    }
  }
}

TEST_F(V30mzDecode, WordLoadsAreTheMovesAndPushOfAnImmediateWord) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool loads;
  };
  const std::vector<Case> cases = {
      {{0xBE, 0x34, 0x12}, true},                    // MOV SI,0x1234
      {{0x68, 0x34, 0x12}, true},                    // PUSH 0x1234
      {{0xC7, 0x06, 0x00, 0x02, 0x34, 0x12}, true},  // MOV WORD [0x200],0x1234
      {{0xC7, 0x47, 0x04, 0x34, 0x12}, true},        // MOV WORD [BX+4],0x1234
      {{0x3D, 0x34, 0x12}, false},                   // CMP AX,0x1234
      {{0x81, 0xC3, 0x34, 0x12}, false},             // ADD BX,0x1234
      {{0xA1, 0x34, 0x12}, false},                   // MOV AX,[0x1234]
      {{0xB4, 0x12}, false},                         // MOV AH,0x12
  };
  for (const Case& c : cases) {
    place(with_tail(c.bytes));
    const V30MZInstruction in = decode();
    EXPECT_EQ(in.loads_word, c.loads) << "opcode 0x" << std::hex << int{c.bytes[0]};
    if (c.loads) {
      EXPECT_EQ(in.word, 0x1234) << "opcode 0x" << std::hex << int{c.bytes[0]};
    }
  }
}

}  // namespace
}  // namespace tamrok::test
