// The host's save slots: the record's sum and marker, which slots the host serves, the save
// list's scrolling, and the refusal of a save into a slot whose file is kept for repair.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/data/save_slots.h"

namespace tamrok::game {
namespace {

// Checks host-side save handling entirely in memory: a payload becomes a record with marker and
// sum, a slot accepts or refuses it, and the outcome shows in the records, the dirty mask and the
// last slot. The list tests follow a cursor row and scroll_top, where the selected entry is
// scroll_top + row. They call apply() after changing settings such as target_count, since the list
// takes them in there. The seeded pattern steps by 13 per byte, so neighbouring bytes differ and
// two seeds give different payloads.
std::vector<std::uint8_t> payload_of(std::uint8_t seed) {
  std::vector<std::uint8_t> payload(kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<std::uint8_t>(i * 13 + seed);
  }
  return payload;
}

// The offsets follow from a payload of 1081 bytes: the marker sits inside it at 1077 and 1078, and
// the sum follows it at 1081, low byte first.
TEST(SaveRecord, CarriesTheMarkerAndTheSumOfEveryPayloadByte) {
  const std::vector<std::uint8_t> zeros(kSavePayloadBytes, 0);
  const std::vector<std::uint8_t> record = make_save_record(zeros);
  ASSERT_EQ(record.size(), kSaveRecordBytes);
  EXPECT_EQ(record[1077], 0x1B);
  EXPECT_EQ(record[1078], 0xE4);
  EXPECT_EQ(record[1081], 0xFF) << "sum 0x1B + 0xE4 of the marker alone, low byte";
  EXPECT_EQ(record[1082], 0x00);
  EXPECT_TRUE(valid_save_record(record));

  const std::vector<std::uint8_t> full(kSavePayloadBytes, 0xFF);
  const std::vector<std::uint8_t> wrapped = make_save_record(full);
  // The marker replaces two of the 1081 bytes, so 1079 stay 0xFF: 275145 + 255 = 275400, which
  // leaves 0x33C8 in 16 bits.
  const unsigned sum = (1079 * 0xFF + 0x1B + 0xE4) & 0xFFFF;
  EXPECT_EQ(wrapped[1081] | wrapped[1082] << 8, sum) << "the sum wraps at 16 bits";

  struct Damage {
    const char* what;
    std::size_t at;
  };
  // Byte 1080 is the last of the payload, past the marker, so a sum that stopped at the marker
  // would miss this change.
  for (const Damage& damage : {Damage{"payload byte", 1080}, Damage{"marker byte", 1077},
                               Damage{"second marker byte", 1078}, Damage{"sum byte", 1082}}) {
    std::vector<std::uint8_t> bad = make_save_record(payload_of(5));
    bad[damage.at] ^= 1;
    EXPECT_FALSE(valid_save_record(bad)) << damage.what << " changed";
  }
  std::vector<std::uint8_t> marker_only = make_save_record(payload_of(5));
  // A block whose sum still matches but whose marker is wrong is refused.
  marker_only[1077] = 0x1C;
  // Byte 1076 is 0xA9 for seed 5; lowering it to 0xA8 offsets the marker's step from 0x1B to 0x1C.
  // With a seed that made it 0, the byte would wrap to 0xFF and the sum would no longer match.
  marker_only[1076] = static_cast<std::uint8_t>(marker_only[1076] - 1);
  EXPECT_FALSE(valid_save_record(marker_only));
  std::vector<std::uint8_t> longer = make_save_record(payload_of(5));
  // An extra zero leaves a byte sum unchanged, so the refusal has to come from the length.
  longer.push_back(0);
  EXPECT_FALSE(valid_save_record(longer));
}

TEST(SaveSlots, OnlyServedSlotsTakeSavesAndAnswer) {
  SaveSlots slots;
  const std::vector<std::uint8_t> payload = payload_of(1);
  const HostNames names{"Rin", "", "", ""};
  for (const int slot : {-1, 0, 1, 2, 9, 10, 12}) {
    EXPECT_FALSE(slots.store(slot, payload, names)) << "slot " << slot << " without the store";
    EXPECT_FALSE(slots.has(slot)) << "slot " << slot;
  }
  EXPECT_EQ(slots.dirty_mask, 0);
  // Slot 3 is accepted with host_store still off, unlike the slots in the loop above.
  EXPECT_TRUE(slots.store(3, payload, names));
  EXPECT_EQ(slots.dirty_mask, 1 << 3);
  slots.set_last(1);
  EXPECT_EQ(slots.last_slot, -1) << "slot 1 is the cartridge's while the store is off";

  slots.host_store = true;
  for (const int slot : {0, 2, 9}) {
    EXPECT_TRUE(slots.store(slot, payload, names)) << "slot " << slot;
    EXPECT_TRUE(slots.has(slot));
  }
  // Bits gather over successive stores: 1 + 4 + 8 + 512 = 525, bit 3 being left from the store
  // made earlier.
  EXPECT_EQ(slots.dirty_mask, (1 << 0) | (1 << 2) | (1 << 3) | (1 << 9));
  EXPECT_FALSE(slots.store(4, std::vector<std::uint8_t>(1080), names)) << "short payload";
  EXPECT_FALSE(slots.has(4));

  std::vector<std::uint8_t> out{1, 2, 3};
  ASSERT_TRUE(slots.load(3, &out));
  EXPECT_EQ(out, make_save_record(payload));
  EXPECT_TRUE(slots.load(3)) << "the output is optional";
  EXPECT_EQ(slots.names(3)[0], "Rin");
  EXPECT_EQ(slots.names(12)[0], "") << "an unserved slot has no names";

  // One changed payload byte: load refuses and leaves the output; has and payload still see it.
  slots.records[3][1080] ^= 0x40;
  std::vector<std::uint8_t> kept{7};
  EXPECT_FALSE(slots.load(3, &kept));
  EXPECT_EQ(kept, std::vector<std::uint8_t>{7});
  // has() tells only that a record is held, not that it is intact; load() is the call that
  // verifies it.
  EXPECT_TRUE(slots.has(3));
  EXPECT_EQ(slots.payload(3).size(), kSavePayloadBytes);
}

TEST(SaveSlots, LastSlotIsMarkedOnlyWhenItChanges) {
  SaveSlots slots;
  slots.host_store = true;
  slots.set_last(12);
  EXPECT_EQ(slots.last_slot, -1);
  EXPECT_FALSE(slots.last_dirty) << "-1 was already recorded";
  slots.set_last(9);
  EXPECT_EQ(slots.last_slot, 9);
  EXPECT_TRUE(slots.last_dirty);
  // set_last raises the flag but does not lower it, so it is cleared here to make the next call's
  // effect visible.
  slots.last_dirty = false;
  slots.set_last(9);
  EXPECT_FALSE(slots.last_dirty) << "the same slot again";
}

TEST(SaveSlots, ASlotKeptForRepairRefusesSavesAndKeepsItsRecord) {
  SaveSlots slots;
  slots.host_store = true;
  slots.keep_mask = 1 << 4;
  EXPECT_FALSE(slots.store(4, payload_of(2), HostNames{}));
  EXPECT_FALSE(slots.has(4)) << "the refused save is not held in memory either";
  EXPECT_EQ(slots.dirty_mask, 0);
  // load_payload goes past keep_mask and leaves the dirty bit clear, since data that came from a
  // file needs no writing back.
  slots.load_payload(4, payload_of(2), HostNames{"A", "B", "C", "D"});
  EXPECT_TRUE(slots.has(4)) << "reading files still fills it";
  EXPECT_EQ(slots.dirty_mask, 0);
}

TEST(SaveList, ShowScrollsTheSlotIntoTheThreeRows) {
  SaveSlots slots;
  EXPECT_EQ(slots.show(5), 2) << "three entries: clamped to the last row, nothing scrolls";
  EXPECT_EQ(slots.scroll_top, 0);

  slots.host_store = true;
  slots.autosave_enabled = true;
  slots.target_count = 9;
  slots.apply();
  ASSERT_EQ(slots.entries(), 10);
  struct Case {
    int slot;
    std::uint8_t row;
    int top;
  };
  // With the autosave entry first, slot n is entry n + 1. Each case starts from the scroll the one
  // before left: slot 3 is entry 4, giving top 2 and row 2; slot 2 is then already in view at row
  // 1. Slots -4 and 30 clamp to the first and last entries.
  for (const Case& c : {Case{8, 2, 7}, Case{9, 0, 0}, Case{1, 2, 0}, Case{3, 2, 2}, Case{2, 1, 2},
                        Case{0, 0, 1}, Case{-4, 0, 0}, Case{30, 2, 7}}) {
    EXPECT_EQ(slots.show(c.slot), c.row) << "slot " << c.slot;
    EXPECT_EQ(slots.scroll_top, c.top) << "slot " << c.slot;
  }
  // scroll_top is 7 at this point, so slot_at counts from the start of the list, not from the
  // visible row.
  EXPECT_EQ(slots.slot_at(0), 9) << "the autosave entry comes first";
  EXPECT_EQ(slots.slot_at(1), 0);
}

TEST(SaveList, ReopeningKeepsTheScrollUnlessTheListChanged) {
  SaveSlots slots;
  slots.target_count = 9;
  slots.apply();
  slots.scroll_top = 4;
  slots.apply();
  EXPECT_EQ(slots.scroll_top, 4) << "an unchanged list keeps its position";
  slots.host_store = true;
  slots.autosave_enabled = true;
  slots.apply();
  EXPECT_TRUE(slots.autosave_row);
  EXPECT_EQ(slots.scroll_top, 0) << "the autosave entry appeared";
}

TEST(SaveList, CursorMovesThenScrollsAndStopsAtTheEnds) {
  SaveSlots slots;
  slots.target_count = 9;
  slots.apply();
  std::uint8_t row = 0;
  std::vector<bool> scrolled;
  // Two presses move the cursor to row 2, six scroll nine entries to top 6, and two do nothing.
  // The result reports scrolling only, so a cursor move and a stop both give false.
  for (int i = 0; i < 10; ++i) scrolled.push_back(slots.move(row, true));
  EXPECT_EQ(scrolled,
            (std::vector<bool>{false, false, true, true, true, true, true, true, false, false}));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(slots.scroll_top, 6) << "the bottom row shows slot 8; no wrap";
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(slots.move(row, false));
  EXPECT_EQ(row, 0);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(slots.move(row, false));
  EXPECT_FALSE(slots.move(row, false)) << "at the top nothing moves";
  EXPECT_EQ(slots.scroll_top, 0);
}

}  // namespace
}  // namespace tamrok::game
