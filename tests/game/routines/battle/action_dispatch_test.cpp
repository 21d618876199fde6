// The action dispatch in the battle world: the handler table reaching an interpreted stub and a
// registered body, the handler contract's registers, the target's own choice in RAM 0xDBFD, the
// entry that only announces; the sleep and paralysis checks; the exchange of actor and target.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/battle/battle_world.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using Words = std::vector<std::uint16_t>;

constexpr std::uint32_t kExecute = 0x360C1C;
constexpr std::uint32_t kParalysisCheck = 0x3669E6;
constexpr std::uint32_t kSleepCheck = 0x366A40;
constexpr std::uint32_t kSwapRoles = 0x3640A7;
constexpr std::uint16_t kStub = 0xFC00;       // an offset with no handler body registered
constexpr std::uint16_t kWrongStub = 0xFD00;  // every other table entry
// What the stub saw on entry: AX, BX, SI, CX, DS, DI; and the wrong stub's mark.
constexpr std::uint16_t kSeen = 0xE812;
constexpr std::uint16_t kWrongMark = 0xE81E;
constexpr std::uint16_t kChosenSlotEnd = 0xDBF2;

constexpr std::uint8_t kStubItem = 0x30;
constexpr std::uint8_t kHighBitItem = 0x31;
constexpr std::uint8_t kSleepCheckItem = 0x32;
constexpr std::uint8_t kParalysisCheckItem = 0x33;
constexpr std::uint16_t kCurrentEntry = 0xDB76 + 4 * 3;  // member 3's

w::Cartridge dispatch_cartridge() {
  w::Cartridge c;
  for (int i = 0; i < 128; ++i) c.handler(i, kWrongStub);
  c.handler(5, kStub).handler(6, 0x6A40).handler(7, 0x69E6);
  c.item(kStubItem, {.action = 0x05}).item(kHighBitItem, {.action = 0x85});
  c.item(kSleepCheckItem, {.action = 0x06}).item(253, {.power = 101});
  c.item(kParalysisCheckItem, {.action = 0x07}).item(254, {.power = 101});
  // The stub notes AX, BX, SI, CX, DS and DI in RAM, then spoils AX, BX, CX and DX.
  c.put(0x360000 + kStub,
        {0x36, 0xA3, 0x12, 0xE8, 0x36, 0x89, 0x1E, 0x14, 0xE8, 0x36, 0x89, 0x36, 0x16, 0xE8,
         0x36, 0x89, 0x0E, 0x18, 0xE8, 0x36, 0x8C, 0x1E, 0x1A, 0xE8, 0x36, 0x89, 0x3E, 0x1C,
         0xE8, 0xB8, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xB9, 0xCC, 0xCC, 0xBA, 0xDD, 0xDD, 0xC3});
  c.put(0x360000 + kWrongStub, {0x36, 0xC6, 0x06, 0x1E, 0xE8, 0xEE, 0xC3});
  // The driver marks its return through SS: the dispatch hands DS back as the handler left it.
  c.put(w::kDriver, {0xFF, 0x16, 0x02, 0x03, 0x36, 0xC6, 0x06, 0x00, 0x03, 0x01, 0xEB, 0xFE});
  return c;
}

// Member 3 acts with item `item` on `target`; its entry is the current one.
void dispatch_battle(emu::Wsc& wsc, std::uint8_t item, std::uint8_t target, std::uint8_t action) {
  w::empty_battle(wsc, 3, target);
  for (int n = 0; n < 10; ++n) w::put_actor(wsc, n, {.monster = 50});
  w::put_group(wsc, 0, 50, 6);
  wsc.ram[0xD6D1] = 6;
  for (int k = 0; k < 31; ++k) w::put_order_entry(wsc, k, 0x40, 0, 1, 0x1F);  // no one's
  w::put_order_entry(wsc, 3, action, target, 1, 3);
  wsc.ram[game::kActionItem] = item;
  wsc.ram[game::kEntryActionCount] = 0;
  wsc.cpu.ax = 0x1234;
  wsc.cpu.bx = 0x5678;
  wsc.cpu.cx = 0x9ABC;
  wsc.cpu.dx = 0xDEF0;
  wsc.cpu.di = kCurrentEntry;
}

