#pragma once

// The view a translated routine works on: the handheld, its V30MZ registers (read and written in
// place) and the session's text table. Made afresh for each native call, it owns nothing.
//
// Two reserved segments answer the game's text reads without touching emulated memory: 0x9000
// (where the ROM code reads its text records) serves translated records, and 0x0FFF (a segment
// the game never maps) serves the host text blob. Everything else goes to the machine's bus.
//
// Call-outs: `call_far` and `call_near` run ROM code that has no native from translated code.
// They push the return offset 0xFFFF, record where the callee's return will leave the stack
// (the pending call-out) and yield the fiber; the callee's return lands on the last byte of the
// caller's bank, whose return trap resumes the fiber. Only valid on a fiber.

#include <cassert>
#include <cstdint>

#include "core/always_inline.h"
#include "emu/v30mz/v30mz.h"
#include "emu/wsc/wsc.h"
#include "game/runtime/machine_hooks.h"
#include "game/runtime/text_table.h"

namespace tamrok::game {

struct Machine {
  static constexpr std::uint16_t kTextRecordSegment = game::kRecordSegment;
  static constexpr std::uint16_t kTextBlobSegment = game::kTextBlobSegment;
  // The return offset of a call-out: with the game's bank setting CS:0xFFFF is the last byte of
  // the caller's bank, where a return trap is bound.
  static constexpr std::uint16_t kTrapOffset = 0xFFFF;

  // 0: segment 0x9000 serves the translated records; 1: the game's own (an open battle popup).
  std::uint8_t text_mode;
  emu::Wsc* wsc;
  emu::V30MZRegisters* regs;
  TextTable* text;  // null when the machine has no session

  // Where the interpreted callee of the latest call-out will have returned: CS and SP at the
  // return trap. Valid from the write until the session reads it right after the yield.
  struct Callout {
    std::uint16_t cs = 0;
    std::uint16_t sp = 0;
  };
  static Callout& pending_callout();

  // The hooks of this machine (its session's), null when the machine has no session.
  // tamrok: one set per machine, not one per process: a worker thread's machine (the archive
  // build) would otherwise read pointers the main thread writes and fire the game's drawing
  // hooks from extraction.
  MachineHooks* hooks = nullptr;
  // Memory through the machine's direct pages where a byte is plain RAM or ROM (the normal case),
  // or every byte through the full map (the reference the direct path is tested against).
  bool direct_memory = true;

  // The view natives, hook dispatch and host code build: text mode 0, the machine, its
  // registers, its session's text table.
  static Machine of(emu::Wsc& wsc) {
    return Machine{0, &wsc, &wsc.cpu.registers(), text_table(wsc), machine_hooks(wsc)};
  }

  static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return emu::V30MZ::linear(segment, offset);
  }

  // --- Memory and ports ---

  TAMROK_MEMORY_ACCESS std::uint8_t rd8(std::uint16_t segment, std::uint16_t offset) const {
    if (segment == kTextRecordSegment || segment == kTextBlobSegment) [[unlikely]] {
      return rd8_text(segment, offset);
    }
    if (hooks != nullptr && hooks->read_watch != nullptr) [[unlikely]] {
      hooks->read_watch(segment, offset);
    }
    const std::uint32_t address = linear(segment, offset);
    return direct_memory ? wsc->host_read8(address) : wsc->read8(address);
  }
  // Little-endian; the high byte's offset wraps within the segment.
  TAMROK_MEMORY_ACCESS std::uint16_t rd16(std::uint16_t segment, std::uint16_t offset) const {
    // A word in one segment, outside the text segments and unwatched: both bytes in one go.
    if (direct_memory && offset != 0xFFFF && segment != kTextRecordSegment &&
        segment != kTextBlobSegment && (hooks == nullptr || hooks->read_watch == nullptr))
        [[likely]] {
      return wsc->host_read16(linear(segment, offset));
    }
    return rd16_bytes(segment, offset);
  }
  TAMROK_MEMORY_ACCESS void wr8(std::uint16_t segment, std::uint16_t offset,
                                std::uint8_t value) const {
    const std::uint32_t address = linear(segment, offset);
    if (direct_memory) {
      wsc->host_write8(address, value);
    } else {
      wsc->write8(address, value);
    }
  }
  // Little-endian; the high byte's offset wraps within the segment.
  TAMROK_MEMORY_ACCESS void wr16(std::uint16_t segment, std::uint16_t offset,
                                 std::uint16_t value) const {
    if (direct_memory && offset != 0xFFFF) [[likely]] {
      wsc->host_write16(linear(segment, offset), value);
    } else {
      wr16_bytes(segment, offset, value);
    }
  }
  // `count` words of `value` from segment:offset up, stored as that many `wr16` calls store them
  // (each high byte's offset wraps within the segment). Plain RAM takes one look for the whole
  // run instead of one per word: a native that clears a block gains the speed of a fill.
  void fill16(std::uint16_t segment, std::uint16_t offset, std::uint32_t count,
              std::uint16_t value) const;
  TAMROK_MEMORY_ACCESS std::uint8_t in8(std::uint16_t port) const { return wsc->in8(port); }
  TAMROK_MEMORY_ACCESS void out8(std::uint16_t port, std::uint8_t value) const {
    wsc->out8(port, value);
  }

