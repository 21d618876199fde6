#pragma once

// Inline part of the V30MZ (included by v30mz.h): memory, stack and operand access, modrm
// decoding and the ALU, which every opcode file uses on its hot path.

#include <cassert>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"

namespace tamrok::emu {

static_assert(v30mz::kFlagCF == V30MZ::kCF && v30mz::kFlagPF == V30MZ::kPF &&
              v30mz::kFlagAF == V30MZ::kAF && v30mz::kFlagZF == V30MZ::kZF &&
              v30mz::kFlagSF == V30MZ::kSF && v30mz::kFlagOF == V30MZ::kOF);

namespace v30mz {

// A word access's bus cycles and misalignment, added to `memory` and `misaligned`.
inline void charge_word(std::uint32_t linear_address, std::int32_t& memory,
                        std::int32_t& misaligned) {
  // The battery-RAM window sits on an 8-bit bus: every word takes two bus cycles there.
  if ((linear_address & 0xF0000) == 0x10000) {
    memory += 2;
  } else if (linear_address & 1) {
    memory += 2;
    ++misaligned;
  } else {
    memory += 1;
  }
}

template <typename T>
inline T alu(V30MZ& cpu, int operation, T a, T b) {
  using W = v30mz::Width<T>;
  const std::uint32_t x = a;
  const std::uint32_t y = b;
  const std::uint32_t carry_in = (cpu.flags & V30MZ::kCF) ? 1 : 0;
  std::uint32_t r = 0;
  std::uint16_t f = cpu.flags & static_cast<std::uint16_t>(~v30mz::kArithmeticFlags);
  switch (operation) {
    case 0:  // ADD
    case 2:  // ADC
      r = x + y + (operation == 2 ? carry_in : 0);
      if (r > W::kMask) f |= V30MZ::kCF;
      if ((r ^ x) & (r ^ y) & W::kSign) f |= V30MZ::kOF;
      if ((r ^ x ^ y) & 0x10) f |= V30MZ::kAF;
      break;
    case 3:  // SBB
    case 5:  // SUB
    case 7:  // CMP
      r = x - y - (operation == 3 ? carry_in : 0);
      if (r > W::kMask) f |= V30MZ::kCF;  // wrapped below zero: a borrow
      if ((x ^ y) & (x ^ r) & W::kSign) f |= V30MZ::kOF;
      if ((r ^ x ^ y) & 0x10) f |= V30MZ::kAF;
      break;
    case 1:  // OR
      r = x | y;
      break;
    case 4:  // AND, TEST
      r = x & y;
      break;
    default:  // XOR
      r = x ^ y;
      break;
  }
  r &= W::kMask;
  cpu.flags = static_cast<std::uint16_t>(f | v30mz::szp<T>(static_cast<T>(r)));
  return static_cast<T>(r);
}

template <typename T>
inline T step_by_one(V30MZ& cpu, T value, bool increment) {
  using W = v30mz::Width<T>;
  const T r = static_cast<T>(increment ? value + 1 : value - 1);
  // CF is kept: INC and DEC serve as loop counters beside multi-word carries.
  std::uint16_t f =
      cpu.flags & static_cast<std::uint16_t>(~(v30mz::kArithmeticFlags & ~V30MZ::kCF));
  if (r == (increment ? W::kSign : W::kSign - 1)) f |= V30MZ::kOF;
  if ((r ^ value) & 0x10) f |= V30MZ::kAF;
  cpu.flags = static_cast<std::uint16_t>(f | v30mz::szp<T>(r));
  return r;
}

}  // namespace v30mz

// --- Hot accessors, inline so that the opcode handlers in every file reach them directly ---

inline std::uint8_t V30MZ::read_byte(std::uint32_t address) {
  if (read_pages != nullptr) {
    if (const std::uint8_t* page = (*read_pages)[address >> 16]) [[likely]] {
      assert(page[address & 0xFFFF] == bus->peek8(address) && "stale direct read page");
      return page[address & 0xFFFF];
    }
  }
  return bus->read8(address);
}

inline std::uint8_t V30MZ::fetch_byte(std::uint32_t address) {
  if (read_pages != nullptr) {
    if (const std::uint8_t* page = (*read_pages)[address >> 16]) [[likely]] {
      assert(page[address & 0xFFFF] == bus->peek8(address) && "stale direct read page");
      return page[address & 0xFFFF];
    }
  }
  fetching = true;
  const std::uint8_t value = bus->read8(address);
  fetching = false;
  return value;
}

inline void V30MZ::write_byte(std::uint32_t address, std::uint8_t value) {
  if (ram_stores != nullptr && address < 0x10000 && ram_stores->watched[address >> 6] == 0)
      [[likely]] {
    ram_stores->ram[address] = value;
    return;
  }
  bus->write8(address, value);
}

inline std::uint8_t V30MZ::fetch8() {
  std::uint8_t value = 0;
  if (fetched < code_limit) [[likely]] {
    value = code[fetched];
    assert(value == bus->peek8(linear(cs, ip)) && "stale direct code bytes");
  } else {
    value = fetch_byte(linear(cs, ip));
  }
  ip = static_cast<std::uint16_t>(ip + 1);
  ++fetched;
  return value;
}

[[gnu::always_inline]] inline std::uint16_t V30MZ::fetch16() {
  // Both bytes from the code window at once where it holds them (IP cannot wrap inside it).
  if (fetched + 1 < code_limit) [[likely]] {
    const std::uint16_t value = static_cast<std::uint16_t>(code[fetched] | (code[fetched + 1] << 8));
    assert(code[fetched] == bus->peek8(linear(cs, ip)) &&
           code[fetched + 1] == bus->peek8(linear(cs, static_cast<std::uint16_t>(ip + 1))) &&
           "stale direct code bytes");
    ip = static_cast<std::uint16_t>(ip + 2);
    fetched += 2;
    return value;
  }
  const std::uint8_t low = fetch8();
  return static_cast<std::uint16_t>(low | (fetch8() << 8));
}

inline void V30MZ::count_word(std::uint32_t linear_address) {
  v30mz::charge_word(linear_address, mem_cycles, misaligned);
}

inline std::uint8_t V30MZ::rd8(std::uint16_t segment, std::uint16_t offset) {
  ++mem_cycles;
  return read_byte(linear(segment, offset));
}

inline void V30MZ::wr8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  ++mem_cycles;
  write_byte(linear(segment, offset), value);
}

