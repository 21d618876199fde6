// The cartridge's battery-RAM saves: the game's slot load served from the host slots or from
// the battery RAM with its backup copies, the block copy's checks, and the import of a
// battery-RAM image into host slots.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/reads/save_list.h"
#include "game/data/save_sram.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

// Runs the game's save routines on an emulated machine whose battery RAM and registers are set by
// hand, then compares the loaded payload, the registers and the carry flag. A slot request goes to
// the session's SaveSlots when the host serves that slot, otherwise to the battery RAM, primary
// copy first and backup second. Both end at kDestination, so differing seeds tell which source
// answered. The first slots() call creates the session, so checks that need none must come before
// it. The import test works on a raw battery-RAM image without a machine.
constexpr std::uint16_t kDestination = 0xD000;
constexpr std::size_t kSramBytes = 0x8000;

// Bytes 1077 and 1078 of this pattern are lost when a record is made, because the marker goes
// there; compare loaded data with saved(seed) instead.
std::vector<std::uint8_t> payload_of(int seed) {
  std::vector<std::uint8_t> payload(kSavePayloadBytes);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<std::uint8_t>(i * 11 + static_cast<std::size_t>(seed));
  }
  return payload;
}

// Writes a whole record, sum included, with no bounds check: the image must have room for
// kSaveRecordBytes from `at`.
void put_record(std::vector<std::uint8_t>& image, std::size_t at, int seed) {
  const std::vector<std::uint8_t> record = make_save_record(payload_of(seed));
  std::copy(record.begin(), record.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// The offset counts from the start of the battery RAM, so it serves both as an index into
// wsc_.sram and as SI under kSramSegment.
std::size_t primary(int slot) {
  return kSramPrimary + kSramRecordStride * slot;
}
std::size_t backup(int slot) {
  return kSramBackup + kSramRecordStride * slot;
}

class SaveBlocksTest : public ::testing::Test {
 protected:
  SaveBlocksTest() : wsc_(test::CartridgeImage().bytes(), kSramBytes) {
    wsc_.ports[0x60] = 0x80;  // colour mode: RAM above 0x4000 is there
    emu::V30MZRegisters& r = wsc_.cpu.registers();
    // The registers get distinct values so that one left changed or swapped with another shows up
    // in load().
    r.ax = 0x7700;
    r.bx = 0x1234;
    r.cx = 0x2345;
    r.dx = 0x3456;
    r.bp = 0x4567;
    r.si = 0x5678;
    r.di = kDestination;
    r.ds = 0x0123;
    // ES:DI would be linear 0x11560 here, while the payload is expected at 0xD000, so a load that
    // relied on the caller's ES would fail.
    r.es = 0x0456;
    r.ss = 0;
    r.sp = 0xE000;
  }

  // Runs the slot load for `slot`; true when CF came back clear. Every register but FLAGS
  // must be as it was.
  bool load(std::uint8_t slot) {
    emu::V30MZRegisters& r = wsc_.cpu.registers();
    // AL carries the slot; the 0x77 in AH checks that the upper half neither disturbs the slot
    // number nor gets lost.
    r.ax = static_cast<std::uint16_t>(0x7700 | slot);
    const emu::V30MZRegisters before = r;
    Machine m = Machine::of(wsc_);
    load_save_slot_core(m);
    EXPECT_EQ(r.ax, before.ax);
    EXPECT_EQ(r.bx, before.bx);
    EXPECT_EQ(r.cx, before.cx);
    EXPECT_EQ(r.dx, before.dx);
    EXPECT_EQ(r.bp, before.bp);
    EXPECT_EQ(r.si, before.si);
    EXPECT_EQ(r.di, before.di);
    EXPECT_EQ(r.ds, before.ds);
    EXPECT_EQ(r.es, before.es);
    EXPECT_EQ(r.ss, before.ss);
    EXPECT_EQ(r.sp, before.sp);
    return (r.flags & 1) == 0;
  }
  std::vector<std::uint8_t> ram_payload() const {
    return {wsc_.ram.begin() + kDestination, wsc_.ram.begin() + kDestination + kSavePayloadBytes};
  }
  // The backup gets another seed than the primary, so a test can tell which copy was loaded.
  void fill_sram(int slot, int seed) {
    put_record(wsc_.sram, primary(slot), seed);
    put_record(wsc_.sram, backup(slot), seed + 100);
  }
  SaveSlots& slots() { return Session::of(wsc_).save_slots; }

  emu::Wsc wsc_;
};

// The payload a record of `seed` carries (the marker forced in).
std::vector<std::uint8_t> saved(int seed) {
  // Cutting the record to the payload length drops the two sum bytes, which do not belong to the
  // loaded data.
  std::vector<std::uint8_t> record = make_save_record(payload_of(seed));
  record.resize(kSavePayloadBytes);
  return record;
}

TEST_F(SaveBlocksTest, WhoServesASlotDependsOnTheStoreAndTheList) {
  for (int slot = 0; slot < 3; ++slot) fill_sram(slot, slot);
  ASSERT_TRUE(load(1)) << "no session: the battery RAM";
  EXPECT_EQ(ram_payload(), saved(1));

  // Calling slots() makes the session, so from here on the load has a host to consider.
  slots().store(3, payload_of(40), HostNames{});
  ASSERT_TRUE(load(2)) << "a session without store or extended list: still the battery RAM";
  EXPECT_EQ(ram_payload(), saved(2));

  slots().target_count = 9;
  slots().apply();
  ASSERT_TRUE(load(0)) << "extended list, store off: slot 0 is the cartridge's";
  EXPECT_EQ(ram_payload(), saved(0));
  ASSERT_TRUE(load(3)) << "slot 3 is the host's";
  EXPECT_EQ(ram_payload(), saved(40));

  slots().host_store = true;
  // This store has to follow host_store = true; slot 0 is refused while the store is off.
  slots().store(0, payload_of(50), HostNames{});
  slots().store(9, payload_of(60), HostNames{});
  ASSERT_TRUE(load(0));
  EXPECT_EQ(ram_payload(), saved(50)) << "the store serves slot 0, not the battery RAM";
  ASSERT_TRUE(load(9));
  EXPECT_EQ(ram_payload(), saved(60));

  // The 1200 bytes cover the whole 1081-byte payload, so even a partial write by a failed load
  // would show.
  std::fill(wsc_.ram.begin() + kDestination, wsc_.ram.begin() + kDestination + 1200, 0xAA);
  EXPECT_FALSE(load(5)) << "an empty host slot";
  slots().store(4, payload_of(70), HostNames{});
  slots().records[4][100] ^= 1;
  EXPECT_FALSE(load(4)) << "a damaged host record";
  EXPECT_EQ(ram_payload(), std::vector<std::uint8_t>(kSavePayloadBytes, 0xAA))
      << "a failed host load writes nothing";
}

TEST_F(SaveBlocksTest, TheBackupStandsInForADamagedPrimary) {
  fill_sram(1, 5);
  // One flipped bit breaks the primary's sum; the load then goes on to the backup, written with
  // seed 5 + 100.
  wsc_.sram[primary(1) + 17] ^= 0x10;
  ASSERT_TRUE(load(1));
  EXPECT_EQ(ram_payload(), saved(105)) << "the backup copy";

  wsc_.sram[backup(1) + 1081] ^= 0x01;  // the backup's sum
  EXPECT_FALSE(load(1)) << "both copies damaged";
  // The battery-RAM path copies before it verifies, so a failed load still overwrites the
  // destination, unlike a failed host load.
  std::vector<std::uint8_t> tried(wsc_.sram.begin() + backup(1),
                                  wsc_.sram.begin() + backup(1) + kSavePayloadBytes);
  EXPECT_EQ(ram_payload(), tried) << "the RAM holds the failed backup copy";
  // The sum of an all-zero block is 0 and matches the stored 0, so the marker check alone refuses
  // it.
  EXPECT_FALSE(load(2)) << "an all-zero slot has no marker";
}

TEST_F(SaveBlocksTest, TheBlockCopyChecksTheSumThenTheMarker) {
  // A block whose sum matches but whose marker is wrong.
  std::vector<std::uint8_t> payload = saved(3);
  payload[kSaveMarkerAt] = 0x1C;
  // Byte 10 goes from 113 to 112 to balance the marker's extra 1.
  payload[10] = static_cast<std::uint8_t>(payload[10] - 1);
  const std::uint16_t sum = save_sum(payload);
  std::copy(payload.begin(), payload.end(), wsc_.sram.begin() + primary(0));
  wsc_.sram[primary(0) + 1081] = static_cast<std::uint8_t>(sum);
  wsc_.sram[primary(0) + 1082] = static_cast<std::uint8_t>(sum >> 8);

  emu::V30MZRegisters& r = wsc_.cpu.registers();
  // The block copy takes its source in DS:SI, its destination in ES:DI and its length in CX; DI
  // still holds kDestination from the fixture.
  r.ds = kSramSegment;
  r.es = 0;
  r.si = static_cast<std::uint16_t>(primary(0));
  r.cx = kSavePayloadBytes;
  Machine m = Machine::of(wsc_);
  EXPECT_FALSE(copy_and_verify_save_block_core(m));
  EXPECT_EQ(r.dx, sum);
  EXPECT_EQ(r.si, primary(0) + kSavePayloadBytes) << "SI at the sum word";
  EXPECT_EQ(r.di, kDestination);
  EXPECT_EQ(r.cx, kSavePayloadBytes);
  EXPECT_EQ(r.ax, payload.back());
  EXPECT_EQ(ram_payload(), payload) << "the copy happens whether or not the block is valid";

  wsc_.sram[primary(0) + kSaveMarkerAt] = kSaveMarker0;
  // Putting the marker back lowers the total by 1, so the sum must be computed again or the block
  // would fail on it.
  const std::uint16_t mended =
      save_sum(std::span<const std::uint8_t>(wsc_.sram).subspan(primary(0), kSavePayloadBytes));
  wsc_.sram[primary(0) + 1081] = static_cast<std::uint8_t>(mended);
  wsc_.sram[primary(0) + 1082] = static_cast<std::uint8_t>(mended >> 8);
  // Only SI needs resetting: the first call left it at the sum word but kept DI and CX.
  r.si = static_cast<std::uint16_t>(primary(0));
  EXPECT_TRUE(copy_and_verify_save_block_core(m));
  EXPECT_NE(r.flags & 0x40, 0) << "ZF from the last compare, the second marker byte";
}

TEST_F(SaveBlocksTest, TheNativesReturnNearWithTheAnswerInCarry) {
  fill_sram(0, 1);
  emu::V30MZRegisters& r = wsc_.cpu.registers();
  // Stands in for a near call: the return offset lies on the stack low byte first, and the routine
  // must pop just those two bytes.
  r.sp = 0xE000 - 2;
  wsc_.ram[0xDFFE] = 0x34;  // return offset 0x1234
  wsc_.ram[0xDFFF] = 0x12;
  r.ax = 0;
  Machine m = Machine::of(wsc_);
  load_save_slot(m);
  EXPECT_EQ(r.ip, 0x1234);
  EXPECT_EQ(r.sp, 0xE000);
  EXPECT_EQ(r.flags & 1, 0) << "slot 0 loaded";

  // The return word is still in RAM, so moving SP back is enough for a second call.
  r.sp = 0xE000 - 2;
  r.ds = kSramSegment;
  r.es = 0;
  r.si = static_cast<std::uint16_t>(backup(2));
  r.cx = kSavePayloadBytes;
  copy_and_verify_save_block(m);
  EXPECT_EQ(r.ip, 0x1234);
  EXPECT_EQ(r.flags & 1, 1) << "an empty block";
}

TEST_F(SaveBlocksTest, TheGamesSaveListAsksTheSessionsSlots) {
  Machine m = Machine::of(wsc_);
  EXPECT_EQ(extended_save_slots(m), nullptr);
  EXPECT_EQ(save_store(m), nullptr);
  EXPECT_EQ(begin_save_list(m), nullptr);
  EXPECT_EQ(save_slot_for_row(m, 2), 2) << "no session: the row is the slot";

  EXPECT_EQ(begin_save_list(m), nullptr) << "no session is made";
  // Called only for its side effect of creating the session, which the queries above do not do.
  slots();
  EXPECT_EQ(begin_save_list(m), &slots());
  EXPECT_EQ(extended_save_slots(m), nullptr) << "three rows";
  EXPECT_EQ(save_store(m), nullptr);
  slots().host_store = true;
  EXPECT_EQ(save_store(m), &slots());

  slots().autosave_enabled = true;
  slots().target_count = 9;
  // apply() is not called here: opening the list has to take in the new settings before the rows
  // are looked up.
  ASSERT_EQ(begin_save_list(m), &slots());
  EXPECT_EQ(extended_save_slots(m), &slots());
  EXPECT_EQ(save_slot_for_row(m, 0), 9) << "the autosave entry";
  EXPECT_EQ(save_slot_for_row(m, 1), 0);

  // The cursor is the menu-row byte at SS:0xD842, written back every time.
  wsc_.ram[kRamMenuRow] = 2;
  // The cursor is already on the bottom row, so moving down scrolls from top 0 to 1; row 0 then
  // shows entry 1, which is slot 0.
  EXPECT_TRUE(scroll_save_list(m, slots(), true));
  EXPECT_EQ(wsc_.ram[kRamMenuRow], 2);
  EXPECT_EQ(slots().scroll_top, 1);
  EXPECT_EQ(save_slot_for_row(m, 0), 0);
  // Moving up from row 2 has room within the window, so only the cursor byte changes and the
  // result is false.
  EXPECT_FALSE(scroll_save_list(m, slots(), false));
  EXPECT_EQ(wsc_.ram[kRamMenuRow], 1);
}

TEST(ImportSram, TakesValidSavesIntoTheHostSlots) {
  std::vector<std::uint8_t> image(kSramSaveEnd);
  put_record(image, primary(0), 1);
  put_record(image, primary(1), 2);
  // Damages slot 1's primary copy so that the import has to fall back to its backup; slot 2 stays
  // all zero.
  image[primary(1) + 3] ^= 1;
  put_record(image, backup(1), 3);
  image[kSramLastSlot] = 1;

  SaveSlots without_store;
  // The result counts valid saves found in the image, not slots filled, so a caller cannot take 2
  // to mean that two were stored.
  EXPECT_EQ(import_wsc_sram(image, without_store), 2u) << "counted, though slots 0-2 refuse";
  EXPECT_FALSE(without_store.has(0));
  EXPECT_EQ(without_store.last_slot, -1);

  SaveSlots slots;
  slots.host_store = true;
  EXPECT_EQ(import_wsc_sram(image, slots), 2u);
  EXPECT_EQ(slots.payload(0), saved(1));
  EXPECT_EQ(slots.payload(1), saved(3)) << "slot 1 from its backup";
  EXPECT_FALSE(slots.has(2));
  EXPECT_EQ(slots.last_slot, 1);
  // Imported slots 0 and 1 are marked dirty like ordinary saves, 1 + 2 = 3.
  EXPECT_EQ(slots.dirty_mask, 0b11);

  SaveSlots short_image;
  short_image.host_store = true;
  short_image.last_slot = 5;
  // An image this short yields nothing, and the 5 set beforehand shows that last_slot is left
  // alone too.
  EXPECT_EQ(import_wsc_sram(std::vector<std::uint8_t>(0x3300), short_image), 0u);
  EXPECT_EQ(short_image.last_slot, 5);
  EXPECT_EQ(import_wsc_sram(std::vector<std::uint8_t>(0x8000), short_image), 0u)
      << "all zero: no marker";
}

}  // namespace
}  // namespace tamrok::game
