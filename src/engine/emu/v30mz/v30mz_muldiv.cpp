// Group 3 of the V30MZ (TEST, NOT, NEG, MUL and IMUL by their forms in v30mz_group_forms.h, DIV
// and IDIV here) and IMUL with an immediate.
//
// The chip's multiplier and divider leave flags Intel calls undefined in fixed states: a
// multiplication clears AF, PF and SF and sets ZF; the divider reports a remainder of 0 with an
// odd quotient in ZF and, in its byte forms, passes on the CF/OF latch of the last
// multiplication (`mul_overflow`).
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"
#include "emu/v30mz/v30mz_forms.h"
#include "emu/v30mz/v30mz_group_forms.h"

namespace tamrok::emu {

namespace {

using v30mz::set_mul_flags;

constexpr std::uint16_t kMulDivFlags =
    V30MZ::kCF | V30MZ::kOF | V30MZ::kAF | V30MZ::kPF | V30MZ::kSF | V30MZ::kZF;

// Flags of a division the divider refused: AF, PF and SF cleared; the byte forms show the
// multiplier's CF/OF latch, the word forms clear CF and OF. ZF is not touched.
void set_fault_flags(V30MZ& cpu, bool byte_form) {
  // tamrok: the chip's refused division changes these flags before the interrupt.
  std::uint16_t f =
      cpu.flags &
      static_cast<std::uint16_t>(~(V30MZ::kAF | V30MZ::kPF | V30MZ::kSF | V30MZ::kCF | V30MZ::kOF));
  if (byte_form && cpu.mul_overflow) f |= V30MZ::kCF | V30MZ::kOF;
  cpu.flags = f;
}

// ZF after a completed division: a zero remainder with an odd quotient.
std::uint16_t division_zero(std::uint32_t quotient, std::uint32_t remainder) {
  // tamrok: the chip's divider writes the flags a completed division leaves.
  return (remainder == 0 && (quotient & 1)) ? V30MZ::kZF : 0;
}

}  // namespace

void V30MZ::group3_8() {
  decode_modrm();
  const int operation = (modrm >> 3) & 7;
  if (v30mz::unary_operation_of<0xF6>(*this, operation)) return;
  const int mem = modrm_memory ? 1 : 0;
  switch (operation) {
    case 6: {
      const std::uint8_t divisor = rm8();
      base_cycles += 15 + mem;
      if (divisor == 0 || ax / divisor > 0xFF) {
        set_fault_flags(*this, true);
        raise(0);
        break;
      }
      const std::uint32_t quotient = ax / divisor;
      const std::uint32_t remainder = ax % divisor;
      ax = static_cast<std::uint16_t>((remainder << 8) | quotient);
      std::uint16_t f = flags & static_cast<std::uint16_t>(~kMulDivFlags);
      if (mul_overflow) f |= kCF | kOF;
      flags = static_cast<std::uint16_t>(f | division_zero(quotient, remainder));
      break;
    }
    default: {
      const auto divisor = static_cast<std::int8_t>(rm8());
      const auto dividend = static_cast<std::int16_t>(ax);
      base_cycles += 17 + mem;
      std::uint8_t quotient = 0;
      std::uint8_t remainder = 0;
      if (divisor == 0 && ax == 0x8000) {
        // tamrok: the divider's signed path ends -32768 / 0 with 0x81 in AL and no fault.
        quotient = 0x81;
      } else {
        const int q = divisor == 0 ? 0x100 : dividend / divisor;
        // tamrok: the chip's divider works on magnitudes and refuses any quotient of magnitude
        // 0x80 or more, -128 included.
        if (q >= 0x80 || q <= -0x80) {
          set_fault_flags(*this, true);
          raise(0);
          break;
        }
        quotient = static_cast<std::uint8_t>(q);
        remainder = static_cast<std::uint8_t>(dividend % divisor);
      }
      ax = static_cast<std::uint16_t>((remainder << 8) | quotient);
      flags = static_cast<std::uint16_t>((flags & ~kMulDivFlags) | v30mz::szp(quotient));
      break;
    }
  }
}

void V30MZ::group3_16() {
  decode_modrm();
  const int operation = (modrm >> 3) & 7;
  if (v30mz::unary_operation_of<0xF7>(*this, operation)) return;
  const int mem = modrm_memory ? 1 : 0;
  switch (operation) {
    case 6: {
      const std::uint16_t divisor = rm16();
      const std::uint32_t dividend = (static_cast<std::uint32_t>(dx) << 16) | ax;
      base_cycles += 23 + mem;
      if (divisor == 0 || dividend / divisor > 0xFFFF) {
        set_fault_flags(*this, false);
        raise(0);
        break;
      }
      const std::uint32_t quotient = dividend / divisor;
      const std::uint32_t remainder = dividend % divisor;
      ax = static_cast<std::uint16_t>(quotient);
      dx = static_cast<std::uint16_t>(remainder);
      flags =
          static_cast<std::uint16_t>((flags & ~kMulDivFlags) | division_zero(quotient, remainder));
      break;
    }
    default: {
      const auto divisor = static_cast<std::int16_t>(rm16());
      const std::uint32_t raw = (static_cast<std::uint32_t>(dx) << 16) | ax;
      const auto dividend = static_cast<std::int64_t>(static_cast<std::int32_t>(raw));
      base_cycles += 24 + mem;
      std::uint16_t quotient = 0;
      std::uint16_t remainder = 0;
      if (divisor == 0 && raw == 0x80000000u) {
        // tamrok: as in the byte form, -2^31 / 0 leaves the divider with 0x8001 and no fault.
        quotient = 0x8001;
      } else {
        const std::int64_t q = divisor == 0 ? 0x10000 : dividend / divisor;
        // tamrok: as in the byte form, a quotient of magnitude 0x8000 or more (-32768 included)
        // is refused.
        if (q >= 0x8000 || q <= -0x8000) {
          set_fault_flags(*this, false);
          raise(0);
          break;
        }
        quotient = static_cast<std::uint16_t>(q);
        remainder = static_cast<std::uint16_t>(dividend % divisor);
      }
      ax = quotient;
      dx = remainder;
      flags =
          static_cast<std::uint16_t>((flags & ~kMulDivFlags) | division_zero(quotient, remainder));
      break;
    }
  }
}

void V30MZ::op_imul_imm(std::uint8_t op) {
  decode_modrm();
  const std::uint16_t imm =
      op == 0x69 ? fetch16() : static_cast<std::uint16_t>(static_cast<std::int8_t>(fetch8()));
  const std::int32_t product =
      static_cast<std::int32_t>(static_cast<std::int16_t>(rm16())) * static_cast<std::int16_t>(imm);
  set_reg16((modrm >> 3) & 7, static_cast<std::uint16_t>(product));
  set_mul_flags(*this, product != static_cast<std::int16_t>(product));
  base_cycles += modrm_memory ? 4 : 3;
}

}  // namespace tamrok::emu
