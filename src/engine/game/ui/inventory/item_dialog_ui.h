#pragma once

// The host-drawn item dialogs: the questions the game asks while an item is used from the item
// tab or the gear screens (target, refill, travel floor, overflow discard, crystal chooser) and
// the short messages that follow (unusable item, transfer error, stat increase). The game's
// routines announce each dialog (item selector event) and message (item message event); the
// screen rebuilds its picture from game RAM every frame and outranks every other host screen.
//
// Game RAM read, besides the lists: 0xD0AB crystals (high nibble, when the byte is 0x10-0x4F),
// 0xD0DA highest floor, 0xC818 + 0xC81A the overflow-discard cursor, 0xD840 the item's index
// (the crystal cursor in the chooser), 0xD844 the target, 0xD84B the floor being chosen,
// 0xD853 the member whose gear shows, 0xD854 the item comes from the bag, 0xD855 the bag side
// shows key items.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/inventory/inventory_ui.h"

namespace tamrok::game {

class ItemDialogUi final : public HostScreen {
 public:
  // Dialog kinds.
  static constexpr int kTarget = 1;
  static constexpr int kRefill = 2;
  static constexpr int kTravel = 3;
  static constexpr int kDiscard = 4;
  static constexpr int kCrystals = 5;
  // Origins of the item.
  static constexpr int kFromInventory = 1;
  static constexpr int kFromGear = 2;
  static constexpr int kFromElsewhere = 3;

  struct View {
    int kind = 0;
    int message = 0;
    int origin = 0;
    int tab = 0;
    int cursor = 0;
    int top = 0;
    int count = 0;
    int row_count = 0;
    int marked = -1;
    bool gear = false;
    bool key_items = false;
    std::array<ItemRow, InventoryUi::kVisibleRows> rows;
    ItemRow selected;
    std::u32string item_name;
    std::u32string message_text;
    int item_id = -1;
    int target = 0;
    int floor = 0;
    int top_floor = 0;
    int crystal = 0;
    int crystals = 0;
    int crystal_y = 0;
  };

  ItemDialogUi() = default;
  ItemDialogUi(const ItemDialogUi&) = delete;
  ItemDialogUi& operator=(const ItemDialogUi&) = delete;

  void install(emu::Wsc& wsc, InventoryUi* inventory);
  void reset();
  void frame(emu::Wsc& wsc) override;
  bool active() const { return kind != 0 || (message != 0 && origin != 0); }
  bool up() const override { return active(); }
  View view(emu::Wsc& wsc);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;

  std::vector<hooks::Subscription> subscriptions;
  int kind = 0;
  int message = 0;
  int origin = 0;
  std::uint64_t generation = 0;
  int scroll_top = 0;
  int message_key = 0;
  int amount = 0;
  DetailLine line;
  InventoryUi::View snapshot;

 private:
  void on_selector(emu::Wsc& wsc, const hooks::Args& args, InventoryUi* inventory);
  void on_message(emu::Wsc& wsc, const hooks::Args& args);
  void list_rows(emu::Wsc& wsc, View& v);
  void message_rows(emu::Wsc& wsc, View& v);
  void draw_target(Chrome& chrome, emu::Wsc& wsc, const View& v, std::u32string_view m, bool gb);
  void draw_list(Chrome& chrome, emu::Wsc& wsc, const View& v, std::u32string_view m);
  void draw_crystals(Chrome& chrome, emu::Wsc& wsc, const View& v);
};

}  // namespace tamrok::game
