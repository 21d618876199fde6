// The save blocks against their stand-ins, on the battery-RAM path: one slot's load from records
// empty, valid, damaged at their first or last byte, in their sum or marker, with the backup
// valid or not, for the first and last slot and those past it; the block copy's verification at
// every comparison it makes (the sum's low and high byte, each marker byte, each just off), with
// counts 0 and 1, a marker read through SS when the copy went elsewhere; then both from drawn
// battery RAM.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/save_slots.h"
#include "game/data/save_sram.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

constexpr std::uint32_t kLoadSaveSlot = 0x3469A4;
constexpr std::uint32_t kCopyAndVerify = 0x3469E1;
constexpr std::uint64_t kBatteryRam = 0x10000;
constexpr std::size_t kPayload = game::kSavePayloadBytes;

const std::vector<std::uint8_t>& rom() {
  static const std::vector<std::uint8_t> assembled = load_cartridge("save_blocks_standins");
  return assembled;
}

std::size_t primary(int slot) {
  return game::kSramPrimary + game::kSramRecordStride * static_cast<std::size_t>(slot);
}
std::size_t backup(int slot) {
  return game::kSramBackup + game::kSramRecordStride * static_cast<std::size_t>(slot);
}

// How a record in the battery RAM is left.
enum class Record { valid, empty, first_byte, last_byte, sum_low, sum_high, marker0, marker1 };

const char* name_of(Record r) {
  switch (r) {
    case Record::valid:
      return "valid";
    case Record::empty:
      return "empty";
    case Record::first_byte:
      return "first byte changed";
    case Record::last_byte:
      return "last byte changed";
    case Record::sum_low:
      return "sum's low byte + 1";
    case Record::sum_high:
      return "sum's high byte - 1";
    case Record::marker0:
      return "marker 0x1A";
    case Record::marker1:
      return "marker 0xE5";
  }
  return "?";
}

// A record at `at` of `bytes` (battery RAM or RAM): a payload of `seed`'s pattern with the
// marker and its sum, then spoilt as `how` says.
void put_record(std::uint8_t* bytes, std::size_t at, int seed, Record how) {
  if (how == Record::empty) {
    for (std::size_t i = 0; i < kPayload + 2; ++i) bytes[at + i] = 0;
    return;
  }
  for (std::size_t i = 0; i < kPayload; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 31 + 1);
  }
  bytes[at + game::kSaveMarkerAt] = 0x1B;
  bytes[at + game::kSaveMarkerAt + 1] = 0xE4;
  if (how == Record::marker1) bytes[at + game::kSaveMarkerAt + 1] = 0xE5;
  if (how == Record::marker0) bytes[at + game::kSaveMarkerAt] = 0x1A;
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < kPayload; ++i) sum = static_cast<std::uint16_t>(sum + bytes[at + i]);
  if (how == Record::sum_low) sum = static_cast<std::uint16_t>(sum + 1);
  if (how == Record::sum_high) sum = static_cast<std::uint16_t>(sum - 0x100);
  bytes[at + kPayload] = static_cast<std::uint8_t>(sum);
  bytes[at + kPayload + 1] = static_cast<std::uint8_t>(sum >> 8);
  if (how == Record::first_byte) bytes[at] ^= 0x01;
  if (how == Record::last_byte) bytes[at + kPayload - 1] ^= 0x80;
}

// A case of `address` on the stand-in, the battery RAM filled with 0xA5 and distinct registers.
DiffCase block_case(std::uint32_t address, std::function<void(Wsc&)> setup) {
  DiffCase c = menu::menu_case(address, {}, [setup = std::move(setup)](Wsc& wsc) {
    std::fill(wsc.sram.begin(), wsc.sram.end(), 0xA5);
    wsc.cpu.ax = 0x3C00;
    wsc.cpu.bx = 0x5152;
    wsc.cpu.cx = 0x7777;
    wsc.cpu.dx = 0x0708;
    wsc.cpu.si = 0x4010;
    wsc.cpu.di = 0xD000;
    wsc.cpu.bp = 0x2468;
    wsc.cpu.es = 0x0100;
    wsc.cpu.ds = 0x0200;
    setup(wsc);
  });
  c.rom = case_cartridge(rom());
  c.sram_size = kBatteryRam;
  return c;
}

struct LoadCase {
  int slot;
  Record first, second;  // the slot's primary record and its backup
  std::uint16_t di = 0xD000;
};

