#include "emu/v30mz/decode.h"

#include <array>

namespace tamrok::emu {
namespace {

// Operand shape of each opcode, as the interpreter fetches it.
enum Shape : std::uint8_t {
  kNone,     // the opcode byte alone
  kImm8,     // one immediate byte
  kImm16,    // one immediate word
  kModrm,    // modrm and its displacement
  kModrm8,   // modrm, displacement, an immediate byte
  kModrm16,  // modrm, displacement, an immediate word
  kGroup3b,  // 0xF6: an immediate byte for TEST (/0, /1) only
  kGroup3w,  // 0xF7: an immediate word for TEST (/0, /1) only
  kEscape,   // 0xD8-0xDF: the modrm byte without a displacement
  kEnter,    // 0xC8: a word and a byte
  kFar,      // 0x9A, 0xEA: offset and segment words
  kPrefix,
};

constexpr std::array<Shape, 256> kShapes = [] {
  std::array<Shape, 256> shape{};
  for (int op = 0; op < 0x40; op += 8) {
    // The eight ALU families: four modrm forms, then AL,imm8 and AX,imm16.
    shape[op] = shape[op + 1] = shape[op + 2] = shape[op + 3] = kModrm;
    shape[op + 4] = kImm8;
    shape[op + 5] = kImm16;
  }
  shape[0x26] = shape[0x2E] = shape[0x36] = shape[0x3E] = kPrefix;
  shape[0x27] = shape[0x2F] = shape[0x37] = shape[0x3F] = kNone;
  shape[0x62] = kModrm;
  shape[0x68] = kImm16;
  shape[0x69] = kModrm16;
  shape[0x6A] = kImm8;
  shape[0x6B] = kModrm8;
  for (int op = 0x70; op <= 0x7F; ++op) shape[op] = kImm8;
  shape[0x80] = shape[0x82] = shape[0x83] = kModrm8;
  shape[0x81] = kModrm16;
  for (int op = 0x84; op <= 0x8F; ++op) shape[op] = kModrm;
  shape[0x9A] = kFar;
  shape[0xA0] = shape[0xA1] = shape[0xA2] = shape[0xA3] = kImm16;
  shape[0xA8] = kImm8;
  shape[0xA9] = kImm16;
  for (int op = 0xB0; op <= 0xB7; ++op) shape[op] = kImm8;
  for (int op = 0xB8; op <= 0xBF; ++op) shape[op] = kImm16;
  shape[0xC0] = shape[0xC1] = kModrm8;
  shape[0xC2] = kImm16;
  shape[0xC4] = shape[0xC5] = kModrm;
  shape[0xC6] = kModrm8;
  shape[0xC7] = kModrm16;
  shape[0xC8] = kEnter;
  shape[0xCA] = kImm16;
  shape[0xCD] = kImm8;
  shape[0xD0] = shape[0xD1] = shape[0xD2] = shape[0xD3] = kModrm;
  shape[0xD4] = shape[0xD5] = kImm8;
  for (int op = 0xD8; op <= 0xDF; ++op) shape[op] = kEscape;
  for (int op = 0xE0; op <= 0xE7; ++op) shape[op] = kImm8;
  shape[0xE8] = shape[0xE9] = kImm16;
  shape[0xEA] = kFar;
  shape[0xEB] = kImm8;
  shape[0xF0] = shape[0xF2] = shape[0xF3] = kPrefix;
  shape[0xF6] = kGroup3b;
  shape[0xF7] = kGroup3w;
  shape[0xFE] = shape[0xFF] = kModrm;
  return shape;
}();

// Displacement bytes after a modrm byte.
int displacement(std::uint8_t modrm) {
  const int mod = modrm >> 6;
  if (mod == 1) return 1;
  if (mod == 2) return 2;
  return mod == 0 && (modrm & 7) == 6 ? 2 : 0;
}

class Reader {
 public:
  Reader(std::span<const std::uint8_t> code, std::uint16_t ip) : code_(code), ip_(ip) {}
  std::uint8_t byte() {
    const std::uint16_t at = static_cast<std::uint16_t>(ip_ + used_++);
    return at < code_.size() ? code_[at] : std::uint8_t{0xFF};
  }
  std::uint16_t word() {
    const std::uint8_t low = byte();
    return static_cast<std::uint16_t>(low | byte() << 8);
  }
  void skip(int count) { used_ += count; }
  int used() const { return used_; }
  // IP after what has been read so far.
  std::uint16_t here() const { return static_cast<std::uint16_t>(ip_ + used_); }

