#pragma once

// The host-drawn item tab of the field menu. The game's own tab routine keeps running and owns
// the cursor, the rows and every decision; this screen learns from the tab's event when it shows,
// reads the tab, cursors and slots from game RAM and paints a tabbed list over the handheld
// picture when the compositor gives it the frame (the Enhanced level). Its one influence on the
// game is the key word filter: the cursor can rise from the first row onto the tab strip, where
// left and right switch tabs. The filter works at every graphics level, since the screens are
// installed whatever the level.
//
// Game RAM read: 0xD07C bag slots, 0xD08C key-item slots (through `inventory_row`), 0xD840 the
// picked row, 0xD842/0xD843 the cursors of the two tabs, 0xD852 the tab shown.

#include <array>
#include <cstdint>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/detail_line.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace inventory_ram {
inline constexpr std::uint16_t kPicked = 0xD840;
inline constexpr std::uint16_t kItemsCursor = 0xD842;
inline constexpr std::uint16_t kKeysCursor = 0xD843;
inline constexpr std::uint16_t kTab = 0xD852;
}  // namespace inventory_ram

// Key bits of the word the game polls.
namespace key_bits {
inline constexpr std::uint16_t kA = 0x0004;
inline constexpr std::uint16_t kB = 0x0008;
inline constexpr std::uint16_t kX1 = 0x0010;
inline constexpr std::uint16_t kX2 = 0x0020;
inline constexpr std::uint16_t kX3 = 0x0040;
inline constexpr std::uint16_t kX4 = 0x0080;
inline constexpr std::uint16_t kY2 = 0x0200;
inline constexpr std::uint16_t kY4 = 0x0800;
}  // namespace key_bits

class InventoryUi final : public HostScreen {
 public:
  static constexpr int kVisibleRows = 8;
  static constexpr int kItemRows = 10;  // eight bag slots, the crystals and the trash row
  static constexpr int kKeyRows = 9;

  struct View {
    int tab = 0;  // 0 items, 1 key items
    int cursor = 0;
    int top = 0;
    int count = 0;
    int marked = -1;
    std::array<ItemRow, kVisibleRows> rows;
    ItemRow selected;
    bool tab_focus = false;
  };

  InventoryUi() = default;
  InventoryUi(const InventoryUi&) = delete;
  InventoryUi& operator=(const InventoryUi&) = delete;

  void install(emu::Wsc& wsc);
  void set_visible(emu::Wsc& wsc, bool shown);
  std::uint16_t keys(emu::Wsc& wsc, std::uint16_t v);
  void frame(emu::Wsc& wsc) override;
  View view(emu::Wsc& wsc);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  bool up() const override { return visible && enabled; }
  static void draw_list(Chrome& chrome, emu::Wsc& wsc, const View& view, bool focused);

  std::vector<hooks::Subscription> subscriptions;
  std::array<std::int32_t, 2> scroll_top{};
  bool visible = false;
  bool enabled = true;
  bool picking = false;
  bool tab_focus = false;
  std::uint64_t generation = 0;
  DetailLine line;

 private:
  void on_tab(emu::Wsc& wsc, int a0);
};

}  // namespace tamrok::game
