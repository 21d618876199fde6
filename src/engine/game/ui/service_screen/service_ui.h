#pragma once

// The host-drawn town services: the shop (main menu, buy and sell lists, their confirmations,
// buying an item to equip at once), the inn, the temple's revival and the recruitment and
// replacement of party members. The game's service routines keep running and announce every
// screen they open, change and close (the service menu event); the screen keeps a stack of those
// announcements and draws the top one over a picture of the handheld taken when the first
// service screen of a visit opened, reading cursors, prices and offers from game RAM and the
// game's data tables. Its one influence on the game is the key filter of the inn and replacement
// menus: right and left also report down and up, so that the side-by-side choices answer both.
//
// Game RAM read (bytes unless stated): 0xD07C bag slots (id, uses); 0xD840 member highlighted in
// recruitment and replacement; 0xD841 main-menu cursor, temple member, inn and replacement choice;
// 0xD842 buy-list cursor row; 0xD843 purchase choice; 0xD844 member when buying to equip; 0xD845
// sell-list cursor; 0xD846 sale choice; 0xD84C (32-bit) inn price or sale offer; 0xD852 shop
// number; 0xD853 buy-list scroll; 0xD854 buy-list length; 0xD855 the item being bought.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/runtime/hooks.h"
#include "game/text/text_keys.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/detail_line.h"

namespace tamrok::game {

namespace service_ram {
inline constexpr std::uint16_t kBag = 0xD07C;
inline constexpr std::uint16_t kPartyMember = 0xD840;
inline constexpr std::uint16_t kChoice = 0xD841;
inline constexpr std::uint16_t kBuyRow = 0xD842;
inline constexpr std::uint16_t kPurchaseChoice = 0xD843;
inline constexpr std::uint16_t kEquipMember = 0xD844;
inline constexpr std::uint16_t kSellCursor = 0xD845;
inline constexpr std::uint16_t kSaleChoice = 0xD846;
inline constexpr std::uint16_t kPrice = 0xD84C;
inline constexpr std::uint16_t kShop = 0xD852;
inline constexpr std::uint16_t kBuyScroll = 0xD853;
inline constexpr std::uint16_t kBuyCount = 0xD854;
inline constexpr std::uint16_t kItem = 0xD855;
}  // namespace service_ram

class ServiceUi final : public HostScreen {
 public:
  // Service kinds as the game announces them; kMessage lays a text over the current screen.
  enum Kind : int {
    kNone = 0,
    kShop = 1,
    kBuy = 2,
    kSell = 3,
    kPurchase = 4,
    kSale = 5,
    kEquip = 6,
    kInn = 8,
    kTemple = 9,
    kRecruit = 10,
    kReplaceConfirm = 11,
    kReplace = 12,
    kMessage = 13,
  };
  // The shop whose list is every item in id order.
  static constexpr int kEveryItemShop = 22;

  struct Entry {
    std::int32_t kind = 0;
    std::int32_t message = -1;  // a game text key shown in the screen's box, or -1
    bool operator==(const Entry&) const = default;
  };

  ServiceUi() = default;
  ServiceUi(const ServiceUi&) = delete;
  ServiceUi& operator=(const ServiceUi&) = delete;

  void install(emu::Wsc& wsc);
  void frame(emu::Wsc& wsc) override;
  bool up() const override { return !states.empty() && states.back().kind != kNone; }
  Picture picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) override;

  // The hook handlers, open to the tests.
  void on_event(emu::Wsc& wsc, const hooks::Args& args);
  int keys(int v) const;

  // The sell price the list shows of an item of price `price` with `uses` of `full` uses left.
  static unsigned sell_price(std::uint32_t price, unsigned uses, unsigned full);
  static std::u32string number(unsigned value);

  std::vector<hooks::Subscription> subscriptions;
  std::vector<Entry> states;
  // Colour mode 0 handheld, 0 Game Boy, 1 handheld, 1 Game Boy.
  std::array<Picture, 4> backdrops;
  std::uint64_t generation = 0;
  int scroll_top = 0;
  DetailLine line;

 private:
  void capture(emu::Wsc& wsc);
  void draw_party(Chrome& chrome, emu::Wsc& wsc, const Entry& top, bool gb);
  void draw_shop(Chrome& chrome, emu::Wsc& wsc, const Entry& top);
  void draw_list(Chrome& chrome, emu::Wsc& wsc, const Entry& top);
  void message_box(Chrome& chrome, emu::Wsc& wsc, int key, int y, int h);
  static void choices(Chrome& chrome, emu::Wsc& wsc, int selected, TextKey first, TextKey second,
                      int dy, int cursor_dy);
};

}  // namespace tamrok::game
