// The battle records' helpers against their stand-ins (or the game's code with TAMROK_TEST_ROM):
// one table of hand-picked states at the edges of each bound, then seeded random states over the
// records, the item table and the command bytes. Every flag is compared but where a helper's
// description leaves them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle_screens/battle_screens_cases.h"

namespace tamrok::test::screens {
namespace {

struct HelperCase {
  std::string what;
  std::uint32_t address;
  std::function<void(emu::Wsc&)> setup;
};

// Items whose records differ: flags bit 0 and target bit 0 set in turn; item 254, which never
// counts with unlimited uses, is usable in battle.
w::Cartridge item_cartridge() {
  w::Cartridge c(standin_rom());
  for (int id = 0; id < 256; ++id) {
    c.item(static_cast<std::uint8_t>(id),
           {.flags = static_cast<std::uint8_t>(id == 254 ? 0x01 : id * 3),
            .target = static_cast<std::uint8_t>(id * 5),
            .action = static_cast<std::uint8_t>(id)});
  }
  return c;
}

void slots(emu::Wsc& wsc, int actor, std::vector<std::uint16_t> words) {
  w::put_actor(wsc, actor, {.slots = std::move(words)});
}

void stats(emu::Wsc& wsc, int actor, std::uint8_t status, std::uint8_t first_stat) {
  const std::uint16_t r = game::battle_actor_record(actor);
  wsc.ram[r + 2] = status;
  for (int k = 0; k < 8; ++k) wsc.ram[r + 7 + k] = static_cast<std::uint8_t>(first_stat + 11 * k);
}

// Actor CL's strength, defense and agility against the member record's.
std::function<void(emu::Wsc&)> requirement(std::uint8_t actor, std::vector<int> drop) {
  return [actor, drop](emu::Wsc& wsc) {
    wsc.cpu.cx = static_cast<std::uint16_t>(0x7700 | actor);
    for (int k = 0; k < 3; ++k) {
      wsc.ram[0xD721 + 32 * actor + k] = static_cast<std::uint8_t>(50 + k);
      wsc.ram[0xD00B + 31 * actor + k] = static_cast<std::uint8_t>(50 + k + drop[k]);
    }
  };
}

TEST(BattleRecordsAgainstRom, EachHelperAtItsEdges) {
  const std::vector<HelperCase> cases = {
      {"actor pointer of 30", 0x365042, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x551E; }},
      {"actor pointer of 255", 0x365042, [](emu::Wsc& wsc) { wsc.cpu.ax = 0x00FF; }},
      {"order entry of 7", 0x3611F1, [](emu::Wsc& wsc) { wsc.cpu.ax = 0xAA07; }},
      {"advance, product past 16 bits", 0x365056,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x0300;
         wsc.cpu.bx = 0x0120;
         wsc.cpu.si = 0xD000;
       }},
      {"advance, small product", 0x365056,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 3;
         wsc.cpu.bx = 32;
       }},
      {"status byte of actor 5", 0x365067,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x6605;
         stats(wsc, 5, 0x24, 10);
       }},
      {"selected equipment: row + scroll past 255", 0x36507D,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x0002;
         slots(wsc, 2, {0x0311, 0x0412, 0x0513});
         wsc.ram[0xDC62 + 2] = 0xFF;
         wsc.ram[0xDC6E + 2] = 0x02;  // slot 1 after the wrap
       }},
      {"selected equipment: row 2 + scroll 5", 0x36507D,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x0001;
         slots(wsc, 1, {1, 2, 3, 4, 5, 6, 7, 0x0908});
         wsc.ram[0xDC62 + 1] = 2;
         wsc.ram[0xDC6E + 1] = 5;
       }},
      {"table byte 3 of item 200", 0x36526E,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x33C8;
         wsc.cpu.bx = 3;
       }},
      {"swap two order entries", 0x3611B2,
       [](emu::Wsc& wsc) {
         for (int i = 0; i < 8; ++i) wsc.ram[0xDB76 + i] = static_cast<std::uint8_t>(0xA0 + i);
         wsc.cpu.si = 0xDB76;
         wsc.cpu.di = 0xDB7A;
       }},
      {"clear the engine's flags", 0x360A9D,
       [](emu::Wsc& wsc) {
         for (std::uint16_t at = 0xDBF0; at < 0xDBFC; ++at) wsc.ram[at] = 0x5A;
       }},
      {"below: strength lower, defense equal", 0x362936, requirement(1, {1, 0, 0})},
      {"below: agility lower only", 0x362936, requirement(3, {0, 0, 1})},
      {"below: none lower", 0x362936, requirement(0, {0, -1, 0})},
      {"equipped: in the eighth slot", 0x3666CE,
       [](emu::Wsc& wsc) {
         slots(wsc, 6, {0x0110, 0x0111, 0x0112, 0x0113, 0x0114, 0x0115, 0x0116, 0x0117});
         wsc.cpu.ax = 0x0006;
         wsc.cpu.dx = 0x0017;
       }},
      {"equipped: in none", 0x3666CE,
       [](emu::Wsc& wsc) {
         slots(wsc, 2, {0x0110, 0x0111, 0x0112, 0x0113, 0x0114, 0x0115, 0x0116, 0x0117});
         wsc.cpu.ax = 0x0002;
         wsc.cpu.dx = 0x0020;
       }},
      {"flag bit: no item (0xFF)", 0x365010,
       [](emu::Wsc& wsc) { wsc.ram[game::kTargetChosenItem] = 0xFF; }},
      {"flag bit: target bit 0 clear", 0x365010,
       [](emu::Wsc& wsc) { wsc.ram[game::kTargetChosenItem] = 2; }},  // 2 x 5 = 10
      {"flag bit: target bit 0 set", 0x365010,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kTargetChosenItem] = 3;  // 15
         wsc.cpu.flags = 0x0002 | emu::V30MZ::kOF | emu::V30MZ::kSF | emu::V30MZ::kAF;
       }},
      {"count: every slot empty keeps AH", 0x364D87,
       [](emu::Wsc& wsc) {
         slots(wsc, 4, {});
         wsc.cpu.ax = 0x9904;
       }},
      {"count: uses 254 counts unless the id is 254", 0x364D87,
       [](emu::Wsc& wsc) {
         // Usable (flags bit 0): ids 1, 3, 0x0B, 0xFD and 254; only uses 1-253 or 254 count.
         slots(wsc, 1, {0xFEFE, 0xFE01, 0xFD03, 0x0105, 0x0007, 0xFF09, 0xFE0B, 0xFDFD});
         wsc.cpu.ax = 0x0001;
       }},
      {"reverse bits", 0x36402B,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x12B1;
         wsc.cpu.flags = 0x0002 | emu::V30MZ::kCF | emu::V30MZ::kOF;
       }},
      {"strength of a weakened actor", 0x364FDA,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kActionActor] = 7;
         stats(wsc, 7, 0x04, 33);
       }},
      {"strength, status 0xFB", 0x364FDA,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kActionActor] = 2;
         stats(wsc, 2, 0xFB, 33);
       }},
      {"defense of a weakened target", 0x364FF5,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kActionTarget] = 9;
         stats(wsc, 9, 0x04, 41);
       }},
      {"defense, status 0xFB", 0x364FF5,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kActionTarget] = 0;
         stats(wsc, 0, 0xFB, 41);
       }},
      {"agility kept under 0x08", 0x36502E,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x0003;
         stats(wsc, 3, 0x08, 5);
       }},
      {"agility halved, status 0xF7", 0x36502E,
       [](emu::Wsc& wsc) {
         wsc.cpu.ax = 0x000C;
         stats(wsc, 12, 0xF7, 5);
       }},
      {"first passive byte of the target", 0x364FCC,
       [](emu::Wsc& wsc) {
         wsc.ram[game::kActionTarget] = 30;
         stats(wsc, 30, 0, 1);
       }},
      {"push the menu state", 0x361976,
       [](emu::Wsc& wsc) {
         wsc.ram[0xD6E2] = 6;
         wsc.ram[0xD70B] = 3;
       }},
      {"push at depth 0xFF", 0x361976,
       [](emu::Wsc& wsc) {
         wsc.ram[0xD6E2] = 2;
         wsc.ram[0xD70B] = 0xFF;
       }},
      {"copy 3 bytes", 0x364083,
       [](emu::Wsc& wsc) {
         for (int i = 0; i < 300; ++i) wsc.ram[0x3000 + i] = static_cast<std::uint8_t>(i * 7);
         wsc.cpu.cx = 0x4403;
         wsc.cpu.si = 0x3000;
         wsc.cpu.di = 0x5000;
       }},
      {"copy with CL = 0: 256 bytes", 0x364083,
       [](emu::Wsc& wsc) {
         for (int i = 0; i < 300; ++i) wsc.ram[0x3000 + i] = static_cast<std::uint8_t>(i * 7);
         wsc.cpu.cx = 0x4400;
         wsc.cpu.si = 0x3000;
         wsc.cpu.di = 0x5000;
       }},
  };
  const std::vector<std::uint8_t> rom = item_cartridge().bytes();
  for (const HelperCase& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = screens_case(k.address, {}, k.setup);
    c.rom = case_cartridge(rom);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(BattleRecordsAgainstRom, RandomRecordsAndItems) {
  const std::vector<std::uint8_t> rom = item_cartridge().bytes();
  const auto draw_battle = [](Draw& d, emu::Wsc& wsc) {
    d.registers(wsc);
    wsc.cpu.si = d.one_of<std::uint16_t>({0xDB76, 0xDB7A, 0xD800, 0xDB96});
    wsc.cpu.di = d.one_of<std::uint16_t>({0xDB7E, 0xDB82, 0xD900});
    for (std::uint16_t at = 0xD000; at < 0xDD80; ++at) wsc.ram[at] = d.byte();
    wsc.ram[game::kActionActor] = d.byte(0, 30);
    wsc.ram[game::kActionTarget] = d.byte(0, 30);
    wsc.ram[game::kTargetChosenItem] = d.one_of<std::uint8_t>({0xFF, d.byte()});
    wsc.ram[0xD70B] = d.byte(0, 38);
    wsc.cpu.cx = static_cast<std::uint16_t>((wsc.cpu.cx & 0xFF00) | d.byte(0, 30));
    wsc.cpu.ax = static_cast<std::uint16_t>((wsc.cpu.ax & 0xFF00) | d.byte(0, 30));
  };
  for (const std::uint32_t address :
       {0x365042u, 0x3611F1u, 0x365056u, 0x365067u, 0x36507Du, 0x36526Eu, 0x3611B2u, 0x360A9Du,
        0x362936u, 0x3666CEu, 0x365010u, 0x364D87u, 0x36402Bu, 0x364FDAu, 0x364FF5u, 0x36502Eu,
        0x364FCCu, 0x361976u, 0x364083u}) {
    SCOPED_TRACE("ROM 0x" + std::to_string(address));
    DiffCase c = screens_case(address, {}, {});
    c.rom = case_cartridge(rom);
    if (address == 0x364083) {
      c.setup = [](emu::Wsc& wsc) {
        common_state(wsc);
        wsc.cpu.ds = 0;
      };
    }
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, draw_battle);
  }
}

}  // namespace
}  // namespace tamrok::test::screens
