// Time moves here only: every step's cycles (instruction, native, interrupt entry, idle, DMA)
// go through `tick`, which charges the CPU's total, owes the sound unit the cycles (it runs them
// when something reads or changes what it works with) and ends lines; line ends drive the HBlank
// timer, line starts the line compare, the VBlank interrupt and timer, and the frame end.

#include <cassert>
#include <cstdio>

#include "emu/v30mz/v30mz_decoded_step.h"
#include "emu/wsc/wsc.h"

namespace tamrok::emu {

void Wsc::request_irq(int cause) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << cause);
  if (ports[0xB2] & bit) ports[0xB4] |= bit;
}

std::uint32_t Wsc::interrupt_handler(int cause) const {
  const std::size_t entry = static_cast<std::size_t>((ports[0xB0] & 0xF8) | (cause & 7)) * 4;
  const auto word = [this](std::size_t at) {
    return static_cast<std::uint32_t>(ram[at] | (ram[at + 1] << 8));
  };
  return word(entry + 2) << 16 | word(entry);
}

bool Wsc::enter_interrupt() {
  if ((ports[0xB4] & ports[0xB2]) == 0) return false;
  // A pending enabled cause ends HLT even with interrupts disabled; the CPU then runs on.
  if (cpu.halted && (!irq_gate || irq_gate())) cpu.halted = false;
  if (!cpu.flag(V30MZ::kIF) || cpu.interrupt_inhibit) return false;
  if (irq_gate && !irq_gate()) return false;
  idle_until_line_end = false;
  // Through the bus, so a trace sees the vector read.
  const std::uint8_t vector = in8(0xB0);
  cpu.interrupt(vector);
  if (irq_callback) irq_callback(*this);
  // The pending bit stays until the game acknowledges it through port 0xB6.
  return true;
}

bool Wsc::tick(bool run_natives, bool advance_lines) {
  if (held) return frame_complete;

  int cost = 0;
  // Most steps have no pending enabled cause: test that here before the call.
  if ((ports[0xB4] & ports[0xB2]) != 0 && enter_interrupt()) {
    cost = V30MZ::kInterruptCycles;
  } else if (cpu.halted || idle_until_line_end) {
    // Waiting costs one tick per line, not one per cycle.
    cost = kLineCycles - line_cycles;
    cpu.cycles += static_cast<std::uint64_t>(cost);
  } else {
    if (step_callback) step_callback(*this);
    bool ran_native = false;
    if (run_natives && !natives.empty()) {
      // Natives live in ROM only; code running from RAM (segments 0 and 1) is never replaced.
      const std::uint32_t address = std::uint32_t{cpu.cs} * 16 + cpu.ip;
      if (((address >> 16) & 0xF) >= 2) {
        const std::uint32_t key = rom_offset_of(address);
        if (natives.may_contain(key)) {
          const auto found = natives.find(key);
          if (found != natives.end()) {
            const int used = found->second(*this);
            if (used >= 0) {
              ran_native = true;
              cost = used;
              cpu.cycles += static_cast<std::uint64_t>(used);
              // The native moved CS:IP behind the prefetch queue's back.
              cpu.expected_fetch = V30MZ::kNoFetch;
              cpu.queue_flushed = true;
            }
          }
        }
      }
    }
    if (!ran_native) {
      // tamrok: the CPU reads RAM and ROM through direct pages (docs/MACHINE.md), except while
      // the bus is traced; outside a step it goes through the bus, so code that sets ports
      // directly and calls `step` itself always sees the map.
      if (!bus_trace) [[likely]] {
        refresh_read_pages();
        cpu.read_pages = &read_pages_;
      }
      cost = cpu.step_in_place();
      cpu.read_pages = nullptr;
    }
  }

  const int pending = pending_cycles;
  cpu.cycles += static_cast<std::uint64_t>(pending);
  pending_cycles = 0;

  if (advance_lines || cpu.halted || idle_until_line_end) {
    const int spent = cost + pending;
    line_cycles += spent;
    if (audio_enabled) {
      // tamrok: the sound unit runs lazily (docs/MACHINE.md): the cycles of this step are owed
      // and run when something reads or changes what the unit works with, with the same result.
      if (sound_every_step || apu.sweeping()) {
        apu.run(spent);
      } else {
        apu.owe(spent);
      }
    }
    while (line_cycles >= kLineCycles) {
      line_cycles -= kLineCycles;
      end_line();
      idle_until_line_end = false;
    }
  }
  return frame_complete;
}

void Wsc::run_steps() {
  // Only the host changes these and `audio_enabled` (through a native, a hook or between calls):
  // while a hook, the trace or the per-step sound unit is on, every step goes through `tick`.
  if (step_callback || bus_trace || sound_every_step) {
    tick(true, true);
    return;
  }
  if (natives.empty()) {
    run_steps_with<false>();
  } else {
    run_steps_with<true>();
  }
}

