// The action announcement and the confusion routines in the battle world: the two popups by
// the entry's spread, the one Event 11 inside the joined popup, the engine's joined popups told
// to the host once, the confused message, and the recovery's cursor search.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/battle/battle_world.h"
#include "game/routines/battle/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

namespace w = battle_world;
namespace keys = game::text_keys;
using game::hooks::Event;
using Words = std::vector<std::uint16_t>;

constexpr std::uint32_t kAnnounce = 0x369E80;
constexpr std::uint32_t kConfused = 0x36A9F1;
constexpr std::uint32_t kRecoverDriver = 0x36F100;
constexpr std::uint8_t kItem = 0x2A;
constexpr std::uint16_t kPopupCounter = 0xD60E;
constexpr std::uint16_t kPreviousLine = 0xD596;  // the window's second row, as it was shown

struct SpreadCase {
  std::uint8_t spread;
  Words second;
};

TEST(ActionAnnouncement, SecondPopupFollowsTheSpread) {
  const std::vector<SpreadCase> cases = {
      {0, {w::monster_word(41), w::key_word(keys::announce_battle_action_6)}},
      {1,
       {w::monster_word(41), w::key_word(keys::announce_battle_action_3), w::digit_word(1),
        w::digit_word(2), w::key_word(keys::announce_battle_action_4),
        w::key_word(keys::announce_battle_action_6)}},
      {2,
       {w::key_word(keys::announce_battle_action_5), w::key_word(keys::announce_battle_action_6)}},
      {0x80,
       {w::key_word(keys::announce_battle_action_5), w::key_word(keys::announce_battle_action_6)}},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE("spread " + std::to_string(c.spread));
    w::World world(w::Cartridge{}, {w::row_at(kAnnounce)});
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 2, 5);
    wsc.ram[game::kActionItem] = kItem;
    wsc.ram[game::kTargetSpread] = c.spread;
    wsc.ram[game::kTargetGroup] = 1;
    w::put_group(wsc, 0, 40, 3);
    w::put_group(wsc, 1, 41, 12);  // standing now, whatever the group's first size
    w::put_actor(wsc, 5, {.monster = 41});
    std::vector<std::string> scopes;
    auto announced = world.rig.session().registry.subscribe(
        Event::battle_action_announced, [&](game::Machine& m, const game::hooks::Args&) {
          const game::Session& s = game::Session::of(*m.wsc);
          scopes.push_back(s.current_popup != nullptr ? s.current_popup->routine : "none");
        });
    ASSERT_TRUE(world.call(kAnnounce));

    const Words first = {w::member_word(2), w::key_word(keys::announce_battle_action_1),
                         w::item_word(kItem), w::key_word(keys::announce_battle_action_2)};
    // One sentence: the host is told of its first popup, the window shows both.
    EXPECT_EQ(w::messages(wsc), std::vector<Words>{first});
    EXPECT_EQ(w::words_at(wsc, kPreviousLine), c.second);
    EXPECT_EQ(wsc.ram[kPopupCounter], 2);
    EXPECT_EQ(scopes, std::vector<std::string>{"announce_battle_action"});
    EXPECT_EQ(game::Session::of(wsc).current_popup, nullptr) << "the scope closed";
    EXPECT_EQ(wsc.cpu.ds, 0);
  }
}

TEST(ActionAnnouncement, DeclinesWithoutItsTexts) {
  w::Cartridge cartridge;
  cartridge.put(kAnnounce, {0xC3});  // the cartridge's own routine: here a bare RET
  w::World world(cartridge, {w::row_at(kAnnounce)});
  w::empty_battle(world.wsc(), 0, 4);
  game::Session::of(world.wsc()).text_table.key_offsets[keys::announce_battle_action_5] = -1;
  HookRecorder hooks(world.rig.session(), false);
  ASSERT_TRUE(world.call(kAnnounce));
  EXPECT_EQ(hooks.count(Event::battle_action_announced), 0);
  EXPECT_TRUE(w::messages(world.wsc()).empty());
}

