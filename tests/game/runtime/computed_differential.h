#pragma once

// Two machines in the same state, one running an instruction on the interpreter and the other the
// computed helper that stands for it, compared register by register and byte by byte; with the
// operand tables the helpers' differential tests share.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "emu/wsc.h"
#include "game/runtime/machine.h"
#include "support/cartridge_image.h"

namespace tamrok::game::computed_test {

using emu::V30MZ;
using emu::V30MZRegisters;

inline constexpr std::uint16_t kCodeAt = 0x0100;

template <typename... Values>
inline std::string format(const char* pattern, Values... values) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, static_cast<unsigned>(values)...);
  return text;
}

// Two machines in the same state: one runs the instruction, the other the helper.
class Differential {
 public:
  Differential() {
    for (emu::Wsc* wsc : {&rom_, &native_}) wsc->ports[0x60] = 0x80;  // all 64 KiB of RAM
  }

  void set(const V30MZRegisters& registers) {
    rom_.cpu.registers() = registers;
    native_.cpu.registers() = registers;
  }
  void poke16(std::uint16_t address, std::uint16_t value) {
    for (emu::Wsc* wsc : {&rom_, &native_}) {
      wsc->ram[address] = static_cast<std::uint8_t>(value);
      wsc->ram[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(value >> 8);
    }
  }

  // The instruction on the interpreter (code in RAM at 0000:0100; a repeated string instruction
  // runs to its end).
  void interpret(std::initializer_list<std::uint8_t> code) {
    std::uint16_t at = kCodeAt;
    for (std::uint8_t byte : code) rom_.ram[at++] = byte;
    rom_.cpu.cs = 0;
    rom_.cpu.ip = kCodeAt;
    for (int i = 0; i < 0x20000 && rom_.cpu.ip != at; ++i) rom_.cpu.step();
  }
  // One instruction on the interpreter; false when it did not end in sequence (a division
  // fault entered the exception handler instead).
  bool interpret_one(std::initializer_list<std::uint8_t> code) {
    std::uint16_t at = kCodeAt;
    for (std::uint8_t byte : code) rom_.ram[at++] = byte;
    rom_.cpu.cs = 0;
    rom_.cpu.ip = kCodeAt;
    rom_.cpu.step();
    return rom_.cpu.cs == 0 && rom_.cpu.ip == at;
  }
  void set_multiply_latch(bool on) {
    rom_.cpu.mul_overflow = on;
    native_.cpu.mul_overflow = on;
  }
  // CS:IP of both sides, for the instructions that transfer control.
  ::testing::AssertionResult same_destination(const std::string& what) {
    if (rom_.cpu.cs == native_.cpu.cs && rom_.cpu.ip == native_.cpu.ip) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << what << ": interpreter at " << format("%04X:%04X", rom_.cpu.cs, rom_.cpu.ip)
           << ", helper at " << format("%04X:%04X", native_.cpu.cs, native_.cpu.ip);
  }
  bool multiply_latches_agree() const { return rom_.cpu.mul_overflow == native_.cpu.mul_overflow; }
  // The helper on the native side.
  void translate(const std::function<void(Machine&)>& helper) {
    Machine m = Machine::of(native_);
    helper(m);
  }

  emu::V30MZ& rom_cpu() { return rom_.cpu; }
  emu::V30MZ& native_cpu() { return native_.cpu; }

  // Registers (IP and CS aside: the interpreter moved through the code) and, with `ram`, all RAM
  // outside the code.
  ::testing::AssertionResult same(const std::string& what, bool ram = false) {
    const V30MZRegisters& a = rom_.cpu;
    const V30MZRegisters& b = native_.cpu;
    const char* names[] = {"AX", "CX", "DX", "BX", "SP", "BP",
                           "SI", "DI", "ES", "SS", "DS", "FLAGS"};
    const std::uint16_t V30MZRegisters::*fields[] = {
        &V30MZRegisters::ax, &V30MZRegisters::cx, &V30MZRegisters::dx, &V30MZRegisters::bx,
        &V30MZRegisters::sp, &V30MZRegisters::bp, &V30MZRegisters::si, &V30MZRegisters::di,
        &V30MZRegisters::es, &V30MZRegisters::ss, &V30MZRegisters::ds, &V30MZRegisters::flags};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      if (a.*fields[i] != b.*fields[i]) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: interpreter %04X, helper %04X", names[i],
                      a.*fields[i], b.*fields[i]);
        return ::testing::AssertionFailure() << what << ": " << text;
      }
    }
    for (std::uint32_t address = 0; ram && address < 0x10000; ++address) {
      if (address >= kCodeAt && address < kCodeAt + 16) continue;
      if (rom_.ram[address] != native_.ram[address]) {
        char text[96];
        std::snprintf(text, sizeof text, "RAM 0x%04X: interpreter %02X, helper %02X", address,
                      rom_.ram[address], native_.ram[address]);
        return ::testing::AssertionFailure() << what << ": " << text;
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  emu::Wsc rom_{test::CartridgeImage().bytes(), 0};
  emu::Wsc native_{test::CartridgeImage().bytes(), 0};
};

// FLAGS before the instruction: bit 1 always, IF and TF never (no interrupt may interfere),
// the others as `bits` says.
inline std::uint16_t flags_from(std::uint32_t bits) {
  constexpr std::uint16_t kFree = V30MZ::kCF | V30MZ::kPF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF |
                                  V30MZ::kDF | V30MZ::kOF | 0xF000;
  return static_cast<std::uint16_t>(0x0002 | (bits & kFree));
}

// Operand pairs: every pair of boundary values, then seeded random ones.
template <typename T>
inline std::vector<std::pair<T, T>> operand_pairs() {
  const std::vector<std::uint32_t> edges =
      sizeof(T) == 1
          ? std::vector<std::uint32_t>{0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0x81, 0xFE, 0xFF}
          : std::vector<std::uint32_t>{0x0000, 0x0001, 0x000F, 0x0010, 0x00FF, 0x0100,
                                       0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
  std::vector<std::pair<T, T>> pairs;
  for (std::uint32_t a : edges) {
    for (std::uint32_t b : edges) pairs.emplace_back(static_cast<T>(a), static_cast<T>(b));
  }
  std::mt19937 random(0x7A3C0001u + sizeof(T));
  for (int i = 0; i < 400; ++i) {
    pairs.emplace_back(static_cast<T>(random()), static_cast<T>(random()));
  }
  return pairs;
}

// An 8- or 16-bit two-operand instruction on AL/AX and BL/BX against a helper.
template <typename T>
inline void check_binary(const char* name, std::uint8_t opcode, bool uses_carry,
                         const std::function<T(Machine&, T, T, int)>& helper) {
  std::mt19937 random(opcode);
  int failures = 0;
  Differential d;
  for (const auto& pair : operand_pairs<T>()) {
    const T a = pair.first;
    const T b = pair.second;
    for (int carry = 0; carry < 2; ++carry) {
      V30MZRegisters r{};
      r.ax = sizeof(T) == 1 ? static_cast<std::uint16_t>(0xA500 | a) : a;
      r.bx = sizeof(T) == 1 ? static_cast<std::uint16_t>(0x5A00 | b) : b;
      r.sp = 0x2000;
      r.flags = static_cast<std::uint16_t>((flags_from(random()) & ~V30MZ::kCF) | carry);
      d.set(r);
      d.interpret({opcode, 0xD8});  // op AL, BL / op AX, BX
      d.translate([&](Machine& m) {
        const T result = helper(m, a, b, uses_carry ? carry : 0);
        if constexpr (sizeof(T) == 1) {
          m.set_al(result);
        } else {
          m.regs->ax = result;
        }
      });
      const auto verdict =
          d.same(std::string(name) + " " + format("%04X, %04X (FLAGS %04X)", a, b, r.flags));
      EXPECT_TRUE(verdict);
      if (!verdict && ++failures >= 5) return;
    }
  }
}

}  // namespace tamrok::game::computed_test
