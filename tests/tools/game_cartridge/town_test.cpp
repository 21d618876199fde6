// The sample cartridge's town run by the game's own routines on the rig: the field built from the
// map record, the herbalist's question and gift, the shop's sale and the inn's stay, each started
// as the field starts them (an event queued for the dispatcher), with the menu texts the program
// finds in the cartridge by the same recovery it runs on any cartridge.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_loading/field_world.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"
#include "game/text/dialogue_runs.h"
#include "game/text/charset.h"
#include "game/text/recovery/text_key_recovery.h"
#include "game/text/translation_export.h"
#include "game/text/text_key_places.h"
#include "game_text.h"
#include "songs.h"
#include "sample_town.h"
#include "town.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;
using game::hooks::Event;

// A press of `keys` every 12 frames from frame 12 to `until`.
std::vector<KeyStep> taps(std::uint16_t keys, std::uint64_t until) {
  std::vector<KeyStep> steps;
  for (std::uint64_t f = 12; f < until; f += 12) {
    steps.push_back({f, keys});
    steps.push_back({f + 1, 0});
  }
  return steps;
}

// The characters the dialogue window typed, as ASCII (the game's letters are full-width).
std::string typed(const HookRecorder& hooks) {
  std::string text;
  for (const auto& e : hooks.events(Event::field_dialogue)) {
    if (e.args.a == 2 && e.args.b == 0) {
      const auto c = static_cast<char32_t>(e.args.c);
      if (c >= 0xFF01 && c <= 0xFF5E) text += static_cast<char>(c - 0xFEE0);
      else if (c == 0x3000) text += ' ';
      else if (c == 0x3002) text += '.';
      else if (c == 0x3001) text += ',';
      else text += '#';
    } else if (e.args.a == 2 && (e.args.b == 0x0A || e.args.b == 0x0D)) {
      text += ' ';
    }
  }
  return text;
}

TEST(SampleTown, EveryMenuTextIsFoundInTheCartridge) {
  const CartridgeImage image = town_image();
  const game::TextKeyRecovery recovery = game::recover_text_keys(image.bytes());
  ASSERT_FALSE(recovery.discarded) << recovery.disagreement;
  namespace keys = game::text_keys;
  for (const game::TextKey key :
       {keys::draw_inn_screen_1, keys::draw_inn_screen_7, keys::draw_inn_member_summary_2,
        keys::wait_menu_error_message_1, keys::clear_inn_message_3, keys::run_shop_sell_menu_3,
        keys::confirm_shop_purchase_1, keys::buy_and_equip_shop_item_5,
        keys::buy_shop_item_into_inventory_2, keys::draw_shop_purchase_confirmation_3,
        keys::draw_shop_sale_confirmation_3, keys::draw_shop_stock_page_1, keys::draw_shop_stock_item_1,
        keys::draw_shop_main_screen_7, keys::draw_shop_equipment_member_screen_1,
        keys::draw_shop_sale_inventory_1, keys::event_grant_item_with_message_1, keys::menu_error_1,
        keys::menu_error_9}) {
    EXPECT_NE(recovery.places[key].text, game::given_text_key_places()[key].text)
        << game::kTextKeys[key].name << " was not found";
  }
  // No script lies in the game's dialogue runs, whose bytes the text layer replaces: none
  // overlaps the stretch from the first script to 64 bytes past the last. The question is text
  // alone on its run: its tokens lie just before and just after it.
  const std::uint32_t question = 0x350000u + static_cast<std::uint32_t>(
                                                 image.bytes()[0x357B62 + 2 * kHerbalistScript] |
                                                 image.bytes()[0x357B63 + 2 * kHerbalistScript] << 8);
  const game::DialogueRun* run = game::dialogue_run_at(kHerbalistQuestionRun);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(question + 6, run->first) << "the gift test and its jump before the question";
  EXPECT_EQ(image.bytes()[run->end], 0x12) << "the jump to the answer right after the question";
  EXPECT_EQ(image.bytes()[run->first - 1], kHerbalistThanksScript) << "the question's text starts the run";
  std::uint32_t first = 0xFFFFFFFF, last = 0;
  for (const std::uint8_t script : {kHerbalistAnswerScript, kHerbalistThanksScript, kHerbalistGivenScript}) {
    const std::uint32_t at = 0x350000u + static_cast<std::uint32_t>(image.bytes()[0x357B62 + 2 * script] |
                                                                     image.bytes()[0x357B63 + 2 * script] << 8);
    first = std::min(first, at);
    last = std::max(last, at);
  }
  for (const game::DialogueRun& run : game::kDialogueRuns) {
    EXPECT_TRUE(run.end <= first || run.first >= last + 64) << std::hex << "run at 0x" << run.first;
  }
  const CartridgeImage blank = field_world::image();
  // Nothing the town wrote lies on another translated routine's entry, where a declining native
  // would run it as code, or on the tables it reads.
  std::vector<std::uint32_t> entries;
  for (const game::Routine& r : game::all_routines()) entries.push_back(r.address);
  for (const std::uint32_t entry : entries) {
    if (entry < 0x340000 || entry >= 0x360000) continue;
    const bool routine_with_texts = image.bytes()[entry] == 0xBE;
    if (routine_with_texts) continue;
    EXPECT_EQ(image.bytes()[entry], blank.bytes()[entry]) << std::hex << "routine at 0x" << entry;
  }
}

