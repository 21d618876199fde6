#include "game/data/save_sram.h"

namespace tamrok::game {
namespace {

// The record at `at`, or empty when the image does not hold all of it or it is not valid.
std::span<const std::uint8_t> valid_record_at(std::span<const std::uint8_t> image, std::size_t at) {
  if (image.size() < at + kSaveRecordBytes) return {};
  const std::span<const std::uint8_t> record = image.subspan(at, kSaveRecordBytes);
  return valid_save_record(record) ? record : std::span<const std::uint8_t>();
}

}  // namespace

unsigned import_wsc_sram(std::span<const std::uint8_t> image, SaveSlots& slots) {
  unsigned count = 0;
  for (int slot = 0; slot < kSramSlots; ++slot) {
    const std::size_t offset = static_cast<std::size_t>(slot) * kSramRecordStride;
    std::span<const std::uint8_t> record = valid_record_at(image, kSramPrimary + offset);
    if (record.empty()) record = valid_record_at(image, kSramBackup + offset);
    if (record.empty()) continue;
    slots.store(slot, record.first(kSavePayloadBytes), HostNames{});
    ++count;
  }
  if (image.size() > kSramLastSlot) {
    const int last = image[kSramLastSlot];
    if (last < kSramSlots && slots.has(last)) slots.set_last(last);
  }
  return count;
}

}  // namespace tamrok::game
