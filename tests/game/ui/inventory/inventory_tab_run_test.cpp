// The host item tab over the game's own tab routine: the routine runs on the field menu's
// stand-in cartridge with scripted keys, the compositor composes the tab's picture, and the host
// list follows the bag in RAM while its key filter keeps the game's cursor on the first row when
// Up lifts the host cursor onto the tabs.

#include <gtest/gtest.h>

#include "game/routines/menus/field_menu/field_menu_cases.h"
#include "game/ui/chrome_scene.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/inventory/inventory_ui.h"
#include "game/ui/inventory/screen_draws.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

constexpr std::uint32_t kInventoryTab = 0x341FB7;
constexpr std::uint32_t kTabDrawers[] = {0x3428E4, 0x342B08, 0x348262, 0x34453B,
                                         0x344F15, 0x3461C1, 0x347204, 0x3454F0};

struct TabRun {
  GameRig rig{field_menu::field_menu_rom()};
  game::InventoryUi ui;
  game::HostPicture host;
  std::uint64_t frame = 0;

  explicit TabRun(std::vector<KeyStep> keys) {
    std::vector<game::Routine> rows{menu::row_at(kInventoryTab)};
    for (const std::uint32_t d : kTabDrawers) rows.push_back(menu::row_at(d));
    for (const std::uint32_t c : field_menu::library_callees()) rows.push_back(menu::row_at(c));
    rig.install(std::span<const game::Routine>(rows.data(), rows.size()));
    Wsc& wsc = rig.wsc();
    field_menu::base_state(wsc, [](Wsc& w) {
      // The game's window art, so that the host can draw; a bag of eight items.
      for (int t = 0; t < 9; ++t) {
        const auto bytes = tile_bytes(kWindowArt[static_cast<std::size_t>(t)]);
        for (int i = 0; i < 32; ++i)
          w.ram[kArtAddress + 32 * t + i] = bytes[static_cast<std::size_t>(i)];
      }
      for (int i = 0; i < 8; ++i) {
        w.ram[0xD07C + 2 * i] = static_cast<std::uint8_t>(1 + i);
        w.ram[0xD07C + 2 * i + 1] = static_cast<std::uint8_t>(11 + i);
      }
    });
    // The stand-in's caller: a near call of the tab that marks RAM 0x3E00 on return.
    wsc.ram[0x3E00] = 0;
    wsc.ram[0x3E02] = static_cast<std::uint8_t>(kInventoryTab);
    wsc.ram[0x3E03] = static_cast<std::uint8_t>(kInventoryTab >> 8);
    wsc.ram[0x3E04] = wsc.ram[0x3E02];
    wsc.ram[0x3E05] = wsc.ram[0x3E03];
    wsc.ram[0x3E06] = 0x00;
    wsc.ram[0x3E07] = 0x40;
    wsc.cpu.cs = 0x4000;
    wsc.cpu.ip = rows.front().near_return == 1 ? 0xF800 : 0xF810;
    ui.install(wsc);
    game::HostPicture::Screens screens;
    screens.inventory = &ui;
    host.install(wsc, screens);
    rig.script_keys(std::move(keys));
  }
  void run_to(std::uint64_t to) {
    for (; frame < to && rig.ram8(0x3E00) == 0; ++frame) {
      rig.run_frames(1);
      ui.frame(rig.wsc());
      host.frame(rig.wsc());
    }
  }
  // What the compositor's picture drew of the host screen.
  std::vector<game::Chrome::Draw> compose() {
    ScreenDraws draws;
    host.picture_impl(rig.wsc(), emu::kColorPlain, false, false, nullptr);
    return draws.draws;
  }
};

std::vector<std::u32string> texts(const std::vector<game::Chrome::Draw>& draws, int y) {
  std::vector<std::u32string> out;
  for (const auto& d : draws) {
    if (d.kind == kTextDraw && d.y == y) out.push_back(d.text);
  }
  return out;
}

bool pointer_at(const std::vector<game::Chrome::Draw>& draws, int x, int y) {
  for (const auto& d : draws) {
    if (d.kind == kPointerDraw && d.x == x && d.y == y) return true;
  }
  return false;
}

TEST(InventoryTabRun, HostListFollowsTheBagAndUpOnTheFirstRowStaysInTheHost) {
  TabRun run({{6, Wsc::kKeyX1},
              {7, 0},
              {12, Wsc::kKeyX3},
              {13, 0},
              {18, Wsc::kKeyX3},
              {19, 0},
              {24, Wsc::kKeyB},
              {25, 0}});
  run.run_to(5);
  ASSERT_TRUE(run.ui.up()) << "the tab's event showed the host list";
  EXPECT_EQ(run.host.owner(), game::HostPicture::kInventory);
  auto drawn = run.compose();
  ASSERT_FALSE(drawn.empty()) << "the compositor composed the host list";
  for (int i = 0; i < 8; ++i) {
    const auto row = texts(drawn, 26 + 12 * i);
    const std::u32string uses = u32(std::to_string(11 + i));
    EXPECT_NE(std::find(row.begin(), row.end(), uses), row.end()) << "row " << i;
  }
  EXPECT_TRUE(pointer_at(drawn, 6, 27)) << "the cursor on row 0";

  run.run_to(10);
  EXPECT_EQ(run.rig.ram8(0xD842), 0) << "Up on row 0 reached the host only";
  EXPECT_TRUE(run.ui.tab_focus);
  run.rig.wsc().ram[0xD07C + 1] = 42;
  run.rig.wsc().ram[0xD852] = 0;
  run.run_to(11);
  drawn = run.compose();
  EXPECT_TRUE(pointer_at(drawn, 29, 7)) << "the host cursor on the items tab";
  const auto first = texts(drawn, 26);
  EXPECT_NE(std::find(first.begin(), first.end(), U"42"), first.end()) << "the row follows RAM";

  run.run_to(16);
  EXPECT_FALSE(run.ui.tab_focus) << "Down brought the host cursor back";
  EXPECT_EQ(run.rig.ram8(0xD842), 0) << "without the game seeing it";
  run.run_to(22);
  EXPECT_EQ(run.rig.ram8(0xD842), 1) << "the next Down moved the game's cursor";
  run.run_to(60);
  EXPECT_EQ(run.rig.ram8(0x3E00), 1) << "B left the tab";
  EXPECT_FALSE(run.ui.up());
}

}  // namespace
}  // namespace tamrok::test