template <bool kWithNatives>
void Wsc::run_steps_with() {
  refresh_read_pages();
  cpu.read_pages = &read_pages_;
  cpu.ram_stores = usable_ram_stores();
  // The natives' pre-test reads the low 16 bits of a ROM offset, which are the address's own
  // wherever the ROM fills whole segments (the bank ports supply only the bits above), so the
  // loop asks it by address there without working out the offset.
  [[maybe_unused]] const bool whole_segments = rom.size() >= 0x10000;
  const bool with_sound = audio_enabled;
  // Only a port write in the loop changes whether the sweep runs or charges DMA cycles; the first
  // instruction also takes what a write before the loop left (the host's `out8` between frames).
  port_written_ = true;
  // With sound, each step's cycles are owed to the unit unless the sweep runs, when the unit runs
  // them at once: one test per step for the common case.
  bool owing = with_sound && !apu.sweeping();
  // Which FLAGS bits stop the loop before an instruction: TF (the single-step trap is `tick`'s),
  // and IF while a cause is pending and enabled, which only a port write changes in the loop
  // (causes are raised at line starts, after the loop has returned).
  const auto stop_flags_now = [this]() -> std::uint16_t {
    return (ports[0xB4] & ports[0xB2]) != 0 ? V30MZ::kTF | V30MZ::kIF : V30MZ::kTF;
  };
  std::uint16_t stop_flags = stop_flags_now();
  // What `tick` does before an instruction, left to it: waiting (only natives, which never run in
  // this loop, set `idle_until_line_end`; HLT is checked after each step), an interrupt it may
  // enter, and a native bound here (its pre-test is exact enough; a false hit only costs a
  // `tick`).
  const bool waiting = cpu.halted || idle_until_line_end;
  // Every step leaves `expected_fetch` at CS:IP, so each instruction of the loop starts where the
  // queue expects it; only the first may not (an interrupt entered, a native ran, the host moved
  // CS:IP). That one goes through `tick`, and the loop starts at the next. Every step also leaves
  // the queue 1 to 8 bytes ahead of the next instruction, which the decoded step counts on; a
  // queue restored from elsewhere that is not goes through `tick` first as well.
  if (!waiting && (cpu.expected_fetch != V30MZ::linear(cpu.cs, cpu.ip) ||
                   cpu.queue_fill - cpu.expected_fetch - 1 >= 8)) {
    leave_steps();
    tick(true, true);
    return;
  }
  // The table slot of the next instruction where the last one ran in sequence.
  V30MZDecoded* follow = nullptr;
  // The loop's steps, their elements in bulk and their DMA add their cycles to the line alone;
  // `cycles`, which nothing inside the loop reads, takes them all once when it ends.
  const int line_start = line_cycles;
  // The repeated string instruction whose elements ran none in bulk (see below).
  std::uint32_t no_bulk_at = V30MZ::kNoFetch;
  while (!waiting) {
    if ((cpu.flags & stop_flags) != 0) [[unlikely]] {
      // An interrupt `tick` may enter now (not right after MOV SS, POP SS or STI), or the trap.
      if ((cpu.flags & V30MZ::kTF) != 0 || !cpu.interrupt_inhibit) break;
    }
    if constexpr (kWithNatives) {
      const std::uint32_t address = std::uint32_t{cpu.cs} * 16 + cpu.ip;
      assert(!whole_segments || ((address >> 16) & 0xF) < 2 ||
             natives.may_contain(address) == natives.may_contain(rom_offset_of(address)));
      if (((address >> 16) & 0xF) >= 2 &&
          natives.may_contain(whole_segments ? address : rom_offset_of(address))) {
        break;
      }
    }
    // The middle elements of a repeated string instruction, each a step that would find nothing
    // new above (a string instruction changes neither TF nor IF, and CS:IP stays), up to the one
    // that ends the line. The sound unit takes their cycles at once only where it is owed them.
    // Where it ran none (the data outside the direct pages, as RAM is in mono mode), the
    // instruction's other elements in this line are left to the step without asking again.
    if (cpu.repeat_resume && cpu.expected_fetch != no_bulk_at && (cpu.flags & stop_flags) == 0 &&
        (owing || !with_sound)) {
      const int bulk = cpu.repeat_in_bulk(read_pages_, kLineCycles - 1 - line_cycles);
      if (bulk == 0) no_bulk_at = cpu.expected_fetch;
      line_cycles += bulk;
      if (owing) apu.owe(bulk);
    }
    // tamrok: the CPU is reached through a pointer the compiler must take as new at every
    // instruction. Otherwise it computes the address of each CPU member it touches once, before
    // the loop, and keeps dozens of them on the stack, so that every access loads the address
    // first; through the pointer each access is one instruction.
    V30MZ* step_cpu = &cpu;
    asm volatile("" : "+r"(step_cpu));
    int spent = step_cpu->step_through<true>(read_pages_, decoded_, &follow);
    if (port_written_) [[unlikely]] {
      port_written_ = false;
      owing = with_sound && !apu.sweeping();
      stop_flags = stop_flags_now();
      // General DMA started by this instruction.
      spent += pending_cycles;
      pending_cycles = 0;
    }
    line_cycles += spent;
    if (owing) [[likely]] {
      apu.owe(spent);
    } else if (with_sound) {
      apu.run(spent);
    }
    if (line_cycles >= kLineCycles) {
      cpu.cycles += static_cast<std::uint64_t>(line_cycles - line_start);
      leave_steps();
      do {
        line_cycles -= kLineCycles;
        end_line();
        idle_until_line_end = false;
      } while (line_cycles >= kLineCycles);
      return;
    }
    if (cpu.halted) break;
  }
  cpu.cycles += static_cast<std::uint64_t>(line_cycles - line_start);
  leave_steps();
  tick(true, true);
}

