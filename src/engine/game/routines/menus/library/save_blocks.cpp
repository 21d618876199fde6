// The system library's save blocks, bank 0x34 (entries 0x3469A4, 0x3469E1): loading one save
// into RAM, from the host's save slots when the host serves the slot and otherwise from the
// cartridge's battery RAM, where each slot is kept twice and the backup stands in for a damaged
// primary copy.

#include <vector>

#include "game/data/reads/save_list.h"
#include "game/data/save_sram.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/computed_flow.h"

namespace tamrok::game {

namespace {

// Replaces CF alone, so the other flags keep what the last comparison left in them.
void set_carry(Machine& m, bool carry) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~emu::V30MZ::kCF) |
                                             (carry ? emu::V30MZ::kCF : 0));
}

}  // namespace

// Leaves the cartridge loop's registers behind: AX the last byte copied, DX the sum, SI on the
// word after the block, DI back at its start. The bytes are already written when a check fails, so
// false means the destination holds unusable data.
bool copy_and_verify_save_block_core(Machine& m) {
  const std::uint16_t di_start = m.regs->di;
  const std::uint16_t count = m.regs->cx;
  std::uint16_t sum = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t byte = m.rd8(m.regs->ds, m.regs->si);
    m.wr8(m.regs->es, m.regs->di, byte);
    m.regs->ax = byte;
    // The sum wraps at 16 bits: 300 bytes of 0xFF add up to 76,500 and leave 10,964.
    sum = static_cast<std::uint16_t>(sum + byte);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 1);
  }
  m.regs->dx = sum;
  m.regs->di = di_start;
  const std::uint16_t stored = m.rd16(m.regs->ds, m.regs->si);
  computed::compare<std::uint16_t>(m, sum, stored);
  if (sum != stored) return false;
  // The marker is read through SS although the copy went through ES, so the caller needs ES equal
  // to SS for this to test the bytes just copied.
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t first = m.rd8(ss, static_cast<std::uint16_t>(di_start + kSaveMarkerAt));
  computed::compare<std::uint8_t>(m, first, kSaveMarker0);
  if (first != kSaveMarker0) return false;
  const std::uint8_t second = m.rd8(ss, static_cast<std::uint16_t>(di_start + kSaveMarkerAt + 1));
  computed::compare<std::uint8_t>(m, second, kSaveMarker1);
  return second == kSaveMarker1;
}

void copy_and_verify_save_block(Machine& m) {
  set_carry(m, !copy_and_verify_save_block_core(m));
  computed::near_return(m);
}

void load_save_slot_core(Machine& m) {
  const std::uint8_t slot = m.al();
  if (const SaveSlots* slots = save_store(m); slots != nullptr && slots->served(slot)) {
    // Loading into a local buffer first means a failed host load leaves RAM as it was.
    std::vector<std::uint8_t> record;
    const bool valid = slots->load(slot, &record);
    if (valid) {
      for (std::size_t i = 0; i < kSavePayloadBytes; ++i) {
        m.wr8(m.regs->ss, static_cast<std::uint16_t>(m.regs->di + i), record[i]);
      }
    }
    set_carry(m, !valid);
    return;
  }
  // The copy overwrites AX, DX and SI, and the set-up below DS, ES and CX, so all registers are
  // saved here.
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint16_t offset = static_cast<std::uint16_t>(slot * kSramRecordStride);
  m.regs->ds = kSramSegment;
  m.regs->es = m.regs->ss;
  m.regs->si = static_cast<std::uint16_t>(kSramPrimary + offset);
  m.regs->cx = kSavePayloadBytes;
  bool valid = copy_and_verify_save_block_core(m);
  if (!valid) {
    // The second attempt overwrites the first at the same SS:DI; if it fails too, its bytes stay
    // there.
    m.regs->si = static_cast<std::uint16_t>(kSramBackup + offset);
    m.regs->cx = kSavePayloadBytes;
    m.regs->di = saved.di;
    valid = copy_and_verify_save_block_core(m);
  }
  // Taken before the registers are put back, which would otherwise bring back the caller's old
  // flags.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  set_carry(m, !valid);
}

void load_save_slot(Machine& m) {
  load_save_slot_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
