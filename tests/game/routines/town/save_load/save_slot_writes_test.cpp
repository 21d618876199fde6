// Saves written into the battery RAM (main record and backup, each with its sum, the last slot
// byte) or handed to the host save store, a damaged main record recovered from its backup, the
// last slot read and recorded, the any-save test of the title menu, and each routine's battery
// path against its stand-in.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/save_slots.h"
#include "game/data/save_sram.h"
#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/routines/town/save_load/routines.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::test {
namespace {

using emu::V30MZ;
using game::SaveSlots;

constexpr std::uint64_t kBatteryRam = 0x10000;
// These addresses are the keys under which the routines are registered; save_case() and row_at()
// look them up by address.
constexpr std::uint32_t kWriteSaveSlot = 0x346A0C;
constexpr std::uint32_t kCopySavePayload = 0x346A48;
constexpr std::uint32_t kLoadMenu = 0x346ACE;
constexpr std::uint32_t kReadLastSaveSlot = 0x346B04;
constexpr std::uint32_t kWriteLastSaveSlot = 0x346B18;
constexpr std::uint32_t kLoadSaveSlot = 0x3469A4;
// The arithmetic flags but CF: left open by the routines that answer in CF.
constexpr std::uint16_t kOpenFlags = 0x08D4;

// The image is loaded once and kept; callers get what cartridge_copy makes from it.
std::vector<std::uint8_t> standin_rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("save_load_standins");
  return cartridge_copy(assembled);
}

game::Routine row_at(std::uint32_t address) {
  return registered_row(address);
}

// The game state filled with a pattern of `seed`.
void fill_state(emu::Wsc& wsc, int seed) {
  // Fills 0xD000-0xD438, which is 0x439 bytes, the full count used in the copy test. Two seeds
  // below 256 differ in each byte, so seed 9 overwrites all of a seed 0 state.
  for (unsigned at = 0xD000; at < 0xD439; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 13 + static_cast<unsigned>(seed));
  }
}

std::size_t main_record(int slot) {
  // Records of one kind lie a fixed stride apart, so slot 0 sits at the base itself;
  // backup_record() uses the same stride from its own base.
  return game::kSramPrimary + game::kSramRecordStride * slot;
}
std::size_t backup_record(int slot) {
  return game::kSramBackup + game::kSramRecordStride * slot;
}

// The payload RAM holds now (the marker included once a save wrote it).
std::vector<std::uint8_t> state_payload(const emu::Wsc& wsc) {
  // Returns a copy, so a test can keep it while the state in RAM changes.
  return {wsc.ram.begin() + 0xD000, wsc.ram.begin() + 0xD000 + game::kSavePayloadBytes};
}

std::vector<std::uint8_t> sram_bytes(const emu::Wsc& wsc, std::size_t at, std::size_t count) {
  const auto from = wsc.sram.begin() + static_cast<std::ptrdiff_t>(at);
  return {from, from + static_cast<std::ptrdiff_t>(count)};
}