TEST(ConfusedMessage, NamesTheActor) {
  w::World world(w::Cartridge{}, {w::row_at(kConfused)});
  w::empty_battle(world.wsc(), 9, 0);
  w::put_group(world.wsc(), 0, 44, 1);
  w::put_group(world.wsc(), 1, 40, 1);
  w::put_actor(world.wsc(), 9, {.monster = 40});
  ASSERT_TRUE(world.call(kConfused));
  EXPECT_EQ(w::messages(world.wsc()),
            (std::vector<Words>{
                {w::monster_word(40), w::key_word(keys::show_actor_confused_message_1)}}));
}

// The engine's two-popup sentences are told to the host once, with the first line, whether the
// texts are translated or not; both lines are shown and counted.
TEST(JoinedPopups, AreToldOnceAndShowBothLines) {
  struct Case {
    const char* what;
    std::uint32_t address;
    int actor;
    int target;
    Words first;
    Words second;
  };
  const std::vector<Case> cases = {
      {"the announcement",
       kAnnounce,
       1,
       4,
       {w::member_word(1), w::key_word(keys::announce_battle_action_1), w::item_word(kItem),
        w::key_word(keys::announce_battle_action_2)},
       {w::monster_word(40), w::key_word(keys::announce_battle_action_6)}},
      {"a party member felled by a friend",
       0x36A907,
       0,
       3,
       {w::member_word(3), w::key_word(keys::show_target_description_message_1)},
       {w::key_word(keys::show_target_description_message_2)}},
  };
  for (const Case& c : cases) {
    for (const std::uint8_t translated : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (translated == 1 ? ", translated" : ""));
      w::World world(w::Cartridge{}, {w::row_at(c.address)});
      emu::Wsc& wsc = world.wsc();
      w::empty_battle(wsc, c.actor, c.target);
      w::put_group(wsc, 0, 40, 1);
      w::put_actor(wsc, 4, {.monster = 40});
      wsc.ram[game::kActionItem] = kItem;
      world.rig.session().text_table.translated = translated;
      HookRecorder hooks(world.rig.session(), false);
      ASSERT_TRUE(world.call(c.address));
      EXPECT_EQ(hooks.count(Event::status_popup), 1);
      EXPECT_EQ(w::messages(wsc), std::vector<Words>{c.first});
      EXPECT_EQ(w::words_at(wsc, kPreviousLine), c.second);
      EXPECT_EQ(wsc.ram[kPopupCounter], 2);
    }
  }
}

// A native that runs the recovery as the order-entry executor does: SI = the actor's status.
void recover_driver(game::Machine& m) {
  const std::uint8_t actor = m.rd8(0, game::kActionActor);
  m.regs->si = static_cast<std::uint16_t>(game::battle_actor_record(actor) + game::kActorStatus);
  game::recover_from_confusion(m);
  game::computed::near_return(m);
}

constexpr std::uint8_t kPick = 0x10;    // flags bit 0x01
constexpr std::uint8_t kNoPick = 0x11;  // flags without it
constexpr std::uint8_t kOtherPick = 0x12;

w::Cartridge recovery_cartridge() {
  w::Cartridge c;
  c.item(kPick, {.flags = 0x41}).item(kOtherPick, {.flags = 0x01}).item(kNoPick, {.flags = 0x40});
  return c;
}

struct RecoveryCase {
  const char* what;
  int actor;
  std::vector<std::uint16_t> slots;
  std::uint8_t row;
  std::uint8_t scroll;
};