TEST(LoadSaveSlotAgainstRom, PrimaryOrBackupOfEachSlot) {
  std::vector<LoadCase> cases;
  const Record spoilt[] = {Record::empty,   Record::first_byte, Record::last_byte,
                           Record::sum_low, Record::sum_high,   Record::marker0,
                           Record::marker1};
  for (const int slot : {0, 2}) {
    cases.push_back({slot, Record::valid, Record::first_byte});
    for (const Record r : spoilt) cases.push_back({slot, r, Record::valid});
    cases.push_back({slot, Record::last_byte, Record::first_byte});
    cases.push_back({slot, Record::empty, Record::empty});
  }
  cases.push_back({1, Record::valid, Record::valid, 0xD8FE});
  // Past the last slot the stride runs on into the backups and beyond the save area.
  cases.push_back({3, Record::valid, Record::valid});
  cases.push_back({0xFF, Record::valid, Record::valid});
  // A destination whose marker bytes lie past the end of the segment.
  cases.push_back({1, Record::valid, Record::valid, 0xFC00});
  for (const LoadCase& k : cases) {
    DiffCase c = block_case(kLoadSaveSlot, [&k](Wsc& wsc) {
      for (int s = 0; s < 3; ++s) {
        put_record(wsc.sram.data(), primary(s), s, s == k.slot ? k.first : Record::valid);
        put_record(wsc.sram.data(), backup(s), 10 + s, s == k.slot ? k.second : Record::valid);
      }
      wsc.cpu.ax = static_cast<std::uint16_t>(0x3C00 | k.slot);
      wsc.cpu.di = k.di;
    });
    SCOPED_TRACE("slot " + std::to_string(k.slot) + ": primary " + name_of(k.first) +
                 ", backup " + name_of(k.second) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A block copied from RAM 0x4000 to 0xD000 (or wherever `es` and `di` say), `count` bytes.
struct CopyCase {
  std::string what;
  Record how;
  std::uint16_t count = kPayload;
  std::uint16_t es = 0;
  std::uint16_t di = 0xD000;
};

TEST(CopyAndVerifySaveBlockAgainstRom, EveryComparisonAndCount) {
  const CopyCase cases[] = {
      {"valid", Record::valid},
      {"empty: the sum holds, the marker not", Record::empty},
      {"first byte", Record::first_byte},
      {"last byte", Record::last_byte},
      {"sum low", Record::sum_low},
      {"sum high", Record::sum_high},
      {"marker byte 0", Record::marker0},
      {"marker byte 1", Record::marker1},
      {"no bytes", Record::valid, 0},
      {"one byte", Record::valid, 1},
      {"one byte short: the sum misses the last byte", Record::valid, kPayload - 1},
      {"the copy into another segment, the marker read through SS", Record::valid, kPayload,
       0x0300},
      {"the copy wrapping past the segment's end", Record::valid, kPayload, 0, 0xFE00},
  };
  for (const CopyCase& k : cases) {
    DiffCase c = block_case(kCopyAndVerify, [&k](Wsc& wsc) {
      put_record(wsc.ram.data(), 0x4000, 3, k.how);
      for (std::size_t i = 0; i < kPayload; ++i) wsc.ram[0xD000 + i] = 0x5A;
      wsc.cpu.ds = 0;
      wsc.cpu.si = 0x4000;
      wsc.cpu.es = k.es;
      wsc.cpu.di = k.di;
      wsc.cpu.cx = k.count;
    });
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Every record of the battery RAM left one way or another, the slot and destination drawn.
void draw_battery(Draw& d, Wsc& wsc) {
  const Record all[] = {Record::valid,   Record::valid,    Record::empty,   Record::first_byte,
                        Record::last_byte, Record::sum_low, Record::sum_high, Record::marker0,
                        Record::marker1};
  const auto any = [&]() { return all[d.in(0, std::size(all) - 1)]; };
  for (int s = 0; s < 3; ++s) {
    put_record(wsc.sram.data(), primary(s), static_cast<int>(d.in(0, 50)), any());
    put_record(wsc.sram.data(), backup(s), static_cast<int>(d.in(0, 50)), any());
  }
  if (d.chance(1, 4)) {
    // A damage anywhere in one record.
    wsc.sram[primary(static_cast<int>(d.in(0, 2))) + d.in(0, kPayload + 1)] ^= d.byte(1, 0xFF);
  }
}

TEST(LoadSaveSlotAgainstRom, DrawnBatteryRam) {
  DiffCase c = block_case(kLoadSaveSlot, [](Wsc&) {});
  const auto draw = [](Draw& d, Wsc& wsc) {
    const std::uint16_t ds = wsc.cpu.ds, es = wsc.cpu.es, sp = wsc.cpu.sp;
    d.registers(wsc);
    wsc.cpu.ds = ds;
    wsc.cpu.es = es;
    wsc.cpu.sp = sp;
    draw_battery(d, wsc);
    wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | d.one_of<std::uint8_t>({0, 1, 2, 2, 3}));
    wsc.cpu.di = d.one_of<std::uint16_t>({0xD000, 0xD8FE, 0x4000, 0xFBC0});
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

TEST(CopyAndVerifySaveBlockAgainstRom, DrawnBlocks) {
  DiffCase c = block_case(kCopyAndVerify, [](Wsc&) {});
  const auto draw = [](Draw& d, Wsc& wsc) {
    d.registers(wsc);
    draw_battery(d, wsc);
    const int slot = static_cast<int>(d.in(0, 2));
    wsc.cpu.ds = game::kSramSegment;
    wsc.cpu.si = static_cast<std::uint16_t>(d.chance(1, 2) ? primary(slot) : backup(slot));
    wsc.cpu.es = d.one_of<std::uint16_t>({0, 0, 0x0300});
    wsc.cpu.di = d.one_of<std::uint16_t>({0xD000, 0xD8FE, 0x4000});
    wsc.cpu.cx = d.one_of<std::uint16_t>({kPayload, kPayload, kPayload - 1, kPayload + 1, 0, 1});
  };
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw);
}

}  // namespace
}  // namespace tamrok::test