inline std::uint16_t V30MZ::rd16(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t address = linear(segment, offset);
  count_word(address);
  // Both bytes from one direct page, in one load, unless the offset or the page ends between
  // them. Asked of both at once by their OR, which has all 16 low bits set wherever either has:
  // the few other words it catches take the byte-by-byte path, which is as exact.
  if (read_pages != nullptr && ((address | offset) & 0xFFFF) != 0xFFFF) {
    if (const std::uint8_t* page = (*read_pages)[address >> 16]) [[likely]] {
      const std::uint8_t* bytes = page + (address & 0xFFFF);
      assert(bytes[0] == bus->peek8(address) && bytes[1] == bus->peek8(address + 1) &&
             "stale direct read page");
      std::uint16_t value = 0;
      std::memcpy(&value, bytes, sizeof value);  // little-endian host (v30mz.h)
      return value;
    }
  }
  return rd16_bytes(segment, offset);
}

inline void V30MZ::wr16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  const std::uint32_t address = linear(segment, offset);
  count_word(address);
  // Both bytes stored in place unless the offset or RAM ends between them or either byte is
  // watched (a 64-byte block boundary may lie between them).
  if (ram_stores != nullptr && offset != 0xFFFF && address < 0xFFFF &&
      (ram_stores->watched[address >> 6] | ram_stores->watched[(address + 1) >> 6]) == 0)
      [[likely]] {
    std::memcpy(&ram_stores->ram[address], &value, sizeof value);  // little-endian host
    return;
  }
  wr16_bytes(segment, offset, value);
}

inline void V30MZ::push(std::uint16_t value) {
  sp = static_cast<std::uint16_t>(sp - 2);
  wr16(ss, sp, value);
}

inline std::uint16_t V30MZ::pop() {
  const std::uint16_t value = rd16(ss, sp);
  sp = static_cast<std::uint16_t>(sp + 2);
  return value;
}

[[gnu::always_inline]] inline std::uint8_t V30MZ::rm8() {
  return modrm_memory ? rd8(ea_segment, ea_offset) : reg8(modrm & 7);
}