void Wsc::leave_steps() {
  cpu.read_pages = nullptr;
  cpu.ram_stores = nullptr;
  cpu.code_limit = 0;  // the loop's steps leave it standing; `fetch8` outside a step uses the map
}

void Wsc::end_line() {
  if (render_enabled && line < kVisibleLines) display_end_line(line);

  if ((ports[0xA2] & 0x01) && hblank_timer != 0) {
    if (--hblank_timer == 0) {
      request_irq(kIrqHblankTimer);
      if (ports[0xA2] & 0x02)
        hblank_timer = static_cast<std::uint16_t>(ports[0xA4] | ports[0xA5] << 8);
    }
  }

  if (line < ports[0x16]) {
    ++line;
    start_line();
    return;
  }
  line = 0;
  start_line();
  // tamrok: the handheld ends a frame only when line 145 starts, so a last-line value below 145
  // would never complete a frame and `run_frame` would never return. The wrap to line 0 ends
  // such a frame instead.
  if (!frame_end_line_started_) {
    frame_complete = true;
    if (!short_frame_reported_) {
      short_frame_reported_ = true;
      std::fprintf(stderr,
                   "tamrok: port 0x16 = %u ends the frame before line 145; frames end at line 0\n",
                   static_cast<unsigned>(ports[0x16]));
    }
  }
  frame_end_line_started_ = false;
}

void Wsc::start_line() {
  if (line == ports[0x03]) request_irq(kIrqLineCompare);

  if (line == kVblankLine) {
    // The second picture keeps the ports the ending frame was drawn with, so it is saved before
    // the VBlank causes change port 0xB4 (and with the sound unit's ports up to date).
    if (vblank_saves_ports()) catch_up_sound();
    display_vblank_save();
    request_irq(kIrqVblank);
    if ((ports[0xA2] & 0x04) && vblank_timer != 0) {
      if (--vblank_timer == 0) {
        request_irq(kIrqVblankTimer);
        if (ports[0xA2] & 0x08) {
          vblank_timer = static_cast<std::uint16_t>(ports[0xA6] | ports[0xA7] << 8);
        }
      }
    }
    display_vblank_latch();
  }

  if (line == kFrameEndLine) {
    frame_complete = true;
    frame_end_line_started_ = true;
  }
}

void Wsc::begin_frame() {
  if ((keys & ~prev_keys) != 0) request_irq(kIrqKey);
  prev_keys = keys;
  frame_complete = false;
}

void Wsc::enter_frame() {
  if (!frame_in_progress) {
    begin_frame();
    frame_in_progress = true;
  }
}

void Wsc::finish_frame() {
  apu.catch_up();
  frame_in_progress = false;
  ++frame_counter;
  log_frame_diagnostics();
}

void Wsc::run_frame() {
  // Whoever called takes the sound of the frame: nothing stays owed at any return.
  if (held) {
    apu.catch_up();
    return;
  }
  enter_frame();
  if (!frame_complete) {
    do {
      if (held) {  // the frame stays in progress; the next call continues it
        apu.catch_up();
        return;
      }
      run_steps();
    } while (!frame_complete);
    if (held) {
      apu.catch_up();
      return;
    }
  }
  finish_frame();
}

bool Wsc::run_ticks(const std::function<bool()>& done, std::uint64_t budget) {
  for (std::uint64_t i = 0; i < budget; ++i) {
    if (held) break;
    // Checked before a frame begins, so that keys the caller sets for it are latched.
    if (done()) break;
    enter_frame();
    if (!frame_complete) tick(true, true);
    if (frame_complete && !held) finish_frame();
  }
  apu.catch_up();
  return !held && done();
}

}  // namespace tamrok::emu
