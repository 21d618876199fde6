// Shift and rotate group of the V30MZ (opcodes 0xC0, 0xC1, 0xD0-0xD3).
//
// The count is masked to 5 bits and applied one bit at a time, so rotates by more than the
// operand width keep going round. A count of 0 keeps CF, yet the chip still writes the other
// flags as the operation defines them.
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"

namespace tamrok::emu {

namespace {

template <typename T>
T shift(V30MZ& cpu, int operation, T value, std::uint8_t count) {
  using W = v30mz::Width<T>;
  const unsigned top = W::kBits - 1;
  count &= 0x1F;
  std::uint32_t r = value;
  std::uint32_t cf = (cpu.flags & V30MZ::kCF) ? 1 : 0;
  for (unsigned i = 0; i < count; ++i) {
    std::uint32_t out = 0;
    switch (operation) {
      case 0:  // ROL
        cf = r >> top;
        r = ((r << 1) | cf) & W::kMask;
        break;
      case 1:  // ROR
        cf = r & 1;
        r = (r >> 1) | (cf << top);
        break;
      case 2:  // RCL
        out = r >> top;
        r = ((r << 1) | cf) & W::kMask;
        cf = out;
        break;
      case 3:  // RCR
        out = r & 1;
        r = (r >> 1) | (cf << top);
        cf = out;
        break;
      case 4:  // SHL
      case 6:
        cf = r >> top;
        r = (r << 1) & W::kMask;
        break;
      case 5:  // SHR
        cf = r & 1;
        r >>= 1;
        break;
      default:  // SAR
        cf = r & 1;
        r = (r >> 1) | (r & W::kSign);
        break;
    }
  }
  std::uint16_t f = cpu.flags & static_cast<std::uint16_t>(~(V30MZ::kCF | V30MZ::kOF));
  if (cf) f |= V30MZ::kCF;
  // tamrok: the chip writes these flags even for a count of 0 (CF kept). Left moves report CF
  // against the new top bit, right moves the change between the two top bits; the chip applies
  // this to SHR and SAR at every count, not only at 1.
  const bool overflow = (operation == 0 || operation == 2 || operation == 4 || operation == 6)
                            ? (cf ^ (r >> top)) != 0
                            : (((r >> top) ^ (r >> (top - 1))) & 1) != 0;
  if (overflow) f |= V30MZ::kOF;
  if (operation >= 4) {
    f = static_cast<std::uint16_t>((f & ~(V30MZ::kAF | V30MZ::kSF | V30MZ::kZF | V30MZ::kPF)) |
                                   v30mz::szp(static_cast<T>(r)));
  }
  cpu.flags = f;
  return static_cast<T>(r);
}

}  // namespace

std::uint8_t V30MZ::shift8(int operation, std::uint8_t value, std::uint8_t count) {
  return shift<std::uint8_t>(*this, operation, value, count);
}

std::uint16_t V30MZ::shift16(int operation, std::uint16_t value, std::uint8_t count) {
  return shift<std::uint16_t>(*this, operation, value, count);
}

void V30MZ::op_shift(std::uint8_t op) {
  decode_modrm();
  int operation = (modrm >> 3) & 7;
  std::uint8_t count = 1;
  if (op <= 0xC1) {
    count = fetch8();
  } else if (op >= 0xD2) {
    count = static_cast<std::uint8_t>(cx);
  }
  // With an immediate count the sixth slot shifts in from a zero source and leaves the operand
  // 0, flagged as a left shift of 0 (CF cleared by any count, kept by a count of 0).
  const bool zeroing = op <= 0xC1 && operation == 6;
  if (op & 1) {
    std::uint16_t value = rm16();
    if (zeroing) value = 0;
    set_rm16(shift16(operation, value, count));
  } else {
    std::uint8_t value = rm8();
    if (zeroing) value = 0;
    set_rm8(shift8(operation, value, count));
  }
  const bool by_one = op == 0xD0 || op == 0xD1;
  base_cycles += (by_one ? 1 : 3) + (modrm_memory ? 2 : 0);
}

}  // namespace tamrok::emu