// The fixture for the direct tests. It starts on the battery path; a test moves to the host store
// by changing slots() before it saves.
struct Rig {
  GameRig rig{standin_rom(), kBatteryRam};
  game::Machine m = rig.machine();
  Rig() {
    rig.session();
    m = rig.machine();
    rig.wsc().out8(0x60, 0x80);
    m.regs->cs = 0x4000;
    // Each general register gets its own value, so one that is lost or swapped with another on the
    // way out is seen.
    m.regs->ax = 0x5A00;
    m.regs->bx = 0x1234;
    m.regs->cx = 0x2345;
    m.regs->dx = 0x3456;
    m.regs->bp = 0x4567;
    m.regs->si = 0x5678;
    m.regs->di = 0x6789;
    m.regs->ds = 0;
    // A nonzero ES on entry makes sure that the routines do not count on the caller having cleared
    // it.
    m.regs->es = 0x0456;
    m.regs->ss = 0;
    m.regs->sp = 0x3800;
    fill_state(rig.wsc(), 0);
  }
  emu::Wsc& wsc() { return rig.wsc(); }
  SaveSlots& slots() { return rig.session().save_slots; }
  // The meaning depends on the routine: after a save or a load, CF set means failure, but after
  // load_menu_core it means that a save was found.
  bool carry() const { return (m.regs->flags & V30MZ::kCF) != 0; }
  // Saves into `slot`; every register but FLAGS must come back as it went in.
  bool save(std::uint8_t slot) {
    // AL is set before the snapshot, so the slot number itself has to come back in AL.
    m.set_al(slot);
    const emu::V30MZRegisters before = *m.regs;
    game::write_save_slot_core(m);
    const emu::V30MZRegisters& after = *m.regs;
    EXPECT_EQ(after.ax, before.ax);
    EXPECT_EQ(after.bx, before.bx);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.dx, before.dx);
    EXPECT_EQ(after.bp, before.bp);
    EXPECT_EQ(after.si, before.si);
    EXPECT_EQ(after.di, before.di);
    EXPECT_EQ(after.ds, before.ds);
    EXPECT_EQ(after.es, before.es);
    EXPECT_EQ(after.ss, before.ss);
    EXPECT_EQ(after.sp, before.sp);
    return !carry();
  }
  // Loads `slot` to 0xD8FE as the game does; true when it held a valid save.
  bool load(std::uint8_t slot) {
    m.set_al(slot);
    // ES still holds 0x0456, yet loaded() looks at RAM address 0xD8FE, so the routine has to
    // choose segment 0 for the destination itself.
    m.regs->di = 0xD8FE;
    game::load_save_slot_core(m);
    return !carry();
  }
  // Meaningful after load() has returned true.
  std::vector<std::uint8_t> loaded() {
    return {rig.wsc().ram.begin() + 0xD8FE,
            rig.wsc().ram.begin() + 0xD8FE + game::kSavePayloadBytes};
  }
};

// --- Battery RAM ---

TEST(SaveSlotWrite, BatterySaveWritesMainAndBackupRecordsWithTheirSums) {
  for (std::uint8_t slot = 0; slot < 3; ++slot) {
    Rig r;
    // A known filler over the whole battery RAM, so bytes that the save should not touch can be
    // recognised afterwards.
    std::fill(r.wsc().sram.begin(), r.wsc().sram.end(), 0xA5);
    ASSERT_TRUE(r.save(slot)) << "slot " << +slot << ": CF set on the battery path";
    // The save writes the two marker bytes into the live state first; they are each other's
    // complement, 0x1B ^ 0xE4 = 0xFF.
    EXPECT_EQ(r.rig.ram8(0xD435), 0x1B) << "marker";
    EXPECT_EQ(r.rig.ram8(0xD436), 0xE4) << "marker";
    EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], slot) << "last slot byte";
    // Built after the save, because the record includes the marker that the save has just put into
    // RAM.
    const std::vector<std::uint8_t> expected = game::make_save_record(state_payload(r.wsc()));
    EXPECT_EQ(sram_bytes(r.wsc(), main_record(slot), game::kSaveRecordBytes), expected)
        << "slot " << +slot << " main record";
    EXPECT_EQ(sram_bytes(r.wsc(), backup_record(slot), game::kSaveRecordBytes), expected)
        << "slot " << +slot << " backup record: its sum must not carry the main record's";
    // Nothing past the slot's two records changed.
    for (std::uint8_t other = 0; other < 3; ++other) {
      if (other == slot) continue;
      // Samples the first byte of each record of the other two slots.
      EXPECT_EQ(r.wsc().sram[main_record(other)], 0xA5) << "slot " << +other << " touched";
      EXPECT_EQ(r.wsc().sram[backup_record(other)], 0xA5) << "slot " << +other << " touched";
    }
    EXPECT_EQ(r.wsc().sram[game::kSramSaveEnd], 0xA5) << "past the save area";
  }
}