TEST(ConfusionRecovery, PutsTheCursorOnTheFirstUsableAction) {
  const std::uint16_t none_left = kPick;              // uses 0
  const std::uint16_t used_up = 0xFF00 | kOtherPick;  // uses 0xFF
  const std::uint16_t no_pick = 0x0500 | kNoPick;
  const std::vector<RecoveryCase> cases = {
      {"first usable in slot 4",
       1,
       {none_left, used_up, no_pick, 0xFE00 | kNoPick, 0x0300 | kPick, 0xFE00 | kOtherPick},
       2,
       2},
      {"first usable in slot 0", 3, {0xFE00 | kOtherPick, 0x0300 | kPick}, 0, 0},
      {"none usable: slot 7 stays selected", 0, {none_left, used_up, no_pick}, 2, 5},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.what);
    w::World world(recovery_cartridge(), {game::Routine{"recover_driver", kRecoverDriver, 0,
                                                        recover_driver, 1, 1, 1, 0, 0}});
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, c.actor, 0);
    w::put_actor(wsc, c.actor, {.status = 0x25, .slots = c.slots});
    ASSERT_TRUE(world.call(kRecoverDriver));

    EXPECT_EQ(wsc.ram[game::battle_actor_record(c.actor) + 2], 0x05);
    EXPECT_EQ(wsc.ram[game::kCommandRows + c.actor], c.row);
    EXPECT_EQ(wsc.ram[game::kCommandScrolls + c.actor], c.scroll);
    EXPECT_EQ(wsc.cpu.bx, c.actor);
    // One sentence over two popups: the host is told of the first.
    EXPECT_EQ(w::messages(wsc),
              (std::vector<Words>{{w::member_word(c.actor),
                                   w::key_word(keys::show_actor_recovered_message_1)}}));
    EXPECT_EQ(w::words_at(wsc, 0xD596),
              (Words{w::key_word(keys::show_actor_recovered_message_2)}));
    EXPECT_EQ(wsc.ram[w::kSkillListMask], 0x0F);
    EXPECT_TRUE(w::panels_drawn(wsc));
  }
}

// The party boxes redrawn after the recovery: by the battle screens' own drawing when the empty
// slot's label is at hand (member 2's slot is empty), by the cartridge's routine when it is not.
TEST(ConfusionRecovery, RedrawsThePartyBoxesItselfWhenTheirLabelIsAtHand) {
  constexpr std::uint16_t kPresentBits = 0xDC1A;  // a bit a box, member 0 first
  constexpr std::uint16_t kBoxRecord = 0xDC79;    // the member record of the box being drawn
  for (const bool label : {false, true}) {
    SCOPED_TRACE(label ? "the label at hand" : "no label");
    w::World world(recovery_cartridge(), {game::Routine{"recover_driver", kRecoverDriver, 0,
                                                        recover_driver, 1, 1, 1, 0, 0}});
    emu::Wsc& wsc = world.wsc();
    w::empty_battle(wsc, 0, 0);
    w::put_actor(wsc, 0, {.status = 0x25});
    wsc.ram[0xD000 + 2 * 31] = 0xFF;
    wsc.ram[kPresentBits] = 0;
    wsc.ram[kBoxRecord] = 0x5A;
    wsc.ram[kBoxRecord + 1] = 0x5A;
    if (label) {
      game::TextTable& table = world.rig.session().text_table;
      table.blob[0xF000] = 0x41;
      table.blob[0xF001] = 0xFF;
      table.key_offsets[keys::draw_battle_skill_list_1] = 0xF000;
      table.original_key_offsets[keys::draw_battle_skill_list_1] = 0xF000;
    }
    ASSERT_TRUE(world.call(kRecoverDriver));
    EXPECT_EQ(wsc.ram[w::kSkillListDraws], label ? 0 : 1);
    EXPECT_EQ(wsc.ram[kPresentBits] & 0x0F, label ? 0x0D : 0x00);
    EXPECT_EQ(w::ram16(wsc, kBoxRecord), label ? 0xD000 + 4 * 31 : 0x5A5A);
  }
}

TEST(ConfusionRecovery, AnEnemyLeavesThePartysCommandBytesAlone) {
  w::World world(recovery_cartridge(), {game::Routine{"recover_driver", kRecoverDriver, 0,
                                                      recover_driver, 1, 1, 1, 0, 0}});
  emu::Wsc& wsc = world.wsc();
  w::empty_battle(wsc, 12, 0);
  w::put_actor(wsc, 12, {.status = 0x20, .slots = {0x0300 | kPick}});
  for (std::uint16_t at = 0xDC62; at <= 0xDC8C; ++at) wsc.ram[at] = static_cast<std::uint8_t>(at);
  ASSERT_TRUE(world.call(kRecoverDriver));
  for (std::uint16_t at = 0xDC62; at <= 0xDC8C; ++at) {
    EXPECT_EQ(wsc.ram[at], static_cast<std::uint8_t>(at)) << "RAM 0x" << std::hex << at;
  }
  EXPECT_EQ(wsc.ram[game::battle_actor_record(12) + 2], 0x00);
  EXPECT_EQ(wsc.cpu.bx, 12);
}

}  // namespace
}  // namespace tamrok::test
