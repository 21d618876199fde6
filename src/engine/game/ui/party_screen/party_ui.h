#pragma once

// The host-drawn field menu of the Enhanced level: the top level (party, categories, play time,
// floors, gold), the member screens of the equipment and transfer tabs with their item lists, and
// the formation. The game's field-menu routines keep running the menu and its input; they tell
// this screen through the party-menu event which of their screens is showing, nesting enter,
// leave and suspend around the sub-menus they call. The screen keeps that state and, when the
// compositor hands it the frame, draws the whole picture from game RAM.
//
// Game RAM read (besides the member records and gold): 0xD840 the picked row of a transfer or
// formation, 0xD841 the category cursor, 0xD842 the list or member cursor, 0xD843 the inventory
// cursor, 0xD852 an inventory list shown, 0xD853 the member shown, 0xD854 the list a transfer
// started from, 0xD855 the list kind (1 key items), 0xD0DA/0xD0DB the highest and current floor,
// 0xD0DF the play time in frames.

#include <array>
#include <cstdint>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/detail_line.h"
#include "game/ui/readers/ui_readers.h"

namespace tamrok::game {

namespace party_ram {
inline constexpr std::uint16_t kPicked = 0xD840;
inline constexpr std::uint16_t kCategory = 0xD841;
inline constexpr std::uint16_t kCursor = 0xD842;
inline constexpr std::uint16_t kInventoryCursor = 0xD843;
inline constexpr std::uint16_t kInventoryShown = 0xD852;
inline constexpr std::uint16_t kMember = 0xD853;
inline constexpr std::uint16_t kSourceList = 0xD854;
inline constexpr std::uint16_t kListKind = 0xD855;
inline constexpr std::uint16_t kHighestFloor = 0xD0DA;
inline constexpr std::uint16_t kFloor = 0xD0DB;
inline constexpr std::uint16_t kPlayTime = 0xD0DF;
}  // namespace party_ram

class PartyUi final : public HostScreen {
 public:
  // The field menu's screens as the game announces them.
  enum State : int {
    kClosed = 0,
    kTop = 1,
    kEquipMember = 2,
    kEquipList = 3,
    kTransferMember = 4,
    kTransferPick = 5,
    kTransferPlace = 6,
    kOrderSource = 7,
    kOrderTarget = 8,
    kItemPicked = 9,
    kOrderDone = 10,
  };
  // Operations the event carries besides showing a state.
  static constexpr int kLeave = -1;
  static constexpr int kEnter = 1;
  static constexpr int kSuspend = 2;

  struct View {
    std::uint32_t member = 0;
    int row = 0;
    int first = 0;
    int count = 0;
    int start = 0;
    bool split = false;
    bool kind_bit6 = false;
    bool inventory = false;
    bool key_items = false;
    bool abilities = false;
    std::array<ItemRow, 8> rows;
    ItemRow selected;
  };

  PartyUi() = default;
  PartyUi(const PartyUi&) = delete;
  PartyUi& operator=(const PartyUi&) = delete;

  void install(emu::Wsc& wsc);
  void frame(emu::Wsc& wsc) override;
  View view(emu::Wsc& wsc);
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;
  Picture picture_now(emu::Wsc& wsc, emu::ColorMode mode, bool gb);
  bool up() const override { return state != kClosed; }
  // The party-menu event: a = the state shown, b = the operation.
  void on_event(emu::Wsc& wsc, int a, int b);

  bool suspended = false;
  int saved_state = 0;
  std::vector<int> stack;
  std::vector<hooks::Subscription> subscriptions;
  int state = kClosed;
  std::uint64_t generation = 0;
  std::array<int, 2> saved_first{};  // the inventory list, the key-item list
  DetailLine line;

 private:
  void renew(emu::Wsc& wsc);
  void top_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
  void order_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
  void member_picture(Chrome& chrome, emu::Wsc& wsc, bool gb);
};

}  // namespace tamrok::game