  // --- Byte halves of the general registers ---

  std::uint8_t al() const { return static_cast<std::uint8_t>(regs->ax); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(regs->ax >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(regs->cx); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(regs->cx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(regs->dx); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(regs->dx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(regs->bx); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(regs->bx >> 8); }
  void set_al(std::uint8_t v) const { regs->ax = low_set(regs->ax, v); }
  void set_ah(std::uint8_t v) const { regs->ax = high_set(regs->ax, v); }
  void set_cl(std::uint8_t v) const { regs->cx = low_set(regs->cx, v); }
  void set_ch(std::uint8_t v) const { regs->cx = high_set(regs->cx, v); }
  void set_dl(std::uint8_t v) const { regs->dx = low_set(regs->dx, v); }
  void set_dh(std::uint8_t v) const { regs->dx = high_set(regs->dx, v); }
  void set_bl(std::uint8_t v) const { regs->bx = low_set(regs->bx, v); }
  void set_bh(std::uint8_t v) const { regs->bx = high_set(regs->bx, v); }

  // --- Call-outs into ROM code (on a fiber only) ---

  // CALL FAR seg:off to interpreted ROM code; returns when it has returned (IP = 0xFFFF).
  void call_far(std::uint16_t segment, std::uint16_t offset) const;
  // CALL off within the current code segment; returns when it has returned (IP = 0xFFFF).
  void call_near(std::uint16_t offset) const;
  // The same for a routine named by its ROM address (bank 0x34-0x3F in bits 16-23): the code
  // segment that reaches the bank under the game's bank setting, and the offset within it.
  void call_far_at(std::uint32_t rom_address) const {
    call_far(code_segment_of(rom_address), static_cast<std::uint16_t>(rom_address));
  }
  void call_near_at(std::uint32_t rom_address) const {
    assert(code_segment_of(rom_address) == regs->cs && "a near call stays in the caller's bank");
    call_near(static_cast<std::uint16_t>(rom_address));
  }
  // Parks the fiber at the return trap of the current bank with the current SP, as the game's
  // waits do: IP = 0xFFFF, yield, and IP = 0xFFFF again once resumed. The caller first sets
  // what the machine does meanwhile (`idle_until_line_end`, or the CPU's halt).
  void wait_at_trap() const;

  // Code segment 0xN000 runs ROM bank 0x3N (N from 4 to F) with the game's bank setting.
  static constexpr std::uint16_t code_segment_of(std::uint32_t rom_address) {
    return static_cast<std::uint16_t>(((rom_address >> 16) & 0x0F) << 12);
  }

 private:
  std::uint8_t rd8_text(std::uint16_t segment, std::uint16_t offset) const;
  // The words byte by byte (a text segment, a read watch, an offset that wraps, or the direct
  // path off), out of line so that the direct forms inline small.
  std::uint16_t rd16_bytes(std::uint16_t segment, std::uint16_t offset) const;
  void wr16_bytes(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) const;
  // push as the CPU does it: SP -= 2, then the low and the high byte.
  void push_word(std::uint16_t value) const {
    regs->sp = static_cast<std::uint16_t>(regs->sp - 2);
    wr16(regs->ss, regs->sp, value);
  }
  static std::uint16_t low_set(std::uint16_t word, std::uint8_t v) {
    return static_cast<std::uint16_t>((word & 0xFF00) | v);
  }
  static std::uint16_t high_set(std::uint16_t word, std::uint8_t v) {
    return static_cast<std::uint16_t>((word & 0x00FF) | (v << 8));
  }
};

// A direct (not fiber-run) native's call: a reset asked for meanwhile (a hook subscriber's
// reset action) waits until the native has returned, then happens. A fiber-run native needs
// none: the new generation cancels it at its next yield or hook return.
class DeferredReset {
 public:
  explicit DeferredReset(emu::Wsc& wsc) : wsc_(wsc) { ++wsc_.reset_deferral; }
  ~DeferredReset() {
    if (--wsc_.reset_deferral == 0 && wsc_.reset_requested) {
      wsc_.reset_requested = false;
      wsc_.reset();
    }
  }
  DeferredReset(const DeferredReset&) = delete;
  DeferredReset& operator=(const DeferredReset&) = delete;

 private:
  emu::Wsc& wsc_;
};

}  // namespace tamrok::game