std::uint16_t seen(const emu::Wsc& wsc, int word) {
  return w::ram16(wsc, static_cast<std::uint16_t>(kSeen + 2 * word));
}

TEST(ActionDispatch, RunsTheTableHandlerWithTheContractsRegisters) {
  for (const std::uint8_t item : {kStubItem, kHighBitItem}) {
    SCOPED_TRACE("item " + std::to_string(item));
    w::World world(dispatch_cartridge(), {w::row_at(kExecute)});
    emu::Wsc& wsc = world.wsc();
    dispatch_battle(wsc, item, 9, 2);
    w::put_order_entry(wsc, 7, 0x44, 0, 16, 9);  // target 9's entry at position 7
    ASSERT_TRUE(world.call(kExecute));
    EXPECT_EQ(wsc.ram[kWrongMark], 0) << "bit 7 of the action byte is set aside";
    EXPECT_EQ(seen(wsc, 0), 0x0002) << "AL = the entry's action byte, AH = 0";
    EXPECT_EQ(seen(wsc, 1), 2) << "BX";
    EXPECT_EQ(seen(wsc, 2), kStub) << "SI = the handler's offset";
    EXPECT_EQ(seen(wsc, 3), 0x9A00 | (31 - 7)) << "CL = 31 - the target entry's position";
    EXPECT_EQ(seen(wsc, 4), 0x6000) << "DS";
    EXPECT_EQ(seen(wsc, 5), kCurrentEntry) << "DI";
    EXPECT_EQ(wsc.ram[game::kTargetChosenItem], 0x44);
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    EXPECT_EQ(wsc.cpu.ax, 0x1234);
    EXPECT_EQ(wsc.cpu.bx, 0x5678);
    EXPECT_EQ(wsc.cpu.cx, 0x9ABC);
    EXPECT_EQ(wsc.cpu.dx, 0xDDDD) << "DX as the handler leaves it";
    EXPECT_EQ(wsc.cpu.si, kStub);
    EXPECT_EQ(wsc.cpu.ds, 0x6000);
  }
}

TEST(ActionDispatch, RecordsWhatTheTargetChose) {
  struct Case {
    const char* what;
    std::uint8_t target;
    int entry;              // the target's own entry, -1 none
    std::uint8_t action;    // its action byte
    std::uint8_t expected;  // RAM 0xDBFD
    std::uint8_t cl;        // CL at the handler
  };
  const std::vector<Case> cases = {
      {"an enemy at position 0", 9, 0, 0x44, 0x44, 31},
      {"an enemy at position 30", 9, 30, 0x45, 0x45, 1},
      {"an enemy without an entry", 9, -1, 0, 0x5C, 0},
      {"a member's slot", 2, 12, 3, 0x77, 0xBC},
      {"a member who does nothing", 2, 12, 0xFF, 0x66, 0xBC},
      {"a member without an entry", 2, -1, 0, 0xFF, 0xBC},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w::World world(dispatch_cartridge(), {w::row_at(kExecute)});
    emu::Wsc& wsc = world.wsc();
    dispatch_battle(wsc, kStubItem, k.target, 1);
    if (k.entry >= 0) w::put_order_entry(wsc, k.entry, k.action, 0, 1, k.target);
    wsc.ram[kChosenSlotEnd] = 0x5C;
    const std::uint16_t member = game::battle_actor_record(2);
    wsc.ram[member + 14 + 2 * 3] = 0x77;
    wsc.ram[member + 524] = 0x66;  // slot 0xFF's byte, past the record
    ASSERT_TRUE(world.call(kExecute));
    EXPECT_EQ(wsc.ram[game::kTargetChosenItem], k.expected);
    EXPECT_EQ(seen(wsc, 3), 0x9A00 | k.cl);
  }
}

