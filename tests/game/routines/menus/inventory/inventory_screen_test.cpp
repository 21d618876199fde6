// The inventory tab's screen: the bag rows with their counts, the key items with icon and name
// only (empty and hidden words skipped), the registers the screen keeps, and each routine against
// its stand-in. The stand-in's item i has icon i & 15 (map word 0x0A00 + icon; none when i % 4
// is 3) and a name starting with the letter 0x40 + (i & 31).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/inventory/routines.h"
#include "game/text/text_key_places.h"
#include "game/text/text_keys.h"
#include "inventory_cases.h"

namespace tamrok::test {
namespace {

using inventory::Bag;

constexpr std::uint32_t kScreen = 0x342B08;
constexpr std::uint32_t kBagRows = 0x342BFC;
constexpr std::uint32_t kKeyItems = 0x342C8A;
constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kDrawItemEntry = 0x347C51;
constexpr std::uint32_t kDrawItemIcon = 0x347C67;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint16_t kUntouched = 0x5A5A;
constexpr std::uint16_t kBlank = 0x1FD9;

const Bag kBag = {0x0301, 0xFFFF, 0x1405, 0x00FC, 0x6308, 0x0102, 0xFF09, 0x0206};
using KeyItems = std::array<std::uint16_t, 9>;
// Shown: 0x21 (no count), 0x04, 0x32; skipped: an erased word, 0xFC, an empty slot, 0xFF.
const KeyItems kKeys = {0xFE21, 0xFFFF, 0x00FC, 0x0104, 0xFF05, 0x07FF, 0x0532, 0xFFFF, 0xFFFF};

// The tab's texts at the same blob offsets as the stand-in's copies.
void load_tab_texts(emu::Wsc& wsc) {
  menu::load_key_text(wsc, game::text_keys::draw_inventory_screen_1, 0xE900, {0x30, 0x31, 0xFF});
  menu::load_key_text(wsc, game::text_keys::draw_inventory_screen_2, 0xE910,
                      {0x32, 0x33, 0x34, 0xFF});
  menu::load_key_text(wsc, game::text_keys::draw_inventory_screen_3, 0xE920, {0x35, 0xFF});
  menu::load_key_text(wsc, game::text_keys::draw_key_items_1, 0xE930, {0x36, 0x37, 0xFF});
}

void tab_setup(emu::Wsc& wsc) {
  for (unsigned at = 0x1000; at < 0x2000; at += 2) {
    wsc.ram[at] = static_cast<std::uint8_t>(kUntouched);
    wsc.ram[at + 1] = static_cast<std::uint8_t>(kUntouched >> 8);
  }
  inventory::put_bag(wsc, kBag);
  for (int k = 0; k < 9; ++k) {
    wsc.ram[game::kKeyItems + 2 * k] = static_cast<std::uint8_t>(kKeys[k]);
    wsc.ram[game::kKeyItems + 2 * k + 1] = static_cast<std::uint8_t>(kKeys[k] >> 8);
  }
  load_tab_texts(wsc);
}

std::uint16_t icon_cell(std::uint8_t id) {
  return id % 4 == 3 ? kBlank : static_cast<std::uint16_t>(0x0A00 + (id & 15));
}

std::uint16_t screen_cell(const inventory::Rig& r, int screen, int row, int column) {
  return r.rig.ram16(static_cast<std::uint16_t>(0x1000 + screen * 0x800 + row * 64 + column * 2));
}

TEST(KeyItems, ShowIconAndNameOfEveryHeldKeyItemOnly) {
  inventory::Rig r;
  tab_setup(r.wsc());
  r.m.regs->ax = 0x1111;
  r.m.regs->si = 0x2222;
  r.m.regs->ds = 0x0000;
  r.m.regs->es = 0x3333;
  game::draw_key_items_core(r.m);
  for (int k = 0; k < 9; ++k) {
    const auto id = static_cast<std::uint8_t>(kKeys[k]);
    const bool shown = (kKeys[k] >> 8) != 0xFF && id < 0xFC;
    const int row = 5 + k;
    const std::uint16_t icon = screen_cell(r, 0, row, 19);
    const std::uint16_t letter = screen_cell(r, 0, row, 20);
    if (shown) {
      EXPECT_EQ(icon, icon_cell(id)) << "key item " << k << ": icon";
      EXPECT_EQ(letter & 0xFF, 0x40 + (id & 31)) << "key item " << k << ": name";
    } else {
      EXPECT_EQ(icon, kUntouched) << "key item " << k << " (word 0x" << std::hex << kKeys[k]
                                  << ") drew its icon";
      EXPECT_EQ(letter, kUntouched) << "key item " << k << " drew its name";
    }
    // Key items have no count: the count's cells (ten columns after the icon) stay.
    EXPECT_EQ(screen_cell(r, 0, row, 28), kUntouched) << "key item " << k << ": a count";
    EXPECT_EQ(screen_cell(r, 0, row, 29), kUntouched) << "key item " << k << ": a count";
  }
  EXPECT_EQ(r.m.regs->ax, 0x1111);
  EXPECT_EQ(r.m.regs->si, 0x2222);
  EXPECT_EQ(r.m.regs->ds, 0x0000);
  EXPECT_EQ(r.m.regs->es, 0x3333);
}

TEST(InventoryScreen, DrawsTheBagRowsAndKeepsTheRegisters) {
  inventory::Rig r;
  tab_setup(r.wsc());
  r.m.regs->ax = 0x1111;
  r.m.regs->bx = 0x4444;
  r.m.regs->cx = 0x5555;
  r.m.regs->ds = 0x2000;
  game::draw_inventory_screen_core(r.m);
  for (int k = 0; k < 8; ++k) {
    const auto id = static_cast<std::uint8_t>(kBag[k]);
    const int uses = kBag[k] >> 8;
    const bool shown = uses != 0xFF && id < 0xFC;
    const std::uint16_t icon = screen_cell(r, 0, 4 + k, 4);
    const std::uint16_t ones = screen_cell(r, 0, 4 + k, 14);
    if (shown) {
      EXPECT_EQ(icon, icon_cell(id)) << "bag slot " << k << ": icon";
      EXPECT_EQ(ones, 0x1FBB + uses % 10) << "bag slot " << k << ": count " << uses;
    } else {
      EXPECT_NE(icon & 0xFF00, 0x0A00) << "bag slot " << k << " drew an icon";
    }
  }
  EXPECT_EQ(screen_cell(r, 1, 13, 4), 0x0B01) << "the bag picture";
  EXPECT_EQ(screen_cell(r, 1, 14, 5), 0x0B04) << "the bag picture";
  EXPECT_EQ(r.m.regs->ax, 0x1111);
  EXPECT_EQ(r.m.regs->bx, 0x4444);
  EXPECT_EQ(r.m.regs->cx, 0x5555);
  EXPECT_EQ(r.m.regs->ds, 0x2000);
}

TEST(InventoryScreenAgainstRom, StandInCases) {
  const std::vector<std::uint32_t> item_callees = {
      menu::kFillScreenRect, menu::kDrawTilemap, menu::kDrawText, menu::kDecimalToBcd,
      menu::kDrawBcdNumber,  kDrawItemEntry,     kDrawItemIcon};
  std::vector<std::uint32_t> screen_callees = item_callees;
  screen_callees.insert(screen_callees.end(), {menu::kSetSprite16, kDrawWindow, kDrawTextNWhite});
  const std::pair<std::uint32_t, const std::vector<std::uint32_t>*> cases[] = {
      {kBagRows, &item_callees}, {kKeyItems, &item_callees}, {kScreen, &screen_callees}};
  for (const auto& [address, callees] : cases) {
    DiffCase c = inventory::inventory_case(address, *callees, [](emu::Wsc& wsc) {
      tab_setup(wsc);
      wsc.cpu.ds = 0x2000;
    });
    SCOPED_TRACE(c.name + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// Without their texts the key items' heading and the tab's captions cannot be drawn natively:
// the natives decline and the cartridge's routines draw them.
TEST(InventoryScreenAgainstRom, UnknownTextsLeaveTheScreenToTheCartridge) {
  ASSERT_FALSE(game::text_key_known(game::text_keys::draw_key_items_1));
  for (const std::uint32_t address : {kKeyItems, kScreen}) {
    DiffCase c =
        inventory::inventory_case(address,
                                  {menu::kFillScreenRect, menu::kDrawTilemap, menu::kDrawText,
                                   kDrawItemEntry, kDrawItemIcon, menu::kSetSprite16, kDrawWindow,
                                   kDrawTextNWhite, menu::kDecimalToBcd, menu::kDrawBcdNumber},
                                  [](emu::Wsc& wsc) {
                                    inventory::put_bag(wsc, kBag);
                                    wsc.cpu.ds = 0x2000;
                                  });
    c.native_declines = true;
    SCOPED_TRACE(c.name + " without its texts (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