TEST(SaveSlotWrite, DamagedMainRecordIsLoadedFromItsBackup) {
  struct Case {
    const char* what;
    std::size_t offset;  // within slot 1's main record
  };
  // One spot in each part of the record: the data, the marker, and the sum, which starts right
  // after the payload.
  const Case cases[] = {{"a payload byte", 17},
                        {"the marker", game::kSaveMarkerAt},
                        {"the sum", game::kSavePayloadBytes}};
  for (const Case& c : cases) {
    Rig r;
    ASSERT_TRUE(r.save(1));
    const std::vector<std::uint8_t> saved = state_payload(r.wsc());
    // Flipping one bit of a payload byte changes that byte by 64, so the additive sum no longer
    // matches. The backup stays as written.
    r.wsc().sram[main_record(1) + c.offset] ^= 0x40;
    fill_state(r.wsc(), 9);  // play on; the loaded bytes must be the saved ones
    ASSERT_TRUE(r.load(1)) << "damaged " << c.what << ": the save was lost";
    EXPECT_EQ(r.loaded(), saved) << "damaged " << c.what;
  }
}

TEST(SaveSlotWrite, CopyKeepsCountAndDestinationAndAppendsTheSum) {
  struct Case {
    std::uint16_t count;
    std::uint16_t destination;
  };
  // The full state, a short run and an empty one. The empty copy must still write a sum of zero at
  // its destination.
  const Case cases[] = {{0x439, 0x3301}, {5, 0x4000}, {0, 0x5000}};
  for (const Case& c : cases) {
    Rig r;
    r.m.regs->cx = c.count;
    r.m.regs->di = c.destination;
    // Segment 0x1000 is where the WonderSwan maps cartridge RAM, so ES:DI reaches sram[DI].
    r.m.regs->es = 0x1000;
    r.m.regs->dx = 0x7777;  // the sum starts afresh whatever DX holds
    // CF, ZF and SF are among the bits set here, so a sum left to change the flags would show. The
    // direction flag is clear.
    r.m.regs->flags = 0xF0D7;
    game::copy_save_payload_core(r.m);
    std::uint16_t sum = 0;
    for (std::uint16_t i = 0; i < c.count; ++i)
      sum = static_cast<std::uint16_t>(sum + r.rig.ram8(static_cast<std::uint16_t>(0xD000 + i)));
    EXPECT_EQ(r.m.regs->si, 0xD000 + c.count) << "count " << c.count;
    EXPECT_EQ(r.m.regs->dx, sum) << "count " << c.count;
    EXPECT_EQ(r.m.regs->cx, c.count);
    EXPECT_EQ(r.m.regs->di, c.destination);
    EXPECT_EQ(r.m.regs->flags, 0xF0D7) << "no flag set";
    // Count 0 has no last byte and must not read the one before 0xD000; AX is expected to be 0
    // then.
    const std::uint8_t last =
        c.count == 0 ? 0x00 : r.rig.ram8(static_cast<std::uint16_t>(0xD000 + c.count - 1));
    EXPECT_EQ(r.m.regs->ax, c.count == 0 ? 0x0000 : last) << "AX = last byte, AH = 0";
    // The sum follows the data directly, low byte first: for count 5 at 0x4000, 0x82 goes to
    // 0x4005 and 0x00 to 0x4006.
    EXPECT_EQ(r.wsc().sram[c.destination + c.count], sum & 0xFF);
    EXPECT_EQ(r.wsc().sram[c.destination + c.count + 1], sum >> 8);
  }
}

