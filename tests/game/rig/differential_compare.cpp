#include "game/rig/differential_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/rig/undefined_flags.h"

namespace tamrok::test {

namespace {

template <typename... Values>
std::string text(const char* pattern, Values... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

std::uint16_t word_at(const emu::Wsc& wsc, std::uint16_t address) {
  return static_cast<std::uint16_t>(wsc.ram[address] |
                                    wsc.ram[static_cast<std::uint16_t>(address + 1)] << 8);
}

// The first differing byte of two buffers of one size, and how many differ.
std::string bytes_difference(const char* what, const std::uint8_t* rom, const std::uint8_t* native,
                             std::size_t size,
                             const std::function<bool(std::size_t)>& ignored = {}) {
  // Most comparisons find their buffers equal: one memcmp says so, and the byte-by-byte walk
  // that names the difference runs only when there is one.
  if (size == 0 || std::memcmp(rom, native, size) == 0) return {};
  std::size_t first = size;
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (rom[i] == native[i] || (ignored && ignored(i))) continue;
    if (first == size) first = i;
    ++count;
  }
  if (count == 0) return {};
  return text("%s 0x%04zX: ROM 0x%02X, native 0x%02X (%zu byte%s differ%s)", what, first,
              rom[first], native[first], count, count == 1 ? "" : "s", count == 1 ? "s" : "");
}

// A native pushes and pops inside one step of the run, which notes the SP only between steps:
// the frames natives saved lie below the lowest SP noted, and at another depth on each side when
// a body calls a body directly (nothing pushed between them) where the ROM code calls it (its
// return address and its own saved registers between them). Those frames are dead stack too:
// the run of bytes just below `noted` in which the sides differ, frame after frame, ending where
// `kFrameGap` bytes in a row agree (longer than a saved frame of equal words: PUSHA, DS, ES, SS
// and a return address). A difference further down is compared.
std::uint32_t below_native_frames(const emu::Wsc& rom, const emu::Wsc& native,
                                  std::uint32_t stack_base, std::uint32_t noted) {
  constexpr std::uint32_t kFrameGap = 32;
  std::uint32_t first = noted;
  for (std::uint32_t at = noted; at > stack_base && at + kFrameGap > first;) {
    --at;
    if (at < rom.ram.size() && rom.ram[at] != native.ram[at]) first = at;
  }
  return first;
}

// Ports that follow the cycles rather than the program: the pending interrupt causes, and what
// the sound unit computes as it runs (the noise counter, 0x92-0x93, and its output levels,
// 0x96-0x9B). The line counter and the timers' counts are read from state not compared here.
bool timing_port(std::size_t port) {
  return port == 0xB4 || port == 0x92 || port == 0x93 || (port >= 0x96 && port <= 0x9B);
}

std::string hook_text(const HookRecorder::Record& r) {
  return text("%s {%d, %d, %d}", hook_title(r.kind, r.number).c_str(), r.args.a, r.args.b,
              r.args.c);
}

// The flags a case leaves uncompared: its own declaration and its routine's (undefined_flags.h),
// or none when surveying.
std::uint16_t undefined_flags(const DiffCase& c) {
  const char* all = std::getenv("TAMROK_DIFF_ALL_FLAGS");
  if (all != nullptr && *all != '\0' && *all != '0') return 0;
  return static_cast<std::uint16_t>(c.undefined_flags | routine_undefined_flags(c.address));
}

bool same_hook(const HookRecorder::Record& a, const HookRecorder::Record& b) {
  return a.kind == b.kind && a.number == b.number && a.args.a == b.args.a && a.args.b == b.args.b &&
         a.args.c == b.args.c;
}

// How many more times the ROM side fired `record`'s hook than the native side did.
int surplus_on_rom_side(const HookRecorder::Record& record, const RunEnds& ends) {
  int surplus = 0;
  for (const HookRecorder::Record& r : ends.rom_hooks->records()) surplus += same_hook(r, record);
  for (const HookRecorder::Record& r : ends.native_hooks->records())
    surplus -= same_hook(r, record);
  return surplus;
}

// The hooks the native fired: the native side's records less, in order, those the host fired
// on the ROM side as well (the session's per-frame hooks, a translated callee's). The ROM side
// may fire a callee's hook more often: a callee reached through the cartridge's call never sees
// the native caller's scope (a joined battle popup is told once natively, at each popup on the
// ROM side). Such surplus records of the ROM side are passed over to reach the next match.
std::vector<HookRecorder::Record> natives_own(const RunEnds& ends) {
  const auto& host = ends.rom_hooks->records();
  std::vector<HookRecorder::Record> own;
  std::vector<int> passed(host.size(), 0);  // surplus records passed over for good
  std::size_t next = 0;
  for (const HookRecorder::Record& record : ends.native_hooks->records()) {
    std::size_t match = next;
    std::vector<std::size_t> over;
    while (match < host.size() && !same_hook(record, host[match])) {
      int already = 0;
      for (std::size_t k = 0; k < host.size(); ++k) {
        if ((passed[k] != 0 || std::find(over.begin(), over.end(), k) != over.end()) &&
            same_hook(host[k], host[match])) {
          ++already;
        }
      }
      if (surplus_on_rom_side(host[match], ends) <= already) break;
      over.push_back(match);
      ++match;
    }
    if (match < host.size() && same_hook(record, host[match])) {
      for (const std::size_t k : over) passed[k] = 1;
      next = match + 1;
    } else {
      own.push_back(record);
    }
  }
  return own;
}

std::string hooks_difference(const DiffCase& c, const emu::Wsc& rom, const RunEnds& ends) {
  const std::vector<HookRecorder::Record> fired = natives_own(ends);
  const std::vector<ExpectedHook> hooks = c.hooks_after ? c.hooks_after(rom) : c.hooks;
  for (std::size_t i = 0; i < fired.size() || i < hooks.size(); ++i) {
    const std::string place = "hook " + std::to_string(i) + ": ";
    if (i >= hooks.size()) return place + hook_text(fired[i]) + " fired, none expected";
    const HookRecorder::Record expected{0, hooks[i].kind, hooks[i].number, hooks[i].args, 0};
    if (i >= fired.size()) return place + hook_text(expected) + " expected, none fired";
    if (!same_hook(fired[i], expected)) {
      return place + hook_text(expected) + " expected, " + hook_text(fired[i]) + " fired";
    }
  }
  return {};
}

}  // namespace

std::string first_difference(const DiffCase& c, emu::Wsc& rom, emu::Wsc& native,
                             const RunEnds& ends) {
  // Random draws first: an extra or a missing draw shows in everything after it.
  const std::uint16_t rom_draws = word_at(rom, c.random_counter);
  const std::uint16_t native_draws = word_at(native, c.random_counter);
  if (rom_draws != native_draws) {
    return text("random draws (counter at RAM 0x%04X): ROM %u, native %u", c.random_counter,
                rom_draws - 0u, native_draws - 0u);
  }

  static constexpr const char* kNames[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI",
                                           "DI", "ES", "CS", "SS", "DS", "IP"};
  const std::uint16_t emu::V30MZRegisters::*kFields[] = {
      &emu::V30MZRegisters::ax, &emu::V30MZRegisters::cx, &emu::V30MZRegisters::dx,
      &emu::V30MZRegisters::bx, &emu::V30MZRegisters::sp, &emu::V30MZRegisters::bp,
      &emu::V30MZRegisters::si, &emu::V30MZRegisters::di, &emu::V30MZRegisters::es,
      &emu::V30MZRegisters::cs, &emu::V30MZRegisters::ss, &emu::V30MZRegisters::ds,
      &emu::V30MZRegisters::ip};
  const emu::V30MZRegisters& a = rom.cpu;
  const emu::V30MZRegisters& b = native.cpu;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (a.*kFields[i] != b.*kFields[i]) {
      return text("%s: ROM 0x%04X, native 0x%04X", kNames[i], a.*kFields[i] - 0u,
                  b.*kFields[i] - 0u);
    }
  }
  // Bits 1 and 12-15 read as set in every copy of FLAGS the program can take (PUSHF, LAHF,
  // interrupt entries), whatever the register holds, so no code can tell them apart.
  const auto defined = static_cast<std::uint16_t>(~undefined_flags(c) & ~emu::V30MZ::kFlagsFixed);
  if ((a.flags & defined) != (b.flags & defined)) {
    static constexpr const char* kFlagNames[] = {"CF", "",   "PF", "",   "AF", "", "ZF", "SF",
                                                 "TF", "IF", "DF", "OF", "",   "", "",   ""};
    std::string which;
    const unsigned changed = (a.flags ^ b.flags) & defined;
    for (int bit = 0; bit < 16; ++bit) {
      if ((changed >> bit) & 1)
        which += std::string(which.empty() ? "" : " ") +
                 (*kFlagNames[bit] ? kFlagNames[bit] : ("bit " + std::to_string(bit)).c_str());
    }
    return text("FLAGS: ROM 0x%04X, native 0x%04X (%s differ)", a.flags - 0u, b.flags - 0u,
                which.c_str());
  }
  if (rom.cpu.mul_overflow != native.cpu.mul_overflow) {
    return text("the multiplier's CF/OF latch: ROM %d, native %d", rom.cpu.mul_overflow ? 1 : 0,
                native.cpu.mul_overflow ? 1 : 0);
  }
  if (rom.cpu.halted != native.cpu.halted) {
    return text("CPU halted: ROM %d, native %d", rom.cpu.halted ? 1 : 0, native.cpu.halted ? 1 : 0);
  }
  const std::uint32_t stack_base = std::uint32_t{rom.cpu.ss} * 16;
  const std::uint32_t dead_first =
      below_native_frames(rom, native, stack_base, stack_base + ends.lowest_sp);
  const std::uint32_t dead_end = stack_base + rom.cpu.sp;
  const auto dead_stack = [&](std::size_t address) {
    return address >= dead_first && address < dead_end;
  };
  if (std::string d =
          bytes_difference("RAM", rom.ram.data(), native.ram.data(), rom.ram.size(), dead_stack);
      !d.empty()) {
    return d;
  }
  rom.catch_up_sound();
  native.catch_up_sound();
  if (std::string d = bytes_difference("port", rom.ports.data(), native.ports.data(),
                                       rom.ports.size(), timing_port);
      !d.empty()) {
    return d;
  }
  if (rom.sram.size() == native.sram.size()) {
    if (std::string d =
            bytes_difference("battery RAM", rom.sram.data(), native.sram.data(), rom.sram.size());
        !d.empty()) {
      return d;
    }
  }
  if (c.leaves_elsewhere) {
    if (ends.parked_fibers != ends.rom_parked_fibers) {
      return text("parked fibers: ROM %zu, native %zu", ends.rom_parked_fibers,
                  ends.parked_fibers);
    }
  } else if (ends.parked_fibers != 0) {
    return text("the native left %zu parked fiber%s", ends.parked_fibers,
                ends.parked_fibers == 1 ? "" : "s");
  }
  if (rom.frame_counter != native.frame_counter) {
    return text("frames run: ROM %llu, native %llu",
                static_cast<unsigned long long>(rom.frame_counter),
                static_cast<unsigned long long>(native.frame_counter));
  }
  return hooks_difference(c, rom, ends);
}

}  // namespace tamrok::test
