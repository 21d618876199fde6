// The LR35902's opcode map: decoding by the fields x (bits 7-6), y (5-3), z (2-0), p = y >> 1 and
// q = y & 1, and the operand accessors. Cycle counts are in T-cycles.

#include "emu/gb/gb_cpu.h"

namespace tamrok::emu {

namespace {

// Runs one processor instruction per `step` and reports the cycles it took. `step` fetches an
// opcode and `execute` splits it into bit fields, which pick the operation and, through `get_r`,
// `set_r`, `get_rp`, `set_rp` and `cond`, its operands and condition. Operand bytes are fetched
// through the program counter, so they must be read in order, and before a jump or call uses that
// counter. Undefined opcodes are sifted out before the last quarter of the map is decoded, because
// its default branches would take them for real instructions.
constexpr bool is_undefined(std::uint8_t opcode) {
  switch (opcode) {
    case 0xD3:
    case 0xDB:
    case 0xDD:
    case 0xE3:
    case 0xE4:
    case 0xEB:
    case 0xEC:
    case 0xED:
    case 0xF4:
    case 0xFC:
    case 0xFD:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint16_t GbCpu::imm16() {
  // The low byte comes first in memory. Separate statements fix the order of the two fetches,
  // which C++ would leave open within one expression.
  const std::uint8_t low = imm8();
  const std::uint8_t high = imm8();
  return static_cast<std::uint16_t>(high << 8 | low);
}

std::uint16_t GbCpu::pop() {
  const std::uint8_t low = read(SP);
  // The casts wrap addresses at 16 bits: with SP at 0xFFFF the high byte comes from 0x0000.
  const std::uint8_t high = read(static_cast<std::uint16_t>(SP + 1));
  SP = static_cast<std::uint16_t>(SP + 2);
  return static_cast<std::uint16_t>(high << 8 | low);
}

void GbCpu::push(std::uint16_t value) {
  // The high byte goes to the higher address, as `pop` expects: pushing 0x1234 with SP at 0xFFFE
  // puts 0x12 at 0xFFFD and 0x34 at 0xFFFC.
  write(static_cast<std::uint16_t>(SP - 1), static_cast<std::uint8_t>(value >> 8));
  write(static_cast<std::uint16_t>(SP - 2), static_cast<std::uint8_t>(value));
  SP = static_cast<std::uint16_t>(SP - 2);
}

std::uint8_t GbCpu::get_r(int code) {
  switch (code) {
    case 0:
      return B;
    case 1:
      return C;
    case 2:
      return D;
    case 3:
      return E;
    case 4:
      return H;
    case 5:
      return L;
    case 6:
      // Code 6 is the memory byte at HL, so this accessor can cause a bus read; callers charge
      // extra cycles for it.
      return read(hl());
    default:
      return A;
  }
}

void GbCpu::set_r(int code, std::uint8_t value) {
  switch (code) {
    case 0:
      B = value;
      break;
    case 1:
      C = value;
      break;
    case 2:
      D = value;
      break;
    case 3:
      E = value;
      break;
    case 4:
      H = value;
      break;
    case 5:
      L = value;
      break;
    case 6:
      write(hl(), value);
      break;
    default:
      A = value;
      break;
  }
}

std::uint16_t GbCpu::get_rp(int code) const {
  switch (code) {
    case 0:
      return bc();
    case 1:
      return de();
    case 2:
      return hl();
    default:
      // Code 3 means SP here. PUSH and POP use the same code for AF and handle it themselves.
      return SP;
  }
}

void GbCpu::set_rp(int code, std::uint16_t value) {
  switch (code) {
    case 0:
      set_bc(value);
      break;
    case 1:
      set_de(value);
      break;
    case 2:
      set_hl(value);
      break;
    default:
      SP = value;
      break;
  }
}

// Codes 0-3 are NZ, Z, NC and C. Callers must bring the field into that range, as JR does by
// subtracting 4.
bool GbCpu::cond(int code) const {
  switch (code) {
    case 0:
      return (F & kFlagZ) == 0;
    case 1:
      return (F & kFlagZ) != 0;
    case 2:
      return (F & kFlagC) == 0;
    default:
      return (F & kFlagC) != 0;
  }
}

std::int32_t GbCpu::step() {
  // A pending EI counts down before anything else, so IME turns on after the instruction that
  // follows EI has run.
  if (ei_delay != 0 && --ei_delay == 0) IME = true;
  std::int32_t spent = 4;
  // While halted nothing is fetched and PC stands still, yet 4 cycles still pass so that time
  // moves on for the caller.
  if (!halted) spent = execute(imm8());
  cycles += static_cast<std::uint64_t>(spent);
  return spent;
}

std::int32_t GbCpu::execute(std::uint8_t opcode) {
  const int x = opcode >> 6;
  const int y = (opcode >> 3) & 7;
  const int z = opcode & 7;
  const int p = y >> 1;
  const int q = y & 1;

  if (x == 1) {
    // HALT sits where the pattern would give a load from (HL) to (HL), so it must be caught before
    // the general load.
    if (opcode == 0x76) {  // HALT
      halted = true;
      return 4;
    }
    set_r(y, get_r(z));
    return (y == 6 || z == 6) ? 8 : 4;
  }
  if (x == 2) {
    alu(y, get_r(z));
    return z == 6 ? 8 : 4;
  }

  if (x == 0) {
    switch (z) {
      case 0:
        switch (y) {
          case 0:
            return 4;  // NOP
          case 1: {    // LD (nn),SP
            const std::uint16_t address = imm16();
            // The low byte of SP goes to the lower address, the same order `imm16` reads.
            write(address, static_cast<std::uint8_t>(SP));
            write(static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(SP >> 8));
            return 20;
          }
          case 2:  // STOP: its second byte is skipped
            ++PC;
            return 4;
          case 3: {  // JR e
            const auto offset = static_cast<std::int8_t>(imm8());
            // The offset is signed and counts from the following instruction: at 0x0100 an offset
            // of 0xFE (-2) leads from 0x0102 back to 0x0100.
            PC = static_cast<std::uint16_t>(PC + offset);
            return 12;
          }
          default: {  // JR cc,e
            // The offset is fetched before the test, so a branch not taken still moves past it.
            // Fields 4-7 map to conditions 0-3.
            const auto offset = static_cast<std::int8_t>(imm8());
            if (!cond(y - 4)) return 8;
            PC = static_cast<std::uint16_t>(PC + offset);
            return 12;
          }
        }
      case 1:
        if (q == 0) {
          set_rp(p, imm16());
          return 12;
        }
        add_hl(get_rp(p));
        return 8;
      case 2: {
        // (BC), (DE), (HL+), (HL-)
        std::uint16_t address = p == 0 ? bc() : p == 1 ? de() : hl();
        if (q == 0) {
          write(address, A);
        } else {
          A = read(address);
        }
        // HL moves only after the access, which used the old address.
        if (p == 2) set_hl(static_cast<std::uint16_t>(address + 1));
        if (p == 3) set_hl(static_cast<std::uint16_t>(address - 1));
        return 8;
      }
      case 3:
        // Unlike the 8-bit forms below, this leaves the flags alone; the cast wraps 0xFFFF + 1 to
        // 0.
        set_rp(p, static_cast<std::uint16_t>(get_rp(p) + (q == 0 ? 1 : -1)));
        return 8;
      case 4:
        set_r(y, inc8(get_r(y)));
        // The (HL) form both reads and writes memory, hence 12 cycles.
        return y == 6 ? 12 : 4;
      case 5:
        set_r(y, dec8(get_r(y)));
        return y == 6 ? 12 : 4;
      case 6:
        set_r(y, imm8());
        return y == 6 ? 12 : 8;
      default:
        switch (y) {
          case 4:
            daa();
            break;
          case 5:  // CPL
            A = static_cast<std::uint8_t>(~A);
            F |= kFlagN | kFlagH;
            break;
          case 6:  // SCF
            // Z is kept, while N and H are cleared by being left out of the mask.
            F = static_cast<std::uint8_t>((F & kFlagZ) | kFlagC);
            break;
          case 7:  // CCF
            // The XOR flips the carry bit alone; Z is kept, N and H are cleared.
            F = static_cast<std::uint8_t>((F & kFlagZ) | ((F & kFlagC) ^ kFlagC));
            break;
          default:
            rotate_a(y);
            break;
        }
        return 4;
    }
  }

  // x == 3
  if (is_undefined(opcode)) {
    // Counted and passed over as a single byte. Without this exit 0xDD, for one, would reach the
    // CALL branch and swallow two operand bytes.
    ++undefined_opcodes;
    return 4;
  }
  switch (z) {
    case 0:
      switch (y) {
        case 4:  // LDH (n),A
          write(static_cast<std::uint16_t>(0xFF00 + imm8()), A);
          return 12;
        case 5: {  // ADD SP,e
          SP = sp_plus(imm8());
          return 16;
        }
        case 6:  // LDH A,(n)
          A = read(static_cast<std::uint16_t>(0xFF00 + imm8()));
          return 12;
        case 7:  // LD HL,SP+e
          set_hl(sp_plus(imm8()));
          return 12;
        default:  // RET cc
          if (!cond(y)) return 8;
          PC = pop();
          return 20;
      }
    case 1:
      if (q == 0) {  // POP: BC, DE, HL, AF
        const std::uint16_t value = pop();
        if (p == 3) {
          A = static_cast<std::uint8_t>(value >> 8);
          // The low four bits of F are dropped, so a popped 0x12FF leaves F at 0xF0.
          F = static_cast<std::uint8_t>(value & 0xF0);
        } else {
          set_rp(p, value);
        }
        return 12;
      }
      switch (p) {
        case 0:  // RET
          PC = pop();
          return 16;
        case 1:  // RETI
          PC = pop();
          // Interrupts come on at once here, without the delay that EI goes through.
          IME = true;
          return 16;
        case 2:  // JP HL
          // The jump goes to the address held in HL; no memory is read.
          PC = hl();
          return 4;
        default:  // LD SP,HL
          SP = hl();
          return 8;
      }
    case 2:
      switch (y) {
        case 4:  // LD (0xFF00+C),A
          write(static_cast<std::uint16_t>(0xFF00 + C), A);
          return 8;
        case 5:  // LD (nn),A
          write(imm16(), A);
          return 16;
        case 6:  // LD A,(0xFF00+C)
          A = read(static_cast<std::uint16_t>(0xFF00 + C));
          return 8;
        case 7:  // LD A,(nn)
          A = read(imm16());
          return 16;
        default: {  // JP cc,nn
          // The target is fetched even if the jump is not taken, so that PC ends up past the whole
          // instruction.
          const std::uint16_t target = imm16();
          if (!cond(y)) return 12;
          PC = target;
          return 16;
        }
      }
    case 3:
      switch (y) {
        case 0:  // JP nn
          PC = imm16();
          return 16;
        case 1:
          return step_cb();
        case 6:  // DI also cancels a pending EI
          IME = false;
          ei_delay = 0;
          return 4;
        default:  // EI (y == 7; the other codes are undefined)
          // The next step lowers this to 1 and runs its instruction with IME unchanged; the step
          // after that reaches 0 and sets IME before fetching.
          ei_delay = 2;
          return 4;
      }
    case 4: {  // CALL cc,nn
      // Fetching the target first makes PC the return address: a call at 0x0200 pushes 0x0203.
      const std::uint16_t target = imm16();
      if (!cond(y)) return 12;
      push(PC);
      PC = target;
      return 24;
    }
    case 5:
      if (q == 0) {  // PUSH: BC, DE, HL, AF
        // Code 3 stands for AF here, whereas `get_rp` would return SP.
        push(p == 3 ? static_cast<std::uint16_t>(A << 8 | F) : get_rp(p));
        return 16;
      } else {  // CALL nn (p == 0; the other codes are undefined)
        const std::uint16_t target = imm16();
        push(PC);
        PC = target;
        return 24;
      }
    case 6:
      alu(y, imm8());
      return 8;
    default:  // RST
      push(PC);
      // The target is the opcode's middle field times 8: 0xEF has y = 5 and jumps to 0x0028.
      PC = static_cast<std::uint16_t>(y * 8);
      return 16;
  }
}

}  // namespace tamrok::emu