TEST(ActionDispatch, AnEntryWithoutActionOnlyAnnounces) {
  for (const std::uint8_t count : {0, 3}) {
    SCOPED_TRACE("count " + std::to_string(count));
    w::World world(dispatch_cartridge(), {w::row_at(kExecute)});
    emu::Wsc& wsc = world.wsc();
    dispatch_battle(wsc, kStubItem, 9, 0xFF);
    wsc.ram[game::kEntryActionCount] = count;
    ASSERT_TRUE(world.call(kExecute));
    EXPECT_EQ(seen(wsc, 2), 0) << "no handler ran";
    EXPECT_EQ(wsc.ram[kWrongMark], 0);
    // The announcement counts its own first time; the dispatch adds nothing.
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], count == 0 ? 1 : count);
    const std::vector<Words> told =
        count == 0 ? std::vector<Words>{{w::member_word(3),
                                         w::key_word(keys::show_battle_actor_failure_1)}}
                   : std::vector<Words>{};
    EXPECT_EQ(w::messages(wsc), told);
    EXPECT_EQ(wsc.cpu.ax, 0x1234);
    EXPECT_EQ(wsc.cpu.bx, 0x5678);
    EXPECT_EQ(wsc.cpu.cx, 0x9ABC);
  }
}

// The two status checks are registered routines the table names: each is run natively for its
// own table offset, and neither for the other's.
TEST(ActionDispatch, ReachesTheRegisteredStatusChecksThroughTheTable) {
  struct Case {
    const char* what;
    std::uint8_t item, action, status;
    game::TextKey message;
  };
  const Case cases[] = {
      {"the sleep check", kSleepCheckItem, 253, 0x81, keys::show_actor_awakened_message_1},
      {"the paralysis check", kParalysisCheckItem, 254, 0x41,
       keys::show_actor_paralysis_ended_message_1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w::World world(dispatch_cartridge(), {w::row_at(kExecute)});
    emu::Wsc& wsc = world.wsc();
    dispatch_battle(wsc, k.item, 3, k.action);
    // Asleep or paralysed, and knocked out: that bit is kept.
    wsc.ram[game::battle_actor_record(3) + 2] = k.status;
    ASSERT_TRUE(world.call(kExecute));
    EXPECT_EQ(wsc.ram[game::battle_actor_record(3) + 2], 0x01);
    EXPECT_EQ(w::messages(wsc), (std::vector<Words>{{w::member_word(3), w::key_word(k.message)}}));
    EXPECT_EQ(wsc.ram[game::kEntryActionCount], 1);
    EXPECT_EQ(wsc.ram[kWrongMark], 0);
  }
}

TEST(StatusChecks, RecoverOnlyOnADrawBelowThePower) {
  struct Case {
    std::uint32_t check;
    std::uint8_t power;
    std::uint8_t draw;  // the value random_range(0, 100) gives
    bool cured;
  };
  const std::vector<Case> cases = {
      {kSleepCheck, 0, 49, false},     {kSleepCheck, 50, 49, true},
      {kSleepCheck, 50, 50, false},    {kSleepCheck, 101, 50, true},
      {kParalysisCheck, 50, 49, true}, {kParalysisCheck, 50, 50, false},
      {kParalysisCheck, 0, 49, false}, {kParalysisCheck, 101, 50, true},
  };
  for (const Case& k : cases) {
    const bool sleep = k.check == kSleepCheck;
    SCOPED_TRACE(std::string(sleep ? "sleep" : "paralysis") + ", power " + std::to_string(k.power) +
                 ", draw " + std::to_string(k.draw));
    // Table bytes 125 and 127 give 49 and 50 from 0-100.
    w::Cartridge cartridge;
    cartridge.random_table(std::vector<std::uint8_t>(256, k.draw == 49 ? 125 : 127));
    cartridge.item(sleep ? 253 : 254, {.power = k.power});
    // The message's frames: member 1 is nameless, so that its line is the key's one word, which
    // the window shows at once and holds (no character delay, which would clear the sprite
    // ports itself).
    const auto nameless = [](emu::Wsc& wsc) {
      w::empty_battle(wsc, 1, 5);
      wsc.ram[0xD001 + 31] = 0xFF;
    };
    int message_frames = 0;
    {
      w::World alone(cartridge);
      nameless(alone.wsc());
      ASSERT_TRUE(alone.call(0x36B0B5));
      message_frames = w::ram16(alone.wsc(), w::kFrames);
    }
    w::World world(cartridge, {w::row_at(k.check)});
    emu::Wsc& wsc = world.wsc();
    nameless(wsc);
    const std::uint8_t before = sleep ? 0x85 : 0x45;
    w::put_actor(wsc, 1, {.status = before});
    wsc.out8(0x05, 0x33);
    wsc.out8(0x06, 0x44);
    wsc.cpu.ax = 0x1111;
    wsc.cpu.si = 0x2222;
    wsc.cpu.dx = 0x3333;
    ASSERT_TRUE(world.call(k.check));
    const game::TextKey key =
        sleep ? (k.cured ? keys::show_actor_awakened_message_1 : keys::show_actor_asleep_message_1)
              : (k.cured ? keys::show_actor_paralysis_ended_message_1
                         : keys::show_actor_paralyzed_message_1);
    EXPECT_EQ(w::messages(wsc), (std::vector<Words>{{w::key_word(key)}}));
    EXPECT_EQ(wsc.ram[w::kStatusAtMessage], before) << "the message comes before the change";
    EXPECT_EQ(wsc.ram[game::battle_actor_record(1) + 2], k.cured ? 0x05 : before);
    EXPECT_EQ(w::ram16(wsc, 0xC80A), 1) << "one draw";
    EXPECT_EQ(wsc.ram[w::kSkillListDraws], k.cured ? 1 : 0);
    EXPECT_EQ(w::panels_drawn(wsc), k.cured);
    EXPECT_EQ(w::ram16(wsc, w::kFrames), message_frames + (k.cured ? 1 : 0))
        << "one frame after a cure";
    EXPECT_EQ(wsc.in8(0x06), k.cured ? 0 : 0x44);
    EXPECT_EQ(wsc.cpu.ax, 0x1111);
    EXPECT_EQ(wsc.cpu.si, 0x2222);
    EXPECT_EQ(wsc.cpu.dx, 0x3333);
  }
}

TEST(SwapActorAndTarget, TwiceRestoresRolesAndItems) {
  w::World world(w::Cartridge{}, {w::row_at(kSwapRoles)});
  emu::Wsc& wsc = world.wsc();
  w::empty_battle(wsc, 1, 6);
  w::put_actor(wsc, 1, {.monster = 9});  // a member's type, in no group
  w::put_actor(wsc, 6, {.monster = 51});
  w::put_group(wsc, 0, 50, 1);
  w::put_group(wsc, 1, 51, 1);
  wsc.ram[game::kActionItem] = 0x20;
  wsc.ram[game::kTargetChosenItem] = 0x21;
  wsc.cpu.cx = 0x4444;
  wsc.cpu.si = 0x5555;
  ASSERT_TRUE(world.call(kSwapRoles));
  EXPECT_EQ(wsc.ram[game::kActionActor], 6);
  EXPECT_EQ(wsc.ram[game::kActionTarget], 1);
  EXPECT_EQ(wsc.ram[game::kActionItem], 0x21);
  EXPECT_EQ(wsc.ram[game::kTargetChosenItem], 0x20);
  EXPECT_EQ(wsc.ram[game::kTargetGroup], 3) << "the old actor is in no group";
  ASSERT_TRUE(world.call(kSwapRoles));
  EXPECT_EQ(wsc.ram[game::kActionActor], 1);
  EXPECT_EQ(wsc.ram[game::kActionTarget], 6);
  EXPECT_EQ(wsc.ram[game::kActionItem], 0x20);
  EXPECT_EQ(wsc.ram[game::kTargetChosenItem], 0x21);
  EXPECT_EQ(wsc.ram[game::kTargetGroup], 1);
  EXPECT_EQ(wsc.cpu.ax & 0xFF, 1) << "AL = the group";
  EXPECT_EQ(wsc.cpu.cx, 0x4444);
  EXPECT_EQ(wsc.cpu.si, 0x5555);
}

}  // namespace
}  // namespace tamrok::test
