// The name entry's drawing against its stand-ins (the game's own code with TAMROK_TEST_ROM): the
// field and caret at every count up to the full field and past it, each sheet and the sheets
// above the last read through the offsets table, the chosen type's name at the type table's
// first and last entries and one past them, and the whole screen; each also from random states.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/creation/creation_rig.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kScreen = 0x34B59F;
constexpr std::uint32_t kSheet = 0x34B6A2;
constexpr std::uint32_t kCaret = 0x34B730;
constexpr std::uint32_t kTypeName = 0x34B779;

constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kLookupNameRecord = 0x3412F6;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;

constexpr std::uint16_t kCreationCursor = 0xD841;
constexpr std::uint16_t kCreationPage = 0xD853;
constexpr std::uint16_t kNameSheet = 0xD854;
constexpr std::uint16_t kNameCount = 0xD855;
constexpr std::uint16_t kNameField = 0xD856;
constexpr std::uint16_t kNameCaret = 0xD85A;

// The name entry's work bytes and registers that differ from each other.
struct Entry {
  std::uint8_t page = 2, cursor = 5, sheet = 0, count = 1;
  std::uint8_t field[4] = {0x31, 0x52, 0x73, 0x14};
  std::uint8_t caret = 0xF3;
};

void put_entry(emu::Wsc& wsc, const Entry& e) {
  creation::load_texts(wsc);
  wsc.ram[kCreationPage] = e.page;
  wsc.ram[kCreationCursor] = e.cursor;
  wsc.ram[kNameSheet] = e.sheet;
  wsc.ram[kNameCount] = e.count;
  for (int i = 0; i < 4; ++i) wsc.ram[kNameField + i] = e.field[i];
  wsc.ram[kNameCaret] = e.caret;
  wsc.cpu.ax = 0x3C3C;
  wsc.cpu.bx = 0x0123;
  wsc.cpu.cx = 0x7777;
  wsc.cpu.dx = 0x0708;
  wsc.cpu.si = 0x4010;
  wsc.cpu.di = 0x4321;
  wsc.cpu.bp = 0x2468;
  wsc.cpu.es = 0x1357;
}

DiffCase entry_case(std::uint32_t address, const Entry& e) {
  return creation::creation_case(address,
                                 {menu::kDrawText, menu::kDrawTilemap, menu::kFillScreenRect,
                                  kDrawWindow, kLookupNameRecord, kDrawTextNWhite},
                                 [e](emu::Wsc& wsc) { put_entry(wsc, e); });
}

Entry with(auto change) {
  Entry e;
  change(e);
  return e;
}

TEST(NameEntryAgainstRom, EachRoutineAtItsEdges) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Entry e;
  };
  const auto count = [](std::uint8_t n) { return with([n](Entry& e) { e.count = n; }); };
  const auto sheet = [](std::uint8_t s) { return with([s](Entry& e) { e.sheet = s; }); };
  const auto type = [](std::uint8_t page, std::uint8_t cursor) {
    return with([page, cursor](Entry& e) {
      e.page = page;
      e.cursor = cursor;
    });
  };
  const Case cases[] = {
      {"caret, count 0", kCaret, count(0)},
      {"caret, count 3", kCaret, count(3)},
      {"caret, count 4: under the last", kCaret, count(4)},
      {"caret, count 5", kCaret, count(5)},
      {"caret, count 0xFF", kCaret, count(0xFF)},
      {"sheet 0", kSheet, sheet(0)},
      {"sheet 1", kSheet, sheet(1)},
      {"sheet 2", kSheet, sheet(2)},
      {"sheet 3, from the offsets", kSheet, sheet(3)},
      {"sheet 0xFF", kSheet, sheet(0xFF)},
      {"type entry 0", kTypeName, type(0, 0)},
      {"type entry 7", kTypeName, type(0, 7)},
      {"type entry 247, the last", kTypeName, type(30, 7)},
      {"type entry 248, past the table", kTypeName, type(31, 0)},
      {"cursor past its page", kTypeName, type(4, 9)},
      {"screen", kScreen, Entry{}},
      {"screen, last type", kScreen, type(30, 7)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(entry_case(k.address, k.e));
  }
}

TEST(NameEntryAgainstRom, RandomStates) {
  for (const std::uint32_t address : {kCaret, kSheet, kTypeName, kScreen}) {
    SCOPED_TRACE(registered_row(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        entry_case(address, Entry{}), address == kScreen ? 20 : 60, [](Draw& d, emu::Wsc& wsc) {
          Entry e;
          e.page = d.one_of<std::uint8_t>({0, 30, 31, d.byte(0, 30)});
          e.cursor = d.one_of<std::uint8_t>({0, 7, 8, d.byte(0, 7)});
          e.sheet = d.one_of<std::uint8_t>({0, 1, 2, 3, d.byte()});
          e.count = d.one_of<std::uint8_t>({0, 3, 4, 5, d.byte(0, 4)});
          for (std::uint8_t& b : e.field) b = d.byte();
          e.caret = d.byte();
          put_entry(wsc, e);
          d.registers(wsc);
        });
  }
}

}  // namespace
}  // namespace tamrok::test
