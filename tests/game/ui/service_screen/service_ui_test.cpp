// The host service screen: its stack of announced screens and backdrops, the key filter of the
// inn and replacement menus, the buy and sell lists with their scrolling and prices, the
// confirmations, messages over the party screens, the inn's choice cursor and the replacement
// confirmation, drawn over the toolkit's scene and watched through the toolkit's observer.

#include "game/ui/service_screen/service_ui.h"

#include <gtest/gtest.h>

#include "../chrome_scene.h"
#include "../inventory/screen_draws.h"
#include "game/data/data_tables.h"
#include "game/runtime/session.h"

namespace tamrok::game {
namespace {

using test::ChromeScene;
using test::ScreenDraws;
using Entry = ServiceUi::Entry;
using Entries = std::vector<Entry>;
using Pointers = std::vector<std::array<int, 3>>;

struct Service {
  ChromeScene s;
  ServiceUi ui;

  Service() {
    ui.install(*s.wsc);
    for (int m = 0; m < 4; ++m) ram(0xD000 + 31 * m, 0);
  }
  void emit(int kind, int action, int param = 0) {
    Machine m = Machine::of(*s.wsc);
    Session::of(*s.wsc).registry.emit(hooks::Event::service_menu, m, {kind, action, param});
  }
  int filter(int v) {
    Machine m = Machine::of(*s.wsc);
    return Session::of(*s.wsc).registry.filter(hooks::Value::service_confirm_keys, m, v, {});
  }
  void ram(int address, int value) { s.wsc->ram[address] = static_cast<std::uint8_t>(value); }
  void ram32(int address, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) ram(address + i, static_cast<int>(value >> (8 * i) & 0xFF));
  }
  void row(Table t, int row, std::vector<std::uint8_t> bytes) {
    Session::of(*s.wsc).tables.set_row(t, static_cast<std::uint32_t>(row), std::move(bytes));
  }
  void price(int item, std::uint32_t p) {
    row(Table::item_prices, item,
        {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
         static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)});
  }
  void message(TextKey key, std::u32string text) {
    TextTable& table = Session::of(*s.wsc).text_table;
    table.key_offsets.assign(kTextKeys.size(), -1);
    table.blob.assign(8, 0xFF);
    table.key_offsets[key] = 2;
    table.host_strings[2] = std::move(text);
  }
  ScreenDraws& draw(ScreenDraws& draws, bool gb = false) {
    draws.clear();
    ui.picture(*s.wsc, emu::kColorPlain, gb);
    return draws;
  }
  // The numerals drawn, as (right edge, y, text).
  static std::vector<std::tuple<int, int, std::u32string>> numerals(const ScreenDraws& draws) {
    std::vector<std::tuple<int, int, std::u32string>> out;
    for (const auto& d : draws.of(test::kTextDraw)) {
      if (d.height == 6 || d.height == 7) out.emplace_back(d.x + d.width, d.y, d.text);
    }
    return out;
  }
};

