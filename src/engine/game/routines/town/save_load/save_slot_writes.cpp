// Save slots, bank 0x34 (0x346A0C-0x346B2F): the game state written into a slot, the last slot
// used, and the title menu's test for any save. A slot is the host save store's when the store
// is active and serves it (slots 3-8 always, 0-2 and the autosave slot 9 while the store is
// open); every other slot is the cartridge's battery RAM at segment 0x1000, where each save is
// written twice, the main record and its backup 0xCB1 bytes further on.

#include <vector>

#include "game/data/reads/save_list.h"
#include "game/data/save_sram.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kPayloadStart = 0xD000;
constexpr std::uint16_t kPayloadCount = 0x439;
constexpr std::uint16_t kBackupDistance = kSramBackup - kSramPrimary;  // 0xCB1
constexpr std::uint16_t kScratch = 0xD8FE;
constexpr int kAutosaveSlot = SaveSlots::kAutosaveSlot;

void set_carry(Machine& m, bool carry) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~emu::V30MZ::kCF) |
                                             (carry ? emu::V30MZ::kCF : 0));
}

// The store rule: the store is active (save_store answers) and serves the slot.
bool store_serves(const SaveSlots* slots, int slot) {
  return slots != nullptr && slots->served(slot);
}

void write_marker(Machine& m) {
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(kPayloadStart + kSaveMarkerAt), kSaveMarker0);
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(kPayloadStart + kSaveMarkerAt + 1), kSaveMarker1);
}

// The store's slot for a list row: the row below the scroll top, the autosave entry first.
int store_slot_of_row(const SaveSlots& slots, std::uint8_t row) {
  int slot = row;
  if (slots.entries() > SaveSlots::kListRows) slot += slots.scroll_top;
  if (slots.autosave_row) slot = slot == 0 ? kAutosaveSlot : slot - 1;
  return slot;
}

}  // namespace

void copy_save_payload_core(Machine& m) {
  const std::uint16_t count = m.regs->cx;
  const std::uint16_t start = m.regs->di;
  m.set_ah(0);
  m.regs->si = kPayloadStart;
  // The sum starts from 0 on every call: the save writes the main record and then the backup
  // with the same DX, and a sum carried over would leave the backup never verifying.
  std::uint16_t sum = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t byte = m.rd8(m.regs->ds, m.regs->si);
    m.wr8(m.regs->es, m.regs->di, byte);
    m.set_al(byte);
    sum = static_cast<std::uint16_t>(sum + byte);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 1);
  }
  m.wr16(m.regs->es, m.regs->di, sum);
  m.regs->dx = sum;
  m.regs->di = start;
}

void copy_save_payload(Machine& m) {
  copy_save_payload_core(m);
  computed::near_return(m);
}

void write_save_slot_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  const std::uint8_t slot = m.al();
  if (SaveSlots* slots = save_store(m); slots != nullptr) {
    slots->set_last(slot);
    if (store_serves(slots, slot)) {
      write_marker(m);
      std::vector<std::uint8_t> payload(kSavePayloadBytes);
      for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = m.rd8(m.regs->ss, static_cast<std::uint16_t>(kPayloadStart + i));
      }
      const Session* session = Session::find(*m.wsc);
      const HostNames names = session != nullptr ? session->player_names.names : HostNames{};
      // The store refuses a slot whose file failed to read; the caller must say the save failed.
      set_carry(m, !slots->store(slot, payload, names));
      return;
    }
  }
  m.wr8(kSramSegment, kSramLastSlot, slot);
  write_marker(m);
  m.regs->ax = slot;
  const std::uint32_t product = computed::multiply<std::uint16_t>(m, m.regs->ax, kSramRecordStride);
  m.regs->ax = static_cast<std::uint16_t>(product);
  m.regs->dx = static_cast<std::uint16_t>(product >> 16);
  m.regs->ds = m.regs->ss;
  m.regs->es = kSramSegment;
  m.regs->di = static_cast<std::uint16_t>(kSramPrimary + m.regs->ax);
  m.regs->cx = kPayloadCount;
  copy_save_payload_core(m);
  m.regs->di = static_cast<std::uint16_t>(m.regs->di + kBackupDistance);
  copy_save_payload_core(m);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  set_carry(m, false);
}

void write_save_slot(Machine& m) {
  write_save_slot_core(m);
  computed::near_return(m);
}

void load_menu_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  begin_save_list(m);
  m.regs->ax = 0;
  m.regs->cx = SaveSlots::kListRows;
  if (const SaveSlots* extended = extended_save_slots(m); extended != nullptr) {
    m.regs->cx = static_cast<std::uint16_t>(extended->shown_count);
  }
  const SaveSlots* store = save_store(m);
  const bool autosave = store != nullptr && store->autosave_row && store->load(kAutosaveSlot);
  bool found = false;
  do {
    m.regs->di = kScratch;
    load_save_slot_core(m);
    if ((m.regs->flags & emu::V30MZ::kCF) == 0) {
      found = true;
      break;
    }
    m.regs->ax = static_cast<std::uint16_t>(m.regs->ax + 1);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
  found = found || autosave;
  if (!found && (store == nullptr || !store->host_store)) m.wr8(kSramSegment, kSramLastSlot, 0);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  set_carry(m, found);
}

void load_menu(Machine& m) {
  load_menu_core(m);
  computed::far_return(m);
}

void read_last_save_slot_core(Machine& m) {
  SaveSlots* slots = begin_save_list(m);
  m.regs->si = kSramLastSlot;
  m.regs->ax = static_cast<std::uint16_t>(kSramSegment | m.rd8(kSramSegment, kSramLastSlot));
  computed::compare<std::uint8_t>(m, m.al(), 2);
  if (m.al() > 2) m.set_al(0);
  if (save_store(m) == nullptr) return;
  int slot = slots->last_slot;
  if (slot < 0) slot = slots->host_store ? 0 : m.al();
  if (slots->entries() <= SaveSlots::kListRows) {
    m.set_al(slot < SaveSlots::kListRows ? static_cast<std::uint8_t>(slot) : 0);
  } else {
    m.set_al(slots->show(slot));
  }
}

void read_last_save_slot(Machine& m) {
  read_last_save_slot_core(m);
  computed::near_return(m);
}

void write_last_save_slot_core(Machine& m) {
  m.regs->ax = kSramSegment;
  const std::uint8_t row = m.rd8(m.regs->ds, kRamMenuRow);
  m.set_al(row);
  m.regs->si = kSramLastSlot;
  if (SaveSlots* slots = save_store(m); slots != nullptr) {
    const int slot = store_slot_of_row(*slots, row);
    slots->set_last(slot);
    if (store_serves(slots, slot)) return;
    m.set_al(static_cast<std::uint8_t>(slot));
  }
  m.wr8(kSramSegment, m.regs->si, m.al());
}

void write_last_save_slot(Machine& m) {
  write_last_save_slot_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
