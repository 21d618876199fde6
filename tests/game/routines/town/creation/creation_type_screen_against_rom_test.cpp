// The creation type screen against its stand-ins (the game's own code with TAMROK_TEST_ROM): the
// frame with its captions and names, the names alone, and the preview of the type under the
// cursor; at the type table's first and last entries and one past them, the cursor on its last
// row and one past it, and monster records at the edges of what the preview compares and counts
// (stats of 98, 99 and 100, hit points that fit three digits and that do not, kinds on each
// side of 0x40 and 0x80, no items, eight and more than eight, ids on each side of 0xFC); then
// each from random states. The template builder and the icon the preview uses likewise.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/creation/creation_rig.h"
#include "game/routines/town/creation/routines.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kTypeScreen = 0x34AEE2;
constexpr std::uint32_t kTypeNames = 0x34AF5C;
constexpr std::uint32_t kTypePreview = 0x34AFB4;

constexpr std::uint32_t kCopyTiles = 0x34028E;
constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kCopyPalettes = 0x340582;
constexpr std::uint32_t kCharTypeToGfxIndex = 0x34129A;
constexpr std::uint32_t kLookupNameRecord = 0x3412F6;
constexpr std::uint32_t kDrawItemEntryRows = 0x343B07;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint32_t kInitializeTemplate = 0x34B21A;

constexpr std::uint16_t kMonsterSegment = 0x6000;
constexpr std::uint16_t kMonsterPointers = 0xD1FB;
constexpr std::uint16_t kMonsterNames = 0x6FE0;

