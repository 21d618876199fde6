/*
 * Builds and checks save records, keeps them in slots with their host names, and runs the
 * scrolling list that shows them. Reads and changes of a slot pass served first, which also keeps
 * index within the arrays. store adds a dirty mark to what load_payload does, so a slot filled
 * from a file is not written back. The list keeps a scroll offset over positions: apply sets its
 * size, show and move shift it, and slot_at turns a position back into a slot.
 */
#include "game/data/save_slots.h"

#include <algorithm>

namespace tamrok::game {
namespace {

const HostNames kNoNames{};

std::size_t index(int slot) {
  return static_cast<std::size_t>(slot);
}

}  // namespace

// A full payload of 255s adds up to 275,655, which the cast wraps to 13,511.
std::uint16_t save_sum(std::span<const std::uint8_t> payload) {
  std::uint32_t sum = 0;
  for (const std::uint8_t byte : payload) sum += byte;
  return static_cast<std::uint16_t>(sum);
}

std::vector<std::uint8_t> make_save_record(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> record(payload.begin(), payload.end());
  record.reserve(kSaveRecordBytes);
  // The marker goes in before the sum is taken, so that the sum covers it and valid_save_record
  // agrees.
  record[kSaveMarkerAt] = kSaveMarker0;
  record[kSaveMarkerAt + 1] = kSaveMarker1;
  const std::uint16_t sum = save_sum(record);
  record.push_back(static_cast<std::uint8_t>(sum));
  record.push_back(static_cast<std::uint8_t>(sum >> 8));
  return record;
}

bool valid_save_record(std::span<const std::uint8_t> record) {
  if (record.size() != kSaveRecordBytes) return false;
  const std::uint16_t stored =
      static_cast<std::uint16_t>(record[kSavePayloadBytes] | record[kSavePayloadBytes + 1] << 8);
  return save_sum(record.first(kSavePayloadBytes)) == stored &&
         record[kSaveMarkerAt] == kSaveMarker0 && record[kSaveMarkerAt + 1] == kSaveMarker1;
}

bool SaveSlots::served(int slot) const {
  if (slot >= 3 && slot <= 8) return true;
  return host_store && ((slot >= 0 && slot <= 2) || slot == kAutosaveSlot);
}

bool SaveSlots::has(int slot) const {
  return served(slot) && !records[index(slot)].empty();
}

bool SaveSlots::load(int slot, std::vector<std::uint8_t>* out) const {
  if (!served(slot) || !valid_save_record(records[index(slot)])) return false;
  if (out != nullptr && out != &records[index(slot)]) *out = records[index(slot)];
  return true;
}

std::vector<std::uint8_t> SaveSlots::payload(int slot) const {
  if (!has(slot)) return {};
  const std::vector<std::uint8_t>& record = records[index(slot)];
  const std::size_t length = std::min(record.size(), kSavePayloadBytes);
  return {record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length)};
}

const HostNames& SaveSlots::names(int slot) const {
  return served(slot) ? host_names[index(slot)] : kNoNames;
}

void SaveSlots::load_payload(int slot, std::span<const std::uint8_t> payload,
                             const HostNames& names) {
  if (!served(slot) || payload.size() != kSavePayloadBytes) return;
  records[index(slot)] = make_save_record(payload);
  host_names[index(slot)] = names;
}

bool SaveSlots::store(int slot, std::span<const std::uint8_t> payload, const HostNames& names) {
  if (!served(slot) || payload.size() != kSavePayloadBytes) return false;
  // tamrok: the slot's file failed to read at start and is kept for the player to repair; a
  // save taken here would vanish at exit without a word, so it is refused instead.
  if ((keep_mask >> slot & 1) != 0) return false;
  load_payload(slot, payload, names);
  dirty_mask = static_cast<std::uint16_t>(dirty_mask | 1u << slot);
  return true;
}

void SaveSlots::set_last(int slot) {
  const std::int32_t value = served(slot) ? slot : -1;
  if (value == last_slot) return;
  last_slot = value;
  last_dirty = true;
}

int SaveSlots::slot_at(int position) const {
  if (!autosave_row) return position;
  return position == 0 ? kAutosaveSlot : position - 1;
}

std::uint8_t SaveSlots::show(int slot) {
  const int total = entries();
  int position = autosave_row ? (slot == kAutosaveSlot ? 0 : slot + 1) : slot;
  // A slot of -1, or the autosave slot without its row, can fall outside the list, so the position
  // is held to an entry; the inner max keeps the upper bound from dropping below 0 in an empty
  // list.
  position = std::clamp(position, 0, std::max(total - 1, 0));
  if (total <= kListRows) return static_cast<std::uint8_t>(position);
  if (position < scroll_top) {
    scroll_top = position;
    return 0;
  }
  if (position < scroll_top + kListRows) return static_cast<std::uint8_t>(position - scroll_top);
  // Scrolls just far enough to put the entry on the bottom row: position 6 gives a scroll of 4 and
  // row 2.
  scroll_top = position - (kListRows - 1);
  return kListRows - 1;
}

void SaveSlots::apply() {
  const bool wanted = host_store && autosave_enabled;
  if (shown_count == target_count && autosave_row == wanted) return;
  shown_count = target_count;
  autosave_row = wanted;
  scroll_top = 0;
}

bool SaveSlots::move(std::uint8_t& row, bool down) {
  if (down) {
    if (row < kListRows - 1) {
      ++row;
      return false;
    }
    // At the bottom row the cursor stays and the list moves under it: with 9 entries the last
    // scroll is from 5 to 6, since 6 + 3 is not below 9.
    if (scroll_top + kListRows < entries()) {
      ++scroll_top;
      return true;
    }
    return false;
  }
  if (row != 0) {
    --row;
    return false;
  }
  if (scroll_top > 0) {
    --scroll_top;
    return true;
  }
  return false;
}

}  // namespace tamrok::game