TEST(SampleTown, TheFieldIsBuiltFromTheTownsMapAndPeople) {
  Town t;
  ASSERT_TRUE(t.enter());
  struct Cell {
    const char* what;
    int x, y;
    bool blocked;
  };
  const Cell cells[] = {{"entrance", kTownEntranceX, kTownEntranceY, false},
                        {"below the herbalist", kHerbalistX, kHerbalistY + 1, false},
                        {"below the shop keeper", kShopKeeperX, kShopKeeperY + 1, false},
                        {"below the inn keeper", kInnKeeperX, kInnKeeperY + 1, false},
                        {"below the chest", kChestX, kChestY + 1, false},
                        {"the trees' corner", 5, 16, true},
                        {"the inn's door", 11, 21, true},
                        {"the shop's wall", 21, 20, true},
                        {"outside the town", 40, 40, true}};
  std::vector<std::uint8_t> metatiles;
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.what);
    const std::uint8_t attribute = t.rig().wsc().sram[0x2100 + c.x + 64 * c.y];
    const std::uint16_t flags = t.rig().ram16(static_cast<std::uint16_t>(0xD53B + 2 * attribute));
    EXPECT_EQ((flags & 0x4000) != 0, c.blocked) << "flag word " << flags;
    metatiles.push_back(t.rig().wsc().sram[(c.x + 8) + (c.y + 8) * 80]);
    if (!c.blocked) continue;
    // A pressed facing the cell from below: a tree, a wall or a door is nothing to talk to (the
    // game reads a blocked cell without bit 12 as an event cell, code and argument in its low
    // bits: here the dialogue of script 0).
    t.rig().set_ram8(0xD0DD, static_cast<std::uint8_t>(c.x));
    t.rig().set_ram8(0xD0DE, static_cast<std::uint8_t>(c.y + 1));
    t.rig().set_ram8(0xC810, 1);  // facing up
    t.rig().set_ram8(0xC825, 0);
    game::Machine m = t.rig().machine();
    game::interact_with_facing_cell_core(m);
    EXPECT_EQ(t.rig().ram8(0xC825), 0) << "a field event queued by A facing it: code "
                                       << int{t.rig().ram8(0xC826)} << ", argument "
                                       << int{t.rig().ram8(0xC827)};
  }
  // The walkable cells show grass or path; the door, the wall and the trees each their own.
  EXPECT_EQ(metatiles[0], metatiles[1]) << "the path from the entrance to the herbalist";
  EXPECT_NE(metatiles[5], metatiles[0]);
  EXPECT_NE(metatiles[6], metatiles[7]) << "door and wall";
  EXPECT_EQ(metatiles[8], metatiles[5]) << "trees all round";

  struct Person {
    const char* who;
    int x, y, event, argument;
  };
  const Person people[] = {{"herbalist", kHerbalistX, kHerbalistY, kEventShowDialogue, kHerbalistScript},
                           {"shop keeper", kShopKeeperX, kShopKeeperY, kEventServiceMenu, kShopArgument},
                           {"inn keeper", kInnKeeperX, kInnKeeperY, kEventServiceMenu, kInnArgument}};
  for (std::size_t i = 0; i < std::size(people); ++i) {
    SCOPED_TRACE(people[i].who);
    const auto record = static_cast<std::uint16_t>(0xD5AE + 20 * i);
    EXPECT_NE(t.rig().ram8(record), 0xFF) << "record " << i << " empty";
    EXPECT_EQ(t.rig().ram8(record + 2), people[i].x);
    EXPECT_EQ(t.rig().ram8(record + 3), people[i].y);
    EXPECT_EQ(t.rig().ram8(record + 15), people[i].event);
    EXPECT_EQ(t.rig().ram8(record + 16), people[i].argument);
  }
  // The chest: a treasure marker, shut, whose pickup (event 3) holds the gem under flag 2.
  constexpr std::uint16_t kChest = 0xD5AE + 20 * 3;
  EXPECT_EQ(t.rig().ram8(kChest), 0) << "shut";
  EXPECT_EQ(t.rig().ram8(kChest + 1), 0x48);
  EXPECT_EQ(t.rig().ram8(kChest + 2), kChestX);
  EXPECT_EQ(t.rig().ram8(kChest + 3), kChestY);
  EXPECT_EQ(t.rig().ram8(kChest + 15), 0x10 + kChestFlag);
  EXPECT_EQ(t.rig().ram8(kChest + 16), kGemItem);
  EXPECT_EQ(t.rig().ram8(0xD5AE + 20 * 4), 0xFF) << "three people and the chest only";
}