// A monster record as the preview reads it: kind (byte 0), item count (2), hit points (3-4),
// the four stats (5-8) and up to twelve item ids (from 11).
struct Record {
  std::uint8_t kind = 0x85;
  std::uint16_t hp = 291;
  std::array<std::uint8_t, 4> stats = {12, 34, 56, 78};
  std::uint8_t count = 2;
  std::array<std::uint8_t, 12> items = {5, 0xFD, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
};

// No name put into the cartridge for an entry of the page.
constexpr int kOwnName = -1;

// The screen's work bytes, the record put into the cartridge for the type under the cursor (none:
// the cartridge's own), the lengths of the names put in for the page's eight types (up to 9, the
// full width with no end mark), and whether the screen's texts are loaded (without them the
// natives decline and the cartridge draws).
struct Screen {
  std::uint8_t page = 2, cursor = 5;
  bool texts = true;
  std::optional<Record> record;
  std::array<int, 8> name_lengths = {kOwnName, kOwnName, kOwnName, kOwnName,
                                     kOwnName, kOwnName, kOwnName, kOwnName};
};

std::uint8_t& rom_byte(emu::Wsc& wsc, std::uint16_t segment, std::uint16_t offset) {
  return wsc.rom[wsc.rom_offset_of(segment * 16u + offset)];
}

// Writes `r` over the monster record of `type`, wherever the pointer table sends it.
void put_record(emu::Wsc& wsc, std::uint8_t type, const Record& r) {
  const auto entry = static_cast<std::uint16_t>(kMonsterPointers + 2 * type);
  const auto at = static_cast<std::uint16_t>(
      rom_byte(wsc, kMonsterSegment, entry) |
      rom_byte(wsc, kMonsterSegment, static_cast<std::uint16_t>(entry + 1)) << 8);
  const auto put = [&](unsigned field, std::uint8_t value) {
    rom_byte(wsc, kMonsterSegment, static_cast<std::uint16_t>(at + field)) = value;
  };
  put(0, r.kind);
  put(2, r.count);
  put(3, static_cast<std::uint8_t>(r.hp));
  put(4, static_cast<std::uint8_t>(r.hp >> 8));
  for (unsigned i = 0; i < 4; ++i) put(5 + i, r.stats[i]);
  for (unsigned i = 0; i < r.items.size(); ++i) put(11 + i, r.items[i]);
}

// A monster name of `length` characters in name table 1 (9 bytes a name at 0x9000:0x6FE0),
// ended by 0xFF when shorter than the table's width.
void put_name(emu::Wsc& wsc, std::uint8_t type, int length) {
  const auto name = static_cast<std::uint16_t>(kMonsterNames + 9 * type);
  for (int i = 0; i < 9; ++i) {
    rom_byte(wsc, 0x9000, static_cast<std::uint16_t>(name + i)) =
        i < length ? static_cast<std::uint8_t>(0x50 + type % 16 + i) : 0xFF;
  }
}

std::uint8_t type_at(emu::Wsc& wsc, unsigned index) {
  return rom_byte(wsc, 0x4000, static_cast<std::uint16_t>(creation::kTypeTable + index));
}

// The screen, the texts, and registers that differ from each other.
void put_screen(emu::Wsc& wsc, const Screen& s) {
  if (s.texts) creation::load_texts(wsc);
  wsc.ram[game::kCreationPage] = s.page;
  wsc.ram[game::kCreationCursor] = s.cursor;
  for (unsigned e = 0; e < 8; ++e) {
    if (s.name_lengths[e] != kOwnName)
      put_name(wsc, type_at(wsc, s.page * 8u + e), s.name_lengths[e]);
  }
  if (s.record) put_record(wsc, type_at(wsc, s.page * 8u + s.cursor), *s.record);
  // The template and the byte after it, which the preview must leave alone.
  for (int i = 0; i < 32; ++i)
    wsc.ram[creation::kTemplate + i] = static_cast<std::uint8_t>(0x3C + i);
  wsc.cpu.ax = 0x3C3C;
  wsc.cpu.bx = 0x0123;
  wsc.cpu.cx = 0x7777;
  wsc.cpu.dx = 0x0708;
  wsc.cpu.si = 0x4010;
  wsc.cpu.di = 0x4321;
  wsc.cpu.bp = 0x2468;
  wsc.cpu.es = 0x1357;
}

// A case of one of the three routines, with the library routines each calls translated on both
// sides (and the names, and the template builder, where the screen and the preview call theirs),
// started from `shown` as it is when the case runs: one case, and one copy of its cartridge, for
// every screen a test shows.
DiffCase screen_case(std::uint32_t address, const Screen& shown) {
  std::vector<std::uint32_t> callees = {menu::kDrawText, kLookupNameRecord};
  if (address == kTypeScreen) callees.insert(callees.end(), {kDrawWindow, kTypeNames});
  if (address == kTypePreview) {
    callees = {kDrawWindow,          kCharTypeToGfxIndex, kCopyTiles,      kCopyPalettes,
               menu::kDrawTilemap,   kInitializeTemplate, kDrawTextNWhite, menu::kDecimalToBcd,
               menu::kDrawBcdNumber, kDrawItemEntryRows};
  }
  DiffCase c = creation::creation_case(address, callees,
                                       [&shown](emu::Wsc& wsc) { put_screen(wsc, shown); });
  c.setup_writes_cartridge = true;  // the records and names are the cartridge's
  return c;
}

Screen at(std::uint8_t page, std::uint8_t cursor) {
  Screen s;
  s.page = page;
  s.cursor = cursor;
  return s;
}

// Page 3 with names of `lengths` for its first entries.
Screen names(std::initializer_list<int> lengths) {
  Screen s = at(3, 0);
  std::copy(lengths.begin(), lengths.end(), s.name_lengths.begin());
  return s;
}

Screen without_texts(std::uint8_t page, std::uint8_t cursor) {
  Screen s = at(page, cursor);
  s.texts = false;
  return s;
}

Screen with(auto change) {
  Screen s = at(4, 2);
  s.record = Record{};
  change(*s.record);
  return s;
}

TEST(CreationTypeScreenAgainstRom, EachRoutineAtItsEdges) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Screen s;
  };
  const auto stat = [](std::uint8_t v) { return with([v](Record& r) { r.stats = {v, 1, v, 2}; }); };
  const auto kind = [](std::uint8_t k) { return with([k](Record& r) { r.kind = k; }); };
  const auto hp = [](std::uint16_t h) { return with([h](Record& r) { r.hp = h; }); };
  const auto items = [](std::uint8_t n) { return with([n](Record& r) { r.count = n; }); };
  const auto id = [](std::uint8_t i) { return with([i](Record& r) { r.items[1] = i; }); };
  const Case cases[] = {
      {"screen, page 0", kTypeScreen, at(0, 0)},
      {"screen, page 30, the last", kTypeScreen, at(30, 3)},
      {"screen, page 31, past the table", kTypeScreen, at(31, 0)},
      {"names, page 0", kTypeNames, at(0, 0)},
      {"names, page 1", kTypeNames, at(1, 0)},
      {"names, page 30, the last", kTypeNames, at(30, 0)},
      {"names, page 31, past the table", kTypeNames, at(31, 0)},
      {"names of 0, 1, 8 and 9 characters", kTypeNames, names({0, 1, 8, 9, 0, 9, 8, 1})},
      {"screen, names of 9, 0 and 8 characters", kTypeScreen, names({9, 0, 8})},
      {"screen without its texts: the cartridge's", kTypeScreen, without_texts(5, 0)},
      {"preview without its texts: the cartridge's", kTypePreview, without_texts(5, 6)},
      {"preview, entry 0 (record 3, twelve items)", kTypePreview, at(0, 0)},
      {"preview, cursor 7, the last row", kTypePreview, at(0, 7)},
      {"preview, cursor 8, past its page", kTypePreview, at(1, 8)},
      {"preview, entry 247, the last", kTypePreview, at(30, 7)},
      {"preview, entry 248, past the table", kTypePreview, at(31, 0)},
      {"preview, record 0 (kind bit 7, id 0xFD)", kTypePreview, at(0, 1)},
      {"preview, record 1 (no items)", kTypePreview, at(0, 2)},
      {"preview, record 2 (eight items, stats 100 and 98)", kTypePreview, at(0, 3)},
      {"preview, stats 98", kTypePreview, stat(98)},
      {"preview, stats 99", kTypePreview, stat(99)},
      {"preview, stats 100", kTypePreview, stat(100)},
      {"preview, stats 255", kTypePreview, stat(255)},
      {"preview, kind 0x3F", kTypePreview, kind(0x3F)},
      {"preview, kind 0x40", kTypePreview, kind(0x40)},
      {"preview, kind 0x7F", kTypePreview, kind(0x7F)},
      {"preview, kind 0x80", kTypePreview, kind(0x80)},
      {"preview, 999 hit points", kTypePreview, hp(999)},
      {"preview, 1000 hit points", kTypePreview, hp(1000)},
      {"preview, 10000 hit points", kTypePreview, hp(10000)},
      {"preview, no items", kTypePreview, items(0)},
      {"preview, one item", kTypePreview, items(1)},
      {"preview, seven items", kTypePreview, items(7)},
      {"preview, eight items", kTypePreview, items(8)},
      {"preview, nine items listed", kTypePreview, items(9)},
      {"preview, id 0xFB", kTypePreview, id(0xFB)},
      {"preview, id 0xFC", kTypePreview, id(0xFC)},
  };
  Screen shown;
  const DiffCase routines[] = {screen_case(kTypeScreen, shown), screen_case(kTypeNames, shown),
                               screen_case(kTypePreview, shown)};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    shown = k.s;
    for (DiffCase c : routines) {
      c.native_declines = !k.s.texts;
      if (c.address == k.address) TAMROK_EXPECT_SAME_AS_ROM(c);
    }
  }
}