 private:
  std::span<const std::uint8_t> code_;
  std::uint16_t ip_;
  int used_ = 0;
};

// The flow of an instruction whose operands are read; `rel` is its relative operand.
void set_flow(V30MZInstruction& in, const Reader& reader, int rel) {
  const auto relative = [&] { return static_cast<std::uint16_t>(reader.here() + rel); };
  const std::uint8_t op = in.opcode;
  if ((op >= 0x70 && op <= 0x7F) || (op >= 0xE0 && op <= 0xE3)) {
    in.flow = V30MZFlow::branch;
    in.target = relative();
  } else if (op == 0xE9 || op == 0xEB) {
    in.flow = V30MZFlow::jump;
    in.target = relative();
  } else if (op == 0xE8) {
    in.flow = V30MZFlow::call;
    in.target = relative();
  } else if (op == 0x9A || op == 0xCC || op == 0xCD || op == 0xCE) {
    in.flow = V30MZFlow::far;
  } else if (op == 0xC2 || op == 0xC3 || op == 0xCA || op == 0xCB || op == 0xCF || op == 0xEA) {
    in.flow = V30MZFlow::leave;
  } else if (op == 0xFF || op == 0xFE) {
    // 0xFE /2-/6 reach 0xFF's forms on this chip: /2 and /3 call, /4 and /5 jump.
    const int form = (in.modrm >> 3) & 7;
    if (form == 2 || form == 3) in.flow = V30MZFlow::far;
    if (form == 4 || form == 5) in.flow = V30MZFlow::leave;
  }
}

}  // namespace

V30MZInstruction decode_v30mz(std::span<const std::uint8_t> code, std::uint16_t ip) {
  V30MZInstruction in;
  Reader reader(code, ip);
  std::uint8_t op = reader.byte();
  int prefixes = 0;
  // A run of prefixes longer than a segment cannot end; the last byte read stands as the opcode.
  while (kShapes[op] == kPrefix && prefixes < 0xFFFF) {
    ++prefixes;
    op = reader.byte();
  }
  in.prefixes = static_cast<std::uint8_t>(prefixes > 0xFF ? 0xFF : prefixes);
  in.opcode = op;
  int rel = 0;
  const auto take_modrm = [&] {
    in.has_modrm = true;
    in.modrm = reader.byte();
    reader.skip(displacement(in.modrm));
  };
  switch (kShapes[op]) {
    case kNone:
    case kPrefix:
      break;
    case kImm8:
      rel = static_cast<std::int8_t>(reader.byte());
      break;
    case kImm16:
      in.word = reader.word();
      rel = static_cast<std::int16_t>(in.word);
      in.loads_word = op == 0x68 || (op >= 0xB8 && op <= 0xBF);
      break;
    case kModrm:
      take_modrm();
      break;
    case kModrm8:
      take_modrm();
      reader.skip(1);
      break;
    case kModrm16:
      take_modrm();
      in.word = reader.word();
      in.loads_word = op == 0xC7;
      break;
    case kGroup3b:
      take_modrm();
      if (((in.modrm >> 3) & 7) < 2) reader.skip(1);
      break;
    case kGroup3w:
      take_modrm();
      if (((in.modrm >> 3) & 7) < 2) reader.skip(2);
      break;
    case kEscape:
      in.has_modrm = true;
      in.modrm = reader.byte();
      break;
    case kEnter:
      reader.skip(3);
      break;
    case kFar:
      reader.skip(4);
      break;
  }
  set_flow(in, reader, rel);
  in.length = static_cast<std::uint8_t>(reader.used() > 0xFF ? 0xFF : reader.used());
  return in;
}

}  // namespace tamrok::emu