TEST(ServiceUi, EventsKeepTheStackOfOneVisit) {
  Service v;
  v.emit(1, -1);
  v.emit(2, 0);
  EXPECT_TRUE(v.ui.states.empty()) << "close and change on an empty stack change nothing";

  std::fill(v.s.wsc->framebuffer.begin(), v.s.wsc->framebuffer.end(), 0x0123);
  v.ui.scroll_top = 4;
  v.emit(1, 1);
  const ServiceUi::Picture first = v.ui.backdrops[0];
  ASSERT_EQ(first.size(), static_cast<std::size_t>(Chrome::kPixels));
  for (const auto& b : v.ui.backdrops) EXPECT_EQ(b.size(), first.size());
  EXPECT_EQ(v.ui.scroll_top, 0);
  v.emit(2, 1);
  v.emit(4, 1);
  EXPECT_EQ(v.ui.states, (Entries{{1, -1}, {2, -1}, {4, -1}}));
  // An error message over the confirmation takes its kind and goes at its end.
  v.emit(13, 1, 587);
  EXPECT_EQ(v.ui.states.back(), (Entry{4, 587}));
  v.emit(0, -1);
  v.emit(13, 0, 199);
  EXPECT_EQ(v.ui.states.back(), (Entry{4, 199}));
  v.emit(40, 0);
  EXPECT_EQ(v.ui.states.back(), (Entry{12, -1})) << "kinds are clamped";
  v.emit(0, -1);
  v.emit(0, -1);
  EXPECT_EQ(v.ui.states, (Entries{{1, -1}}));

  // The backdrops were taken once: a second screen of the visit keeps them.
  std::fill(v.s.wsc->framebuffer.begin(), v.s.wsc->framebuffer.end(), 0x0456);
  v.emit(3, 1);
  EXPECT_EQ(v.ui.backdrops[0], first);

  // A reset forgets the visit; the next screen starts a new one with new backdrops.
  Session::of(*v.s.wsc).new_generation();
  v.emit(8, 1);
  EXPECT_EQ(v.ui.states, (Entries{{8, -1}}));
  EXPECT_NE(v.ui.backdrops[0], first);
  EXPECT_EQ(v.ui.backdrops[0][0], ChromeScene::plain(0x456));
}

TEST(ServiceUi, KeyFilterAnswersVerticalChoicesWithLeftAndRight) {
  Service v;
  EXPECT_EQ(v.filter(0x20), 0x20) << "no service screen";
  v.emit(8, 1);
  struct Case {
    int in, out;
  };
  for (const Case c : {Case{0x20, 0x60}, {0x80, 0x90}, {0xA0, 0xF0}, {0x04, 0x04},
                       {0x10040, 0x0040}}) {
    EXPECT_EQ(v.filter(c.in), c.out) << std::hex << c.in;
  }
  v.emit(0, 0);  // the empty entry of a replacement
  EXPECT_EQ(v.filter(0x20), 0x20);
}

TEST(ServiceUi, BuyListScrollsToItsCursorAndKeepsItOnADrawnRow) {
  Service v;
  v.ram(0xD852, 3);
  std::vector<std::uint8_t> shop(10);
  for (int i = 0; i < 10; ++i) shop[i] = static_cast<std::uint8_t>(40 + i);
  v.row(Table::shops, 3, shop);
  for (int i = 0; i < 10; ++i) v.price(40 + i, 100u * (i + 1));
  v.emit(1, 1);
  v.emit(2, 1);
  struct Case {
    int count, row, scroll, top, first_price;
    bool above, below;
    int rows;
  };
  const Case cases[] = {
      {12, 2, 5, 3, 400, true, true, 5},    // cursor 7
      {0, 0, 0, 0, 100, false, false, 1},   // an empty count is one row
      {4, 2, 6, 0, 100, false, false, 4},   // cursor 8 past the list: its last row
  };
  ScreenDraws draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    v.ui.scroll_top = 0;
    v.ram(0xD854, c.count);
    v.ram(0xD842, c.row);
    v.ram(0xD853, c.scroll);
    v.draw(draws);
    EXPECT_EQ(v.ui.scroll_top, c.top);
    const auto prices = Service::numerals(draws);
    ASSERT_EQ(static_cast<int>(prices.size()), c.rows);
    EXPECT_EQ(prices.front(), std::make_tuple(156, 23, ServiceUi::number(c.first_price)));
    EXPECT_EQ(draws.has(test::kMarkerDraw, 152, 19), c.above);
    EXPECT_EQ(draws.has(test::kMarkerDraw, 152, 83), c.below);
    const int cursor = std::min(c.row + c.scroll, std::max(c.count, 1) - 1);
    // The arrow of a row cursor 8 high is drawn a pixel below the row's top.
    EXPECT_EQ(draws.pointers(), (Pointers{{6, 23 + 12 * (cursor - c.top), 8}}));
  }
}