TEST(CreationTypeScreenAgainstRom, RandomStates) {
  struct Routine {
    std::uint32_t address;
    int states;
  };
  for (const Routine& r :
       {Routine{kTypeScreen, 200}, Routine{kTypeNames, 200}, Routine{kTypePreview, 200}}) {
    SCOPED_TRACE(registered_row(r.address).name);
    const Screen shown;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        screen_case(r.address, shown), r.states, [](Draw& d, emu::Wsc& wsc) {
          Screen s;
          s.page = d.one_of<std::uint8_t>({0, 30, 31, d.byte(0, 30), d.byte(0, 30)});
          s.cursor = d.one_of<std::uint8_t>({0, 7, 8, d.byte(0, 7), d.byte(0, 7)});
          if (d.chance(3, 4)) {
            Record rec;
            rec.kind = d.one_of<std::uint8_t>({0x3F, 0x40, 0x7F, 0x80, d.byte()});
            rec.hp = d.one_of<std::uint16_t>({0, 999, 1000, 9999, 10000, d.word(), d.word(0, 999)});
            for (std::uint8_t& v : rec.stats) v = d.one_of<std::uint8_t>({98, 99, 100, d.byte()});
            rec.count = d.one_of<std::uint8_t>({0, 1, 7, 8, 9, d.byte(0, 12)});
            for (std::uint8_t& i : rec.items) {
              i = d.one_of<std::uint8_t>({0xFB, 0xFC, 0xFF, d.byte(0, 0xFB), d.byte(0, 0xFB)});
            }
            s.record = rec;
          }
          for (int& length : s.name_lengths) {
            if (d.chance(1, 2)) length = d.one_of<int>({0, 1, 8, 9, static_cast<int>(d.in(0, 9))});
          }
          put_screen(wsc, s);
          for (int i = 0; i < 32; ++i) wsc.ram[creation::kTemplate + i] = d.byte();
          d.registers(wsc);
          wsc.cpu.ds = d.word();
          wsc.cpu.es = d.word();
        });
  }
}

