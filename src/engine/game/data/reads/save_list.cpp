/*
 * Finds the session's save slots anew on each call and keeps no state here, so an answer follows
 * the slots as they are now.
 */
#include "game/data/reads/save_list.h"

#include "game/runtime/session.h"

namespace tamrok::game {
namespace {

SaveSlots* slots_of(const Machine& m) {
  // The session owns the slots; callers only borrow the pointer.
  Session* session = Session::find(*m.wsc);
  return session != nullptr ? &session->save_slots : nullptr;
}

}  // namespace

SaveSlots* extended_save_slots(const Machine& m) {
  SaveSlots* slots = slots_of(m);
  return slots != nullptr && slots->entries() > SaveSlots::kListRows ? slots : nullptr;
}

SaveSlots* save_store(const Machine& m) {
  SaveSlots* slots = slots_of(m);
  if (slots == nullptr) return nullptr;
  // With host_store set, a three-entry list still gets its slots here, while extended_save_slots
  // returns null.
  return slots->entries() > SaveSlots::kListRows || slots->host_store ? slots : nullptr;
}

std::uint8_t save_slot_for_row(const Machine& m, std::uint8_t row) {
  const SaveSlots* slots = slots_of(m);
  if (slots == nullptr || slots->entries() <= SaveSlots::kListRows) return row;
  // With scroll_top 2, row 1 asks for the slot at list position 3.
  return static_cast<std::uint8_t>(slots->slot_at(slots->scroll_top + row));
}

SaveSlots* begin_save_list(const Machine& m) {
  SaveSlots* slots = slots_of(m);
  if (slots != nullptr) slots->apply();
  return slots;
}

bool scroll_save_list(const Machine& m, SaveSlots& slots, bool down) {
  std::uint8_t row = m.rd8(m.regs->ss, kRamMenuRow);
  const bool scrolled = slots.move(row, down);
  m.wsc->write8(Machine::linear(m.regs->ss, kRamMenuRow), row);
  return scrolled;
}

}  // namespace tamrok::game