TEST(ServiceUi, SellPricesAndTheSaleConfirmationOffer) {
  struct Case {
    unsigned full, price;
  };
  for (const Case c : {Case{10, 75}, {254, 150}, {0, 0}}) {
    EXPECT_EQ(ServiceUi::sell_price(300, 5, c.full), c.price) << c.full;
  }
  EXPECT_EQ(ServiceUi::sell_price(0x01000000, 32, 2), 0u) << "the product keeps 28 bits";

  Service v;
  v.price(7, 300);
  v.row(Table::items, 7, {0, 0, 0, 10, 0, 0, 0, 0});
  for (int slot = 0; slot < 8; ++slot) {
    v.ram(0xD07C + 2 * slot, 7);
    v.ram(0xD07D + 2 * slot, slot == 2 ? 0xFF : 5);
  }
  v.ram(0xD845, 1);
  v.ram32(0xD84C, 99);
  v.emit(1, 1);
  v.emit(3, 1);
  ScreenDraws draws;
  v.draw(draws);
  auto prices = Service::numerals(draws);
  ASSERT_EQ(prices.size(), 4u) << "five rows, the one without uses shows no price";
  EXPECT_EQ(std::get<2>(prices[1]), U"75");
  EXPECT_EQ(draws.pointers(), (Pointers{{6, 35, 8}}));

  v.emit(5, 1);
  v.draw(draws);
  prices = Service::numerals(draws);
  ASSERT_EQ(prices.size(), 3u);
  EXPECT_EQ(prices[1], std::make_tuple(156, 35, std::u32string(U"99"))) << "the game's offer";
  EXPECT_EQ(std::get<2>(prices[0]), U"75");
  // Only the choice cursor: the list has none during the confirmation.
  EXPECT_EQ(draws.pointers(), (Pointers{{6, 130, 8}}));
  EXPECT_TRUE(draws.has(test::kWindowDraw, 0, 96, 164));
}

TEST(ServiceUi, PartyScreensHighlightTheirMemberUnlessAMessageShows) {
  Service v;
  v.message(587, U"The {item} does not fit in the bag of the party");
  v.ram(0xD855, 0);
  v.ram(0xD841, 2);
  v.emit(9, 1);
  ScreenDraws draws;
  v.draw(draws);
  EXPECT_EQ(draws.pointers(), (Pointers{{4, 70, 16}})) << "the hand on the temple's member 2";

  v.emit(13, 1, 587);
  v.draw(draws);
  EXPECT_TRUE(draws.pointers().empty());
  const auto first = draws.text_at(5, 120);
  const auto second = draws.text_at(5, 132);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(first->text.find(U"The "), std::u32string::npos);
  EXPECT_EQ(first->text.find(U"{item}"), std::u32string::npos);
  EXPECT_FALSE(draws.text_at(5, 144).has_value());

  v.emit(0, -1);
  v.emit(11, 0);
  v.ram(0xD840, 1);
  v.ram(0xD841, 1);
  v.draw(draws);
  EXPECT_EQ(draws.pointers(), (Pointers{{82, 132, 8}})) << "only the choice, no member row";
}

TEST(ServiceUi, InnChoiceCursorSitsOneLowerInTheGameBoyLook) {
  Service v;
  v.ram(0xD841, 0);
  v.ram32(0xD84C, 120);
  v.emit(8, 1);
  ScreenDraws draws;
  v.draw(draws, false);
  EXPECT_EQ(draws.pointers(), (Pointers{{6, 132, 8}}));
  EXPECT_TRUE(draws.text(U"120").has_value());
  v.draw(draws, true);
  // The Game Boy arrow is drawn from its own top row: the same y here means one pixel lower.
  EXPECT_EQ(draws.pointers(), (Pointers{{6, 132, 8}}));
}

}  // namespace
}  // namespace tamrok::game
