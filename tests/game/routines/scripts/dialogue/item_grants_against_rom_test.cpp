// The item grants against their stand-ins (or the game's code with TAMROK_TEST_ROM): the story
// ids' test at its edges, the acquired flags, the bag's first free slot with its table's uses,
// a full bag, and the story row's once-only rule.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/data_tables.h"
#include "game/routines/scripts/dialogue/dialogue_cases.h"
#include "game/routines/scripts/item_grants/routines.h"
#include "game/runtime/session.h"

namespace tamrok::test {
namespace {

using dialogue::dialogue_case;
using dialogue::put16;

// Item 0x40's record at 0x9000:0x5000 with 7 uses; item 0x12's at 0x9000:0x5010 with 3.
std::vector<std::uint8_t> items_rom() {
  std::vector<std::uint8_t> rom = dialogue::standin_rom();
  dialogue::put_rom16(rom, 0x3941E0 + 2 * 0x40, 0x5000);
  rom[0x395003] = 7;
  dialogue::put_rom16(rom, 0x3941E0 + 2 * 0x12, 0x5010);
  rom[0x395013] = 3;
  return rom;
}

TEST(StoryItemTestAgainstRom, TheTwelveStoryIds) {
  for (const std::uint8_t id : {0x00, 0x10, 0x11, 0x15, 0x1A, 0x1B, 0x1D, 0x1E, 0x1F, 0x20, 0xFF}) {
    DiffCase c = dialogue_case(0x357D60, [id](emu::Wsc& wsc) { wsc.cpu.ax = 0x5500 | id; });
    c.undefined_flags = 0;
    SCOPED_TRACE("id " + std::to_string(id) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(ItemAcquiredAgainstRom, SetsBitNOfTheFlagArray) {
  for (const std::uint8_t flag : {0x00, 0x0B, 0x0F, 0xFF}) {
    DiffCase c = dialogue_case(0x357DEA, [flag](emu::Wsc& wsc) {
      wsc.cpu.ax = 0x5500 | flag;
      wsc.ram[0xD0BC] = 0x80;
    });
    c.undefined_flags = 0;
    SCOPED_TRACE("flag " + std::to_string(flag) + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

TEST(ItemGrantsAgainstRom, BagAndStoryRow) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t item;
    int used_bag_slots;    // the first n bag slots hold item 0x30
    int used_story_slots;  // the first n story slots hold item 0x13
    bool id_without_uses = false;
  };
  const Case cases[] = {
      {"bag slot 2 free", 0x358057, 0x40, 2, 0},
      {"bag empty", 0x358057, 0x40, 0, 0},
      {"bag full", 0x358057, 0x40, 8, 0},
      {"an id with uses 0xFF counts as free", 0x358057, 0x40, 2, 0, true},
      {"story item into slot 1", 0x358092, 0x12, 0, 1},
      {"story item already held", 0x358092, 0x13, 0, 3},
      {"story row full", 0x358092, 0x12, 0, 9},
  };
  for (const Case& k : cases) {
    DiffCase c = dialogue_case(
        k.address,
        [k](emu::Wsc& wsc) {
          wsc.ram[0xC827] = k.item;
          for (int i = 0; i < k.used_bag_slots; ++i) {
            put16(wsc, static_cast<std::uint16_t>(0xD07C + 2 * i), 0x0530);
          }
          for (int i = 0; i < k.used_story_slots; ++i) {
            put16(wsc, static_cast<std::uint16_t>(0xD08C + 2 * i), 0x0113);
          }
          if (k.id_without_uses) wsc.ram[0xD07C + 4] = 0x21;
        },
        items_rom());
    c.undefined_flags = static_cast<std::uint16_t>(field_map::kArithmeticFlags & ~0x0001);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// A granted item's uses come from the items table as edited: item 5's record at its place in the
// table (0x9000:0x43E0 + 8 x 5), 3 uses in the cartridge and 99 in the edit.
TEST(ItemGrants, TheFirstFreeSlotTakesTheEditedTablesUses) {
  struct Case {
    const char* what;
    bool edited;
    bool story;
    std::uint8_t uses;
  };
  const Case cases[] = {
      {"bag, cartridge table", false, false, 3},
      {"bag, edited table", true, false, 99},
      {"story row, edited table", true, true, 99},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::uint8_t> rom = dialogue::standin_rom();
    const std::uint8_t id = k.story ? 0x12 : 5;
    const auto record = static_cast<std::uint16_t>(0x43E0 + 8 * id);
    dialogue::put_rom16(rom, 0x3941E0 + 2 * id, record);
    rom[0x390000 + record + 3] = 3;
    field_map::Rig r(rom);
    dialogue::party(r.rig.wsc());
    put16(r.rig.wsc(), 0xD07C, 0x0530);
    put16(r.rig.wsc(), 0xD08C, 0x0113);
    if (k.edited) {
      std::vector<std::string> warnings;
      const std::string csv = "id,uses\n" + std::to_string(id) + ",99\n";
      ASSERT_TRUE(r.rig.session().tables.load_csv("items", csv, r.rig.wsc(), nullptr, &warnings,
                                                  nullptr));
    }
    r.rig.set_ram8(0xC827, id);
    if (k.story) {
      game::grant_unique_story_item_core(r.m);
    } else {
      game::grant_field_inventory_item_core(r.m);
    }
    const std::uint16_t slot = k.story ? 0xD08E : 0xD07E;
    EXPECT_EQ(r.rig.ram8(slot), id);
    EXPECT_EQ(r.rig.ram8(slot + 1), k.uses);
    EXPECT_EQ(r.m.regs->si, slot) << "SI at the slot used";
    EXPECT_EQ(r.m.regs->flags & 1, 0) << "CF clear";
    EXPECT_EQ(r.rig.ram8(slot + 3), 0xFF) << "the next slot stays free";
  }
}

}  // namespace
}  // namespace tamrok::test