// The template builder and the icon, whose stand-ins the cases of creation_screen_test.cpp run at
// chosen records and icons: the records' compares and counts at their edges (kinds at 0x40 and on
// each side of it and of 0x80, one, seven and eight items; more than eight is where the native
// keeps to the template and the cartridge does not), then both from random states.
DiffCase template_case(std::uint8_t type, const Record& r, std::uint16_t destination) {
  DiffCase c = creation::creation_case(kInitializeTemplate, {}, [=](emu::Wsc& wsc) {
    put_record(wsc, type, r);
    for (int i = 0; i < 40; ++i) wsc.ram[creation::kTemplate + i] = static_cast<std::uint8_t>(i);
    wsc.cpu.ax = static_cast<std::uint16_t>(0xA500 | type);
    wsc.cpu.di = destination;
  });
  c.setup_writes_cartridge = true;
  return c;
}

TEST(CreationTemplateAgainstRom, RecordsAtTheEdges) {
  struct Case {
    const char* what;
    Record r;
  };
  const auto record = [](auto change) {
    Record r;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"kind 0x3F", record([](Record& r) { r.kind = 0x3F; })},
      {"kind 0x40", record([](Record& r) { r.kind = 0x40; })},
      {"kind 0x41", record([](Record& r) { r.kind = 0x41; })},
      {"kind 0x7F", record([](Record& r) { r.kind = 0x7F; })},
      {"kind 0x80", record([](Record& r) { r.kind = 0x80; })},
      {"one item", record([](Record& r) { r.count = 1; })},
      {"seven items", record([](Record& r) { r.count = 7; })},
      {"eight items, the last 0xFC", record([](Record& r) {
         r.count = 8;
         r.items[7] = 0xFC;
       })},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(template_case(9, k.r, creation::kTemplate));
  }
}

TEST(CreationTemplateAgainstRom, RandomRecords) {
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
      template_case(0, Record{}, creation::kTemplate), 200, [](Draw& d, emu::Wsc& wsc) {
        const std::uint8_t type = d.one_of<std::uint8_t>({0, 76, d.byte(0, 76), d.byte(0, 76)});
        Record r;
        r.kind = d.one_of<std::uint8_t>({0x3F, 0x40, 0x7F, 0x80, d.byte()});
        r.hp = d.word();
        for (std::uint8_t& v : r.stats) v = d.byte();
        r.count = d.one_of<std::uint8_t>({0, 1, 7, 8, d.byte(0, 8)});
        for (std::uint8_t& i : r.items) i = d.one_of<std::uint8_t>({0xFB, 0xFC, 0xFF, d.byte()});
        put_record(wsc, type, r);
        d.registers(wsc);
        wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | type);
        wsc.cpu.di = d.one_of<std::uint16_t>({creation::kTemplate, d.word(0xD000, 0xDF00)});
        wsc.cpu.ds = d.word();
        wsc.cpu.es = d.word();
      });
}

TEST(CreationIconAgainstRom, RandomStates) {
  const DiffCase c = creation::creation_case(0x34B2DC, {menu::kDrawTilemap}, {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.ax = static_cast<std::uint16_t>(d.byte() << 8 | d.byte(0, 1));
    wsc.cpu.bx = static_cast<std::uint16_t>(d.byte(0, 30) << 8 | d.byte(0, 30));
    wsc.cpu.dx = d.one_of<std::uint16_t>({0, 1, 2, d.word(0, 2)});
    wsc.cpu.ds = d.word();
    if (d.chance(1, 4)) wsc.cpu.flags |= emu::V30MZ::kDF;
  });
}

}  // namespace
}  // namespace tamrok::test
