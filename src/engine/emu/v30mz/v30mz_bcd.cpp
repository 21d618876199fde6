// Decimal adjustments of the V30MZ: DAA, DAS, AAA, AAS, AAM, AAD, with the flag results of the
// chip (which writes every flag, including those Intel leaves undefined).
#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"

namespace tamrok::emu {

void V30MZ::op_daa() {
  const auto al = static_cast<std::uint8_t>(ax);
  const bool low = flag(kAF) || (al & 0x0F) > 9;
  const bool high = flag(kCF) || al > 0x99;
  const auto adjust = static_cast<std::uint8_t>((low ? 0x06 : 0) + (high ? 0x60 : 0));
  // tamrok: the flags are those of the addition the adjustment performs (OF included), except
  // that AF and CF never drop once the decimal tests set them.
  const std::uint8_t result = alu8(0, al, adjust);
  if (low) flags |= kAF;
  if (high) flags |= kCF;
  set_reg8(0, result);
  base_cycles += 10;
}

void V30MZ::op_das() {
  const auto al = static_cast<std::uint8_t>(ax);
  // tamrok: the chip tests AL > 0x99 before the low nibble; only these tests decide AF and CF,
  // while SF, ZF, PF and OF come from the subtraction of the adjustment.
  const bool high = flag(kCF) || al > 0x99;
  const bool low = flag(kAF) || (al & 0x0F) > 9;
  const auto adjust = static_cast<std::uint8_t>((low ? 0x06 : 0) + (high ? 0x60 : 0));
  const std::uint8_t result = alu8(5, al, adjust);
  set_flag(kCF, high);
  set_flag(kAF, low);
  set_reg8(0, result);
  base_cycles += 10;
}

namespace {

// AAA and AAS: the chip clears OF and sets PF; AF, CF and ZF show whether the adjustment ran,
// and SF shows that it did not.
void ascii_adjust(V30MZ& cpu, bool add) {
  auto al = static_cast<std::uint8_t>(cpu.ax);
  auto ah = static_cast<std::uint8_t>(cpu.ax >> 8);
  const bool adjust = cpu.flag(V30MZ::kAF) || (al & 0x0F) > 9;
  // tamrok: the chip writes every arithmetic flag here, as described above.
  std::uint16_t f = cpu.flags & static_cast<std::uint16_t>(~v30mz::kArithmeticFlags);
  f |= V30MZ::kPF;
  if (adjust) {
    al = static_cast<std::uint8_t>(add ? al + 6 : al - 6);
    ah = static_cast<std::uint8_t>(add ? ah + 1 : ah - 1);
    f |= V30MZ::kAF | V30MZ::kCF | V30MZ::kZF;
  } else {
    f |= V30MZ::kSF;
  }
  cpu.flags = f;
  cpu.ax = static_cast<std::uint16_t>((ah << 8) | (al & 0x0F));
}

}  // namespace

void V30MZ::op_aaa() {
  ascii_adjust(*this, true);
  base_cycles += 9;
}

void V30MZ::op_aas() {
  ascii_adjust(*this, false);
  base_cycles += 9;
}

void V30MZ::op_aam() {
  const std::uint8_t divisor = fetch8();
  const auto al = static_cast<std::uint8_t>(ax);
  base_cycles += 17;
  if (divisor == 0) {
    // tamrok: the chip's divider gives up with AX unchanged: AF, PF and SF cleared, CF/OF as
    // the last multiplication left them, ZF set while bits 6 and 7 of AL are both clear.
    std::uint16_t f = flags & static_cast<std::uint16_t>(~v30mz::kArithmeticFlags);
    if (mul_overflow) f |= kCF | kOF;
    if (al < 0x40) f |= kZF;
    flags = f;
    raise(0);
    return;
  }
  const auto quotient = static_cast<std::uint8_t>(al / divisor);
  const auto remainder = static_cast<std::uint8_t>(al % divisor);
  ax = static_cast<std::uint16_t>((quotient << 8) | remainder);
  // tamrok: the chip also clears CF, OF and AF here.
  flags = static_cast<std::uint16_t>((flags & ~v30mz::kArithmeticFlags) | v30mz::szp(remainder));
}

void V30MZ::op_aad() {
  const std::uint8_t factor = fetch8();
  const auto product = static_cast<std::uint8_t>((ax >> 8) * factor);
  // tamrok: the chip forms AL with its adder, and the flags are that 8-bit addition's.
  const std::uint8_t result = alu8(0, product, static_cast<std::uint8_t>(ax));
  ax = result;
  base_cycles += 6;
}

}  // namespace tamrok::emu