TEST(LoadMenu, FindsAnySaveAndKeepsEveryRegister) {
  struct Case {
    const char* what;
    int saved_slot;    // -1: none
    bool damage_main;  // then only the backup holds it
    bool found;
  };
  const Case cases[] = {{"three empty slots", -1, false, false},
                        {"slot 2 saved", 2, false, true},
                        {"slot 0 with a damaged main record", 0, true, true}};
  for (const Case& c : cases) {
    Rig r;
    // A stale value for the case without saves, where the routine has to reset it to 0. In the
    // other cases the save below replaces it.
    r.wsc().sram[game::kSramLastSlot] = 2;
    if (c.saved_slot >= 0) {
      ASSERT_TRUE(r.save(static_cast<std::uint8_t>(c.saved_slot)));
      // Changes one payload byte of the main record, so the slot counts as saved through its
      // backup alone.
      if (c.damage_main) r.wsc().sram[main_record(c.saved_slot) + 3] ^= 1;
    }
    // Taken after the optional save, since save() changes AL.
    const emu::V30MZRegisters before = *r.m.regs;
    game::load_menu_core(r.m);
    EXPECT_EQ(r.carry(), c.found) << c.what;
    EXPECT_EQ(r.m.regs->ax, before.ax) << c.what;
    EXPECT_EQ(r.m.regs->cx, before.cx) << c.what;
    EXPECT_EQ(r.m.regs->di, before.di) << c.what;
    EXPECT_EQ(r.m.regs->es, before.es) << c.what;
    // When a save is found the byte keeps the slot that the save recorded.
    EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], c.found ? c.saved_slot : 0)
        << c.what << ": last slot byte";
  }
}

TEST(LastSaveSlot, BatteryByteReadAndRecorded) {
  const std::uint8_t stored[] = {0, 1, 2, 3, 5, 0xFF};
  for (const std::uint8_t value : stored) {
    Rig r;
    r.wsc().sram[game::kSramLastSlot] = value;
    game::read_last_save_slot_core(r.m);
    // Values above 2 name no battery slot and fall back to 0: 2 gives 0x1002, while 3 and 0xFF
    // give 0x1000. AH is 0x10 either way.
    EXPECT_EQ(r.m.regs->ax, value <= 2 ? 0x1000 | value : 0x1000) << "byte " << +value;
    EXPECT_EQ(r.m.regs->si, 0x3300);
  }
  for (std::uint8_t row = 0; row < 3; ++row) {
    Rig r;
    // The routine takes the slot from the cursor row in RAM, not from a register.
    r.rig.set_ram8(0xD842, row);
    game::write_last_save_slot_core(r.m);
    EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], row);
    EXPECT_EQ(r.m.regs->ax, 0x1000 | row);
    EXPECT_EQ(r.m.regs->si, 0x3300);
  }
}

// --- Host save store ---

// Opens the store as start-up does: active, read, slots 0-9 served.
void open_store(SaveSlots& slots) {
  slots.host_store = true;
}

TEST(SaveSlotWrite, OpenStoreTakesTheSaveWithNamesAndLeavesBatteryRamAlone) {
  Rig r;
  open_store(r.slots());
  // Names travel beside the payload; the record compared below is built from the RAM state alone.
  r.rig.session().player_names.names = {"Ari", "", "Bo", ""};
  // A copy of the whole battery RAM, so one changed byte anywhere, the last slot byte included,
  // fails the comparison.
  const std::vector<std::uint8_t> battery = r.wsc().sram;
  ASSERT_TRUE(r.save(0)) << "the store refused an open slot";
  EXPECT_EQ(r.wsc().sram, battery) << "battery RAM written on the store path";
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(r.slots().load(0, &record)) << "no valid record in slot 0";
  EXPECT_EQ(record, game::make_save_record(state_payload(r.wsc())));
  EXPECT_EQ(record[game::kSaveMarkerAt], 0x1B);
  EXPECT_EQ(r.slots().names(0)[2], "Bo");
  EXPECT_EQ(r.slots().last_slot, 0);
  // Each slot has its own bit in the mask; slot 0 is bit 0.
  EXPECT_NE(r.slots().dirty_mask & 1, 0) << "slot 0 not marked for the writer";
}

TEST(SaveSlotWrite, RefusedStoreSaveSetsCarryAndKeepsTheSlot) {
  Rig r;
  open_store(r.slots());
  // Bit 4 alone, value 0x10. While it is set the store must refuse slot 4, so the existing file is
  // not replaced.
  r.slots().keep_mask = 1u << 4;  // slot 4's file failed to read at start
  // save() also checks the registers, so they have to survive a refusal too.
  EXPECT_FALSE(r.save(4)) << "a refused save reported as written";
  EXPECT_FALSE(r.slots().has(4));
  EXPECT_EQ(r.slots().dirty_mask, 0);
}

