// Buying onto a member's equipment: the first free pair the member's equipment flags allow (the
// last four only with bit 0x20, all eight with bit 0x80, none without either), the price paid
// only on success, B backing out, the member cursor passing over an empty place; and each
// routine against its stand-in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/menus/party/routines.h"
#include "game/routines/town/shops/routines.h"
#include "game/routines/town/shops/shop_cases.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kA = emu::Wsc::kKeyA;
constexpr std::uint16_t kB = emu::Wsc::kKeyB;
constexpr std::uint16_t kUp = emu::Wsc::kKeyX1;
constexpr std::uint16_t kDown = emu::Wsc::kKeyX3;
constexpr std::uint16_t kEquipEntry = 0xD014;

struct Equip {
  std::string what;
  std::uint8_t member, flags;
  std::vector<int> occupied;  // equipment pairs already holding an item
  std::vector<KeyStep> keys;
  int target;   // the pair that receives the item, -1 for none
  int message;  // the refusal's text key, 0 for none
  std::uint8_t cursor_after;
  // The byte a free pair would show one pair past the member's eighth (the next record's first
  // name byte) is 0xFF: the search must stop at the member's own pairs.
  bool free_past_the_pairs = false;
};

const std::vector<KeyStep> kTry = {{4, kA}, {5, 0}, {7, kA}, {8, 0}, {10, kB}, {11, 0}};

const Equip kEquips[] = {
    {"bit 0x80: the first free of eight", 0, 0x80, {0, 1, 2}, kTry, 3, 0, 0},
    {"bit 0x20: the first free of the last four", 1, 0xA0, {0, 4}, kTry, 5, 0, 1},
    {"bit 0x20 with the last four taken: 200, pairs 0-3 free",
     1,
     0xA0,
     {4, 5, 6, 7},
     kTry,
     -1,
     200,
     1},
    {"bit 0x80 with all eight taken: 200", 0, 0x80, {0, 1, 2, 3, 4, 5, 6, 7}, kTry, -1, 200, 0},
    {"bit 0x20 with the last four taken and the next record's name byte 0xFF: 200",
     1,
     0xA0,
     {4, 5, 6, 7},
     kTry,
     -1,
     200,
     1,
     true},
    {"bit 0x80 with all eight taken and the next record's name byte 0xFF: 200",
     0,
     0x80,
     {0, 1, 2, 3, 4, 5, 6, 7},
     kTry,
     -1,
     200,
     0,
     true},
    {"neither bit: 201", 3, 0x00, {}, kTry, -1, 201, 3},
    {"B backs out", 0, 0x80, {}, {{4, kB}, {5, 0}}, -1, 0, 0},
    {"down from member 1 passes the empty place 2",
     1,
     0x80,
     {},
     {{4, kDown}, {5, 0}, {7, kB}, {8, 0}},
     -1,
     0,
     3},
    {"up from member 3 passes the empty place 2, then buys",
     3,
     0x80,
     {},
     {{4, kUp}, {5, 0}, {7, kA}, {8, 0}, {10, kA}, {11, 0}},
     0,
     0,
     1},
};

void equipping(emu::Wsc& wsc, const Equip& k) {
  shops::shop(wsc, 5000);
  wsc.ram[0xD844] = k.member;
  wsc.ram[0xD855] = 0x33;
  wsc.ram[0xD856] = 50;
  wsc.ram[0xD84C] = 0xE8;  // 1,000
  wsc.ram[0xD84D] = 0x03;
  wsc.ram[0xD84E] = 0;
  wsc.ram[0xD84F] = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t at = game::member_record(i);
    wsc.ram[at + 10] = i == k.member || k.what.find("passes") != std::string::npos ? k.flags : 0;
  }
  const std::uint16_t record = game::member_record(k.member);
  for (const int pair : k.occupied) {
    wsc.ram[record + 15 + 2 * pair] = static_cast<std::uint8_t>(0x50 + pair);
    wsc.ram[record + 16 + 2 * pair] = 9;
  }
  if (k.free_past_the_pairs) wsc.ram[record + 15 + 2 * 8 + 1] = 0xFF;
}

TEST(ShopEquip, PutsTheItemIntoTheFirstAllowedFreePair) {
  for (const Equip& k : kEquips) {
    town::World w{shops::standin_rom()};
    equipping(w.rig.wsc(), k);
    int refused = 0;
    const game::hooks::Subscription messages = w.rig.session().registry.subscribe(
        game::hooks::Event::service_menu, [&](game::Machine&, const game::hooks::Args& args) {
          if (args.a == 13 && args.c != 204) refused = args.c;
        });
    w.rig.script_keys(k.keys);
    ASSERT_TRUE(w.call(kEquipEntry, 60)) << k.what;
    const std::uint8_t buyer = w.rig.ram8(0xD844);
    EXPECT_EQ(buyer, k.cursor_after) << k.what << ": member cursor";
    const std::uint16_t record = game::member_record(buyer);
    for (int pair = 0; pair < 8; ++pair) {
      const std::uint16_t word = w.rig.ram16(static_cast<std::uint16_t>(record + 15 + 2 * pair));
      bool taken = false;
      for (const int o : k.occupied) taken = taken || (o == pair && buyer == k.member);
      const std::uint16_t expected = pair == k.target ? 0x3233
                                     : taken          ? (0x0900 | (0x50 + pair))
                                                      : 0xFFFF;
      EXPECT_EQ(word, expected) << k.what << ": member " << int(buyer) << " pair " << pair;
    }
    const bool bought = k.target >= 0;
    EXPECT_EQ(w.rig.ram16(0xD0A2), bought ? 4000 : 5000) << k.what << ": gold";
    EXPECT_EQ(refused, k.message) << k.what << ": refusal";
    EXPECT_EQ((w.rig.cpu().flags & emu::V30MZ::kCF) != 0, bought) << k.what << ": CF";
  }
}

TEST(ShopEquipAgainstRom, Routines) {
  using Kind = HookRecorder::Kind;
  {
    DiffCase c =
        shops::shop_case(0x34AABA, false, [](emu::Wsc& wsc) { equipping(wsc, kEquips[0]); });
    SCOPED_TRACE("draw_shop_equipment_member_screen (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
  // The member choice reports every frame it shows ({6, 0, 0}): keys are read from frame 1, so
  // frames 1-3 come before the first key, and a refusal's message is followed by the frame after
  // its key wait and frames 8 and 9 before B.
  constexpr int before[] = {3, 3, 3, 3, 3, 3, 3, 3, 6, 6};
  static_assert(std::size(before) == std::size(kEquips));
  for (std::size_t i = 0; i < std::size(kEquips); ++i) {
    const Equip& k = kEquips[i];
    std::vector<ExpectedHook> hooks = {{Kind::event, 30, {6, 1, 0}}};
    for (int t = 0; t < before[i]; ++t) hooks.push_back({Kind::event, 30, {6, 0, 0}});
    if (k.message != 0) {
      hooks.push_back({Kind::event, 30, {13, 0, k.message}});
      for (int t = 0; t < 3; ++t) hooks.push_back({Kind::event, 30, {6, 0, 0}});
    }
    if (k.target >= 0) hooks.push_back({Kind::event, 30, {13, 0, 204}});
    hooks.push_back({Kind::event, 30, {0, -1, 0}});
    DiffCase c = shops::shop_case(
        0x34A28A, true, [&k](emu::Wsc& wsc) { equipping(wsc, k); }, hooks);
    c.keys = k.keys;
    c.frame_budget = 60;
    SCOPED_TRACE("buy_and_equip_shop_item, " + k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
