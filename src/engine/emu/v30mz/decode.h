#pragma once

// The V30MZ's instruction lengths and control flow, read from code bytes without running them:
// what a tool needs to walk a routine's code (the text-key recovery follows a routine from its
// entry to its returns). The operand shapes are those the interpreter fetches, including its
// departures from the 8086: 0x0F, 0x63-0x67, 0xD6 and 0xF1 are one byte, the escapes 0xD8-0xDF
// take their modrm byte and no displacement, and the prefixes (segment, repeat, LOCK) may repeat
// without limit.

#include <cstdint>
#include <span>

namespace tamrok::emu {

// How an instruction leaves the straight line of code.
enum class V30MZFlow : std::uint8_t {
  next,    // the following instruction runs next
  branch,  // a conditional near branch (Jcc, LOOP, JCXZ): `target` or the following one
  jump,    // an unconditional near jump to `target`
  call,    // a near call of `target`; the following instruction runs when it returns
  far,     // a far call or interrupt: the following instruction runs when it returns
  leave,   // a return, a far or indirect jump: nothing after it runs in sequence
};

struct V30MZInstruction {
  std::uint8_t length = 0;    // bytes, prefixes included
  std::uint8_t prefixes = 0;  // leading prefix bytes
  std::uint8_t opcode = 0;
  std::uint8_t modrm = 0;  // valid when has_modrm
  bool has_modrm = false;
  V30MZFlow flow = V30MZFlow::next;
  std::uint16_t target = 0;  // branch, jump, call: the IP it goes to
  // A 16-bit immediate the instruction loads: MOV r16,imm16 (0xB8-0xBF), MOV r/m16,imm16 (0xC7)
  // and PUSH imm16 (0x68).
  bool loads_word = false;
  std::uint16_t word = 0;
};

// The instruction at `ip` of a code segment; `code` holds the segment's bytes from offset 0
// (offsets wrap at 16 bits, as IP does; bytes past the span's end read 0xFF).
V30MZInstruction decode_v30mz(std::span<const std::uint8_t> code, std::uint16_t ip);

}  // namespace tamrok::emu