TEST(SampleTown, TheHerbalistAsksAndGivesHerHerbOnce) {
  struct Case {
    const char* what;
    std::uint8_t counter_before;
    int bag_used;  // bag slots taken by another item before the talk
    const char* says;
    bool given;
  };
  const Case cases[] = {
      {"first talk", 0, 0, "WILL YOU TAKE ONE?", true},
      {"after the gift", 1, 0, "HOW IS THE HERB?", false},
      {"full bag", 0, 8, "WILL YOU TAKE ONE?", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Town t;
    ASSERT_TRUE(t.enter());
    t.rig().set_ram8(kCounters + kGiftCounter / 2, k.counter_before);
    for (int s = 0; s < k.bag_used; ++s) t.rig().set_ram16(static_cast<std::uint16_t>(kBag + 2 * s), 0x0340);
    HookRecorder hooks(t.rig().session());
    ASSERT_TRUE(t.talk(kEventShowDialogue, kHerbalistScript, taps(kKeyA, 600)));
    const std::string said = typed(hooks);
    EXPECT_NE(said.find(k.says), std::string::npos) << "typed: " << said;
    const int herb_slot = k.bag_used;
    EXPECT_EQ(t.rig().ram8(static_cast<std::uint16_t>(kBag + 2 * herb_slot)) == kGrantedItem && k.bag_used < 8,
              k.given)
        << "bag slot " << herb_slot;
    if (k.given) {
      EXPECT_EQ(t.rig().ram8(static_cast<std::uint16_t>(kBag + 2 * herb_slot + 1)), kHerbUses);
      EXPECT_EQ(t.rig().ram8(kBag + 3), 0xFF) << "one herb only";
      // The game's message: the item's name, then the ending over its terminator.
      std::vector<std::uint8_t> message = game_text("HERB TAKEN.");
      message.push_back(0xFF);
      for (std::size_t i = 0; i < message.size(); ++i) {
        EXPECT_EQ(t.rig().ram8(static_cast<std::uint16_t>(0xD6FE + i)), message[i]) << "message byte " << i;
      }
    }
    EXPECT_EQ(t.counter(kGiftCounter), k.given || k.counter_before == 1 ? 1 : 0);
  }
}

TEST(SampleTown, TheTravellerWalksFromTheEntranceToTheHerbalistAndIsGivenTheHerb) {
  Town t;
  // The field's main loop from its start, as a new game enters it: up (X1) held until the
  // player stands below the herbalist, then A pressed now and then through the dialogue.
  std::vector<KeyStep> keys = {{10, emu::Wsc::kKeyX1}};
  for (std::uint64_t f = 200; f < 1400; f += 12) {
    keys.push_back({f, kKeyA});
    keys.push_back({f + 1, 0});
  }
  keys.insert(keys.begin() + 1, {150, 0});
  t.start_field_loop(std::move(keys));
  ASSERT_TRUE(t.rig().run_until([&] { return t.rig().ram8(kBag) == kGrantedItem; }, 1400, "the herb in the bag"))
      << "at (" << int{t.rig().ram8(0xD0DD)} << ", " << int{t.rig().ram8(0xD0DE)} << ")";
  EXPECT_EQ(t.rig().ram8(0xD0DD), kHerbalistX);
  EXPECT_EQ(t.rig().ram8(0xD0DE), kHerbalistY + 1) << "stopped by the herbalist, below her";
}

TEST(SampleTown, TheChestsGemPaysForTheHerbAndTheInnMendsForGold) {
  Town t(0);  // a new game has no gold
  ASSERT_TRUE(t.enter());
  // The chest, as the field queues a treasure marker's pickup: pending = its flag.
  ASSERT_TRUE(t.talk(kEventGrantItem, kGemItem, taps(kKeyA, 300), 600, kChestFlag));
  ASSERT_EQ(t.rig().ram8(kBag), kGemItem);
  EXPECT_NE(t.rig().ram8(0xD0BB) & (1 << kChestFlag), 0) << "the chest stays open";
  // Sell: down to SELL, A, the gem (A), yes (A); back (B). Buy: up to BUY, A, the herb (A),
  // into the bag (A), the thanks (A); back (B). Leave: down twice to EXIT, A.
  std::vector<KeyStep> shop;
  std::uint64_t f = 20;
  for (std::uint16_t key : {emu::Wsc::kKeyX3, kKeyA, kKeyA, kKeyA, kKeyB, emu::Wsc::kKeyX1, kKeyA, kKeyA,
                            kKeyA, kKeyA, kKeyB, emu::Wsc::kKeyX3, emu::Wsc::kKeyX3, kKeyA}) {
    shop.push_back({f, key});
    shop.push_back({f + 1, 0});
    f += 40;
  }
  ASSERT_TRUE(t.talk(kEventServiceMenu, kShopArgument, shop, 1200));
  EXPECT_EQ(t.gold(), kGemSalePrice - kHerbPrice);
  EXPECT_EQ(t.rig().ram8(kBag), kHerbItem) << "the herb in the gem's slot";
  EXPECT_EQ(t.rig().ram8(kBag + 1), kHerbUses);

  // The member misses 12 HP: a stay costs 12 gold and mends them.
  t.rig().set_ram16(0xD006, 18);
  // A stays (the choice opens on it); after the fade, the jingle and the good night, A again.
  ASSERT_TRUE(t.talk(kEventServiceMenu, kInnArgument, taps(kKeyA, 1100), 1200));
  EXPECT_EQ(t.gold(), kGemSalePrice - kHerbPrice - 12 * kInnPricePerMissingHp);
  EXPECT_EQ(t.rig().ram16(0xD006), 30);
}

}  // namespace
}  // namespace tamrok::test
