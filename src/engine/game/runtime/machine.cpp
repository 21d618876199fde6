// The machine view's text segments and call-outs.

#include "game/runtime/machine.h"

#include "game/runtime/fiber.h"
#include "game/runtime/session.h"

namespace tamrok::game {

// Holds the slower memory paths of the machine view and the call-outs that let native code run ROM
// code. A call-out points CS:IP at its callee, records the CS and SP expected at the return, and
// yields. `Session::continue_fiber` then parks the fiber under that pair, unless the prompt holds
// it, and `Session::take_returned` gives it back when both values match. The record must be
// written before the yield, because the session reads it as soon as the fiber stops.
TextTable* text_table(emu::Wsc& wsc) {
  Session* session = Session::find(wsc);
  return session != nullptr ? &session->text_table : nullptr;
}

MachineHooks* machine_hooks(emu::Wsc& wsc) {
  Session* session = Session::find(wsc);
  return session != nullptr ? &session->machine_hooks : nullptr;
}

Machine::Callout& Machine::pending_callout() {
  // Per thread, like the current fiber: each thread runs machines of its own.
  thread_local Callout callout;
  return callout;
}

std::uint16_t Machine::rd16_bytes(std::uint16_t segment, std::uint16_t offset) const {
  const std::uint8_t low = rd8(segment, offset);
  // The cast wraps offset 0xFFFF to 0, so the high byte comes from the start of the same segment.
  return static_cast<std::uint16_t>(low | rd8(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void Machine::wr16_bytes(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) const {
  wr8(segment, offset, static_cast<std::uint8_t>(value));
  wr8(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

void Machine::fill16(std::uint16_t segment, std::uint16_t offset, std::uint32_t count,
                     std::uint16_t value) const {
  // From offset 0xFFF0, 8 words make 16 bytes and end exactly at 0x10000, which still fits; 9
  // words take the loop.
  const std::uint32_t bytes = 2 * count;
  // A run that wraps within its segment goes word by word, as does everything off plain RAM.
  if (direct_memory && count != 0 && offset + bytes <= 0x10000 &&
      wsc->host_fill16(linear(segment, offset), bytes, value)) {
    return;
  }
  // Starts again from the first word when `host_fill16` declines the run; a count of 0 writes
  // nothing.
  for (std::uint32_t i = 0; i < count; ++i) {
    wr16(segment, static_cast<std::uint16_t>(offset + 2 * i), value);
  }
}

std::uint8_t Machine::rd8_text(std::uint16_t segment, std::uint16_t offset) const {
  if (text != nullptr) {
    if (segment == kTextRecordSegment && !text->description_offsets.empty()) {
      const std::int32_t byte =
          text_mode == 1 ? text->original_record_byte(offset) : text->record_byte(offset);
      // A negative result falls through to the machine's own memory. Bytes served from the table
      // return before the read watch is called.
      if (byte >= 0) return static_cast<std::uint8_t>(byte);
    } else if (segment == kTextBlobSegment && !text->blob.empty()) {
      return text->blob_byte(offset);
    }
  }
  if (hooks != nullptr && hooks->read_watch != nullptr) hooks->read_watch(segment, offset);
  return wsc->read8(linear(segment, offset));
}

void Machine::call_far(std::uint16_t segment, std::uint16_t offset) const {
  assert(Fiber::current() != nullptr && "a call-out runs on a fiber");
  // CS goes first so that the offset ends on top, where a far return pops it first. With SP 0x1000
  // the pushes leave 0x0FFC, and the recorded SP is 0x1000 again.
  push_word(regs->cs);
  push_word(kTrapOffset);
  const std::uint16_t caller_cs = regs->cs;
  regs->cs = segment;
  regs->ip = offset;
  // The callee's far return pops both words.
  pending_callout() = {caller_cs, static_cast<std::uint16_t>(regs->sp + 4)};
  Fiber::yield();
  regs->ip = kTrapOffset;
}

void Machine::call_near(std::uint16_t offset) const {
  assert(Fiber::current() != nullptr && "a call-out runs on a fiber");
  push_word(kTrapOffset);
  regs->ip = offset;
  // One word was pushed and CS is unchanged, so the return leaves SP 2 higher.
  pending_callout() = {regs->cs, static_cast<std::uint16_t>(regs->sp + 2)};
  Fiber::yield();
  regs->ip = kTrapOffset;
}

void Machine::wait_at_trap() const {
  assert(Fiber::current() != nullptr && "a wait runs on a fiber");
  regs->ip = kTrapOffset;
  // Nothing was pushed, so the fiber waits for the present SP itself.
  pending_callout() = {regs->cs, regs->sp};
  Fiber::yield();
  regs->ip = kTrapOffset;
}

}  // namespace tamrok::game