TEST(SaveSlotWrite, ClosedStoreSendsTheGamesSlotsToBatteryRam) {
  Rig r;
  // host_store stays off here, so the slot number decides: slot 1 goes to battery RAM and slot 5
  // to the store.
  r.slots().target_count = 9;  // extended list: the store is active but not open
  r.slots().apply();
  ASSERT_TRUE(r.save(1));
  EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], 1);
  EXPECT_EQ(sram_bytes(r.wsc(), main_record(1), game::kSaveRecordBytes),
            game::make_save_record(state_payload(r.wsc())));
  EXPECT_FALSE(r.slots().has(1));
  ASSERT_TRUE(r.save(5)) << "slot 5 is always the store's";
  EXPECT_TRUE(r.slots().has(5));
  // The two last-slot records are separate: the battery byte stays 1 from the earlier save while
  // the store now remembers 5.
  EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], 1) << "a store save wrote the battery byte";
  EXPECT_EQ(r.slots().last_slot, 5);
}

TEST(LoadMenu, StoreAutosaveAloneCountsAndOpenStoreKeepsTheBatteryByte) {
  Rig r;
  open_store(r.slots());
  r.slots().autosave_enabled = true;
  // A nonzero byte, because the battery path would reset it to 0 when it finds no save.
  r.wsc().sram[game::kSramLastSlot] = 2;
  game::load_menu_core(r.m);
  EXPECT_FALSE(r.carry()) << "empty store";
  EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], 2) << "open store: battery byte cleared";
  // Slot 9 is the autosave, and the only slot filled here.
  ASSERT_TRUE(r.save(9));
  game::load_menu_core(r.m);
  EXPECT_TRUE(r.carry()) << "a valid autosave is a save to load";
}

TEST(LastSaveSlot, StoreRowsFollowTheListView) {
  struct Case {
    const char* what;
    int target;  // slots the list shows
    bool autosave;
    int last;          // the store's last slot
    std::uint8_t row;  // expected cursor row
    int scroll_top;    // expected top of the list
  };
  // The list shows three rows, so list position = scroll top + row. Slot 5 of nine is 3 + 2. With
  // the autosave at position 0, slot 1 moves to position 2 and needs no scrolling.
  const Case cases[] = {
      {"no last slot, open store", 3, false, -1, 0, 0},
      {"slot 2 of three", 3, false, 2, 2, 0},
      {"slot 5 of nine", 9, false, 5, 2, 3},
      {"autosave of nine", 9, true, 9, 0, 0},
      {"slot 1 after the autosave", 9, true, 1, 2, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    open_store(r.slots());
    r.slots().target_count = c.target;
    r.slots().autosave_enabled = c.autosave;
    r.slots().last_slot = c.last;
    // Must neither steer the cursor nor change while the store is open; the end of the loop checks
    // that it is still 1.
    r.wsc().sram[game::kSramLastSlot] = 1;
    game::read_last_save_slot_core(r.m);
    EXPECT_EQ(r.m.al(), c.row) << c.what;
    EXPECT_EQ(r.m.regs->ax >> 8, 0x10) << c.what;
    EXPECT_EQ(r.slots().scroll_top, c.scroll_top) << c.what;

    // Recording the row the cursor is on gives the same slot back.
    r.rig.set_ram8(0xD842, r.m.al());
    // Forgets the slot, so the value found afterwards can only come from the row and the scroll
    // position set by the read.
    r.slots().last_slot = -1;
    game::write_last_save_slot_core(r.m);
    // With no last slot the cursor stands on row 0, and recording that row gives slot 0.
    EXPECT_EQ(r.slots().last_slot, c.last < 0 ? 0 : c.last) << c.what;
    EXPECT_EQ(r.m.al(), c.row) << c.what << ": AL stays the row";
    EXPECT_EQ(r.wsc().sram[game::kSramLastSlot], 1) << c.what << ": battery byte written";
  }
}

// --- Against the stand-ins (battery path) ---

DiffCase save_case(std::uint32_t address, std::function<void(emu::Wsc&)> setup,
                   std::uint16_t open_flags) {
  DiffCase c = registered_case(address);
  // The load routine is listed as a callee for all the cases, though the copy and last-slot cases
  // are set up without any saved record.
  c.callees = {row_at(kLoadSaveSlot)};
  c.rom = case_cartridge(standin_rom());
  c.sram_size = kBatteryRam;
  // Flag bits given here are left open in the comparison; passing 0 holds the routine to all of
  // them.
  c.undefined_flags = open_flags;
  // The common state is laid down first and the case's own setup runs last, so a case can override
  // registers, RAM or battery bytes. The callable is moved into the lambda, which outlives this
  // call.
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    wsc.out8(0x60, 0x80);
    wsc.cpu.ds = 0;
    wsc.cpu.es = 0;
    wsc.cpu.ss = 0;
    wsc.cpu.sp = 0x3800;
    fill_state(wsc, 3);
    // Gives the battery RAM from 0x3300 up to 0x4C6F known contents instead of zeros.
    for (std::size_t i = 0x3300; i < 0x4C70; ++i) wsc.sram[i] = static_cast<std::uint8_t>(i * 5);
    setup(wsc);
  };
  return c;
}