[[gnu::always_inline]] inline std::uint16_t V30MZ::rm16() {
  return modrm_memory ? rd16(ea_segment, ea_offset) : reg16(modrm & 7);
}

inline void V30MZ::set_rm8(std::uint8_t value) {
  if (modrm_memory) {
    wr8(ea_segment, ea_offset, value);
  } else {
    set_reg8(modrm & 7, value);
  }
}

[[gnu::always_inline]] inline void V30MZ::set_rm16(std::uint16_t value) {
  if (modrm_memory) {
    wr16(ea_segment, ea_offset, value);
  } else {
    set_reg16(modrm & 7, value);
  }
}

[[gnu::always_inline]] inline void V30MZ::decode_modrm() {
  modrm = fetch8();
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (mod == 3) {
    modrm_memory = false;
    return;
  }
  modrm_memory = true;
  std::uint16_t offset = 0;
  int default_segment = kDS;
  switch (rm) {
    case 0:
      offset = static_cast<std::uint16_t>(bx + si);
      break;
    case 1:
      offset = static_cast<std::uint16_t>(bx + di);
      break;
    case 2:
      offset = static_cast<std::uint16_t>(bp + si);
      default_segment = kSS;
      break;
    case 3:
      offset = static_cast<std::uint16_t>(bp + di);
      default_segment = kSS;
      break;
    case 4:
      offset = si;
      break;
    case 5:
      offset = di;
      break;
    case 6:
      if (mod == 0) {
        offset = fetch16();
      } else {
        offset = bp;
        default_segment = kSS;
      }
      break;
    default:
      offset = bx;
      break;
  }
  if (mod == 1) {
    offset = static_cast<std::uint16_t>(offset + static_cast<std::int8_t>(fetch8()));
  } else if (mod == 2) {
    offset = static_cast<std::uint16_t>(offset + fetch16());
  }
  ea_offset = offset;
  ea_segment = sreg(segment_override >= 0 ? segment_override : default_segment);
}

inline std::uint8_t V30MZ::alu8(int operation, std::uint8_t a, std::uint8_t b) {
  return v30mz::alu<std::uint8_t>(*this, operation, a, b);
}

inline std::uint16_t V30MZ::alu16(int operation, std::uint16_t a, std::uint16_t b) {
  return v30mz::alu<std::uint16_t>(*this, operation, a, b);
}

inline std::uint8_t V30MZ::inc8(std::uint8_t value) {
  return v30mz::step_by_one<std::uint8_t>(*this, value, true);
}
inline std::uint8_t V30MZ::dec8(std::uint8_t value) {
  return v30mz::step_by_one<std::uint8_t>(*this, value, false);
}
inline std::uint16_t V30MZ::inc16(std::uint16_t value) {
  return v30mz::step_by_one<std::uint16_t>(*this, value, true);
}
inline std::uint16_t V30MZ::dec16(std::uint16_t value) {
  return v30mz::step_by_one<std::uint16_t>(*this, value, false);
}

inline void V30MZ::set_szp8(std::uint8_t value) {
  flags =
      static_cast<std::uint16_t>((flags & ~(kSF | kZF | kPF)) | v30mz::szp<std::uint8_t>(value));
}

inline void V30MZ::set_szp16(std::uint16_t value) {
  flags =
      static_cast<std::uint16_t>((flags & ~(kSF | kZF | kPF)) | v30mz::szp<std::uint16_t>(value));
}

inline bool V30MZ::condition(int code) const {
  const bool sign_overflow = flag(kSF) != flag(kOF);
  bool result = false;
  switch ((code >> 1) & 7) {
    case 0:
      result = flag(kOF);
      break;
    case 1:
      result = flag(kCF);
      break;
    case 2:
      result = flag(kZF);
      break;
    case 3:
      result = flag(kCF) || flag(kZF);
      break;
    case 4:
      result = flag(kSF);
      break;
    case 5:
      result = flag(kPF);
      break;
    case 6:
      result = sign_overflow;
      break;
    default:
      result = flag(kZF) || sign_overflow;
      break;
  }
  return (code & 1) ? !result : result;
}

}  // namespace tamrok::emu
