// The game-side reads of the data tables: the ROM's bytes while nothing is edited or outside a
// table, edited fixed rows and re-packed monster records served by `table_at`, `table_u8` by row
// and byte, all on a 4 MiB cartridge through the game's bank setting.

#include "game/data/reads/table_reads.h"

#include <gtest/gtest.h>

#include "game/data/table_fixture.h"
#include "game/rig/game_rig.h"

namespace tamrok::game {
namespace {

using testing::Bytes;

class TableReads : public ::testing::Test {
 protected:
  TableReads() : rig_(testing::table_image()) {
    rig_.wsc().ports[0x60] = 0x80;  // colour mode
    rig_.wsc().ports[0xC0] = 0x03;  // the game's bank setting: segments 4-F see ROM 0x34-0x3F
  }

  DataTables& tables() { return rig_.session().tables; }
  void load(std::string_view name, std::string_view text) {
    std::vector<std::string> warnings;
    ASSERT_TRUE(tables().load_csv(name, text, rig_.wsc(), nullptr, &warnings, nullptr));
    ASSERT_TRUE(warnings.empty()) << warnings.front();
  }

  test::GameRig rig_;
};

TEST_F(TableReads, WithNothingEditedEveryReadIsTheGamesOwn) {
  const Machine m = rig_.machine();
  // Before the game's session exists, and in a session whose tables hold no edits.
  for (const bool session : {false, true}) {
    if (session) rig_.session();
    SCOPED_TRACE(session ? "in a session" : "without a session");
    for (std::size_t i = 0; i < kTableCount; ++i) {
      const Table t = static_cast<Table>(i);
      const TableLayout& layout = table_layout(t);
      for (const std::uint16_t d : {0, 1, 7, 40, 399, 0x1F0}) {
        const auto offset = static_cast<std::uint16_t>(layout.offset + d);
        EXPECT_EQ(table_at(m, t, layout.segment, offset), m.rd8(layout.segment, offset))
            << layout.name << " at " << std::hex << layout.segment << ":" << offset;
        EXPECT_EQ(table_at(m, t, layout.segment, offset),
                  rom_byte(rig_.wsc(), layout.rom_address + d))
            << layout.name << " does not reach the ROM through the bank setting";
      }
      EXPECT_EQ(table_u8(m, t, 3, 1),
                m.rd8(layout.segment, layout.offset + layout.record_size * 3 + 1))
          << layout.name;
    }
  }
}

TEST_F(TableReads, AnEditedRowIsServedWholeOnlyAtItsOwnAddress) {
  load("items", "id,uses\n5,99\n");
  const Machine m = rig_.machine();
  const std::uint16_t row5 = 0x43E0 + 5 * 8;
  struct Case {
    std::uint16_t segment, offset;
    std::uint8_t value;
    const char* what;
  };
  const Case cases[] = {
      {0x9000, row5 + 3, 99, "the edited byte"},
      {0x9000, row5 + 0, 5, "a byte of the row the file left alone"},
      {0x9000, row5 + 7, 0x85, "the row's last byte"},
      {0x9000, row5 + 8, 0xFF, "row 6, not edited"},
      {0x9000, row5 - 8 + 3, 3, "row 4's uses, not edited"},
      {0x4000, row5 + 3, rig_.wsc().rom[0x340000 + row5 + 3], "the same offset in another segment"},
      {0x9000, 0x43DF, 0xFF, "below the table: wraps to a large distance"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table_at(m, Table::items, c.segment, c.offset), c.value)
        << c.what << " at " << std::hex << c.segment << ":" << c.offset;
  }
  EXPECT_EQ(table_u8(m, Table::items, 5, 3), 99);
  EXPECT_EQ(table_u8(m, Table::items, 4, 3), 3) << "row 4 is the ROM's";
  EXPECT_EQ(table_u8(m, Table::items, 5, 8), 0xFF) << "byte 8 is row 6's first, from the ROM";
}

TEST_F(TableReads, ARepackedMonsterTableIsFollowedToItsEditedRecords) {
  // Monster 0 (no gear in the ROM) gains three gear ids: every later record moves up by three.
  load("monsters", "id,gear\n0,40 41 42\n");
  const Machine m = rig_.machine();
  const auto at = [&](std::uint16_t offset) {
    return table_at(m, Table::monsters, 0x6000, offset);
  };
  const std::uint16_t rom_pointer1 = 0xD38B + 11;
  const std::uint16_t pointer1 = static_cast<std::uint16_t>(at(0xD1FB + 2) | (at(0xD1FB + 3) << 8));
  EXPECT_EQ(pointer1, rom_pointer1 + 3);
  EXPECT_EQ(at(0xD38B + 11), 40) << "monster 0's first gear id";
  EXPECT_EQ(at(0xD38B + 13), 42);
  for (std::uint16_t k = 0; k < 12; ++k) {
    EXPECT_EQ(at(pointer1 + k), testing::monster(1)[k]) << "monster 1 byte " << k;
  }
  // Monster 199's record, the last, then the first byte past the packed data from the ROM.
  const std::uint16_t pointer199 =
      static_cast<std::uint16_t>(at(0xD1FB + 398) | (at(0xD1FB + 399) << 8));
  const Bytes last = testing::monster(199);
  EXPECT_EQ(at(pointer199 + last.size() - 1), last.back());
  const std::uint16_t end = static_cast<std::uint16_t>(pointer199 + last.size());
  EXPECT_EQ(at(end), m.rd8(0x6000, end));
  EXPECT_EQ(table_at(m, Table::monsters, 0x5000, 0xD1FB + 2), m.rd8(0x5000, 0xD1FB + 2));
}

TEST_F(TableReads, AMachineWithoutASessionReadsTheRom) {
  const test::CartridgeImage image = testing::table_image();
  emu::Wsc wsc(image.bytes(), 0);
  wsc.ports[0x60] = 0x80;
  wsc.ports[0xC0] = 0x03;
  const Machine m = Machine::of(wsc);
  EXPECT_EQ(table_at(m, Table::items, 0x9000, 0x43E0 + 5 * 8 + 7), 0x85);
  EXPECT_EQ(table_u8(m, Table::item_prices, 5, 0), 50);
  EXPECT_EQ(Session::find(wsc), nullptr) << "a read made a session";
}

}  // namespace
}  // namespace tamrok::game