TEST(SaveSlotsAgainstStandIns, WriteAndCopy) {
  for (std::uint8_t slot = 0; slot < 3; ++slot) {
    TAMROK_EXPECT_SAME_AS_ROM(save_case(
        kWriteSaveSlot,
        [slot](emu::Wsc& wsc) {
          // AH is nonzero, so a routine that used all of AX as the slot number would go wrong.
          wsc.cpu.ax = 0x7700 | slot;
          wsc.cpu.dx = 0x1111;
        },
        kOpenFlags));
  }
  for (const std::uint16_t count : {0x439, 7, 0}) {
    TAMROK_EXPECT_SAME_AS_ROM(save_case(
        kCopySavePayload,
        [count](emu::Wsc& wsc) {
          wsc.cpu.cx = count;
          wsc.cpu.es = 0x1000;
          wsc.cpu.di = 0x373C;
          // A stale DX that the routine must clear before summing, also when the count is 0.
          wsc.cpu.dx = 0x9999;
        },
        0));
  }
}

TEST(SaveSlotsAgainstStandIns, LastSlotAndAnySave) {
  // Both sides of the limit: 0 and 2 are slots, 3 and 0xFF are not.
  for (const std::uint8_t value : {0, 2, 3, 0xFF}) {
    TAMROK_EXPECT_SAME_AS_ROM(save_case(
        kReadLastSaveSlot, [value](emu::Wsc& wsc) { wsc.sram[0x3300] = value; }, 0));
  }
  for (const std::uint8_t row : {0, 2}) {
    TAMROK_EXPECT_SAME_AS_ROM(save_case(
        kWriteLastSaveSlot, [row](emu::Wsc& wsc) { wsc.ram[0xD842] = row; }, 0));
  }
  // No valid record (the pattern fails its sums), then slot 1 saved.
  TAMROK_EXPECT_SAME_AS_ROM(save_case(
      kLoadMenu, [](emu::Wsc&) {}, kOpenFlags));
  TAMROK_EXPECT_SAME_AS_ROM(save_case(
      kLoadMenu,
      [](emu::Wsc& wsc) {
        std::vector<std::uint8_t> payload = state_payload(wsc);
        const std::vector<std::uint8_t> record = game::make_save_record(payload);
        // Only the main record is written; the backup of slot 1 keeps the pattern, so the slot has
        // to be accepted on its main record.
        std::copy(record.begin(), record.end(),
                  wsc.sram.begin() + static_cast<std::ptrdiff_t>(main_record(1)));
      },
      kOpenFlags));
}

}  // namespace
}  // namespace tamrok::test
